/*
 * Handles what a player asks of its hero (summon, dismissal, battle mode, target lock, guard cell,
 * joint attack) and the database server's answers about hero records. Message rows unpack their
 * parameters and pass them to functions that work on the player and the hero found through
 * m_HeroObject. A summon has two halves: the recall row asks for the record, and when it arrives
 * StepHeroMaster passes it on to ClientRecallHero. A hero may run on another world thread, so code
 * that touches it directly goes through HeroHere, while a few simple writes are posted with
 * RunOnOwnerThread. Mode, lock and guard changes are reported back to the client by
 * SendMasterHeroRelax.
 */
#include "companions/hero/HeroMaster.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "companions/hero/HeroObject.h"
#include "companions/hero/HeroWorld.h"
#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/HexCoding.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "engine/user/UserHeroes.h"
#include "player/PlayOperate.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Compared with <=, so a target request 200 ms after the last lock is dropped and one at 201 ms
// goes through.
inline constexpr Tick kHeroSetTargetGapMs = 200;
inline constexpr std::int32_t kHeroTargetNearCells = 2;
inline constexpr std::int32_t kHeroNpcRaceA = 10, kHeroNpcRaceB = 15;
inline constexpr std::int32_t kHeroLevelUpEffect = 4012;
inline constexpr std::uint8_t kHeroSlaveExpLevel = 50;
inline constexpr std::size_t kHeroEqEffSysVal = 47;

// May give null, so each caller tests the result before reading a text or switch from it.
const TGameConfig* HeroCfg() { return g_DataConfig.Get(); }

// The settings text with its first "%s" filled as text: the operator's
// text is never used as a format.
std::string HeroFmt1(const std::string& fmt, const std::string& a) {
  std::string out = fmt;
  if (const std::size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, a);
  return out;
}

}  // namespace

// 1 and 2 have their own words; 0 and any unknown number read as attack.
const char* HeroModeText(std::int32_t nMode) {
  switch (nMode) {
    case 1: return "跟随";
    case 2: return "休息";
    default: return "攻击";
  }
}

// Checks that the pointer is still a valid object before calling MsgIsGhost on it; the order
// matters, because m_HeroObject can outlast the hero until StepHeroMaster clears it. The result
// says nothing about threads: a caller that reads or writes the hero directly needs HeroHere.
THeroObject* LiveHeroOf(TPlayObject& master) {
  TPlayObject* h = master.m_HeroObject;
  if (!h || !ValidCret(h) || h->MsgIsGhost()) return nullptr;
  return AsHero(h);
}

// Null means either no live hero or one owned by another thread. Only the second case is logged,
// and only when sWhat names the caller; pass null where a missing hero is an ordinary outcome.
THeroObject* HeroHere(TPlayObject& master, const char* sWhat) {
  THeroObject* h = LiveHeroOf(master);
  if (!h || h->IsOnOwnerThread()) return h;
  if (sWhat)
    OutDebugLog(StrFormat(">>%s: the hero of %s is on another world thread; dropped", sWhat,
                          master.m_sUserID.c_str()));
  return nullptr;
}

// Goes out even without a hero. The lock flag is 1 only when the hero is on this thread and holds
// a target; for a hero elsewhere it reads 0.
void SendMasterHeroRelax(TPlayObject& p) {
  THeroObject* h = HeroHere(p, nullptr);
  p.SendDefMessage(SM_HERORELAX, p.m_btHeroRelax, p.m_boHeroSearchTag ? 1 : 0, h && h->m_LockTarget ? 1 : 0, 0, {});
}

void ChangeHeroMakeSlave(TPlayObject& p, std::int32_t n) {
  // This range check also guards the index into kTexts, which has exactly five entries, 0 to 4.
  if (!LiveHeroOf(p) || n < 0 || n > 4) return;
  p.m_btHeroMakeSlave = static_cast<std::uint8_t>(n);
  static const char* const kTexts[] = {nullptr, "[允许方士英雄召唤骷髅]", "[允许方士英雄召唤神兽]",
                                       "[允许方士英雄召唤月灵]", "[允许法师英雄持续开盾]"};
  // Entry 0 is null: the setting is stored without a hint.
  if (kTexts[n]) p.SysMsg(std::string(kTexts[n]), c_Green, t_Hint);
}

