#pragma once
// Writes small .map files for tests, from a picture of rows:
//   '.' walkable, '#' wall (not walkable), 'x' not walkable and not valid.
// The bytes are built here independently of the server's reader.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace quarn::test {

constexpr std::uint16_t kMapTagExtended = 735;

// Byte 0 of a cell record for a picture character.
inline std::uint8_t MapCellByte(char c) {
  switch (c) {
    case '#': return 2;  // bit 0 clear, bit 1 set
    case 'x': return 0;  // both clear
    default: return 1;   // bit 0 set
  }
}

// The whole file for a picture; rows are y, columns x.
inline std::string MapFileBytes(const std::vector<std::string>& rows, std::uint16_t tag = 0,
                                const std::string& title = "test") {
  const std::uint32_t h = static_cast<std::uint32_t>(rows.size());
  const std::uint32_t w = h ? static_cast<std::uint32_t>(rows[0].size()) : 0;
  const bool ex = tag == kMapTagExtended;
  const std::uint64_t skip = ex ? 5ull * w * h : (3ull * w * h) / 4;
  const std::uint32_t cs = ex ? 16 : 14;
  std::string s(28 + skip + std::uint64_t(cs) * w * h, '\0');
  const size_t tl = title.size() < 19 ? title.size() : 19;
  s[0] = static_cast<char>(tl);
  s.replace(1, tl, title.substr(0, tl));
  auto put16 = [&](size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  put16(20, tag);
  put16(22, w);
  put16(24, h);
  for (std::uint32_t x = 0; x < w; ++x)
    for (std::uint32_t y = 0; y < h; ++y) {
      const size_t at = 28 + skip + (size_t(x) * h + y) * cs;
      s[at] = static_cast<char>(MapCellByte(rows[y][x]));
      // Fill the other record bytes so that a reader taking the wrong byte notices.
      for (std::uint32_t k = 1; k < cs; ++k) s[at + k] = static_cast<char>(0xA0 + k);
    }
  return s;
}

// An open map of w x h walkable cells.
inline std::vector<std::string> OpenMapRows(int w, int h) {
  return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
}

// Writes <dir>/<name>.map and returns the path.
inline std::filesystem::path WriteTestMap(const TempDir& dir, const std::string& relPath,
                                          const std::vector<std::string>& rows, std::uint16_t tag = 0) {
  dir.Write(relPath, MapFileBytes(rows, tag));
  return dir / relPath;
}

}  // namespace quarn::test
