// Name, looks, job and rights: gender, job, hair, name colour, GM level,
// PK points, warehouse size, the messaging binding and the time between
// two date variables.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/words/WordDict.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/ItemActionKit.h"
#include "script/actions/PlayerActions.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "world/creature/CreatureServices.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace looksactions {

// The static is built on the first call, so SetScriptRename can be used at any point of start-up
// without depending on the order in which globals are made. Until it is set, the link is empty and
// the rename command stops before using it.
TNameRename& RenameLink() {
  static TNameRename r;
  return r;
}

// These tell FeatureChanged what changed. The hair message carries style and colour together, so
// each hair command sends its new half with the stored other half.
constexpr std::int32_t kFeatureHair = 101, kFeatureGender = 102;
constexpr std::int64_t kMaxHairStyle = 128, kMaxPermission = 10;
// The m_SysVal index of the extra warehouse slots, counted on top of the configured base size.
constexpr int kSysValStorage = 25;

// A date-time of the form "yyyy-MM-dd hh-nn-ss" (the time may be left
// out) as a Unix time; the current time when it does not parse.
std::int64_t LooksDateTime(const std::string& s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  char tail = 0;
  // The tail catches text after the seconds: such input gives 7 fields and is refused. A date
  // alone gives 3 and counts as midnight; a date with just an hour gives 4 and is refused too.
  const int n = std::sscanf(s.c_str(), "%d-%d-%d %d-%d-%d%c", &y, &mo, &d, &h, &mi, &se, &tail);
  if (n == 3 || n == 6) {
    const std::int64_t t = LocalToUnix(y, mo, d, h, mi, se);
    if (t >= 0) return t;
  }
  return GetUnixTime();
}

}  // namespace looksactions

using namespace looksactions;

// Accepts ASCII letters and digits and two-byte characters in GBK form; a space or an underscore
// fails. An empty name returns true, so length is not judged here.
bool CheckChrName(const std::string& gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    // The cast to unsigned matters: bytes above 0x7F may be negative as char, which would break
    // the range test and is not allowed for isalnum.
    const auto c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x81 && c <= 0xFE) {
      // A name may not end inside a two-byte character.
      if (i + 1 >= gbk.size()) return false;
      // Steps onto the second byte, so the loop does not judge it again as a character of its own.
      // Lead bytes up to 0xF7 take a second byte of 0x40 to 0xFE, higher ones only up to 0xA0. The
      // pair D6 D0 passes.
      const auto d = static_cast<unsigned char>(gbk[++i]);
      if (c <= 0xF7 ? (d < 0x40 || d > 0xFE) : (d < 0x40 || d > 0xA0)) return false;
    } else if (!std::isalnum(c)) {
      return false;
    }
  }
  return true;
}

void SetScriptRename(TNameRename rename) { RenameLink() = std::move(rename); }
TNameRename ScriptRename() { return RenameLink(); }

// Runs word filter, character check, name query and rename in that order, and each failure ends
// the command. The player's own name is untouched until FinishHumRename, so a refusal at any step
// leaves it as it was.
void ActionOfChangeHumName(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || IsKuaFu()) return;
  // The name the variable holds is the one tested and stored.
  std::string name = info.sParam1;
  // A parameter that names a variable is replaced by its text; if the variable cannot be read, the
  // parameter itself is the name.
  if (GetValNameNo(info.sParam1) >= 0) {
    std::string held;
    if (ConditionOfGetValValue(player, info.sParam1, held)) name = held;
  }
  if (!GetWordList()->FindWord(name).empty()) {
    p->SysMsg("[失败]:新名字包含屏蔽字!", c_Green, t_Hint);
    return;
  }
  if (!CheckChrName(Utf8ToGbk(name))) {
    p->FuncNpcCall("@HumNameFilter");
    return;
  }
  p->FuncNpcCall("@QueryingHumName");
  const TNameQuery query = DispatchNameQuery();
  const TNameRename& rename = RenameLink();
  // Both links are needed, so they are checked together before the query: a name is not looked up
  // when it could not be stored afterwards.
  if (!query || !rename) {
    DispatchMissing("game database", "CHANGEHUMNAME");
    return;
  }
  // 0 means the name is free and 5 that its length is refused. Any other answer, including an
  // unexpected one, counts as taken.
  switch (query(name)) {
    case 0: break;
    case 5: p->FuncNpcCall("@NameLengthFail"); return;
    default: p->FuncNpcCall("@HumNameExists"); return;
  }
  p->FuncNpcCall("@ChangeingHumName");
  // The database is changed first, and only an answer of 0 lets the player in memory follow, so
  // that the two do not drift apart after a failure.
  if (rename(p->m_sCharName, name, p->m_sUserID) != 0) {
    p->FuncNpcCall("@ChangeHumNameFail");
    return;
  }
  FinishHumRename(*p, name);
}