// The mode is kept on the master, so it is set here at once even when the hero runs on another
// thread; only the hero's slave setting has to be posted over.
void ChangeHeroRelax(TPlayObject& p, std::int32_t n) {
  THeroObject* h = LiveHeroOf(p);
  if (!h || n < 0 || n > 2) return;
  p.m_btHeroRelax = static_cast<std::uint8_t>(n);
  // The hero's own field is written on its thread (at once when that is this one).
  h->RunOnOwnerThread([n](TBaseObject* o) {
    // Only a hero of job 2 is affected: mode 0 gives 2, mode 1 gives 1, mode 2 gives 4. n was
    // limited to 0..2 above, which keeps the index in bounds, and it is captured by value because
    // this may run after the function has returned.
    static const std::uint8_t kSlaveRelax[] = {2, 1, 4};
    if (THeroObject* hh = AsHero(o); hh && hh->m_btJob == 2) hh->m_btSlaveRelax = kSlaveRelax[n];
  });
  p.m_boHeroSearchTag = false;
  if (const TGameConfig* c = HeroCfg()) p.SysMsg(HeroFmt1(c->sStartHeroAttackModeHelp, HeroModeText(n)), c_Blue, t_Hint);
  SendMasterHeroRelax(p);
}

namespace {

// Kind 1 looks among online players only; any other kind tries the viewer's visible actors first
// and then the monster lookup. A lookup hook that is not set counts as not found.
TBaseObject* HeroFindTarget(TPlayObject& p, const std::string& sId, std::int32_t kind) {
  THeroWorld& w = HeroWorld();
  if (kind == 1) {
    // A player run by another world thread stands on another map: never
    // read from here (the map check below refuses it anyway).
    TBaseObject* o = w.OnlinePlayer ? w.OnlinePlayer(sId) : nullptr;
    return o && ValidCret(o) && o->IsOnOwnerThread() ? o : nullptr;
  }
  // Heroes are known to clients by their own ids: the viewer's list has them.
  TBaseObject* o = nullptr;
  // A listed actor that is no longer valid does not end the search; it falls through to the
  // monster lookup.
  if (p.m_VisibleActors.TryGetValue(sId, o) && o && ValidCret(o)) return o;
  o = w.FindMonster ? w.FindMonster(p, sId) : nullptr;
  return o && ValidCret(o) ? o : nullptr;
}

}  // namespace

