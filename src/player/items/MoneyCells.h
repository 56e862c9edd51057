#pragma once
// A player's balances change on the player's own world thread and are read
// from other threads as well (the console's gold checks answer from the
// main thread): every read and write of a balance cell goes through these,
// so a reader elsewhere sees a whole value, old or new.
#include <atomic>
#include <cstdint>

namespace quarn {

inline std::uint64_t LoadMoneyCell(const std::uint64_t& cell) {
  return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(cell)).load(std::memory_order_relaxed);
}

inline void StoreMoneyCell(std::uint64_t& cell, std::uint64_t v) {
  std::atomic_ref<std::uint64_t>(cell).store(v, std::memory_order_relaxed);
}

}  // namespace quarn
