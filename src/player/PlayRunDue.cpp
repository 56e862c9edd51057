// The player pass's due gate for a player: when its run has timed work of
// its own again, which signs want a run before that, and the stamps an idle
// run writes on every pass, written on the first run after a gap.
//
// The model is narrow on purpose. A player is "quiet" only while nothing of
// the creature tick depends on others or on the pass rate: alive, no
// target, master, slaves, dolls, pets, hitters, buffs, statuses, timed tasks,
// healing or poison running, not on burning ground. Health below its
// maximum keeps a player quiet: natural recovery is one of its timed
// gates. A quiet player's due tick is the earliest of its timed gates
// below; any other player runs on every pass, as before.
#include <algorithm>
#include <mutex>
#include <type_traits>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "items/body/BodyOwner.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreaturePrefetch.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/TimesTask.h"
#include "world/maps/Envir.h"
#include "player/PlayObject.h"
#include "player/PlayPets.h"
#include "player/PlayTimedScript.h"
#include "player/move/PlayModes.h"
#include "player/move/PlayScriptSkills.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

constexpr std::int64_t kPlayDueCheckExMs = 500;      // the half-second checks
constexpr std::int64_t kPlayDueCheckMs = 1000;       // the one-second checks
constexpr std::int64_t kPlayDueSharedCellMs = 3000;  // the shared-cell check
constexpr std::int64_t kPlayDueRoyaltyMs = 10000;    // the slave loyalty check
constexpr std::int64_t kPlayDueFightMs = 15000;      // the fight flag's end
constexpr std::int64_t kPlayDueActiveMs = 3000;      // a standing player wakes its area again
constexpr Tick kPlayDueItemSecondMs = 1000;          // bag and warehouse countdown
// The run phase's span and step (RunPhaseOf).
constexpr std::int64_t kRunPhaseSpan = 1000;
constexpr std::int64_t kRunPhaseStep = 617;

}  // namespace

bool TPlayObject::RunWanted() const {
  if (uMsg->Count() > 0 || m_boGhost || m_boDeath) return true;
  if (m_boKickFlag.load() || m_boEmergencyClose.load() || m_boSoftClose.load() || m_dwSoftCloseTick != 0) return true;
  if (!m_HeldMsgs.empty() || m_boRecal || m_boKill || m_UpdateHPMP || m_boUpdateIcons || m_boGroupMapMove)
    return true;
  if (m_ChgHPValue != 0 || m_ChgMPValue != 0) return true;
  // A trip starting, ending or sent home: its steps run on every pass.
  if (m_boWainKuafu || m_boGoHome || m_boKuafuEnd || m_dwDelayKuaFuEnd != 0) return true;
  // Moved to another square of the view grid (or map): the view search.
  if (m_PEnvir != FSearchMap) return true;
  if (CCMapGridRange > 0 && (m_nCurrX / CCMapGridRange != FSearchX / CCMapGridRange ||
                             m_nCurrY / CCMapGridRange != FSearchY / CCMapGridRange))
    return true;
  // Death. Health below its maximum is no sign: natural recovery steps only
  // at its due ticks, which NextRunDue takes in.
  return uAbil->GetHP() < 1;
}

void TPlayObject::PrefetchRunSigns() const {
  // The lines RunWanted and the pass's due gate read, in the order read;
  // the health and the queue count (objects of their own) as the monster
  // walk asks for them.
  __builtin_prefetch(&m_dwRunDueTick);
  __builtin_prefetch(&m_boGhost);
  __builtin_prefetch(&m_boKickFlag);
  __builtin_prefetch(&m_HeldMsgs);
  __builtin_prefetch(&m_ChgHPValue);
  __builtin_prefetch(&m_boWainKuafu);
  __builtin_prefetch(&m_dwDelayKuaFuEnd);
  __builtin_prefetch(&m_PEnvir);
  __builtin_prefetch(&FSearchMap);
  __builtin_prefetch(&m_nCurrX);
  __builtin_prefetch(&FSearchX);
  PrefetchCretParts(this);
}

// The recovery gate has stamped its ticks: natural recovery runs for this
// player, and its phase is part of the due tick.
bool TPlayObject::RecoveryGateRuns() const { return m_dwHPMPTick != 0 || m_nComfortHealthTick != 0; }

