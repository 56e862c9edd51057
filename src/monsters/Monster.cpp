// The monster base class: its step, think check, melee attack, target rule,
// clone and pet scaling.
#include "monsters/Monster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "world/abil/MyAbil.h"
#include "world/creature/Directions.h"
#include "world/maps/Envir.h"
#include "world/maps/PathFind.h"

namespace quarn {

namespace {

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
std::int64_t RoundEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// The difference is signed, so a tick that lies ahead of now gives a negative age and the "longer
// than" tests stay false instead of wrapping to a huge value.
std::int64_t Since(Tick now, std::int64_t tick) { return static_cast<std::int64_t>(now) - tick; }

bool IsPlayersPet(TBaseObject* t) { return ValidCret(t->m_Master) && t->m_Master->CheckPlayer(); }

}  // namespace

// Run uses this percentage to shorten both the pause between walks and the number of steps before
// a pause.
std::int64_t MonSpeedPercent(const TBaseObject& mon) { return mon.m_wStatusArrValue2[20]; }

TMonster::TMonster(std::int32_t nRace) : TAnimalObject(nRace) {
  const Tick now = GetTickCount64();
  m_nType = CRET_MON;
  m_wRaceServer = static_cast<std::uint16_t>(nRace > 0 ? nRace : RC_MONSTER);
  m_boDupMode = false;
  m_dwThinkTick = now;
  m_nViewRange = 5;
  m_nRunTime = 250;
  // The random part gives monsters created together different search intervals.
  m_dwSearchTime = 3000 + static_cast<Tick>(GameRandom(2000));
  m_dwSearchTick = now;
  m_boGoingHome = false;
  // An X of -1 means there is no walking goal; Movement tests only X for this.
  m_nTargetX = -1;
  // The path finder of the descendants that plan routes is made when they
  // first ask for it (most monsters never do).
}

TMonster::~TMonster() = default;

// Returns true only when the monster has just stepped off a crowded cell, which ends its step in
// Run. The crowding and target checks run at most once in about three seconds, but the step aside
// is retried on each call until it succeeds.
bool TMonster::Think() {
  const Tick now = GetTickCount64();
  if (Since(now, static_cast<std::int64_t>(m_dwThinkTick)) > 3000) {
    m_dwThinkTick = now;
    if (m_PEnvir && m_PEnvir->GetXYObjCount(m_nCurrX, m_nCurrY, 0) >= 2) m_boDupMode = true;
    // IsAttackTarget answers false for null, so the target is also cleared when there is none.
    if (!IsAttackTarget(Getm_TargetCret())) DelTargetCreat(nullptr);
  }
  if (m_boDupMode && !m_boStickMode) {
    const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
    WalkTo(static_cast<std::uint8_t>(GameRandom(8)), false);
    // Success is judged by the changed position, so a blocked walk leaves m_boDupMode set for the
    // next try.
    if (ox != m_nCurrX || oy != m_nCurrY) {
      m_boDupMode = false;
      return true;
    }
  }
  return false;
}

// True means the target is within reach, even when the hit interval has not yet passed, so callers
// stay put instead of walking. False means there is no usable target or it is too far; in the
// latter case its position becomes the goal that Movement walks to.
bool TMonster::AttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return false;
  if (!IsAttackTarget(t)) {
    DelTargetCreat(nullptr);
    return false;
  }
  std::uint8_t dir = 0;
  if (GetAttackDir(t, dir)) {
    const Tick now = GetTickCount64();
    if (Since(now, m_dwHitTick) <= m_nNextHitTime) return true;
    m_dwHitTick = static_cast<std::int64_t>(now);
    m_dwTargetFocusTick = static_cast<std::int64_t>(now);
    Attack(t, dir);
    BreakHolySeizeMode();
    return true;
  }
  if (t->m_PEnvir == m_PEnvir)
    SetTargetXY(t->m_nCurrX, t->m_nCurrY);
  else
    DelTargetCreat(nullptr);
  return false;
}

