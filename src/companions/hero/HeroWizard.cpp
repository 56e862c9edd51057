// The wizard hero's fight: its shield, melee below level 7, joint attacks,
// judging a close target, stepping back, and the spell choice by crowd,
// target kind and level, the line to the target and random draws.
#include <optional>

#include "companions/hero/HeroAttackParts.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Chooses one action per turn for the wizard hero, from shield to melee, close quarters and spells
// at a distance. The helpers return an optional: an empty one means nothing was tried and the next
// choice may follow, while a held value, even false, ends the turn with that result. The choices
// share the hit tick, which spaces the casts, and m_btMagPassTh, a small counter that a push-back
// raises and later turns spend on line spells. Order is priority throughout, and many steps draw
// at random, so equal situations can end in different spells.
inline constexpr std::int32_t kWizBeginnerLevel = 7;
inline constexpr std::int32_t kWizLineReach = 8, kWizFireReach = 5;
inline constexpr std::int32_t kWizCrowdSelf = 3, kWizSmallCrowd = 5;
inline constexpr std::int32_t kWizAreaRange = 6, kWizAreaGuard = 9, kWizAreaCrowd = 17, kWizAreaSpread = 13;
inline constexpr std::int64_t kWizUndeadTop = 50, kWizUndeadGap = 10, kWizWarriorGap = 3;
inline constexpr std::int32_t kWizWarriorNear = 4;
inline constexpr std::uint8_t kWizShieldMakeSlave = 4;

using TWizStep = std::optional<bool>;  // nullopt: nothing cast, go on

bool WizLearned(THeroObject& h, std::int32_t id) { return h.FindLearnedMagic(id) != nullptr; }
// The id test lets a choice that found no spell pass its 0 straight in and be refused.
bool WizUsable(THeroObject& h, std::int32_t id) { return id > 0 && h.UsableSkill(id) != nullptr; }

// 5d: the line spell at a player or hero.
TWizStep WizLineSpell(THeroObject& h, TBaseObject& t) {
  // Given such a target and a usable spell, draws of 3 to 9 pass, seven in ten. The line is tested
  // last, only when the rest holds.
  if (HeroTargetIsHuman(t) && WizUsable(h, SKILL_SHOOTLIGHTEN) && GameRandom(10) > 2 &&
      HeroLineTest(h, t, kWizLineReach) > 0) {
    const bool r = HeroCastOn(h, SKILL_SHOOTLIGHTEN, &t);
    // The line spell has now been cast, so turns still stored for it are dropped.
    h.m_btMagPassTh = 0;
    return r;
  }
  return std::nullopt;
}

// The strong choice: 58 or 33, or 47; else 23.
TWizStep WizStrong(THeroObject& h, TBaseObject& t) {
  h.m_nCurMagId = 0;
  // Draws 2 to 5 open the first pair, four in six. Spell 58 then needs another three in five, so
  // when learned it is chosen in two turns of five overall.
  if (GameRandom(6) > 1) {
    if (WizLearned(h, 58) && GameRandom(5) > 1)
      h.m_nCurMagId = 58;
    else if (WizLearned(h, SKILL_SNOWWIND))
      h.m_nCurMagId = SKILL_SNOWWIND;
  } else if (WizLearned(h, SKILL_47)) {
    h.m_nCurMagId = SKILL_47;
  }
  // Fills in only when the draw led to a spell that is not learned.
  if (h.m_nCurMagId == 0 && WizLearned(h, SKILL_FIREBOOM)) h.m_nCurMagId = SKILL_FIREBOOM;
  // The choice above goes by what is learned; whether it can be used now is tested only here. If
  // not, no second strong spell is tried and the caller moves on.
  if (WizUsable(h, h.m_nCurMagId)) return HeroCastOn(h, h.m_nCurMagId, &t);
  return std::nullopt;
}

