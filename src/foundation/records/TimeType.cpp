/*
 * Converts between date-time day counts, Unix seconds and text, and works out when a timed value
 * ends. Text conversion goes through two calendar helpers that are inverses of each other and
 * count days from 1970-01-01; adding or subtracting 25569 moves between that count and the
 * date-time one. Parsing uses both helpers, the second to prove that the date exists. Nothing here
 * keeps state or applies a time zone.
 */
#include "foundation/records/TimeType.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quarn {

namespace {
constexpr double kMsPerDay = 86400000.0;
}

// runTime is written only for units 0, 1 and 2; when the result is 0 it keeps whatever the caller
// had in it.
TDateTime TTimeType::GetOverTime(TDateTime start, std::int64_t& runTime,
                                 std::int64_t override) const {
  std::int64_t t = iTime;
  if (override > 0) t = override;
  if (iTime == 0 && override == 0) return 0;
  switch (iTimeUnit) {
    case 0:
      runTime = t * 1000;
      return start + static_cast<double>(t) * 1000.0 / kMsPerDay;
    case 1:
      runTime = t;
      return start + static_cast<double>(t) / kMsPerDay;
    // The hour count wraps at 32 bits, so day counts above 89478485 no longer give a true end.
    // Three days give h = 72, an end of start + 3 and a runTime of 259200000.
    case 2: {
      // hours counted in 32 bits, as the stored day counts always were
      auto h = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(t)) *
                                         24u);
      TDateTime end = start + static_cast<double>(h) / 24.0;
      // h is widened before the absolute value is taken, so even the lowest 32-bit value has one.
      // A negative h thus gives a positive run time with an end before start.
      std::int64_t seconds = std::llabs(static_cast<std::int64_t>(h)) * 3600;
      runTime = seconds * 1000;
      return end;
    }
    default:
      return 0;
  }
}

}  // namespace quarn

namespace quarn {

namespace {

// Days since 1970-01-01 -> civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Moves day 0 to 0000-03-01, so that a leap day falls at the end of its year and the month
  // lengths follow one formula. Day 59 becomes 719527: era 4, year of era 370, day of year 0,
  // hence 1970-03-01.
  z += 719468;
  // Division truncates towards zero, so negative days are lowered first to land in the earlier
  // 400-year era.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next civil year.
  y = static_cast<int>(yy + (m <= 2));
}

std::int64_t DaysFromCivil(int y, int m, int d) {
  // Undoes CivilFromDays, with January and February again counted as months 10 and 11 of the year
  // before. A day past the month's end is not refused but runs on into the next month.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 +
                       static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a date-time day

}  // namespace

TDateTime UnixToDateTime(std::int64_t unixSec) {
  return static_cast<double>(kUnixEpochDay) + static_cast<double>(unixSec) / 86400.0;
}

std::string DateTimeToText(TDateTime dt) {
  // NaN compares false with both bounds and so needs its own test. The bounds also keep the
  // product below within 64 bits.
  if (std::isnan(dt) || dt > 2958466.0 || dt < -693593.0) return std::string();
  // whole milliseconds, rounded, so 0.99999 of a second does not show as 59
  auto ms = static_cast<std::int64_t>(std::llround(dt * 86400000.0));
  // Rounds down to the earlier day, so inDay is never negative: -0.25 gives day -1 and 18:00:00,
  // not a negative time.
  std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  std::int64_t inDay = ms - days * 86400000;
  int y, m, d;
  CivilFromDays(days - kUnixEpochDay, y, m, d);
  auto secs = static_cast<int>(inDay / 1000);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, secs / 3600,
                secs / 60 % 60, secs % 60);
  return buf;
}

bool TextToDateTime(std::string_view text, TDateTime& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::string t(text);
  for (char& c : t)
    if (c == '/') c = '-';
  char tail = 0;
  // The extra %c makes n 7 when a character follows the seconds, and that is refused. With n at 3
  // the time fields keep their zeros, which means midnight.
  int n = std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  if (!(n == 3 || n == 6)) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 59 || y < 1 || y > 9999)
    return false;
  // The range check lets day 31 through for any month. 2023-02-31 comes back from the round trip
  // as 2023-03-03, and the changed month gives it away. out is written only after this test.
  int cy, cm, cd;
  std::int64_t days = DaysFromCivil(y, mo, d);
  CivilFromDays(days, cy, cm, cd);
  if (cm != mo || cd != d) return false;  // 31 February and the like
  out = static_cast<double>(days + kUnixEpochDay) + (h * 3600 + mi * 60 + s) / 86400.0;
  return true;
}

}  // namespace quarn
