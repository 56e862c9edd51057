// Day counts from the opening and merge dates, and the shared live values.
#include <gtest/gtest.h>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/NeverRepeat.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/TimeType.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

constexpr std::int64_t kHour = 3600;

TEST(RuntimeTest, DateTimeRoundTrip) {
  for (std::int64_t t : {0LL, 1'700'000'000LL, 1'700'003'723LL, 951'782'400LL /* 2000-02-29 */})
    EXPECT_EQ(GetUnixTime(UnixToLocalDateTime(t)), t) << t;
}

TEST(RuntimeTest, Getkfday) {
  test::FakeClock clock;
  const std::int64_t now = GetUnixTime();
  struct Case {
    std::int64_t openOffset;  // opening moment relative to now, seconds
    std::int32_t day;
  } cases[] = {
      {0, 1},
      {-23 * kHour, 1},
      {-25 * kHour, 2},
      {-47 * kHour, 2},
      {-49 * kHour, 3},
      {36 * kHour, -2},  // opening ahead
  };
  for (auto& tc : cases) {
    TGameConfig c;
    c.Runtime().dtServiceTime1 = UnixToLocalDateTime(now + tc.openOffset);
    EXPECT_EQ(c.Getkfday(), tc.day) << tc.openOffset;
  }
  // Before the database delivered the opening date the count runs from day 0.
  TGameConfig c;
  EXPECT_GT(c.Getkfday(), 40000);
}

TEST(RuntimeTest, GetkfdayByCalendarDays) {
  test::FakeClock clock;
  // Local noon today, opened yesterday at 23:00: one calendar day apart.
  std::tm t = LocalTime(GetUnixTime());
  std::int64_t noon = LocalToUnix(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 12);
  clock.SetUnixMs(noon * 1000);
  TGameConfig c;
  c.Runtime().dtServiceTime1 = UnixToLocalDateTime(noon - 13 * kHour);
  EXPECT_EQ(c.Getkfday(), 1);
  c.boNewKfDay = true;
  EXPECT_EQ(c.Getkfday(), 2);
}

TEST(RuntimeTest, Gethfday) {
  test::FakeClock clock;
  const std::int64_t now = GetUnixTime();
  TGameConfig c;
  c.Runtime().tHfTime = UnixToLocalDateTime(now);
  EXPECT_EQ(c.Gethfday(), 0);  // no merge yet
  c.Runtime().iHfCount = 1;
  EXPECT_EQ(c.Gethfday(), 1);
  c.Runtime().tHfTime = UnixToLocalDateTime(now - 72 * kHour);
  EXPECT_EQ(c.Gethfday(), 4);
  c.Runtime().tHfTime = UnixToLocalDateTime(now + 72 * kHour);
  EXPECT_EQ(c.Gethfday(), 4);
}

TEST(RuntimeTest, LiveValuesAndDefaults) {
  TGameConfig c;
  TConfigRuntime& r = c.Runtime();
  for (int i = 0; i < TConfigRuntime::kKuafuSlots; ++i) {
    EXPECT_EQ(r.sKuafuServerID[i].load(), -1);
    EXPECT_EQ(r.sKuafuSetverName[i].Get(), "");
  }
  EXPECT_GE(ItemNumberCounter().Current(), 2000001);  // the floor of the process counter
  EXPECT_EQ(r.nDummyNumber.load(), 288888);
  EXPECT_EQ(r.sTongAddr.Get(), "127.0.0.1");
  TWendrixAdv adv;
  adv.nValue[4] = 9;
  r.SetWendrixAdv(adv);
  EXPECT_EQ(r.GetWendrixAdv().nValue[4], 9);
  r.ClearWendrixAdv();
  EXPECT_EQ(r.GetWendrixAdv().nValue[4], 0);
  // A copy (a reload or an edit) shares the live values.
  TGameConfig copy = c;
  copy.Runtime().GlobaDyMval[5] = 3;
  EXPECT_EQ(c.Runtime().GlobaDyMval[5].load(), 3);
  EXPECT_EQ(c.WideAttack[0], 7);
  EXPECT_EQ(c.nLogNpcGiveHigh, 4294967295u);
}

// The day counters count local calendar days, so the opening date is a local
// date-time; a date-time without a zone shift is a different moment wherever
// the zone is not UTC.
TEST(RuntimeTest, LocalAndUnshiftedDateTimesDiffer) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "CST-8", 1);
  tzset();
  const std::int64_t t = 1'709'323'200;  // 2024-03-01 20:00 UTC, 2 March 04:00 at UTC+8
  EXPECT_DOUBLE_EQ(UnixToDateTime(t), 45352.0 + 20.0 / 24.0);
  EXPECT_DOUBLE_EQ(UnixToLocalDateTime(t), 45353.0 + 4.0 / 24.0);
  EXPECT_EQ(GetUnixTime(UnixToLocalDateTime(t)), t);
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

// The settings' script values and item counter are the process's one store:
// a write through either name is seen through the other.
TEST(RuntimeTest, ScriptValuesAndItemNumberAreTheProcessStores) {
  TGameConfig c;
  TConfigRuntime& r = c.Runtime();
  r.GlobalVal[11] = 1234;
  EXPECT_EQ(GlobalValues().GetGlobalVal(11), 1234);
  GlobalValues().SetGlobaDyMval(12, -7);
  EXPECT_EQ(r.GlobaDyMval[12].load(), -7);
  EXPECT_EQ(&r.GlobalVal, &GlobalValues().GlobalValSlots());

  // Never below the settings' floor; a draw advances the same counter.
  EXPECT_GE(ItemNumberCounter().Current(), TConfigRuntime::kItemNumberFloor);
  const auto before = ItemNumberCounter().Current();
  const std::int32_t drawn = GetItemNumber();
  EXPECT_EQ(drawn, before + 1);
  GlobalValues().Clear();
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

TEST(StoreDefaultsTest, BuiltInValuesBeforeCreateAndNothingAfterStop) {
  TConfigStore store;
  ASSERT_TRUE(store);
  EXPECT_EQ(store->nGatePort, 5000);
  EXPECT_EQ(store->HUMVIEWRANGE, 8);
  EXPECT_EQ(g_DataConfig->sGateAddr, "127.0.0.1");
  EXPECT_TRUE(store.Stop());  // never created: no program directory, no list written
  EXPECT_FALSE(store);
  EXPECT_EQ(store.Pin(), nullptr);
}

}  // namespace
}  // namespace quarn
