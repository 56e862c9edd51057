#pragma once
// A description record (1,818 bytes) written by hand, field by field at the
// client's offsets, and a byte comparison that names the first difference.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace quarn::test {

// A 1,818-byte record written field by field at the client's offsets.
class Golden {
 public:
  Golden() : b(1818, '\0') {}
  void u8(std::size_t off, std::uint8_t v) { b[off] = static_cast<char>(v); }
  void i16(std::size_t off, std::int16_t v) { le(off, static_cast<std::uint16_t>(v), 2); }
  void i32(std::size_t off, std::int64_t v) { le(off, static_cast<std::uint64_t>(v), 4); }
  void i64(std::size_t off, std::int64_t v) { le(off, static_cast<std::uint64_t>(v), 8); }
  // A length byte and the GBK bytes (given as bytes) in a room of `room`.
  void text(std::size_t off, const std::string& gbk) {
    b[off] = static_cast<char>(gbk.size());
    std::memcpy(&b[off + 1], gbk.data(), gbk.size());
  }
  void fill(std::size_t off, std::size_t n, std::uint8_t v) { std::memset(&b[off], v, n); }
  // An icon as sent: slot number, type, offsets, source, drop, front/back;
  // the self-see byte stays 0xFF.
  void icon(std::size_t slot, std::int8_t type, std::int16_t x, std::int16_t y, const std::string& src,
            std::uint8_t drop, std::uint8_t front) {
    const std::size_t o = 420 + slot * 60;
    fill(o, 60, 0);
    u8(o, static_cast<std::uint8_t>(slot));
    u8(o + 1, static_cast<std::uint8_t>(type));
    i16(o + 2, x);
    i16(o + 4, y);
    text(o + 6, src);
    u8(o + 57, drop);
    u8(o + 58, 0xFF);
    u8(o + 59, front);
  }
  std::string b;

 private:
  void le(std::size_t off, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
};

// First differing offset, for a readable failure.
inline ::testing::AssertionResult SameBytes(const std::string& want, const std::string& got) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "size " << got.size();
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i])
      return ::testing::AssertionFailure() << "offset " << i << ": want " << int(std::uint8_t(want[i])) << " got "
                                           << int(std::uint8_t(got[i]));
  return ::testing::AssertionSuccess();
}

}  // namespace quarn::test