// Does the pet's part of a due walk step. True tells Run to stop there, without Movement; the
// relax and attack branches have by then called the base Run themselves.
bool TMonster::PetStep(std::int32_t rc, Tick now) {
  SetGotoMasterTick();
  // On a mirror map that has ended, the pet is moved to its player master, whether that master is
  // at hand or elsewhere. If neither way works it becomes a ghost.
  if (m_PEnvir && m_PEnvir->m_boMirror && m_PEnvir->m_boEnd) {
    TBaseObject* m = MasterHere();
    if (ValidCret(m) && m->CheckPlayer() && m->m_PEnvir)
      SpaceMove(m->m_sMapName, m->m_nCurrX, m->m_nCurrY, 1100, false, 0);
    else if (!(MasterElsewhere() && m_Master->CheckPlayer() && FollowMasterElsewhere(1100, TMasterFollow::AnyMode)))
      MakeGhost();
    return true;
  }
  if (rc == NO_TARGET_RELAX) {
    TAnimalObject::Run();
    return true;
  }
  if (Getm_TargetCret()) {
    if (AttackTarget()) {
      // With this flag set, Run lets the pet strike again as soon as its hit interval has passed,
      // without waiting for the next walk step.
      m_boFlashHit = true;
      TAnimalObject::Run();
      return true;
    }
  } else {
    m_boFlashHit = false;
    // Drops the goal left from an earlier chase before a mission or NoTargRun can set a new one.
    m_nTargetX = -1;
    if (m_boMission) SetTargetXY(m_nMissionX, m_nMissionY);
    NoTargRun();
  }
  // Brought to its master: the step ends there.
  (void)now;
  return SpacetoMaster();
}

// The counterpart of PetStep for monsters without an owner. It clears m_boFlashHit, so the next
// attack waits for a walk step again. True means an attack was handled and the base Run was
// called.
bool TMonster::WildStep(Tick now) {
  m_boFlashHit = false;
  if (!m_boRunAwayMode) {
    if (Getm_TargetCret()) {
      if (AttackTarget()) {
        TAnimalObject::Run();
        return true;
      }
    } else {
      m_nTargetX = -1;
      if (m_boMission) SetTargetXY(m_nMissionX, m_nMissionY);
    }
  } else if (m_dwRunAwayTime > 0 && Since(now, m_dwRunAwayStart) > m_dwRunAwayTime) {
    m_boRunAwayMode = false;
    m_dwRunAwayTime = 0;
  }
  return false;
}

// The goal is noted before walking, so a monster that arrives in this very step does not also
// wander. Wandering is left to wild monsters with neither goal nor target.
void TMonster::Movement(bool wild, Tick now) {
  const bool goal = m_nTargetX != -1 && !m_boStickMode;
  if (goal) GotoTargetXY();
  TBaseObject* t = Getm_TargetCret();
  if (wild && t) {
    // Distance is the larger of the two axis offsets, and a view range below 1 counts as 8.
    const std::int32_t range = m_nViewRange < 1 ? 8 : m_nViewRange;
    const std::int32_t dist = std::max(std::abs(t->m_nCurrX - m_nCurrX), std::abs(t->m_nCurrY - m_nCurrY));
    if (dist > range) {
      // Only the first step out of range back-dates the focus tick, so later steps do not restart
      // the countdown. With a trace time of 4 the tick becomes now - 26000, which reaches an age
      // of 30000 ms four seconds later. Coming back into range sets it to now.
      if (m_nWalkState != 1) {
        const TGameConfig* cfg = g_DataConfig.Get();
        const std::int64_t trace = cfg ? cfg->nMonTraceTime : 4;
        m_dwTargetFocusTick = static_cast<std::int64_t>(now) + trace * 1000 - 30000;
      }
      m_nWalkState = 1;
    } else {
      m_nWalkState = 0;
      m_dwTargetFocusTick = static_cast<std::int64_t>(now);
    }
  }
  if (!goal && wild && !t) Wondering();
}

