// The cast branches of the bolts, the target bolts, the three-line spells
// and the fist fight: power, timing and the delayed hit of one target or
// the lines of the caster's direction.
#include <cstdlib>

#include "config/ConfigStore.h"
#include "foundation/records/MagicRecords.h"
#include "magic/spell/BranchSteps.h"
#include "magic/spell/BuiltinBranches.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn::spell {

namespace boltbr {

constexpr std::int32_t kBoltDelay = 400;
constexpr std::int32_t kTargetBolt45Delay = 600;
constexpr std::int32_t kMoonDelay = 500;
// Steps from a line's base cell to its end cell.
constexpr std::int32_t kLineLength = 8;
constexpr std::int32_t kLineMacParam = 100;
constexpr std::int32_t kIceStingMiddle = 4;
constexpr std::int32_t kIceStingSide = 6;
constexpr std::int32_t kMoonAmuletKind = 11;
constexpr std::int32_t kRequestSpecialAmulet = 4;

// Live guards the second test, so a null target simply gives false.
bool ProperTarget(TSpellCast& c) {
  return Live(c.TargeTBaseObject) && c.PlayObject->IsProperTarget(c.TargeTBaseObject);
}

// 1, 5, 39, 40, 67.
void Bolt(TSpellCast& c) {
  // On refusal LineOfFire has already cleared the target. The other refusals below clear it too,
  // so after this branch the target is set only if a hit was queued.
  if (!LineOfFire(c)) return;
  if (!ProperTarget(c)) {
    c.TargeTBaseObject = nullptr;
    return;
  }
  TBaseObject* T = c.TargeTBaseObject;
  const bool dodged = GameRandom(10) < T->Abil().MagicParry(10);
  // A target that has moved away from the aimed cell is treated as a dodge and shows the same
  // effect.
  if (dodged || !NearAimed(c, T)) {
    ShowDodge(c, T);
    c.TargeTBaseObject = nullptr;
    return;
  }
  const std::int32_t id = CastId(c), L = CastLevel(c);
  std::int64_t power = StdPower(c, false);
  if (Configured(id)) {
    power = LevelBonus(power, id, L);
    // Only these two ids get the kind bonus. It works on the power already raised by the level
    // bonus, so the percentages compound.
    if ((id == SKILL_FIREBALL || id == SKILL_FIREBALL2) && !IsPlayerRace(T)) power = KindBonus(power, id, T);
  }
  // Must be stored before the next steps: DelayedHit sends c.nPower and SpecialEffects does
  // nothing when it is 0 or less.
  c.nPower = power;
  c.nDelay = CastHitDelay(c, T, kBoltDelay);
  DelayedHit(c, c.nDelay);
  SpecialEffects(c);
  RaceTrain(c);
}

// 11, 41, 74, 45: no line of fire, no special effects.
void TargetBolt(TSpellCast& c) {
  if (!ProperTarget(c)) {
    c.TargeTBaseObject = nullptr;
    return;
  }
  TBaseObject* T = c.TargeTBaseObject;
  if (Dodged(c, T)) {
    c.TargeTBaseObject = nullptr;
    return;
  }
  const std::int32_t id = CastId(c), L = CastLevel(c);
  std::int64_t power = StdPower(c, false);
  // Id 45 ignores the settings: undead boost, a fixed 600 ms delay, and c.nDelay left as it was.
  if (id == 45) {
    c.nPower = UndeadBoost(T, power);
    DelayedHit(c, kTargetBolt45Delay);
    RaceTrain(c);
    return;
  }
  c.nDelay = CastHitDelay(c, T, kBoltDelay);
  if (id == SKILL_BLOWWIND) {
    // The settings replace the undead boost here; the two do not add up.
    power = Configured(id) ? LevelBonus(power, id, L) : UndeadBoost(T, power);
  } else if (Configured(id)) {
    power = combat::SatAdd(power, combat::SatMul(power, S(id, 1, L)) / 100);
    if (!IsPlayerRace(T)) power = KindBonus(power, id, T);
  }
  c.nPower = power;
  DelayedHit(c, c.nDelay);
  RaceTrain(c);
}

// 37, 38: the hit goes out with or without the special amulet.
void MoonShock(TSpellCast& c) {
  if (!LineOfFire(c)) return;
  // Unlike the bolts, this refusal and the dodge below leave the cast's target in place.
  if (!ProperTarget(c)) return;
  TBaseObject* T = c.TargeTBaseObject;
  if (Dodged(c, T) || !NearAimed(c, T)) return;
  const std::int32_t id = CastId(c), L = CastLevel(c);
  c.nDelay = CastHitDelay(c, T, kMoonDelay);
  std::int64_t power = StdPower(c, true);
  const bool configured = Configured(id);
  // Rounded, not cut: 155 with 25 adds 38.75, which becomes 39.
  if (configured) power += combat::Round(static_cast<double>(power) * S(id, 1, L) / 100.0);
  std::int32_t idx = 0;
  std::uint8_t shape = 0;
  TMagicManager* m = Mgr(c);
  // CheckAmulet stands first so that it runs for player targets and unconfigured spells too; the
  // bonus needs all the conditions.
  if (m && m->CheckAmulet(c.PlayObject, 1, kRequestSpecialAmulet, idx, shape, nullptr, kMoonAmuletKind) &&
      !IsPlayerRace(T) && configured) {
    const std::int32_t pct = T->m_btLifeAttrib == 1 ? S(id, 9, 2) : S(id, 9, 1);
    power += combat::Round(static_cast<double>(power) * pct / 100.0);
  }
  c.nPower = power;
  DelayedHit(c, c.nDelay);
  RaceTrain(c);
}

// The cell n steps from (x, y) in direction d (off the map allowed).
void Ahead(std::int32_t x, std::int32_t y, std::int32_t d, std::int32_t n, std::int32_t& ox, std::int32_t& oy) {
  static constexpr std::int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr std::int32_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  ox = x + kDx[d & 7] * n;
  oy = y + kDy[d & 7] * n;
}

// (dir + offset) folded to 0..7 whatever the offset.
std::int32_t SideDir(std::int32_t dir, std::int32_t offset) { return ((dir + offset) % 8 + 8) % 8; }

// 9, 10, 53, 73: three parallel lines of up to 8 cells.
void ThreeLines(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  TEnvirnoment* e = C->m_PEnvir;
  const std::int32_t id = CastId(c), L = CastLevel(c);
  const std::int32_t dir = C->m_btDirection & 7;
  std::int64_t middle = StdPower(c, false), side = middle;
  bool configured = false;
  if (id == SKILL_FIRE || id == SKILL_SHOOTLIGHTEN) {
    configured = Configured(id);
    if (configured) {
      middle = LevelBonus(middle, id, L);
      const std::int32_t m32 = static_cast<std::int32_t>(middle);
      // S(id, 2, L) is the percent the side lines lose: middle 200 with 25 gives 150, and a loss
      // above 100 stops at 0.
      side = std::max<std::int32_t>(0, m32 - static_cast<std::int32_t>(static_cast<std::int64_t>(m32) * S(id, 2, L) / 100));
    }
  } else {
    configured = Configured(id);
    if (configured) {
      middle = LevelBonus(middle, id, L);
      // Cuts the share that remains instead of the share lost, so odd values differ by one from
      // the case above: 99 with 50 gives 49 here and 50 there.
      side = std::max<std::int64_t>(0, combat::SatMul(middle, 100 - S(id, 2, L)) / 100);
    }
  }
  // Without settings the side lines get 30 percent, fraction dropped: 105 gives 31.
  if (!configured) side = static_cast<std::int64_t>(static_cast<double>(side) * 0.3);
  c.nPower = middle;
  if (!e) return;
  const auto line = [&](std::int32_t startDir, std::int64_t power) {
    std::int32_t sx = 0, sy = 0, tx = 0, ty = 0;
    if (!e->GetNextPosition(C->m_nCurrX, C->m_nCurrY, startDir, 1, sx, sy)) return;
    // The middle line's end is measured from the caster, a side line's from its own first cell.
    // Both run in the caster's direction, which keeps the three parallel.
    if (startDir == dir)
      Ahead(C->m_nCurrX, C->m_nCurrY, dir, kLineLength, tx, ty);
    else
      Ahead(sx, sy, dir, kLineLength, tx, ty);
    if (C->MagPassThroughMagic(sx, sy, tx, ty, dir, power, true, c.UserMagic->wMagIdx, kLineMacParam) > 0)
      c.boTrain = true;
    // Each line overwrites the aimed cell, so the cast ends up with the end of the last line that
    // had a first cell. Changing the order of the calls changes that cell.
    c.nTargetX = tx;
    c.nTargetY = ty;
  };
  line(dir, middle);
  const TGameConfig& cfg = combat::Cfg();
  for (int k = 0; k < 2; ++k) line(SideDir(dir, cfg.WideAttack[k]), side);
}

// 110: three lines through InnerLineMagic.
void IceSting(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  TMagicManager* m = Mgr(c);
  const std::int32_t L = CastLevel(c);
  const std::int32_t dir = C->m_btDirection & 7;
  std::int64_t power = StdPower(c, false), side = 0;
  if (Configured(SKILL_ICESTING)) {
    power = LevelBonus(power, SKILL_ICESTING, L);
    // Power 200 with a setting of 25 gives 150; a setting of 100 or more gives 0.
    side = std::max<std::int64_t>(0, combat::SatMul(power, 100 - S(SKILL_ICESTING, 2, L)) / 100);
  }
  c.nPower = power;
  if (!m) return;
  if (m->InnerLineMagic(C, power, dir, kIceStingMiddle, c.UserMagic, side)) c.boTrain = true;
  const TGameConfig& cfg = combat::Cfg();
  for (int k = 0; k < 2; ++k)
    if (m->InnerLineMagic(C, power, SideDir(dir, cfg.WideAttack[k]), kIceStingSide, c.UserMagic, side))
      c.boTrain = true;
}

// 36: the creature in front of the caster.
void FistFight(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  // Replaces whatever target the cast came with, even by null when nobody is there.
  TBaseObject* T = C->GetPoseCreate(true);
  c.TargeTBaseObject = T;
  if (!Live(T) || T->CheckBoss() || !C->IsProperTarget(T)) return;
  C->SetTargetCreat(T);
  // With the setting at 0 or below, power is rolled from SC; otherwise the level's setting is the
  // power itself, not a percentage.
  c.nPower = S(SKILL_FISTFIGHT, 9, 0) <= 0 ? StdPower(c, true) : S(SKILL_FISTFIGHT, 4, CastLevel(c));
  DelayedHit(c, 0);
  RaceTrain(c);
}

}  // namespace boltbr

// Several ids share one function, which tells them apart through CastId; a new id in a list takes
// that function's default path unless the function tests for it.
void InstallBoltBranches(TMagicManager& mm) {
  for (std::int32_t id : {SKILL_FIREBALL, SKILL_FIREBALL2, SKILL_ICEPALM, SKILL_ICESHAKESKY, SKILL_WIND})
    mm.SetBranch(id, &boltbr::Bolt);
  for (std::int32_t id : {SKILL_LIGHTENING, SKILL_LIGHTENINGPALM, SKILL_BLOWWIND, 45})
    mm.SetBranch(id, &boltbr::TargetBolt);
  mm.SetBranch(SKILL_MOONSHOCK, &boltbr::MoonShock);
  mm.SetBranch(SKILL_MOONSHOCKWAVE, &boltbr::MoonShock);
  for (std::int32_t id : {SKILL_FIRE, SKILL_SHOOTLIGHTEN, SKILL_LINEICEPALM, SKILL_WINDSHAKESKY})
    mm.SetBranch(id, &boltbr::ThreeLines);
  mm.SetBranch(SKILL_ICESTING, &boltbr::IceSting);
  mm.SetBranch(SKILL_FISTFIGHT, &boltbr::FistFight);
}

}  // namespace quarn::spell
