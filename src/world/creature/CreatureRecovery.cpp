// The tick's recovery stages: the recovery gate and kill flag, the dead
// creature's way to a ghost, HP and MP over time, natural recovery, death
// with the player's death hook and revival sources, gradual healing, the
// slow health loss with the clamps and the fight flag, and the poison tick.
// A stored tick later than now is never due; it never raises.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

// Each stage works on the same TRunTickState: RunRecoveryGate sets boCanAdd and RunDeathRecovery
// spends it, so the gate has to come first in a tick. Stages that change HP or MP raise
// boHealthChg or leave their amounts in that state. m_nHealthTick and m_nSpellTick are a balance
// in milliseconds shared by the stages: the gate adds elapsed time, RunDeathRecovery tests and
// resets it, RunHealthLoss pays off a negative health balance, and RunPoison zeroes both.
// RunNextDieRevival stands between HP reaching 0 and Die for a player who is not IsKuafu.
bool CretTickPassed(Tick now, std::int64_t last, std::int64_t interval);

namespace {

// Halves to the even neighbour.
std::int64_t Nearest(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

// Milliseconds from `last` to now; 0 when `last` lies ahead.
std::int64_t Elapsed(Tick now, std::int64_t last) {
  const auto n = static_cast<std::int64_t>(now);
  return n > last ? n - last : 0;
}

// One step of HP or MP over time; true when it stepped.
bool HpMpExStep(TCreatureHpMpEx& ex, Tick now, std::int64_t cur, std::int64_t max, std::int64_t& out) {
  // On false, out is left untouched, so the caller may use it only after true. The tick restarts
  // from now, so a late pass takes one step and does not catch up on missed ones.
  if (ex.nTimes <= 0 || !CretTickPassed(now, ex.HpMpTick.nTime, ex.nInterval)) return false;
  ex.HpMpTick.nTime = static_cast<std::int64_t>(now);
  --ex.nTimes;
  // Reaching the limit ends the effect early by clearing nTimes. Draining 50 from 30 HP gives 0
  // and stops; adding 50 to 980 of 1000 gives 1000 and stops.
  if (ex.boDec) {
    out = std::max<std::int64_t>(cur - ex.nValue, 0);
    if (out <= 0) ex.nTimes = 0;
  } else {
    out = std::min(cur + ex.nValue, max);
    if (out >= max) ex.nTimes = 0;
  }
  return true;
}

// Puts the seconds into a hint text at its first %s or %d (the hint is
// configured text: it is never used as a format).
std::string HintWithSeconds(std::string hint, std::int32_t seconds) {
  // %s is looked for first, wherever it stands, and one tag at most is replaced: "wait %d s" with
  // 30 becomes "wait 30 s". A hint with neither tag comes back unchanged.
  for (const char* tag : {"%s", "%d"}) {
    const std::size_t p = hint.find(tag);
    if (p != std::string::npos) return hint.replace(p, 2, std::to_string(seconds));
  }
  return hint;
}

}  // namespace

// Decides whether natural HP recovery may happen in this pass. Creatures outside the condition
// below keep boCanAdd false, but a pending kill flag is still served for them.
void TBaseObject::RunRecoveryGate(TRunTickState& st) {
  st.boCanAdd = false;
  const bool pc = IsPlayerCharacter();
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && ((pc && !m_Player->IsKuafu()) || CheckMon())) {
    const Tick now = st.now;
    // A positive m_nRehealthTime replaces the usual speeds with a fixed interval. The two balances
    // do not grow in this mode, because m_dwHPMPTick then marks the last recovery and not the last
    // pass.
    if (m_nRehealthTime > 0) {
      if (static_cast<std::int64_t>(now) >= m_dwHPMPTick && Elapsed(now, m_dwHPMPTick) >= m_nRehealthTime) {
        m_dwHPMPTick = static_cast<std::int64_t>(now);
        st.boCanAdd = true;
      }
    } else {
      // Take the difference before moving the tick. A stored tick ahead of now adds 0 and is
      // pulled back to now, so counting resumes in the next pass.
      const std::int64_t d = Elapsed(now, m_dwHPMPTick);
      m_dwHPMPTick = static_cast<std::int64_t>(now);
      m_nHealthTick += d;
      m_nSpellTick += d;
      if (pc) {
        // The explicit order test matters when the interval is 0: Elapsed gives 0 for a tick ahead
        // of now, which would then pass as due.
        if (static_cast<std::int64_t>(now) >= m_nComfortHealthTick &&
            Elapsed(now, m_nComfortHealthTick) >= cfg->GetHpPlaySpeed(uAbil->m_nComfort)) {
          m_nComfortHealthTick = static_cast<std::int64_t>(now);
          st.boCanAdd = true;
        }
      } else {
        st.boCanAdd = m_nHealthTick >= cfg->nHpMonSpeed;
      }
    }
  }
  // The flag is cleared before Die, so one request leads to one call, and a request raised during
  // Die would stay for the next pass.
  if (m_boKill) {
    m_boKill = false;
    Die();
  }
}

