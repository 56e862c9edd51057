// Spell damage: the damage one spell hit does to the struck creature
// (GetMagStruckDamage), the element helpers, and the handler of a spell hit
// landing (OpeMAGSTRUCK): damage, warrior weapon element, StruckDamage,
// display type, announcements and hooks.
#include <algorithm>
#include <string>

#include "config/DmgNumConfig.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/Formula.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CombatSteps.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {


namespace {

// Turns one landed spell hit into damage, a shown number and script hooks. OpeMAGSTRUCK runs on
// the struck creature: it turns away a caster it may not read, gets the damage from
// GetMagStruckDamage, adds the warrior weapon element and passes the sum to StruckDamage before
// announcing it. GetMagStruckDamage works in a fixed order: defence, at most one special hit,
// element, class, shield, then percentage rates and block. Its Attack result names the special hit
// and later picks the display type. Attack flags on both creatures are cleared at the start of
// that calculation and set again by a special hit.
constexpr std::int32_t kPlainPowerSkill = 8;   // its power lands unchanged
constexpr std::int32_t kNoThornsSkill = 133;
constexpr std::uint16_t kStaggerLevel = 50;
constexpr std::int32_t kMeatPerDamage = 1000;

void SetMagFlags(TBaseObject* d, TBaseObject* a, std::uint8_t v) {
  d->m_nAttackFlag = v;
  if (combat::Live(a)) a->m_nAttackFlag = v;
}

// The caster's element attack for the spell's element.
std::int64_t MacDamageOf(TBaseObject* a, std::uint8_t element) {
  return element == 0 ? 0 : TBaseObject::GetMacAckAbilDamage(a, element);
}

// Percent of a warrior's weapon element value a skill takes; -1: none.
std::int32_t WarriorElementPercent(const TGameConfig& c, std::int32_t skill) {
  // A skill outside this table gives -1, and GetBaseMacDamage then adds nothing. A configured 0 is
  // different: the skill takes part, with a share of zero.
  switch (skill) {
    case 34: return c.nElementPHLY;
    case 26: return c.nElementPHLH;
    case 35: return c.nElementPHXK;
    case 25: return c.nElementPHBY;
    case 7: return c.nElementPHGS;
    case 12: return c.nElementPHCS;
    case 131: return c.nElementPHKD;
    case 1066: return c.nElementQrn2[0];
    case 1056: return c.nElementQrn2[1];
    case 1039: return c.nElementQrn2[2];
    case 1082: return c.nElementQrn2[3];
    default: return -1;
  }
}

// A warrior's weapon element damage of a skill against `struck`.
std::int64_t GetBaseMacDamage(TBaseObject* struck, TBaseObject* caster, std::int32_t nSkillID) {
  const TGameConfig& cfg = combat::Cfg();
  const std::int32_t pct = WarriorElementPercent(cfg, nSkillID);
  if (pct < 0 || !caster->IsPlayerCharacter()) return 0;
  std::int64_t id = 0;
  std::int32_t type = 0, value = 0;
  caster->PlayerCore()->GetWeaponLook(id, type, value);
  // Two percentages in a row, each rounded: value 200 at pct 50 gives 100, and nPHRate 80 makes f
  // 80.
  const double scaled = static_cast<double>(combat::Round(static_cast<double>(value) / 100 * pct));
  const std::int64_t f = combat::Round(scaled / 100 * cfg.nPHRate);
  // Weapon element types 1 to 7 index the defender's element defence from 0. Another type counts
  // as defence 0.
  const std::int64_t level = (type >= 1 && type <= 7) ? struck->Abil().m_MacDefAbil[type - 1] : 0;
  const double v = GetCustMacValue(static_cast<std::int32_t>(level), 1);
  const std::int64_t part = combat::Round(static_cast<double>(f) / 100 * v);
  // Without positive defence the share is added, otherwise it is taken off: with f 80 and v 25 the
  // part is 20, so the result is 100 or 60.
  return level <= 0 ? f + part : f - part;
}

bool PetOfPlayer(TBaseObject* b) {
  TBaseObject* top = b->m_rootOwner;
  return b->CheckPet() && top != nullptr && top != b && combat::Live(top) && top->IsPlayerCharacter() &&
         top->m_btSlaveRelax == 3;
}

// Looks one master up only, so a creature whose master is itself a plain pet does not count.
bool OwnedByPlayerOrHero(TBaseObject* b) {
  return combat::PlayerOrHero(b) || (combat::Live(b->m_Master) && combat::PlayerOrHero(b->m_Master));
}

// Looks up to two masters up: a player's own follower, or the follower of a hero whose master is a
// player.
bool HeroOrPetOfPlayer(TBaseObject* b) {
  TBaseObject* m = b->m_Master;
  if (!combat::Live(m)) return false;
  if (m->IsPlayerCharacter()) return true;
  return m->CheckHero() && combat::Live(m->m_Master) && m->m_Master->IsPlayerCharacter();
}

}  // namespace

