/*
 * Cuts and converts text for fixed-room fields. TShortText::Set tries the ASCII store first and
 * otherwise converts to GBK, and SetBytes cuts that result with CutGbkBytes.
 */
#include "foundation/records/ShortText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/AsciiText.h"
#include "foundation/TextCoding.h"

namespace quarn {

std::string_view CutGbkBytes(std::string_view gbk, std::size_t maxBytes) {
  if (gbk.size() <= maxBytes) return gbk;
  std::size_t i = 0;
  // Walks from the start because a trail byte can look like a lead byte. With two double-byte
  // characters and maxBytes 3, the second would end at 4, so 2 bytes are kept.
  while (i < gbk.size()) {
    auto c = static_cast<unsigned char>(gbk[i]);
    std::size_t w = (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
    if (i + w > maxBytes) break;
    i += w;
  }
  return gbk.substr(0, i);
}

bool StoreAsciiShortText(std::string_view utf8, std::uint8_t& len, char* data, std::size_t room) {
  if (!IsAsciiText(utf8)) return false;
  const std::size_t n = std::min(utf8.size(), room);
  // An empty view may carry a null pointer, which memcpy must not get.
  if (n > 0) std::memcpy(data, utf8.data(), n);
  std::memset(data + n, 0, room - n);
  len = static_cast<std::uint8_t>(n);
  return true;
}

std::string ShortTextToUtf8(std::string_view gbk) { return GbkToUtf8(gbk); }

std::string Utf8ToShortTextBytes(std::string_view utf8, std::size_t room) {
  return Utf8ToGbk(CutGbk(utf8, room));
}

}  // namespace quarn