// A non-empty id asks for a target lock at the client's x, y; an empty id asks the hero to guard
// the cell x, y. The step number exists only for the exception log: 1 to 5 on the target path, 10
// and 11 on the guard path.
void ClientHeroSetTarget(TPlayObject& p, const std::string& sId, std::int32_t x, std::int32_t y, std::int32_t kind) {
  if (!p.CheckPlayer()) return;
  int step = 0;
  try {
    const TGameConfig* c = HeroCfg();
    // May be null here; both paths test it before using the hero, so the mode switch below still
    // works without one.
    THeroObject* h = HeroHere(p, "ClientHeroSetTarget");
    if (!sId.empty()) {
      step = 1;
      // Naming a target puts the hero in attack mode before the target is checked, so the mode
      // stays changed even if the target is then refused.
      if (p.m_btHeroRelax != kHeroModeAttack) {
        p.m_btHeroRelax = kHeroModeAttack;
        if (c) p.SysMsg(HeroFmt1(c->sStartHeroAttackModeHelp, HeroModeText(0)), c_Blue, t_Hint);
      }
      if (!p.m_PEnvir) return;
      step = 2;
      TBaseObject* t = HeroFindTarget(p, sId, kind);
      if (!t) return;
      step = 3;
      // Besides the nearness test against the client's cell, this refuses the dead, races 10 and
      // 15, and a hero standing in a safe zone.
      if (!p.CretInNearXY(t, x, y, kHeroTargetNearCells) || t->m_boDeath ||
          t->m_wRaceServer == kHeroNpcRaceA || t->m_wRaceServer == kHeroNpcRaceB || (t->CheckHero() && t->InSafeZone()))
        return;
      step = 4;
      // The found object must still carry the requested id, must be neither the master nor the
      // hero itself, and the hero must share the master's map, since the lock below hands it this
      // target directly.
      if (t->m_sUserID != sId || t == &p || !h || h->m_boDeath || h == t || h->m_PEnvir != p.m_PEnvir) return;
      step = 5;
      if (p.IsProperTarget(t)) {
        // A lock replaces a guard order: the mark is dropped and the guard cell goes back to -1,
        // -1.
        if (p.m_boHeroSearchTag) {
          p.m_boHeroSearchTag = false;
          h->m_nTargetX2 = h->m_nTargetY2 = -1;
        }
        h->m_LockTarget = t;
        p.SetTargetCreat(t);
        h->SetTargetCreat(t);
        h->m_btSlaveRelax = 2;
        p.m_btHeroRelax = kHeroModeAttack;
        h->SysMsg(StrFormat("锁定攻击目标:%s", t->m_sCharName.c_str()), c_Red, t_Hint);
        // Written on a successful lock, not on refusals or guard orders, so only a lock starts the
        // 200 ms gap tested in OpHeroSetTarget.
        p.m_dwHeroSetTargetTick = GetTickCount64();
      } else {
        // A target that may not be attacked is released only if it is the one held now; a lock on
        // someone else stays.
        if (h->m_LockTarget == t) h->m_LockTarget = nullptr;
        if (h->Getm_TargetCret() == t) h->setm_TargetCret(nullptr);
      }
    } else {
      step = 10;
      if (!h || h->m_boDeath) return;
      // An unwalkable cell ends the request here without a state packet, whereas the safe-zone
      // refusal below still reaches the one at the end.
      if (!p.m_PEnvir || !p.m_PEnvir->CanWalk(x, y, false)) {
        h->SysMsg(std::string("守护位置不可到达！"), c_Red, t_Hint);
        return;
      }
      step = 11;
      if (TBaseObject::InSafeZone(p.m_PEnvir, x, y)) {
        h->SysMsg(std::string("不能在安全区内守护！"), c_Red, t_Hint);
      } else {
        p.m_boHeroSearchTag = true;
        p.m_btHeroRelax = kHeroModeAttack;
        h->m_nTargetX2 = x;
        h->m_nTargetY2 = y;
        if (c) h->SysMsg(StrFormat(c->sHeroSearchTag.c_str(), x, y), c_Blue, t_Hint);
      }
    }
    // Looked up again because the target path may have run this far only with a hero, but the
    // packet should follow the state as it is now.
    if (LiveHeroOf(p)) SendMasterHeroRelax(p);
  } catch (const std::exception& e) {
    // Changes made before the throw are not undone; the step tells how far the request got.
    MainOutMessage(StrFormat("[Exception] TPlayObject::ClientHeroSetTarget %d", step));
    MainOutMessage(e.what());
  }
}

// First arms the joint attack if the hero's energy is full, then, if the setting allows, locks the
// hero onto the master's current target. The arming does not depend on having a target.
void ClientHeroJointAttack(TPlayObject& p) {
  THeroObject* h = HeroHere(p, "ClientHeroJointAttack");
  if (!h) return;
  if (!h->m_boJointAttackReady && h->m_boEnergyMax) h->m_boJointAttackReady = true;
  const TGameConfig* c = HeroCfg();
  TBaseObject* t = p.Getm_TargetCret();
  if (c && c->boHeroAutoLockTarget && t && ValidCret(t) && !t->m_boDeath && p.IsProperTarget(t)) {
    p.m_btHeroRelax = kHeroModeAttack;
    if (p.m_boHeroSearchTag) {
      p.m_boHeroSearchTag = false;
      h->m_nTargetX2 = h->m_nTargetY2 = -1;
    }
    h->m_LockTarget = t;
    h->SetTargetCreat(t);
    // Shares the tick with target requests, so one arriving within 200 ms cannot replace this
    // lock.
    p.m_dwHeroSetTargetTick = GetTickCount64();
  }
}