// Gives 0 for a non-player race, job 0 or an element outside 1 to 7. Jobs 1 and 2 scale by their
// configured percent, other jobs take the full value: 250 at rate 80 gives 200.
std::int64_t TBaseObject::GetMacAckAbilDamage(TBaseObject* P, std::uint8_t nMcType) {
  if (!combat::Live(P) || !combat::IsPlayerRace(P) || P->m_btJob == 0 || nMcType == 0 || nMcType > 7) return 0;
  const TGameConfig& cfg = combat::Cfg();
  const std::int32_t rate = P->m_btJob == 1 ? cfg.nQSRate : (P->m_btJob == 2 ? cfg.nLHRate : 100);
  return combat::Round(static_cast<double>(P->Abil().m_MacAckAbil[nMcType - 1]) / 100 * rate);
}

std::int64_t TBaseObject::GetMagStruckDamage(TBaseObject* BaseObject, std::int64_t nDamage, std::int64_t& Attack,
                                             std::int64_t& nGeDang, std::int32_t nSkillID, std::int32_t avPush,
                                             std::int32_t) {
  const TGameConfig& cfg = combat::Cfg();
  TBaseObject* A = combat::Live(BaseObject) ? BaseObject : nullptr;
  // The outputs are cleared before the first return, so a caller never reads values of an earlier
  // hit. Attack ends as 0 for none, 1 critical, 2 for the two middle specials, 3 for the tripling
  // one.
  Attack = 0;
  m_nAttackFlag = 0;
  if (A) A->m_nAttackFlag = 0;
  nGeDang = 0;
  // Hands the whole calculation to GetHitStruckDamage; none of the spell steps below run.
  if (A && A->m_boForceHitDamage) return GetHitStruckDamage(A, nDamage, Attack, nGeDang, 0);
  bool special = false, elementAdded = false, attach = false;
  std::uint8_t element = 0;
  MyAbil& da = Abil();
  combat::DamageDebugLog(this, ">>GetMagStruckDamage1", nDamage);
  if (m_Buff) m_Buff->ActiveNextBuff(2, A);
  TCombatMagic magic;
  const bool haveMagic = nDamage > 0 && nSkillID > 0 && CreatureWorld().FindMagic(nSkillID, magic);
  combat::TShieldBreak rule;
  if (A) {
    const MyAbil& aa = A->Abil();
    if (A->m_Buff) A->m_Buff->ActiveNextBuff(1, this);
    // The attacker's own element is the default. A player or hero casting a known spell uses the
    // spell's element instead, and only then may AttachMagEffect run at the end.
    element = A->m_nMcType;
    if (combat::PlayerOrHero(A) && nDamage > 0 && nSkillID > 0) {
      if (haveMagic) {
        element = magic.btMcType;
        attach = true;
      }
      if (A->PlayerCore()) nDamage = combat::SatAdd(nDamage, A->PlayerCore()->GetUserMagicPower(nSkillID, 0, nDamage));
    }
    rule = combat::ShieldBreakRule(this, nSkillID);
    if (!m_boNoMAC && !combat::IgnoresDefence(this, A))
      nDamage = std::max<std::int64_t>(0, nDamage - combat::RollDefence(this, A, da.GetMAc1(), da.GetMAc2(), rule.acRate));
    // The floor here is 1, not 0: a skill hit on a player that the defence roll brought down to 0
    // leaves this step as 1.
    if (nSkillID > 0 && combat::IsPlayerRace(this) && m_Player)
      nDamage = std::max<std::int64_t>(1, nDamage - m_Player->GetUserMagicPower(nSkillID, 1, nDamage));
    // With both settings on, the element is added before the multiplier and grows with it;
    // elementAdded then stops the later addition. For damage 100, element 20 and a doubling hit,
    // that is 240 instead of 220.
    auto addElement = [&] {
      if (cfg.boNoMacAndAc && cfg.boUseMacBaoji) {
        elementAdded = true;
        nDamage = combat::SatAdd(nDamage, MacDamageOf(A, element));
      }
    };
    if (aa.m_nDeathHitPercent > 0) {
      // The defender's reduction can bring the chance to 0 but not below. A success triples the
      // damage, then adds the flat value: 100 with value 50 becomes 350.
      const std::int32_t chance = std::max(0, aa.m_nDeathHitPercent - da.m_nDeathHitDecPercent);
      if (combat::Draw10000() < chance) {
        addElement();
        nDamage = combat::SatAdd(combat::SatMul(nDamage, 3), aa.m_nDeathHitValue);
        special = true;
        Attack = 3;
        SetMagFlags(this, A, 1);
      }
    }
    if (!special && aa.m_190HuixinRate > 0 && combat::Draw10000() < aa.m_190HuixinRate) {
      // Set before the resist draw, so a resisted hit still uses up the one special and no later
      // kind is tried. Attack stays 0 in that case.
      special = true;
      if (!(combat::Draw10000() < da.m_nHighAttackResistProb)) {
        addElement();
        // The modifier is in ten-thousandths: damage 100 at 15000 gives 150, plus the fixed part.
        nDamage = combat::SatAdd(combat::Round(static_cast<double>(nDamage) * aa.m_191HuixinMod / 10000), aa.m_192HuixinFixed);
        Attack = 2;
        SetMagFlags(this, A, 1);
      }
    }
    if (!special && aa.m_nHighAttack > 0 && combat::Draw10000() < aa.m_nHighAttack) {
      special = true;
      if (!(combat::Draw10000() < da.m_nHighAttackResistProb)) {
        addElement();
        nDamage = combat::SatMul(nDamage, 2);
        Attack = 2;
        SetMagFlags(this, A, 1);
      }
    }
    const std::int32_t chance = combat::CriticalRate(this, A);
    if (!special && chance > 0 && combat::Draw10000() < chance && !combat::NoCriticalSkill(nSkillID)) {
      special = true;
      addElement();
      nDamage = combat::ApplyCritical(this, A, nDamage, cfg.nMagBjPower, nSkillID);
      Attack = 1;
      SetMagFlags(this, A, 1);
    }
    nDamage = combat::MonsterBonus(this, A, nDamage);
    if (cfg.boNoMacAndAc && !elementAdded) nDamage = combat::SatAdd(nDamage, MacDamageOf(A, element));
    if (element != 0 && element <= 7) {
      std::int32_t kind = 1;  // a non-player defender: the monster table
      // Table 2 is player against player, 0 is a non-player striking a player.
      if (combat::IsPlayerRace(this)) kind = combat::IsPlayerRace(A) ? 2 : 0;
      nDamage = combat::ElementDefence(nDamage, da.m_MacDefAbil[element - 1], kind);
    }
    // Multiplies before dividing, and the integer division drops the remainder: 55 at 90 percent
    // gives 49.
    if (combat::IsPlayerRace(A) && combat::IsPlayerRace(this) && A->m_btJob <= 2 && m_btJob <= 2)
      nDamage = combat::SatMul(nDamage, combat::ClassPercent(cfg, A->m_btJob, m_btJob)) / 100;
    // Works on the damage before the shield and the final rates. What is returned to the attacker
    // is not taken off the defender's damage.
    if (da.m_nReboundHurt > 0 && GameRandom(combat::ReboundDraw()) == 0)
      combat::ReboundToAttacker(this, A, combat::Round(static_cast<double>(nDamage) * da.m_nReboundHurt / 10000), nSkillID,
                                true);
    if (m_MagicState.boThrunderThonsState && nSkillID != kNoThornsSkill)
      CreatureWorld().ClacThrunderThornsDmg(this, A);
    if (m_MagicState.boFlowTranWoodState)
      combat::ReboundToAttacker(this, A, CreatureWorld().ClacFlowerTranWoodDmg(this, A, nDamage), nSkillID, false);
    if (m_btLifeAttrib == 1) nDamage = combat::SatAdd(nDamage, A->m_AddAbil.btUndead);
    if (nDamage > 0 && m_boAbilMagBubbleDefence) nDamage = combat::ShieldAbsorb(this, nDamage, rule);
  }
  const std::int32_t decHS = A ? A->Abil().m_nDecHS : 0;
  // The draw runs from 1 to 10000, so m_nDecHS 0 always lets the ring protection work and 10000
  // always skips it.
  if (GameRandom(10000) + 1 > decHS) nDamage = CreatureWorld().RingMagicProtect(this, A, nDamage);
  combat::DamageDebugLog(this, ">>GetMagStruckDamage2", nDamage);
  const std::int64_t attackRate = A ? A->Abil().m_nAttAddRate : 0;
  std::int64_t classRate = 0;
  nDamage = combat::PlayerVsPlayer(this, A, nDamage, classRate);
  nGeDang = combat::BlockShare(this, A, nDamage);
  // Both rates apply to the same damage and do not compound: 1000 with attack rate 1500, magic
  // reduction 500, class rate 1000 and block 50 gives 1000 + 100 + 100 - 50 = 1150.
  nDamage = nDamage + combat::Round(static_cast<double>(nDamage) * (attackRate - da.m_nDecMagRate) / 10000) +
            combat::Round(static_cast<double>(nDamage) * classRate / 10000) - nGeDang;
  std::int64_t result = nDamage;
  if (combat::IsPlayerRace(this) && da.m_nDecMonDamage > 0 && A && !combat::IsPlayerRace(A))
    result = nDamage - combat::Round(static_cast<double>(nDamage) * da.m_nDecMonDamage / 10000);
  result = combat::SurgeAndStealth(this, A, result);
  // Reductions and block can exceed the damage; the clamp keeps a hit from becoming a gain and
  // holds back the attached effect and the script call.
  if (result < 0) result = 0;
  if (attach && result > 0) AttachMagEffect(result, A, nSkillID, element, avPush);
  if (result > 0 && IsPlayerCharacter()) m_Player->FuncNpcCall("@hpchange");
  combat::DamageDebugLog(this, ">>GetMagStruckDamage3", result);
  return result;
}

