#pragma once
// The eight directions, clockwise from up (map y grows downward).
#include <cstdint>

namespace quarn {

// The step of a direction; false (and no step) for a value outside 0..7.
inline bool DirStep(std::int32_t nDir, std::int32_t& dx, std::int32_t& dy) {
  static constexpr std::int8_t kX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr std::int8_t kY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  if (nDir < 0 || nDir > 7) return false;
  dx = kX[nDir];
  dy = kY[nDir];
  return true;
}

// (d + k) mod 8 in 0..7 for any integer k.
inline std::int32_t DirTurn(std::int32_t d, std::int32_t k) { return ((d + k) % 8 + 8) % 8; }

}  // namespace quarn
