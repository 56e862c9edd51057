// The splice and the value forms of the text variables.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/Clock.h"
#include "script/textvars/TextVarRows.h"

namespace quarn {

namespace {

// The characters that make tags, dialog links ("<$NAME>", "<text/@label>")
// and folders of file names are shown in client text as their full-width
// forms: a text a client sent never becomes a tag, a link, a label the page
// offers or a folder a script's file name leads into.
constexpr char kClientLt[] = "\xEF\xBC\x9C";     // "＜"
constexpr char kClientGt[] = "\xEF\xBC\x9E";     // "＞"
constexpr char kClientAt[] = "\xEF\xBC\xA0";     // "＠"
constexpr char kClientSlash[] = "\xEF\xBC\x8F";  // "／"
constexpr char kClientBackslash[] = "\xEF\xBC\xBC";  // "＼": nor a folder of a file name

char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The first position of tag (upper case) in text read as upper case.
std::size_t FindUpper(std::string_view text, std::string_view tag) {
  // The empty check also protects tag[0] below.
  if (tag.empty() || tag.size() > text.size()) return std::string_view::npos;
  const char first = tag[0];
  // The first character is looked up exactly and only the rest without regard to case, so a tag
  // has to start with a character that has no letter case, as the '<' that Splice puts in front.
  for (std::size_t p = text.find(first); p != std::string_view::npos && p + tag.size() <= text.size();
       p = text.find(first, p + 1)) {
    std::size_t i = 1;
    while (i < tag.size() && UpperAscii(text[p + i]) == tag[i]) ++i;
    if (i == tag.size()) return p;
  }
  return std::string_view::npos;
}

const char* const kWeekdays[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// Two digits are a minimum width, not a limit: 5 gives "05" and 123 stays "123".
void Put(std::string& out, int v, bool two) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), two ? "%02d" : "%d", v);
  out += buf;
}

}  // namespace

bool SpliceTag(std::string& text, std::string_view tag, std::string_view value, bool* changed) {
  const std::size_t p = FindUpper(text, tag);
  if (p == std::string_view::npos) return false;
  // A value equal to the tag as it stands in the text counts as found but leaves changed alone, so
  // true here does not mean that the text differs.
  if (std::string_view(text).substr(p, tag.size()) == value) return true;  // the same text again
  text.replace(p, tag.size(), value);
  if (changed) *changed = true;
  return true;
}

// The tag is rebuilt from c.name, which must already be upper case: only the text is folded during
// the search, so "<$UserName>" is found for "$USERNAME". When the tag is missing, the value is
// dropped and c.changed keeps its state.
void Splice(TVarCtx& c, std::string_view value) {
  std::string tag;
  tag.reserve(c.name.size() + 2);
  tag += '<';
  tag += c.name;
  tag += '>';
  SpliceTag(c.text, tag, value, &c.changed);
}

std::string ClientText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  // Going byte by byte is sound for UTF-8, since bytes of a multi-byte character are all above the
  // ASCII range and cannot match a case below. Each replaced character grows from one byte to
  // three.
  for (char ch : value) {
    switch (ch) {
      case '<': out += kClientLt; break;
      case '>': out += kClientGt; break;
      case '@': out += kClientAt; break;
      case '/': out += kClientSlash; break;
      case '\\': out += kClientBackslash; break;
      default: out += ch;
    }
  }
  return out;
}

void SpliceClient(TVarCtx& c, std::string_view value) { Splice(c, ClientText(value)); }

void SetWhole(TVarCtx& c, std::string_view whole) {
  if (c.text == whole) return;
  c.text.assign(whole);
  c.changed = true;
}

void EmptyRow(TVarCtx&) {}

std::string Dec(std::int64_t v) { return std::to_string(v); }
std::string DecU(std::uint64_t v) { return std::to_string(v); }

std::string Real(double v) {
  // Non-finite values get fixed words because the printf spelling of them differs between C
  // libraries.
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : (v > 0 ? "INF" : "-INF");
  char buf[64];
  // Fifteen digits hide binary rounding, so 0.1 + 0.2 prints as "0.3"; from 1e15 upwards the
  // exponent form appears, as in "1e+15".
  std::snprintf(buf, sizeof(buf), "%.15g", v);
  return buf;
}

