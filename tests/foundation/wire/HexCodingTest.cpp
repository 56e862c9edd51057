/*
 * Checks the hex coder against a slow reference built with snprintf, so a fault would have to
 * occur in both to go unseen. Decoding is checked by returning encoded bytes to their start.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "foundation/wire/HexCoding.h"

namespace quarn {
namespace {

std::string ReferenceHex(const unsigned char* p, std::size_t n) {
  std::string s;
  // Two digits and the terminating null that snprintf writes.
  char two[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", p[i]);
    s += two;
  }
  return s;
}

TEST(HexCoding, EveryLengthAndAlignmentGivesTheDigitsOfEachByte) {
  std::mt19937 rng(129);
  std::string src(300, '\0');
  for (char& c : src) c = static_cast<char>(rng());
  const auto* bytes = reinterpret_cast<const unsigned char*>(src.data());
  // Starts 0 to 16 cover every offset within a 16-byte step, and n runs through zero, where only
  // the guard may remain.
  for (std::size_t start = 0; start < 17; ++start)
    for (std::size_t n = 0; n + start <= 120; ++n) {
      std::string out(2 * n + 8, '#');  // the digits and a guard after them
      BinToAnsiHex(bytes + start, n, out.data());
      ASSERT_EQ(out.substr(0, 2 * n), ReferenceHex(bytes + start, n)) << start << " " << n;
      ASSERT_EQ(out.substr(2 * n), "########") << start << " " << n;
    }
}

TEST(HexCoding, EveryByteValueAndTheWayBack) {
  std::string all(256, '\0');
  for (int v = 0; v < 256; ++v) all[static_cast<std::size_t>(v)] = static_cast<char>(v);
  const std::string hex = StrEncodeData(all.data(), all.size());
  EXPECT_EQ(hex, ReferenceHex(reinterpret_cast<const unsigned char*>(all.data()), all.size()));
  EXPECT_EQ(StrDecodeData(hex), all);
}

}  // namespace
}  // namespace quarn
