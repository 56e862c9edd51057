#pragma once
// Bounded JSON reading of mail texts and client bodies: a text longer than
// kMailJsonMaxBytes or nested deeper than kMailJsonMaxDepth is refused
// before it is parsed; a text that does not parse gives a discarded value.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quarn {

inline constexpr std::size_t kMailJsonMaxBytes = 256 * 1024;
inline constexpr int kMailJsonMaxDepth = 16;

// True when the text is short and shallow enough to be parsed.
bool MailJsonWithinLimits(std::string_view text);
// The parsed value, or a discarded one (is_discarded()) when the text is
// too long, too deep or not JSON.
nlohmann::json MailJsonParse(std::string_view text);

}  // namespace quarn
