// The tick's timed states and relations: status timers, timed ability
// bonuses, the added protection, second timed values, custom magic buffs
// and the recalculation they ask for; then the master checks with mutiny,
// the slave list, holy seize, crazy mode, shown HP, target focus, slave
// loyalty and the pushing apart of creatures that share a cell.
#include <algorithm>
#include <string>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/Envir.h"

namespace quarn {

bool CretTickPassed(Tick now, std::int64_t last, std::int64_t interval);

namespace {

// Indexed by the slot number in RunAbilityBonuses, so the order must follow the slots and
// kStatusArrCount must not pass 20.
const char* const kBonusNames[20] = {"破坏",     "自然",     "灵魂",     "攻击速度", "生命值",
                                     "魔法值",   "火元素",   "冰元素",   "雷元素",   "风元素",
                                     "神圣元素", "暗黑元素", "幻影元素", "强火元素", "强冰元素",
                                     "强雷元素", "强风元素", "强神圣元素", "强暗黑元素", "强幻影元素"};

TBaseObject* TimedLive(TBaseObject* o) { return ValidCret(o) ? o : nullptr; }

}  // namespace

// Counts down the status times and undoes each state that ends. It clears boNeedRecalc, so it has
// to run before RunAbilityBonuses and RunTimedValues, which add to the flag; RunTimedValues
// finally acts on it.
void TBaseObject::RunStatusTimers(TRunTickState& st) {
  st.boNeedRecalc = false;
  const Tick now = st.now;
  const bool pc = IsPlayerCharacter();
  for (int i = 0; i < kStatusTimeCount; ++i) {
    const std::int32_t t = m_wStatusTimeArr[i];
    // Empty slots and states that last forever are not counted down.
    if (t <= 0 || t >= STATUS_TIME_FOREVER) continue;
    // Accounted only in steps of more than a second; a tick ahead is not due.
    if (!CretTickPassed(now, m_dwStatusArrTick[i], 1000)) continue;
    const std::int64_t e = static_cast<std::int64_t>(now) - m_dwStatusArrTick[i];
    // The time really passed is taken off, not a fixed second: 5000 less 1200 leaves 3800, and 900
    // less 1200 gives 0.
    m_wStatusTimeArr[i] = t > e ? static_cast<std::int32_t>(t - e) : 0;
    m_dwStatusArrTick[i] = static_cast<std::int64_t>(now);
    // What follows runs once, on the tick that brings the time to 0; from then on the slot is
    // skipped as empty.
    if (m_wStatusTimeArr[i] != 0) continue;
    bool removeBuff = true;
    switch (i) {
      case POISON_LOWMOVE:
        if (pc) {
          if (IPlayerDeathSide* s = DeathSide()) s->RestoreSlowedIntervals();
        } else {
          m_nWalkSpeed = m_nWalkSpeedOld;
          m_nMoveTime = m_nWalkSpeed;
        }
        break;
      case POISON_STONE:
      case STATE_STONE:
      case BUFF_STETTLEDOWN:
        if (i == POISON_STONE) m_boFastParalysis = false;
        // These states handle their buff here, with DelBuff only if DelBuffEx returns true, and so
        // switch off the common removal after the switch.
        if (m_Buff && m_Buff->DelBuffEx(i, false)) m_Buff->DelBuff(i);
        removeBuff = false;
        break;
      case STATE_TRANSPARENT: m_boHideMode = false; break;
      case STATE_DEFENCEUP:
        // The defence is not changed here: the flag leaves it to the recalculation in
        // RunTimedValues.
        st.boNeedRecalc = true;
        if (m_wRaceServer == 0 && m_Player) m_Player->SysMsg("物理防御恢复正常。", c_Green, t_Hint);
        break;
      case STATE_MAGDEFENCEUP:
        st.boNeedRecalc = true;
        if (m_wRaceServer == 0 && m_Player) m_Player->SysMsg("魔法防御恢复正常。", c_Green, t_Hint);
        break;
      case STATE_BUBBLEDEFENCEUP: m_boAbilMagBubbleDefence = false; break;
      case STATE_HITPOWERUP:
        st.boNeedRecalc = true;
        if (m_wRaceServer == 0 && m_Player) m_Player->SysMsg("破坏恢复正常。", c_Green, t_Hint);
        break;
      case STATE_MAGPOWERUP:
        st.boNeedRecalc = true;
        if (m_wRaceServer == 0 && m_Player) m_Player->SysMsg("自然灵魂恢复正常。", c_Green, t_Hint);
        break;
      case STATE_THRUNDERTHORNS: m_MagicState.boThrunderThonsState = false; break;
      case STATE_FLOWERTRANWOOD: m_MagicState.boFlowTranWoodState = false; break;
      case STATE_STEELBODY:
        m_MagicState.boSteelBody = false;
        st.boNeedRecalc = true;  // its defence bonuses go
        break;
      case POISON_LOWATTACK:
        m_nNextHitTime = m_nNextHitTimeOld;
        if (pc)
          if (IPlayerDeathSide* s = DeathSide()) s->RestoreSlowedHitInterval();
        break;
      default: break;
    }
    if (removeBuff && m_Buff) m_Buff->DelBuff(i);
  }
}

// Ends the timed ability bonuses and the added protection. The player is told of his own, and a
// hero's master is told of the hero's.
void TBaseObject::RunAbilityBonuses(TRunTickState& st) {
  const auto now = static_cast<std::int64_t>(st.now);
  TBaseObject* heroMaster = nullptr;
  if (m_wRaceServer == 1)
    if (TBaseObject* m = TimedLive(m_Master); m && m->IsPlayerCharacter()) heroMaster = m;
  for (int i = 0; i < kStatusArrCount; ++i) {
    if (m_wStatusArrValue[i] <= 0) continue;
    const std::int64_t end = m_dwStatusArrTimeOutTick[i];
    // A negative end time counts as already over.
    if (!(end < 0 || end < now)) continue;
    m_wStatusArrValue[i] = 0;
    st.boNeedRecalc = true;
    if (m_wRaceServer == 0 && m_Player)
      m_Player->SysMsg(StrFormat("%s回复正常", kBonusNames[i]), c_Green, t_Hint);
    else if (heroMaster)
      heroMaster->PlayerCore()->SysMsg(StrFormat("英雄%s回复正常", kBonusNames[i]), c_Green, t_Hint);
  }
  // m_nBlueBloodTick is an end time, with 0 for none; while it is above 0, DamageHealth treats the
  // creature as shielded.
  if (m_nBlueBloodTick > 0 && now > m_nBlueBloodTick) {
    m_nBlueBloodTick = 0;
    st.boNeedRecalc = true;
    if (m_wRaceServer == 0 && m_Player)
      m_Player->SysMsg("附加的护身状态消失", c_Green, t_Hint);
    else if (heroMaster)
      heroMaster->PlayerCore()->SysMsg("附加给英雄的护身状态消失", c_Green, t_Hint);
  }
}

bool TBaseObject::HasCustomMagicBuffs() const { return m_Owned && m_Owned->m_CMBuff && !m_Owned->m_CMBuff->empty(); }

void TBaseObject::RunTimedValues(TRunTickState& st) {
  // These end times are in Unix time, unlike the custom buffs below, which are compared with the
  // tick.
  const std::int64_t unix = GetUnixTime();
  for (int i = 0; i < kStatusArr2Count; ++i) {
    if (m_wStatusArrValue2[i] != 0 && m_dwStatusArrTimeOutTick2[i] < unix) {
      m_wStatusArrValue2[i] = 0;
      st.boNeedRecalc = true;
    }
  }
  if (m_Owned && m_Owned->m_CMBuff) {
    auto& list = *m_Owned->m_CMBuff;
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TCustomMagicBuff& b) { return b.nTick <= st.now; }),
               list.end());
    if (list.size() != before) st.boNeedRecalc = true;
  }
  // All the timer steps share this one recalculation, however many states ended in the tick. The
  // new abilities are sent only afterwards, so that they are the current ones.
  if (!st.boNeedRecalc) return;
  RecalcAbilitys(true);
  if (IsPlayerCharacter() || CheckHero())
    if (IPlayerDeathSide* s = DeathSide()) s->SendAbilityAfterRecalc();
}

