// The Taoist hero's fight: summons, buffs, shields, healing and cures for
// itself and its master, melee at low level, joint attacks, judging a close
// target, stepping back, and the attack spells (curse, poison, cloak,
// charms), with amulets and powders re-worn from the bag when they run out.
#include <optional>
#include <string>

#include "companions/hero/HeroAttackParts.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Chooses what a Taoist hero does in one call: __Taos__HeroAttackTarget takes a melee or a main
// path, tries the support steps when they are due, and then strikes, casts, steps back or walks.
// The step helpers return nullopt to let the caller try the next step, and a value to end the call
// with that result. The spell tick paces support, the hit tick paces blows and attack spells, and
// m_boNorAttack carries a melee follow-up from one call to the next.
inline constexpr std::int32_t kTaoMainLevel = 18;
// The target must be more than five levels below: a level 30 hero qualifies against level 24 (24 +
// 5 < 30) but not against level 25.
inline constexpr std::int64_t kTaoMeleeGap = 5;
inline constexpr std::int32_t kTaoSupportPace = 3;  // spell intervals between support steps
inline constexpr std::int32_t kTaoSkill50 = 50, kTaoSkill55 = 55, kTaoSkill57 = 57;
inline constexpr std::size_t kTaoBuffValue = 2;       // m_wStatusArrValue index of the skill-50 buff
inline constexpr std::int64_t kTaoHealOwn = 80, kTaoHealSlave = 60, kTaoCharmHealth = 80;
inline constexpr std::int32_t kTaoCrowdSelf = 4, kTaoCloakRange = 7, kTaoCloakCrowd = 7;
inline constexpr std::int32_t kTaoPowderGrey = 1, kTaoPowderYellow = 2, kTaoAmulet = 5;
inline constexpr Tick kTaoHintMs = 30000;

using TTaoStep = std::optional<bool>;  // nullopt: nothing cast, go on

bool TaoUsable(THeroObject& h, std::int32_t id) { return h.UsableSkill(id) != nullptr; }

std::int64_t TaoPercent(const TBaseObject& o) {
  const TAbility& a = o.uAbil->m_WAbil;
  // A creature with no maximum reads as 0 percent, which the healing tests count as hurt.
  // Otherwise 45 of 60 gives 75, under the limit of 80.
  if (a.MaxHP <= 0) return 0;
  return HeroNearest(static_cast<double>(a.HP) * 100.0 / static_cast<double>(a.MaxHP));
}

// An amulet at hand (CheckAmulet, then one re-wear from the bag); the slot
// the check named.
bool TaoAmulet(THeroObject& h, std::int32_t& slot) {
  std::int32_t shape = 0;
  if (h.CheckAmulet(1, 1, slot, shape)) return true;
  // The result is not needed: the second check decides, and it also names the slot.
  h.AutoChagnePoison(kTaoAmulet);
  return h.CheckAmulet(1, 1, slot, shape);
}

bool TaoPowder(THeroObject& h, std::int32_t nFallback) {
  std::int32_t slot = 0, shape = 0;
  if (h.CheckAmulet(1, 2, slot, shape)) return true;
  // nFallback only matters when the first check fails; a powder already at hand leaves the bag
  // alone.
  h.AutoChagnePoison(nFallback);
  return h.CheckAmulet(1, 2, slot, shape);
}

bool TaoPoisoned(TBaseObject& o) {
  // One running timer of the four is enough to make the creature a patient for the cure step.
  return o.GetNewPosionTime(0) > 0 || o.GetNewPosionTime(1) > 0 || o.m_wStatusTimeArr[POISON_STONE] > 0 ||
         o.m_wStatusTimeArr[STATE_STONE] > 0;
}

// A cast on x that also sets the hit tick (and returns its result).
bool TaoCast(THeroObject& h, std::int32_t id, TBaseObject* x) { return HeroCastOn(h, id, x); }