// Does nothing without a live hero, so a repeated dismissal is harmless. The messages need the
// hero's id and cell, so they go out before MakeGhost, and the master's pointer is cleared last.
void uReCallHero(TPlayObject& p) {
  THeroObject* h = LiveHeroOf(p);
  if (!h) return;
  p.m_dwRecallHeroTick = GetTickCount64();
  p.SendDefMessage(SM_HEROSTATEDISPEAR, 0, 0, 0, 0, h->m_sUserID);
  // The master's onlookers see it go where it stands; a hero left on
  // another thread's map is not among them (and its cell not read here).
  if (h->IsOnOwnerThread())
    p.SendRefMsg(RM_HEROLOGOUT, 0, h->m_nCurrX, h->m_nCurrY, 0, p.m_sUserID + "&" + h->m_sUserID);
  h->MakeGhost();
  if (const TGameConfig* c = HeroCfg()) p.SysMsg(c->g_sHeroDisConnectMsg, c_Green, t_Hint);
  p.m_HeroObject = nullptr;
}

// Builds the hero and brings it into play in a fixed order: links to the master, view,
// announcements, offline time, then lists and abilities. With a live hero already present it
// returns at once, which keeps a master to one hero.
void ClientRecallHero(TPlayObject& p) {
  if (LiveHeroOf(p)) return;
  THeroWorld& w = HeroWorld();
  THeroObject* h = w.RegenHero ? w.RegenHero(p) : nullptr;
  // The player lets go of the record whether or not a hero came of it, so a failed summon needs a
  // fresh load.
  p.m_HeroRcd.reset();
  if (!h) return;
  const Tick now = GetTickCount64();
  h->m_Master = &p;
  h->m_MasterUserID = p.m_sUserID;
  p.m_HeroObject = h;
  const double lastOut = h->m_dLastLogOut;
  h->m_dLogonTime = GetUnixTime();
  if (h->m_btHair > 1) h->m_btHair = 1;
  h->m_btSlaveExpLevel = kHeroSlaveExpLevel;
  h->m_boObMode = false;
  // A hero sees as far as a player does (its targets come from its view).
  if (const TGameConfig* c = HeroCfg(); c && c->HUMVIEWRANGE > 0) h->m_nViewRange = c->HUMVIEWRANGE;
  // A new hero stands on its cell but has seen nobody yet: its own timed
  // refresh comes only a search interval after its creation, and until then
  // its area messages (the announcement below, the looks of what it puts on)
  // would reach no viewer, its master included. It takes its view now.
  h->SearchViewRange();
  p.SendRefMsg(RM_HEROLOGIN, h->m_btDirection, h->m_nCurrX, h->m_nCurrY, 0, p.m_sUserID + "&" + h->m_sUserID);
  h->SendRefMsg(RM_TURN, h->m_btDirection, h->m_nCurrX, h->m_nCurrY, 0, h->GetShowName(true));
  // Only lowers values above the maximum; a hero that left with little HP or MP is not topped up
  // here.
  TAbility& a = h->uAbil->m_WAbil;
  if (a.HP > a.MaxHP) a.HP = a.MaxHP;
  if (a.MP > a.MaxMP) a.MP = a.MaxMP;
  h->RefShowName();
  // Seconds since the hero's last log-out (its record's date and time).
  std::int64_t secs = 0;
  // A clock that was set back would give a negative span; it is held at 0, and 0 also skips the
  // countdown below.
  if (lastOut > 0) secs = std::max<std::int64_t>(0, GetUnixTime() - GetUnixTime(TDateTime(lastOut)));
  const TGameConfig* c = HeroCfg();
  // Rounded to the nearest minute: 90 seconds shows as 2, 29 seconds as 0.
  if (c && c->boLogonOffineTime)
    p.SysMsg(StrFormat("英雄离线时间：%d 分钟", static_cast<int>(std::llround(secs / 60.0))), c_Green, t_Hint);
  // Timed items are charged for the time away before the item lists are sent to the client.
  if (secs > 0) {
    h->Bodyt().CountDown(static_cast<std::int32_t>(secs), true);
    h->Bagt().CountDown(static_cast<std::int32_t>(secs), true);
  }
  h->SendHeroUseitems();
  h->SendHeroBagItems(false);
  h->SendHeroUseMagic();
  h->LoadVarList();
  // Recalculated after the stored variables are loaded and before the abilities are sent, so the
  // client gets the new figures.
  h->RecalcAbilitys(true);
  h->SendHeroAbility();
  p.SendDefMessage(SM_HERONAME, 0, p.GetCharColor(h), 0, 0, h->GetShowName(true) + "&" + h->m_sUserID);
  h->CheckAmulet();
  h->CheckDrangonHeart();
  if (c) {
    p.SysMsg(HeroFmt1(c->sStartHeroAttackModeHelp, HeroModeText(p.m_btHeroRelax)), c_Blue, t_Hint);
    p.SysMsg(c->sStartHeroModeHelp, c_Green, t_Hint);
  }
  // A player that has a live player as its own master is told that
  // master's equipment-effect value.
  if (p.m_Master && ValidCret(p.m_Master) && !p.m_Master->m_boGhost && p.m_Master->CheckPlayer())
    if (auto* pm = dynamic_cast<TPlayObject*>(p.m_Master.Get()))
      p.SendDefMessage(SM_HEROREFRESHEQEFF, pm->m_SysVal[kHeroEqEffSysVal], 0, 0, 0, {});
  p.m_dwRecallHeroTick = now;
  p.FuncNpcCall(std::string("@HeroLogin"));
  // Comes back through OpHeroRelaxQueued, which ignores these parameters and sends the state as it
  // stands when the delay ends.
  p.uMsg->SendDelayMsg(&p, RM_HERORELAX, p.m_btHeroRelax, 0, 0, 0, "", kHeroRelaxDelayMs);
}

