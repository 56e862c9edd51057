#pragma once
// Strict decimal reading for the process's own files and helpers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarn {

// Blanks and control characters (codes up to 32) trimmed at both ends (as
// TrimBlanks does).
std::string_view TrimCtl(std::string_view s);
// A whole text (after TrimCtl) as a signed decimal integer with an optional
// sign; nothing when it is not a number or does not fit.
std::optional<std::int64_t> ParseInt64(std::string_view s);
std::optional<std::int32_t> ParseInt32(std::string_view s);
// The same with a default for texts that are not numbers.
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);
std::int32_t StrToIntDef(std::string_view s, std::int32_t def);

}  // namespace quarn
