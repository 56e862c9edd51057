// The cast branches of the Taoist spells that burn an amulet: the frame
// spends the amulet (the spell fails without it) and then runs the spell's
// own step, after which the cast succeeds whatever the step achieved.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/BranchSteps.h"
#include "magic/spell/BuiltinBranches.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn::spell {

namespace amuletbr {

constexpr std::int32_t kRequestAmulet = 1;
constexpr std::int32_t kCharmDelay = 700;
constexpr std::int32_t kCharmStrongAmuletKind = 12;
constexpr std::int32_t kAmuletSlot = 9;  // U_BUJUK
constexpr std::int32_t kAmuletStdMode = 25;
constexpr std::int32_t kElementShapeFirst = 7, kElementShapeLast = 13;
constexpr std::int32_t kHolyShieldMaxTime = 180;
constexpr std::int32_t kStealthMinTime = 3;
constexpr std::int32_t kYYRingBuff = 100;
constexpr std::int32_t kDrainDelay = 400;
constexpr std::int32_t kDrainParryScale = 10000;
constexpr std::uint8_t kHealthSpellDrain = 23;
constexpr std::int32_t kFieldRange = 3;
constexpr std::uint32_t kStealthDelayQuick = 0, kStealthDelaySlow = 1000, kStealthDelayRefresh = 300;
constexpr std::uint8_t kDodgeEffect = 3;

// The divisors come from settings, where 0 means the term adds nothing. The quotient is cut to a
// whole number, so 45 over 10 counts as 4 steps.
std::int64_t DivOr0(std::int64_t a, std::int64_t d) { return d == 0 ? 0 : a / d; }
// RandomRange(-v, v): a draw from -v to v - 1.
std::int64_t RandomAround(std::int32_t v) { return -static_cast<std::int64_t>(v) + GameRandom(2 * v); }

std::int32_t Uses(std::int32_t id) {
  if (id == SKILL_SUPERFIRECHARM) return 3;
  if (id == SKILL_YYRING) return 10;
  return 1;
}

// The step is a template argument, so each instance is a plain function whose address fits
// SetBranch. The fail flag is raised first and lowered only after the step, so a missing manager
// or amulet leaves the cast failed, while a step that returns early still counts as a cast.
template <void (*Step)(TSpellCast&)>
void Framed(TSpellCast& c) {
  c.boSpellFail = true;
  TMagicManager* m = Mgr(c);
  std::int32_t idx = 0;
  std::uint8_t shape = 0;
  if (!m || !m->CheckAmulet(c.PlayObject, Uses(CastId(c)), kRequestAmulet, idx, shape, nullptr, 0)) return;
  // Stored before the step runs because Charm reads it to find the strong kind of amulet.
  c.iShape = shape;
  Step(c);
  c.boSpellFail = false;
}

// The element (1..7) of the worn amulet, 0 without one.
std::int32_t WornElement(TBaseObject* C) {
  ISpellPlayerSide* side = SpellPlayerSide();
  TReagentItem it;
  if (!side || !side->WornItem(C, kAmuletSlot, it)) return 0;
  // An item with no durability left, no standard record or another mode gives no element, the same
  // as an empty slot.
  if (it.wIndex <= 0 || it.nDura <= 0 || !it.boHasStd || it.StdMode != kAmuletStdMode) return 0;
  if (it.Shape < kElementShapeFirst || it.Shape > kElementShapeLast) return 0;
  // Shapes 7 to 13 become 1 to 7, which leaves 0 free to mean no element.
  return it.Shape - (kElementShapeFirst - 1);
}

const MyAbil& A(const TSpellCast& c) { return c.PlayObject->Abil(); }
std::int64_t Sc1(const TSpellCast& c) { return A(c).GetSc1(); }
std::int64_t Sc2(const TSpellCast& c) { return A(c).GetSc2(); }

// GetAttackPower over GetPower13(n) + k × lower SC, spread k × (upper − lower + 1).
std::int64_t Roll13(TSpellCast& c, std::int64_t n, std::int64_t k) {
  // With n 60, k 5 and SC 10 to 20 the base is GetPower13(60) + 50 and the spread 55. The 1 is
  // inside the product, so equal SC bounds still leave a spread of k.
  return FormulaOrRoll(c, GetPower13(n, c.UserMagic) + k * Sc1(c), k * (Sc2(c) - Sc1(c) + 1));
}

// 13, 124.
void Charm(TSpellCast& c) {
  // Each early return below leaves the amulet spent and the cast successful, but without a hit or
  // training.
  if (!LineOfFire(c)) return;
  TBaseObject* T = c.TargeTBaseObject;
  if (!Live(T) || !c.PlayObject->IsProperTarget(T)) return;
  if (Dodged(c, T) || !NearAimed(c, T)) return;
  const std::int32_t id = CastId(c), L = CastLevel(c);
  c.nDelay = CastHitDelay(c, T, kCharmDelay);
  std::int64_t power = StdPower(c, true);
  // nAmuletPower is a percentage and the cast drops the fraction: 55 at 150 gives 82. The setting
  // bonuses below work on this scaled value, so moving the line would change their result.
  power = static_cast<std::int64_t>(static_cast<double>(power) / 100.0 * combat::Cfg().nAmuletPower);
  if (ConfiguredAbove0(id)) {
    power = LevelBonus(power, id, L);
    // The kind bonus needs both the strong amulet and a target that is not a player, and comes on
    // top of the level bonus.
    if (c.iShape == kCharmStrongAmuletKind && !IsPlayerRace(T)) power = KindBonus(power, id, T);
  }
  c.nPower = power;
  DelayedHit(c, c.nDelay);
  RaceTrain(c);
}

// Time and power of the fields 14, 15 and 94.
void FieldRoll(TSpellCast& c, std::int64_t& time, std::int64_t& power) {
  const std::int32_t id = CastId(c), L = CastLevel(c);
  const std::int64_t level = Level(c.PlayObject);
  // Without settings only TIGERPOWER has a power of its own, level 50 giving 7; the other fields
  // get 0 and differ by their time.
  if (!ConfiguredAbove0(id)) {
    time = Roll13(c, 60, 5);
    power = id == SKILL_TIGERPOWER ? level / 7 : 0;
    return;
  }
  time = S(id, 1, L);
  power = S(id, 2, L);
  // Setting 9 holds pairs of a divisor and a factor. With upper SC 45, divisor 10 and factor 3 the
  // time grows by 4 × 3 = 12.
  if (S(id, 9, 2) > 0) time += DivOr0(Sc2(c), S(id, 9, 1)) * S(id, 9, 2);
  // The random part is a percentage of the time with its SC bonus included: 100 with a draw of 15
  // becomes 115.
  time += combat::SatMul(time, GameRandom(S(id, 9, 7))) / 100;
  if (S(id, 9, 4) > 0) power += DivOr0(Sc2(c), S(id, 9, 3)) * S(id, 9, 4);
  // DEJIWONHO is gated by the divisor and the other fields by the factor, so for those the divisor
  // may still be 0 here and DivOr0 drops the term.
  const bool levelTerm = id == SKILL_DEJIWONHO ? S(id, 9, 5) > 0 : S(id, 9, 6) > 0;
  if (levelTerm) power += DivOr0(level, S(id, 9, 5)) * S(id, 9, 6);
}

// The kind tells the callers apart: 0 Dejiwonho, 1 Hangmajinbub, 2 MagShock, 3 TigerPower. Time
// and power are narrowed to 32 bits for the call, while nPower keeps the wide value. The cast
// trains only when the call reports a count above 0.
void MakeField(TSpellCast& c, std::int32_t range, std::int64_t time, std::uint8_t kind, std::int32_t element,
               std::int32_t add, std::int64_t power) {
  c.nPower = power;
  if (c.PlayObject->MagMakeDefenceArea(c.nTargetX, c.nTargetY, range, static_cast<std::int32_t>(time), kind, element,
                                       add, static_cast<std::int32_t>(power)) > 0)
    c.boTrain = true;
}

const TMagic& Def(const TSpellCast& c) { return *c.UserMagic->MagicInfo; }

void Dejiwonho(TSpellCast& c) {
  std::int64_t time = 0, power = 0;
  FieldRoll(c, time, power);
  MakeField(c, Def(c).GetActRange(kFieldRange), time, 0, 0, 0, power);
}

void Hangmajinbub(TSpellCast& c) {
  std::int64_t time = 0, power = 0;
  FieldRoll(c, time, power);
  const std::int32_t L = CastLevel(c);
  const std::int32_t add = ConfiguredAbove0(SKILL_HANGMAJINBUB) ? S(SKILL_HANGMAJINBUB, 3, L) : L < 2 ? 1 : L < 4 ? 2 : 0;
  const std::int32_t element = WornElement(c.PlayObject);
  c.nMode = element;
  MakeField(c, Def(c).GetActRange(kFieldRange), time, 1, element, add, power);
}

void TigerPower(TSpellCast& c) {
  std::int64_t time = 0, power = 0;
  FieldRoll(c, time, power);
  MakeField(c, Def(c).GetActRange(kFieldRange), time, 3, 0, 0, power);
}

// 89.
void MagShock(TSpellCast& c) {
  const std::int32_t id = SKILL_MAGSHOCKR, L = CastLevel(c);
  const std::int64_t level = Level(c.PlayObject);
  std::int32_t range = Def(c).GetActRange(kFieldRange);
  // Entry 1 of setting 6 alone switches this spell to its settings, not ConfiguredAbove0 as in
  // FieldRoll.
  const bool custom = S(id, 6, 1) == 1;
  std::int64_t time = 0, power = 0, bonus = 0;
  if (custom) {
    double rate = 1.0;
    // A value of 10 draws -10 to 9, so the rate runs from 0.90 to 1.09.
    if (const std::int32_t v = S(id, 5, 10); v > 0) rate = 1.0 + static_cast<double>(RandomAround(v)) / 100.0;
    // In setting 5 a divisor at entry 0 to 4 has its factor five entries further on. Upper SC 40
    // with divisor 15 and factor 2 adds 4 to the time, before the rate is applied.
    const std::int64_t timeBonus = S(id, 5, 0) > 0 ? DivOr0(Sc2(c), S(id, 5, 0)) * S(id, 5, 5) : 0;
    time = combat::Round(static_cast<double>(S(id, 1, L) + timeBonus) * rate);
    // The setting replaces the default range only when it is above 0.
    if (const std::int32_t r = S(id, 4, L); r > 0) range = Def(c).GetActRange(r);
    if (S(id, 5, 1) > 0) bonus = DivOr0(Sc2(c), S(id, 5, 1)) * S(id, 5, 6);
    if (S(id, 5, 2) > 0) bonus += DivOr0(level, S(id, 5, 2)) * S(id, 5, 7);
    power = S(id, 2, L) + bonus;
  } else {
    time = Roll13(c, 60, 5);
    power = level / 7;
  }
  const std::int32_t element = WornElement(c.PlayObject);
  if (element != 0) {
    // The bonus of the plain case is already inside power. Left in place, it would be added to the
    // elemental power as well whenever entry 3 is 0.
    bonus = 0;
    if (custom) {
      // The elemental power replaces the plain one instead of adding to it. Without settings an
      // element changes only the mode, and power stays at level / 7.
      power = S(id, 3, L);
      if (S(id, 5, 3) > 0) bonus = DivOr0(Sc2(c), S(id, 5, 3)) * S(id, 5, 8);
      if (S(id, 5, 4) > 0) bonus += DivOr0(level, S(id, 5, 4)) * S(id, 5, 9);
    }
    power += bonus;
  }
  c.nMode = element;
  MakeField(c, range, time, 2, element, 0, power);
}

// 16: the holding curtain.
void HolyShield(TSpellCast& c) {
  const std::int32_t id = SKILL_HOLYSHIELD, L = CastLevel(c);
  std::int64_t time = 0;
  if (!ConfiguredAbove0(id)) {
    const TCastRolls r{c.PlayObject, c.UserMagic, c.nPower};
    // The cap of 180 applies to the built-in time only; a configured time is used as it comes out.
    time = std::min<std::int64_t>(kHolyShieldMaxTime, r.GetPower13(20) + r.GetRPow(Sc1(c), Sc2(c)));
  } else {
    time = S(id, 1, L);
    if (S(id, 9, 2) > 0) time += DivOr0(Sc2(c), S(id, 9, 1)) * S(id, 9, 2);
    std::int64_t d = GameRandom(S(id, 9, 3));
    // The second draw picks the sign, so with entry 3 at 20 the change lies between -19 and 19
    // percent: a time of 100 with a draw of 15 ends at 115 or 85.
    if (GameRandom(2) == 0) d = -d;
    time += combat::SatMul(time, d) / 100;
  }
  TMagicManager* m = Mgr(c);
  // A curtain that was not made tells the caster and skips training, yet the frame still counts
  // the cast as done.
  if (!m || m->MagMakeHolyCurtain(c.PlayObject, time, c.nTargetX, c.nTargetY) < 1) {
    TellSpellFailed(c.PlayObject);
    return;
  }
  c.boTrain = true;
  TellCaster(c.PlayObject, "困魔咒持续" + std::to_string(time) + "秒！");
}

// 121: stealth.
void NbCloak(TSpellCast& c) {
  const std::int32_t id = SKILL_NBCLOAK, L = CastLevel(c);
  TBaseObject* C = c.PlayObject;
  std::int64_t time = 0;
  if (S(id, 3, 0) == 1) {
    time = S(id, 1, L);
    // The divisor is checked here, so a plain division is enough.
    if (S(id, 2, 0) > 0) time += Sc2(c) / S(id, 2, 0);
    if (const std::int32_t v = S(id, 2, 2); v > 0)
      time += combat::Round(static_cast<double>(RandomAround(v)) / 100.0 * static_cast<double>(time));
  } else {
    time = Roll13(c, 30, 3);
    // The roll is cut to an eighth with a floor of 3: 80 gives 10, and 16 would give 2 but becomes
    // 3.
    time = std::max<std::int64_t>(kStealthMinTime, combat::Round(static_cast<double>(time) / 8.0));
  }
  C->Msg().SendRefMsg(RM_TURN, C->m_btDirection, C->m_nCurrX, C->m_nCurrY, 0, "RM_TURN#101");
  const bool quick = S(id, 3, 2) == 1;
  // Marks the stealth as pending and queues the message that carries the time. The quick setting
  // sets the delay to 0 whichever slow delay the caller passes.
  const auto disappear = [&](std::uint32_t slow) {
    C->m_wDelayTransparent = 1;
    C->Msg().SendDelayMsg(C, RM_DISAPPEARDELAY, 1, 1, 1, 1, "True", quick ? kStealthDelayQuick : slow,
                          static_cast<std::int32_t>(time));
  };
  if (S(id, 2, 4) == 1) {
    disappear(kStealthDelaySlow);
  } else {
    TStatusTempInfo& temp = C->m_wStatusTempTimeArr[1];
    // A caster who is already hidden gets no new message: the status time drops to 1 and a running
    // timed entry is set to expire now. Only a caster who is not hidden starts a new stealth here.
    if (C->m_wStatusTimeArr[STATE_TRANSPARENT] > 0 || (C->m_boHideModeEX && temp.nTime > 0)) {
      C->m_wStatusTimeArr[STATE_TRANSPARENT] = 1;
      if (temp.nTime > 0) temp.nTime = static_cast<std::int64_t>(GetTickCount64());
    } else {
      disappear(kStealthDelayRefresh);
    }
  }
  c.nPower = time;
  c.boTrain = true;
}

// 122: ten uses of amulet.
void YYRing(TSpellCast& c) {
  const std::int32_t id = SKILL_YYRING, L = CastLevel(c);
  TBaseObject* C = c.PlayObject;
  std::int64_t power = 0, value = 0, extra = 0;
  if (Configured(id)) {
    // The divisor has no check of its own, so DivOr0 is what lets an unset entry 1 pass.
    power = S(id, 1, L) + DivOr0(Sc2(c), S(id, 9, 1)) * S(id, 9, 2);
    power += combat::Round(static_cast<double>(power) * GameRandom(S(id, 9, 3)) / 100.0);
    value = S(id, 2, L);
    // Entry 4 of setting 9 above 0 switches the extra parameter off.
    extra = S(id, 9, 4) > 0 ? 0 : S(id, 3, L);
  } else {
    power = FormulaOrRoll(c, GetPower13(60, c.UserMagic) + 10 * Sc1(c), Sc2(c) - Sc1(c) + 1);
    // Level 0 gives 10 and level 3 gives 40.
    value = (L + 1) * 10;
  }
  TStatusTempInfo& temp = C->m_wStatusTempTimeArr[0];
  // The entry holds an expiry in milliseconds of the tick count, so a power of 60 ends 60000 ms
  // from now. AddBuff below takes the same power unscaled.
  temp.nTime = static_cast<std::int64_t>(GetTickCount64()) + combat::SatMul(power, 1000);
  temp.nValue = value;
  temp.nCusParam1 = static_cast<std::int32_t>(extra);
  if (ICreatureBuff* b = C->Buff()) b->AddBuff(kYYRingBuff, power);
  c.nPower = power;
  c.boTrain = true;
}

// 120: purification.
void CloudSilence(TSpellCast& c) {
  const std::int32_t id = SKILL_CLOUDSILENCE, L = CastLevel(c);
  TBaseObject* C = c.PlayObject;
  TBaseObject* T = c.TargeTBaseObject;
  // With no live target the caster purifies himself, and the aimed cell moves along so that target
  // and coordinates agree.
  if (!Live(T)) {
    T = C;
    c.TargeTBaseObject = C;
    c.nTargetX = C->m_nCurrX;
    c.nTargetY = C->m_nCurrY;
  }
  const bool self = T == C;
  if (!T->CheckPlayer() || !(self || C->IsProperTarget(T))) return;
  const bool custom = S(id, 4, 0) == 1, levelRule = S(id, 4, 4) == 1, rebirthRule = S(id, 4, 5) == 1;
  const std::int32_t cr = ReLevel(C), tr = ReLevel(T);
  const std::int32_t cl = C->Abil().m_WAbil.Level, tl = T->Abil().m_WAbil.Level;
  if (!self) {
    // The two rules refuse outright: a target of higher ReLevel, or one of equal ReLevel whose
    // level lead reaches entry 2.
    if (rebirthRule && tr > cr) return;
    if (levelRule && tr == cr && tl - cl >= S(id, 4, 2)) return;
  }
  // The draw of 0 to 89 must beat this gate. Equal levels or a lower target give -1 or less and
  // always pass, a target 5 levels up gives 44 and passes half the draws, and 10 levels up gives
  // 89 and never passes.
  std::int64_t gate = static_cast<std::int64_t>(tl - cl) * 9 - 1;
  std::int64_t customChance = 100;
  if (!self && custom) {
    // No draw beats 91; custom casts pass through the `|| custom` below and are decided by
    // customChance alone.
    gate = 91;
    customChance = S(id, 1, L);
    // A target of higher ReLevel costs setting 3 per step, and at equal ReLevel a target not below
    // the caster costs setting 2 per level: 80 with 3 levels at 5 each leaves 65. A stronger
    // caster keeps the full chance.
    if (tr != cr && !(cr > tr))
      customChance = std::max<std::int64_t>(0, customChance - (rebirthRule ? 0 : (tr - cr) * S(id, 3, L)));
    else if (tr == cr && !(cl > tl))
      customChance = std::max<std::int64_t>(0, customChance - (levelRule ? 0 : (tl - cl) * S(id, 2, L)));
  }
  if (!(GameRandom(90) > gate || custom)) return;
  // Built-in chances are 50 at level 0, 60 at 1, 75 at 2 and 100 or more from 3 on. The test for 6
  // also keeps the divisor from reaching 0.
  const std::int64_t chance = custom ? customChance : L < 6 ? combat::Round(3.0 / (6 - L) * 100.0) : 100;
  if (GameRandom(100) > chance) return;
  if (self && combat::Cfg().bYJSCheced) {
    // Both calls run before their results are joined; written inside the `||`, a success of the
    // first would skip the second.
    const bool a = T->DetoxificationInterface({0, 1, 3, 4, 5, 6, 7, 18, 14});
    const bool b = T->DetoxificationInterfaceEX({2, 4, 3, 5});
    if (a || b) c.boTrain = true;
    TellCaster(C, "清除了所有负面BUFF效果");
  } else {
    const bool a = T->DetoxificationInterface({0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 18, 14});
    const bool b = T->DetoxificationInterfaceEX({0, 2, 1, 4, 3, 5});
    if (a || b) c.boTrain = true;
    // 1 is the mark NbCloak sets when it queues its disappearance, so a purified target does not
    // stay in that pending state.
    if (T->m_wDelayTransparent == 1) T->m_wDelayTransparent = 2;
    TellCaster(C, self ? std::string("清除了所有BUFF效果") : "清除了『" + T->m_sCharName + "』所有BUFF效果");
  }
  // Reached only after a successful purification of another player; self-casts and refused casts
  // set no flag.
  if (!self && C->m_wRaceServer == 0 && T->m_wRaceServer == 0) T->SetPKFlag(C);
}

// 154: an ability field.
void AbilityField(TSpellCast& c) {
  // The SC difference is narrowed to 16 bits before the 1 is added, so it keeps its value up to
  // 32767.
  const std::int64_t spread = static_cast<std::int16_t>(Sc2(c) - Sc1(c)) + 1;
  const std::int64_t power = FormulaOrRoll(c, GetPower13(20, c.UserMagic) + 2 * Sc1(c), spread);
  c.nPower = power;
  if (c.PlayObject->MagMakeAbilityArea(c.nTargetX, c.nTargetY, Def(c).GetActRange(kFieldRange),
                                       static_cast<std::int32_t>(power), 0) > 0)
    c.boTrain = true;
}

// 1057: the life-draining strike.
void DrainStrike(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  TBaseObject* T = c.TargeTBaseObject;
  if (!Live(T) || !C->IsProperTarget(T)) return;
  // The parry is a share of 10000: 2500 turns away a quarter of the strikes.
  if (GameRandom(kDrainParryScale) < T->Abil().MagicParry(kDrainParryScale)) {
    // One effect is sent, through the caster if he is a player and otherwise through a player
    // target; both name the target.
    if (C->CheckPlayer())
      C->SendAttackEff(kDodgeEffect, T->m_sUserID, 0);
    else if (T->CheckPlayer())
      T->SendAttackEff(kDodgeEffect, T->m_sUserID, 0);
    return;
  }
  if (!NearAimed(c, T)) return;
  c.nPower = StdPower(c, true);
  DelayedHit(c, kDrainDelay);
  RaceTrain(c);
  MyAbil& a = C->Abil();
  if (a.GetHP() < a.GetMaxHP()) {
    // The base is at most a third of the maximum HP, and the heal at most the HP missing. A power
    // of 900 with 1500 maximum HP counts as 500, a rate of 20 makes it 100, and a caster missing
    // 60 gets 60.
    const std::int64_t m = std::min<std::int64_t>(c.nPower, a.GetMaxHP() / 3);
    const std::int64_t heal =
        std::min<std::int64_t>(combat::Round(static_cast<double>(m) * combat::Cfg().nMagSuckHpRate / 100.0),
                               a.GetMaxHP() - a.GetHP());
    a.SetHp(a.GetHP() + heal);
    C->HealthSpellChanged(kHealthSpellDrain, heal, 1);
    // Must stay behind DelayedHit and RaceTrain, which run with the strike power in nPower;
    // afterwards it reports the heal.
    c.nPower = heal;
  }
}

// 123: the cast trains exactly when a pet took the transfer.
void FlowerJade(TSpellCast& c) {
  // The manager needs no check here because the frame has already returned when there is none.
  if (Mgr(c)->FlowerTranJade(c.PlayObject, c.TargeTBaseObject, c.UserMagic)) c.boTrain = true;
}

}  // namespace amuletbr

