#pragma once
// Timed values and date-times. A date-time is a day count from 1899-12-30
// with the time of day as its fraction (the form the data files and the
// database server use).
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

using TDateTime = double;

struct TTimeType {
  std::int64_t iTime = 0;
  std::uint8_t iTimeUnit = 0;  // 0 seconds, 1 milliseconds, 2 days
  std::uint8_t iSaveType = 0;

  // The end time counted from start; 0 when there is none (iTime and
  // override both 0, or an unknown unit). An override above 0 replaces
  // iTime. runTime receives the run time in milliseconds.
  TDateTime GetOverTime(TDateTime start, std::int64_t& runTime, std::int64_t override) const;
};

}  // namespace quarn

namespace quarn {

// Date-time text in the process's format, "yyyy-mm-dd hh:nn:ss".
std::string DateTimeToText(TDateTime dt);
// Parses "yyyy-mm-dd hh:nn:ss" (or "yyyy-mm-dd", "/" accepted for "-");
// false for anything else.
bool TextToDateTime(std::string_view text, TDateTime& out);
// Unix seconds as a date-time without any time-zone shift.
TDateTime UnixToDateTime(std::int64_t unixSec);

}  // namespace quarn
