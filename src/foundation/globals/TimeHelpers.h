#pragma once
// Date helpers. Date-times are Unix seconds; calendar days are counted in the
// process's local time zone (set TZ for the operator's zone).
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records/TimeType.h"

namespace quarn {

// The true Unix time of a local date-time (days since 1899-12-30, the time
// of day as the fraction), as it is stored and sent (expiry times, bans...).
std::int64_t GetUnixTime(TDateTime dt);
// The local date-time of a Unix time.
TDateTime UnixToLocalDateTime(std::int64_t unixSec);

// nDay below 1: unchanged. Otherwise local midnight of the last day of a run
// of nDay days starting on the given date (1: the same date, 7: six days on).
std::int64_t AddDateTimeOfDay(std::int64_t unixTime, std::int32_t nDay);

// Rewrites the separators of a date text: "/" gives 2024/01/02 for
// 2024-01-02; "中文" gives 2024年01月02日. A result with neither the
// separator nor "日" is empty.
std::string FormatDateTimeString(std::string_view aDateTime, std::string_view aSeparator);

// The short date format date texts are read with (letters y, m, d and one
// separator), "yyyy-mm-dd" by default.
void SetShortDateFormat(std::string_view format);
std::string GetShortDateFormat();
// Reads "date[ hh:nn[:ss]]" in the short date format (after making "-" and
// "/" agree with it) as local time; a text that cannot be read gives now.
std::int64_t SafeStrToDate(std::string_view sDateTime);

}  // namespace quarn
