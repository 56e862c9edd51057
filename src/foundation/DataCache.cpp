/*
 * Appends raw bytes, text and tagged values to a growable buffer. Every overload ends in the
 * pointer form of SetData, which alone enforces the limit, enlarges the storage for an append and
 * advances curLen. Integers and text lengths are written lowest byte first, whatever the host's
 * byte order. Composite values go out in pieces, so a refusal midway leaves the earlier pieces in
 * place.
 */
#include "foundation/DataCache.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"

namespace quarn {

void TDataCache::Init(std::int32_t nSize, bool bFastMem) {
  curLen = 0;
  FastMem = bFastMem;
  if (nSize < 0) nSize = 0;
  if (nSize > kMaxSize) nSize = kMaxSize;
  Data.assign(static_cast<std::size_t>(nSize), 0);
}

bool TDataCache::SetData(const void* Src, std::int32_t len) {
  if (len <= 0 || !Src) return true;
  // Summed in 64 bits so that a large len cannot overflow; the extra 1 is the spare byte behind
  // the data.
  const std::int64_t need = static_cast<std::int64_t>(curLen) + len + 1;
  // The 4096 margin counts in both modes, so the data can hold at most kMaxSize - 4097 bytes.
  if (need + 4096 > kMaxSize) {
    OutErrorLogF("TDataCache: append of %d bytes to %d refused (limit %d)", len, curLen, kMaxSize);
    return false;
  }
  const auto* src = static_cast<const std::uint8_t*>(Src);
  if (static_cast<std::int64_t>(Data.size()) < need) {
    // The bytes may come from this very buffer: remember where before it moves.
    const std::uint8_t* base = Data.data();
    bool inside = !Data.empty() && src >= base && src < base + Data.size();
    std::size_t off = inside ? static_cast<std::size_t>(src - base) : 0;
    Data.resize(static_cast<std::size_t>(need + (FastMem ? 4096 : 0)));
    if (inside) src = Data.data() + off;
  }
  // Source and target may overlap: after Clear, moving 5 bytes from offset 2 to 0 overlaps in 3,
  // which memcpy does not allow.
  std::memmove(Data.data() + curLen, src, static_cast<std::size_t>(len));
  curLen += len;
  return true;
}

bool TDataCache::SetData(const std::vector<std::uint8_t>& Src) {
  if (Src.empty()) return true;
  // Narrowing a huge size could yield a negative len, which would count as an empty append and
  // return true; kMaxSize always fails the limit check instead.
  if (Src.size() > static_cast<std::size_t>(kMaxSize)) return SetData(Src.data(), kMaxSize);  // refused, logged
  return SetData(Src.data(), static_cast<std::int32_t>(Src.size()));
}

namespace {
bool AppendLenPrefixed(TDataCache& c, std::string_view s) {
  if (s.size() > static_cast<std::size_t>(TDataCache::kMaxSize)) {
    OutErrorLogF("TDataCache: text of %zu bytes refused", s.size());
    return false;
  }
  std::int32_t n = static_cast<std::int32_t>(s.size());
  std::uint8_t le[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                        static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
  return c.SetData(le, 4) && c.SetData(s.data(), n);
}
}  // namespace

bool TDataCache::SetData(std::string_view Src, bool WritreLen) {
  if (WritreLen) return AppendLenPrefixed(*this, Src);
  if (Src.size() > static_cast<std::size_t>(kMaxSize)) return SetData(Src.data(), kMaxSize);
  return SetData(Src.data(), static_cast<std::int32_t>(Src.size()));
}

bool TDataCache::SetData(const std::vector<TValue>& values, bool ToUtf8) {
  for (const TValue& v : values) {
    bool ok = true;
    if (auto* i = std::get_if<std::int32_t>(&v)) {
      // Byte 0 is the tag, already 0 here; the value 258 becomes 0, 2, 1, 0, 0.
      std::uint8_t b[5] = {0};
      auto u = static_cast<std::uint32_t>(*i);
      for (int k = 0; k < 4; ++k) b[1 + k] = static_cast<std::uint8_t>(u >> (8 * k));
      ok = SetData(b, 5);
    } else if (auto* l = std::get_if<std::int64_t>(&v)) {
      std::uint8_t b[9] = {1};
      auto u = static_cast<std::uint64_t>(*l);
      for (int k = 0; k < 8; ++k) b[1 + k] = static_cast<std::uint8_t>(u >> (8 * k));
      ok = SetData(b, 9);
    } else if (auto* s = std::get_if<std::string>(&v)) {
      std::uint8_t tag = 2;
      ok = SetData(&tag, 1) && AppendLenPrefixed(*this, ToUtf8 ? *s : Utf8ToGbk(*s));
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace quarn