// The order matters: effects over time come first, then natural recovery, then the death test on
// the resulting HP, and the balances are reset last because MP recovery still reads them.
void TBaseObject::RunDeathRecovery(TRunTickState& st) {
  // This holds back natural HP recovery only. HP and MP over time and natural MP recovery do not
  // ask boCanAdd.
  if (m_Buff && m_Buff->FindBuff(0)) st.boCanAdd = false;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  const Tick now = st.now;
  const bool pc = IsPlayerCharacter();
  // A dead creature gets no further than this. Players are not turned into ghosts here, however
  // long they lie dead.
  if (m_boDeath) {
    if (!pc && CretTickPassed(now, m_dwDeathTick, cfg->dwMakeGhostTime)) MakeGhost();
    return;
  }
  MyAbil& a = *uAbil;
  std::int64_t v = 0;
  if (HpMpExStep(m_CreatureHpEx, now, a.GetHP(), a.GetMaxHP(), v)) {
    a.SetHp(v);
    SendAttackEff(static_cast<std::uint8_t>(m_CreatureHpEx.nDamNumber & 0xFF), m_sUserID, m_CreatureHpEx.nValue);
    st.boHealthChg = true;
  }
  if (HpMpExStep(m_CreatureMpEx, now, a.GetMP(), a.GetMaxMP(), v)) {
    a.SetMp(v);
    SendAttackEff(static_cast<std::uint8_t>(m_CreatureMpEx.nDamNumber & 0xFF), m_sUserID, m_CreatureMpEx.nValue);
    st.boHealthChg = true;
  }
  const bool lockHp = m_Buff && (m_Buff->m_nDisAction & static_cast<std::uint64_t>(DA_LOCKHP)) != 0;
  // HP must be above 0, so natural recovery cannot bring back a creature that a drain has just
  // emptied. A negative m_nRehealthHP switches recovery off.
  if (a.GetHP() > 0 && a.GetHP() < a.GetMaxHP() && st.boCanAdd && !m_boNoRetBlood && m_nRehealthHP >= 0 && !lockHp) {
    // With 5000 max HP, a play rate of 10 and a base of 2, a player starts from 50 + 2 + 1 = 53.
    // The added 1 keeps small maxima from rounding down to no recovery.
    std::int64_t n = pc ? Nearest(a.GetMaxHP() * cfg->nHpPlayRate / 1000.0) + cfg->nHpPlayBase + 1
                        : Nearest(a.GetMaxHP() * cfg->nHpMonRate / 1000.0) + 1;
    // The two bonuses multiply, in hundredths and ten-thousandths. A recover value of 20 and a
    // regen value of 500 give 1.20 * 1.05 = 1.26, so 53 becomes 67.
    n = Nearest(n * ((a.m_nHealthRecover + 100) / 1000000.0 * (a.m_164HealthRengen + 10000)));
    // A monster's own rate, in thousandths of max HP, replaces the result above together with its
    // bonuses: 25 on 2000 max HP gives 51.
    if (!pc && m_nRehealthHP > 0) n = a.GetMaxHP() * m_nRehealthHP / 1000 + 1;
    // The state records what was really gained, so the last step up to the maximum is reported as
    // the missing part and not as n.
    if (a.GetHP() + n < a.GetMaxHP()) {
      st.nHpAdds[1] = n;
      a.SetHp(a.GetHP() + n);
    } else {
      st.nHpAdds[1] = a.GetMaxHP() - a.GetHP();
      a.SetHp(a.GetMaxHP());
    }
    st.boHealthChg = true;
  }
  const bool pcHome = pc && !m_Player->IsKuafu();
  // MP is timed by m_nSpellTick alone, with a speed that depends on comfort. Monsters, heroes that
  // are not player characters and IsKuafu players gain none here.
  if (pcHome && a.GetMP() < a.GetMaxMP() && m_nSpellTick >= cfg->GetMpPlaySpeed(a.m_nComfort)) {
    std::int64_t n = Nearest(a.GetMaxMP() * cfg->nMpPlayRate / 1000.0) + cfg->nMpPlayBase + 1;
    n = Nearest(((a.m_nSpellRecover + 100) * n) / 1000000.0 * (a.m_165ManaRegen + 10000));
    if (a.GetMP() + n < a.GetMaxMP()) {
      st.nMpAdds[0] = n;
      a.SetMp(a.GetMP() + n);
    } else {
      st.nMpAdds[0] = a.GetMaxMP() - a.GetMP();
      a.SetMp(a.GetMaxMP());
    }
    st.boHealthChg = true;
  }
  // HP is tested again after the revival attempt, since a successful one has refilled it and Die
  // must then be skipped.
  if (a.GetHP() < 1) {
    if (pcHome) RunNextDieRevival(st);
    if (a.GetHP() < 1) {
      if (pcHome)
        if (IPlayerDeathSide* s = DeathSide()) s->SetHorseState(false);
      Die();
    }
  }
  // The thresholds match those used for recovery. A due balance drops to 0 even if nothing was
  // missing, and any excess over the threshold is not carried on.
  if (pc || CheckHero()) {
    if (m_nHealthTick >= cfg->GetHpPlaySpeed(a.m_nComfort)) m_nHealthTick = 0;
    if (m_nSpellTick >= cfg->GetMpPlaySpeed(a.m_nComfort)) m_nSpellTick = 0;
  } else {
    if (m_nHealthTick >= cfg->nHpMonSpeed) m_nHealthTick = 0;
    if (m_nSpellTick >= cfg->nMpMonSpeed) m_nSpellTick = 0;
  }
  // m_DisappearTime is an end time in Unix seconds, and 0 means no limit.
  if (m_DisappearTime > 0 && !pc && static_cast<std::uint64_t>(GetUnixTime()) > m_DisappearTime) MakeGhost();
}

