#pragma once
// Items with special attributes (multiplier divisors, recall intervals,
// the paralysis attack, the teleport item, the attack potion) and the
// bonus limits and chances of mystery rings, bracelets and helmets.
#include <cstdint>

namespace quarn {

struct TCfgSpecialItemFields {
  std::int32_t nItemPowerRate = 10000;
  std::int32_t nItemExpRate = 10000;
  // Mystery suits, per kind and ability: the chance of each bonus point
  // (larger is rarer) and the highest number of points.
  std::int32_t nUnknowHelMetACAddRate = 0;
  std::int32_t nUnknowHelMetACAddValueMaxLimit = 0;
  std::int32_t nUnknowHelMetMACAddRate = 0;
  std::int32_t nUnknowHelMetMACAddValueMaxLimit = 0;
  std::int32_t nUnknowHelMetDCAddRate = 0;
  std::int32_t nUnknowHelMetDCAddValueMaxLimit = 0;
  std::int32_t nUnknowHelMetMCAddRate = 0;
  std::int32_t nUnknowHelMetMCAddValueMaxLimit = 0;
  std::int32_t nUnknowHelMetSCAddRate = 0;
  std::int32_t nUnknowHelMetSCAddValueMaxLimit = 0;
  std::int32_t nUnknowNecklaceACAddRate = 0;
  std::int32_t nUnknowNecklaceACAddValueMaxLimit = 0;
  std::int32_t nUnknowNecklaceMACAddRate = 0;
  std::int32_t nUnknowNecklaceMACAddValueMaxLimit = 0;
  std::int32_t nUnknowNecklaceDCAddRate = 0;
  std::int32_t nUnknowNecklaceDCAddValueMaxLimit = 0;
  std::int32_t nUnknowNecklaceMCAddRate = 0;
  std::int32_t nUnknowNecklaceMCAddValueMaxLimit = 0;
  std::int32_t nUnknowNecklaceSCAddRate = 0;
  std::int32_t nUnknowNecklaceSCAddValueMaxLimit = 0;
  std::int32_t nUnknowRingACAddRate = 0;
  std::int32_t nUnknowRingACAddValueMaxLimit = 0;
  std::int32_t nUnknowRingMACAddRate = 0;
  std::int32_t nUnknowRingMACAddValueMaxLimit = 0;
  std::int32_t nUnknowRingDCAddRate = 0;
  std::int32_t nUnknowRingDCAddValueMaxLimit = 0;
  std::int32_t nUnknowRingMCAddRate = 0;
  std::int32_t nUnknowRingMCAddValueMaxLimit = 0;
  std::int32_t nUnknowRingSCAddRate = 0;
  std::int32_t nUnknowRingSCAddValueMaxLimit = 0;
  std::int32_t nGuildRecallTime = 0;
  std::int32_t nGroupRecallTime = 0;  // seconds
  std::int32_t nAttackPosionRate = 0;  // percent
  std::int32_t nAttackPosionTime = 5;  // seconds
  bool boUserMoveCanDupObj = false;
  bool boUserMoveCanOnItem = false;
  std::int32_t dwUserMoveTime = 0;  // seconds
  std::int32_t nPotionItemAddValue = 2;
};

}  // namespace quarn
