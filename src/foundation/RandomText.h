#pragma once
// Unforeseeable texts for secrets and tokens, from the system's random
// source.
#include <cstddef>
#include <string>

namespace quarn {

// `bytes` random bytes as 2 * `bytes` lower-case hexadecimal digits; empty
// when the system gives no random bytes (never a weaker stand-in).
std::string RandomHexText(std::size_t bytes);

}  // namespace quarn
