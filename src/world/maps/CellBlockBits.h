#pragma once
// TCellBlockBits: one bit per cell of a map, set where the cell's flag byte
// is not 0 (the cell blocks a route), kept by the map beside its cells so
// that a route search reads 1 bit per cell instead of a 16-byte cell.
//
// The bits lie in columns (one per x) of a power-of-two length, with a
// blocked frame: an extra column before x = 0 and after the last column,
// and in each column a blocked slot before y = 0 and after the last row. So
// every one of the eight neighbours of a cell of the map has a slot, and a
// neighbour off the map reads blocked; a slot's x and y come back by shifts.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

class TCellBlockBits {
 public:
  // Largest number of slots (the slot numbers are 32-bit).
  static constexpr std::uint64_t kMaxSlots = 0xFFFFFFFFull;

  // Sizes the bits for a map of w x h cells, all open; false (and empty)
  // when the map is too large for 32-bit slot numbers.
  bool Reset(std::int32_t w, std::int32_t h);
  void Clear();
  bool Empty() const { return m_Words.empty(); }

  std::uint32_t Slot(std::int32_t x, std::int32_t y) const {
    return (static_cast<std::uint32_t>(x + 1) << m_nShift) | static_cast<std::uint32_t>(y + 1);
  }
  std::int32_t SlotX(std::uint32_t slot) const { return static_cast<std::int32_t>(slot >> m_nShift) - 1; }
  std::int32_t SlotY(std::uint32_t slot) const {
    return static_cast<std::int32_t>(slot & ((1u << m_nShift) - 1)) - 1;
  }
  // Slot distance of a step (dx, dy).
  std::int32_t Step(std::int32_t dx, std::int32_t dy) const { return dx * (1 << m_nShift) + dy; }
  std::uint32_t Shift() const { return m_nShift; }
  // Number of slots (frame included).
  std::size_t Slots() const { return m_nSlots; }

  bool Blocked(std::uint32_t slot) const { return (m_Words[slot >> 6] >> (slot & 63)) & 1u; }
  // Cells of the map only (x, y inside it).
  void Set(std::int32_t x, std::int32_t y, bool blocked) {
    const std::uint32_t s = Slot(x, y);
    const std::uint64_t bit = std::uint64_t{1} << (s & 63);
    if (blocked)
      m_Words[s >> 6] |= bit;
    else
      m_Words[s >> 6] &= ~bit;
  }

 private:
  std::vector<std::uint64_t> m_Words;
  std::uint32_t m_nShift = 0;
  std::size_t m_nSlots = 0;
};

}  // namespace quarn
