// The five joint attacks of a player and his hero (magic ids 61 to 65),
// called by the hero code directly: each strikes the creatures around an
// aimed cell with a power scaled by its own game setting, and answers
// whether it struck a player or a monster.
#include <vector>

#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace spell;

namespace joint {

// Computes the power of each joint attack, picks the creatures its shape covers and sends each a
// delayed strike and an effect. Mag62 and Mag64 share JobPower and Square and differ in factors,
// rate and effect; Mag61 strikes along two diagonals, while Mag63 and Mag65 take up to kMaxStruck
// targets from Around3. Where GetFMPower answers true, its value replaces the built-in roll.
// Strike sends the messages and Counts decides whether a struck creature makes the cast a success.
// DoMag60 stands apart and sends its power along a straight line.
constexpr std::int32_t kMaxStruck = 46;
constexpr std::uint32_t kEffectDelayMs = 300;
constexpr std::uint32_t kJointPoisonDelayMs = 200;
constexpr std::int32_t kJobWarrior = 0, kJobWizard = 1, kJobTaoist = 2;

struct TJointKind {
  std::int32_t nEffect;
  std::uint32_t dwDelay;
};

void Frame(TBaseObject* C, const TUserMagic* um) { C->m_btCurrSkillId = C->m_nLastSkillId = um->wMagIdx; }

double RateOf(std::int32_t id) {
  const TGameConfig& c = combat::Cfg();
  switch (id) {
    case 61: return c.nSkillTWPowerRate;
    case 62: return c.nSkillZWPowerRate;
    case 63: return c.nSkillTTPowerRate;
    case 64: return c.nSkillZTPowerRate;
    // Id 65 has no case of its own and gets its rate here, as would an unlisted id.
    default: return c.nSkillZZPowerRate;
  }
}

// round(standard roll over (a1, a2) × f / 100 × rate).
std::int64_t Roll(TBaseObject* C, const TUserMagic* um, std::int64_t a1, std::int64_t a2, double f, double rate) {
  const std::int64_t p = C->GetAttackPower(GetPower(C, MPow(um, 0), um) + a1, a2 - a1 + 1, 1.0, 0);
  // The factor is divided by 100, so with a rate of 100 it acts as a plain multiplier: a roll of
  // 1000 with f = 3.59 gives 3590.
  return combat::Round(static_cast<double>(p) * f / 100.0 * rate);
}

double Leup(TBaseObject* C, const TUserMagic* um) {
  IPlayerCore* p = C->PlayerCore();
  // A caster without a player core gets the neutral factor 1.0.
  return p ? p->GetMagicLevelUpValue(um) : 1.0;
}

// Mag62 and Mag64: the job's roll, or the formula's power.
std::int64_t JobPower(TBaseObject* C, const TUserMagic* um, double dc, double mc, double sc, double rate) {
  std::int64_t p = 0;
  // A power from the formula is returned as it is, without the job factor or the game rate.
  if (GetFMPower(C, um, p, Leup(C, um))) return p;
  const MyAbil& a = C->Abil();
  switch (C->m_btJob) {
    case kJobWarrior: return Roll(C, um, a.GetDc1(), a.GetDc2(), dc, rate);
    case kJobWizard: return Roll(C, um, a.GetMc1(), a.GetMc2(), mc, rate);
    case kJobTaoist: return Roll(C, um, a.GetSc1(), a.GetSc2(), sc, rate);
    default: return 0;
  }
}

// Creatures with a race from 1 to 49 can be struck, but they don't make the attack report success.
bool Counts(const TBaseObject* o) { return o->m_wRaceServer == 0 || o->m_wRaceServer >= 50; }

void Strike(TBaseObject* C, TBaseObject* o, std::int64_t power, std::int64_t cell, std::int32_t tolerance,
            std::uint32_t delay, std::int32_t id, std::int32_t effect) {
  // The cell is cut to 32 bits and read as signed before it is widened again, so a cell with the
  // top bit set travels as a negative number.
  const std::int64_t packed = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell));
  // The damage message goes to the caster and names the target as an argument. The effect message
  // goes to the target, with its own fixed delay.
  C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, packed, tolerance, CretArg(o), "", delay, id);
  o->Msg().SendDelayMsg(C, RM_STRUCKEFFECT, 0, effect, 0, 0, o->m_sUserID, kEffectDelayMs, 0);
}

TBaseObject* MovingOn(TBaseObject* C, std::int32_t x, std::int32_t y) {
  return static_cast<TBaseObject*>(C->m_PEnvir->GetMovingObject(x, y, true));
}

