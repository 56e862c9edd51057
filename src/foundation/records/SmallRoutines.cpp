/*
 * Times a stretch of code through one shared counter and converts Unix time to seconds from a
 * fixed local day. BeginCounter must run before EndCounter, and a second BeginCounter overwrites
 * the first start.
 */
#include "foundation/records/SmallRoutines.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {

TCounter& g_Counter() {
  static TCounter c;
  return c;
}

std::int64_t GeMilSec() { return GetTickNs(); }

void BeginCounter() {
  g_Counter().iFrequency = 1000000000;
  g_Counter().Counter1 = GeMilSec();
}

std::string EndCounter(std::string_view label) {
  TCounter& c = g_Counter();
  c.Counter2 = GeMilSec();
  // 2,500,000 counts at 1,000,000,000 per second give 2500 microseconds; a frequency still at 0
  // yields 0 instead of a division.
  c.eUseTime = c.iFrequency > 0
                   ? static_cast<double>(c.Counter2 - c.Counter1) / static_cast<double>(c.iFrequency) *
                         1000000.0
                   : 0.0;
  return std::string(label) + "耗时：" + StrFormat("%.15g", c.eUseTime) + "微秒";
}

std::int32_t SecondOfTimeBegin(std::int64_t unixSec) {
  std::tm tm = LocalTime(unixSec);
  // Adding the zone offset counts in local wall time: at UTC+8, Unix second 1246838400 gives
  // 28800, which is 08:00 on the first day.
  std::int64_t localSec = unixSec + tm.tm_gmtoff;
  // day number 40000 of the date-time count is 14431 days after 1970-01-01
  constexpr std::int64_t kBegin = (40000 - 25569) * std::int64_t{86400};
  return static_cast<std::int32_t>(localSec - kBegin);
}

std::int32_t SecondOfNowFromTimeBegin() { return SecondOfTimeBegin(GetUnixTime()); }

}  // namespace quarn
