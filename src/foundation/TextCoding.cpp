/*
 * Converts text between UTF-8, GBK and UTF-16 and picks the encoding of whole files. The GBK
 * conversions return pure ASCII unchanged and send everything else through a per-thread iconv
 * converter, which replaces what it cannot convert instead of failing. DecodeFileText and
 * EncodeFileText build on these two. GbkLength and CutGbk only count widths from the UTF-8 lead
 * bytes and never convert.
 */
#include "foundation/TextCoding.h"
#include "foundation/AsciiText.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace quarn {
namespace {

// One converter per direction per thread: iconv descriptors carry shift
// state and are not safe to share.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts, replacing each unconvertible input unit: `skip(in, left)`
  // tells how many input bytes to drop, `repl` is written instead.
  template <typename Skip>
  std::string Run(std::string_view in, std::string_view repl, Skip skip) {
    std::string out;
    // Without a descriptor the input comes back unconverted.
    if (!ok()) return std::string(in);
    // Only a first guess at the size; the E2BIG case doubles it as often as needed.
    out.resize(in.size() * 2 + 16);
    // Returns the descriptor to its initial state, since the previous call on this thread may have
    // left it in the middle of a sequence.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
      // Worked out anew on each pass, because a resize can move the buffer.
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      // iconv also reports what it wrote before stopping on an error, so the converted part is
      // kept in every case.
      used = out.size() - dstLeft;
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (truncated sequence): replace and move on.
      size_t n = skip(reinterpret_cast<const unsigned char*>(src), srcLeft);
      // Dropping at least one byte guarantees that the loop ends; dropping more than srcLeft would
      // make the count wrap around.
      if (n == 0 || n > srcLeft) n = 1;
      src += n;
      srcLeft -= n;
      if (out.size() - used < repl.size() + 8) out.resize(out.size() * 2 + repl.size());
      // Overwrites bytes inside the buffer without changing its size; the line above made the
      // room.
      out.replace(used, repl.size(), repl);
      used += repl.size();
      iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t m_cd;
};

Converter& GbkDecoder() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}
Converter& GbkEncoder() {
  thread_local Converter c("GBK", "UTF-8");
  return c;
}

}  // namespace

// Eight bytes a step: the area messages' texts (coded records, JSON) run
// through here on every send and are all ASCII.
bool IsAsciiText(std::string_view s) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const char* p = s.data();
  std::size_t n = s.size();
  // Collects the bits of all bytes for a single test at the end, so there is no early exit and
  // empty text counts as ASCII.
  std::uint64_t any = 0;
  // Four words a step for the coded bodies of area messages (a few
  // hundred characters each), then word by word.
  for (; n >= 32; p += 32, n -= 32) {
    // Copying with memcpy allows the text to start at any alignment.
    std::uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    any |= (w[0] | w[1]) | (w[2] | w[3]);
  }
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    any |= w;
  }
  // The last bytes land in the lowest byte of the word, whose top bit the mask also covers.
  for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
  return (any & kHighBits) == 0;
}

// Looks only at the leading bits: 0xE4 & 0xF0 is 0xE0, so the length is 3. A result of 1 covers
// both ASCII and bytes that cannot lead, so callers also test c < 0x80.
std::size_t Utf8CharLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = Utf8CharLen(c);
    if (n == 1) {
      if (c >= 0x80) return false;
      ++i;
      continue;
    }
    // A character cut off by the end of the text is invalid; the check also keeps the loop below
    // inside the text.
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Splits the code point into groups of six bits, lowest last: U+4E2D becomes E4 B8 AD. The range
// is not checked here, so cp must be at most 0x10FFFF, and surrogates have to be replaced
// beforehand, as Utf16ToUtf8 does.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) -> char32_t {
    // lo and hi are the first and second byte in the text; for big-endian input the first is the
    // more significant one.
    auto lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
    return bigEndian ? static_cast<char32_t>((lo << 8) | hi) : static_cast<char32_t>((hi << 8) | lo);
  };
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t u = unit(i);
    // The pair is looked at only if all four bytes are there.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      char32_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    // When a high surrogate has no low partner, only that unit is replaced; the next one is read
    // on its own.
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    AppendUtf8(out, u);
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAsciiText(gbk)) return std::string(gbk);
  // The replacement is U+FFFD in UTF-8. For 0x81 0x30 only the 0x81 is dropped, and 0x30 still
  // comes out as the digit 0.
  return GbkDecoder().Run(gbk, "\xEF\xBF\xBD", [](const unsigned char* p, size_t left) -> size_t {
    // A lead byte with a valid trail takes two bytes, anything else one.
    if (p[0] >= 0x81 && p[0] <= 0xFE && left >= 2 && p[1] >= 0x40 && p[1] != 0x7F && p[1] != 0xFF)
      return 2;
    return 1;
  });
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAsciiText(utf8)) return std::string(utf8);
  return GbkEncoder().Run(utf8, "?", [](const unsigned char* p, size_t left) -> size_t {
    size_t n = Utf8CharLen(p[0]);
    // A character cut off by the end of the text becomes one question mark, not one per byte.
    if (n > left) return left;
    // Stops before the first byte that does not continue the character, so in E4 41 only E4 is
    // replaced and the A survives.
    for (size_t k = 1; k < n; ++k)
      if ((p[k] & 0xC0) != 0x80) return k;
    return n;
  });
}

std::size_t GbkLength(std::string_view utf8) {
  std::size_t total = 0;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = Utf8CharLen(c);
    // A truncated last character is shortened to what is left and still counts two.
    if (i + n > utf8.size()) n = utf8.size() - i;
    // ASCII is one byte; every other character GBK holds is two bytes.
    total += (n == 1 && c < 0x80) ? 1 : 2;
    i += n;
  }
  return total;
}

// Uses the same widths as GbkLength, and the two must stay in step. With maxBytes 3 and two
// Chinese characters, the second would bring the total to 4, so only the first is returned. The
// result is a view into utf8 and is valid only as long as that text.
std::string_view CutGbk(std::string_view utf8, std::size_t maxBytes) {
  std::size_t total = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = Utf8CharLen(c);
    if (i + n > utf8.size()) n = utf8.size() - i;
    size_t w = (n == 1 && c < 0x80) ? 1 : 2;
    if (total + w > maxBytes) break;
    total += w;
    i += n;
  }
  return utf8.substr(0, i);
}

std::string DecodeFileText(std::string_view bytes, TTextEncoding* encoding) {
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    if (encoding) *encoding = TTextEncoding::Utf8Bom;
    return std::string(bytes.substr(3));
  }
  // UTF-8 without the mark is read as GBK too, so TTextEncoding::Utf8 is never reported.
  if (encoding) *encoding = TTextEncoding::Gbk;
  return GbkToUtf8(bytes);
}

std::string EncodeFileText(std::string_view utf8, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8Bom:
      return std::string("\xEF\xBB\xBF") + std::string(utf8);
    case TTextEncoding::Utf8:
      return std::string(utf8);
    case TTextEncoding::Gbk:
    // Unknown values are written as GBK, the one form here that can lose characters.
    default:
      return Utf8ToGbk(utf8);
  }
}

}  // namespace quarn
