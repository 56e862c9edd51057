/*
 * Reads and writes typed fields at fixed offsets inside an item's extended-data block. The views
 * share the same bytes, so a write through one shows in the others. Socket and bar indexes are
 * checked: reads out of range give zeros or an empty bar, and such writes do nothing. Texts are
 * stored as a length byte followed by a fixed room of GBK bytes.
 */
#include "foundation/records/UserItemExtData.h"

#include <algorithm>

#include "foundation/TextCoding.h"
#include "foundation/records/ShortText.h"

namespace quarn {

namespace {

template <class T>
T Load(const std::uint8_t* p) {
  // Copied bytewise because fields such as a bar's p + 3 need not be aligned for their type.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void Store(std::uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

std::string LoadText(const std::uint8_t* p, std::size_t room) {
  // The length byte may exceed the field in a damaged block; 200 in a room of 28 reads 28 bytes,
  // not the neighbouring fields.
  std::size_t n = std::min<std::size_t>(p[0], room);
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p) + 1, n));
}
void StoreText(std::uint8_t* p, std::size_t room, std::string_view utf8) {
  std::string gbk = Utf8ToGbk(CutGbk(utf8, room));
  std::string_view cut = CutGbkBytes(gbk, room);
  p[0] = static_cast<std::uint8_t>(cut.size());
  // Clears the rest of the room, so no tail of a longer old text remains and equal texts give
  // equal blocks for operator==.
  std::memset(p + 1, 0, room);
  std::memcpy(p + 1, cut.data(), cut.size());
}

}  // namespace

// Keeps at most 255 bytes, the most a length byte can state. Bytes after the new text stay as they
// were, and the length byte itself is also the first byte of socket 0.
void TUserItemExtData::SetExtendInfo(std::string_view bytes) {
  std::size_t n = std::min<std::size_t>(bytes.size(), kSize - 1);
  btExtendInfo[0] = static_cast<std::uint8_t>(n);
  std::memcpy(btExtendInfo + 1, bytes.data(), n);
}

std::int32_t TUserItemExtData::Socket(std::size_t i) const {
  return i < kSocketCount ? Load<std::int32_t>(btExtendInfo + 4 * i) : 0;
}

void TUserItemExtData::SetSocket(std::size_t i, std::int32_t v) {
  if (i < kSocketCount) Store(btExtendInfo + 4 * i, v);
}

TItemBar TUserItemExtData::Bar(std::size_t j) const {
  TItemBar b;
  if (j >= kBarCount) return b;
  // Bar 2 starts at 41 + 2 * 38 = 117 and ends just before the source record at 155.
  const std::uint8_t* p = btExtendInfo + kOffBars + kBarSize * j;
  b.btOpenAndType = p[0];
  b.btColor = p[1];
  b.btImgCount = p[2];
  b.wCur = Load<std::uint16_t>(p + 3);
  b.wMax = Load<std::uint16_t>(p + 5);
  b.wLv = Load<std::uint16_t>(p + 7);
  b.Name = LoadText(p + 9, kBarNameRoom);
  return b;
}

void TUserItemExtData::SetBar(std::size_t j, const TItemBar& b) {
  if (j >= kBarCount) return;
  std::uint8_t* p = btExtendInfo + kOffBars + kBarSize * j;
  p[0] = b.btOpenAndType;
  p[1] = b.btColor;
  p[2] = b.btImgCount;
  Store(p + 3, b.wCur);
  Store(p + 5, b.wMax);
  Store(p + 7, b.wLv);
  StoreText(p + 9, kBarNameRoom, b.Name);
}

TItemSrcRec TUserItemExtData::Src() const {
  const std::uint8_t* p = btExtendInfo + kOffSrc;
  TItemSrcRec s;
  s.sMapDesc = LoadText(p, kSrcTextRoom);
  // Each text takes 31 bytes, its length byte and 30 of room, which puts the texts at 0, 31 and 62
  // and the time at 93.
  s.sDropChrName = LoadText(p + 31, kSrcTextRoom);
  s.sChrName = LoadText(p + 62, kSrcTextRoom);
  s.Time = Load<std::int32_t>(p + 93);
  s.DropType = p[97];
  return s;
}

void TUserItemExtData::SetSrc(const TItemSrcRec& s) {
  std::uint8_t* p = btExtendInfo + kOffSrc;
  StoreText(p, kSrcTextRoom, s.sMapDesc);
  StoreText(p + 31, kSrcTextRoom, s.sDropChrName);
  StoreText(p + 62, kSrcTextRoom, s.sChrName);
  Store(p + 93, s.Time);
  p[97] = s.DropType;
}

// These tie the offsets together: 41 + 3 * 38 = 155, and 155 + 98 + 3 = 256, with three bytes
// after the source record that belong to no structured field.
static_assert(TUserItemExtData::kOffBars + 3 * TUserItemExtData::kBarSize ==
              TUserItemExtData::kOffSrc);
static_assert(TUserItemExtData::kOffSrc + 98 + 3 == TUserItemExtData::kSize);

}  // namespace quarn