// Needs m_Player. Sources are tried in order: the spare revivals of mode 22, the revival ring,
// then the resurrection ability. When none works HP stays below 1, and the caller goes on to Die.
void TBaseObject::RunNextDieRevival(TRunTickState& st) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const Tick now = st.now;
  // A killer on another world thread is named to the label but not read:
  // it bars no revival and its relive rates count as none.
  TBaseObject* named = ValidCret(m_LastHiter) ? m_LastHiter : nullptr;
  TBaseObject* killer = HereOrNull(named);
  const int nIsPlayer = named && named->IsPlayerCharacter() ? 1 : 0;
  // The script hook runs before any source is used up, so a script that stops the revival costs
  // the player neither a spare nor ring wear.
  m_boNoRelive = m_Player->FuncNpcCallByStop("@NextDie", {named ? named->m_sUserID : std::string(),
                                                          std::to_string(nIsPlayer)});
  // From here on boNeedRecalc also serves as the mark that a revival succeeded.
  st.boNeedRecalc = false;
  if (m_boNoRelive) return;
  bool barred = false;
  if (killer && (killer->m_boUnRevival || (killer->IsPlayerCharacter() && killer->m_wStatusArrValue3[23].nTime > 0)))
    barred = GameRandom(10000) + 1 <= killer->Abil().m_nDecRelife;
  if (!barred) {
    TChangeMode& spare = m_wStatusArrValue3[22];
    // A spare is used before the ring. The ring's waiting time restarts in both cases, as the tick
    // below is stamped whichever source paid.
    const bool useSpare = spare.nValue > 0 && spare.nTime > 0;
    const bool useRing =
        !useSpare && m_boRevival && cfg && CretTickPassed(now, static_cast<std::int64_t>(m_dwRevivalTick), cfg->dwRevivalTime);
    if (useSpare || useRing) {
      m_dwRevivalTick = now;
      // The source that revived pays for it.
      if (useRing) {
        if (IPlayerDeathSide* s = DeathSide()) s->ItemDamageRevivalRing();
      } else {
        --spare.nValue;
      }
      uAbil->SetHp(uAbil->m_nLvMaxHP);
      st.boNeedRecalc = true;
      OnReAlive();
      if (cfg && cfg->boUseRevival) m_Player->FuncNpcCall("@Revival");
    } else if (named && uAbil->m_btResurrection > 0 && CreatureDeathWorld().GetRingCD(this, 118) <= 0 &&
               GameRandom(10000) + 1 > (killer ? killer->Abil().m_nDecRelife : 0)) {
      if (killer && killer->IsPlayerCharacter() && GameRandom(10000) + 1 < killer->Abil().nResistenceRate_Relive) {
        const std::int32_t secs = killer->Abil().nResistenceLast_Relive;
        // Negative seconds count as 0; 30 seconds block revival until now + 30000.
        m_nReliveTickByResistence = now + static_cast<Tick>(std::max(secs, 0)) * 1000;
        CreatureDeathWorld().SendReliveResisTime(this, secs);
        m_Player->SysMsg(HintWithSeconds(CreatureWorld().MsgHint(84), secs), c_Red, t_Hint);
        killer->PlayerCore()->SysMsg(HintWithSeconds(CreatureWorld().MsgHint(85), secs), c_Red, t_Hint);
      }
      // The test is strict, so a resistance set just above already defeats this attempt, even one
      // of 0 seconds.
      if (now > m_nReliveTickByResistence) st.boNeedRecalc = CreatureDeathWorld().RingMagicRelive(this);
    }
    if (st.boNeedRecalc && cfg && cfg->nKuafuServer == 1) {
      uMsg->SendDefMessage(MS_KUAFU_REALIVETIME, 0, 0, 0, 0, std::to_string(uAbil->GetHP()));
      m_Player->SendKuaFuHPMP();
    }
  }
  bool changed = st.boHealthChg || st.boNeedRecalc;
  if (!changed)
    if (IPlayerDeathSide* s = DeathSide()) changed = s->RunReAliveFrmMapFlag();
  st.boHealthChg = changed;
}

