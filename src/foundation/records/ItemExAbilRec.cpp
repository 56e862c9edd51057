/*
 * Converts an item's extended-attribute record to and from its fixed 2,756-byte wire block, and
 * writes the JSON form of it. The two byte converters share one set of offsets and the small put
 * and get helpers, so a layout change has to be made in both directions at once. Texts are UTF-8
 * in the record and become GBK only inside the block.
 */
#include "foundation/records/ItemExAbilRec.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "foundation/TextCoding.h"

namespace quarn {

namespace {

constexpr std::size_t kExAbilAttrBytes = 16;
constexpr std::size_t kExAbilGroupBytes = 264;
// A group starts with the title's length byte and 100 text bytes, then the colour at 101. Bytes
// 102 and 103 are padding that aligns the 32-bit fields of the attributes, and 104 + 10 * 16 gives
// the group's 264.
constexpr std::size_t kExAbilAttrsAt = 104;  // within a group
constexpr std::size_t kExAbilGNameAt = 4 + 10 * kExAbilGroupBytes;
// 4 + 10 * 264 puts the name at 2,644; its length byte and 60 text bytes put this field at 2,705,
// and 51 more bytes end the record at 2,756.
constexpr std::size_t kExAbilSMakeAt = kExAbilGNameAt + 61;
static_assert(kExAbilSMakeAt + 51 == kItemExAbilRecBytes);

void ExAbilRecPutI32(std::string& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
std::int32_t ExAbilRecGetI32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
void ExAbilRecPutText(std::string& b, std::size_t at, const std::string& utf8, std::size_t max) {
  const std::string gbk = Utf8ToGbk(CutGbk(utf8, max));
  // This second cap keeps the copy inside the field and the length within one byte, whatever size
  // the conversion returns.
  const std::size_t n = std::min(gbk.size(), max);
  b[at] = static_cast<char>(n);
  std::memcpy(b.data() + at + 1, gbk.data(), n);
}
std::string ExAbilRecGetText(const unsigned char* p, std::size_t max) {
  const std::size_t n = std::min<std::size_t>(p[0], max);
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p + 1), n));
}

}  // namespace

std::string ItemExAbilRecToBytes(const TItemExAbilRec& rec) {
  // Starting from zeros leaves the padding and the unused tail of each text at zero, so equal
  // records give equal bytes.
  std::string b(kItemExAbilRecBytes, '\0');
  ExAbilRecPutI32(b, 0, rec.nMakeIndex);
  for (std::size_t g = 0; g < 10; ++g) {
    const std::size_t at = 4 + g * kExAbilGroupBytes;
    const TExAbilItemRec& grp = rec.Group[g];
    ExAbilRecPutText(b, at, grp.sTitle, 100);
    b[at + 101] = static_cast<char>(grp.nColor);
    for (std::size_t a = 0; a < 10; ++a) {
      const std::size_t q = at + kExAbilAttrsAt + a * kExAbilAttrBytes;
      const TExAbilRec& r = grp.Attrs[a];
      b[q] = static_cast<char>(r.nColor);
      ExAbilRecPutI32(b, q + 4, r.nID);
      ExAbilRecPutI32(b, q + 8, r.nValue);
      b[q + 12] = static_cast<char>(r.nType);
      b[q + 13] = static_cast<char>(r.nPos);
      b[q + 14] = static_cast<char>(r.nLine);
    }
  }
  ExAbilRecPutText(b, kExAbilGNameAt, rec.sGName, 60);
  ExAbilRecPutText(b, kExAbilSMakeAt, rec.sMakeIndex, 50);
  return b;
}

bool ItemExAbilRecFromBytes(const void* data, std::size_t len, TItemExAbilRec& rec) {
  if (data == nullptr || len < kItemExAbilRecBytes) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  TItemExAbilRec r;
  r.nMakeIndex = ExAbilRecGetI32(p);
  for (std::size_t g = 0; g < 10; ++g) {
    const unsigned char* at = p + 4 + g * kExAbilGroupBytes;
    TExAbilItemRec& grp = r.Group[g];
    grp.sTitle = ExAbilRecGetText(at, 100);
    grp.nColor = at[101];
    for (std::size_t a = 0; a < 10; ++a) {
      const unsigned char* q = at + kExAbilAttrsAt + a * kExAbilAttrBytes;
      grp.Attrs[a] = TExAbilRec{q[0], ExAbilRecGetI32(q + 4), ExAbilRecGetI32(q + 8), q[12], q[13], q[14]};
    }
  }
  r.sGName = ExAbilRecGetText(p + kExAbilGNameAt, 60);
  r.sMakeIndex = ExAbilRecGetText(p + kExAbilSMakeAt, 50);
  rec = std::move(r);
  return true;
}

std::string ItemExAbilRecToJson(const TItemExAbilRec& rec) {
  nlohmann::ordered_json j;
  nlohmann::ordered_json abil = nlohmann::ordered_json::array();
  for (int i = 0; i < 10; ++i) {
    const TExAbilItemRec& g = rec.Group[i];
    if (g.sTitle.empty()) continue;
    nlohmann::ordered_json o;
    o["i"] = i;
    o["t"] = g.sTitle;
    o["c"] = g.nColor;
    nlohmann::ordered_json v = nlohmann::ordered_json::array();
    for (int k = 0; k < 10; ++k) {
      const TExAbilRec& a = g.Attrs[k];
      // Empty slots are left out, so a row's place in the array is not its slot. The slot k goes
      // in as the seventh number: a lone attribute in slot 4 gives one row ending in 4.
      if (a.nID == 0) continue;
      v.push_back({a.nColor, a.nID, a.nValue, a.nType, a.nPos, a.nLine, k});
    }
    o["v"] = std::move(v);
    abil.push_back(std::move(o));
  }
  j["abil"] = std::move(abil);
  j["name"] = rec.sGName;
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace quarn
