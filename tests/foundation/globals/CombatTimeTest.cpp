#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/TimeHelpers.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

TEST(CombatHelpers, LuckyPower) {
  GameRandomize(12345);
  SetLuckConfig(nullptr);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(GetLuckyPower(10, 5, -9, false, 9), 10);
    EXPECT_EQ(GetLuckyPower(10, 5, -50, true, 9), 10);
    EXPECT_EQ(GetLuckyPower(0, 0, 0, false, 9), 1);
    std::int64_t p = GetLuckyPower(10, 5, -1, false, 9);
    EXPECT_TRUE(p >= 10 && p <= 15);
    p = GetLuckyPower(10, -3, 2, false, 9);  // a negative extra counts as 0
    EXPECT_EQ(p, 10);
  }
  // The rules are the settings given, with or without a luck table: the
  // old rules' top luck always gives the top, luck below it only sometimes;
  // the new rules without a table never count as lucky.
  struct RuleCase {
    bool newRules;
    std::int32_t maxLuck, luck;
    bool alwaysTop;
  } rules[] = {{false, 9, 9, true},  {false, 9, 1, false}, {false, 5, 7, true},
               {true, 9, 9, false},  {true, 0, 3, false},  {false, INT32_MAX, 0, false}};
  for (const RuleCase& k : rules) {
    SCOPED_TRACE(testing::Message() << k.newRules << " top " << k.maxLuck << " luck " << k.luck);
    std::int64_t low = 15;
    for (int i = 0; i < 200; ++i) low = std::min(low, GetLuckyPower(10, 5, k.luck, k.newRules, k.maxLuck));
    if (k.alwaysTop)
      EXPECT_EQ(low, 15);
    else
      EXPECT_LT(low, 15);
  }

  auto neu = std::make_shared<TLuckConfig>();
  neu->bNewLuckConfig = true;
  neu->g_LuckArr = {{1, 0, 0, 0, 0}, {2, 0, 0, 100, 0}, {3, 0, 0, 100, 50}};
  SetLuckConfig(neu);
  std::int32_t add = -1;
  EXPECT_TRUE(CheckNewLucky(5, add));  // beyond the table: the last row
  EXPECT_EQ(add, 50);
  EXPECT_FALSE(CheckNewLucky(0, add));  // below the table
  EXPECT_EQ(add, 0);
  EXPECT_FALSE(CheckNewLucky(1, add));  // a row with rate 0
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(GetLuckyPower(10, 5, 2, true, 9), 15);
    EXPECT_EQ(GetLuckyPower(10, 5, 3, true, 9), 23);  // 15 + 7.5 (50%), the half to even 8
  }
  // A table loaded under the old rules still serves the new ones.
  SetLuckConfig(std::make_shared<TLuckConfig>(TLuckConfig{false, 0, {{2, 0, 0, 100, 0}}}));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(GetLuckyPower(10, 5, 2, true, 9), 15);
  SetLuckConfig(std::make_shared<TLuckConfig>(TLuckConfig{true, 0, {}}));
  EXPECT_FALSE(CheckNewLucky(1, add));  // empty table
  SetLuckConfig(nullptr);
}

// The direction as it was first written: one test per step.
std::int32_t NextDirectionByTests(std::int32_t sX, std::int32_t sY, std::int32_t dX, std::int32_t dY) {
  const std::int64_t ddx = static_cast<std::int64_t>(sX) - dX, ddy = static_cast<std::int64_t>(sY) - dY;
  int fx = sX < dX ? 1 : (sX == dX ? 0 : -1);
  if (std::llabs(ddy) > 2 && sX >= static_cast<std::int64_t>(dX) - 1 && sX <= static_cast<std::int64_t>(dX) + 1)
    fx = 0;
  int fy = sY < dY ? 1 : (sY == dY ? 0 : -1);
  if (std::llabs(ddx) > 2 && sY >= dY && sY <= static_cast<std::int64_t>(dY) + 1) fy = 0;
  if (fx == 0 && fy == -1) return 0;
  if (fx == 1 && fy == -1) return 1;
  if (fx == 1 && fy == 0) return 2;
  if (fx == 1 && fy == 1) return 3;
  if (fx == 0 && fy == 1) return 4;
  if (fx == -1 && fy == 1) return 5;
  if (fx == -1 && fy == 0) return 6;
  if (fx == -1 && fy == -1) return 7;
  return 4;
}