void TBaseObject::RunGradualHealing(TRunTickState& st) {
  const Tick now = st.now;
  // While nothing is stored the tick follows now, so the first share of new healing waits a full
  // interval instead of arriving at once.
  if (m_boDeath || (m_nIncSpell <= 0 && m_nIncHealth <= 0 && m_nIncHealing <= 0)) {
    m_dwIncHealthSpellTick.nTime = static_cast<std::int64_t>(now);
    return;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  const std::int32_t level = uAbil->GetLevel();
  // Higher levels heal faster, up to level 40: with nHealthTick 600 the interval is 350 ms at
  // level 25 and 200 ms from level 40 on.
  const std::int64_t interval = cfg->nHealthTick - std::min(level * 10, 400);
  if (static_cast<std::int64_t>(now) < m_dwIncHealthSpellTick.nTime ||
      Elapsed(now, m_dwIncHealthSpellTick.nTime) < interval)
    return;
  m_dwIncHealthSpellTick.nTime = static_cast<std::int64_t>(now);
  // The next step's shares come first, so a bad base setting loses nothing.
  std::int32_t hpBase = cfg->nHpBase, mpBase = cfg->nMpBase;
  if (hpBase < 1 || mpBase < 1) {
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
      OutErrorLogF("gradual healing: nHpBase %d / nMpBase %d below 1, read as 1", hpBase, mpBase);
    hpBase = std::max(hpBase, 1);
    mpBase = std::max(mpBase, 1);
  }
  // A share below 1 would leave its pool unchanged for good.
  m_nPerHealth = std::max(m_nPerHealth, 1);
  m_nPerSpell = std::max(m_nPerSpell, 1);
  m_nPerHealing = std::max(m_nPerHealing, 1);
  // Each pool gives at most its share. With 12 stored and a share of 9, plus 20 healing and a
  // share of 5, the step heals 14 and leaves 3 and 15.
  std::int64_t nHP = std::min(m_nIncHealth, m_nPerHealth);
  m_nIncHealth -= static_cast<std::int32_t>(nHP);
  const std::int64_t nMP = std::min(m_nIncSpell, m_nPerSpell);
  m_nIncSpell -= static_cast<std::int32_t>(nMP);
  const std::int32_t heal = std::min(m_nIncHealing, m_nPerHealing);
  m_nIncHealing -= heal;
  nHP += heal;
  // Shares for the next step follow the present level: level 40 with a base of 10 gives 9.
  m_nPerHealth = level / hpBase + 5;
  m_nPerSpell = level / mpBase + 5;
  m_nPerHealing = 5;
  IncHealthSpell(nHP, nMP, 22);
  // Healing left over at full HP is dropped, not saved for later damage. MP is treated the same
  // way.
  if (uAbil->GetHP() == uAbil->GetMaxHP()) {
    m_nIncHealth = 0;
    m_nIncHealing = 0;
  }
  if (uAbil->GetMP() == uAbil->GetMaxMP()) m_nIncSpell = 0;
}

void TBaseObject::RunHealthLoss(TRunTickState& st) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  MyAbil& a = *uAbil;
  const std::int64_t speed = IsPlayerCharacter() || CheckHero() ? cfg->nHpPlaySpeed : cfg->nHpMonSpeed;
  // One pass takes 1 HP and pays back one interval. At a speed of 1000, a balance of -2500 costs 1
  // HP in each of two passes and stops at -500. The last HP is spared, so this loss cannot kill.
  if (m_nHealthTick < -speed && a.GetHP() > 1) {
    a.SetHp(a.GetHP() - 1);
    m_nHealthTick += speed;
    st.boHealthChg = true;
    st.nDamageType = 1;
    st.nDamageParam = 1;
  }
  // The maximum may have fallen below the current value since the last pass.
  if (a.GetHP() > a.GetMaxHP()) {
    a.SetHp(a.GetMaxHP());
    st.boHealthChg = true;
  }
  if (a.GetMP() > a.GetMaxMP()) {
    a.SetMp(a.GetMaxMP());
    st.boHealthChg = true;
  }
  if (m_boFightFlag && CretTickPassed(st.now, m_FightTick.nTime, 15000)) m_boFightFlag = false;
}

