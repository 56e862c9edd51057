#pragma once
// Small shared routines: timing counters, a day-based seconds counter, a
// 64-bit key builder and a release helper.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// One timing measurement (one at a time, on one thread).
struct TCounter {
  std::int64_t iFrequency = 0;  // counts per second
  std::int64_t Counter1 = 0;    // start count
  std::int64_t Counter2 = 0;    // end count
  double eUseTime = 0;          // elapsed microseconds
  std::string sTitle;
};

TCounter& g_Counter();

// The high-resolution counter's current value (nanosecond counts).
std::int64_t GeMilSec();
void BeginCounter();
// Stops the measurement; returns label + "耗时：" + microseconds + "微秒".
std::string EndCounter(std::string_view label);

// Whole seconds from 2009-07-06 00:00 local time to the given Unix time
// (now by default), as a 32-bit value.
std::int32_t SecondOfNowFromTimeBegin();
std::int32_t SecondOfTimeBegin(std::int64_t unixSec);

// high << 32 OR low sign-extended.
constexpr std::int64_t makeint64(std::int32_t high, std::int32_t low) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
                                   static_cast<std::uint64_t>(static_cast<std::int64_t>(low)));
}

// Releases an owned block and clears the pointer.
template <class T>
void DisPoseAndNil(T*& p) {
  delete p;
  p = nullptr;
}

}  // namespace quarn
