#pragma once
// A player's switch of one warrior custom magic: armed (boOn) it fires with
// the next blow, not before nNextTick.
#include <cstdint>

namespace quarn {

struct TWarriorMagicInfo {
  std::uint16_t nMagicID = 0;
  bool boAuto = false;
  bool boOn = false;
  std::uint64_t nNextTick = 0;
};

}  // namespace quarn
