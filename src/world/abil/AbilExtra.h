/*
 * Holds the part of an ability block that is thrown away and summed up again. MyAbil inherits it,
 * and initAbil assigns a fresh TAbilExtra over it, so each field falls back to the initialiser
 * written here. The passes of MyAbil::AddAbil then add their sources on top, so initAbil has to
 * run before a new sum or the old bonuses count twice. Level attributes that land here are kept in
 * m_LevelExtra, because the reset would wipe them.
 */
#pragma once
// The derived attributes and rates of an ability block: everything that a
// recalculation rebuilds from scratch. initAbil resets this part whole.
// Rates are in ten-thousandths unless a comment says otherwise.
#include <cstdint>

namespace quarn {

// A value that must outlive a recalculation, such as the PK points or the level maxima, belongs in
// TAbilOwnerPart or MyAbil itself; put here, it is lost at the next initAbil.
struct TAbilExtra {
  // Accuracy, agility, resistances and recoveries.
  std::int32_t m_btHitPoint = 0;
  std::int32_t m_btSpeedPoint = 0;
  // Counts in tenths of the base in MagicParry, not in ten-thousandths: 2 here and 500 in
  // m_161MagParry on a base of 10 give 2 + 0.5, and 2.5 rounds to the even 2.
  std::int32_t m_nAntiMagic = 0;
  std::int32_t m_btAntiPoison = 0;
  // Whole percent: GetPoisonRecover multiplies it by 100 and adds m_163PoisonRegen, so 5 here and
  // 30 there make 530 ten-thousandths.
  std::int32_t m_nPoisonRecover = 0;
  std::int32_t m_nHealthRecover = 0;  // percent
  std::int32_t m_nSpellRecover = 0;   // percent
  std::int32_t m_nHitSpeed = 0;
  std::int32_t m_nLuck = 0;
  std::int32_t m_btUndead = 0;

  // Critical hits, damage and defence rates.
  std::int32_t m_nBjPowerRate = 0;
  std::int32_t m_nBjPowerPoint = 0;
  std::int32_t m_nBjDecRate = 0;
  std::int32_t m_nBjDecPoint = 0;
  std::int32_t m_nAttAddRate = 0;
  std::int32_t m_nDecHitRate = 0;
  std::int32_t m_nDecMagRate = 0;
  std::int32_t m_nIgnoreDef = 0;
  std::int32_t m_nReboundHurt = 0;
  std::int32_t m_nHPPercent = 0;
  std::int32_t m_nMPPercent = 0;
  std::int32_t m_nBZRate = 0;
  std::int32_t m_nUnBZRate = 0;
  std::int32_t m_SuckHpRate = 0;
  std::int32_t m_nJobAttAddRate = 0;
  std::int32_t m_nDefAddRate = 0;
  std::int32_t m_nMCDefAddRate = 0;
  // The one field that does not start at 0, so the reset must assign a default object; clearing
  // the memory to zero would lose these points.
  std::int32_t m_DropPoint = 10000;  // drop points, 10,000 per item
  std::int32_t m_nDecStone = 0;
  std::int32_t m_nDecHS = 0;
  std::int32_t m_nDecRelife = 0;
  // PoisonParry adds it to m_162PoisonParry as a double before scaling, so two large values cannot
  // overflow: 300 there plus 200 here on a base of 50 is 2.5.
  std::int32_t m_nDecSDS = 0;
  std::int32_t m_nDecYH = 0;
  std::int32_t m_nDecHQ = 0;
  std::int32_t m_nDecBD = 0;
  std::int32_t m_nDecZW = 0;
  std::int32_t m_nZIncDmgRate = 0;
  std::int32_t m_nZDecDmgRate = 0;
  std::int32_t m_nMIncDmgRate = 0;
  std::int32_t m_nMDecDmgRate = 0;
  std::int32_t m_nDIncDmgRate = 0;
  std::int32_t m_nDDecDmgRate = 0;
  std::int32_t m_nHpPer = 0;
  std::int32_t m_nIncHp = 0;
  std::int32_t m_nIncMp = 0;
  std::int32_t m_nGeDangRate = 0;
  std::int32_t m_nGeDangPower = 0;
  std::int32_t m_nMonDropRate = 0;
  std::int32_t m_nGetEXPRate = 0;
  std::int32_t m_nBasePowerRate = 0;
  std::int32_t m_nPlayerDmg = 0;
  std::int32_t m_nBDRate = 0;
  std::int32_t m_nZWRate = 0;
  std::int32_t m_PerSecRecoveryHP = 0;  // health per regeneration check
  std::int32_t m_nMonBjPowerRate = 0;
  std::int32_t m_nDCAddRate = 0;
  std::int32_t m_nMonDamage = 0;
  std::int32_t m_nMonDamagePercent = 0;
  std::int32_t m_nPKDamageAddPercent = 0;
  std::int32_t m_nPKDamageDecPercent = 0;
  std::int32_t m_nPenetrate = 0;
  std::int32_t m_nDeathHitPercent = 0;
  std::int32_t m_nDeathHitValue = 0;
  std::int32_t m_nMobSuckHpRate = 0;
  std::int32_t m_nDecMonDamage = 0;
  std::int32_t m_nAddRecoveryHP = 0;
  std::int32_t m_SuckHpDecRate = 0;
  std::int32_t m_nIgnoreDefDec = 0;
  std::int32_t m_nFireHitDecRate = 0;
  std::int32_t m_nErgumHitDecRate = 0;
  std::int32_t m_nHitPlusDecRate = 0;
  std::int32_t m_nHPPercentEx = 0;
  std::int32_t m_nDeathHitDecPercent = 0;
  std::int32_t m_PerSecRecoveryMP = 0;
  std::uint8_t m_nComfort = 0;
  std::int32_t m_nWeaponStrong = 0;

