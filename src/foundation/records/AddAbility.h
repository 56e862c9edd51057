/*
 * Defines a block of bonus fields from a single macro list and generates the code that walks over
 * it. Each use of the list supplies two small macros, one for single fields and one for arrays,
 * and expands it into member declarations, a visit of one block or a visit of two blocks side by
 * side. Summing runs through the paired visit and scaling through the single one, so a field added
 * to the list takes part in both without further changes.
 */
#pragma once
// The extended ability block: every bonus that items, suits, buffs and
// titles give an actor. Blocks are summed field by field (ADDOper) and a
// fragment item's block is scaled per attribute (MULFrag).
#include <array>
#include <cstdint>

#include "foundation/wire/idents/GameCodes.h"

namespace quarn {

// The declaration alone is enough for passing the table by reference; code that indexes it needs
// the full type, as MULFrag does. The extra slot lets an attribute number serve directly as the
// index, with slot 0 never read by MULFrag.
struct TAttScore;
using TAttScoreTable = std::array<TAttScore, MAX_ATTSCORE + 1>;

// X(type, name, attribute number): 0 marks a field that MULFrag leaves alone.
#define QUARN_ADDABILITY_FIELDS(X, A)                                               \
  X(std::int64_t, wHP, 0) X(std::int64_t, wMP, 0) X(std::int64_t, wHitPoint, 13)    \
  X(std::int64_t, wSpeedPoint, 14) X(std::int64_t, wAC1, 9) X(std::int64_t, wMAC1, 11) \
  X(std::int64_t, wDC1, 3) X(std::int64_t, wMC1, 5) X(std::int64_t, wSC1, 7)        \
  X(std::int64_t, wAC2, 10) X(std::int64_t, wMAC2, 12) X(std::int64_t, wDC2, 4)     \
  X(std::int64_t, wMC2, 6) X(std::int64_t, wSC2, 8) X(std::int64_t, wAntiPoison, 16) \
  X(std::int64_t, wPoisonRecover, 17) X(std::int64_t, wHealthRecover, 18)           \
  X(std::int64_t, wSpellRecover, 19) X(std::int64_t, nBjPowerRate, 21)              \
  X(std::int64_t, nBjPowerPoint, 22) X(std::int64_t, nBjDecRate, 23)                \
  X(std::int64_t, nBjDecPoint, 24) X(std::int64_t, nAttAddRate, 25)                 \
  X(std::int64_t, nDecHitRate, 26) X(std::int64_t, nDecMagRate, 27)                 \
  X(std::int64_t, nIgnoreDef, 28) X(std::int64_t, nIgnoreDefDec, 85)                \
  X(std::int64_t, nFireHitDecRate, 86) X(std::int64_t, nErgumHitDecRate, 87)        \
  X(std::int64_t, nReboundHurt, 29) X(std::int64_t, nDCAddRate, 73)                 \
  X(std::int64_t, nHPPercent, 30) X(std::int64_t, nMPPercent, 31)                   \
  X(std::int64_t, nBZRate, 32) X(std::int64_t, nHPPercentEx, 89)                    \
  X(std::int64_t, wAntiMagic, 15) X(std::int8_t, btLuck, 39) X(std::int8_t, btUnLuck, 0) \
  X(std::int64_t, btWeaponStrong, 100) X(std::int32_t, nHitSpeed, 20)               \
  X(std::uint8_t, btUndead, 38) X(std::int32_t, Weight, 0) X(std::int32_t, WearWeight, 0) \
  X(std::int32_t, HandWeight, 0) X(std::int64_t, IncHp, 61) X(std::int64_t, IncMp, 62) \
  X(std::int32_t, nGeDangRate, 63) X(std::int32_t, nGedangPower, 64)                \
  X(std::int32_t, nMonBjPowerRate, 72) X(std::int32_t, nPerSecRecoveryHP, 71)       \
  X(std::int32_t, nSuckHpRate, 34) X(std::int32_t, nMobSuckHpRate, 81)              \
  X(std::int32_t, nHitPlusDecRate, 88) X(std::int32_t, nDefAddRate, 36)             \
  X(std::int64_t, nMonDamage, 74) X(std::int32_t, nMonDamagePercent, 75)            \
  X(std::int32_t, nPKDamageAddPercent, 76) X(std::int32_t, nPKDamageDecPercent, 77) \
  X(std::int32_t, nPenetrate, 78) X(std::int32_t, nDeathHitPercent, 79)             \
  X(std::int32_t, nDeathHitDecPercent, 90) X(std::int64_t, nDeathHitValue, 80)      \
  X(std::int64_t, nDecMonDamage, 82) X(std::int64_t, nAddRecoveryHP, 83)            \
  X(std::int64_t, nSuckHpDecRate, 84) X(std::int32_t, nMaxWeight, 0)                \
  X(std::int32_t, nMaxWearWeight, 0) X(std::int32_t, nMaxHandWeight, 0)             \
  X(std::int32_t, m_nHpPer, 60) X(std::int32_t, nUnBZRate, 33)                      \
  X(std::int32_t, nPerSecRecoveryMP, 91) X(std::int32_t, nJobAttAddRate, 35)        \
  X(std::int32_t, nMCDefAddRate, 37) X(std::int32_t, nZIncDmgRate, 54)              \
  X(std::int32_t, nZDecDmgRate, 55) X(std::int32_t, nMIncDmgRate, 56)               \
  X(std::int32_t, nMDecDmgRate, 57) X(std::int32_t, nDIncDmgRate, 58)               \
  X(std::int32_t, nDDecDmgRate, 59) X(std::int32_t, nDecStone, 45)                  \
  X(std::int32_t, nDecHS, 46) X(std::int32_t, nDecRelife, 47) X(std::int32_t, nDecSDS, 48) \
  X(std::int32_t, nDecYH, 49) X(std::int32_t, nDecHQ, 50) X(std::int32_t, nDecBD, 51) \
  X(std::int32_t, nDecZW, 52) X(std::int32_t, nMonDropRate, 65)                     \
  X(std::int32_t, nGetEXPRate, 66) X(std::int32_t, nBasePowerRate, 67)              \
  X(std::int32_t, nPlayerDmg, 68) X(std::int32_t, nBDRate, 69) X(std::int32_t, nZWRate, 70) \
  A(std::int64_t, m_CustAbil, 100, 200) X(std::int32_t, m_DropPoint, 44)            \
  A(std::int64_t, m_MacAckAbil, 7, 101) A(std::int64_t, m_MacDefAbil, 7, 111)       \
  X(std::uint8_t, nComfort, 92) X(std::int32_t, nNewMaxWeight, 95)                  \
  X(std::int32_t, nNewMaxWearWeight, 97) X(std::int32_t, nNewMaxHandWeight, 99)     \
  X(std::uint8_t, btResurrection, 118) X(std::int32_t, nResuCD, 119)                \
  X(std::int32_t, nResuHPPer, 120) X(std::int32_t, nResuMPPer, 121)                 \
  X(std::uint8_t, btParalysis, 122) X(std::int32_t, nParaLast, 123)                 \
  X(std::int32_t, nParaRate, 124) X(std::uint8_t, btProtection, 126)                \
  X(std::int32_t, nProtRate, 127) X(std::int32_t, nProtMpDec, 128)                  \
  X(std::int32_t, nAbsorbDamage, 129) X(std::uint8_t, btSilence, 130)               \
  X(std::int32_t, nSileLast, 131) X(std::int32_t, nSileRate, 132)                   \
  X(std::uint8_t, btSettleDown, 134) X(std::int32_t, nSettleLast, 135)              \
  X(std::int32_t, nSettleRate, 136) X(std::int32_t, nDechealth, 148)                \
  X(std::int32_t, nDechealthCount, 149) X(std::int32_t, nDamagearmor, 155)          \
  X(std::int32_t, nDamagearmorCount, 156) A(std::int32_t, nElementAdd, 7, 171)      \
  X(std::int32_t, nPoisoningSec, 150) X(std::int32_t, nPoisoningSec2, 157)          \
  X(std::int32_t, nPoisoning_BloodSuckProb, 151) X(std::int32_t, nPoisoning_BloodSuckPer, 152) \
  X(std::int32_t, nHighAttack, 153) X(std::int32_t, nHighAttackResistProb, 154)     \
  X(std::int32_t, nParaMaxCount, 125) X(std::int32_t, nSlienceMaxCount, 133)        \
  X(std::int32_t, nSettleMaxCount, 137) X(std::int32_t, nPoisonMaxCount, 158)       \
  X(std::int32_t, nAdd161_MagParryMod, 161) X(std::int32_t, nAdd162_PoisonParryMod, 162) \
  X(std::int32_t, nAdd163_PoisonRegenMod, 163) X(std::int32_t, nAdd164_HealthRegenMod, 164) \
  X(std::int32_t, nAdd165_ManaRegenMod, 165) X(std::int32_t, nAdd190_HuiXinRate, 190) \
  X(std::int32_t, nAdd191_HuiXinMod, 191) X(std::int32_t, nAdd192_HuiXinFixed, 192) \
  X(std::int32_t, nAdd301_SpiderNetDura, 301) X(std::int32_t, nAdd302_SpiderNetRate, 302) \
  X(std::int32_t, nAdd303_SpiderNetMax, 303) X(std::int32_t, nAdd304_SpiderNetValue, 304) \
  X(std::int32_t, nAdd305_IceSlowDura, 305) X(std::int32_t, nAdd306_IceSlowRate, 306) \
  X(std::int32_t, nAdd307_IceSlowMax, 307) X(std::int32_t, nAdd308_IceSlowValue1, 308) \
  X(std::int32_t, nAdd309_IceSlowValue2, 309)                                       \
  X(std::int32_t, nResistenceRate_Para, 138) X(std::int32_t, nResistenceLastDecRatio_Para, 139) \
  X(std::int32_t, nResistenceRate_Slience, 140)                                     \
  X(std::int32_t, nResistenceLastDecRatio_Slience, 141)                             \
  X(std::int32_t, nResistenceRate_Settle, 142)                                      \
  X(std::int32_t, nResistenceLastDecRatio_Settle, 143)                              \
  X(std::int32_t, nResistenceRate_Prot, 144) X(std::int32_t, nResistenceDecRatio_Prot, 145) \
  X(std::int32_t, nResistenceRate_Relive, 146) X(std::int32_t, nResistenceLast_Relive, 147)

// A default block holds only zeros, so adding it to another changes nothing and it can serve as
// the start of a sum. Field widths differ, and with them the point where a sum wraps: nComfort is
// an unsigned byte, so 250 plus 10 leaves 4, while the 64-bit fields have far more room.
struct TAddAbility {
// The attribute number is dropped here: it is not stored in the block and exists only in the
// visiting code generated from the same list.
#define QUARN_AA_FIELD(type, name, attr) type name = 0;
// The empty braces zero all elements, not just the first. The first attribute number plays no part
// in the declaration.
#define QUARN_AA_ARRAY(type, name, count, firstAttr) type name[count] = {};
  // The order of the list becomes the order of the members, so moving an entry changes the memory
  // layout as well as the visiting order. Both helper macros are undefined afterwards because the
  // same names get other bodies further down.
  QUARN_ADDABILITY_FIELDS(QUARN_AA_FIELD, QUARN_AA_ARRAY)
#undef QUARN_AA_FIELD
#undef QUARN_AA_ARRAY

