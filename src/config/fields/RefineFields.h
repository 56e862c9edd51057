/*
 * Supplies the starting values for refining and mining as plain members that any holder of the
 * object can read or overwrite. Nothing here validates them, so the ore bounds and the rates
 * depend on whoever sets them to stay consistent.
 */
#pragma once
// Weapon refining at the refining merchant, and mining: strike chances,
// ore-type ranges and qualities, the second and third mining kinds and the
// lock of an exhausted spot.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgRefineFields {
  std::string sBlackStone = "黑铁矿";  // short text(14)
  // The default is one hour: 3600000 / 1000 / 60 = 60 minutes.
  std::uint32_t dwUPgradeWeaponGetBackTime = 3600000;  // ms
  std::int32_t nClearExpireUpgradeWeaponDays = 7;
  std::int32_t nUpgradeWeaponPrice = 0;
  std::int32_t nUpgradeWeaponMaxPoint = 20;
  std::int32_t nUpgradeWeaponDCRate = 100;
  std::int32_t nUpgradeWeaponDCTwoPointRate = 30;
  std::int32_t nUpgradeWeaponDCThreePointRate = 200;
  std::int32_t nUpgradeWeaponMCRate = 100;
  std::int32_t nUpgradeWeaponMCTwoPointRate = 30;
  std::int32_t nUpgradeWeaponMCThreePointRate = 200;
  std::int32_t nUpgradeWeaponSCRate = 100;
  std::int32_t nUpgradeWeaponSCTwoPointRate = 30;
  std::int32_t nUpgradeWeaponMaxCount = 10;
  std::int32_t nUpgradeWeaponSCThreePointRate = 200;
  std::int32_t nWeaponExpRate = 10;
  std::int32_t nMinStoneCnt = 3;
  std::int32_t nMinJewCnt = 3;
  std::int32_t nMinJewAtomCnt = 5;
  std::int32_t nMakeMineHitRate = 4;
  std::int32_t nMakeMineRate = 12;
  std::int32_t nStoneTypeRate = 120;
  std::int32_t nStoneTypeRateMin = 56;
  // The four ore ranges join without a gap from 1 to 56, the value of nStoneTypeRateMin: 2 falls
  // in the gold range, 3 in silver, 45 in steel. Moving one bound means moving its neighbour too,
  // or a number belongs to two ranges or to none.
  std::int32_t nGoldStoneMin = 1;
  std::int32_t nGoldStoneMax = 2;
  std::int32_t nSilverStoneMin = 3;
  std::int32_t nSilverStoneMax = 20;
  std::int32_t nSteelStoneMin = 21;
  std::int32_t nSteelStoneMax = 45;
  std::int32_t nBlackStoneMin = 46;
  std::int32_t nBlackStoneMax = 56;
  std::int32_t nStoneMinDura = 3000;
  std::int32_t nStoneGeneralDuraRate = 13000;
  std::int32_t nStoneAddDuraRate = 20;
  std::int32_t nStoneAddDuraMax = 10000;
  bool boUpgradeFailNotBreakWeapon = false;
  bool boMINE3JiaoBen = false;
  std::string sMINE2Stone_1 = "钢玉矿石";
  std::string sMINE2Stone_2 = "金刚石";
  std::string sMINE2Stone_3 = "石榴石";
  std::string sMINE2Stone_4 = "紫水晶";
  std::int32_t nMINE2MakeRate = 120;
  // Three rates stand beside four names; sMINE2Stone_4 has no rate member of its own.
  std::int32_t nMINE2StoneRate_1 = 2;
  std::int32_t nMINE2StoneRate_2 = 18;
  std::int32_t nMINE2StoneRate_3 = 25;
  std::int32_t nMakeMineNum = 5;
  std::int32_t nMakeMineCDTime = 1200;  // seconds
};

}  // namespace quarn