// Carries a stored rename over to the guild, the hero and the player. The guild is told while the
// player still has the old name, so keep that call ahead of SetCharName.
void FinishHumRename(TPlayObject& p, const std::string& sNewName) {
  ScriptGuildRenameMember(p, sNewName);
  // The hero may stand on a map of another world thread: its thread writes it.
  if (TBaseObject* hero = p.PlayerCore() ? p.PlayerCore()->HeroObject() : nullptr; hero && ValidCret(hero))
    hero->RunOnOwnerThread([sNewName](TBaseObject* h) { h->m_sMasterName = sNewName; });
  // Set before the success label, so its script can read the new name there; SetCharName follows
  // after the label has run.
  p.m_sNewCharName = sNewName;
  p.FuncNpcCall("@ChangeHumNameOK");
  p.SetCharName(sNewName);
  p.RefShowName();
}

void ActionOfChangeGender(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The -1 fallback is outside the two accepted values, so a missing or unreadable parameter is
  // reported and not taken as 0.
  const std::int64_t g = Str_ToInt64(info.sParam1, -1);
  if (g != 0 && g != 1) {
    ScriptActionError(npc, player, "", info, "CHANGEGENDER");
    return;
  }
  p->m_btGender = static_cast<std::uint8_t>(g);
  p->FeatureChanged(kFeatureGender, g, 0, false);
}

void ActionOfChangeJob(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  int job = -1;
  // Three characters decide: "War" and "Warrior" both give 0. A shorter or unknown text leaves job
  // at -1 and is reported.
  if (info.sParam1.size() >= 3) {
    const std::string head = info.sParam1.substr(0, 3);
    if (SameTextAscii(head, "War")) job = 0;
    else if (SameTextAscii(head, "Wiz")) job = 1;
    else if (SameTextAscii(head, "Tao")) job = 2;
  }
  if (job < 0) {
    ScriptActionError(npc, player, "", info, "CHANGEJOB");
    return;
  }
  // Naming the job the player already has ends here, without the refresh by HasLevelUp.
  if (p->m_btJob == job) return;
  p->m_btJob = static_cast<std::uint8_t>(job);
  p->HasLevelUp(0);
}

void ActionOfChangeHairStyle(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t v = Str_ToInt64(info.sParam1, -1);
  if (info.sParam1.empty() || v < 0 || v > kMaxHairStyle) {
    ScriptActionError(npc, player, "", info, "HAIRSTYLE");
    return;
  }
  // The range check above keeps the style within 0 to 128, so it fits the 8-bit field.
  p->m_btHair = static_cast<std::uint8_t>(v);
  p->FeatureChanged(kFeatureHair, v, p->m_btHairColor, false);
}

void ActionOfChangeHairColorStyle(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "HAIRCOLORSTYLE");
    return;
  }
  // The colour is hexadecimal with or without '#': "#FF8000" gives 16744448. Text that does not
  // start with hex digits is read as 0 by strtoul, not reported.
  const std::string digits = info.sParam1[0] == '#' ? info.sParam1.substr(1) : info.sParam1;
  const std::uint32_t colour = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
  p->m_btHairColor = colour;
  p->FeatureChanged(kFeatureHair, p->m_btHair, colour, false);
}

void ActionOfChangeNameColor(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  std::int64_t colour = info.nParam1;
  std::int64_t var = 0;
  // A variable named by the parameter overrides the number parsed from it, and the range check
  // below applies to whichever was taken.
  if (!info.sParam1.empty() && ConditionOfGetValValue(player, info.sParam1, var)) colour = var;
  if (colour < 0 || colour > 255) {
    ScriptActionError(npc, player, "", info, "CHANGENAMECOLOR");
    return;
  }
  p->m_nNameColor = static_cast<std::int32_t>(colour);
  p->RefNameColor();
}