// Answers a finished database request by m_nDBState: 1 for creating a hero, 2 for deleting one, 3
// for a name check. A result code without a case for it changes nothing but the new-hero flag.
void HeroRelated(TPlayObject& p) {
  p.m_boNewHero = false;
  // Clears the pending name before the script label runs, so a retry starts from an empty one.
  auto fail = [&](const char* text, const char* label) {
    p.SysMsg(std::string(text), c_Red, t_Hint);
    p.m_sTempHeroName.clear();
    p.FuncNpcCall(std::string(label));
  };
  switch (p.m_nDBState) {
    case 1:
      switch (p.m_nDBResult) {
        case -1: fail("英雄名字中包含禁用字符或英雄名称已存在！", "@HeroNameFilter"); break;
        case -2: fail("英雄名字已存在。", "@HeroNameExists"); break;
        case -3: fail("您已经拥有了英雄。", "@HeroOverChrCount"); break;
        case 1:
          p.SysMsg(std::string("创建英雄成功."), c_Red, t_Hint);
          // The limit of 150 counts bytes, not characters.
          p.m_sHeroName = p.m_sTempHeroName.substr(0, std::min<std::size_t>(p.m_sTempHeroName.size(), 150));
          p.m_sTempHeroName.clear();
          p.FuncNpcCall(std::string("@CreateHeroOK"));
          p.SendAbility(false);
          break;
        default: break;
      }
      break;
    case 2:
      // On success the name is emptied, which also makes OpHeroRecall ignore later summons until a
      // new hero exists. A result below 1 leaves everything as it was.
      if (p.m_nDBResult >= 1) {
        p.m_sHeroUID.clear();
        p.m_sHeroName.clear();
        p.m_dwRecallHeroTick = 0;
        p.SendAbility(false);
        p.FuncNpcCall(std::string("@DeleteHeroOK"));
      }
      break;
    case 3: p.FuncNpcCall(std::string(p.m_nDBResult == 1 ? "@CheckUserNameOk" : "@CheckUserNameNO")); break;
    default: break;
  }
}