Tick TPlayObject::NextRunDue(Tick now) {
  // The run is over: what it stamped goes onto the player's slots first.
  KeepRunPhase();
  // Not quiet: every pass.
  if (m_boGhost || m_boDeath || m_boNonePlay || !m_boReadyRun || RunWanted() || m_NeedKick) return now;
  if ((m_Pets && m_Pets->RunDue(now) <= now) || !m_SlaveList.empty() || m_Master || Getm_TargetCret() || m_LastHiter || m_ExpHitter) return now;
  if (!m_MiHunMonList.empty()) return now;  // the dolls end with the caster's first move
  if ((m_TimesTask && !m_TimesTask->Idle()) || (m_Buff && !m_Buff->PlayerStepIdle())) return now;
  if (m_boGoMonHome || m_boMission || m_boSuperMan || m_boChangeMobNameColor || m_FullBodyColorEnable) return now;
  if (m_boHolySeize || m_boCrazyMode || m_boShowHP || FCheckSkillAddHPTick != 0 || m_dwRecalTick != 0) return now;
  if (m_CreatureHpEx.nTimes > 0 || m_CreatureMpEx.nTimes > 0) return now;
  if (m_nIncHealth > 0 || m_nIncSpell > 0 || m_nIncHealing > 0 || m_nHealthTick < 0 || m_nBlueBloodTick > 0) return now;
  for (const TStatusTempInfo& s : m_wStatusTempTimeArr)
    if (s.nTime > 0) return now;
  for (std::int32_t t : m_wStatusTimeArr)
    if (t > 0) return now;
  for (std::int64_t v : m_wStatusArrValue)
    if (v > 0) return now;
  for (std::int64_t v : m_wStatusArrValue2)
    if (v != 0) return now;
  if (HasCustomMagicBuffs()) return now;
  if (m_PEnvir && m_PEnvir->Flag.boFLAME) return now;  // the flame step runs on every pass
  if (m_boAutoRec || m_dwKillMonExpRateTime != 0 || m_dwPowerRateTime != 0) return now;
  if (IEnginePlayer::m_boOffLinePlay.load()) return now;  // offline play ends on its time
  // The script variables' steps: the log-in cache copy waits for the saved
  // variables; a red-point check asked for runs on the next pass.
  const TGameConfig* varCfg = g_DataConfig.Get();
  if (varCfg && !varCfg->HumCacheVarList.empty() && !m_boVarCacheLoaded) return now;
  const bool redVars = varCfg && !varCfg->RedVarList.empty();
  if (redVars && m_boRedPointSendNow) return now;

  // Quiet: the earliest timed gate.
  Tick due = GateOpensAt(m_dwCheckTickEX, kPlayDueCheckExMs);
  auto at = [&](Tick t) { due = std::min(due, t); };
  at(GateOpensAt(m_dwCheckTick, kPlayDueCheckMs));
  at(m_dwPoisoningTick + 1);
  at(GateOpensAt(static_cast<std::int64_t>(m_dwCheckDupObjTick), kPlayDueSharedCellMs));
  if (!CheckHero() && !CheckPet()) at(GateOpensAt(static_cast<std::int64_t>(m_dwCheckRoyaltyTick), kPlayDueRoyaltyMs));
  at(static_cast<Tick>(std::max<std::int64_t>(SearchActiveTick, 0) + kPlayDueActiveMs));
  if (m_boFightFlag) at(GateOpensAt(m_FightTick.nTime, kPlayDueFightMs));
  // Natural recovery, full health or not: its gates and the rolling
  // counters of the one without a fixed interval, counted from the gate's
  // last accounting (the counters grow by the time since then, so a run
  // on the pass that reaches the due tick sees what a run on every pass
  // would: the HP step, the MP step and the counters' resets).
  if (const TGameConfig* cfg = g_DataConfig.Get(); cfg && !m_boKuafu && RecoveryGateRuns()) {
    const std::uint8_t comfort = uAbil->m_nComfort;
    const std::int64_t last = std::max<std::int64_t>(m_dwHPMPTick, 0);
    if (m_nRehealthTime > 0) {
      at(static_cast<Tick>(last + m_nRehealthTime));
    } else {
      const std::int64_t hpSpeed = cfg->GetHpPlaySpeed(comfort), mpSpeed = cfg->GetMpPlaySpeed(comfort);
      at(static_cast<Tick>(std::max<std::int64_t>(m_nComfortHealthTick, 0) + std::max<std::int64_t>(hpSpeed, 0)));
      at(static_cast<Tick>(last + std::max<std::int64_t>(hpSpeed - m_nHealthTick, 0)));
      at(static_cast<Tick>(last + std::max<std::int64_t>(mpSpeed - m_nSpellTick, 0)));
    }
  }
  // The player's own timed steps.
  if (m_Pets) at(m_Pets->RunDue(now));  // the pets' periodic saves
  at(BodySecondDue());
  at(m_dwItemSecondTick + kPlayDueItemSecondMs);
  at(ShopVarDue());
  if (redVars && varCfg->nRedVarCheckTime > 0) at(m_dwRedVarCheckTick);
  at(HumanDetailDue());
  at(HumHpMpCheckDue());
  for (const TNpcTimer& t : m_ArrTimer) at(t.nStartTime + t.nRunTick);
  if (m_boKuafuStart != 0) at(m_boKuafuStart);  // a visitor's "@KFLOGIN"
  const std::int64_t unix = GetUnixTime();
  // The daily copy of the cached "Z" variables.
  if (m_nVarDayEnd != 0 && varCfg && !varCfg->HumCacheVarList.empty())
    at(now + static_cast<Tick>(std::max<std::int64_t>(m_nVarDayEnd - unix, 0) * 1000));
  for (std::uint32_t t : m_tempAbilArrTick)
    if (t != 0) at(now + static_cast<Tick>(std::max<std::int64_t>(static_cast<std::int64_t>(t) - unix, 0) * 1000));
  at(ChangeModeDue(*this, now));
  at(TimedScriptDue(*this, now));
  at(ScriptSkillsDue(*this, now));
  // Temporary shapes of the scripts end on the pass after their tick.
  for (std::int64_t t : BodyPowers().m_nShowTick)
    if (t > 0) at(static_cast<Tick>(t));
  {
    std::lock_guard<std::mutex> g(m_DelayLock);
    if (!m_DelayTimeList.empty()) at(m_DelayTimeList.front().dwTimeGotoTick);
  }
  return due;
}

