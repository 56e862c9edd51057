#pragma once
// Cache hints over a range of bytes: every cache line of [from, to) is
// asked for. Hints only: nothing in the range is read, and a stale or
// wrong address costs a wasted fetch, never a fault.
#include <cstddef>
#include <cstdint>

namespace quarn {

inline constexpr std::size_t kCacheLineBytes = 64;

namespace prefetch_detail {
template <int kForWrite>
inline void Lines(const void* from, const void* to) {
  auto p = reinterpret_cast<std::uintptr_t>(from) & ~static_cast<std::uintptr_t>(kCacheLineBytes - 1);
  const auto e = reinterpret_cast<std::uintptr_t>(to);
  for (; p < e; p += kCacheLineBytes) __builtin_prefetch(reinterpret_cast<const void*>(p), kForWrite);
}
}  // namespace prefetch_detail

// For reading.
inline void PrefetchLines(const void* from, const void* to) { prefetch_detail::Lines<0>(from, to); }
// For a write that follows (the lines are fetched to be owned).
inline void PrefetchLinesForWrite(const void* from, const void* to) { prefetch_detail::Lines<1>(from, to); }

}  // namespace quarn
