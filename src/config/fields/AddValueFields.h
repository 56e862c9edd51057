#pragma once
// New attributes of items that come into the world (switch, source
// chances, limits and chances per item family), the reflect multiplier,
// the global drop and generation multipliers, and the quality rows that
// give the chance of a superior item made by command or dropped.
#include <cstdint>

namespace quarn {

struct TCfgAddValueFields {
  std::int32_t nUseNewProperty = 0;  // 1: new attributes on
  std::int32_t nMonDropRate = 100;
  std::int32_t nGlobalGoldDropRate = 1;
  std::int32_t nGlobalMonDropRate = 1;
  std::int32_t nGlobalMonGenRate = 1;
  std::int32_t nMakeRate = 100;
  std::int32_t nJBRate = 100;
  std::int32_t nFTValue = 0;  // hundredths of the reflected damage
  // Per item family: attribute bits 1..11, highest points, point chance,
  // attribute chance.
  std::int32_t nNewWeaponItemValue = 0;
  std::int32_t nNewWeaponMaxLimitValue = 0;
  std::int32_t nNewWeaponAddValueRate = 0;
  std::int32_t nNewWeaponAddRate = 0;
  std::int32_t nDressItemValue = 0;
  std::int32_t nDressMaxLimitValue = 0;
  std::int32_t nDressAddValueRate = 0;
  std::int32_t nDressAddRate = 0;
  std::int32_t nNeckLace19ItemValue = 0;
  std::int32_t nNeckLace19MaxLimitValue = 0;
  std::int32_t nNeckLace19AddValueRate = 0;
  std::int32_t nNeckLace19AddRate = 0;
  std::int32_t nNeckLace202124ItemValue = 0;
  std::int32_t nNeckLace202124MaxLimitValue = 0;
  std::int32_t nNeckLace202124AddValueRate = 0;
  std::int32_t nNeckLace202124AddRate = 0;
  std::int32_t nArmRing26ItemValue = 0;
  std::int32_t nArmRing26MaxLimitValue = 0;
  std::int32_t nArmRing26AddValueRate = 0;
  std::int32_t nArmRing26AddRate = 0;
  std::int32_t nRing23ItemValue = 0;
  std::int32_t nRing23MaxLimitValue = 0;
  std::int32_t nRing23AddValueRate = 0;
  std::int32_t nRing23AddRate = 0;
  std::int32_t nRing22ItemValue = 0;
  std::int32_t nRing22MaxLimitValue = 0;
  std::int32_t nRing22AddValueRate = 0;
  std::int32_t nRing22AddRate = 0;
  std::int32_t nHelMetItemValue = 0;
  std::int32_t nHelMetMaxLimitValue = 0;
  std::int32_t nHelMetAddValueRate = 0;
  std::int32_t nHelMetAddRate = 0;
  std::int32_t nMaiPItemValue = 0;
  std::int32_t nMaiPMaxLimitValue = 0;
  std::int32_t nMaiPAddValueRate = 0;
  std::int32_t nMaiPAddRate = 0;
  std::int32_t nDunPItemValue = 0;
  std::int32_t nDunPMaxLimitValue = 0;
  std::int32_t nDunPAddValueRate = 0;
  std::int32_t nDunPAddRate = 0;
  std::int32_t nXieYaoItemValue = 0;
  std::int32_t nXieYaoMaxLimitValue = 0;
  std::int32_t nXieYaoAddValueRate = 0;
  std::int32_t nXieYaoAddRate = 0;
  std::int32_t nItemOtherRate = 0;
  // Quality rows 0..5: superior chance in percent and the step range.
  std::int32_t arrEquipAddValueRate[6] = {70, 30, 5, 5, 5, 5};
  std::int32_t arrEquipStepLow[6] = {1, 2, 3, 4, 7, 10};
  std::int32_t arrEquipStepHigh[6] = {1, 2, 3, 6, 9, 12};
  std::int32_t arrMonEquipAddValueRate[6] = {70, 30, 5, 5, 5, 5};
  std::int32_t arrMonEquipStepLow[6] = {1, 2, 3, 4, 7, 10};
  std::int32_t arrMonEquipStepHigh[6] = {1, 2, 3, 6, 9, 12};

  // The quality row of an item whose definition has quality step `step`:
  // the first row whose StepLow..StepHigh holds it; a step of 256 or more,
  // or one in no row, gives row 0. `monsterDrop` picks the drop rows.
  int EquipQualityRow(int step, bool monsterDrop) const {
    const std::int32_t* lo = monsterDrop ? arrMonEquipStepLow : arrEquipStepLow;
    const std::int32_t* hi = monsterDrop ? arrMonEquipStepHigh : arrEquipStepHigh;
    if (step >= 256) return 0;
    for (int i = 0; i < 6; ++i)
      if (step >= lo[i] && step <= hi[i]) return i;
    return 0;
  }
  // The percentage chance that such an item becomes superior.
  std::int32_t EquipSuperiorRate(int step, bool monsterDrop) const {
    int row = EquipQualityRow(step, monsterDrop);
    return monsterDrop ? arrMonEquipAddValueRate[row] : arrEquipAddValueRate[row];
  }
};

}  // namespace quarn
