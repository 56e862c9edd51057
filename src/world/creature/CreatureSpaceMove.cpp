// Jumps, random jumps, map gates, NPC moves, the ten-step dash and the
// placement on the target map, with the hand-over between world threads:
// a creature moving to a map of another world thread is taken off its old
// map here and placed by its next message pass on the new thread; nothing
// on this thread touches it after the hand-over is posted.
#include <cstdlib>
#include <functional>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Backtrace.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/NpcPlace.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace {

constexpr std::uint64_t kDisJump = 0x40;      // buff action bit that forbids jumps
constexpr std::int32_t kRingHint = 93;         // "no room at the ring's target"
constexpr std::int32_t kMirrorEndSoon = 1000;  // lifetime left to a copy-type-1 mirror left behind

// The creature whose hand-over this thread posted last: its tick must end.
thread_local const TBaseObject* t_HandedOver = nullptr;

// Gives 0 when the caller is not on a pool thread; the value goes into log lines only.
std::int32_t ThreadIdNow() {
  TThreadPool* p = TThreadPool::CurrentPool();
  return p ? static_cast<std::int32_t>(p->ThreadId()) : 0;
}

// Name under which the map left behind is reported to scripts. A mirror that has ended is cut at
// the at sign, so abc@7 becomes abc, while a running mirror keeps its full name. No map gives an
// empty name.
std::string OldMapName(TEnvirnoment* old) {
  if (old == nullptr) return {};
  std::string n = old->sMapName;
  if (old->m_boMirror && old->m_boEnd) {
    const auto at = n.find('@');
    if (at != std::string::npos) n.resize(at);
  }
  return n;
}

// One axis of a target inside a no-move square: out of the square on a
// random side, clamped to the map.
std::int32_t LeaveSquare(std::int32_t centre, std::int32_t range, std::int32_t limit) {
  const std::int32_t s = GameRandom(2) == 0 ? 1 : -1;
  // First the edge of the square, then one or two squares beyond it: centre 50 and range 5 give 56
  // or 57 on the high side, 44 or 43 on the low side.
  std::int32_t c = centre + s * range;
  if (c <= 0) c = 0;
  std::int32_t v = c + s * (1 + GameRandom(2));
  if (v < 0) v = 0;
  if (v > limit - 1) v = limit - 1;
  return v;
}

}  // namespace

// Forgets the mark, so that one left by an earlier tick is not matched against a later creature.
void CretHandOverReset() { t_HandedOver = nullptr; }

// Answers yes once per hand-over, because a match clears the mark. It compares the pointer without
// reading the object, which may already be running on its new thread.
bool CretHandedOver(const TBaseObject* obj) {
  if (t_HandedOver != obj) return false;
  t_HandedOver = nullptr;
  return true;
}

// A null map is accepted because a creature may have none before its first placement. Heroes are
// kept in the player list.
void TBaseObject::MapListLeave(TEnvirnoment* envir) {
  if (envir == nullptr) return;
  if (CheckPlayer() || CheckHero())
    envir->DelPlayer(this);
  else
    envir->DelMon(this);
}

// Must sort creatures by the same test as MapListLeave, or one would be taken off a list it did
// not join. Unlike there, the map must not be null.
void TBaseObject::MapListJoin(TEnvirnoment* envir, bool otherThread) {
  if (CheckPlayer() || CheckHero())
    envir->AddPlayer(this, otherThread);
  else
    envir->AddMon(this, otherThread);
}

namespace {

// A player at home that has just entered a cross-server map: the trip
// begins when the link is up and cross-server play is on. Jumps, gates (on
// either world thread) and their arrivals all end here.
void KuafuBeginOnEntry(TBaseObject& c) {
  // IsKuafu keeps a player whose trip has already begun from beginning it a second time.
  if (c.m_PEnvir == nullptr || !c.m_PEnvir->Flag.boKuafu || !c.IsPlayerCharacter() || c.PlayerCore()->IsKuafu())
    return;
  if (!CreatureWorld().KuafuConnected()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->Runtime().nKuafuState.load() == 1) CreatureWorld().KuafuBegin(&c);
}

}  // namespace

