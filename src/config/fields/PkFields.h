#pragma once
// Player killing (PK points, protection, job-against-job damage) and a
// player's death (drops by item quality, guild-war and siege returns).
#include <cstdint>

namespace quarn {

// Drop rates of one item-quality row, in ten-thousandths.
struct THumDropRec {
  std::int32_t nEquipQualityLow = 0;
  std::int32_t nEquipQualityHigh = 0;
  std::int32_t nEquipQualityDropRate = 10;
  std::int32_t nEquipQualityDropRedRate = 50;
  std::int32_t nBagQualityDropRate = 10;
  std::int32_t nBagQualityDropRedRate = 50;
};

struct TCfgPkFields {
  std::uint32_t dwDecPkPointTime = 120000;
  std::int32_t nDecPkPointCount = 1;
  std::uint32_t dwPKFlagTime = 60000;
  std::int32_t nKillHumanAddPKPoint = 100;
  std::uint8_t btPkMiaoRate = 90;  // percent
  bool boPkMiao = false;
  bool boKillNoCurse = false;
  bool bShowHitParry = false;
  std::int32_t nCurseRate = 20;
  bool boPKLevelProtect = false;
  std::int32_t nPKProtectLevel = 10;
  std::int32_t nRedPKProtectLevel = 10;
  std::int32_t nHumanLevelDiffer = 10;
  bool boKillHumanWinLevel = false;
  bool boKilledLostLevel = false;
  std::int32_t nKillHumanWinLevel = 1;
  std::int32_t nKilledLostLevel = 1;
  bool boKillHumanWinExp = false;
  bool boKilledLostExp = false;
  std::int32_t nKillHumanWinExp = 100000;
  std::int32_t nKillHumanLostExp = 100000;
  std::int32_t nMedDecPkPoint = 100;
  // Damage of one job against another, in percent.
  std::int32_t nWartoWar = 100, nWartoWiz = 100, nWartoTao = 100;
  std::int32_t nWiztoWar = 100, nWiztoWiz = 100, nWiztoTao = 100;
  std::int32_t nTaotoWar = 100, nTaotoWiz = 100, nTaotoTao = 100;

  // Death.
  bool boDieScatterBag = true;
  bool boUnDropByMonKill = true;
  bool boInsurance = false;
  bool boDieRedScatterBagAll = false;
  bool boDieDropGold = false;
  bool boKillByHumanDropUseItem = false;
  bool boKillByMonstDropUseItem = true;
  std::int32_t nDropPlayLevel = 0;
  std::int32_t nHumMaxDropCount = 1;
  std::int32_t nHumBagMaxDropCount = 999;
  THumDropRec arrHumDrop[6] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  bool BoDieToHome = false;
  std::int32_t nDieToHomeMinu = 5;         // minutes
  bool BoQDRDieToHome = false;
  std::int32_t nQDRDieToHomeMinu = 5;      // seconds, despite the name

  // The first drop row whose quality range holds `step`; null when none does.
  const THumDropRec* HumDropRowOf(std::int32_t step) const {
    for (const auto& r : arrHumDrop)
      if (step >= r.nEquipQualityLow && step <= r.nEquipQualityHigh) return &r;
    return nullptr;
  }
};

}  // namespace quarn
