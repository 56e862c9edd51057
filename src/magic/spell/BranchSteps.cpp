/*
 * Supplies the steps that the spell branches share: working out power, adding configured
 * percentages, testing for dodge and line of fire, and queuing the hit. State passes between the
 * steps in the TSpellCast: a branch stores its final power in c.nPower and then calls DelayedHit,
 * which sends that value with the aimed cell and the target. SpecialEffects reads the same fields,
 * so it too needs the power stored first. LineOfFire clears the cast's target when it refuses,
 * while Dodged leaves that to its caller.
 */
#include "magic/spell/BranchSteps.h"

#include "foundation/Clock.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn::spell {

namespace branchsteps {

constexpr std::uint8_t kDodgeEffect = 3;
constexpr std::int32_t kDelayMagicSize = 2;
constexpr const char* kSpellFailedText = "技能释放失败！";

}  // namespace branchsteps

// For callers that bring their own base and spread; a formula for the spell overrides both.
std::int64_t FormulaOrRoll(TSpellCast& c, std::int64_t base, std::int64_t spread) {
  std::int64_t p = 0;
  if (GetFMPower(c.PlayObject, c.UserMagic, p, c.leup)) return p;
  return c.PlayObject->GetAttackPower(base, spread, c.leup, McType(c.UserMagic));
}

std::int64_t StdPower(TSpellCast& c, bool sc) {
  std::int64_t p = 0;
  if (GetFMPower(c.PlayObject, c.UserMagic, p, c.leup)) return p;
  const MyAbil& a = c.PlayObject->Abil();
  const std::int64_t lo = sc ? a.GetSc1() : a.GetMc1();
  const std::int64_t hi = sc ? a.GetSc2() : a.GetMc2();
  const TCastRolls r{c.PlayObject, c.UserMagic, c.nPower};
  // The + 1 makes the spread count both ends: 10 to 20 is 11 values.
  return c.PlayObject->GetAttackPower(r.GetPower(r.MPow()) + lo, hi - lo + 1, c.leup, McType(c.UserMagic));
}

std::int64_t LevelBonus(std::int64_t power, std::int32_t id, std::int32_t L) {
  return AddPercent(power, S(id, 1, L));
}

// Reads T unchecked, so callers test Live first.
std::int64_t KindBonus(std::int64_t power, std::int32_t id, const TBaseObject* T) {
  const std::int32_t pct = T->m_btLifeAttrib == 1 ? S(id, 9, 2) : S(id, 9, 1);
  return AddPercent(power, pct);
}

void ShowDodge(TSpellCast& c, TBaseObject* T) {
  c.PlayObject->SendAttackEff(branchsteps::kDodgeEffect, T->m_sUserID, 0);
}

bool Dodged(TSpellCast& c, TBaseObject* T) {
  if (GameRandom(10) >= T->Abil().MagicParry(10)) return false;
  ShowDodge(c, T);
  return true;
}

bool LineOfFire(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  // A reference, so setting it to null below clears the target in the cast itself.
  TBaseObject*& T = c.TargeTBaseObject;
  if (C->MagCanHitTarget(C->m_nCurrX, C->m_nCurrY, T)) return true;
  if (Live(T)) C->Msg().SendDefMessage(static_cast<std::uint16_t>(SM_MAGICFAIL), 0, 0, 0, 0, T->m_sUserID);
  T = nullptr;
  return false;
}

void DelayedHit(TSpellCast& c, std::int32_t nDelay) {
  TBaseObject* C = c.PlayObject;
  // the aimed cell as a sign-extended 32-bit word
  const std::int64_t cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(Cell(c.nTargetX, c.nTargetY)));
  // The delay is raised to at least 0 before the unsigned cast, which would turn a negative one
  // into a huge wait.
  C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, c.nPower, cell, branchsteps::kDelayMagicSize, CretArg(c.TargeTBaseObject),
                        "", static_cast<std::uint32_t>(std::max(0, nDelay)), C->m_btCurrSkillId);
}

void SpecialEffects(TSpellCast& c) {
  TBaseObject* C = c.PlayObject;
  TBaseObject* T = c.TargeTBaseObject;
  TMagicManager* m = Mgr(c);
  if (c.nPower <= 0 || !Live(T) || !m || !m->CanDoSpEffect(C, c.UserMagic, 0)) return;
  const double now = UnixToLocalDateTime(GetUnixTime());
  const MyAbil& a = C->Abil();
  // An effect is counted on the target when the caster has it and the caster's m_NextTime for that
  // slot has passed. The three slots are independent, so one hit can raise all of them.
  if ((C->m_boParalysis || a.m_btParalysis != 0) && !(C->m_NextTime[0] > now)) ++T->m_SPEffectValues[0];
  if (a.m_btSilence != 0 && !(C->m_NextTime[1] > now)) ++T->m_SPEffectValues[1];
  if (a.m_btSettleDown != 0 && !(C->m_NextTime[2] > now)) ++T->m_SPEffectValues[2];
}

void TellCaster(TBaseObject* caster, const std::string& s, TMsgColor color) {
  // Casters without a player core get no message.
  if (IPlayerCore* p = caster->PlayerCore()) p->SysMsg(s, color, t_Hint);
}

void TellSpellFailed(TBaseObject* caster) { TellCaster(caster, branchsteps::kSpellFailedText); }

}  // namespace quarn::spell