void TBaseObject::RunPoison(TRunTickState& st) {
  const Tick now = st.now;
  // Unlike the other ticks here, m_dwPoisoningTick holds the next due time, not the last one.
  if (now <= m_dwPoisoningTick) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  std::int64_t next = 2500;
  switch (GetNewPosionSpell(0)) {
    case 6: next = cfg ? cfg->dwPosionDecHealthTime : 2500; break;
    case 135:
      if (CreatureWorld().SkillCfgValue(135, 6, 0) == 1) next = CreatureWorld().SkillCfgValue(135, 5, 0);
      break;
    default: break;
  }
  // The next check is set before asking whether a poison is running, so an unpoisoned creature is
  // also looked at just once per interval.
  m_dwPoisoningTick = now + static_cast<Tick>(std::max<std::int64_t>(next, 0));
  if (GetNewPosionTime(0) <= 0) return;
  if (m_boAnimal) m_nMeatQuality -= 1000;
  std::int64_t hurt = GetNewPosionVal(0);
  DamageHealth(hurt, nullptr);
  // The poisoner is told on his own world thread.
  if (ValidCret(m_poisonDecHealthObj) && m_poisonDecHealthObj->IsPlayerCharacter() && hurt > 0)
    m_poisonDecHealthObj->RunOnOwnerThread([id = m_sUserID, hurt](TBaseObject* p) { p->SendAttackEff(1, id, hurt); });
  st.lvDamHP = hurt;
  // Recovery has to count from 0 again, which delays a monster's HP and a player's MP. A player's
  // HP is timed by m_nComfortHealthTick, which stays as it is.
  m_nHealthTick = 0;
  m_nSpellTick = 0;
}

}  // namespace quarn
