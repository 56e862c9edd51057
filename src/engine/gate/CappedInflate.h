#pragma once
// Inflating data a peer sent, with a hard limit on the output size.
#include <cstddef>
#include <string>

namespace quarn {

// Inflates a zlib stream (RFC 1950). False, and out emptied, when the
// stream is damaged or incomplete, or when the output would pass maxOut.
bool InflateCapped(const void* data, std::size_t len, std::size_t maxOut, std::string& out);

}  // namespace quarn
