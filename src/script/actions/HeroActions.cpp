// Heroes: creation and deletion requests, the name check, calls and
// dismissals, the hero's mode, its walk to the master, its luck points and
// its rename. Record requests are queued to the database side and answer
// through labels later; the rename asks the game database synchronously
// on the master's thread (two statements under the worker's lock).
#include <algorithm>
#include <cctype>
#include <atomic>
#include <string>

#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ShortText.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/CompanionActions.h"
#include "script/actions/ItemActionKit.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace heroactions {

// Luck points lie within 0..kHeroLuckMax; the move kind of a hero called
// to its master; the jobs and sexes a new hero may have.
constexpr std::int64_t kHeroLuckMax = 1000;
constexpr std::int32_t kHeroFollowMoveKind = 1001;
constexpr std::int64_t kHeroJobMax = 2, kHeroSexMax = 1;
constexpr std::int64_t kHeroRelaxMax = 2;
// The name check's answers.
constexpr std::uint8_t kNameFree = 0, kNameTaken = 3, kNameBadLength = 5;

std::atomic<IScriptHeroes*> g_heroes{nullptr};

// The object is built on the first call and handed out by reference, so SetScriptHeroRename and
// ActionOfChangeHeroName work on the same one. It has no lock or atomic of its own, so it is to be
// set before scripts run.
TNameRename& HeroRenameLink() {
  static TNameRename r;
  return r;
}

// The acquire load pairs with the release store in SetScriptHeroes, so a thread that sees the
// pointer also sees the object behind it fully built. With no hero system registered the word goes
// into the report and the result is nullptr, which callers must test before use.
IScriptHeroes* HeroesOr(const char* word) {
  IScriptHeroes* h = g_heroes.load(std::memory_order_acquire);
  if (!h) NotPresent("heroes", std::string(word) + " (the hero system)");
  return h;
}

// The text variable's value when s names one, else s itself.
std::string HeroTextOrVar(IScriptPlayer* player, const std::string& s) {
  std::string v;
  return ConditionOfGetValValue(player, s, v) ? v : s;
}

// The integer variable's value when s names one, else s as a number (0).
std::int64_t IntOrVar(IScriptPlayer* player, const std::string& s) {
  std::int64_t v = 0;
  return ConditionOfGetValValue(player, s, v) ? v : Str_ToInt64(s, 0);
}

// A name kept to kHeroNameMaxGbk GBK bytes, never cut inside a character.
std::string CutHeroName(const std::string& name) {
  // The length is measured in GBK because the limit counts GBK bytes: five Chinese characters are
  // 15 bytes in UTF-8 but 10 here. A name within the limit is returned as it came, without a round
  // trip through the other coding.
  const std::string gbk = Utf8ToGbk(name);
  if (gbk.size() <= kHeroNameMaxGbk) return name;
  return GbkToUtf8(CutGbkBytes(gbk, kHeroNameMaxGbk));
}

// True means that the caller must stop, since the hero record is still being loaded; the player
// has been told by then.
bool HeroLoading(TPlayObject& p) {
  if (!p.m_boLoadHeroRcd) return false;
  p.SysMsg(std::string("英雄数据拉取中，请稍等！！！"), c_Red, t_Hint);
  return true;
}

}  // namespace heroactions

using namespace heroactions;

// Storing nullptr takes the hero system away again, and the actions then report it as not present.
// The pointer is kept without ownership.
void SetScriptHeroes(IScriptHeroes* heroes) { g_heroes.store(heroes, std::memory_order_release); }
IScriptHeroes* ScriptHeroes() { return g_heroes.load(std::memory_order_acquire); }
void SetScriptHeroRename(TNameRename rename) { HeroRenameLink() = std::move(rename); }

// Takes GBK bytes, not UTF-8, and looks at characters only: an empty name passes, and length is
// left to the database's answer. 'A' followed by 0xB0 0xA1 passes, while a space or an underscore
// is refused.
bool CheckHeroChrName(const std::string& gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    // Plain char may be signed, which would make lead bytes negative, fail the range test below
    // and give isalnum a value it does not accept.
    const auto c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x81 && c <= 0xFE) {
      // A name may not end inside a two-byte character (as CheckChrName).
      if (i + 1 >= gbk.size()) return false;
      // Stepping i here consumes the second byte, so it is not judged again as a character of its
      // own.
      const auto d = static_cast<unsigned char>(gbk[++i]);
      // Lead bytes up to 0xF7 take a second byte of 0x40..0xFE, those above it only 0x40..0xA0. So
      // 0xF7 0xA1 is accepted and 0xF8 0xA1 is refused.
      if (c <= 0xF7 ? (d < 0x40 || d > 0xFE) : (d < 0x40 || d > 0xA0)) return false;
    } else if (!(std::isalnum(c) || c == '(' || c == ')')) {
      return false;
    }
  }
  return true;
}