TDateParts DatePartsOfUnix(std::int64_t unixSec) {
  const std::tm t = LocalTime(unixSec);
  TDateParts d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = t.tm_sec;
  d.weekday = t.tm_wday;
  return d;
}

TDateParts DatePartsOfDateTime(TDateTime dt) {
  TDateParts d;
  // NaN, infinities and far-off dates return with all fields 0, so the month and day are 0 too.
  // The limit also keeps the product below well inside 64 bits.
  if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) return d;  // outside years 1 to 9999
  // Whole milliseconds, the day part counted from 1899-12-30.
  std::int64_t ms = std::llround(dt * 86400000.0);
  // Division truncates toward zero, so the day and the fraction keep the sign of the value. For
  // -1.25 this gives day -1 and a rest of -21600000 ms, which becomes 06:00 on 1899-12-29.
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  if (rest < 0) {  // the fraction of a date before 1899 still counts forwards
    rest = -rest;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  std::int64_t z = days - 25569 + 719468;
  // An era is 400 years or 146097 days, counted from 1 March of year 0 so that a leap day ends its
  // year. The shift for negative z makes the division round down. 1970-01-01 has z = 719468, hence
  // era 4, doe 135080, yoe 369 and doy 306.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March here: doy 306 gives mp 10, which is January, and day 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next calendar year: 369
  // + 1600 + 1 = 1970.
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  const std::int64_t secs = rest / 1000;
  d.hour = static_cast<int>(secs / 3600);
  d.minute = static_cast<int>(secs / 60 % 60);
  d.second = static_cast<int>(secs % 60);
  // The inner + 7 keeps the result from going negative for days before 1970, where the C++
  // remainder is negative: one day earlier gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
  d.weekday = static_cast<int>(((days - 25569) % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return d;
}

std::string FormatDatePattern(std::string_view pattern, const TDateParts& d) {
  std::string out;
  // Set by an hour and cleared by any other field, while separators leave it as it is. In "hh:mm"
  // the "mm" is therefore the minute, and a second "mm" after that is the month again.
  bool afterHour = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char ch = UpperAscii(pattern[i]);
    // Letters are taken as a run whatever their case, so "Yyyy" is one field of four.
    std::size_t run = 1;
    while (i + run < pattern.size() && UpperAscii(pattern[i + run]) == ch) ++run;
    switch (ch) {
      case 'Y':
        // Three or more letters print the full year without padding; one or two print its last two
        // digits, 2005 as "05".
        if (run >= 3)
          Put(out, d.year, false);
        else
          Put(out, d.year % 100, true);
        afterHour = false;
        break;
      case 'M':
        if (afterHour)
          Put(out, d.minute, run >= 2);
        else
          Put(out, d.month, run >= 2);
        afterHour = false;
        break;
      case 'D':
        // The longest run is tested first, as six letters would otherwise be taken for the weekday
        // name.
        if (run >= 6) {
          Put(out, d.year, false);
          out += "年";
          Put(out, d.month, false);
          out += "月";
          Put(out, d.day, false);
          out += "日";
        } else if (run >= 4) {
          // A weekday outside 0 to 6 shows as Sunday instead of reading past the array.
          out += kWeekdays[d.weekday >= 0 && d.weekday < 7 ? d.weekday : 0];
        } else {
          Put(out, d.day, run >= 2);
        }
        afterHour = false;
        break;
      case 'H':
        Put(out, d.hour, run >= 2);
        afterHour = true;
        break;
      case 'N':
        Put(out, d.minute, run >= 2);
        afterHour = false;
        break;
      case 'S':
        Put(out, d.second, run >= 2);
        afterHour = false;
        break;
      default:
        // The run is copied from the pattern itself, not from the folded ch, so literal letters
        // keep their case.
        out.append(pattern.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

std::string DateTimeText(const TDateParts& d) {
  std::string out = FormatDatePattern("yyyy-mm-dd", d);
  // The pattern uses "nn", so the minutes do not hang on the hour rule for "m". One second after
  // midnight the text ends in " 00:00:01".
  if (d.hour != 0 || d.minute != 0 || d.second != 0) out += FormatDatePattern(" hh:nn:ss", d);
  return out;
}

}  // namespace quarn
