// The OLE2 compound file (version 3, 512-byte sectors) around one stream.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "items/sheet/Biff8Writer.h"
#include "items/sheet/LeBytes.h"

namespace quarn {

namespace {

constexpr std::uint32_t kSector = 512;
constexpr std::uint32_t kEntriesPerFat = kSector / 4;
constexpr std::uint32_t kHeaderDifat = 109;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

using sheetbytes::Put16;
using sheetbytes::Put32;

// The 128 bytes of one directory entry: the name in a fixed field of 32 units filled up with
// zeros, then its length in bytes with the terminating zero counted, so "Workbook" gives (8 + 1) *
// 2 = 18. An empty name with type 0 makes an unused entry.
std::string DirEntry(std::u16string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                     std::uint32_t size) {
  std::string e;
  for (std::size_t i = 0; i < 32; ++i) Put16(e, i < name.size() ? name[i] : 0);
  Put16(e, name.empty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
  e += static_cast<char>(type);
  e += static_cast<char>(type == 0 ? 0 : 1);  // black
  Put32(e, kNoStream);                         // left sibling
  Put32(e, kNoStream);                         // right sibling
  Put32(e, child);
  e.append(16, '\0');  // class id
  Put32(e, 0);         // state bits
  e.append(16, '\0');  // created, modified
  Put32(e, start);
  Put32(e, size);
  Put32(e, 0);
  return e;
}

}  // namespace

namespace {

// The sector layout of a file around a stream of `size` bytes.
struct TLayout {
  std::uint32_t streamSectors, dirSectors, fatSectors, difatSectors;
  std::uint32_t dirStart, fatStart, difatStart;
  explicit TLayout(std::size_t size) {
    streamSectors = static_cast<std::uint32_t>((size + kSector - 1) / kSector);
    dirSectors = 1;  // four entries: root, the stream, two unused
    fatSectors = 1;
    difatSectors = 0;
    // The sector table also lists its own sectors, so its size is found by growing it until
    // everything fits. A stream of 127 sectors needs 127 + 1 + 1 = 129 entries, more than the 128
    // of one table sector; with two table sectors it is 130 entries for 256 places.
    for (;;) {
      // The header names 109 table sectors and a DIFAT sector 127 more, its last place being the
      // link: 236 table sectors need one DIFAT sector, 237 need two.
      difatSectors = fatSectors > kHeaderDifat ? (fatSectors - kHeaderDifat + kEntriesPerFat - 2) / (kEntriesPerFat - 1) : 0;
      std::uint32_t total = streamSectors + dirSectors + fatSectors + difatSectors;
      if (total <= fatSectors * kEntriesPerFat) break;
      ++fatSectors;
    }
    dirStart = streamSectors;
    fatStart = dirStart + dirSectors;
    difatStart = fatStart + fatSectors;
  }
};

}  // namespace

std::string CompoundFileHead(std::size_t size) {
  const TLayout l(size);
  std::string out;
  out.reserve(kSector);
  static const unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  out.append(reinterpret_cast<const char*>(kSig), 8);
  out.append(16, '\0');
  Put16(out, 0x003E);
  Put16(out, 0x0003);
  Put16(out, 0xFFFE);
  Put16(out, 9);  // sector shift
  Put16(out, 6);  // mini sector shift
  out.append(6, '\0');
  Put32(out, 0);  // directory sectors (version 3: 0)
  Put32(out, l.fatSectors);
  Put32(out, l.dirStart);
  Put32(out, 0);
  Put32(out, 4096);  // mini stream cut-off
  // No mini sector table is written, so the stream must be at least 4096 bytes long: readers look
  // for a shorter one in the mini stream. BuildBiff8Parts pads up to that length.
  Put32(out, kEndOfChain);
  Put32(out, 0);
  Put32(out, l.difatSectors ? l.difatStart : kEndOfChain);
  Put32(out, l.difatSectors);
  for (std::uint32_t i = 0; i < kHeaderDifat; ++i) Put32(out, i < l.fatSectors ? l.fatStart + i : kFreeSect);
  return out;
}

std::string CompoundFileTail(std::size_t size) {
  // The size must be the one given to CompoundFileHead, since the header's sector numbers come
  // from the same layout. The parts are appended in that layout's order: stream padding,
  // directory, sector table, DIFAT sectors.
  const TLayout l(size);
  std::vector<std::uint32_t> fat(static_cast<std::size_t>(l.fatSectors) * kEntriesPerFat, kFreeSect);
  // The stream occupies the sectors from 0 upward without gaps, so an entry names the sector after
  // it and the last one ends the chain.
  for (std::uint32_t i = 0; i < l.streamSectors; ++i) fat[i] = i + 1 < l.streamSectors ? i + 1 : kEndOfChain;
  fat[l.dirStart] = kEndOfChain;
  for (std::uint32_t i = 0; i < l.fatSectors; ++i) fat[l.fatStart + i] = kFatSect;
  for (std::uint32_t i = 0; i < l.difatSectors; ++i) fat[l.difatStart + i] = kDifSect;

  std::string out;
  out.reserve(static_cast<std::size_t>(l.streamSectors) * kSector - size +
              static_cast<std::size_t>(l.dirSectors + l.fatSectors + l.difatSectors) * kSector);
  out.append(static_cast<std::size_t>(l.streamSectors) * kSector - size, '\0');

  static const std::u16string kRoot = u"Root Entry";
  static const std::u16string kBook = u"Workbook";
  // The root's child is entry 1, the workbook below; the two unused entries fill up the 512-byte
  // directory sector.
  out += DirEntry(kRoot, 5, 1, kEndOfChain, 0);
  out += DirEntry(kBook, 2, kNoStream, l.streamSectors ? 0 : kEndOfChain, static_cast<std::uint32_t>(size));
  out += DirEntry({}, 0, kNoStream, 0, 0);
  out += DirEntry({}, 0, kNoStream, 0, 0);

  for (std::uint32_t v : fat) Put32(out, v);

  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  std::uint32_t next = kHeaderDifat;
  // The count in `next` runs on across the DIFAT sectors, starting after the 109 numbers the
  // header holds.
  for (std::uint32_t d = 0; d < l.difatSectors; ++d) {
    for (std::uint32_t k = 0; k < kEntriesPerFat - 1; ++k, ++next)
      Put32(out, next < l.fatSectors ? l.fatStart + next : kFreeSect);
    Put32(out, d + 1 < l.difatSectors ? l.difatStart + d + 1 : kEndOfChain);
  }
  return out;
}

std::string BuildCompoundFile(std::string_view stream) {
  std::string out = CompoundFileHead(stream.size());
  std::string tail = CompoundFileTail(stream.size());
  out.reserve(out.size() + stream.size() + tail.size());
  out.append(stream);
  out += tail;
  return out;
}

}  // namespace quarn