// The order matters: the message is queued first so that it is waiting when the new thread picks
// the creature up, and the list join comes last because from then on that thread may run it.
// Callers must have left the old map and written the new place before, and may only return
// afterwards.
void TBaseObject::HandOverTo(TEnvirnoment* newEnvir, std::int32_t nIdent, std::int32_t nInt) {
  uMsg->SendMsg(this, nIdent, nInt, 0, 0, 0, "");
  t_HandedOver = this;
  // Calls from other threads go to the new thread from here (published
  // before the new thread hears of the creature).
  if (newEnvir->m_ehr) m_OwnerThread.store(newEnvir->m_ehr, std::memory_order_release);
  // Last touch on this thread: the new thread owns the creature from here.
  MapListJoin(newEnvir, true);
}

// Runs in three stages: tests that may refuse or redirect while nothing has changed, then leaving
// the old square and writing the new place, then either the hand-over or placing by AddMoveMap. If
// placing fails, the creature goes back to its old map and square.
void TBaseObject::SpaceMove(const std::string& sMap, std::int32_t nX, std::int32_t nY, std::int32_t nInt,
                            bool boFlag, std::int32_t nParam) {
  // State 1 marks a creature between two maps; a second jump is dropped until the first has been
  // placed.
  if ((m_Buff && (m_Buff->m_nDisAction & kDisJump) != 0) || m_btEnvirState == 1) return;
  // A creature without a map yet has no thread to be wrong about, so it passes.
  if (m_PEnvir && !OnOwnerThread()) {
    OutErrorLog(StrFormat(">>>>>TBaseObject.SpaceMove[%s,%s] 跨线程调用", m_sCharName.c_str(), m_sUserID.c_str()) +
                "\r\n" + CurrentStackText());
    // Carried out on the creature's own world thread.
    PostToOwner([sMap, nX, nY, nInt, boFlag, nParam](TBaseObject* o) { o->SpaceMove(sMap, nX, nY, nInt, boFlag, nParam); });
    return;
  }
  const bool player = IsPlayerCharacter();
  if (player && m_Player->IsWaitKuafu()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(sMap) : nullptr;
  // An unknown map leads to the home map; the jump is given up only when that is missing too.
  if (envir == nullptr) {
    const std::string home = cfg ? cfg->sHomeMap : std::string();
    envir = maps ? maps->FindMap(home) : nullptr;
    OutScriptLog(StrFormat(">>>>>>TBaseObject.SpaceMove[%s-%s] 不存在此地图[%s]，以传回应急地图[%s]",
                           m_sCharName.c_str(), m_sUserID.c_str(), sMap.c_str(), home.c_str()));
    if (envir == nullptr) return;
  }
  // The script can forbid the jump. It runs before anything is changed, so a plain return is
  // enough.
  if (player && m_Player->FuncNpcCallByStop("@beforeentermap", {m_sMapName, envir->sMapName})) return;
  if (CheckStall("传送")) return;
  std::int32_t x = nX, y = nY;
  // Script jumps may land inside a no-move square; other jumps are pushed out of the first square
  // that contains the target.
  if (nInt != SPACEMOVE_SCRIPT) {
    for (const TEnvirMoveInfo& p : envir->m_NoMovePointList) {
      if (std::abs(x - p.nX) > p.nRange || std::abs(y - p.nY) > p.nRange) continue;
      x = LeaveSquare(p.nX, p.nRange, envir->Width());
      y = LeaveSquare(p.nY, p.nRange, envir->Height());
      break;
    }
  }
  // For a player already on a trip, a jump to another cross-server map goes through KuafuSpaceMove
  // and ends here, while a jump to an ordinary map ends the trip and carries on below.
  if (player && m_Player->IsKuafu()) {
    const bool linked = CreatureWorld().KuafuConnected();
    if (envir->Flag.boKuafu && cfg && cfg->Runtime().nKuafuState.load() == 1 && linked) {
      CreatureWorld().KuafuSpaceMove(this, envir->sMapName, x, y);
      return;
    }
    if (!envir->Flag.boKuafu && linked) CreatureWorld().KuafuEnd(this);
  }
  // On such a server an ordinary map is not entered here: the target is sent out as a message, the
  // leave script runs, and the player's place stays as it was.
  if (player && cfg && cfg->nKuafuServer == 1 && !envir->Flag.boKuafu) {
    uMsg->SendDefMessage(static_cast<std::uint16_t>(MG_KAUFU_MOVE), 0, 0, 0, 0,
                         StrFormat("{\"map\":\"%s\",\"x\":%d,\"y\":%d}", sMap.c_str(), x, y));
    m_Player->FuncNpcCallArgs("@LeaveMap", {m_sMapName, std::to_string(m_nCurrX), std::to_string(m_nCurrY)});
    return;
  }
  // A limit of 0 means no limit; with a limit of 50 the player who finds 50 inside is turned away.
  // The jump then starts anew with a mirror's name, so the tests and the entry script run again
  // for the mirror. Without a mirror it is dropped.
  if (player && envir != m_PEnvir && envir->Flag.nMaxPlayerCount > 0 &&
      envir->GetHumCount() >= envir->Flag.nMaxPlayerCount) {
    TEnvirnoment* mirror = maps ? maps->FindMapToLimit(envir) : nullptr;
    if (mirror && mirror != envir) SpaceMove(mirror->sMapName, x, y, nInt);
    return;
  }

  TEnvirnoment* old = m_PEnvir;
  const std::int32_t oldX = m_nCurrX, oldY = m_nCurrY;
  // A jump within one map keeps the creature on the same map lists and thread; only its square
  // changes.
  const bool changed = old != envir;
  const bool otherThread = changed && !envir->OnOwnerThread();
  // Leaving for another world thread: the old square is told first, while
  // the creature still stands on it.
  if (otherThread) SearchViewRangeNew(ViewOpt(SVOUnion_ByeBye));
  m_OldEnvir = old;
  // A failed removal is logged and the jump goes on.
  if (old && old->DeleteFromMap(oldX, oldY, OS_MOVINGOBJECT, this) != 1)
    OutDebugLog(StrFormat(">>>>TBaseObject.SpaceMove 坐标删除失败:%s,%s,%s[%d,%d]%d", m_sCharName.c_str(),
                          m_sUserID.c_str(), m_sMapName.c_str(), oldX, oldY, ThreadIdNow()) +
                "\r\n" + CurrentStackText());
  if (player) {
    // Emptied only after the farewell search above, so that the view at the new place is built
    // from nothing.
    m_VisibleActors.Clear();
    m_UpdateView = true;
  }
  // Map, name and coordinates change within one call, so a reader under the lock used for an NPC's
  // place does not find the new map with old coordinates.
  WriteCreaturePlace(*this, [&] {
    m_PEnvir = envir;
    m_sMapName = envir->sMapName;
    m_nCurrX = x;
    m_nCurrY = y;
  });
  OnPosChange(1, m_btDirection);
  if (changed) {
    // Set until the creature stands on its new map; AddMoveMap, EnterMapArrived or the way back
    // below clears it.
    m_btEnvirState = 1;
    if (CheckPlayer() || CheckHero())
      OutDebugLog(StrFormat(">>>>>TBaseObject.SpaceMove %s-%s[%s->%s] curTid:%d %d", m_sCharName.c_str(),
                            m_sUserID.c_str(), old ? old->sMapName.c_str() : "", envir->sMapName.c_str(),
                            ThreadIdNow(), nInt) +
                  "\r\n" + CurrentStackText());
    MapListLeave(old);
  }
  if (player) {
    m_Player->OnSpaceMoveLeave(old, envir, changed);
    const std::string oldName = OldMapName(old);
    m_Player->SetOldMap(oldName);
    // Uses the saved name and coordinates, because the fields already hold the new place.
    m_Player->FuncNpcCallArgs("@LeaveMap", {oldName, std::to_string(oldX), std::to_string(oldY)});
    TStatusTempInfo& hide = m_wStatusTempTimeArr[1];
    // With both settings at 1 a jump ends a running hide: its time is set to now, the mode flags
    // drop at once, and SMAppearAll follows.
    if (CreatureWorld().SkillCfgValue(121, 3, 0) == 1 && CreatureWorld().SkillCfgValue(121, 3, 3) == 1 &&
        hide.nTime > 0) {
      hide.nTime = static_cast<std::int64_t>(GetTickCount64());
      m_boObMode = false;
      m_boHideModeEX = false;
      m_boHideMode = false;
      SMAppearAll();
    }
  }
  // Nothing may follow the hand-over but the return: the steps below would touch a creature that
  // the new thread already owns.
  if (otherThread) {
    HandOverTo(envir, RM_THR_ADDMAP, nInt);
    return;
  }
  if (changed) {
    MapListJoin(envir, false);
    // A slave of these skills is recalculated once it stands on its master's map again, if the
    // setting asks for it. MasterHere is tested before the master's map is read.
    if (!CheckPlayer() && !CheckHero() && CreatureWorld().SkillCfgValue(30, 4, 0) == 1 &&
        (m_MonSkillID == 17 || m_MonSkillID == 105 || m_MonSkillID == 140 || m_MonSkillID == 30 ||
         m_MonSkillID == 1055) &&
        MasterHere() && m_Master->m_PEnvir == envir)
      RecalcAbilitys(true);
  }
  const bool placed = AddMoveMap(nInt);
  if (!placed) {
    // Nowhere to stand at the ring's target: back where it came from.
    if (changed) MapListLeave(envir);
    WriteCreaturePlace(*this, [&] {
      if (changed) {
        m_PEnvir = old;
        m_sMapName = old ? old->sMapName : std::string();
      }
      m_nCurrX = oldX;
      m_nCurrY = oldY;
    });
    if (changed && old) MapListJoin(old, false);
    if (m_PEnvir) AddToMap();
    // Must be cleared on the way back too, otherwise SpaceMove would refuse each later jump.
    m_btEnvirState = 0;
    if (player) m_Player->SysMsg(CreatureWorld().MsgHint(kRingHint), c_Red, t_Hint);
  }
  SearchViewRangeNew(player ? ViewOpt(SVOUnion_AfterSpaceMove) : TSetViewOpts{0});
  if (placed) uMsg->SendRefMsg(RM_SPACEMOVE_SHOW, m_btDirection, m_nCurrX, m_nCurrY, nInt, "");
  // A body that was moved announces its death again, so that those around the new square are told
  // it is dead.
  if (m_boDeath) uMsg->SendRefMsg(RM_DEATH, m_btDirection, m_nCurrX, m_nCurrY, 1, "");
}

// Expects m_PEnvir and the coordinates to hold the target already. GetPlaceXY may shift the
// square, and the shifted one is written before AddToMap. On false the in-transit state stays set,
// and SpaceMove handles that by going back.
bool TBaseObject::AddMoveMap(std::int32_t nInt) {
  if (m_PEnvir == nullptr) return false;
  bool result = false;
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  const bool player = IsPlayerCharacter();
  if (m_PEnvir->GetPlaceXY(x, y, nInt)) {
    WriteCreaturePlace(*this, [&] {
      m_nCurrX = x;
      m_nCurrY = y;
    });
    if (AddToMap()) {
      m_btEnvirState = 0;
      if (player) {
        m_Player->FuncNpcCall("@EnterMap");
        // The client is cleared and told the new map before the view search; in the other order
        // the clearing would wipe what the search has just shown.
        uMsg->SendDefMessage(SM_CLEAROBJECTS, 0, 0, 0, 0, "");
        uMsg->SendDefMessage(SM_CHANGEMAP, 0, m_nCurrX, m_nCurrY, 0, m_Player->ServerConfig());
        SearchViewRange();
        m_Player->AfterMapEntered();
      }
      WriteCreaturePlace(*this, [&] { m_bo316 = true; });
      result = true;
    }
  }
  KuafuBeginOnEntry(*this);
  return result;
}

// Finishes an arrival whose map and square are already written. It tries the exact square first
// and asks GetPlaceXY for another only if that fails.
void TBaseObject::EnterMapArrived() {
  if (m_PEnvir == nullptr) return;
  if (!AddToMap()) {
    std::int32_t x = m_nCurrX, y = m_nCurrY;
    m_PEnvir->GetPlaceXY(x, y, 0);
    WriteCreaturePlace(*this, [&] {
      m_nCurrX = x;
      m_nCurrY = y;
    });
    AddToMap();
  }
  // Cleared whichever attempt succeeded, since a creature left in state 1 could not jump again.
  m_btEnvirState = 0;
  if (IsPlayerCharacter()) m_Player->FuncNpcCall("@EnterMap");
  SearchViewRangeNew();
  KuafuBeginOnEntry(*this);
}

// The gate counterpart of SpaceMove: it takes the exact target square without looking for another
// one nearby, and returns false when the move is refused or undone. The refusals come before the
// creature leaves its square, so they need no clean-up.
bool TBaseObject::EnterAnotherMap(TEnvirnoment* Envir, std::int32_t nDMapX, std::int32_t nDMapY) {
  bool result = false;
  if (Envir == nullptr) return false;
  try {
    const bool player = IsPlayerCharacter();
    // Too low a level does not only refuse: the map names a script to call, which can tell the
    // player why.
    if (player && Envir->Flag.boNEEDLEVELTIME && uAbil->GetLevel() < Envir->Flag.nNEEDLEVELTIME) {
      m_Player->FuncNpcCall(Envir->Flag.sNEEDLEVELTIMECall);
      return false;
    }
    if (player && m_Player->FuncNpcCallByStop("@beforeentermap", {m_sMapName, Envir->sMapName})) return false;
    if (player && Envir != m_PEnvir && Envir->Flag.nMaxPlayerCount >= 1 &&
        Envir->GetHumCount() >= Envir->Flag.nMaxPlayerCount) {
      TMapManager* maps = EnvirMapManager();
      TEnvirnoment* mirror = maps ? maps->FindMapToLimit(Envir) : nullptr;
      // The mirror goes through the same tests from the start; a full map without another mirror
      // refuses the gate.
      return mirror && mirror != Envir ? EnterAnotherMap(mirror, nDMapX, nDMapY) : false;
    }
    // A negative number means no condition. From 0 up it names a quest flag whose state must equal
    // nNeedONOFF.
    if (Envir->Flag.nNEEDSETONFlag >= 0 && player &&
        m_Player->GetQuestFalgStatus(Envir->Flag.nNEEDSETONFlag) != Envir->Flag.nNeedONOFF)
      return false;
    // A target without a cell is refused while the player still stands on the old square.
    if (Envir->GetMapCellInfo(nDMapX, nDMapY) == nullptr) return false;
    TEnvirnoment* old = m_PEnvir;
    const std::int32_t oldX = m_nCurrX, oldY = m_nCurrY;
    const bool otherThread = old != Envir && !Envir->OnOwnerThread();
    if (otherThread && !player) return false;  // only players are handed over at a gate
    if (otherThread) SearchViewRangeNew(ViewOpt(SVOUnion_ByeBye));
    // Called while the fields still hold the old map and square.
    DisappearA();
    m_VisibleActors.Clear();
    m_UpdateView = true;
    WriteCreaturePlace(*this, [&] {
      m_PEnvir = Envir;
      // A mirror is entered under its source map's name, so it is m_PEnvir and not m_sMapName that
      // tells which copy the creature is on.
      m_sMapName = Envir->m_boMirror ? Envir->sSourMapName : Envir->sMapName;
      m_nCurrX = nDMapX;
      m_nCurrY = nDMapY;
    });
    m_OldEnvir = old;
    if (player) {
      uMsg->SendMsg(this, RM_CLEAROBJECTS, 0, 0, 0, 0, "");
      uMsg->SendMsg(this, RM_CHANGEMAP, 0, 0, 0, 0, m_sMapName);
      OnPosChange(1, m_btDirection);
      std::int32_t lost = 0;
      TBaseObject* cart = m_Player->EscortCart(lost);
      // Measured from the square just left, since the player's own fields already hold the new
      // one. With lost at 5 and the player coming from 100,100, a cart at 105,97 follows and one
      // at 106,100 stays behind.
      if (ValidCret(cart) && std::abs(cart->m_nCurrX - oldX) <= lost && std::abs(cart->m_nCurrY - oldY) <= lost) {
        if (Envir->Flag.boCarStopEnter) {
          m_Player->SysMsg("镖车不允许进入当前地图！", c_Green, t_Hint);
        } else {
          cart->SpaceMove(Envir->sMapName, m_nCurrX, m_nCurrY, 1);
          m_Player->FuncNpcCall("@LeaveDart");
        }
      }
      // Only a copy still running is shortened; one that has ended keeps its time.
      if (old && old->m_boMirror && !old->m_boEnd && old->m_btCopyType == 1) old->m_nEndTime = kMirrorEndSoon;
    }
    const std::string oldName = OldMapName(old);
    if (otherThread) {
      m_btEnvirState = 1;
      // Written before the hand-over, because nothing of the player may be written on this thread
      // after it.
      m_bo316 = true;
      result = true;
      m_Player->SetOldMap(oldName);
      MapListLeave(old);
      // The old map's script runs here, before the new thread owns the player.
      m_Player->FuncNpcCallArgs("@LeaveMap", {oldName, std::to_string(oldX), std::to_string(oldY)});
      HandOverTo(Envir, RM_THR_ENTERMAP, 0);
      return true;
    }
    // The square is taken before the map lists change, so a failure only has to restore the place
    // and the old square.
    if (player && AddToMap()) {
      if (old != Envir) {
        MapListLeave(old);
        MapListJoin(Envir, false);
      }
      m_Player->SetOldMap(oldName);
      // The leave script runs before the enter script, and both run when the player already stands
      // on the new map.
      m_Player->FuncNpcCallArgs("@LeaveMap", {oldName, std::to_string(oldX), std::to_string(oldY)});
      m_Player->FuncNpcCall("@EnterMap");
      m_bo316 = true;
      result = true;
      SearchViewRangeNew();
    } else {
      WriteCreaturePlace(*this, [&] {
        m_PEnvir = old;
        m_sMapName = old ? old->sMapName : std::string();
        m_nCurrX = oldX;
        m_nCurrY = oldY;
      });
      if (old) AddToMap();
      // Its view was emptied on the way out: take the square in again.
      SearchViewRangeNew(ViewOpt(SVO_Select_Appear_All));
    }
    if (result && old && Envir->Flag.boFight3Zone && Envir->Flag.boFight3Zone != old->Flag.boFight3Zone)
      m_Player->RefShowName();
    // Compared as text: a differing secret setting between the two maps makes the player's look
    // refresh.
    if (result && old && old->Flag.sSecretConfig != Envir->Flag.sSecretConfig) {
      m_Player->RefreshSelfFeature();
    }
    // A gate onto a cross-server map starts the trip as a jump there does.
    if (result) KuafuBeginOnEntry(*this);
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TBaseObject::EnterAnotherMap %s %s %d %d", Envir->sMapName.c_str(),
                          m_sMapName.c_str(), nDMapX, nDMapY),
                e);
  }
  return result;
}

