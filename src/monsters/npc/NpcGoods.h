#pragma once
// One article a merchant restocks (read from its script's goods list).
#include <cstdint>
#include <string>

namespace quarn {

struct TGoods {
  std::string sItemName;  // at most 20 GBK bytes
  std::int32_t nCount = 0;
  std::int32_t dwRefillTime = 0;
  std::uint64_t dwRefillTick = 0;
};

}  // namespace quarn