// Decides what becomes of a slave whose master has been dead for more than a second: it mutinies
// or loses all its HP.
void TBaseObject::RunMasterChecks(TRunTickState& st) {
  TBaseObject* master = TimedLive(m_Master);
  if (!master) return;
  m_boNoItem = true;
  // A master on another world thread: his death is his thread's to read.
  if (!HereOrNull(master)) return;
  if (!master->m_boDeath || !CretTickPassed(st.now, master->m_dwDeathTick, 1000)) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const bool bCanMutiny = m_wRaceServer == 100 || m_wRaceServer == 113 || m_wRaceServer == 114 ||
                          (m_wRaceServer == 81 && m_nIdx >= 759 && m_nIdx <= 761);
  // GameRandom(n) == 0 is a chance of one in n, so a rate of 5 lets about every fifth slave
  // mutiny, and only when the master's last hitter is still valid.
  if (bCanMutiny && cfg && cfg->boMasterDieMutiny && TimedLive(master->m_LastHiter) &&
      GameRandom(cfg->nMasterDieMutinyRate) == 0) {
    // The master link goes first, so the recalculation already sees a free creature. The power
    // factor follows it and so multiplies the fresh values.
    m_Master = nullptr;
    m_rootOwner = this;
    m_btSlaveExpLevel = 14;
    RecalcAbilitys(true);
    uAbil->SetDc1(uAbil->GetDc1() * cfg->nMasterDieMutinyPower);
    uAbil->SetDc2(uAbil->GetDc2() * cfg->nMasterDieMutinyPower);
    // The setting is a divisor, so 0 means no change; 2 turns a walk time of 800 into 400.
    if (cfg->nMasterDieMutinySpeed != 0) SetNextWalkTime(m_nWalkSpeed / cfg->nMasterDieMutinySpeed);
    RefNameColor();
    RefShowName();
    return;
  }
  uAbil->SetHp(0);
}