// The basic choice: 11, 5 or 1, sometimes 45.
TWizStep WizBasic(THeroObject& h, TBaseObject& t) {
  std::int32_t id = 0;
  if (WizLearned(h, SKILL_LIGHTENING))
    id = SKILL_LIGHTENING;
  else if (WizLearned(h, SKILL_FIREBALL2))
    id = SKILL_FIREBALL2;
  else if (WizLearned(h, SKILL_FIREBALL))
    id = SKILL_FIREBALL;
  // Draws 4 and 5, one in three, replace whichever spell was picked above, or supply one when none
  // was.
  if (GameRandom(6) > 3 && WizLearned(h, SKILL_45)) id = SKILL_45;
  if (WizUsable(h, id)) return HeroCastOn(h, id, &t);
  return std::nullopt;
}

// 5e: the strong choice, else the basic one.
TWizStep WizChoice(THeroObject& h, TBaseObject& t) {
  // The condition tests whether a result is held, not whether it is true, so a cast that returned
  // false does not lead to a second cast.
  if (TWizStep r = WizStrong(h, t)) return r;
  return WizBasic(h, t);
}

// 5f: the fire wind pushes a crowd back; n is the crowd around the hero.
TWizStep WizPushBack(THeroObject& h, TBaseObject& t, std::int32_t n) {
  if (!WizUsable(h, SKILL_FIREWIND) || t.uAbil->m_Abil.Level >= h.uAbil->m_Abil.Level) return std::nullopt;
  // One body is enough against a player or hero; otherwise two or three are needed, drawn anew
  // each time.
  const std::int32_t need = HeroTargetIsHuman(t) ? 1 : 2 + GameRandom(2);
  if (n < need) return std::nullopt;
  const bool r = HeroCastOn(h, SKILL_FIREWIND, &t);
  // A successful push stores one or two turns in which line spells are tried early, once the
  // target is at a distance.
  if (r) h.m_btMagPassTh = static_cast<std::uint8_t>(h.m_btMagPassTh + GameRandom(2) + 1);
  return r;
}

// The undead rule of 6f.
TWizStep WizUndead(THeroObject& h, TBaseObject& t) {
  const std::int64_t tl = t.uAbil->m_Abil.Level, hl = h.uAbil->m_Abil.Level;
  // Both limits are strict: a level 30 target needs a hero of at least 41, and a level 50 target
  // is refused at any hero level.
  if (WizUsable(h, SKILL_KILLUNDEAD) && tl < kWizUndeadTop && hl - tl > kWizUndeadGap && t.m_btLifeAttrib == 1)
    return HeroCastOn(h, SKILL_KILLUNDEAD, &t);
  return std::nullopt;
}

bool WizWarriorTarget(TBaseObject& t) { return HeroTargetIsHuman(t) && t.m_btJob == 0; }

// Evasion, and the spell choice it may jump to (with a crowd of 1).
bool WizEvade(THeroObject& h, TBaseObject& t, const THeroSight& s) {
  // Only the SpellChoice outcome goes on to a spell; after any other the turn ends with false.
  if (HeroEvade(h, t, s, true) != THeroEvade::SpellChoice) return false;
  if (TWizStep r = WizChoice(h, t)) return *r;
  if (TWizStep r = WizPushBack(h, t, 1)) return *r;
  return false;
}

}  // namespace