// One step of the monster: first the blocking states, then the choice between pet and wild by the
// result of SetTargetByMaster, then attack and walk, each on its own timer. Most exits pass
// through the base Run, but a negative result or a monster still going home returns without it.
void TMonster::Run() {
  if (m_boGhost || m_boDeath || m_RealboFixedHideMode || m_boStoneMode ||
      HaveDebuff(cNOMOVE | cNOATTCAK | cNOSPELL) || FActorLock || m_nType == CRET_PICKUPMON) {
    TAnimalObject::Run();
    return;
  }
  const Tick now = GetTickCount64();
  m_nTargetOldX = m_nTargetX;
  m_nTargetOldY = m_nTargetY;
  const std::int32_t rc = TBaseObject::SetTargetByMaster(true, nullptr);
  if (rc < 0) return;
  if (rc == NOT_OWNED_PET) {
    // On the way home, thinking, attacking and ordinary walking are skipped. Once the goal cell is
    // reached the flag drops and the normal step follows in the same call.
    if (m_boGoingHome) {
      if (m_nCurrX != m_nTargetX || m_nCurrY != m_nTargetY) {
        const TGameConfig* cfg = g_DataConfig.Get();
        const std::int64_t home = cfg ? cfg->nMonGoHome : 300;
        // The shorter interval wins: with 300 from the configuration and a walk speed of 800, it
        // moves once more than 300 ms have passed.
        if (Since(now, m_dwWalkTick) > std::min<std::int64_t>(home, m_nWalkSpeed)) {
          m_dwWalkTick = static_cast<std::int64_t>(now);
          GotoTargetXY();
        }
        return;
      }
      m_boGoingHome = false;
    }
    if (Think()) {
      TAnimalObject::Run();
      return;
    }
  }
  const std::int64_t p = MonSpeedPercent(*this);
  if (m_boWalkWaitLocked) {
    const std::int64_t d = Since(now, m_dwWalkWaitTick);
    // A wait of 2000 ms at 30 percent shrinks to 1400 ms.
    if (d >= 0 && d > m_dwWalkWait - RoundEven(static_cast<double>(m_dwWalkWait) * p / 100.0))
      m_boWalkWaitLocked = false;
  }
  const bool walkDue = Since(now, m_dwWalkTick) > m_nWalkSpeed;
  const bool hitDue = Since(now, m_dwHitTick) > m_nNextHitTime;
  if (hitDue && m_boFlashHit) {
    if (AttackTarget()) {
      TAnimalObject::Run();
      return;
    }
    // The target was out of reach or lost, so attacks go back to the walk step until a pet's hit
    // sets the flag again.
    m_boFlashHit = false;
  }
  if (walkDue && !m_boWalkWaitLocked) {
    m_dwWalkTick = static_cast<std::int64_t>(now);
    ++m_nWalkCount;
    // With m_nWalkStep 10 and 20 percent the limit is 8, so the ninth step starts the pause. That
    // step itself is still carried out, because the lock was tested before it was set.
    if (m_nWalkCount > m_nWalkStep - RoundEven(static_cast<double>(m_nWalkStep) * p / 100.0)) {
      m_nWalkCount = 0;
      m_boWalkWaitLocked = true;
      m_dwWalkWaitTick = static_cast<std::int64_t>(now);
    }
    if (rc > 0) {
      if (PetStep(rc, now)) return;
    } else if (WildStep(now)) {
      return;
    }
    Movement(rc == NOT_OWNED_PET, now);
  }
  TAnimalObject::Run();
}

