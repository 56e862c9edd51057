#pragma once
#include <string_view>

namespace quarn {

// True when every byte is below 0x80: such a text is the same in GBK and
// UTF-8, and a conversion has nothing to do.
bool IsAsciiText(std::string_view s);

}  // namespace quarn
