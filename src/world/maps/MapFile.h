#pragma once
// The .map file: a 28-byte header (title, format tag, width, height), blocks
// the server skips, then one record per cell, column by column. The tag 735
// selects the extended layout (16-byte cells after 5*W*H skipped bytes);
// any other tag the standard one (14-byte cells after (3*W*H)/4 bytes).
// Only the two low bits of each cell's first byte are used.
//
// The tag alone decides the layout. A file whose tag is unknown but whose
// size is exactly that of the extended layout is still read in the standard
// layout (it always holds enough bytes for it); the tag and both candidate
// sizes are logged, because such a file was most likely written with an
// extended tag this server does not know and its cells may be wrong.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

constexpr std::uint16_t MAP_TAG_EXTENDED = 735;
constexpr std::size_t MAP_HEADER_SIZE = 28;
constexpr std::size_t MAP_CELL_SIZE = 14;
constexpr std::size_t MAP_CELL_SIZE_EX = 16;
// Sanity limits of a map read from disk.
constexpr std::uint32_t MAP_MIN_SIDE = 2;
constexpr std::uint32_t MAP_MAX_SIDE = 4096;
constexpr std::uint64_t MAP_MAX_CELLS = 4096ull * 1024;

struct TMapHeader {
  std::array<std::uint8_t, 20> sTitle{};  // length byte + up to 19 characters, kept as read
  std::uint16_t bhAttribut = 0;           // format tag
  std::uint16_t wWidth = 0;
  std::uint16_t wHeight = 0;
  std::uint8_t bhEventFileIdx = 0;
  std::uint8_t bhFogColor = 0;
};

// Offset of the first cell record and the record size for a header.
std::uint64_t MapCellsOffset(const TMapHeader& h);
std::size_t MapCellSize(const TMapHeader& h);
// Whole size a file with this header must have at least.
std::uint64_t MapFileSize(const TMapHeader& h);

struct TMapFileData {
  TMapHeader Header;
  std::vector<std::uint8_t> btFlags;  // byte 0 of every cell record, index x*H + y
};

// Decodes a whole file held in memory. False with a reason in `err` when the
// header is short, the size is out of range or the file is shorter than its
// header announces.
bool ParseMapFile(std::string_view bytes, TMapFileData& out, std::string& err);
// Reads a file in a few block reads, with the same checks.
bool ReadMapFile(const std::filesystem::path& path, TMapFileData& out, std::string& err);

// Builds the bytes of a map file; `btFlags` holds byte 0 of each cell, index x*H + y.
std::string BuildMapFile(std::uint16_t width, std::uint16_t height, std::uint16_t tag,
                         const std::vector<std::uint8_t>& btFlags, std::string_view title = {});
// Writes a map file atomically (temporary file, then rename).
bool WriteMapFile(const std::filesystem::path& path, std::string_view bytes, std::string& err);

}  // namespace quarn
