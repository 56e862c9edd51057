#pragma once
// Little-endian appenders shared by the workbook and compound-file writers.
#include <cstdint>
#include <string>

namespace quarn::sheetbytes {

inline void Put16(std::string& o, std::uint16_t v) {
  o += static_cast<char>(v & 0xFF);
  o += static_cast<char>(v >> 8);
}
inline void Put32(std::string& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace quarn::sheetbytes