// Carries out the gate move stored in m_DEnvir and the two target coordinates. A null map or a
// coordinate of 0 or less counts as nothing pending.
void TBaseObject::Enter_OK() {
  if (m_DEnvir == nullptr || m_nDMapX <= 0 || m_nDMapY <= 0) return;
  EnterAnotherMap(m_DEnvir, m_nDMapX, m_nDMapY);
  m_DEnvir = nullptr;
  m_nDMapX = 0;
  m_nDMapY = 0;
}

// Drops the stored gate move without moving; a later Enter_OK then finds nothing to do.
void TBaseObject::Enter_Fail() {
  m_DEnvir = nullptr;
  m_nDMapX = 0;
  m_nDMapY = 0;
}

// An unknown map ends the call here, so SpaceMove's fallback to the home map does not come into
// play.
void TBaseObject::MapRandomMove(const std::string& sMapName, std::int32_t nInt) {
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(sMapName) : nullptr;
  if (envir == nullptr) return;
  const std::int32_t w = envir->Width(), h = envir->Height();
  // The margin depends on the height: 50 from 150 up, 20 from 30 up, else 2. On a map 300 wide and
  // 200 high, x and y start at 50 instead of at the edge.
  const std::int32_t m = h >= 150 ? 50 : (h >= 30 ? 20 : 2);
  const std::int32_t x = m + GameRandom(w - m - 1), y = m + GameRandom(h - m - 1);
  SpaceMove(sMapName, x, y, nInt);
}

