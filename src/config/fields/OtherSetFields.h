#pragma once
// Guild settings, custom-monster tuning, monster speech, castle-war name
// colours, the colour masks of dropped items and the damage-number values.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgOtherSetFields {
  bool boNewVarCheck = true;
  bool boMonSayMsg = false;
  std::int32_t nStoneCoolTime = 0;
  bool boFocusGuildColor = false;
  bool boAllowEditRankName = true;
  bool boRank4CK = false;
  std::int32_t nCMStoneBreakDis = 2;
  std::int32_t nCMFlashMinDis = 3;
  std::int32_t nCMFlashRate = 10;
  std::int32_t nCMRecallMonSumLimit = 20;
  bool boCMBBRecall = false;
  bool boCombineQFQM = false;
  std::int32_t dwGuildWarTime = 7200000;  // milliseconds
  std::int32_t nPower1 = 1000;
  std::int32_t nPower2 = 2000;
  std::int32_t nPower3 = 8000;
  std::int32_t btNormalColor = 211;
  std::int32_t btDefenAllColor = 155;
  std::int32_t btAttactSelfColor = 245;
  std::int32_t btAttactColor = 249;
  std::int32_t btAttactAllyColor = 68;
  std::int32_t btDefenColor = 180;
  bool boColorMask = true;
  // Colour texts a dropped item may get at random ("#RRGGBB"; others are skipped).
  std::string m_ColorMaskArr[7] = {"#FF0000", "#FF7F00", "#FFFF00", "#00FF00", "#00FFFF", "#0000FF", "#8B00FF"};
  std::int32_t nPaimaiMeGuildRate = 80;
  std::int32_t nGuildStorageBackRate = 100;
  std::int32_t nGuildMasterOffTime = 3;
  std::int32_t nGuildRevoltTime = 0;
  std::int32_t nQuitGuildCD = 0;
  std::int32_t nKickGuildCD = 0;
  // Guild-war durations in hours, indexes 1 to 4 (0 unused).
  std::uint8_t arrDeclareTime[5] = {0, 2, 4, 8, 12};
  bool bDelReliveRingNoDura = false;
  // Damage-number styles shown at damage of at least nPower1..3.
  std::int32_t nPowerID1 = 14;
  std::int32_t nPowerID2 = 15;
  std::int32_t nPowerID3 = 16;
};

}  // namespace quarn