// Every step is registered inside Framed; registered bare it would run without spending an amulet.
// One step can serve several ids, as Charm does, because it asks CastId which spell is running.
void InstallAmuletBranches(TMagicManager& mm) {
  using namespace amuletbr;
  mm.SetBranch(SKILL_FIRECHARM, &Framed<&Charm>);
  mm.SetBranch(SKILL_SUPERFIRECHARM, &Framed<&Charm>);
  mm.SetBranch(SKILL_HANGMAJINBUB, &Framed<&Hangmajinbub>);
  mm.SetBranch(SKILL_DEJIWONHO, &Framed<&Dejiwonho>);
  mm.SetBranch(SKILL_TIGERPOWER, &Framed<&TigerPower>);
  mm.SetBranch(SKILL_MAGSHOCKR, &Framed<&MagShock>);
  mm.SetBranch(SKILL_HOLYSHIELD, &Framed<&HolyShield>);
  mm.SetBranch(SKILL_NBCLOAK, &Framed<&NbCloak>);
  mm.SetBranch(SKILL_YYRING, &Framed<&YYRing>);
  mm.SetBranch(SKILL_CLOUDSILENCE, &Framed<&CloudSilence>);
  mm.SetBranch(SKILL_38, &Framed<&AbilityField>);
  mm.SetBranch(1057, &Framed<&DrainStrike>);
  mm.SetBranch(SKILL_FLOWERTRANJADE, &Framed<&FlowerJade>);
}

}  // namespace quarn::spell