// Moves an NPC within its own world thread, to the exact square given. As with a gate, the old
// place is restored if the new square cannot be taken.
void TBaseObject::SpaceMoveNpc(const std::string& sMap, std::int32_t nDMapX, std::int32_t nDMapY,
                               std::int32_t /*nInt*/) {
  if (!CheckNpc() || m_btEnvirState == 1) return;
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* envir = maps ? maps->FindMap(sMap) : nullptr;
  try {
    if (envir == nullptr) {
      const TGameConfig* cfg = g_DataConfig.Get();
      const std::string home = cfg ? cfg->sHomeMap : std::string();
      envir = maps ? maps->FindMap(home) : nullptr;
      OutScriptLog(StrFormat(">>>>>>TBaseObject.SpaceMoveNpc[%s-%s] 不存在此地图[%s]，以传回应急地图[%s]",
                             m_sCharName.c_str(), m_sUserID.c_str(), sMap.c_str(), home.c_str()));
      if (envir == nullptr) return;
    }
    // Checked before the NPC is taken off its old square, so a bad target leaves it where it
    // stands.
    if (envir->GetMapCellInfo(nDMapX, nDMapY) == nullptr) return;
    if (m_PEnvir != envir && !envir->OnOwnerThread()) {
      // An NPC is never handed between world threads.
      OutErrorLogF("TBaseObject::SpaceMoveNpc %s: map %s belongs to another world thread", m_sCharName.c_str(),
                   envir->sMapName.c_str());
      return;
    }
    TEnvirnoment* old = m_PEnvir;
    const std::int32_t oldX = m_nCurrX, oldY = m_nCurrY;
    if (old) old->DeleteFromMap(oldX, oldY, OS_MOVINGOBJECT, this);
    SearchViewRangeNew(ViewOpt(SVOUnion_ByeBye));
    m_VisibleActors.Clear();
    m_UpdateView = true;
    // Other threads read an NPC's place under the NPC list's lock (the
    // merchant reload): it is written under it too.
    const auto writePlace = [this](auto&& write) { WriteCreaturePlace(*this, write); };
    writePlace([&] {
      // The first move keeps the home map: a moved merchant takes its
      // script by it.
      if (!m_bo316) m_sOldMapName = m_sMapName;
      m_PEnvir = envir;
      m_sMapName = envir->m_boMirror ? envir->sSourMapName : envir->sMapName;
      m_nCurrX = nDMapX;
      m_nCurrY = nDMapY;
    });
    uMsg->SendMsg(this, RM_CHANGEMAP, 0, 0, 0, 0, m_sMapName);
    if (old && old->m_boMirror && !old->m_boEnd && old->m_btCopyType == 1) old->m_nEndTime = kMirrorEndSoon;
    if (AddToMap()) {
      // The merchant lists change only once the NPC stands on the new map, so the way back below
      // leaves them alone.
      if (old != envir) {
        if (old) old->DelMerchant(this);
        envir->addMerchant(this);
      }
      // Set on success only: after a failed first move the next one still counts as the first and
      // records the home map again.
      writePlace([&] { m_bo316 = true; });
    } else {
      writePlace([&] {
        m_PEnvir = old;
        m_sMapName = old ? old->sMapName : std::string();
        m_nCurrX = oldX;
        m_nCurrY = oldY;
      });
      if (old) AddToMap();
    }
    // Runs after success and after the way back, as the view was emptied in both cases.
    SearchViewRangeNew();
    // Moved onto a team-fight map from one that is not: its name line is
    // shown anew, as for a player passing a gate.
    if (old && m_PEnvir == envir && envir->Flag.boFight3Zone && envir->Flag.boFight3Zone != old->Flag.boFight3Zone)
      RefShowName();
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TBaseObject::SpaceMoveNpc %s %s %d %d", sMap.c_str(), m_sMapName.c_str(),
                          nDMapX, nDMapY),
                e);
  }
}