TEST(CombatHelpers, NextDirectionAgreesWithTheStepTests) {
  // Offsets up to five cells each way (the near and far rules), from
  // ordinary cells and from the ends of the coordinate range.
  const std::int32_t bases[][2] = {{20, 20}, {0, 0}, {INT32_MAX - 6, INT32_MIN + 6}, {INT32_MIN + 6, INT32_MAX - 6}};
  for (const auto& b : bases)
    for (std::int32_t ox = -5; ox <= 5; ++ox)
      for (std::int32_t oy = -5; oy <= 5; ++oy) {
        const std::int32_t dx = b[0] + ox, dy = b[1] + oy;
        ASSERT_EQ(GetNextDirection(b[0], b[1], dx, dy), NextDirectionByTests(b[0], b[1], dx, dy))
            << b[0] << "," << b[1] << " to " << dx << "," << dy;
      }
  EXPECT_EQ(GetNextDirection(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
            NextDirectionByTests(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  EXPECT_EQ(GetNextDirection(INT32_MAX, 0, INT32_MIN, 0), NextDirectionByTests(INT32_MAX, 0, INT32_MIN, 0));
}

TEST(CombatHelpers, DelaysDirectionsShapesBits) {
  TMagicDelay noCell{50, 0}, perCell{50, 10};
  EXPECT_EQ(HitDelay(0, 0, 3, 0, &noCell, 700), 700);
  EXPECT_EQ(HitDelay(0, 0, 3, 0, &perCell, 700), 80);
  EXPECT_EQ(HitDelay(0, 0, 3, 4, &perCell, 700), 100);
  EXPECT_EQ(HitDelay(0, 0, 1, 0, &perCell, 700), 700);
  EXPECT_EQ(HitDelay(0, 0, 3, 0, nullptr, 700), 700);

  struct Dir {
    int sx, sy, dx, dy, dir;
  } dirs[] = {{10, 10, 20, 9, 2},  {10, 10, 20, 11, 3}, {10, 10, 10, 10, 4}, {10, 10, 10, 5, 0},
              {10, 10, 11, 5, 0},  {10, 10, 12, 5, 1},  {10, 10, 5, 10, 6}, {10, 10, 9, 11, 5},
              {10, 10, 9, 9, 7},   {10, 10, 10, 15, 4}};
  for (const Dir& d : dirs)
    EXPECT_EQ(GetNextDirection(d.sx, d.sy, d.dx, d.dy), d.dir) << d.dx << "," << d.dy;

  EXPECT_EQ(GetGoldShape(29), 120);
  EXPECT_EQ(GetGoldShape(30), 121);
  EXPECT_EQ(GetGoldShape(299), 122);
  EXPECT_EQ(GetGoldShape(999), 123);
  EXPECT_EQ(GetGoldShape(1000), 124);
  EXPECT_EQ(GetRandomLook(7, 0), 7);
  for (int i = 0; i < 50; ++i) {
    int l = GetRandomLook(7, 3);
    EXPECT_TRUE(l >= 7 && l < 10);
  }

  EXPECT_TRUE(GetbitValue(2, 1));
  EXPECT_FALSE(GetbitValue(1, 1));
  EXPECT_TRUE(GetbitValue(INT32_MIN, 31));
  EXPECT_FALSE(GetbitValue(-1, 32));
  EXPECT_EQ(ModifybitValue(0, 1, 1), 2);
  EXPECT_EQ(ModifybitValue(3, 1, 0), 1);
  EXPECT_EQ(ModifybitValue(0, 31, 1), INT32_MIN);
  EXPECT_EQ(ModifybitValue(5, 40, 1), 5);
}

// Runs the body under a TZ value and restores the previous zone.
template <class F>
void InZone(const char* tz, F body) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", tz, 1);
  tzset();
  body();
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(TimeHelpers, DaysCountInTheLocalZone) {
  // Two zones: China (UTC+8, no daylight saving) and New York (UTC-5/-4).
  for (const char* tz : {"CST-8", "EST5EDT,M3.2.0,M11.1.0"}) {
    InZone(tz, [&] {
      const std::int64_t jan31noon = LocalToUnix(2023, 1, 31, 12, 0, 0);
      EXPECT_EQ(AddDateTimeOfDay(jan31noon, 2), LocalToUnix(2023, 2, 1)) << tz;
      EXPECT_EQ(AddDateTimeOfDay(jan31noon, 1), LocalToUnix(2023, 1, 31)) << tz;
      EXPECT_EQ(AddDateTimeOfDay(jan31noon, 0), jan31noon) << tz;
      EXPECT_EQ(AddDateTimeOfDay(jan31noon, -3), jan31noon) << tz;
      // Leap day counts as a day of the run.
      EXPECT_EQ(AddDateTimeOfDay(LocalToUnix(2024, 2, 28, 9), 2), LocalToUnix(2024, 2, 29)) << tz;
      EXPECT_EQ(AddDateTimeOfDay(LocalToUnix(2023, 12, 31, 9), 2), LocalToUnix(2024, 1, 1)) << tz;
      // A run across the spring clock change still ends at local midnight.
      EXPECT_EQ(AddDateTimeOfDay(LocalToUnix(2024, 3, 9, 23), 3), LocalToUnix(2024, 3, 11)) << tz;
      EXPECT_EQ(LocalTime(AddDateTimeOfDay(LocalToUnix(2024, 3, 9, 23), 3)).tm_hour, 0) << tz;

      test::FakeClock clock(1000, 1'700'000'000'000LL);
      SetShortDateFormat("yyyy-mm-dd");
      EXPECT_EQ(SafeStrToDate("2024-03-05"), LocalToUnix(2024, 3, 5)) << tz;
      EXPECT_EQ(SafeStrToDate("2024/03/05 13:45:10"), LocalToUnix(2024, 3, 5, 13, 45, 10)) << tz;
      EXPECT_EQ(SafeStrToDate("2024-02-30"), 1'700'000'000) << tz;  // unreadable: now
      EXPECT_EQ(SafeStrToDate("garbage"), 1'700'000'000) << tz;
      SetShortDateFormat("dd/mm/yyyy");
      EXPECT_EQ(SafeStrToDate("05-03-2024"), LocalToUnix(2024, 3, 5)) << tz;
      SetShortDateFormat("yyyy-mm-dd");
    });
  }
  // A local date-time means a different Unix time in each zone, and back.
  const double dt = 45353.0 + 4.0 / 24.0;  // 2024-03-02 04:00 local
  InZone("CST-8", [&] {
    EXPECT_EQ(GetUnixTime(dt), 1709323200);
    EXPECT_DOUBLE_EQ(UnixToLocalDateTime(1709323200), dt);
  });
  InZone("EST5EDT,M3.2.0,M11.1.0", [&] {
    EXPECT_EQ(GetUnixTime(dt), 1709370000);
    EXPECT_DOUBLE_EQ(UnixToLocalDateTime(1709370000), dt);
    EXPECT_EQ(GetUnixTime(45483.5), 1720627200);  // 2024-07-10 12:00 EDT (summer time)
  });
  // The same Unix time is a different local day in the two zones.
  const std::int64_t t = 1709323200;  // 2024-03-01 20:00 UTC
  std::int64_t east = 0, west = 0;
  InZone("CST-8", [&] { east = AddDateTimeOfDay(t, 1); });
  InZone("EST5EDT,M3.2.0,M11.1.0", [&] { west = AddDateTimeOfDay(t, 1); });
  EXPECT_EQ(east, 1709308800);  // 2024-03-02 00:00 +08
  EXPECT_EQ(west, 1709269200);  // 2024-03-01 00:00 -05
}

TEST(TimeHelpers, DateTexts) {
  struct Case {
    const char* text;
    const char* sep;
    const char* out;
  } cases[] = {
      {"2024-01-02", "/", "2024/01/02"},   {"2024-01-02", ".", "2024.01.02"},
      {"2024年1月2日", "-", "2024-1-2"},   {"20240102", "-", ""},
      {"2024-01-02", "中文", "2024年01月02日"}, {"2024.01.02", "中文", "2024年01月02日"},
      {"2024\\01\\02", "-", "2024-01-02"}, {"", "-", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateTimeString(c.text, c.sep), c.out) << c.text << " " << c.sep;
}

}  // namespace
}  // namespace quarn
