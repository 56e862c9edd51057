/*
 * Converts between Unix seconds, local calendar dates and day-count date-times, and reads or
 * rewrites date texts. Conversions to Unix time fill a local calendar date and let mktime apply
 * the zone, so results depend on the process's time zone. The text reader takes its field order
 * and separator from one process-wide format held under a mutex, and falls back to the current
 * time whenever a text does not parse.
 */
#include "foundation/globals/TimeHelpers.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/globals/NumberText.h"

namespace quarn {
namespace {

void ReplaceFirst(std::string& s, std::string_view what, std::string_view with) {
  size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
}

// Moves past each inserted text, so a replacement that contains the searched text is not matched
// again and the loop ends.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  size_t at = 0;
  while ((at = s.find(what, at)) != std::string::npos) {
    s.replace(at, what.size(), with);
    at += with.size();
  }
}

// Guards g_shortDateFormat; the getter returns a copy, so a parse keeps one format even if another
// thread changes it meanwhile.
std::mutex g_fmtMu;
std::string g_shortDateFormat = "yyyy-mm-dd";

// Civil date of a day count from 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Counts days from 0000-03-01, which puts the leap day at the end of each counted year. Day 0
  // becomes 719468: era 4, day 135080 of the era, year 369, day 306 of the year, hence 1970-01-01.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counted year that began the March before, so they get one
  // year more.
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr std::int64_t kDelphiEpochDays = 25569;  // 1899-12-30 to 1970-01-01

}  // namespace

std::int64_t GetUnixTime(TDateTime dt) {
  // Written as a negated range so that NaN also returns 0.
  if (!(dt > -693594.0 && dt < 2958466.0)) return 0;  // outside years 1..9999
  double dayPart = std::floor(dt);
  // Rounding to whole seconds can reach 86400 just before midnight; the carry below then moves to
  // the next day. 25569.5 gives day 0 and 43200 seconds, which is local noon on 1970-01-01.
  auto secs = static_cast<std::int64_t>(std::llround((dt - dayPart) * 86400.0));
  auto days = static_cast<std::int64_t>(dayPart) - kDelphiEpochDays;
  if (secs >= 86400) {
    secs -= 86400;
    ++days;
  }
  int y, m, d;
  CivilFromDays(days, y, m, d);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = static_cast<int>(secs / 3600);
  tm.tm_min = static_cast<int>(secs / 60 % 60);
  tm.tm_sec = static_cast<int>(secs % 60);
  // A negative value makes mktime work out itself whether daylight saving time applies on that
  // date.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&tm));
}

TDateTime UnixToLocalDateTime(std::int64_t unixSec) {
  std::tm tm = LocalTime(unixSec);
  return static_cast<double>(LocalDayNumber(unixSec) + kDelphiEpochDays) +
         (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

std::int64_t AddDateTimeOfDay(std::int64_t unixTime, std::int32_t nDay) {
  if (nDay < 1) return unixTime;
  std::tm tm = LocalTime(unixTime);
  // Calendar arithmetic on the local date (leap days included); mktime
  // normalises the day of month past the month's end.
  tm.tm_mday += nDay - 1;
  tm.tm_hour = 0;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  // The flag taken from the starting date may not hold on the target date, so mktime must decide
  // again. January 30 with nDay 3 becomes day 32, normalised to February 1.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&tm));
}

std::string FormatDateTimeString(std::string_view aDateTime, std::string_view aSeparator) {
  std::string s(aDateTime);
  if (aSeparator != "中文") {
    for (std::string_view sep : {".", "-", "\\", "/"})
      if (sep != aSeparator) ReplaceAll(s, sep, aSeparator);
    ReplaceFirst(s, "年", aSeparator);
    ReplaceFirst(s, "月", aSeparator);
    ReplaceFirst(s, "日", "");
  } else {
    // One separator is replaced per mark: 2024-01-02 first becomes 2024年01-02, then 2024年01月02.
    for (std::string_view mark : {"年", "月"})
      for (std::string_view sep : {".", "-", "\\", "/"}) ReplaceFirst(s, sep, mark);
    s += "日";
  }
  // An empty separator counts as not found, because find would report it at position 0 of any
  // text.
  if ((aSeparator.empty() || s.find(aSeparator) == std::string::npos) &&
      s.find("日") == std::string::npos)
    return {};
  return s;
}

void SetShortDateFormat(std::string_view format) {
  std::lock_guard<std::mutex> g(g_fmtMu);
  g_shortDateFormat = std::string(format);
}

std::string GetShortDateFormat() {
  std::lock_guard<std::mutex> g(g_fmtMu);
  return g_shortDateFormat;
}

// With the format "dd/mm/yyyy", "02-01-2024" becomes "02/01/2024", the order is "dmy", and the
// result is local midnight of 2 January 2024.
std::int64_t SafeStrToDate(std::string_view sDateTime) {
  const std::string format = GetShortDateFormat();
  std::string text(TrimCtl(sDateTime));
  if (!format.empty()) {
    if (text.find('-') != std::string::npos && format.find('/') != std::string::npos)
      ReplaceAll(text, "-", "/");
    else if (text.find('/') != std::string::npos && format.find('-') != std::string::npos)
      ReplaceAll(text, "/", "-");
  }
  // The order of the fields and the separator, from the format.
  std::string order;
  char sep = 0;
  for (char c : format) {
    char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (l == 'y' || l == 'm' || l == 'd') {
      // Repeated letters count once, so "yyyy" adds a single y to the order.
      if (order.find(l) == std::string::npos) order += l;
    } else if (!sep) {
      sep = c;
    }
  }
  // A format lacking one of the three fields is read as year, month, day.
  if (order.size() != 3) order = "ymd";
  if (!sep) sep = '-';
  const std::int64_t now = GetUnixTime();
  std::string datePart = text.substr(0, text.find(' '));
  std::string timePart = text.find(' ') == std::string::npos ? "" : std::string(TrimCtl(text.substr(text.find(' '))));
  std::vector<std::string> parts;
  size_t pos = 0;
  for (;;) {
    size_t at = datePart.find(sep, pos);
    parts.push_back(datePart.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
    if (at == std::string::npos) break;
    pos = at + 1;
  }
  if (parts.size() != 3) return now;
  int y = 0, m = 0, d = 0;
  for (int i = 0; i < 3; ++i) {
    auto v = ParseInt32(parts[i]);
    // Signs are refused even where the number itself would parse.
    if (!v || parts[i].empty() || parts[i][0] == '-' || parts[i][0] == '+') return now;
    (order[i] == 'y' ? y : order[i] == 'm' ? m : d) = *v;
  }
  // Two-digit years fall in 2000 to 2099: 24 is read as 2024.
  if (y < 100) y += 2000;
  int hh = 0, nn = 0, ss = 0;
  if (!timePart.empty()) {
    std::vector<std::string> t;
    size_t p = 0;
    for (;;) {
      size_t at = timePart.find(':', p);
      t.push_back(timePart.substr(p, at == std::string::npos ? std::string::npos : at - p));
      if (at == std::string::npos) break;
      p = at + 1;
    }
    if (t.size() < 2 || t.size() > 3) return now;
    int* dst[3] = {&hh, &nn, &ss};
    for (size_t i = 0; i < t.size(); ++i) {
      auto v = ParseInt32(t[i]);
      if (!v || *v < 0) return now;
      *dst[i] = *v;
    }
  }
  std::int64_t r = LocalToUnix(y, m, d, hh, nn, ss);
  // A negative result, which includes times before 1970, also gives now.
  return r < 0 ? now : r;
}

}  // namespace quarn