  // Element attack and defence, element bonuses, custom attributes.
  std::int64_t m_MacAckAbil[7] = {};  // element 1..7 at 0..6
  std::int64_t m_MacDefAbil[7] = {};
  std::int32_t m_nElementAdd[7] = {};
  // The index is the attribute id minus 200, so id 257 is at 57.
  std::int64_t m_CustAbil[100] = {};  // attributes 200..299

  // Special rings.
  std::uint8_t m_btResurrection = 0;
  std::int32_t m_nResuCD = 0;     // seconds
  std::int32_t m_nResuHPPer = 0;  // percent
  std::int32_t m_nResuMPPer = 0;
  std::uint8_t m_btParalysis = 0;
  std::int32_t m_nParaLast = 0;  // seconds
  std::int32_t m_nParaRate = 0;
  std::uint8_t m_btProtection = 0;
  std::int32_t m_nProtRate = 0;
  std::int32_t m_nProtMpDec = 0;
  std::int32_t m_nAbosrbDamage = 0;
  std::uint8_t m_btSilence = 0;
  std::int32_t m_nSileLast = 0;
  std::int32_t m_nSileRate = 0;
  std::uint8_t m_btSettleDown = 0;
  std::int32_t m_nSettleLast = 0;
  std::int32_t m_nSettleRate = 0;
  std::int32_t m_aSpMaxCount[5] = {};  // 0 paralysis, 1 silence, 2 settle-down, 3 poisoning
  // Shares the index order of the first three slots of m_aSpMaxCount, so one effect number serves
  // both; poisoning (3) has no slot here and would read past the end.
  std::int32_t nResistenceRate[3] = {};          // 0 paralysis, 1 silence, 2 settle-down
  std::int32_t nResistenceLastDecRatio[3] = {};  // percent
  std::int32_t nResistenceRate_Prot = 0;
  std::int32_t nResistenceDecRatio_Prot = 0;
  std::int32_t nResistenceRate_Relive = 0;
  std::int32_t nResistenceLast_Relive = 0;  // seconds

  // Poisoning and armour wear.
  std::int32_t m_nDechealth = 0;
  std::int32_t m_nDechealthCount = 0;
  std::int32_t m_nPoisoningSec = 0;
  std::int32_t m_nPoisoningSec2 = 0;
  std::int32_t m_nPoisoning_BloodSuckProb = 0;
  std::int32_t m_nPoisoning_BloodSuckPer = 0;
  std::int32_t m_nHighAttack = 0;
  std::int32_t m_nHighAttackResistProb = 0;
  std::int32_t m_nDamagearmor = 0;
  std::int32_t m_nDamagearmorCount = 0;

  // Parry and regeneration modifiers, critical strike, slowing effects.
  std::int32_t m_161MagParry = 0;
  std::int32_t m_162PoisonParry = 0;
  std::int32_t m_163PoisonRegen = 0;
  // 100 here weighs as much as 1 in m_nHealthRecover, which is in whole percent.
  std::int32_t m_164HealthRengen = 0;  // hundredths of a percent
  std::int32_t m_165ManaRegen = 0;
  std::int32_t m_190HuixinRate = 0;
  std::int32_t m_191HuixinMod = 0;
  std::int32_t m_192HuixinFixed = 0;
  std::int32_t m_301SpiderNetDura = 0;
  std::int32_t m_302SpiderNetRate = 0;
  std::int32_t m_303SpiderNetMax = 0;
  std::int32_t m_304SpiderNetValue = 0;
  std::int32_t m_305IceSlowDura = 0;
  std::int32_t m_306IceSlowRate = 0;
  std::int32_t m_307IceSlowMax = 0;
  std::int32_t m_308IceSlowValue1 = 0;
  std::int32_t m_309IceSlowValue2 = 0;
};

}  // namespace quarn