void ActionOfChangePerMission(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::int64_t level = Str_ToInt64(info.sParam1, -1);
  if (level < 0 || level > kMaxPermission) {
    ScriptActionError(npc, player, "", info, "CHANGEPERMISSION");
    return;
  }
  // A change of rights is always on the record.
  OutDebugLogF("[Script] CHANGEPERMISSION by NPC %s label %s on %s: %d -> %lld", npc.m_sCharName.c_str(),
               player ? player->ScriptCurrLable().c_str() : "", p->m_sCharName.c_str(),
               static_cast<int>(p->m_btPermission), static_cast<long long>(level));
  // Assigned after the log line, which reads the field for the old level.
  p->m_btPermission = static_cast<std::uint8_t>(level);
  p->SendServerconfig();
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boShowScriptActionMsg) p->SysMsg("当前权限等级为:" + std::to_string(level), c_Green, t_Hint);
}

void ActionOfChangePkPoint(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  MyAbil& a = p->Abil();
  // Taken before the change, so that the name colour is refreshed below only when the points cross
  // into another level.
  const std::int32_t oldLevel = a.PKLevel();
  std::int64_t n = 0;
  if (!PlayerNumOrVar(player, info.sParam2, n)) {
    ScriptActionError(npc, player, "", info, "CHANGEPKPOINT");
    return;
  }
  const std::int64_t cur = a.m_nPkPoint;
  switch (OpChar(info.sParam1)) {
    // The sum is made in 64 bits and held between 0 and INT32_MAX, so points do not go negative or
    // wrap: 100 less 150 gives 0. With '=' a negative number leaves the points alone.
    case '+': a.m_nPkPoint = static_cast<std::int32_t>(std::clamp<std::int64_t>(cur + n, 0, INT32_MAX)); break;
    case '-': a.m_nPkPoint = static_cast<std::int32_t>(std::clamp<std::int64_t>(cur - n, 0, INT32_MAX)); break;
    case '=':
      if (n >= 0) a.m_nPkPoint = static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
      break;
    default: break;
  }
  if (a.PKLevel() != oldLevel) p->RefNameColor();
  // Runs after each command whose number could be read, even if the points stayed the same.
  p->FuncNpcCall("@pkpointchanged");
}

void ActionOfChangeStorage(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t org = cfg ? cfg->nStorageOrgSize : 0, max = cfg ? cfg->nMaxStorage : 0;
  // The parameter is a change, not a new size. With a base of 40, a maximum of 200 and 100 extra
  // slots, adding 60 reaches exactly 200 and is accepted; 61 is refused. Without a configuration
  // both limits are 0.
  const std::int64_t next = static_cast<std::int64_t>(p->m_SysVal[kSysValStorage]) + info.nParam1;
  if (next + org > max) {
    p->SysMsg("[失败]:仓库格子最大剩余" + std::to_string(next + org - max) + "格,上限" + std::to_string(max) + "格",
              c_Red, t_Hint);
    return;
  }
  p->ChangeSysVar(kSysValStorage, static_cast<std::int32_t>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)));
}

void ActionOfClearWeChat(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The four texts are emptied together, so that no part of the old binding stays behind on the
  // player.
  p->m_sReWeChatKey.clear();
  p->m_sWeChatKey.clear();
  p->m_sOpenId.clear();
  p->m_sNickName.clear();
}

void ActionOfTakeTime(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (info.sParam1.empty() || info.sParam2.empty()) {
    ScriptActionError(npc, player, "", info, "TAKETIME");
    return;
  }
  const std::int64_t from = LooksDateTime(GetValueOfName(info.sParam1, p->VarActor()));
  const std::int64_t to = LooksDateTime(GetValueOfName(info.sParam2, p->VarActor()));
  // Signed seconds from the first time to the second: 08-00-00 to 09-30-00 on one day gives 5400,
  // and the reverse order -5400. A value that does not parse counts as the current time.
  p->m_nDiffSeconds = to - from;
}

// Ties the command numbers to the handlers above. A number is what a script command is matched by,
// so changing one here detaches the handler from it.
void RegisterPlayerNameLookActions() {
  RegisterNpcAction(337, &ActionOfChangeHumName);
  RegisterNpcAction(16, &ActionOfChangeGender);
  RegisterNpcAction(11, &ActionOfChangeJob);
  RegisterNpcAction(140, &ActionOfChangeHairStyle);
  RegisterNpcAction(869, &ActionOfChangeHairColorStyle);
  RegisterNpcAction(269, &ActionOfChangeNameColor);
  RegisterNpcAction(272, &ActionOfChangePerMission);
  RegisterNpcAction(261, &ActionOfChangePkPoint);
  RegisterNpcAction(319, &ActionOfChangeStorage);
  RegisterNpcAction(614, &ActionOfClearWeChat);
  RegisterNpcAction(1, &ActionOfTakeTime);
}

}  // namespace quarn