// Decides in three stages: early returns refuse outright, then f is worked out from the monster's
// own race and master, then modes and target states adjust it. It is not a pure query, since it
// can end the crazy and holy seize modes.
bool TMonster::IsAttackTarget(TBaseObject* t) {
  if (!t || !ValidCret(t) || t == this || t->m_boObMode || t->m_PEnvir != m_PEnvir) return false;
  if (t->CheckPlayer() && t->m_boStallFlag) return false;
  // Bit 1 on the monster itself rules out players as targets; bit 2 on the target, tested next,
  // protects it from every monster using this rule.
  if (t->CheckPlayer() && (m_dwActionType & 1u) != 0) return false;
  if ((t->m_dwActionType & 2u) != 0) return false;
  TBaseObject* myRoot = RoleCret();
  TBaseObject* itsRoot = t->RoleCret();
  // Two creatures with the same root, or whose roots are both monsters, do not fight, which keeps
  // wild monsters from attacking each other.
  if (myRoot == itsRoot || (myRoot && itsRoot && myRoot->CheckMon() && itsRoot->CheckMon())) return false;
  // A pet whose master is on another world thread takes no target.
  if (MasterElsewhere()) return false;
  TBaseObject* m = MasterHere();
  if (m && (m->m_btSlaveRelax == 1 || m->m_btSlaveRelax == 4)) return false;
  if (t == m_Master) return false;
  if (t->m_wRaceServer == RC_NPC || t->m_wRaceServer == RC_PEACENPC || t->m_wRaceServer == RC_PICKUPMON)
    return false;
  if (CheckFenShen() && (t->m_wRaceServer == RC_GUARD || t->m_wRaceServer == RC_ARCHERGUARD || t->m_Master == this))
    return false;
  // A rate of zero bars a player's pet from attacking players and any creature that has a valid
  // master.
  if (m && m->CheckPlayer() && m_SlaveAttackHumPowerRate == 0 && (t->CheckPlayer() || ValidCret(t->m_Master)))
    return false;

  bool f = false;
  if (m_wRaceServer < RC_ANIMAL) {
    f = true;
  } else if (m) {
    // A pet may attack whoever last hit its master, whoever the master targets, and whoever
    // targets the master. Non-players that target another of the master's pets also qualify.
    TBaseObject* tt = t->Getm_TargetCret();
    if (t == m->m_LastHiter || t == m->m_ExpHitter || t == m->Getm_TargetCret()) f = true;
    if (tt == m) f = true;
    if (tt && tt->m_Master == m && t->m_wRaceServer != RC_PLAYOBJECT) f = true;
    if (tt == this && t->m_wRaceServer >= RC_ANIMAL) f = true;
    // On maps without boKiller a player's pet spares players in the safe zone. Other players' pets
    // there are spared when the configuration forbids such attacks, and also when no configuration
    // is loaded.
    if (m_PEnvir && !m_PEnvir->Flag.boKiller && m->CheckPlayer() && t->InSafeZone()) {
      if (t->CheckPlayer()) return false;
      const TGameConfig* cfg = g_DataConfig.Get();
      if (IsPlayersPet(t) && (!cfg || cfg->boForBidMonsterSafeAreaPk)) return false;
    }
    if ((ValidCret(t->m_Master) && t->m_Master == m) || t->m_boHolySeize || m->m_btSlaveRelax == 1 ||
        m->m_btSlaveRelax == 4 || t == m)
      f = false;
    if (t->m_wRaceServer == RC_PLAYOBJECT && t->InSafeZone() && !Iskiller(t)) f = false;
    // The master's own rule must agree as well, so a pet gets no target that its master could not
    // attack.
    f = f && m->IsAttackTarget(t);
    BreakCrazyMode();
  } else {
    // A wild monster goes for players and for pets whose direct master is a player.
    f = t->m_wRaceServer == RC_PLAYOBJECT || IsPlayersPet(t);
  }
  if (m_boCrazyMode && (t->m_wRaceServer == RC_PLAYOBJECT || t->m_wRaceServer > RC_PEACENPC)) f = true;
  if (m_boNastyMode && (t->m_wRaceServer < RC_NPC || t->m_wRaceServer > RC_PEACENPC)) f = true;

  if (t->m_boAdminMode || t->m_boStoneMode) f = false;
  if (m_boHolySeize) {
    // While seized, the monster accepts only a target on its own or a neighbouring cell, and
    // accepting one breaks the seizure. Any target farther away is refused and leaves it in force.
    if (f && std::abs(t->m_nCurrX - m_nCurrX) <= 1 && std::abs(t->m_nCurrY - m_nCurrY) <= 1) {
      BreakHolySeizeMode();
    } else {
      f = false;
    }
  }
  // CanActiveAttack can still admit a target for which f ended false; only the early returns above
  // are final.
  return f || CanActiveAttack(t);
}

