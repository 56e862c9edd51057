#include "foundation/wire/SixBitCoding.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>

#include "foundation/TextCoding.h"
#include "foundation/wire/SixBitTables.h"

namespace quarn {
namespace {

// The whole byte scramble folded into one table per direction.
struct TScramble {
  std::array<std::uint8_t, 256> Enc{};
  std::array<std::uint8_t, 256> Dec{};
  constexpr TScramble() {
    const std::uint8_t k = static_cast<std::uint8_t>((n4CEEFC & 0xFF) ^ (n4CEEF4 & 0xFF) ^ SixBitFold(n4CEEF8));
    const std::uint8_t dk = static_cast<std::uint8_t>(SixBitFold(n4CEEF8) ^ (n4CEEF4 & 0xFF));
    for (int b = 0; b < 256; ++b) {
      Enc[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(EncodeBitMasks[static_cast<std::size_t>(b)] ^ k);
      Dec[static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(DecodeBitMasks[static_cast<std::size_t>(b ^ dk)] ^ (w4CEF00 & 0xFF));
    }
  }
};
constexpr TScramble kScramble;

static_assert([] {
  for (int b = 0; b < 256; ++b)
    if (kScramble.Dec[kScramble.Enc[static_cast<std::size_t>(b)]] != b) return false;
  return true;
}(), "the decoder must invert the encoder");

// The four characters of a group (first character in the low byte) as
// the sum of one look-up per scrambled byte: each table holds its byte's
// bits in their characters, the three sums never carry (a character is at
// most 63 + 60).
struct TSixBitGroupTables {
  std::array<std::uint32_t, 256> First{}, Second{}, Third{};
  constexpr TSixBitGroupTables() {
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint32_t e = kScramble.Enc[b];
      First[b] = ((e >> 2) + 60) | ((((e & 3) << 4) + 60) << 8);
      Second[b] = ((e >> 4) << 8) | ((((e & 15) << 2) + 60) << 16);
      Third[b] = ((e >> 6) << 16) | (((e & 63) + 60) << 24);
    }
  }
};
constexpr TSixBitGroupTables kSixBitGroups;

// The four characters of three bytes, written at once (first character
// first in memory on either byte order).
inline void PutSixBitBytes(char* out, const std::uint8_t* src) {
  const std::uint32_t four = kSixBitGroups.First[src[0]] + kSixBitGroups.Second[src[1]] + kSixBitGroups.Third[src[2]];
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &four, 4);
  } else {
    out[0] = static_cast<char>(four & 0xFF);
    out[1] = static_cast<char>((four >> 8) & 0xFF);
    out[2] = static_cast<char>((four >> 16) & 0xFF);
    out[3] = static_cast<char>(four >> 24);
  }
}

std::int32_t Clamp32(std::int64_t v) {
  if (v >= INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

}  // namespace

std::size_t Encode6BitBuf(const void* pSrc, char* pDest, std::size_t nSrcLen, std::size_t nDestLen) {
  if (nDestLen < 2) return 0;
  const auto* src = static_cast<const std::uint8_t*>(pSrc);
  std::size_t out = 0;
  unsigned j = 0, r = 0;
  std::size_t i = 0;
  // Fast path: whole groups that surely fit.
  const std::size_t fitGroups = (nDestLen - 1) / 4;
  const std::size_t groups = nSrcLen / 3 < fitGroups ? nSrcLen / 3 : fitGroups;
  for (std::size_t g = 0; g < groups; ++g, i += 3) {
    PutSixBitBytes(pDest + out, src + i);
    out += 4;
  }
  bool cut = false;
  for (; i < nSrcLen; ++i) {
    if (out >= nDestLen) {
      out = nDestLen - 2;
      cut = true;
      break;
    }
    const unsigned s = kScramble.Enc[src[i]];
    pDest[out++] = static_cast<char>(((r | (s >> (j + 2))) & 63) + 60);
    r = (s & ((1u << (j + 2)) - 1)) << (4 - j);
    j += 2;
    if (j >= 6) {
      if (out < nDestLen) pDest[out++] = static_cast<char>(r + 60);
      j = 0;
      r = 0;
    }
  }
  if (!cut && out >= nDestLen) out = nDestLen - 2;
  // The last partial character needs a place before the zero as well.
  if (j > 0 && out + 2 > nDestLen) out = nDestLen - 2;
  if (j > 0) pDest[out++] = static_cast<char>(r + 60);
  pDest[out] = '\0';
  return out;
}

std::size_t Decode6BitBuf(const char* sSource, void* pBuf, std::size_t nSrcLen, std::size_t nBufLen) {
  if (nBufLen < 1) return 0;
  auto* buf = static_cast<std::uint8_t*>(pBuf);
  const auto* src = reinterpret_cast<const std::uint8_t*>(sSource);
  std::size_t out = 0;
  unsigned i = 2, m = 0, t = 0;
  std::size_t k = 0;
  // Fast path: whole groups of four characters that surely fit.
  const std::size_t fitGroups = (nBufLen - 1) / 3;
  const std::size_t groups = nSrcLen / 4 < fitGroups ? nSrcLen / 4 : fitGroups;
  for (std::size_t g = 0; g < groups; ++g, k += 4) {
    const unsigned c0 = src[k], c1 = src[k + 1], c2 = src[k + 2], c3 = src[k + 3];
    if (c0 < 60 || c1 < 60 || c2 < 60 || c3 < 60) {
      buf[0] = 0;
      return 0;
    }
    const unsigned v0 = (c0 - 60) & 63, v1 = (c1 - 60) & 63, v2 = (c2 - 60) & 63, v3 = (c3 - 60) & 63;
    buf[out] = kScramble.Dec[((v0 << 2) | (v1 >> 4)) & 0xFF];
    buf[out + 1] = kScramble.Dec[((v1 << 4) | (v2 >> 2)) & 0xFF];
    buf[out + 2] = kScramble.Dec[((v2 << 6) | v3) & 0xFF];
    out += 3;
  }
  bool cut = false;
  for (; k < nSrcLen; ++k) {
    const unsigned c = src[k];
    if (c < 60) {
      buf[0] = 0;
      return 0;
    }
    if (out >= nBufLen) {
      out = nBufLen - 1;
      cut = true;
      break;
    }
    const unsigned v = (c - 60) & 0xFF;
    bool step5 = true;
    if (m + 6 >= 8) {
      buf[out++] = kScramble.Dec[(t | ((v & 63) >> (6 - i))) & 0xFF];
      m = 0;
      if (i < 6) {
        i += 2;
      } else {
        i = 2;
        step5 = false;
      }
    }
    if (step5) {
      t = (v << i) & Masks[i];
      m += 8 - i;
    }
  }
  if (!cut && out >= nBufLen) out = nBufLen - 1;
  buf[out] = 0;
  return out;
}

namespace {

std::string EncodeToString(const void* src, std::size_t n) {
  std::size_t cap = SixBitEncodedLen(n) + 1;
  if (cap > kSixBitBufSize) cap = kSixBitBufSize;
  std::string out(cap, '\0');
  out.resize(Encode6BitBuf(src, out.data(), n, cap));
  return out;
}

std::string DecodeToString(std::string_view coded) {
  std::size_t cap = coded.size() / 4 * 3 + 3 + 1;
  if (cap > kSixBitBufSize) cap = kSixBitBufSize;
  std::string out(cap, '\0');
  out.resize(Decode6BitBuf(coded.data(), out.data(), coded.size(), cap));
  return out;
}

}  // namespace

std::string EncodeString(std::string_view utf8) { return EncodeToString(utf8.data(), utf8.size()); }

std::string DeCodeString(std::string_view coded) {
  std::string bytes = DecodeToString(coded);
  std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  // The text comes from a client: it passes through the game's code page,
  // so a character GBK cannot hold, or a broken UTF-8 sequence, arrives as
  // '?' and every later byte limit measures what the game can store.
  return GbkToUtf8(Utf8ToGbk(bytes));
}

std::string EncodeBuffer(const void* Buf, std::size_t bufsize) {
  if (bufsize >= kSixBitBufSize) return {};
  return EncodeToString(Buf, bufsize);
}

std::size_t DecodeBuffer(std::string_view coded, void* Buf, std::size_t bufsize) {
  std::string bytes = DecodeToString(coded);
  std::size_t n = bytes.size() + 1;  // the zero after the bytes
  if (n > bufsize) n = bufsize;
  if (n) std::memcpy(Buf, bytes.c_str(), n);
  return n;
}

std::string DecodeBytes(std::string_view coded) { return DecodeToString(coded); }

void MakeDefaultMsg(TDefaultMessage& msg, std::uint16_t wIdent, std::int64_t nRecog, std::int64_t wParam,
                    std::int64_t wTag, std::int64_t wSeries) {
  msg.Recog = Clamp32(nRecog);
  msg.Ident = wIdent;
  msg.Param = Clamp32(wParam);
  msg.Tag = Clamp32(wTag);
  msg.Series = Clamp32(wSeries);
}

TDefaultMessage MakeDefaultMsg(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t wParam, std::int64_t wTag,
                               std::int64_t wSeries) {
  TDefaultMessage msg;
  MakeDefaultMsg(msg, wIdent, nRecog, wParam, wTag, wSeries);
  return msg;
}

std::string EncodeMessage(const TDefaultMessage& msg) {
  std::uint8_t raw[sizeof(TDefaultMessage)];
  StoreHead(raw, msg);
  return EncodeToString(raw, sizeof raw);
}

bool DecodeMessage(std::string_view coded, TDefaultMessage& msg) {
  std::string bytes = DecodeToString(coded);
  if (bytes.size() < sizeof(TDefaultMessage)) return false;
  msg = LoadHead<TDefaultMessage>(bytes.data());
  return true;
}

}  // namespace quarn