bool THeroObject::__Wiza__HeroAttackTarget() {
  const Tick now = GetTickCount64();
  const std::int64_t nowMs = static_cast<std::int64_t>(now);
  const std::int64_t magGap = static_cast<std::int64_t>(m_dwMagicHitIntervalTime);
  TBaseObject* t = Getm_TargetCret();
  if (t && !ValidCret(t)) t = nullptr;
  TPlayObject* owner = MasterPlayer();

  // 1. The shield first, with or without a target.
  if (HeroAtkSince(now, m_dwSpellTick) > magGap && m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] <= 0 &&
      WizUsable(*this, SKILL_SHIELD) && m_Master) {
    m_dwSpellTick = now;
    m_dwTargetFocusTick = nowMs;
    m_dwHitTick = nowMs;
    return HeroCast(SKILL_SHIELD, this);
  }
  // 2. A beginner only strikes.
  if (uAbil->m_Abil.Level < kWizBeginnerLevel || !m_boHaveMag) {
    if (!t) return false;
    std::uint8_t dir = 0;
    // An adjacent beginner reports true even while its hit interval is still running, so waiting
    // beside the target counts as its action.
    if (GetAttackDir(t, dir)) {
      if (HeroAtkSince(now, m_dwHitTick) > static_cast<std::int64_t>(m_dwHitIntervalTime)) {
        m_dwHitTick = nowMs;
        m_dwTargetFocusTick = nowMs;
        Attack(t, dir);
        BreakHolySeizeMode();
      }
      return true;
    }
    HeroWalkToward(*this, *t);
    return false;
  }
  // 3, 4. A target, and a joint attack with the master.
  if (!t) return false;
  const std::int32_t joint = HeroJointAttack(false);
  if (joint != kHeroJointNone) return joint == 1;

  // 5. Close quarters.
  const THeroSight s = HeroMeasure(*this, *t);
  if (HeroCloseQuarters(*this, s)) {
    if (HeroLowThreat(*this, *t, true)) {
      if (HeroAtkSince(now, m_dwHitTick) <= magGap) return true;  // waiting is the action
      // Stamped before a spell is chosen, so a turn that ends in evasion also uses up the
      // interval.
      m_dwHitTick = nowMs;
      if (HeroTargetIsHuman(*t))
        if (TWizStep r = WizLineSpell(*this, *t)) return *r;
      if (TWizStep r = WizChoice(*this, *t)) return *r;
      return WizEvade(*this, *t, s);  // no crowd was counted: no push-back
    }
    // With a serious threat the hero casts only when the target is adjacent and the interval has
    // passed; in other cases it gives way.
    if (s.nAbsX > 1 || s.nAbsY > 1 || s.bola || HeroAtkSince(now, m_dwHitTick) <= magGap)
      return WizEvade(*this, *t, s);
    // More than 3 needs at least four proper targets within one cell. The same count goes to the
    // push-back below, which can act on fewer.
    std::int32_t n = GetSelfRangeCount(1);
    if (n > kWizCrowdSelf) {
      if (GameRandom(12) == 0 && WizUsable(*this, SKILL_LIGHTFLOWER)) return HeroCastOn(*this, SKILL_LIGHTFLOWER, t);
      if (TWizStep r = WizLineSpell(*this, *t)) return *r;
      if (TWizStep r = WizChoice(*this, *t)) return *r;
    }
    if (TWizStep r = WizPushBack(*this, *t, n)) return *r;
    return WizEvade(*this, *t, s);
  }

  // 6. At a distance.
  const TGameConfig* c = g_DataConfig.Get();
  const std::int32_t rage = c ? c->nMagicAttackRage : 8;
  // Each axis is tested alone, so the reach is a square around the hero.
  if (s.nAbsX > rage || s.nAbsY > rage) {
    HeroWalkToward(*this, *t);
    return false;
  }
  if (HeroAtkSince(now, m_dwHitTick) <= magGap) return HeroIdleWait(*this, *t);
  if (m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] <= 0 && WizUsable(*this, SKILL_SHIELD) && owner &&
      owner->m_btHeroMakeSlave == kWizShieldMakeSlave) {
    m_dwTargetFocusTick = nowMs;
    return HeroCastOn(*this, SKILL_SHIELD, this);
  }
  if (WizUsable(*this, SKILL_EARTHFIRE) && m_PEnvir) {
    // Counts around the hero, since nType is 1. With the owner's m_boHeroSearchTag set, ten within
    // six cells are enough.
    if (owner && owner->m_boHeroSearchTag && GetTagXYRangeCount(1, kWizAreaRange, 0) > kWizAreaGuard) {
      // Draws 0 to 12 less 6 give an offset of -6 to 6, so the fire lands at random around the
      // m_nTargetX2 and m_nTargetY2 point.
      const std::int32_t x = m_nTargetX2 + GameRandom(kWizAreaSpread) - kWizAreaRange;
      const std::int32_t y = m_nTargetY2 + GameRandom(kWizAreaSpread) - kWizAreaRange;
      // A cell that already holds an event is skipped, and the turn goes on to the spells below.
      if (!m_PEnvir->GetEvent(x, y)) {
        m_dwTargetFocusTick = nowMs;
        const bool r = HeroCastAt(SKILL_EARTHFIRE, x, y);
        // The clock is read again after the cast, so the interval runs from its end rather than
        // from the start of the turn.
        m_dwHitTick = static_cast<std::int64_t>(GetTickCount64());
        return r;
      }
    } else if (GetTagXYRangeCount(1, kWizAreaRange, 0) > kWizAreaCrowd && !m_PEnvir->GetEvent(t->m_nCurrX, t->m_nCurrY)) {
      return HeroCastOn(*this, SKILL_EARTHFIRE, t);
    }
  }
  if (m_btMagPassTh > 0) {
    // A stored turn is spent even when neither line spell can be cast, so the counter runs out by
    // itself.
    --m_btMagPassTh;
    if (WizUsable(*this, SKILL_SHOOTLIGHTEN) && HeroLineTest(*this, *t, kWizLineReach) > 0)
      return HeroCastOn(*this, SKILL_SHOOTLIGHTEN, t);
    if (WizUsable(*this, SKILL_FIRE) && HeroLineTest(*this, *t, kWizFireReach) > 0)
      return HeroCastOn(*this, SKILL_FIRE, t);
  }
  // Counts around the target with btCheck 1, so the result can be 0; 0 and 1 are both treated as a
  // lone target.
  const std::int32_t n = GetTagXYRangeCount(0, 1, 1);
  const std::int64_t tl = t->uAbil->m_Abil.Level, hl = uAbil->m_Abil.Level;
  if (n <= 1) {
    if (TWizStep r = WizLineSpell(*this, *t)) return *r;
    if (TWizStep r = WizUndead(*this, *t)) return *r;
    if (WizWarriorTarget(*t) && GameRandom(2 * s.nAbsX) <= 2 && hl - tl > kWizWarriorGap &&
        WizUsable(*this, SKILL_44))
      return HeroCastOn(*this, SKILL_44, t);
    if (TWizStep r = WizBasic(*this, *t)) return *r;
  }
  // A lone target for which nothing was cast above falls through to here and may still get the
  // spells below.
  if (n < kWizSmallCrowd) {
    // The line test must give more than 2 here and more than 1 for the shorter fire spell, where a
    // lone target needed only more than 0.
    if (WizUsable(*this, SKILL_SHOOTLIGHTEN) && HeroLineTest(*this, *t, kWizLineReach) > 2) {
      const bool r = HeroCastOn(*this, SKILL_SHOOTLIGHTEN, t);
      m_btMagPassTh = 0;
      return r;
    }
    if (WizUsable(*this, SKILL_FIRE) && HeroLineTest(*this, *t, kWizFireReach) > 1) {
      const bool r = HeroCastOn(*this, SKILL_FIRE, t);
      m_btMagPassTh = 0;
      return r;
    }
  }
  // Reached with five or more around the target, or when the smaller cases cast nothing. Here the
  // strong spells come before the basic ones.
  if (TWizStep r = WizStrong(*this, *t)) return *r;
  if (TWizStep r = WizUndead(*this, *t)) return *r;
  if (WizWarriorTarget(*t) && s.nAbsX <= kWizWarriorNear && s.nAbsY <= kWizWarriorNear && hl - tl > kWizWarriorGap &&
      WizUsable(*this, SKILL_44) && GameRandom(3) == 0)
    return HeroCastOn(*this, SKILL_44, t);
  if (TWizStep r = WizBasic(*this, *t)) return *r;
  // No spell could be cast, so the turn ends without an action.
  return false;
}

}  // namespace quarn
