#pragma once
// The wedding ring, an apprentice's graduation, the thresholds of the
// used-up-item and HP/MP script triggers, and the shield-break switch.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgMarryFields {
  std::int32_t nMasterOKLevel = 500;
  std::int32_t nMasterOKCreditPoint = 0;
  std::int32_t nMasterOKBonusPoint = 0;
  std::int32_t nMarryRingCD = 1;
  bool boBreakShield = false;
  bool boMRing_TranOthNoDeath = false;
  bool boMRing_TranNoDeath = false;
  bool boMRing_TranNoCastle = false;
  std::int32_t nMRingCD = 0;  // the first load writes 30 for a missing key
  std::int32_t nRedMedCnt = 5;
  std::int32_t nBlueMedCnt = 5;
  std::int32_t nRedBlueMedCnt = 5;
  std::int32_t nAmuletDura = 500;
  std::int32_t nSoulAmuletDura = 500;
  std::int32_t nGrayPosionDura = 500;
  std::int32_t nYellowPosionDura = 500;
  std::int32_t nHumHP = 100;
  std::int32_t nHumMp = 100;
};

}  // namespace quarn
