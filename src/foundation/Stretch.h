#pragma once
// Splitting a stretch of time that the clock measured into parts without a
// clock reading per part: the parts are stamped with a cheap counter and
// get the stretch's milliseconds in proportion.
#include <cstdint>

#include "foundation/Clock.h"

namespace quarn {

// A cheap stamp: the processor's cycle counter where there is one, else the
// system clock's monotonic nanoseconds. Only differences of stamps mean
// anything, and only in proportion to each other.
std::uint64_t CycleStamp();

// The milliseconds of a part of a measured stretch: totalMs in proportion
// to the part's stamps within the stretch's stamps.
inline Tick SplitStretchMs(std::uint64_t part, std::uint64_t total, Tick totalMs) {
  if (total == 0 || part == 0) return 0;
  if (part >= total) return totalMs;
  return static_cast<Tick>(static_cast<long double>(totalMs) * static_cast<long double>(part) /
                           static_cast<long double>(total));
}

}  // namespace quarn