// boFlag true skips the recalculation and leaves only the script label and the display.
void HeroHasLevelUp(TPlayObject& p, bool boFlag) {
  THeroObject* h = LiveHeroOf(p);
  if (!h) return;
  p.FuncNpcCall(std::string("@HeroLevelUp"));
  if (!boFlag) h->RecalcAbilitys(true);
  h->ShowHeroLevelUp();
}

// The message with the current experience goes to the hero's own queue; the effect goes to those
// around it.
void THeroObject::ShowHeroLevelUp() {
  uMsg->SendMsg(this, RM_HEROLEVELUP, 0, uAbil->m_Abil.Exp, 0, 0, "");
  SendRefMsg(RM_HEROEFFECT, 0, kHeroLevelUpEffect, 0, 0, m_sUserID);
}

// ---- the rows -------------------------------------------------------------------------------------

namespace {

// Narrowing comes before the handlers' range checks, so those judge the 32-bit value.
std::int32_t HeroArg(std::int64_t v) { return static_cast<std::int32_t>(v); }

// A request is dropped when the player has no hero name, already has a live hero, or no loader is
// installed.
bool OpHeroRecall(TPlayObject& p, TProcessMessage&) {
  // Asks the database server for the hero record; the summon follows its answer.
  if (!p.m_sHeroName.empty() && !LiveHeroOf(p) && HeroWorld().LoadHero) HeroWorld().LoadHero(p);
  return false;
}
bool OpHeroUnRecall(TPlayObject& p, TProcessMessage&) {
  uReCallHero(p);
  return false;
}
bool OpHeroMakeSlave(TPlayObject& p, TProcessMessage& m) {
  ChangeHeroMakeSlave(p, HeroArg(m.nParam1));
  return false;
}
bool OpHeroRelax(TPlayObject& p, TProcessMessage& m) {
  ChangeHeroRelax(p, HeroArg(m.nParam1));
  return false;
}
bool OpHeroSetTarget(TPlayObject& p, TProcessMessage& m) {
  if (GetTickCount64() - p.m_dwHeroSetTargetTick <= kHeroSetTargetGapMs) return false;
  // An empty message is not decoded: the empty id is what selects the guard path.
  const std::string id = m.sMsg.empty() ? std::string() : DeCodeString(m.sMsg);
  ClientHeroSetTarget(p, id, HeroArg(m.nParam1), HeroArg(m.nParam2), HeroArg(m.nParam3));
  return false;
}
bool OpHeroJointAttack(TPlayObject& p, TProcessMessage&) {
  ClientHeroJointAttack(p);
  return false;
}
bool OpHeroMagicOff(TPlayObject& p, TProcessMessage& m) {
  if (THeroObject* h = LiveHeroOf(p))
    h->RunOnOwnerThread([nIdx = HeroArg(m.nParam1), nKey = HeroArg(m.nParam2)](TBaseObject* o) {
      if (THeroObject* hh = AsHero(o)) hh->ClientSetMagicOff(nIdx, nKey);
    });
  return false;
}
// Accepts a request and does nothing with it; two rows below share it.
bool OpHeroNothing(TPlayObject&, TProcessMessage&) { return false; }
bool OpHeroUnLock(TPlayObject& p, TProcessMessage&) {
  if (THeroObject* h = HeroHere(p, "OpHeroUnLock")) h->ClientUnLockTarget();
  return false;
}
bool OpHeroRelaxQueued(TPlayObject& p, TProcessMessage&) {
  SendMasterHeroRelax(p);
  return false;
}

// A joint attack seen by a player: SM_JOINTATTACK with the effect number,
// the shower's cell and facing and "showerId#targetId".
bool OpJointAttackSeen(TPlayObject& p, TProcessMessage& m) {
  p.SendDefMessage(SM_JOINTATTACK, m.wParam, m.nParam1, m.nParam2, m.nParam3, m.sMsg);
  return false;
}

// Declared early because both database rows call it directly, without waiting for the next run.
void StepHeroMaster(TPlayObject& p);

// The database server's answers, handed over by its link.
bool OpHeroRcdLoaded(TPlayObject& p, TProcessMessage& m) {
  // An answer that arrives while a hero is already live is discarded, as when two recalls were
  // sent before the first was answered.
  if (LiveHeroOf(p)) return false;
  auto rcd = std::make_shared<THumDataInfo>();
  // An unreadable record is logged and leaves the player's fields untouched, so nothing is
  // summoned from it.
  if (!rcd->Data.fromstring(StrDecodestring(m.sMsg))) {
    OutErrorLog("hero record of " + p.m_sCharName + " refused: it cannot be read");
    return false;
  }
  p.m_HeroRcd = std::move(rcd);
  p.m_boLoadHeroRcd = true;
  StepHeroMaster(p);
  return false;
}
bool OpHeroDbResult(TPlayObject& p, TProcessMessage& m) {
  p.m_nDBState = HeroArg(m.nParam1);
  p.m_nDBResult = HeroArg(m.nParam2);
  p.m_boDBRun = true;
  StepHeroMaster(p);
  return false;
}

// The master's run: a hero record that arrived is summoned, a database
// result is answered.
void StepHeroMaster(TPlayObject& p) {
  // Each flag is cleared before its handler runs, so a handler that leads back here or throws does
  // not repeat the same answer.
  if (p.m_boLoadHeroRcd) {
    p.m_boLoadHeroRcd = false;
    ClientRecallHero(p);
  }
  if (p.m_boDBRun) {
    p.m_boDBRun = false;
    HeroRelated(p);
  }
  // A dismissed or dead-and-gone hero leaves the master's field.
  if (p.m_HeroObject && (!ValidCret(p.m_HeroObject) || p.m_HeroObject->m_boGhost)) p.m_HeroObject = nullptr;
}

}  // namespace

