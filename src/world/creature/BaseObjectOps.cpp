// The small operations of a creature: run test, owner chain, lock, value
// change notices, stall test, emergency removal and the task handler.
#include <algorithm>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "engine/RefMsgBodies.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/CretScanRec.h"
#include "world/maps/Envir.h"

namespace quarn {

// A creature at full health, off a mirror map, in an inactive cell and with no master, queued
// message, special state or target is the one case that yields false. Zero health also counts as a
// reason to run, so a dying creature still gets its turn.
bool TBaseObject::CanRun() {
  const std::int64_t hp = uAbil->GetHP();
  if (hp <= 0 || hp < uAbil->GetMaxHP()) return true;
  if (m_PEnvir && m_PEnvir->m_boMirror) return true;
  if (m_RealboFixedHideMode) return true;
  if (m_PEnvir && m_PEnvir->GridActive(m_nCurrX, m_nCurrY)) return true;
  if (ValidCret(m_Master)) return true;
  if (uMsg->Count() > 0) return true;
  if (m_boGhost || m_boDeath) return true;
  if (m_btCarType != 0 || m_boMission) return true;
  return Getm_TargetCret() != nullptr;
}

// Adds a grace period to CanRun: each success stamps Flastcanrun, and after the last one the
// answer stays true for the trace time. With a setting of 4 and a stamp of 10000, tick 13999 still
// passes and 14000 does not.
bool TBaseObject::GetCanRun() {
  const Tick now = GetTickCount64();
  if (CanRun()) {
    Flastcanrun = static_cast<std::int64_t>(now);
    return true;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t trace = static_cast<std::int64_t>(cfg ? cfg->nMonTraceTime : 4) * 1000;
  // A negative stamp is raised to 0 first, since the cast to an unsigned tick would turn it into a
  // huge value.
  return static_cast<std::int64_t>(TickSince(now, static_cast<Tick>(std::max<std::int64_t>(Flastcanrun, 0)))) < trace;
}

// Climbs the master links to the topmost valid owner and returns this creature itself when it has
// none.
TBaseObject* TBaseObject::RoleCret() {
  TBaseObject* cur = this;
  // The chain has no cycle; the bound only guards against a corrupt one.
  // An owner on another world thread ends the walk: its own master is its
  // thread's to read.
  for (int guard = 0; guard < 64; ++guard) {
    TBaseObject* m = cur->m_Master;
    if (m == nullptr || m == cur || !ValidCret(m)) break;
    cur = m;
    // The step is taken before this test, so the result may be an owner on another thread; callers
    // must check before touching its state.
    if (!SameThreadAs(cur)) break;
  }
  return cur;
}

// The target is looked up from its stored ident on every call, so one that has become invalid or
// sits on another thread reads as null while the ident stays stored.
TBaseObject* TBaseObject::Getm_TargetCret() const {
  TBaseObject* t = CretFromIdent(m_TargetCretStru);
  return ValidCret(t) && SameThreadAs(t) ? t : nullptr;
}

// Null, and a creature whose thread is not yet set, count as the same thread; only two different
// non-null owners give false.
bool TBaseObject::SameThreadAs(const TBaseObject* other) const {
  if (other == nullptr || other == this) return true;
  IEnvirThread* mine = m_OwnerThread.load(std::memory_order_acquire);
  IEnvirThread* theirs = other->m_OwnerThread.load(std::memory_order_acquire);
  return mine == nullptr || theirs == nullptr || mine == theirs;
}

TBaseObject* TBaseObject::HereOrNull(TBaseObject* other) const {
  return other != nullptr && ValidCret(other) && SameThreadAs(other) ? other : nullptr;
}

TBaseObject* TBaseObject::MasterHere() const { return HereOrNull(m_Master); }

bool TBaseObject::MasterElsewhere() const {
  TBaseObject* m = m_Master;
  return m != nullptr && ValidCret(m) && !SameThreadAs(m);
}

void TBaseObject::setm_TargetCret(TBaseObject* target) {
  if (target && ValidCret(target))
    m_TargetCretStru = target->FStru;
  else
    m_TargetCretStru.Clear();
  // The flag mirrors the stored ident, not Getm_TargetCret, so it can be set while that getter
  // returns null.
  if (m_pScanRec) m_pScanRec->SetFlag(TCretScanRec::kHasTarget, !m_TargetCretStru.IsZero());
}


// Null clears whatever target is held; otherwise the target is dropped only if it is the current
// one.
void TBaseObject::DelTargetCreat(TBaseObject* target) {
  if (target == nullptr || Getm_TargetCret() == target) setm_TargetCret(nullptr);
}

void TBaseObject::SetActorLock(std::int32_t value) {
  if (value == 0) {
    FActorLock = false;
    return;
  }
  FActorLock = true;
  // The lock ends when this task finishes and TimesTaskEvent calls SetActorLock(0). A negative
  // value is raised to 1, as the unsigned cast would otherwise make it enormous.
  m_TimesTask->AddTask("ActorLock", static_cast<std::uint32_t>(std::max(value, 1)), 0, "", true, false);
}

void TBaseObject::OnIntValueChg(TIntType type, bool broadcast) {
  // Type 3 with value 250 and user u1 gives {"type":3,"Value":250,"userid":"u1"}.
  std::string json = StrFormat("{\"type\":%d,\"Value\":%lld,\"userid\":", static_cast<int>(type),
                               static_cast<long long>(GetIntValue(type))) +
                     JsonQuote(m_sUserID) + "}";
  if (broadcast)
    uMsg->SendRefMsg(SM_IntChg, 0, 0, 0, 0, json);
  else
    uMsg->SendDefMessage(SM_IntChg, 0, 0, 0, 0, json);
}

void TBaseObject::OnStrValueChg(TStrType type, bool broadcast) {
  // The text is appended after formatting, so a percent sign in it is never read as a format
  // specifier, and JsonQuote supplies its quotes.
  std::string json = StrFormat("{\"type\":%d,\"Value\":", static_cast<int>(type)) + JsonQuote(GetStrValue(type)) +
                     ",\"userid\":" + JsonQuote(m_sUserID) + "}";
  if (broadcast)
    uMsg->SendRefMsg(SM_StrChg, 0, 0, 0, 0, json);
  else
    uMsg->SendDefMessage(SM_StrChg, 0, 0, 0, 0, json);
}

// True means the action is blocked by an open stall; an empty sAction asks the question without
// messaging the player.
bool TBaseObject::CheckStall(const std::string& sAction) {
  if (!IsPlayerCharacter() || !m_boStallFlag) return false;
  if (!sAction.empty()) m_Player->SysMsg(StrFormat("摆摊期间不可%s！", sAction.c_str()), c_Red, t_Hint);
  return true;
}

// Race 0 is sent to the home position and closed; every other race is marked dead and turned into
// a ghost.
void TBaseObject::KickException() {
  if (m_wRaceServer != 0) {
    m_boDeath = true;
    m_dwDeathTick = static_cast<std::int64_t>(GetTickCount64());
    MakeGhost();
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  // Only the position fields change here, not m_PEnvir; without a config they keep their old
  // values.
  if (cfg) {
    m_sMapName = cfg->sHomeMap;
    m_nCurrX = cfg->nHomeX;
    m_nCurrY = cfg->nHomeY;
  }
  if (m_Player) m_Player->SetEmergencyClose(91);
}

void TBaseObject::TimesTaskEvent(const std::string& sTaskName, std::uint32_t /*iTime*/, std::int32_t /*iParam*/,
                                 const std::string& /*sParam*/, TOperationType ot) {
  if (sTaskName == "ThroughHum") {
    // Reset before the send below, so the final notice goes out with the status already 0.
    if (ot == otOver) m_btThroughHumStatus = 0;
    if (IsPlayerCharacter()) m_Player->SendThroughHum();
  } else if (sTaskName == "ActorLock") {
    if (ot == otOver) SetActorLock(0);
  } else if (sTaskName.find("DINGSHICF_") != std::string::npos) {
    // The whole task name becomes the script label: DINGSHICF_5 calls @DINGSHICF_5.
    if (ot == otOver && IsPlayerCharacter()) m_Player->FuncNpcCall("@" + sTaskName);
  }
}

bool TBaseObject::AddToMap() {
  return m_PEnvir && m_PEnvir->AddToMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this) != nullptr;
}

void TBaseObject::Initialize() {
  uAbil->m_WAbil = uAbil->m_Abil;
  // Despite its name, this flag ends up false when the creature was placed on the map and stays
  // true when the cell was blocked or the insertion failed.
  m_boAddtoMapSuccess = true;
  if (m_PEnvir && m_PEnvir->CanWalk(m_nCurrX, m_nCurrY, false, this) && AddToMap()) m_boAddtoMapSuccess = false;
  // The last position starts equal to the current one, so the first comparison sees no move.
  m_nLastX = m_nCurrX;
  m_nLastY = m_nCurrY;
  m_sLastMapName = m_sMapName;
  m_boLastSafeZone = InSafeZone();
  if (IsPlayerCharacter()) {
    m_Player->OnInitialize();
    return;
  }
  LoadSayMsg();
  // A monster with a spawn line speaks it as it enters the world.
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boMonSayMsg) MonsterSayMsg(nullptr, s_MonGen);
}

}  // namespace quarn
