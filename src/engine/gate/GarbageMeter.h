#pragma once
// How much garbage (bytes that start no sound frame) a peer sent lately: a
// sliding window of one-second buckets. A peer is judged by its recent
// behaviour, never by what it sent over its whole life, so a link that runs
// for weeks and sends a stray byte now and then stays.
#include <array>
#include <cstdint>

#include "foundation/Clock.h"

namespace quarn {

class TGarbageMeter {
 public:
  static constexpr Tick kBucketMs = 1'000;
  static constexpr std::size_t kBuckets = 60;
  static constexpr Tick kWindowMs = kBucketMs * kBuckets;

  void Reset() { m_buckets.fill({}); }
  // Counts `bytes` dropped at `now`.
  void Add(Tick now, std::uint64_t bytes) {
    if (bytes == 0) return;
    const std::uint64_t sec = now / kBucketMs;
    TBucket& b = m_buckets[sec % kBuckets];
    if (b.sec != sec) b = {sec, 0};
    b.bytes += bytes;
  }
  // Bytes dropped within the last kWindowMs (bucket granularity).
  std::uint64_t InWindow(Tick now) const {
    const std::uint64_t sec = now / kBucketMs;
    std::uint64_t sum = 0;
    for (const TBucket& b : m_buckets)
      if (b.bytes != 0 && b.sec <= sec && sec - b.sec < kBuckets) sum += b.bytes;
    return sum;
  }

 private:
  struct TBucket {
    std::uint64_t sec = 0;
    std::uint64_t bytes = 0;
  };
  std::array<TBucket, kBuckets> m_buckets{};
};

}  // namespace quarn