// Turns the slave into a ghost once its master is one, or when a player master stands on a map
// with the boMISSION flag. On the same thread the master must have been a ghost for over a second;
// across threads there is no such wait.
void TBaseObject::RunMasterGone(TRunTickState& st) {
  TBaseObject* master = TimedLive(m_Master);
  if (!master) return;
  // A master on another world thread is asked only what other threads may
  // ask: whether he is a ghost.
  if (!HereOrNull(master)) {
    if (master->MsgIsGhost()) MakeGhost();
    return;
  }
  if (master->m_boGhost && CretTickPassed(st.now, static_cast<std::int64_t>(master->m_dwGhostTick), 1000)) {
    MakeGhost();
    return;
  }
  if (master->IsPlayerCharacter() && master->m_PEnvir && master->m_PEnvir->Flag.boMISSION) MakeGhost();
}

void TBaseObject::RunSlaveList(TRunTickState& st) {
  // Goes from the end, so that erasing an entry does not shift those still to be checked. A slave
  // that mutinied has another m_Master and drops out here.
  for (std::size_t i = m_SlaveList.size(); i-- > 0;) {
    TBaseObject* s = m_SlaveList[i];
    if (!TimedLive(s) || s->m_boDeath || s->m_boGhost || s->m_Master != this)
      m_SlaveList.erase(m_SlaveList.begin() + static_cast<long>(i));
  }
  // A negative interval ends the state at once; RunShowHP uses the same rule.
  if (m_boHolySeize &&
      (m_dwHolySeizeInterval < 0 || CretTickPassed(st.now, static_cast<std::int64_t>(m_dwHolySeizeTick), m_dwHolySeizeInterval)))
    BreakHolySeizeMode();
}

void TBaseObject::RunCrazyMode(TRunTickState& st) {
  if (m_boCrazyMode && static_cast<std::int64_t>(st.now) >= m_dwCrazyModeTick &&
      CretTickPassed(st.now, m_dwCrazyModeTick, m_dwCrazyModeInterval))
    BreakCrazyMode();
}

void TBaseObject::RunShowHP(TRunTickState& st) {
  if (m_boShowHP &&
      (m_dwShowHPInterval < 0 || CretTickPassed(st.now, static_cast<std::int64_t>(m_dwShowHPTick), m_dwShowHPInterval)))
    BreakOpenHealth();
}

