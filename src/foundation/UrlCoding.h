#pragma once
// Percent-encoding of raw bytes for URL query values and form fields: the
// unreserved characters (letters, digits, "-", "_", ".", "~") stay, every
// other byte becomes "%XX" (upper-case hex). The bytes are taken as they
// are: the caller chooses their encoding (UTF-8 or GBK).
#include <string>
#include <string_view>

namespace quarn {

std::string PercentEncodeBytes(std::string_view s);

}  // namespace quarn