// Skill 50: its own cool-down; cast only while its buff is not on.
TTaoStep TaoSkill50(THeroObject& h, Tick now) {
  const TGameConfig* c = g_DataConfig.Get();
  if (!TaoUsable(h, kTaoSkill50) || !HeroAtkCdPassed(now, h.m_dwUenhancerTick, c ? c->nHeroUenhancerTime : 0))
    return std::nullopt;
  // The tick is stamped before the buff is looked at, so a buff that is still on also costs a full
  // cool-down before the next look.
  h.m_dwUenhancerTick = now;
  if (h.m_wStatusArrValue[kTaoBuffValue] != 0) return std::nullopt;
  return TaoCast(h, kTaoSkill50, &h);
}

// Skills 14 and 15 on the master, else on the hero; the melee path spends
// one amulet unit for it (even when neither may receive it).
TTaoStep TaoShield(THeroObject& h, std::int32_t id, std::int32_t state, bool boSpend) {
  std::int32_t slot = 0;
  if (!TaoUsable(h, id) || !TaoAmulet(h, slot)) return std::nullopt;
  if (boSpend) HeroSpendAmulet(h, slot);
  TPlayObject* owner = h.MasterPlayer();
  // With both unshielded, the master is served now and the hero at a later support step, once the
  // master's timer is running.
  if (owner && owner->m_wStatusTimeArr[state] <= 0) return TaoCast(h, id, owner);
  if (h.m_wStatusTimeArr[state] <= 0) return TaoCast(h, id, &h);
  return std::nullopt;
}

TTaoStep TaoHeal(THeroObject& h, std::int32_t rage) {
  if (!TaoUsable(h, SKILL_HEALLING)) return std::nullopt;
  TPlayObject* owner = h.MasterPlayer();
  if (owner && ValidCret(owner) && HeroAtkWithin(h, *owner, rage) && TaoPercent(*owner) <= kTaoHealOwn)
    return TaoCast(h, SKILL_HEALLING, owner);
  if (TaoPercent(h) <= kTaoHealOwn) return TaoCast(h, SKILL_HEALLING, &h);
  // The first slave in list order at 60 percent or less is healed, not the one hurt most. Master
  // and hero come before them, at 80 or less.
  for (TBaseObject* s : h.m_SlaveList)
    if (s && ValidCret(s) && HeroAtkWithin(h, *s, rage) && TaoPercent(*s) <= kTaoHealSlave)
      return TaoCast(h, SKILL_HEALLING, s);
  return std::nullopt;
}

// Group healing on the hero (setting the hit tick only where asked).
TTaoStep TaoGroupHeal(THeroObject& h, std::int32_t rage, bool boHitTick) {
  TPlayObject* owner = h.MasterPlayer();
  // Both must be hurt: a master at 70 percent and a hero at 85 get no group healing.
  if (!TaoUsable(h, SKILL_BIGHEALLING) || !owner || !ValidCret(owner) || !HeroAtkWithin(h, *owner, rage) ||
      TaoPercent(*owner) > kTaoHealOwn || TaoPercent(h) > kTaoHealOwn)
    return std::nullopt;
  if (boHitTick) return TaoCast(h, SKILL_BIGHEALLING, &h);
  return h.HeroCast(SKILL_BIGHEALLING, &h);
}

