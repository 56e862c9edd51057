/*
 * Converts map files to one flag byte per cell and back. Each size and offset comes from three
 * helpers that look only at the header's tag, width and height, and the readers and the builder
 * share them, so a layout change belongs there. Both readers decode the header and check it
 * against the real length before they allocate or index anything by its numbers. They fill the
 * caller's result only after their checks have passed.
 */
#include "world/maps/MapFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "foundation/Log.h"

namespace quarn {

namespace {

// Assembling the value byte by byte makes it independent of the host's byte order and of
// alignment: the bytes DF 02 give 0x02DF, which is 735, the extended tag.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void PutLe16(std::string& s, size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// Reads offsets 0 to 27, so the caller must first make sure that MAP_HEADER_SIZE bytes are there.
TMapHeader DecodeHeader(const std::uint8_t* p) {
  TMapHeader h;
  std::memcpy(h.sTitle.data(), p, h.sTitle.size());
  h.bhAttribut = Le16(p + 20);
  h.wWidth = Le16(p + 22);
  h.wHeight = Le16(p + 24);
  h.bhEventFileIdx = p[26];
  h.bhFogColor = p[27];
  return h;
}

// Checks the sizes of a header against the file length. `name` names the
// file in the log.
bool CheckHeader(const TMapHeader& h, std::uint64_t fileLen, std::string_view name, std::string& err) {
  const std::uint32_t w = h.wWidth, hh = h.wHeight;
  // The cell limit is tighter than the two side limits together: 4096x1024 just fits, while
  // 4096x4096 passes both side checks and is refused here. The 64-bit product cannot overflow.
  if (w < MAP_MIN_SIDE || hh < MAP_MIN_SIDE || w > MAP_MAX_SIDE || hh > MAP_MAX_SIDE ||
      std::uint64_t(w) * hh > MAP_MAX_CELLS) {
    err = StrFormat("map size %ux%u out of range", w, hh);
    return false;
  }
  const std::uint64_t need = MapFileSize(h);
  if (h.bhAttribut != MAP_TAG_EXTENDED) {
    // A copy with the extended tag yields the size the other layout would have. A 100x100 map
    // needs 28 + 7500 + 140000 = 147528 bytes in the standard layout and 28 + 50000 + 160000 =
    // 210028 in the extended one. A match is only logged, and reading goes on.
    TMapHeader ex = h;
    ex.bhAttribut = MAP_TAG_EXTENDED;
    const std::uint64_t extended = MapFileSize(ex);
    if (fileLen == extended && fileLen != need)
      OutErrorLog(StrFormat("map file %.*s: unknown map format tag %u for a %ux%u map of %llu bytes, the size of "
                            "the extended layout (standard layout %llu bytes, extended layout %llu bytes); read "
                            "in the standard layout",
                            static_cast<int>(name.size()), name.data(), h.bhAttribut, w, hh,
                            static_cast<unsigned long long>(fileLen), static_cast<unsigned long long>(need),
                            static_cast<unsigned long long>(extended)));
  }
  // Only a file that is too short is refused; extra bytes after the last cell are accepted and
  // ignored.
  if (fileLen < need) {
    err = StrFormat("map file shorter than its header announces: %llu of %llu bytes (tag %u, %ux%u)",
                    static_cast<unsigned long long>(fileLen), static_cast<unsigned long long>(need),
                    h.bhAttribut, w, hh);
    return false;
  }
  return true;
}

}  // namespace

std::uint64_t MapCellsOffset(const TMapHeader& h) {
  // Widening first matters, because two 16-bit sides would otherwise be multiplied as int and
  // could overflow. Even 65535 x 65535 fits in 32 unsigned bits.
  const std::uint32_t cells = std::uint32_t(h.wWidth) * h.wHeight;
  if (h.bhAttribut == MAP_TAG_EXTENDED) return MAP_HEADER_SIZE + 5ull * cells;
  // The product is divided last and rounded down: 2x3 cells give 18 / 4 = 4 skipped bytes, so the
  // first record is at 32. Dividing first would give 3.
  return MAP_HEADER_SIZE + (3ull * cells) / 4;
}

std::size_t MapCellSize(const TMapHeader& h) {
  return h.bhAttribut == MAP_TAG_EXTENDED ? MAP_CELL_SIZE_EX : MAP_CELL_SIZE;
}

std::uint64_t MapFileSize(const TMapHeader& h) {
  return MapCellsOffset(h) + std::uint64_t(MapCellSize(h)) * h.wWidth * h.wHeight;
}

bool ParseMapFile(std::string_view bytes, TMapFileData& out, std::string& err) {
  if (bytes.size() < MAP_HEADER_SIZE) {
    err = StrFormat("map file of %zu bytes has no complete header", bytes.size());
    return false;
  }
  auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  TMapHeader h = DecodeHeader(p);
  if (!CheckHeader(h, bytes.size(), "(memory)", err)) return false;
  const size_t cells = size_t(h.wWidth) * h.wHeight, cs = MapCellSize(h);
  const std::uint8_t* c = p + MapCellsOffset(h);
  out.Header = h;
  out.btFlags.resize(cells);
  // CheckHeader has proved that the buffer holds all the records, so the index stays inside it.
  // Records are cs bytes apart and only the first byte of each is kept.
  for (size_t i = 0; i < cells; ++i) out.btFlags[i] = c[i * cs];
  return true;
}

bool ReadMapFile(const std::filesystem::path& path, TMapFileData& out, std::string& err) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    err = "map file not found: " + path.string();
    return false;
  }
  const std::uint64_t len = std::filesystem::file_size(path, ec);
  std::ifstream f(path, std::ios::binary);
  // The error from file_size is checked before len is used, because on failure the length is a
  // huge value that would pass the size tests.
  if (ec || !f) {
    err = "map file cannot be opened: " + path.string();
    return false;
  }
  std::uint8_t hb[MAP_HEADER_SIZE];
  if (len < MAP_HEADER_SIZE || !f.read(reinterpret_cast<char*>(hb), sizeof hb)) {
    err = StrFormat("map file of %llu bytes has no complete header", static_cast<unsigned long long>(len));
    return false;
  }
  TMapHeader h = DecodeHeader(hb);
  if (!CheckHeader(h, len, path.string(), err)) return false;
  const size_t cells = size_t(h.wWidth) * h.wHeight, cs = MapCellSize(h);
  f.seekg(static_cast<std::streamoff>(MapCellsOffset(h)));
  std::vector<std::uint8_t> flags(cells);
  // Whole records in blocks of about 1 MiB.
  const size_t perBlock = std::max<size_t>(1, (1u << 20) / cs);
  std::vector<char> buf(std::min(cells, perBlock) * cs);
  for (size_t done = 0; done < cells;) {
    const size_t n = std::min(perBlock, cells - done);
    // The length was checked earlier, but the read can still fail, for instance if the file has
    // been cut since then.
    if (!f.read(buf.data(), static_cast<std::streamsize>(n * cs))) {
      err = "map file read failed: " + path.string();
      return false;
    }
    for (size_t i = 0; i < n; ++i) flags[done + i] = static_cast<std::uint8_t>(buf[i * cs]);
    done += n;
  }
  // The result is handed over only once every cell has been read, so a failed read leaves the
  // caller's data as it was.
  out.Header = h;
  out.btFlags = std::move(flags);
  return true;
}

