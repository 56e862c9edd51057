#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/Clock.h"
#include "foundation/PassTick.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

TEST(Clock, FakeClockIsInjected) {
  test::FakeClock clock(5000, 1'700'000'000'123LL);
  EXPECT_EQ(GetTickCount64(), 5000u);
  clock.Advance(250);
  EXPECT_EQ(GetTickCount64(), 5250u);
  EXPECT_EQ(GetUnixTime(), 1'700'000'000LL);
  EXPECT_TRUE(TickReached(5250, 5250));
  EXPECT_FALSE(TickReached(5250, 6000));  // future: not yet due
  EXPECT_EQ(TickSince(100, 200), 0u);
}

// A held pass tick stands while the clock runs on; nested scopes give the
// outer tick back; with none held PassNow is the clock again.
TEST(Clock, APassTickIsHeldForItsScopeAndNests) {
  test::FakeClock clock(5000);
  EXPECT_EQ(PassNow(), 5000u) << "none held";
  {
    const TPassTickScope outer(GetTickCount64());
    clock.Advance(10);
    EXPECT_EQ(PassNow(), 5000u);
    EXPECT_EQ(GetTickCount64(), 5010u) << "the clock itself runs on";
    {
      const TPassTickScope inner(GetTickCount64());
      clock.Advance(10);
      EXPECT_EQ(PassNow(), 5010u);
    }
    EXPECT_EQ(PassNow(), 5000u) << "the outer pass's tick again";
  }
  clock.Advance(5);
  EXPECT_EQ(PassNow(), 5025u) << "none held after the scopes";
}

TEST(Clock, LocalDaysFollowTheZone) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  // 2024-03-01 20:00:00 UTC.
  const std::int64_t t = 1709323200;
  setenv("TZ", "UTC", 1);
  tzset();
  std::int64_t dayUtc = LocalDayNumber(t);
  EXPECT_EQ(LocalDayStart(t), 1709251200);
  setenv("TZ", "Asia/Shanghai", 1);  // UTC+8: already 2 March
  tzset();
  EXPECT_EQ(LocalDayNumber(t), dayUtc + 1);
  EXPECT_EQ(LocalToUnix(2024, 3, 2, 4, 0, 0), t);
  EXPECT_EQ(LocalToUnix(2023, 2, 31), -1);
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace quarn