// The support steps: the melee path (all, spending amulet units) or the
// main path (no cure, no group healing, a summon that must work).
TTaoStep TaoSupport(THeroObject& h, Tick now, bool boMelee) {
  const TGameConfig* c = g_DataConfig.Get();
  const std::int32_t rage = c ? c->nMagicAttackRage : 8;
  TPlayObject* owner = h.MasterPlayer();
  std::int32_t slot = 0;
  // TaoAmulet is tested last because it may change what the hero wears; it is not reached when
  // there is no master or no room for a slave.
  if (owner && static_cast<std::int64_t>(h.m_SlaveList.size()) <= h.m_MakeSlaveCount && TaoAmulet(h, slot)) {
    for (std::int32_t id : {kTaoSkill55, SKILL_SINSU, SKILL_SKELLETON}) {
      if (!TaoUsable(h, id)) continue;
      const bool r = TaoCast(h, id, &h);
      // Only the first usable summon is tried. If it fails, the melee path ends with false, while
      // the main path gives up on summons and goes on to the buffs.
      if (boMelee || r) return r;
      break;
    }
  }
  // The condition tests whether a step returned a value, not whether the cast worked, so a failed
  // cast also ends the support steps.
  if (TTaoStep r = TaoSkill50(h, now)) return r;
  if (TTaoStep r = TaoShield(h, SKILL_HANGMAJINBUB, STATE_MAGDEFENCEUP, boMelee)) return r;
  if (TTaoStep r = TaoShield(h, SKILL_DEJIWONHO, STATE_DEFENCEUP, boMelee)) return r;
  if (TTaoStep r = TaoHeal(h, rage)) return r;
  if (!boMelee) return std::nullopt;
  if (TaoUsable(h, SKILL_LIANWOL)) {
    // A poisoned master is cured before the hero itself.
    TBaseObject* patient = owner && ValidCret(owner) && TaoPoisoned(*owner) ? owner : (TaoPoisoned(h) ? &h : nullptr);
    if (patient) {
      const bool r = h.HeroCast(SKILL_LIANWOL, patient);
      // Stamped again with a fresh time, so the next support wait counts from the cure.
      h.m_dwSpellTick = GetTickCount64();
      return r;
    }
  }
  return TaoGroupHeal(h, rage, false);
}

// The charm follow-up: the next call strikes in melee.
void TaoFollowUp(THeroObject& h, TBaseObject& t) {
  std::uint8_t dir = 0;
  // The draw comes last, so chance only matters once skill, level gap and reach all fit.
  if (!h.m_boNorAttack && TaoUsable(h, SKILL_ILKWANG) && t.uAbil->m_Abil.Level + kTaoMeleeGap < h.uAbil->m_Abil.Level &&
      h.GetAttackDir(&t, dir) && GameRandom(10) > 2) {
    // Stamping the hit tick makes the follow-up blow wait a full hit interval.
    h.m_dwHitTick = static_cast<std::int64_t>(GetTickCount64());
    h.m_boNorAttack = true;
  }
}

