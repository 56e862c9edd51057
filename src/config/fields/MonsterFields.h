#pragma once
// Slaves (summoned and tamed monsters) and monsters in general: slave
// levels and name colours, mutiny and offline handling, gold drops, the
// choice of drop tables and the clearing of empty maps.
#include <cstdint>

namespace quarn {

struct TCfgMonsterFields {
  // Kills a slave of level i needs for level i + 1 (levels from 13 use 13).
  std::int32_t MonUpLvNeedKillCount[14] = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400};
  // Name colour of a slave by its level 0..14.
  std::uint8_t SlaveColor[15] = {255, 254, 147, 154, 229, 168, 180, 252, 249, 255, 255, 255, 255, 255, 255};
  std::int32_t nMonOneDropGoldCount = 2000;
  std::int32_t nMonOneDropGoldRange = 5;
  bool boDropGoldToPlayBag = false;
  std::int32_t nMonItemMode = 0;  // 0 automatic, 1 text tables, 2 spreadsheet
  bool boMasterDieMutiny = false;
  std::int32_t nMasterDieMutinyRate = 5;
  std::int32_t nMasterDieMutinyPower = 10;
  std::int32_t nMasterDieMutinySpeed = 5;
  bool boBBMonAutoChangeColor = false;
  std::int32_t dwBBMonAutoChangeColorTime = 3000;  // ms
  bool bPetSuodingOpt = false;
  bool bBaoBaoPBDie = true;
  bool bBaoBaoActiveAttack = false;
  std::int32_t nBBAttackMode = 3;  // 1 follow, 2 active attack, 3 follow and attack, 4 rest
  std::int32_t nBaoBaoMaxLevel = 7;
  std::int32_t nBBMutinyTime = 0;  // hours
  bool bPetLockTarget = false;
  bool bOffLineBBDie = false;
  std::int32_t nOffLineBBDieTime = 10;  // minutes
  bool boIntelligenceGenMon = true;
  std::int32_t nClearMonTime = 5;  // minutes
};

}  // namespace quarn