std::string BuildMapFile(std::uint16_t width, std::uint16_t height, std::uint16_t tag,
                         const std::vector<std::uint8_t>& btFlags, std::string_view title) {
  TMapHeader h;
  h.bhAttribut = tag;
  h.wWidth = width;
  h.wHeight = height;
  // The string starts as zeros, so the skipped blocks, the unused cell bytes and any cells missing
  // from btFlags need no writing. The dimensions are not checked here: a side of 1 gives bytes
  // that the readers refuse.
  std::string s(MapFileSize(h), '\0');
  // The title field is 20 bytes, one for the length and up to 19 for text; anything longer is cut.
  const size_t tl = std::min<size_t>(title.size(), 19);
  s[0] = static_cast<char>(tl);
  std::memcpy(&s[1], title.data(), tl);
  PutLe16(s, 20, tag);
  PutLe16(s, 22, width);
  PutLe16(s, 24, height);
  const size_t off = MapCellsOffset(h), cs = MapCellSize(h);
  const size_t cells = size_t(width) * height;
  for (size_t i = 0; i < cells && i < btFlags.size(); ++i) s[off + i * cs] = static_cast<char>(btFlags[i]);
  return s;
}

bool WriteMapFile(const std::filesystem::path& path, std::string_view bytes, std::string& err) {
  std::error_code ec;
  // The error is not looked at here, since a missing directory makes opening the temporary file
  // fail just below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  auto tmp = path;
  // The temporary file sits beside the target, so the rename stays in one directory and readers
  // never see a half-written map under the final name.
  tmp += ".tmp";
  {
    // The inner block closes the stream before the rename, which Windows would otherwise refuse
    // for an open file.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !f.flush()) {
      err = "cannot write " + tmp.string();
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // The message is built before the clean-up, because remove overwrites ec.
    err = "cannot rename " + tmp.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace quarn
