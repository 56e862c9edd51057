/*
 * Gives a group of tunable numbers and switches their starting values, so a default-constructed
 * object is complete before anything is loaded into it. It has no methods, so no relation between
 * members is checked here. Code that writes one lottery bound, or one point step and its rate, has
 * to keep the related members in step.
 */
#pragma once
// The lottery, the prayer equipment's special effect, weapon luck (the
// blessing and strengthening oils, full-power luck, luck against monster
// defence), the spirit-effect identifiers and the per-job level values of
// HP and MP.
#include <cstdint>

namespace quarn {

struct TCfgLuckFields {
  // The six ranges do not overlap; with both ends counted, prize 1 covers 6 numbers (16180 to
  // 16185) and prize 2 covers 10. Numbers 5000 to 13999 and those above 16185 lie in no range.
  std::int32_t nWinLottery1Min = 16180;
  std::int32_t nWinLottery1Max = 16185;
  std::int32_t nWinLottery2Min = 16170;
  std::int32_t nWinLottery2Max = 16179;
  std::int32_t nWinLottery3Min = 16150;
  std::int32_t nWinLottery3Max = 16169;
  std::int32_t nWinLottery4Min = 16000;
  std::int32_t nWinLottery4Max = 16149;
  std::int32_t nWinLottery5Min = 14000;
  std::int32_t nWinLottery5Max = 15999;
  std::int32_t nWinLottery6Min = 1;
  std::int32_t nWinLottery6Max = 4999;
  std::int32_t nWinLotteryRate = 30000;
  std::int32_t nWinLottery1Gold = 1000000;
  std::int32_t nWinLottery2Gold = 200000;
  std::int32_t nWinLottery3Gold = 100000;
  std::int32_t nWinLottery4Gold = 10000;
  std::int32_t nWinLottery5Gold = 1000;
  std::int32_t nWinLottery6Gold = 500;
  bool boSpiritMutiny = false;
  std::uint32_t dwSpiritMutinyTime = 1800000;
  std::int32_t nSpiritPowerRate = 2;
  std::int32_t nSpiritPowerRandom = 0;
  std::int32_t dwSpiritKillByMonDropNum = 0;
  std::int32_t dwSpiritKillByHumDropNum = 0;
  std::int32_t nWeaponMakeUnLuckRate = 20;
  std::int32_t nWeaponMakeLuckPoint1 = 1;
  std::int32_t nWeaponMakeLuckPoint2 = 3;
  std::int32_t nWeaponMakeLuckPoint3 = 7;
  std::int32_t nWeaponMakeLuckPoint2Rate = 6;
  std::int32_t nWeaponMakeLuckPoint3Rate = 40;
  bool bNewLuckConfig = true;
  std::int32_t nLuckToDefence = 0;  // 1 upper limit, 2 lower limit, else random
  bool bLuckToHumDefence = false;
  std::int32_t nLevelValueOfTaosHP = 6;
  // A double, since an integer would cut 2.5 to 2.
  double nLevelValueOfTaosHPRate = 2.5;
  std::int32_t nLevelValueOfTaosMP = 8;
  std::int32_t nLevelValueOfWizardHP = 15;
  double nLevelValueOfWizardHPRate = 1.8;
  std::int32_t nLevelValueOfWarrHP = 4;
  double nLevelValueOfWarrHPRate = 4.5;
  std::int32_t nMaxLuckValue = 9;
  std::int32_t nSPEffectBoundID = -1;
  std::int32_t nSPBtnID = -1;
  // The point values rise 1, 3, 9, so nThrPoint lies below nTwoPoint despite the names.
  std::int32_t nOnePoint = 1;
  std::int32_t nThrPoint = 3;
  std::int32_t nThrRate = 50;
  std::int32_t nTwoPoint = 9;
  std::int32_t nTwoRate = 100;
  std::int32_t nDecRate = 50;
};

}  // namespace quarn
