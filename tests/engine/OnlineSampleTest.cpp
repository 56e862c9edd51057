// The five-minute online sample: once in the second of minute 0, 5, 10 ...
// second 0, however often the user engine runs in it.
#include <gtest/gtest.h>

#include "engine/user/OnlineSample.h"

namespace quarn {
namespace {

TEST(OnlineSample, OncePerFiveMinuteMark) {
  const std::int64_t at1205 = LocalToUnix(2026, 12, 14, 12, 5, 0);
  struct Pass {
    std::int64_t unix;
    Tick tick;
    bool due;
  };
  const Pass passes[] = {
      {at1205 - 1, 1'000'000, false},    // 12:04:59
      {at1205, 1'001'000, true},         // 12:05:00
      {at1205, 1'001'400, false},        // again in the same second
      {at1205, 1'001'990, false},
      {at1205 + 1, 1'002'000, false},    // 12:05:01
      {at1205 + 60, 1'061'000, false},   // 12:06:00
      {at1205 + 300, 1'301'000, true},   // 12:10:00
      {at1205 + 301, 1'302'000, false},
  };
  TOnlineSampleClock clock;
  for (const Pass& p : passes) EXPECT_EQ(clock.Due(p.unix, p.tick), p.due) << p.unix - at1205;
}

TEST(OnlineSample, SamplesGoToTheInstalledSinkOnly) {
  SendOnlineSample(1, 2);  // no sink: nothing happens
  std::vector<std::pair<std::int64_t, std::int32_t>> got;
  SetOnlineSampleSink([&](std::int64_t t, std::int32_t n) { got.emplace_back(t, n); });
  SendOnlineSample(1700000100, 17);
  SetOnlineSampleSink(nullptr);
  SendOnlineSample(1700000400, 18);
  EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::int32_t>>{{1700000100, 17}}));
}

}  // namespace
}  // namespace quarn
