/*
 * Every reader here goes through ParseInt64, which trims the text and demands that all of it be
 * one decimal number; the others add a 32-bit range check or a default.
 */
#include "foundation/globals/NumberText.h"

#include <charconv>
#include <limits>

#include "foundation/files/TextLines.h"

namespace quarn {

std::string_view TrimCtl(std::string_view s) { return TrimBlanks(s); }

std::optional<std::int64_t> ParseInt64(std::string_view s) {
  s = TrimCtl(s);
  // std::from_chars takes a minus sign but no plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // Both tests are needed: "12a" parses without an error but stops at the "a", while a number too
  // large for 64 bits sets ec.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::int32_t> ParseInt32(std::string_view s) {
  auto v = ParseInt64(s);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
      *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) {
  auto v = ParseInt64(s);
  return v ? *v : def;
}

// The default also covers numbers out of range: "3000000000" with default 7 gives 7.
std::int32_t StrToIntDef(std::string_view s, std::int32_t def) {
  auto v = ParseInt32(s);
  return v ? *v : def;
}

}  // namespace quarn