  // Adds every field of the other block (arrays element by element); each
  // sum wraps at the field's width.
  void ADDOper(const TAddAbility& other);
  // Scales the block by a percentage through each attribute's factor in the
  // attribute score table (the published table when none is given).
  void MULFrag(std::int32_t rate);
  // The form without a table fetches the published one and ends up here. A field stays as it is
  // when it is zero, when its attribute number is 0 or above MAX_ATTSCORE, or when its factor is
  // 0. Otherwise field / 100 * rate * factor is rounded and added to the field, so a rate of 100
  // with factor 1 doubles it, and a negative product lowers it.
  void MULFrag(std::int32_t rate, const TAttScoreTable& table);

  // Calls f(attributeNumber, field) for every field, arrays element by
  // element, in declaration order (attribute number 0: not scaled).
  template <class F>
  void ForEachField(F&& f) {
// The field is passed as a modifiable lvalue of its own type, so f has to accept several integer
// types, for example through an auto& parameter, and can change the block in place.
#define QUARN_AA_FIELD(type, name, attr) f(attr, name);
// Elements get consecutive numbers: m_CustAbil starts at 200 and has 100 elements, so index 0 is
// attribute 200 and index 99 is 299. An array must not grow into numbers used elsewhere; an eighth
// element of m_MacDefAbil would get 118, which btResurrection already has.
#define QUARN_AA_ARRAY(type, name, count, firstAttr) \
  for (int i_ = 0; i_ < (count); ++i_) f((firstAttr) + i_, name[i_]);
    // Expands to one call or one loop per entry. The same f object is called throughout, so a
    // callable that keeps state sees the fields in sequence.
    QUARN_ADDABILITY_FIELDS(QUARN_AA_FIELD, QUARN_AA_ARRAY)
#undef QUARN_AA_FIELD
#undef QUARN_AA_ARRAY
  }
};

// Rounds to the nearest integer, halves to the even neighbour; values past
// the 64-bit range saturate.
std::int64_t RoundHalfEven(double x);

// Calls f(field of a, field of b) for every field pair of two blocks.
template <class F>
void ForEachFieldPair(TAddAbility& a, const TAddAbility& b, F&& f) {
// No attribute number is passed, so fields marked 0, such as wHP, are summed like the others
// although scaling skips them. Both arguments have the same type, but only the one from a can be
// changed.
#define QUARN_AA_FIELD(type, name, attr) f(a.name, b.name);
// Elements are paired by index, and both arrays have the same length because they come from the
// same entry.
#define QUARN_AA_ARRAY(type, name, count, firstAttr) \
  for (int i_ = 0; i_ < (count); ++i_) f(a.name[i_], b.name[i_]);
  // Each call receives just one pair, so passing the same block twice works too: with ADDOper each
  // field is then added to itself, and 5 becomes 10.
  QUARN_ADDABILITY_FIELDS(QUARN_AA_FIELD, QUARN_AA_ARRAY)
#undef QUARN_AA_FIELD
#undef QUARN_AA_ARRAY
}

}  // namespace quarn