// Creates sMonName at this monster's position but takes owner, levels and state from OldMon.
// Returns null when there is no source, no monster manager or no new monster, and also when
// copying throws.
TBaseObject* TMonster::MakeClone(const std::string& sMonName, TBaseObject* OldMon) {
  if (!OldMon) return nullptr;
  TMonManage* mm = MonManageOf(m_PEnvir);
  if (!mm) return nullptr;
  TBaseObject* master = OldMon->m_Master;
  TBaseObject* clone = mm->RegenMonsterByName(m_nCurrX, m_nCurrY, sMonName, false, 0, &master);
  if (!clone) return nullptr;
  try {
    // Owner and slave levels go in before RecalcAbilitys, so the recalculation finds them in
    // place.
    clone->m_Master = OldMon->m_Master;
    clone->m_nMasterRoyaltyTime = OldMon->m_nMasterRoyaltyTime;
    clone->m_btSlaveMakeLevel = OldMon->m_btSlaveMakeLevel;
    clone->m_btSlaveExpLevel = OldMon->m_btSlaveExpLevel;
    clone->m_MasterUserID = OldMon->m_MasterUserID;
    clone->m_CallMon = OldMon->m_CallMon;
    clone->m_MonSkillID = OldMon->m_MonSkillID;
    clone->RecalcAbilitys(true);
    if (auto* cm = dynamic_cast<TMonster*>(clone)) cm->RefNameColor();
    TBaseObject* m = clone->m_Master;
    if (ValidCret(m)) {
      // The clone joins the master's slave list before its abilities are copied, so the failure
      // path below has to take it out again.
      m->m_SlaveList.push_back(clone);
      if (m->CheckPlayer() && m->PlayerCore()) m->PlayerCore()->FuncNpcCallArgs("@Slavebb", {clone->m_sUserID});
    }
    MyAbil& oldAbil = OldMon->Abil();
    MyAbil& newAbil = clone->Abil();
    // A definition without maximum HP gives no fraction: the clone starts full.
    const double r = oldAbil.m_WAbil.MaxHP > 0
                         ? static_cast<double>(oldAbil.m_WAbil.HP) / static_cast<double>(oldAbil.m_WAbil.MaxHP)
                         : 1.0;
    // The clone keeps its own recalculated maximum and takes the other ability values from the old
    // monster, with HP carried over as a fraction: 300 of 1000 on a clone with a maximum of 500
    // gives 150. The maximum must be saved first because the whole-struct copy overwrites it.
    const std::int64_t maxHp = newAbil.m_WAbil.MaxHP;
    newAbil.m_WAbil = oldAbil.m_WAbil;
    newAbil.m_WAbil.MaxHP = maxHp;
    newAbil.m_WAbil.HP = RoundEven(static_cast<double>(maxHp) * r);
    clone->m_wStatusTimeArr = OldMon->m_wStatusTimeArr;
    clone->setm_TargetCret(OldMon->Getm_TargetCret());
    clone->m_dwTargetFocusTick = OldMon->m_dwTargetFocusTick;
    clone->m_LastHiter = OldMon->m_LastHiter;
    clone->m_SlaveAttackHumPowerRate = OldMon->m_SlaveAttackHumPowerRate;
    clone->m_LastHiterTick = OldMon->m_LastHiterTick;
    clone->m_btDirection = OldMon->m_btDirection;
    clone->m_dwActionType = OldMon->m_dwActionType;
    clone->m_Distance1 = OldMon->m_Distance1;
    clone->m_Distance2 = OldMon->m_Distance2;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TMonster::MakeClone", e);
    // Undoes the registration in the slave list and the manager before the clone is handed to
    // FreeMonsterLater, so that these lists do not keep a pointer to it. The erase does nothing if
    // the failure came before the clone was added.
    if (ValidCret(clone->m_Master)) {
      auto& sl = clone->m_Master->m_SlaveList;
      sl.erase(std::remove(sl.begin(), sl.end(), clone), sl.end());
    }
    mm->delMon(clone);
    mm->delMonGen(clone);  // a wild monster's clone joined the placeholder entry
    FreeMonsterLater(clone);
    return nullptr;
  }
  return clone;
}

