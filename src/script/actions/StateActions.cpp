// Player state actions: the forced attack mode, the bag size, automatic
// attack and pick-up, the pick-up filter, running, the level lock, logging
// out and kicking, the anti-robot question, the messenger binding request
// and the ranking rebuild request.
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/SkillActions.h"
#include "script/loaders/LoaderTables.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace skill_script {
// Declared here instead of through a header, so the signature and the namespace must match the
// definition exactly or the program does not link.
void RegisterSkillActions();
}
namespace health_script {
void RegisterHealthActions();
}

namespace state_script {

// Upper limit for the scripted bag size and also for the configured original size, which keeps the
// two bounds in ActionOfSetHumBagSize in order.
constexpr std::int32_t kMaxBagCells = 224;
constexpr std::uint8_t kLogoutCloseReason = 21;
constexpr int kForceKickType = 2;
// The size of the answer list, the valid range of the sheet's answer number and the range of the
// random position all hang on this value; each question must supply that many texts in sQuestion.
constexpr int kAntiRobotAnswers = 4;
constexpr const char* kBeforeAntiRobotLabel = "@beforeAntiRobot";

// Saturates instead of wrapping: 5000000000 becomes 2147483647, where a plain cast would keep only
// the low 32 bits and give 705032704.
std::int32_t StateClamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace state_script

using namespace state_script;

// The text of the second parameter is tested only to see that it was given; its number goes on at
// full width, while the other three are limited to 32 bits.
void ActionOfSetHumAttackMode(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  p->NpcSetHumAttackMode(StateClamp32(info.nParam1), info.nParam2, StateClamp32(info.nParam3),
                         StateClamp32(info.nParam4));
}

void ActionOfSetHumBagSize(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Stays negative unless the parameter yields a number, so the test below covers an unreadable
  // value and a negative one alike.
  std::int64_t count = -1;
  if (!PlayerNumOrVar(player, info.sParam1, count) || count < 0) {
    ScriptActionError(npc, player, "", info, "EXTBAGOPENITEMCOUNT");
    return;
  }
  // std::clamp needs its lower bound not to exceed the upper one, hence the limit on the
  // configured size. With an original size of 40, a script value of 10 gives 40 cells, 100 gives
  // 100 and 300 gives 224.
  const std::int64_t orgSize = std::min<std::int64_t>(g_DataConfig->nBagOrgSize, kMaxBagCells);
  p->SetBagSize(static_cast<std::int32_t>(std::clamp<std::int64_t>(count, orgSize, kMaxBagCells)));
  p->SendAbility(true);
}

void ActionOfSTOPAUTOATTACK(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  if (TPlayObject* p = ActPlayer(player)) p->SendDefMessage(SM_STOPAUTOATTACT, 0, 0, 0, 0, {});
}

// Registered for two codes that differ only in the start flag: 538 sends 1, 539 sends 0. The delay
// and the area come from the player's own settings.
void ActionOfAUTOPICKITEMBYBTN(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t start = info.nCMDCode == 538 ? 1 : 0;
  p->SendDefMessage(SM_PICKUPMOD, start, p->m_AutoPickRunDelay, p->m_AutoPickMapArea, 0, {});
}

// Equals ActionOfSetSpriteMode with mode 0. The flag is changed before SendPickUpMod, which takes
// no argument and so has to find the new value in the player.
void ActionOfStopPickUpItems(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->m_AutoPickItemsFlag = 0;
  p->SendPickUpMod();
}

void ActionOfSetSpriteMode(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->m_AutoPickItemsFlag = StateClamp32(info.nParam1);
  p->SendPickUpMod();
}

void ActionOfSETPICKITEMTOBAG(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (TPlayObject* p = ActPlayer(player))
    p->SendDefMessage(SM_SENDSETPICKITEMTOBAG, info.nParam1, info.nParam2, 0, 0, {});
}

// Blanks separate names just as the delimiter does, unless the name is quoted. With "|" as
// delimiter, a|b c gives three names, "x|y"|z gives x|y and z, and a||b gives a, an empty name and
// b. An empty or blank text gives an empty list.
std::vector<std::string> SplitDelimitedText(const std::string& s, char delimiter) {
  std::vector<std::string> out;
  // The first test keeps bytes above 127 out when char is signed: they are negative there, and the
  // names made of multi-byte characters stay whole.
  auto blank = [](char c) { return c > 0 && static_cast<unsigned char>(c) <= ' '; };
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && blank(s[i])) ++i;
  // Each round takes one name and then at most one delimiter. A name may be empty when the round
  // starts right on a delimiter; that delimiter is then consumed below, so the loop still moves
  // forward.
  while (i < n) {
    std::string item;
    if (s[i] == '"') {
      // A quoted name: "" inside stands for one quote.
      ++i;
      // The delimiter and blanks are ordinary characters in here. A quote that is never closed
      // takes the rest of the text as the name.
      while (i < n) {
        if (s[i] == '"') {
          if (i + 1 < n && s[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += s[i++];
      }
    } else {
      while (i < n && s[i] != delimiter && !blank(s[i])) item += s[i++];
    }
    out.push_back(std::move(item));
    while (i < n && blank(s[i])) ++i;
    if (i < n && s[i] == delimiter) {
      if (i + 1 == n) out.emplace_back();  // a last delimiter ends with an empty name
      ++i;
      while (i < n && blank(s[i])) ++i;
    }
  }
  return out;
}

// The old filter is dropped first in every case, so the new list replaces it and is not added to
// it. A first parameter of -1 leaves it empty and tells the client so.
void ActionOfsetSpriteUnpickItem(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->m_FilterUnPickList.clear();
  if (info.nParam1 == -1) {
    p->SendDefMessage(SM_SPRITEUNPICKITEM, 0, 0, 0, 0, {});
    return;
  }
  if (info.sParam1.empty()) return;
  p->m_FilterUnPickList = SplitDelimitedText(info.sParam1, '|');
  // The client receives the number of names and the text as the script wrote it, not the split
  // list, so both sides have to split by the same rules.
  p->SendDefMessage(SM_SPRITEUNPICKITEM, static_cast<std::int64_t>(p->m_FilterUnPickList.size()), 0, 0, 0,
                    info.sParam1);
}

void ActionOfNoRun(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (TPlayObject* p = ActPlayer(player)) p->SetNoRunOnly(info.nParam1 > 0);
}

// A level of 0 stands for the player's level at this moment: at level 45 the stored lock is 45,
// and it does not follow later level changes. A type outside 0 to 2 leaves both fields untouched.
void ActionOfSetlocklevel(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 0 || info.nParam1 > 2) return;
  p->m_nLockLevelType = static_cast<std::int32_t>(info.nParam1);
  p->m_nLockLevel = info.nParam2 == 0 ? static_cast<std::int32_t>(p->Abil().GetLevel()) : StateClamp32(info.nParam2);
}

// Only marks the player; nothing is closed or saved in this call, so script lines after it still
// find the player present.
void ActionOfLogOut(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->m_boSoftClose = kLogoutCloseReason;
  p->m_boReconnection = false;
}

// The target is the user id in the first parameter, not the player who runs the script, who is
// therefore not looked at.
void ActionOfForceKick(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& info) {
  TStateActionWorld w = StateActionWorld();
  if (!w.KickPlayObjectEx) {
    NotPresent("user engine", "FORCEKICK (the kick by user id)");
    return;
  }
  w.KickPlayObjectEx(info.sParam1, kForceKickType);
}

void SendAntiRobotQuestion(TPlayObject& p) {
  // The script label runs first and can take over: when the call reports true, no question is
  // drawn and the stored one stays as it was.
  if (p.FuncNpcCallByStop(kBeforeAntiRobotLabel, {})) return;
  // Holding the shared pointer keeps the list, and the reference q into it, valid to the end of
  // the function even if the table is loaded anew meanwhile.
  const std::shared_ptr<const std::vector<TAntiRobotNode>> list = LoaderTables().AntiRobotQuestion.Get();
  if (!list || list->empty()) return;
  const TAntiRobotNode& q = (*list)[static_cast<std::size_t>(ItemActRandomBelow(static_cast<std::int64_t>(list->size())))];
  // The right answer (1..4 in the sheet; a bad number counts as the first)
  // goes to a random position, the others keep their order around it.
  const int right = q.nAnswer >= 1 && q.nAnswer <= kAntiRobotAnswers ? q.nAnswer - 1 : 0;
  const int pos = static_cast<int>(ItemActRandomBelow(kAntiRobotAnswers));
  std::vector<std::string> answers;
  for (int i = 0; i < kAntiRobotAnswers; ++i)
    if (i != right) answers.push_back(q.sQuestion[i]);
  // Three wrong answers are in the list at this point, so a position of 3 inserts at its end,
  // which is still valid. Example: sheet answer 3 and position 0 give the order 3, 1, 2, 4, and
  // the number remembered below is 1.
  answers.insert(answers.begin() + pos, q.sQuestion[right]);
  // Question and answer are stored before the message goes out, so they are in place for any
  // reply. The answer counts from 1 and refers to the shuffled order, not to the sheet.
  p.m_nAntiRobotQuestion = q.nIdx;
  p.m_nAntiRobotAnswer = pos + 1;
  nlohmann::ordered_json j;
  j["Idx"] = q.nIdx;
  j["Question"] = q.sQuestionName;
  j["Answers"] = answers;
  p.SendJsonMessage(SM_ANTIROBOT, q.nIdx, 0, 0, 0, j.dump());
}

void ActtionOfAntiRobot(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (p && p->CheckPlayer()) SendAntiRobotQuestion(*p);
}

// Builds the request body. The domain is empty when no SdkVerifyURL link is installed. The two
// server fields have different sources: servername is the region server name from the running
// state, serverid the configured server name.
std::string BindWeChatJson(TPlayObject& p, std::int64_t nType) {
  TStateActionWorld w = StateActionWorld();
  nlohmann::ordered_json j;
  j["roleid"] = p.m_sUserID;
  j["domain"] = w.SdkVerifyURL ? w.SdkVerifyURL() : std::string();
  j["servername"] = g_DataConfig->Runtime().sRegionServerName.Get();
  j["rolename"] = p.m_sCharName;
  j["serverid"] = g_DataConfig->sServerName;
  j["bind"] = "1";
  j["account"] = p.m_sAccount;
  j["type"] = nType;
  return j.dump();
}

void ActionOfBindWeChat(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  TStateActionWorld w = StateActionWorld();
  // The link is tested before the body is built, so a missing service costs only the notice.
  if (!w.BindWeChat) {
    NotPresent("outside services", "BINDWECHAT (the messenger binding request)");
    return;
  }
  w.BindWeChat(BindWeChatJson(*p, info.nParam1));
}

void ActionOfRefreshRank(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  if (!ActPlayer(player)) return;
  std::int32_t idle = 0;
  // Raises the request from 0 to 1 only. Any other value means a request is already noted or being
  // handled, and a plain store could overwrite that state.
  g_DataConfig->Runtime().iSortNow.compare_exchange_strong(idle, 1);
}

// Also enters the skill and health actions, so start-up needs this one call for all three groups.
// The two automatic pick-up codes share a handler that reads the code to tell them apart.
void RegisterSkillHealthStateActions() {
  skill_script::RegisterSkillActions();
  health_script::RegisterHealthActions();
  RegisterNpcAction(376, &ActionOfSetHumAttackMode);
  RegisterNpcAction(637, &ActionOfSetHumBagSize);
  RegisterNpcAction(540, &ActionOfSTOPAUTOATTACK);
  RegisterNpcAction(538, &ActionOfAUTOPICKITEMBYBTN);
  RegisterNpcAction(539, &ActionOfAUTOPICKITEMBYBTN);
  RegisterNpcAction(537, &ActionOfStopPickUpItems);
  RegisterNpcAction(536, &ActionOfSetSpriteMode);
  RegisterNpcAction(794, &ActionOfSETPICKITEMTOBAG);
  RegisterNpcAction(941, &ActionOfsetSpriteUnpickItem);
  RegisterNpcAction(569, &ActionOfNoRun);
  RegisterNpcAction(989, &ActionOfSetlocklevel);
  RegisterNpcAction(369, &ActionOfLogOut);
  RegisterNpcAction(2003, &ActionOfForceKick);
  RegisterNpcAction(986, &ActtionOfAntiRobot);
  RegisterNpcAction(613, &ActionOfBindWeChat);
  RegisterNpcAction(961, &ActionOfRefreshRank);
}

}  // namespace quarn