// Mag62 and Mag64: the 5 × 5 square, falling off with the distance.
bool Square(TBaseObject* C, const TUserMagic* um, std::int32_t x, std::int32_t y, std::int64_t power,
            std::int32_t effect) {
  bool result = false;
  const std::int32_t id = um->wMagIdx;
  for (std::int32_t dx = -2; dx <= 2; ++dx)
    for (std::int32_t dy = -2; dy <= 2; ++dy) {
      TBaseObject* o = MovingOn(C, x + dx, y + dy);
      if (!Live(o) || !C->IsProperTarget(o)) continue;
      // The larger of the two offsets is the distance. A power of 1000 gives 500 on the 8 cells of
      // the inner ring and 200 on the 16 of the outer; the centre gets full power, and only there
      // does UndeadBoost apply.
      const std::int32_t d = std::max(std::abs(dx), std::abs(dy));
      std::int64_t p = power;
      if (d == 0)
        p = UndeadBoost(o, power);
      else
        p = combat::Round(static_cast<double>(power) * (d == 1 ? 0.5 : 0.2));
      // The strike names the aimed cell, not the creature's own, and the tolerance of 2 matches
      // the reach of the square.
      Strike(C, o, p, Cell(x, y), 2, 100, id, effect);
      if (Counts(o)) result = true;
    }
  return result;
}

// The creatures within 3 cells, without the dead, ghosts and the caster.
std::vector<TBaseObject*> Around3(TBaseObject* C, std::int32_t x, std::int32_t y) {
  std::vector<TBaseObject*> out;
  for (TBaseObject* o : ListAround(C, x, y, 3))
    if (Live(o) && !o->m_boDeath && !o->m_boGhost && o != C) out.push_back(o);
  return out;
}

}  // namespace joint

using namespace joint;

bool TMagicManager::Mag61(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                          std::int32_t nTargetY, TBaseObject* /*TargeTBaseObject*/) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("Mag61", false, [&] {
    TBaseObject* C = PlayObject;
    Frame(C, UserMagic);
    const double rate = RateOf(61);
    std::int64_t power = 0, d = 0;
    const MyAbil& a = C->Abil();
    IPlayerCore* pc = C->PlayerCore();
    TBaseObject* hero = pc ? pc->HeroObject() : nullptr;
    // Either partner can be the caster. A hero rolls his own DC and adds the formula's value or
    // else his live master's SC; a player takes the formula or his DC roll and adds the SC of his
    // live hero.
    if (C->CheckHero()) {
      power = Roll(C, UserMagic, a.GetDc1(), a.GetDc2(), 3.59, rate);
      if (!GetFMPower(C, UserMagic, d, 1.0) && Live(C->m_Master)) {
        const MyAbil& m = C->m_Master->Abil();
        d = C->m_Master->GetAttackPower(m.GetSc1(), m.GetSc2() - m.GetSc1(), 1.0, 0);
      }
    } else if (C->CheckPlayer() && Live(hero)) {
      if (!GetFMPower(C, UserMagic, power, Leup(C, UserMagic)))
        power = Roll(C, UserMagic, a.GetDc1(), a.GetDc2(), 3.59, rate);
      const MyAbil& h = hero->Abil();
      d = hero->GetAttackPower(h.GetSc1(), h.GetSc2() - h.GetSc1(), 1.0, 0);
    }
    // The partner's share counts half: 3590 with a share of 400 gives 3790. Without a live partner
    // or a formula value, d stays 0 for a hero.
    power += d / 2;
    bool result = false;
    // k runs along both diagonals, with sx mirroring the x offset. That makes 2 * 7 cells less the
    // doubled centre, so 13.
    for (std::int32_t k = -3; k <= 3; ++k)
      for (const std::int32_t sx : {1, -1}) {
        if (k == 0 && sx == -1) continue;  // the centre once
        TBaseObject* o = MovingOn(C, nTargetX + k * sx, nTargetY + k);
        if (!Live(o) || !C->IsProperTarget(o)) continue;
        const std::int64_t p = o->m_btLifeAttrib == 1 ? combat::Round(static_cast<double>(power) * 1.2) : power;
        Strike(C, o, p, Cell(nTargetX, nTargetY), 2, 100, 61, 6113);
        if (Counts(o)) result = true;
      }
    return result;
  });
}

bool TMagicManager::Mag62(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                          std::int32_t nTargetY, TBaseObject* /*TargeTBaseObject*/) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("Mag62", false, [&] {
    Frame(PlayObject, UserMagic);
    const std::int64_t power = JobPower(PlayObject, UserMagic, 3.58, 3.08, 3.18, RateOf(62));
    return Square(PlayObject, UserMagic, nTargetX, nTargetY, power, 6214);
  });
}

