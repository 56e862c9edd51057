/*
 * Parses and edits short texts: tokens, bracketed parts, integers, addresses and delimited lists.
 * The token functions put the piece they found in an output string and return the remaining text,
 * so callers can loop by feeding the result back in. The integer functions share ParseInt64, which
 * reports failure instead of clamping. Apart from those output strings, no state is kept between
 * calls.
 */
#include "foundation/wire/HUtil32.h"

#include "foundation/FileUtil.h"
#include "foundation/files/CsvReader.h"

#include <limits>
#include <tuple>

namespace quarn {
namespace {

// The integer parser (ScanIntText): decimal within the 64-bit signed range,
// hexadecimal any 64-bit pattern.
bool ParseInt64(std::string_view s, std::int64_t& out) {
  TIntText t;
  if (!ScanIntText(s, t)) return false;
  const std::uint64_t v = t.magnitude;
  // A decimal magnitude of 9223372036854775808 passes only with a minus sign. Hexadecimal skips
  // the test, so a pattern with all 64 bits set becomes -1.
  if (!t.hex && v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (t.neg ? 1 : 0))
    return false;
  // Negating as unsigned avoids signed overflow for the smallest 64-bit value.
  out = t.neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

// Checked before parsing, so text starting with a blank or a letter gives the caller's default
// without reaching the parser.
bool StartsNumber(std::string_view s) {
  return !s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '+' || s[0] == '-');
}

}  // namespace

// Each character of Divider separates on its own. Leading dividers are skipped and one after the
// token is consumed: "a,,b" with "," gives "a" and returns ",b", from which the next call gets
// "b". Empty text, or text of BUF_SIZE - 1 bytes or more, gives an empty token and an empty rest.
// Str must not point into Dest, which is cleared first.
std::string GetValidStr3(std::string_view Str, std::string& Dest, std::string_view Divider) {
  Dest.clear();
  if (Str.empty() || Str.size() >= BUF_SIZE - 1) return {};
  auto isDiv = [&](char c) { return Divider.find(c) != std::string_view::npos; };
  std::size_t i = 0;
  while (i < Str.size() && isDiv(Str[i])) ++i;
  const std::size_t start = i;
  while (i < Str.size() && !isDiv(Str[i])) ++i;
  std::string_view token = Str.substr(start, i - start);
  // The token ends at an embedded zero byte, but the rest still starts after the divider.
  std::size_t zero = token.find('\0');
  Dest.assign(zero == std::string_view::npos ? token : token.substr(0, zero));
  if (i >= Str.size()) return {};
  return std::string(Str.substr(i + 1));
}

// A quoted piece may contain blanks, and an unclosed quote takes everything to the end. The blank
// after an unquoted word is consumed, while text after a closing quote is returned untouched: "a
// b" c, with the quotes, gives a b and returns c with its leading blank.
std::string CaptureString(std::string_view source, std::string& rdstr) {
  rdstr.clear();
  if (source.empty()) return {};
  std::size_t i = 0;
  while (i + 1 < source.size() && source[i] == ' ') ++i;
  if (source[i] == '"' && i + 1 < source.size()) {
    std::size_t close = source.find('"', i + 1);
    if (close == std::string_view::npos) {
      rdstr.assign(source.substr(i + 1));
      return {};
    }
    rdstr.assign(source.substr(i + 1, close - i - 1));
    return std::string(source.substr(close + 1));
  }
  std::size_t sp = source.find(' ', i);
  if (sp == std::string_view::npos) {
    rdstr.assign(source.substr(i));
    return {};
  }
  rdstr.assign(source.substr(i, sp - i));
  return std::string(source.substr(sp + 1));
}

// Leading blanks and control characters are dropped before the quote test. The length limit of
// GetValidStr3 applies only to the unquoted path.
std::string GetValidStrCap(std::string_view Str, std::string& Dest, std::string_view Divider) {
  Dest.clear();
  std::size_t i = 0;
  while (i < Str.size() && static_cast<unsigned char>(Str[i]) <= 0x20) ++i;
  Str.remove_prefix(i);
  if (Str.empty()) return {};
  if (Str[0] == '"') return CaptureString(Str, Dest);
  return GetValidStr3(Str, Dest, Divider);
}

// With "[" and "]", "x[ab]y" puts "ab" in ArrestStr and returns "y". Without the closing mark,
// "x[ab" leaves ArrestStr empty and returns "[ab", losing the text before the opening mark.
// Without an opening mark the result is empty.
std::string ArrestStringEx(std::string_view Source, std::string_view SearchAfter, std::string_view ArrestBefore,
                           std::string& ArrestStr) {
  ArrestStr.clear();
  if (Source.empty()) return {};
  std::size_t at = SearchAfter.empty() ? std::string_view::npos : Source.find(SearchAfter);
  if (Source.size() >= 2 && at != std::string_view::npos) {
    std::string_view rest = Source.substr(at + SearchAfter.size());
    std::size_t end = ArrestBefore.empty() ? std::string_view::npos : rest.find(ArrestBefore);
    if (end != std::string_view::npos) {
      ArrestStr.assign(rest.substr(0, end));
      return std::string(rest.substr(end + 1));
    }
    std::string out(SearchAfter);
    out.append(rest);
    return out;
  }
  // A source that is just a one-character opening mark is returned as it is, matching the unclosed
  // case above.
  if (Source.size() == 1 && Source == SearchAfter) return std::string(Source);
  return {};
}

std::int64_t Str_ToInt64(std::string_view Str, std::int64_t def) {
  if (!StartsNumber(Str)) return def;
  std::int64_t v;
  return ParseInt64(Str, v) ? v : def;
}

std::int32_t Str_ToInt(std::string_view Str, std::int32_t def) {
  if (!StartsNumber(Str)) return def;
  std::int64_t v;
  if (!ParseInt64(Str, v)) return def;
  // Keeps the low 32 bits of the 64-bit value instead of falling back to def: "4294967297" gives
  // 1. Only values that ParseInt64 refuses give def.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Digits only, so a sign fails; an empty string passes.
bool IsStringNumber(std::string_view str) {
  for (char c : str)
    if (c < '0' || c > '9') return false;
  return true;
}

// Byte-wise prefix test with ASCII case folded.
static bool SameBytesNoCase(std::string_view a, std::string_view b) {
  // The size test guards against a shorter remainder, as substr would silently cut it.
  return a.size() >= b.size() && SameTextAscii(a.substr(0, b.size()), b);
}

bool IsVarNumber(std::string_view Str) {
  return CompareLStr(Str, "HUMAN", 5) || CompareLStr(Str, "GUILD", 5) || CompareLStr(Str, "GLOBAL", 6);
}

bool IsIPaddr(std::string_view IP) {
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = IP.find('.', start);
    std::string_view part = IP.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    std::int64_t v;
    // An empty part fails, so "1.2.3." is refused here, while "1.2.3" fails the final count.
    if (part.empty() || !ParseInt64(part, v) || v < 0 || v > 255) return false;
    if (++parts > 4) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

// Counts with 30-day months and 360-day years, not calendar days: 28 February to 1 March of one
// year gives 30 + (1 - 28) = 3. The time of day matters only for the order test, which returns 0
// when MaxDate is earlier.
int GetDayCount(const std::tm& MaxDate, const std::tm& MinDate) {
  auto key = [](const std::tm& t) {
    return std::make_tuple(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  };
  if (key(MaxDate) < key(MinDate)) return 0;
  return (MaxDate.tm_year - MinDate.tm_year) * 360 + (MaxDate.tm_mon - MinDate.tm_mon) * 30 +
         (MaxDate.tm_mday - MinDate.tm_mday);
}

std::string ReplaceChar(std::string_view src, char srcchr, char repchr) {
  std::string out(src);
  for (char& c : out)
    if (c == srcchr) c = repchr;
  return out;
}

std::string DelStr(std::string_view hex, std::string_view str) {
  // An empty str would match everywhere without advancing i, and the loop would never end.
  if (str.empty()) return std::string(hex);
  std::string out;
  out.reserve(hex.size());
  std::size_t i = 0;
  while (i < hex.size()) {
    // Matches ignore ASCII case, and the joined result is not scanned again: removing "ab" from
    // "aabb" leaves "ab".
    if (SameBytesNoCase(hex.substr(i), str)) {
      i += str.size();
    } else {
      out.push_back(hex[i++]);
    }
  }
  return out;
}

// Blanks outside quotes separate items just as the delimiter does: a b,"c d" gives a, b and c d.
// Two delimiters in a row give an empty item between them, and a zero byte outside quotes ends the
// list.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter) {
  std::vector<std::string> out;
  auto blank = [](char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && blank(text[i])) ++i;
  while (i < n && text[i] != 0) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      for (; i < n; ++i) {
        if (text[i] == '"') {
          // A doubled quote inside a quoted item stands for one quote character; a single one
          // closes the item.
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        item += text[i];
      }
    } else {
      std::size_t start = i;
      while (i < n && static_cast<unsigned char>(text[i]) > ' ' && text[i] != delimiter) ++i;
      item.assign(text.substr(start, i - start));
    }
    out.push_back(std::move(item));
    while (i < n && blank(text[i])) ++i;
    if (i < n && text[i] == delimiter) {
      // A delimiter as the very last character adds a final empty item, so "a," gives two items.
      if (i + 1 >= n) out.emplace_back();
      do ++i;
      while (i < n && blank(text[i]));
    }
  }
  return out;
}

}  // namespace quarn

