/*
 * Builds the bit table by blocking every slot and then opening the map's own cells, which leaves
 * the frame blocked.
 */
#include "world/maps/CellBlockBits.h"

#include <algorithm>

namespace quarn {

bool TCellBlockBits::Reset(std::int32_t w, std::int32_t h) {
  Clear();
  if (w <= 0 || h <= 0) return false;
  // Smallest power of two holding a column and its two frame slots: h = 100 needs 102, so shift is
  // 7.
  std::uint32_t shift = 0;
  while ((std::uint64_t{1} << shift) < static_cast<std::uint64_t>(h) + 2) ++shift;
  const std::uint64_t slots = (static_cast<std::uint64_t>(w) + 2) << shift;
  if (slots > kMaxSlots) return false;
  m_nShift = shift;
  m_nSlots = static_cast<std::size_t>(slots);
  // Everything blocked, then the map's own cells opened column by column.
  m_Words.assign((m_nSlots + 63) / 64, ~std::uint64_t{0});
  for (std::int32_t x = 0; x < w; ++x) {
    // Open slots Slot(x, 0) .. Slot(x, h - 1).
    std::uint32_t s = Slot(x, 0);
    const std::uint32_t end = s + static_cast<std::uint32_t>(h);
    while (s < end) {
      // Stops at the word's end: from slot 129 with 100 to open, the runs are 63 and 37.
      const std::uint32_t n = std::min<std::uint32_t>(end - s, 64 - (s & 63));
      const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << (s & 63);
      m_Words[s >> 6] &= ~mask;
      s += n;
    }
  }
  return true;
}

void TCellBlockBits::Clear() {
  m_Words = {};
  m_nShift = 0;
  m_nSlots = 0;
}

}  // namespace quarn