bool TMagicManager::Mag63(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                          std::int32_t nTargetY, TBaseObject* /*TargeTBaseObject*/) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("Mag63", false, [&] {
    TBaseObject* C = PlayObject;
    Frame(C, UserMagic);
    const MyAbil& a = C->Abil();
    const double rate = RateOf(63);
    const std::int32_t L = UserMagic->btLevel;
    bool result = false;
    std::int32_t n = 0;
    for (TBaseObject* o : Around3(C, nTargetX, nTargetY)) {
      if (n >= kMaxStruck) break;
      if (!C->IsProperTarget(o)) continue;
      // A higher PoisonParry widens the roll while the bar stays at 6, so the poison takes hold
      // less often. This comes before the hit test, so a creature that evades the blow can still
      // be poisoned.
      if (GameRandom(o->Abil().PoisonParry(10) + 7) <= 6) {
        const std::int64_t v = GetPower13(45, UserMagic) + 2 * GetRPow(a.GetSc1(), a.GetSc2());
        // At level 3 with v = 90 this is round(4 / 3 * 90) + 10 = 130. The second term uses
        // integer division, so below level 3 it adds nothing.
        const std::int64_t point = combat::Round((L + 1) / 3.0 * static_cast<double>(v)) + (L / 3) * 10;
        o->Msg().SendDelayMsg(C, RM_POISON, POISON_DECHEALTH, v, CretArg(C), point, "", kJointPoisonDelayMs, 0);
      }
      std::int64_t power = 0;
      if (!GetFMPower(C, UserMagic, power, Leup(C, UserMagic)))
        power = combat::Round(static_cast<double>(C->GetAttackPower(a.GetSc1(), a.GetSc2() - a.GetSc1(), 1.0, 0)) *
                              1.62 / 100.0 * rate);
      // A miss sets the power to 0, which skips both the defence step and the strike.
      if (GameRandom(o->Abil().m_btSpeedPoint) >= a.m_btHitPoint) power = 0;
      if (power > 0) {
        std::int64_t critical = 0, block = 0;
        power = o->GetHitStruckDamage(C, power, critical, block, 0);
      }
      // This second test is needed because GetHitStruckDamage replaces the power.
      if (power > 0) {
        o->StruckDamage(power, C, true, 0);
        Strike(C, o, power, CellOf(o), 1, 300, 63, 6313);
      }
      // A creature that was missed still counts, both for the result and towards kMaxStruck. One
      // that is no proper target was skipped above and uses up no place.
      if (Counts(o)) result = true;
      ++n;
    }
    return result;
  });
}

bool TMagicManager::Mag64(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                          std::int32_t nTargetY, TBaseObject* /*TargeTBaseObject*/) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("Mag64", false, [&] {
    Frame(PlayObject, UserMagic);
    const std::int64_t power = JobPower(PlayObject, UserMagic, 2.9, 3.15, 3.28, RateOf(64));
    return Square(PlayObject, UserMagic, nTargetX, nTargetY, power, 6413);
  });
}

bool TMagicManager::Mag65(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                          std::int32_t nTargetY, TBaseObject* /*TargeTBaseObject*/) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("Mag65", false, [&] {
    TBaseObject* C = PlayObject;
    Frame(C, UserMagic);
    const MyAbil& a = C->Abil();
    const double rate = RateOf(65);
    bool result = false;
    std::int32_t n = 0;
    for (TBaseObject* o : Around3(C, nTargetX, nTargetY)) {
      if (n >= kMaxStruck) break;
      if (!C->IsProperTarget(o)) continue;
      std::int64_t power = 0;
      if (!GetFMPower(C, UserMagic, power, Leup(C, UserMagic)))
        power = combat::Round(static_cast<double>(C->GetAttackPower(a.GetMc1(), a.GetMc2() - a.GetMc1(), 1.0, 0)) *
                              2.18 / 100.0 * rate);
      // The power is computed anew for each target, and UndeadBoost applies to each one, not just
      // at the centre. There is no hit test here as there is in Mag63.
      Strike(C, o, UndeadBoost(o, power), Cell(nTargetX, nTargetY), 2, 900, 65, 6513);
      if (Counts(o)) result = true;
      ++n;
    }
    return result;
  });
}

bool TMagicManager::DoMag60(TBaseObject* PlayObject, TUserMagic* UserMagic, std::uint8_t nDir) {
  if (!CastReady(PlayObject, UserMagic)) return false;
  return Guard("DoMag60", false, [&] {
    TBaseObject* C = PlayObject;
    static constexpr std::int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr std::int32_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    constexpr std::int32_t kFirst = 1, kLast = 6, kMacParam = 100;
    // The mask keeps the index inside the two tables of 8: a direction of 9 becomes 1.
    const std::int32_t d = nDir & 7;
    const MyAbil& a = C->Abil();
    std::int64_t power = 0;
    if (!GetFMPower(C, UserMagic, power, Leup(C, UserMagic)))
      power = C->GetAttackPower(GetPower(C, MPow(UserMagic, 0), UserMagic) + a.GetDc1(), a.GetDc2() - a.GetDc1() + 1,
                                Leup(C, UserMagic), McType(UserMagic));
    // The line runs from the first to the sixth cell ahead and leaves out the caster's own. Facing
    // 2 from (100, 100), it goes from (101, 100) to (106, 100).
    return C->MagPassThroughMagic(C->m_nCurrX + kDx[d] * kFirst, C->m_nCurrY + kDy[d] * kFirst,
                                  C->m_nCurrX + kDx[d] * kLast, C->m_nCurrY + kDy[d] * kLast, d, power, true,
                                  UserMagic->wMagIdx, kMacParam) > 0;
  });
}

}  // namespace quarn