// Takes the target as given and looks for no free square, so the caller has to choose one on the
// current map. No map scripts or list changes are involved.
bool TBaseObject::KillInTenStepMove(std::int32_t nTargetX, std::int32_t nTargetY, std::int32_t nDirect) {
  const bool player = IsPlayerCharacter();
  const TGameConfig* cfg = g_DataConfig.Get();
  // Only players are held back, and only with the setting on; either the debuff or a running time
  // in slot 5 is enough.
  if (player && cfg && cfg->boStoneStopMove && (HaveDebuff(5) || m_wStatusTempTimeArr[5].nTime > 0)) {
    m_Player->SysMsg("请稍后再使用此功能", c_Red, t_Hint);
    return false;
  }
  if (m_PEnvir == nullptr) return false;
  // Has to come before the coordinates are overwritten, since they name the square to clear.
  m_PEnvir->DeleteFromMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
  m_nCurrX = nTargetX;
  m_nCurrY = nTargetY;
  m_PEnvir->AddToMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
  if (player) {
    OnPosChange(1, nDirect);
    SearchViewRange();
  }
  // Sent after the move, so it carries the new square, with the direction as the last argument.
  uMsg->SendRefMsg(RM_KILLINTENSTEPMOVE, 0, 0, m_nCurrX, m_nCurrY, "", nDirect);
  return true;
}

}  // namespace quarn