// Safe to call more than once: the rows and the step are registered the first time only.
// StepHeroMaster is also registered as a run step, which clears a stale hero pointer even when no
// message arrives.
void InstallHeroMasterRows() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(CM_RECALLHERO, "CM_RECALLHERO", &OpHeroRecall);
    RegisterPlayOperate(CM_UNRECALLHERO, "CM_UNRECALLHERO", &OpHeroUnRecall);
    RegisterPlayOperate(CM_HERORECALLSLAVE, "CM_HERORECALLSLAVE", &OpHeroMakeSlave);
    RegisterPlayOperate(CM_CHANGERELAX, "CM_CHANGERELAX", &OpHeroRelax);
    RegisterPlayOperate(CM_HEROSETTARGET, "CM_HEROSETTARGET", &OpHeroSetTarget);
    RegisterPlayOperate(CM_JOINTATTACK, "CM_JOINTATTACK", &OpHeroJointAttack);
    RegisterPlayOperate(CM_OFFONSKILL, "CM_OFFONSKILL", &OpHeroMagicOff);
    RegisterPlayOperate(CM_HEROSETUP, "CM_HEROSETUP", &OpHeroNothing);
    RegisterPlayOperate(CM_HEROSIDESTEP, "CM_HEROSIDESTEP", &OpHeroNothing);
    RegisterPlayOperate(CM_HEROLOCKTAG, "CM_HEROLOCKTAG", &OpHeroUnLock);
    RegisterPlayOperate(RM_HERORELAX, "RM_HERORELAX", &OpHeroRelaxQueued);
    RegisterPlayOperate(RM_HERORCDLOADED, "RM_HERORCDLOADED", &OpHeroRcdLoaded);
    RegisterPlayOperate(RM_HERODBRESULT, "RM_HERODBRESULT", &OpHeroDbResult);
    RegisterPlayOperate(RM_JOINTATTACK, "RM_JOINTATTACK", &OpJointAttackSeen);
    RegisterPlayStep(TPlayStepKind::Run, "hero summon and results", &StepHeroMaster);
  });
}

}  // namespace quarn
