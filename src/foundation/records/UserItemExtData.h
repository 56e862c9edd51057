#pragma once
// The 256-byte extended-data block of an item instance, kept as its bytes
// (little-endian, packed) with accessors for its three views: the whole
// block as one short text (sExtendInfo), as 256 bytes (btExtendInfo), and
// the structured view (sockets, upgrade count, three bars, the source).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarn {

// One bar of an item (38 bytes in the block).
struct TItemBar {
  std::uint8_t btOpenAndType = 0;  // bit 7: open; bits 0-6: bar type
  std::uint8_t btColor = 0;
  std::uint8_t btImgCount = 0;
  std::uint16_t wCur = 0;
  std::uint16_t wMax = 0;
  std::uint16_t wLv = 0;
  std::string Name;  // UTF-8; stored as up to 28 GBK bytes

  bool Open() const { return (btOpenAndType & 0x80) != 0; }
  std::uint8_t Type() const { return btOpenAndType & 0x7F; }
};

// Where an item came from (98 bytes in the block). Texts are UTF-8 here and
// GBK in the block, cut to 30 bytes.
struct TItemSrcRec {
  std::string sMapDesc;      // up to 30
  std::string sDropChrName;  // up to 30
  std::string sChrName;      // up to 30
  std::int32_t Time = 0;     // Unix seconds
  std::uint8_t DropType = 0; // ditNone 0 ... dixRecl 10
};

struct TUserItemExtData {
  static constexpr std::size_t kSize = 256;
  static constexpr std::size_t kSocketCount = 10;
  static constexpr std::size_t kBarCount = 3;
  static constexpr std::size_t kOffUpgradeCount = 40;
  static constexpr std::size_t kOffBars = 41;
  static constexpr std::size_t kBarSize = 38;
  static constexpr std::size_t kBarNameRoom = 28;
  static constexpr std::size_t kOffSrc = 155;
  static constexpr std::size_t kSrcTextRoom = 30;

  std::uint8_t btExtendInfo[kSize] = {};

  void Clear() { std::memset(btExtendInfo, 0, kSize); }

  // The short-text view: length byte, then up to 255 bytes.
  std::string_view sExtendInfo() const {
    return {reinterpret_cast<const char*>(btExtendInfo) + 1, btExtendInfo[0]};
  }
  void SetExtendInfo(std::string_view bytes);

  std::int32_t Socket(std::size_t i) const;
  void SetSocket(std::size_t i, std::int32_t v);
  std::uint8_t UpgradeCount() const { return btExtendInfo[kOffUpgradeCount]; }
  void SetUpgradeCount(std::uint8_t v) { btExtendInfo[kOffUpgradeCount] = v; }
  TItemBar Bar(std::size_t j) const;
  void SetBar(std::size_t j, const TItemBar& bar);
  TItemSrcRec Src() const;
  void SetSrc(const TItemSrcRec& src);

  bool operator==(const TUserItemExtData& o) const {
    return std::memcmp(btExtendInfo, o.btExtendInfo, kSize) == 0;
  }
};
static_assert(sizeof(TUserItemExtData) == 256);

}  // namespace quarn
