// The cast branches of the area spells: blasts, strikes, the fire rain and
// the fire and wind fields. Each trains on a true or positive answer.
#include "foundation/records/MagicRecords.h"
#include "magic/spell/BranchSteps.h"
#include "magic/spell/BuiltinBranches.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn::spell {

namespace areabr {

// A setting that serves as a divisor: 0 makes the term 0.
std::int64_t DivOr0(std::int64_t a, std::int64_t d) { return d == 0 ? 0 : a / d; }

// time moved by trunc(time × a / 100), down on Random(2) = 0, else up.
std::int64_t Jitter(std::int64_t time, std::int32_t a) {
  // The share is cut to a whole number before the roll: time 37 with a = 10 gives d = 3, so the
  // result is 34 or 40. A time too short to yield 1 stays as it was.
  const std::int64_t d = combat::SatMul(time, a) / 100;
  return GameRandom(2) == 0 ? time - d : time + d;
}

// With settings present, the burn time comes from the settings and a bonus on the caster's upper
// MC; without them it is rolled from the cast. Power takes the level bonus only in the first case.
void EarthFire(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  const std::int32_t L = CastLevel(c);
  const MyAbil& a = C->Abil();
  std::int64_t power = StdPower(c, false), time = 0;
  if (Configured(SKILL_EARTHFIRE)) {
    power = LevelBonus(power, SKILL_EARTHFIRE, L);
    time = S(SKILL_EARTHFIRE, 2, L);
    // The division is done first, so the bonus grows in whole steps: MC 50 with a divisor of 20
    // counts as 2 steps. A divisor of 0 or less skips the term, which also keeps the division
    // legal.
    if (const std::int32_t r = S(SKILL_EARTHFIRE, 9, 1); r > 0) time += (a.GetMc2() / r) * S(SKILL_EARTHFIRE, 9, 2);
    // Runs after the MC bonus, so the random shift scales with the lengthened time.
    if (const std::int32_t j = S(SKILL_EARTHFIRE, 9, 3); j > 0) time = Jitter(time, j);
    c.nPower = power;
  } else {
    // Stored before the rolls are built, since TCastRolls is given c.nPower.
    c.nPower = power;
    const TCastRolls r{C, c.UserMagic, c.nPower};
    time = r.GetPower(10) + combat::Round(static_cast<double>(r.GetRPow(a.GetMc1(), a.GetMc2())) / 3.0);
  }
  TMagicManager* m = Mgr(c);
  // A count of 0 gives no training. The last argument is true only when the setting is exactly 1.
  if (m && m->MagMakeFireCross(C, power, time, c.nTargetX, c.nTargetY, S(SKILL_EARTHFIRE, 9, 5) == 1) > 0)
    c.boTrain = true;
}

// Common ending of the blasts that strike the aimed cell. The power is stored in the cast even
// when there is no manager to carry out the blast.
void Explosion(TSpellCast& c, std::int64_t power, std::int32_t range) {
  c.nPower = power;
  if (TMagicManager* m = Mgr(c); m && m->MagBigExplosion(c.PlayObject, power, c.nTargetX, c.nTargetY, range, c.UserMagic))
    c.boTrain = true;
}

const TMagic& Def(const TSpellCast& c) { return *c.UserMagic->MagicInfo; }

void FireBoom(TSpellCast& c) {
  std::int64_t power = StdPower(c, false);
  std::int32_t range = 0;
  if (Configured(SKILL_FIREBOOM)) {
    power = LevelBonus(power, SKILL_FIREBOOM, CastLevel(c));
    // The configured range replaces the one from the magic's definition; the two are not added.
    range = S(SKILL_FIREBOOM, 2, CastLevel(c));
  } else {
    range = Def(c).GetActRange(combat::Cfg().nFireBoomRage);
  }
  Explosion(c, power, range);
}

// boEBQrn2Mode picks between two spells: off, a blast at the aimed cell through Explosion; on,
// MagElecBlizzard, which is not given the aimed cell.
void LightFlower(TSpellCast& c) {
  const std::int32_t id = SKILL_LIGHTFLOWER, L = CastLevel(c);
  std::int32_t range = Def(c).GetActRange(combat::Cfg().nElecBlizzardRange);
  std::int64_t power = StdPower(c, false);
  TBaseObject* T = c.TargeTBaseObject;
  const bool configured = Configured(id);
  if (configured) {
    // Power 200 with a setting of 15 gives 200 + 3000 / 100 = 230.
    power = combat::SatAdd(power, combat::SatMul(power, S(id, 1, L)) / 100);
    range = S(id, 2, L);
  }
  if (!combat::Cfg().boEBQrn2Mode) {
    // The kind of the one aimed creature sets the power for the whole blast. Players and casts
    // without a live target get no kind bonus.
    if (configured && Live(T) && !IsPlayerRace(T)) power = KindBonus(power, id, T);
    Explosion(c, power, range);
    return;
  }
  if (configured) {
    // The && binds before the ?:, so a missing target falls to S(id, 9, 1) and T is not read.
    // Unlike the mode above, players count here too.
    const std::int32_t pct = Live(T) && T->m_btLifeAttrib == 1 ? S(id, 9, 2) : S(id, 9, 1);
    power = AddPercent(power, pct);
  }
  c.nPower = power;
  if (TMagicManager* m = Mgr(c); m && m->MagElecBlizzard(c.PlayObject, power, c.UserMagic, range)) c.boTrain = true;
}

void SnowWind(TSpellCast& c) {
  std::int64_t power = StdPower(c, false);
  std::int32_t range = 0;
  if (Configured(SKILL_SNOWWIND)) {
    power = LevelBonus(power, SKILL_SNOWWIND, CastLevel(c));
    range = S(SKILL_SNOWWIND, 2, CastLevel(c));
  } else {
    // The division is done in floating point, so nothing is lost before the multiplication: 80
    // with a setting of 150 gives 120.
    power = combat::Round(static_cast<double>(power) / 100.0 * combat::Cfg().nSnowWindPower);
    range = Def(c).GetActRange(combat::Cfg().nSnowWindRange);
  }
  Explosion(c, power, range);
}

// Uses the same configured radius as FireBoom but has no per-level settings.
void Blast47(TSpellCast& c) { Explosion(c, StdPower(c, false), Def(c).GetActRange(combat::Cfg().nFireBoomRage)); }

void Tornado(TSpellCast& c) {
  std::int64_t power = StdPower(c, false);
  std::int32_t range = Def(c).GetActRange(1);
  if (Configured(SKILL_TORNADO)) {
    power = LevelBonus(power, SKILL_TORNADO, CastLevel(c));
    range = S(SKILL_TORNADO, 2, CastLevel(c));
  }
  Explosion(c, power, range);
}

void JuFengPo(TSpellCast& c) {
  // The true argument rolls from SC instead of MC.
  c.nPower = StdPower(c, true);
  TMagicManager* m = Mgr(c);
  if (m && m->MagJuFengPo(c.PlayObject, c.UserMagic, c.nPower, c.nTargetX, c.nTargetY,
                          Def(c).GetActRange(combat::Cfg().nSnowWindRange)))
    c.boTrain = true;
}

// No level bonus is added here: MagGodLightening applies its own settings to power and range, so
// adding it here would count it twice.
void GodLightening(TSpellCast& c) {
  c.nPower = StdPower(c, false);
  TMagicManager* m = Mgr(c);
  if (m && m->MagGodLightening(c.PlayObject, c.nPower, c.nTargetX, c.nTargetY, Def(c).GetActRange(4), c.UserMagic))
    c.boTrain = true;
}

void FireRain(TSpellCast& c) {
  c.nPower = StdPower(c, false);
  TMagicManager* m = Mgr(c);
  if (m && m->MagFireRain(c.PlayObject, c.nPower, c.nTargetX, c.nTargetY, c.UserMagic, c.sTargetlst))
    c.boTrain = true;
}

void EarthWind(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  const std::int32_t id = SKILL_EARTHWIND, L = CastLevel(c);
  const MyAbil& a = C->Abil();
  // Must precede StdPower, which passes c.leup to both the formula and the roll. A setting of 25
  // becomes 0.25.
  c.leup = S(id, 5, L) / 100.0;
  const std::int64_t power = StdPower(c, false);
  c.nPower = power;
  const TCastRolls r{C, c.UserMagic, c.nPower};
  // S(id, 2, L) caps only this base; the bonuses below may go past it. Parts of 12 and 21 give 12
  // + 10 = 22, and a cap of 20 makes it 20.
  std::int64_t time = std::min<std::int64_t>(r.GetPower(10) + (r.GetRPow(a.GetMc1(), a.GetMc2()) >> 1), S(id, 2, L));
  // Whole steps again: level 45 with d = 10 and b = 3 adds 4 × 3 = 12.
  if (const std::int32_t d = S(id, 6, 3), b = S(id, 6, 4); d > 0 && b > 0) time += (Level(C) / d) * b;
  if (const std::int32_t d = S(id, 6, 5), b = S(id, 6, 6); d > 0 && b > 0) time += DivOr0(a.GetMc2(), d) * b;
  if (const std::int32_t j = S(id, 6, 7); j > 0) time = Jitter(time, j);
  TMagicManager* m = Mgr(c);
  if (m && m->MagMakeWindCross(C, power, time, c.nTargetX, c.nTargetY, L) > 0) c.boTrain = true;
}

}  // namespace areabr

// The branches are plain functions without state of their own, so what belongs to a cast travels
// in its TSpellCast.
void InstallAreaBranches(TMagicManager& mm) {
  mm.SetBranch(SKILL_EARTHFIRE, &areabr::EarthFire);
  mm.SetBranch(SKILL_FIREBOOM, &areabr::FireBoom);
  mm.SetBranch(SKILL_LIGHTFLOWER, &areabr::LightFlower);
  mm.SetBranch(SKILL_SNOWWIND, &areabr::SnowWind);
  mm.SetBranch(47, &areabr::Blast47);
  mm.SetBranch(SKILL_TORNADO, &areabr::Tornado);
  mm.SetBranch(52, &areabr::JuFengPo);
  mm.SetBranch(SKILL_GODLIGHTENING, &areabr::GodLightening);
  mm.SetBranch(SKILL_FIRERAIN, &areabr::FireRain);
  mm.SetBranch(SKILL_EARTHWIND, &areabr::EarthWind);
}

}  // namespace quarn::spell