bool TBaseObject::CasterOnThisThread(TBaseObject* caster, std::int64_t skill) const {
  if (caster->IsOnOwnerThread()) return true;
  // The caster went to a map of another world thread before its hit
  // landed: like a target out of view, the hit is dropped; its stats,
  // counters and labels are that thread's alone.
  OutDebugLogF(">>>>>TavBaseObject.Operate 线程不一致[%s,%s] skill %lld: the caster is on another world thread",
               m_sUserID.c_str(), m_sCharName.c_str(), static_cast<long long>(skill));
  return false;
}

void TBaseObject::OpeMAGSTRUCK(std::int32_t avwIdent, std::int64_t avwParam, std::int64_t avParam1, std::int64_t,
                               TBaseObject*, std::int64_t avParam4, TBaseObject* caster, const std::string& avMsg) {
  // Liveness must be tested first, because the thread check already reads the caster.
  if (!combat::Live(caster) || !CasterOnThisThread(caster, avParam4)) return;
  const TGameConfig& cfg = combat::Cfg();
  std::int32_t push = 0;
  if (!avMsg.empty()) {
    TOtherParamObj param;
    // Carried as hexadecimal text, or as the bytes themselves.
    if (param.ReadString(avMsg, true).Ok() || param.ReadString(avMsg, false).Ok())
      push = static_cast<std::int32_t>(param.Param1);
  }
  const auto skill = static_cast<std::int32_t>(avParam4);
  if (avwIdent == RM_MAGSTRUCK && m_wRaceServer >= 50 && !bo2BF && Abil().GetLevel() < kStaggerLevel &&
      !cfg.boMobDisableStruck)
    m_dwWalkTick += cfg.nLowStruckTime + GameRandom(cfg.nRandomStruckTime);
  std::int64_t kind = 0, geDang = 0;
  // The plain-power skill skips the whole calculation, so kind stays 0 and neither defence nor a
  // special hit touches it.
  std::int64_t damage = skill == kPlainPowerSkill
                            ? avParam1
                            : GetMagStruckDamage(caster, avParam1, kind, geDang, skill, push,
                                                 static_cast<std::int32_t>(avwParam));
  // Added after the calculation, so shield, class rate and block do not reduce this share.
  if (caster->IsPlayerCharacter()) damage = combat::SatAdd(damage, GetBaseMacDamage(this, caster, skill));
  StruckDamage(damage, caster, true, skill);
  std::int32_t type = 1;
  const bool fromSkills60 = skill >= 60 && skill <= 65;
  // A preset caster effect overrides the types below and uses one count per hit. With no counts
  // left the type stays 1, and the number style further down is skipped too.
  if (caster->m_nAttackEff > 0) {
    if (caster->m_nAttackEffNum > 0) {
      --caster->m_nAttackEffNum;
      type = caster->m_nAttackEff;
    }
  } else if (caster->IsPlayerCharacter()) {
    if (damage > 0) {
      if (kind == 1) type = 2;
      else if (kind == 2) type = 17;
      else if (kind == 3) type = 25;
      else {
        type = fromSkills60 ? 60 : 1;
        if (HeroOrPetOfPlayer(this)) type = 1;
      }
    }
  } else if (combat::Live(caster->m_Master) && caster->m_Master->IsPlayerCharacter()) {
    if (kind == 1) type = 2;
    else if (kind == 2) type = 17;
    else type = fromSkills60 ? 60 : 1;
    if (combat::Live(m_Master) && m_Master->IsPlayerCharacter()) type = 1;
  }
  if (caster->m_nAttackEff == 0 && type == 1 && damage > 0) {
    type = CalCulateDmgNum(damage, CurrentDmgNumConfig());
  }
  if (damage > 0 && IsPlayerCharacter()) m_Player->RefreshStruck(caster);
  std::int64_t weaponId = 0;
  if (caster->IsPlayerCharacter()) {
    std::int32_t t = 0, v = 0;
    caster->PlayerCore()->GetWeaponLook(weaponId, t, v);
  }
  // The shown value is the element of the spell's replacement look if that is a known spell, else
  // the element of the spell itself, else the bare skill number.
  std::int32_t shown = skill;
  if (skill > 0) {
    TCombatMagic magic;
    std::int32_t look = skill;
    if (caster->IsPlayerCharacter()) look = caster->PlayerCore()->GetMagicEffect(skill);
    if (look != skill && CreatureWorld().FindMagic(look, magic))
      shown = magic.btMcType;
    else if (CreatureWorld().FindMagic(skill, magic))
      shown = magic.btMcType;
  }
  // Only the address travels, as a number; it does not keep the caster alive.
  const std::int64_t casterArg = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(caster));
  const std::int64_t maxHp = Abil().GetMaxHP();
  // A hit the shield took completely is not announced, while a zero hit without a shield is.
  if (!(m_boMagicShield && damage == 0))
    uMsg->SendRefMsg(RM_STRUCK_MAG, damage, type, maxHp, casterArg, std::to_string(weaponId), shown);
  if (damage > 0) {
    // Each point of damage costs 1000 quality, so 5 damage costs 5000. The cap keeps the narrowing
    // cast within 32 bits.
    if (!combat::IsPlayerRace(this) && m_boAnimal) m_nMeatQuality -= static_cast<std::int32_t>(std::min<std::int64_t>(
                                          combat::SatMul(damage, kMeatPerDamage), 0x7FFFFFFF));
    if (!combat::IsPlayerRace(this)) uMsg->SendMsg(this, RM_STRUCK, damage, type, maxHp, casterArg, "");
    caster->m_nAttackEff = 0;
    if (OwnedByPlayerOrHero(caster)) AttackFuncNpcCall(avwParam, caster, skill);
    if (OwnedByPlayerOrHero(this)) StruckFuncNpcCall(avwParam, caster, skill);
  } else if (PetOfPlayer(this) && Getm_TargetCret() == nullptr && IsProperTarget(caster) && !cfg.bPetSuodingOpt) {
    // Reached only when the hit did no damage: an idle pet in mode 3 turns on the caster, unless
    // the setting forbids it.
    SetTargetCreat(caster);
  }
}

}  // namespace quarn
