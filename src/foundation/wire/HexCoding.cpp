#include "foundation/wire/HexCoding.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarn {
namespace {
constexpr char kDigits[] = "0123456789ABCDEF";

inline std::uint8_t Nibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return 0;
}
}  // namespace

void BinToAnsiHex(const void* bytes, std::size_t len, char* out) {
  // Both digits of every byte value, looked up at once (saved records are
  // written as this text).
  static constexpr auto kPairs = [] {
    std::array<char, 512> t{};
    for (unsigned v = 0; v < 256; ++v) {
      t[2 * v] = kDigits[v >> 4];
      t[2 * v + 1] = kDigits[v & 15];
    }
    return t;
  }();
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the nibbles split and interleaved (high
  // first), each turned into its digit by adding '0', and 7 more past 9.
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i past9 = _mm_set1_epi8('A' - '0' - 10);
  const auto digits = [&](__m128i n) {
    return _mm_add_epi8(_mm_add_epi8(n, zero), _mm_and_si128(_mm_cmpgt_epi8(n, nine), past9));
  };
  for (; i + 16 <= len; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), low4);
    const __m128i lo = _mm_and_si128(v, low4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), digits(_mm_unpacklo_epi8(hi, lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), digits(_mm_unpackhi_epi8(hi, lo)));
  }
#endif
  for (; i < len; ++i) std::memcpy(out + 2 * i, kPairs.data() + 2 * p[i], 2);
}

std::size_t AnsiHexToBin(const char* text, std::size_t textLen, void* out, std::size_t room) {
  std::size_t n = textLen / 2;
  if (n > room) n = room;
  auto* o = static_cast<std::uint8_t*>(out);
  for (std::size_t i = 0; i < n; ++i)
    o[i] = static_cast<std::uint8_t>((Nibble(text[2 * i]) << 4) | Nibble(text[2 * i + 1]));
  return n;
}

std::string StrEncodeData(const void* bytes, std::size_t len) {
  std::string s(len * 2, '\0');
  BinToAnsiHex(bytes, len, s.data());
  return s;
}

std::string StrDecodeData(std::string_view hex) {
  std::string s(hex.size() / 2, '\0');
  s.resize(AnsiHexToBin(hex.data(), hex.size(), s.data(), s.size()));
  return s;
}

std::string StrEncodestring(std::string_view bytes) { return StrEncodeData(bytes.data(), bytes.size()); }
std::string StrDecodestring(std::string_view hex) { return StrDecodeData(hex); }

}  // namespace quarn