// D: the attack spells.
bool TaoAttackSpells(THeroObject& h, TBaseObject& t, Tick now) {
  const std::int64_t nowMs = static_cast<std::int64_t>(now);
  if (h.GetTagXYRangeCount(0, 1, 0) >= 2 && GameRandom(10) == 0 && TaoUsable(h, SKILL_52)) {
    const bool r = TaoCast(h, SKILL_52, &t);
    h.m_dwSpellTick = now;
    return r;
  }
  if (TTaoStep r = TaoSkill50(h, now)) return *r;
  if (TaoUsable(h, SKILL_AMYOUNSUL) || TaoUsable(h, SKILL_MOONSHOCKWAVE)) {
    // Each row holds the poison timer to test, the powder to wear if none is at hand, and the
    // value left in m_btUseAmulet after the cast.
    const struct {
      std::int32_t timer, fallback;
      std::uint8_t next;
    } kinds[] = {{0, kTaoPowderGrey, 2}, {1, kTaoPowderYellow, 1}};
    for (const auto& k : kinds) {
      // A poison already running is not renewed: with timer 0 active and timer 1 not, the loop
      // goes on to the yellow row.
      if (t.GetNewPosionTime(k.timer) > 0) continue;
      if (!TaoPowder(h, k.fallback) || !TaoUsable(h, SKILL_AMYOUNSUL)) continue;
      const bool r = h.HeroCast(SKILL_AMYOUNSUL, &t);
      h.m_dwTargetFocusTick = nowMs;
      h.m_btUseAmulet = k.next;
      // Only a cast that worked ends the call; after a failed one the next row is tried.
      if (r) {
        h.m_dwSpellTick = now;
        h.m_dwHitTick = nowMs;
        return true;
      }
    }
  }
  if (TaoUsable(h, SKILL_CLOAK) && h.m_wStatusTimeArr[STATE_TRANSPARENT] <= 0 && GameRandom(10) == 0) {
    std::int32_t slot = 0;
    const bool amulet = TaoAmulet(h, slot);
    // The count must be above 7, so eight is the least that triggers the cloak.
    if (h.GetTagXYRangeCount(1, kTaoCloakRange, 2) > kTaoCloakCrowd && amulet) {
      h.m_dwTargetFocusTick = nowMs;
      // The cast's own result is dropped here and for the charms below: having tried counts as the
      // action.
      h.HeroCast(SKILL_CLOAK, &h);
      h.m_dwHitTick = nowMs;
      return true;
    }
  }
  if (TaoUsable(h, SKILL_FIRECHARM) || TaoUsable(h, kTaoSkill57)) {
    std::int32_t slot = 0;
    const bool amulet = TaoAmulet(h, slot);
    if (amulet && TaoUsable(h, kTaoSkill57)) {
      const std::int64_t pct = TaoPercent(h);
      // Lower health raises the bound: at 40 percent it is 60, at 79 it is 21, so a draw above 5
      // gets likelier as health falls. From 80 percent on, only the second draw counts.
      if ((pct < kTaoCharmHealth && GameRandom(static_cast<std::int32_t>(100 - pct)) > 5) || GameRandom(10) > 6) {
        h.m_dwTargetFocusTick = nowMs;
        h.HeroCast(kTaoSkill57, &t);
        h.m_dwHitTick = nowMs;
        TaoFollowUp(h, t);
        return true;
      }
    }
    std::int32_t shape = 0;
    // A plain check is enough, as the re-wear was already tried above in this call.
    if (TaoUsable(h, SKILL_FIRECHARM) && h.CheckAmulet(1, 1, slot, shape)) {
      h.m_dwTargetFocusTick = nowMs;
      h.HeroCast(SKILL_FIRECHARM, &t);
      h.m_dwHitTick = nowMs;
      TaoFollowUp(h, t);
      return true;
    }
  }
  return false;
}

}  // namespace

bool THeroObject::AutoChagnePoison(std::int32_t nType) {
  // Other codes are turned away before the bag is touched.
  if (nType != kTaoPowderGrey && nType != kTaoPowderYellow && nType != kTaoAmulet) return false;
  if (AutoTakeOnItem(static_cast<std::uint8_t>(kHeroSlotArmRingL), nType)) return true;
  const Tick now = GetTickCount64();
  // The pick-up hints stamp the same tick, so a hint of one kind also holds back the other.
  if (HeroAtkSince(now, m_dwHintMsgTick) > static_cast<std::int64_t>(kTaoHintMs)) {
    m_dwHintMsgTick = now;
    const char* text = nType == kTaoPowderGrey     ? "包裹或身上没有灰色药粉！"
                       : nType == kTaoPowderYellow ? "包裹或身上没有黄色药粉！"
                                                   : "包裹或身上没有护身符！";
    if (TPlayObject* owner = MasterPlayer()) owner->SysMsg(std::string(text), c_Green, t_Hint);
  }
  return false;
}

