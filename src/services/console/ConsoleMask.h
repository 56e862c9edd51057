#pragma once
// The log copies of the back-office console's requests and answers, and
// the nesting bound every walk of a request keeps to.
#include <cstddef>
#include <string>

namespace quarn {

// The deepest nesting of objects and arrays a request may have: nothing
// walks a request deeper (the requests' own forms need three levels).
inline constexpr std::size_t kConsoleMaxDepth = 32;

// A log copy of a request or answer: the values of "sToken", "secret",
// passwords and keys replaced by "***". A text nested deeper than
// kConsoleMaxDepth, or not JSON, gives its length only.
std::string MaskConsoleText(const std::string& text);
// The deepest nesting of objects and arrays in a JSON text (UTF-8; what
// is inside strings does not count); the scan stops once past `limit`.
std::size_t ConsoleJsonDepth(const std::string& text, std::size_t limit);

}  // namespace quarn