// The name is not a parameter here but the one staged in m_sTempHeroName, which CREATEMYHERO also
// fills. Each failed condition sends the script to its own label and ends the action.
void ActionOfMakeHero(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (!p->m_sHeroUID.empty()) {
    GotoLable(npc, player, "@HaveHero");
    return;
  }
  if (p->m_sTempHeroName.empty()) {
    GotoLable(npc, player, "@SetHeroName");
    return;
  }
  // An error needs both parameters to be missing; a single missing or unreadable one is read as 0.
  if (info.sParam1.empty() && info.sParam2.empty()) {
    ScriptActionError(npc, player, "", info, "CREATEHERO");
    return;
  }
  IScriptHeroes* heroes = HeroesOr("CREATEHERO");
  if (!heroes) return;
  heroes->NewHeroRcd(*p, p->m_sTempHeroName, static_cast<std::int32_t>(Str_ToInt64(info.sParam1, 0)),
                     static_cast<std::int32_t>(Str_ToInt64(info.sParam2, 0)));
  // This label says that the request has gone out, not that the hero exists.
  GotoLable(npc, player, "@CreateingHero");
}

void ActionOfCreateMyHero(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || HeroLoading(*p)) return;
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "CREATEMYHERO");
    return;
  }
  // The test above looked at the raw parameter; from here on its resolved value counts. A variable
  // holding empty text therefore passes the first test and ends at @SetHeroName instead of an
  // error.
  const std::string name = HeroTextOrVar(player, info.sParam1);
  const std::int64_t job = IntOrVar(player, info.sParam2);
  const std::int64_t sex = IntOrVar(player, info.sParam3);
  if (!p->m_sHeroUID.empty()) {
    p->FuncNpcCall("@HaveHero");
    return;
  }
  if (name.empty()) {
    p->FuncNpcCall("@SetHeroName");
    return;
  }
  // The name is staged before job and sex are checked, so a call refused for those still leaves it
  // for CREATEHERO. A missing job or sex reads as 0, which is within range.
  p->m_sTempHeroName = CutHeroName(name);
  if (job < 0 || job > kHeroJobMax || sex < 0 || sex > kHeroSexMax) {
    ScriptActionError(npc, player, "", info, "CREATEMYHERO");
    return;
  }
  if (IScriptHeroes* heroes = HeroesOr("CREATEMYHERO"))
    heroes->NewHeroRcd(*p, p->m_sTempHeroName, static_cast<std::int32_t>(job), static_cast<std::int32_t>(sex));
}

void ActionOfCheckHeroName(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || HeroLoading(*p)) return;
  if (info.sParam1.empty()) {
    ScriptActionError(npc, player, "", info, "ISHAVENAME");
    return;
  }
  if (IScriptHeroes* heroes = HeroesOr("ISHAVENAME")) heroes->CheckHeroName(*p, HeroTextOrVar(player, info.sParam1));
}

void ActionOfDelHero(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The live hero is tested before the record, so a player whose hero is out is told to log it out
  // and no deletion is requested.
  if (p->m_HeroObject) {
    GotoLable(npc, player, "@LogOutHeroFirst");
    return;
  }
  if (p->m_sHeroName.empty()) {
    GotoLable(npc, player, "@NotHaveHero");
    return;
  }
  if (IScriptHeroes* heroes = HeroesOr("DELETEHERO")) heroes->DelHeroRcd(*p);
}

void ActionOfReCallHero(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (!info.sParam1.empty()) {
    if (IScriptHeroes* heroes = HeroesOr("RECALLHERO")) heroes->uReCallHero(*p);
    return;
  }
  if (p->m_sHeroUID.empty()) p->SysMsg(std::string("你还未创建英雄！"), c_Red, t_Hint);
}

void ActionOfClientReCallHero(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || p->m_wRaceServer != 0 || p->IsHero()) return;
  // The request is queued to the player under a client message ident, so it is handled like one
  // sent by the client itself. An empty first parameter calls the hero, any text dismisses it.
  p->Msg().SendMsg(p, info.sParam1.empty() ? CM_RECALLHERO : CM_UNRECALLHERO, 0, 0, 0, 0, "");
}

// The mode is checked before the hero system is looked up, so a value outside 0..2 is dropped
// without a report.
void ActionOfChangeHeroRelax(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 0 || info.nParam1 > kHeroRelaxMax) return;
  IScriptHeroes* heroes = HeroesOr("CHANGEHERORELAX");
  if (!heroes || !heroes->LiveHero(*p)) return;
  heroes->ChangeHeroRelax(*p, static_cast<std::int32_t>(info.nParam1));
}