// Lets go of a target that is dead, a ghost or not refreshed for too long. The limit is 30
// seconds, or 5 with bPetSuodingOpt.
void TBaseObject::RunTargetFocus(TRunTickState& st) {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return;
  const auto now = static_cast<std::int64_t>(st.now);
  bool drop = false;
  // This kind keeps the fixed 30 seconds and also keeps a target that is on another map.
  if (m_wRaceServer == 999 && CustomWalkType() == 4) {
    const std::int64_t until = m_dwTargetFocusTick + 30000;
    drop = until < 0 || until < now || t->m_boDeath || t->m_boGhost;
  } else {
    const TGameConfig* cfg = g_DataConfig.Get();
    const std::int64_t nTargetTick = cfg && cfg->bPetSuodingOpt ? 5000 : 30000;
    drop = CretTickPassed(st.now, m_dwTargetFocusTick, nTargetTick) || t->m_boDeath || t->m_boGhost ||
           t->m_PEnvir != m_PEnvir;
  }
  if (!drop) return;
  setm_TargetCret(nullptr);
  if (CheckMon()) ResetWalkState();
}

// Every 10 seconds, looks whether the slave's loyalty time has run out and, if so, lets it turn by
// MonPanBian.
void TBaseObject::RunSlaveRoyalty(TRunTickState& st) {
  if (CheckHero() || CheckPet()) return;
  if (!CretTickPassed(st.now, static_cast<std::int64_t>(m_dwCheckRoyaltyTick), 10000)) return;
  m_dwCheckRoyaltyTick = st.now;
  if (!TimedLive(m_Master)) return;
  const std::int64_t unix = GetUnixTime();
  // While the global mutiny time lies ahead, slaves below level 5 get a loyalty time of 0, so the
  // next test finds it expired at once.
  if (g_nSpiritMutinyTime.load() > unix && m_btSlaveExpLevel < 5) m_nMasterRoyaltyTime = 0;
  if (unix > m_nMasterRoyaltyTime && !CheckFenShen() && !CheckPet() && m_nType != CRET_PICKUPMON) MonPanBian();
}

void TBaseObject::RunSharedCell(TRunTickState& st) {
  const Tick now = st.now;
  if (!CretTickPassed(now, static_cast<std::int64_t>(m_dwCheckDupObjTick), 3000)) return;
  m_dwCheckDupObjTick = now;
  if (m_PEnvir && !m_boGhost) {
    const std::int32_t tObjCount = m_PEnvir->GetXYObjCount(m_nCurrX, m_nCurrY, 0);
    // bo2F0 notes that sharing has begun, so m_dwDupObjTick keeps the start time over later
    // checks; it is cleared when fewer than two are left.
    if (tObjCount >= 2 && !bo2F0) {
      bo2F0 = true;
      m_dwDupObjTick = now;
    } else if (tObjCount < 2) {
      bo2F0 = false;
    }
    // Three or more on a cell are parted after 3 seconds, two after 10, and from 20 seconds on
    // nobody is pushed. As the check comes only every 3 seconds or so, the push falls on the first
    // check past the limit.
    const std::int64_t shared = static_cast<std::int64_t>(TickSince(now, m_dwDupObjTick));
    // The last one on the cell (players only, as the map answers) moves.
    if (m_PEnvir->GetXYOfLastObj(m_nCurrX, m_nCurrY, 0) == this &&
        ((tObjCount >= 3 && shared > 3000) || (tObjCount == 2 && shared > 10000)) && shared < 20000) {
      const bool pc = IsPlayerCharacter();
      // Players in offline play, with a stall or for whom IsKuafu holds stay put; others are
      // pushed one cell in a random one of 8 directions.
      if (!pc || (!m_boOffLinePlay && !m_boStallFlag && !m_Player->IsKuafu()))
        CharPushed(static_cast<std::uint8_t>(GameRandom(8)), 1, 0);
    }
  }
  SetRunMark(300023);
  if (IsPlayerCharacter()) {
    if (IPlayerDeathSide* s = DeathSide()) {
      s->GetHomePoint();
      // A deal partner who has become a ghost is dropped, so that the player does not keep a link
      // to him.
      TBaseObject* deal = s->DealCreat();
      if (deal && ValidCret(deal) && deal->m_boGhost) s->ClearDealCreat();
    }
  }
}

}  // namespace quarn