// The smaller addition goes to the low end and the larger to the high end, so a range that starts
// with lo <= hi keeps that order as long as the sums fit in 32 bits.
void TMonster::ScaleRange(std::int64_t& lo, std::int64_t& hi, std::int64_t addLo, std::int64_t addHi) const {
  lo = static_cast<std::int32_t>(lo + std::min(addLo, addHi));
  hi = static_cast<std::int32_t>(hi + std::max(addLo, addHi));
}

// The rate is in thousandths: 2000 at rate 50 becomes 2100. The division truncates, so a maximum
// of 10 at that rate gains nothing. Current HP is left as it is.
void TMonster::SetCalcSlaveMaxHp(std::int64_t avRate) {
  if (avRate <= 0 || !ValidCret(m_Master)) return;
  TAbility& a = Abil().m_WAbil;
  a.MaxHP = static_cast<std::int32_t>(a.MaxHP + a.MaxHP * avRate / 1000);
}

// Both additions are computed from the old values before ScaleRange writes to the references. A
// range of 100 to 200 at rate 150 gains 15 and 30 and becomes 115 to 230.
void TMonster::ScaleOwnRange(std::int64_t& lo, std::int64_t& hi, std::int64_t avRate) {
  if (avRate <= 0 || !ValidCret(m_Master)) return;
  ScaleRange(lo, hi, lo * avRate / 1000, hi * avRate / 1000);
}

void TMonster::SetCalcSlaveDCEx(std::int64_t avRate) { ScaleOwnRange(Abil().m_WAbil.DC1, Abil().m_WAbil.DC2, avRate); }
void TMonster::SetCalcSlaveACEx(std::int64_t avRate) { ScaleOwnRange(Abil().m_WAbil.AC1, Abil().m_WAbil.AC2, avRate); }
void TMonster::SetCalcSlaveMACEx(std::int64_t avRate) {
  ScaleOwnRange(Abil().m_WAbil.MAC1, Abil().m_WAbil.MAC2, avRate);
}

// Looks up a separate rate for each property by the pet's skill and master. The helpers scale the
// current values, so a second call without a recalculation compounds: 1000 HP at rate 50 becomes
// 1050, then 1102. Without a valid master nothing is scaled.
void TMonster::MonsterSlaveSkillBonus() {
  enum : std::int32_t { kMaxHp = 0, kDc = 1, kAc = 2, kMac = 3 };
  SetCalcSlaveMaxHp(SetSlavepropAdd(m_MonSkillID, kMaxHp, m_Master));
  SetCalcSlaveDCEx(SetSlavepropAdd(m_MonSkillID, kDc, m_Master));
  SetCalcSlaveACEx(SetSlavepropAdd(m_MonSkillID, kAc, m_Master));
  SetCalcSlaveMACEx(SetSlavepropAdd(m_MonSkillID, kMac, m_Master));
}

}  // namespace quarn
