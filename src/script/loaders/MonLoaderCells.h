#pragma once
// Cell helpers of the monster, drop and spawn loaders: composite cells split
// at a separator, where the last part takes the whole remaining text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/globals/NumberText.h"

namespace quarn::moncells {

// Splits at the first `sep`: the text before it in `head`, the text after it
// returned; without `sep` the whole text is the head and the rest is empty.
inline std::string SplitOnce(std::string_view s, char sep, std::string& head) {
  const std::size_t p = s.find(sep);
  if (p == std::string_view::npos) {
    head.assign(s);
    return {};
  }
  head.assign(s.substr(0, p));
  return std::string(s.substr(p + 1));
}

// A decimal integer (blanks trimmed), `def` when the text is none.
inline std::int64_t Int64Or(std::string_view s, std::int64_t def) {
  std::optional<std::int64_t> v = ParseInt64(s);
  return v ? *v : def;
}
inline std::int32_t Int32Or(std::string_view s, std::int32_t def) {
  return static_cast<std::int32_t>(Int64Or(s, def));
}

inline std::string_view TrimText(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace quarn::moncells