bool THeroObject::__Taos__HeroAttackTarget() {
  const Tick now = GetTickCount64();
  const std::int64_t nowMs = static_cast<std::int64_t>(now);
  const std::int64_t magGap = static_cast<std::int64_t>(m_dwMagicHitIntervalTime);
  const std::int64_t hitGap = static_cast<std::int64_t>(m_dwHitIntervalTime);
  TBaseObject* t = Getm_TargetCret();
  // A target that is no longer valid is treated as no target, so support can still run.
  if (t && !ValidCret(t)) t = nullptr;
  const std::int64_t hl = uAbil->m_Abil.Level;

  // 1. The path.
  const bool melee = hl < kTaoMainLevel || !m_boHaveMag ||
                     (TaoUsable(*this, SKILL_ILKWANG) && m_boNorAttack && t && t->uAbil->m_Abil.Level + kTaoMeleeGap < hl);
  // With a spell interval of 1000 ms, support is due once more than 3000 ms have passed.
  const bool supportDue = HeroAtkSince(now, m_dwSpellTick) > kTaoSupportPace * magGap;
  if (melee) {
    // 2. Support, then melee.
    if (supportDue) {
      // Stamped before the steps run, so even a round that casts nothing waits the full time
      // again.
      m_dwSpellTick = now;
      if (TTaoStep r = TaoSupport(*this, now, true)) return *r;
    }
    if (!t) return false;
    std::uint8_t dir = 0;
    if (GetAttackDir(t, dir)) {
      if (HeroAtkSince(now, m_dwHitTick) > hitGap) {
        m_dwHitTick = nowMs;
        m_dwTargetFocusTick = nowMs;
        Attack(t, dir);
        BreakHolySeizeMode();
        // Cleared after the blow, so one charm leads to at most one follow-up strike.
        m_boNorAttack = false;
      }
      // True also while the hit interval is still running: standing ready beside the target counts
      // as the action.
      return true;
    }
    HeroWalkToward(*this, *t);
    return false;
  }
  // 3. The main path's support.
  if (supportDue) {
    m_dwSpellTick = now;
    if (TTaoStep r = TaoSupport(*this, now, false)) return *r;
  }
  // 4. No target: group healing now and then.
  if (!t) {
    // Paced by the hit interval, since group healing on this path sets the hit tick.
    if (HeroAtkSince(now, m_dwHitTick) > hitGap) {
      const TGameConfig* c = g_DataConfig.Get();
      if (TTaoStep r = TaoGroupHeal(*this, c ? c->nMagicAttackRage : 8, true)) return *r;
    }
    return false;
  }
  // 5. A joint attack with the master.
  const std::int32_t joint = HeroJointAttack(false);
  // Any answer but kHeroJointNone ends the call, and only 1 is reported as success.
  if (joint != kHeroJointNone) return joint == 1;
  const THeroSight s = HeroMeasure(*this, *t);
  // 6. Close quarters.
  if (HeroCloseQuarters(*this, s)) {
    if (HeroLowThreat(*this, *t, false)) {
      if (HeroAtkSince(now, m_dwHitTick) <= magGap) return true;  // waiting is the action
      m_dwHitTick = nowMs;
      return TaoAttackSpells(*this, *t, now);
    }
    if (s.nAbsX <= 1 && s.nAbsY <= 1 && !s.bola && HeroAtkSince(now, m_dwHitTick) > magGap) {
      const std::int32_t n = GetSelfRangeCount(1);
      // More than four around the hero call for the attack spells instead of pushing a single
      // target away.
      if (n > kTaoCrowdSelf) return TaoAttackSpells(*this, *t, now);
      // Only a target of lower level is pushed, and a lone one only if its race is 0.
      if (TaoUsable(*this, SKILL_ENERGYREPULSOR) && t->uAbil->m_Abil.Level < hl && (n > 1 || t->m_wRaceServer == 0)) {
        const bool r = TaoCast(*this, SKILL_ENERGYREPULSOR, t);
        m_dwSpellTick = now;
        return r;
      }
    }
    if (HeroEvade(*this, *t, s, false) == THeroEvade::AttackSpells) return TaoAttackSpells(*this, *t, now);
    return false;
  }
  // 7. At a distance.
  const TGameConfig* c = g_DataConfig.Get();
  const std::int32_t rage = c ? c->nMagicAttackRage : 8;
  // Each axis is tested alone: with a range of 8, an offset of (9, 0) walks closer while (8, 8)
  // may cast.
  if (s.nAbsX > rage || s.nAbsY > rage) {
    HeroWalkToward(*this, *t);
    return false;
  }
  if (HeroAtkSince(now, m_dwHitTick) > magGap) {
    // Stamped before the choice of spell, so a call that finds nothing to cast still waits a spell
    // interval.
    m_dwHitTick = nowMs;
    return TaoAttackSpells(*this, *t, now);
  }
  return HeroIdleWait(*this, *t);
}

}  // namespace quarn