void ActionOfHeroFolLow(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->m_PEnvir) return;
  IScriptHeroes* heroes = HeroesOr("HEROFOLLOW");
  TPlayObject* hero = heroes ? heroes->LiveHero(*p) : nullptr;
  if (!hero || hero->m_boDeath) return;
  // The disappearance goes out before the move is queued, while the hero still stands at its old
  // place. The target is the master's map and cell as they are now, not where the master may be
  // when the move is handled.
  hero->Msg().SendRefMsg(RM_DISAPPEAR, 0, 0, 0, 0, "");
  hero->Msg().SendMsg(hero, RM_CDM_MAPMOVE, 1, p->m_nCurrX, p->m_nCurrY, kHeroFollowMoveKind, p->m_sMapName);
}

void ActionOfSetHeroLuck(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || !p->CheckPlayer() || info.sParam1.empty()) return;
  IScriptHeroes* heroes = HeroesOr("SETHEROLUCK");
  TPlayObject* hero = heroes ? heroes->LiveHero(*p) : nullptr;
  if (!hero) return;
  // Worked in 64 bits and kept within 0..1000 whatever the amount's sign.
  const std::int64_t amount = std::clamp<std::int64_t>(IntOrVar(player, info.sParam2), -(1LL << 40), 1LL << 40);
  // A reference into the hero system's storage, so the assignment below is what changes the hero.
  // With 990 points, "+" 50 gives 1040 and is stored as 1000; "-" 2000 is stored as 0.
  std::uint32_t& points = heroes->LuckPoint(*hero);
  const std::int64_t cur = points;
  std::int64_t next = cur;
  // An unknown operator leaves the points as they were, yet the clamp and the ability message
  // below still follow.
  switch (OpChar(info.sParam1)) {
    case '+': next = cur + amount; break;
    case '-': next = cur - amount; break;
    case '=': next = amount; break;
    default: break;
  }
  points = static_cast<std::uint32_t>(std::clamp<std::int64_t>(next, 0, kHeroLuckMax));
  // The value last announced is kept apart from the points, so @HeroLuck runs just when the number
  // differs. It is updated before the label, so a label that sets the same luck again does not
  // call itself without end.
  std::int32_t& shown = heroes->LuckShown(*hero);
  if (shown != static_cast<std::int32_t>(points)) {
    shown = static_cast<std::int32_t>(points);
    p->FuncNpcCall("@HeroLuck");
  }
  heroes->SendHeroAbility(*hero);
}

void ActionOfChangeHeroName(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || IsKuaFu()) return;
  IScriptHeroes* heroes = HeroesOr("CHANGEHERONAME");
  TPlayObject* hero = heroes ? heroes->LiveHero(*p) : nullptr;
  if (!hero) return;
  std::string name = info.sParam1;
  // The variable's text replaces the parameter only when the parameter has the form of a variable
  // name and can be read; otherwise the parameter itself is the new name.
  if (GetValNameNo(info.sParam1) >= 0) {
    std::string held;
    if (ConditionOfGetValValue(player, info.sParam1, held)) name = held;
  }
  if (!CheckHeroChrName(Utf8ToGbk(name))) {
    p->FuncNpcCall("@HeroNameFilter");
    return;
  }
  // Both database links are tested before the first progress label, so a missing one is reported
  // without the script being told that a query is under way.
  const TNameQuery query = DispatchNameQuery();
  const TNameRename& rename = HeroRenameLink();
  if (!query || !rename) {
    DispatchMissing("game database", "CHANGEHERONAME");
    return;
  }
  p->FuncNpcCall("@QueryingHeroName");
  // The thread waits here for the answer. An answer outside those listed ends the action without a
  // label.
  switch (query(name)) {
    case kNameFree: break;
    case 1:
    case 2:
    case 6: p->FuncNpcCall("@HeroNameFilter"); return;
    case kNameTaken: p->FuncNpcCall("@HeroNameExists"); return;
    case kNameBadLength: p->FuncNpcCall("@HeroNameLengthFail"); return;
    default: return;
  }
  p->FuncNpcCall("@ChangeingHeroName");
  // The label may have dismissed the hero: it is looked up again.
  hero = heroes->LiveHero(*p);
  if (!hero) return;
  // Zero means success. The old name and the user ID go along with the new name, so m_sCharName
  // must still be unchanged at this point.
  if (rename(hero->m_sCharName, name, hero->m_sUserID) != 0) {
    p->FuncNpcCall("@ChangeHeroNameFail");
    return;
  }
  // During @ChangeHeroNameOK the hero still carries its old m_sCharName, with the new one in
  // m_sNewCharName. Since that label too may dismiss the hero, it is looked up once more before
  // the shown name changes.
  hero->m_sNewCharName = name;
  p->FuncNpcCall("@ChangeHeroNameOK");
  if (TPlayObject* h = heroes->LiveHero(*p)) {
    h->m_sCharName = name;
    h->RefShowName();
  }
  // The master's copy of the name is updated even if the hero has gone meanwhile, because the
  // database already holds the new one.
  p->m_sHeroName = CutHeroName(name);
}

}  // namespace quarn