// Consecutive identity numbers step 617 ms round the second (617 is prime
// to 1000 and to 500): any 500 or 1000 players entering one after another
// take different slots of both intervals.
std::int32_t TPlayObject::RunPhaseOf(std::int32_t nIdx) {
  const std::int64_t n = static_cast<std::int64_t>(static_cast<std::uint32_t>(nIdx)) * kRunPhaseStep;
  return static_cast<std::int32_t>(n % kRunPhaseSpan);
}

std::int64_t TPlayObject::OnRunPhase(std::int64_t t, std::int64_t interval, std::int64_t offset) const {
  if (interval <= 0) return t;
  const std::int64_t r = ((t - m_nRunPhaseMs - offset) % interval + interval) % interval;
  return t - r;
}

void TPlayObject::KeepRunPhase() {
  // A stamp is the tick its check acted at, on the pass that reached its due
  // tick; on the slot it is the tick the check fell due on the player's
  // phase, so the check acts next an interval after its slot, not after
  // the pass (a slow pass does not move it, nor bunch it with others). A
  // check's slot is never earlier than its stamp before (they lie more
  // than an interval apart), and a stamp on its slot stays there. The area
  // wake also stamps on moving to another square, sooner: its slot may then
  // lie up to half a second before, and a standing player wakes its area
  // that much sooner once. Unset stamps stay.
  auto keep = [&](auto& stamp, std::int64_t grid, std::int64_t offset) {
    const auto t = static_cast<std::int64_t>(stamp);
    if (t > 0) stamp = static_cast<std::remove_reference_t<decltype(stamp)>>(std::max<std::int64_t>(OnRunPhase(t, grid, offset), 0));
  };
  // now - stamp > interval: due on the slot plus one.
  keep(m_dwCheckTickEX, kPlayDueCheckExMs, 0);
  keep(m_dwCheckTick, kPlayDueCheckMs, 0);
  keep(m_dwCheckDupObjTick, kPlayDueCheckExMs, 0);
  keep(m_dwCheckRoyaltyTick, kPlayDueCheckExMs, 0);
  // now - stamp >= interval: its slot one later.
  keep(SearchActiveTick, kPlayDueCheckExMs, 1);
}

void TPlayObject::CatchUpSkippedPasses(Tick lastPass) {
  // What the idle stages stamp on every run, as the last pass would have.
  if (m_boDeath || (m_nIncSpell <= 0 && m_nIncHealth <= 0 && m_nIncHealing <= 0))
    m_dwIncHealthSpellTick.nTime = static_cast<std::int64_t>(lastPass);
  if (m_dwKillMonExpRateTime == 0) m_dwKillMonExpRateTick = lastPass;
  if (m_Buff) m_Buff->StampPlayerStep();
}

}  // namespace quarn
