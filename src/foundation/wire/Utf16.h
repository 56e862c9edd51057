#pragma once
// UTF-8 <-> UTF-16LE byte forms, for the UTF-16 string fields of
// serialised objects. Invalid input becomes U+FFFD; an odd trailing byte
// of UTF-16 is ignored.
#include <string>
#include <string_view>

namespace quarn {

std::string Utf8ToUtf16Le(std::string_view utf8);
std::string Utf16LeToUtf8(std::string_view utf16le);

}  // namespace quarn
