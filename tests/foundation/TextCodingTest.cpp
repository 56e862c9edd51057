#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/AsciiText.h"
#include "foundation/TextCoding.h"

namespace quarn {
namespace {

TEST(TextCoding, GbkRoundTrip) {
  const std::string utf8 = "勇士abc传奇";
  std::string gbk = Utf8ToGbk(utf8);
  EXPECT_EQ(gbk.size(), 11u);  // 4 Chinese characters of 2 bytes + 3 ASCII
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

// Plain ASCII is passed through as it is; one character beyond it at any
// place (the start, inside or after whole eight-byte steps, the last byte)
// sends the whole text through the converter.
TEST(TextCoding, OneWideCharacterAnywhereIsConverted) {
  for (std::size_t len : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 31u}) {
    const std::string ascii(len, 'a');
    EXPECT_EQ(Utf8ToGbk(ascii), ascii) << len;
    EXPECT_EQ(GbkToUtf8(ascii), ascii) << len;
    for (std::size_t at = 0; at <= len; ++at) {
      const std::string utf8 = ascii.substr(0, at) + "勇" + ascii.substr(at);
      const std::string gbk = ascii.substr(0, at) + "\xD3\xC2" + ascii.substr(at);
      EXPECT_EQ(Utf8ToGbk(utf8), gbk) << len << " " << at;
      EXPECT_EQ(GbkToUtf8(gbk), utf8) << len << " " << at;
    }
  }
}

TEST(TextCoding, InvalidBytesAreReplacedNotDropped) {
  EXPECT_EQ(GbkToUtf8(std::string("a\x81", 2)), "a\xEF\xBF\xBD");  // truncated lead byte
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");           // emoji has no GBK form
  EXPECT_EQ(Utf8ToGbk(std::string("x\xC3", 2)), "x?");             // cut UTF-8
}

TEST(TextCoding, LengthAndCutCountGbkBytes) {
  struct Case {
    const char* text;
    size_t max;
    const char* cut;
  } cases[] = {
      {"abc", 2, "ab"},     {"勇士", 3, "勇"}, {"勇士", 4, "勇士"},
      {"a勇", 2, "a"},      {"", 5, ""},       {"勇", 1, ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(CutGbk(c.text, c.max), c.cut) << c.text << " / " << c.max;
    EXPECT_LE(GbkLength(CutGbk(c.text, c.max)), c.max);
  }
  EXPECT_EQ(GbkLength("勇士ab"), 6u);
}

TEST(TextCoding, FileTextKeepsItsEncoding) {
  TTextEncoding enc;
  EXPECT_EQ(DecodeFileText("\xEF\xBB\xBF勇", &enc), "勇");
  EXPECT_EQ(enc, TTextEncoding::Utf8Bom);
  EXPECT_EQ(EncodeFileText("勇", enc), "\xEF\xBB\xBF勇");
  std::string gbk = Utf8ToGbk("勇");
  EXPECT_EQ(DecodeFileText(gbk, &enc), "勇");
  EXPECT_EQ(enc, TTextEncoding::Gbk);
  EXPECT_EQ(EncodeFileText("勇", enc), gbk);
}

TEST(TextCoding, Utf16ToUtf8InBothByteOrders) {
  using namespace std::string_literals;
  struct Case {
    std::string le;  // little-endian units; the big-endian case swaps each pair
    std::string want;
  } cases[] = {
      {"A\0"s, "A"},
      {"\xC7\x52"s, "勇"},
      {"\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},          // a surrogate pair
      {"\x3D\xD8" "A\0"s, "\xEF\xBF\xBD" "A"},               // a high surrogate alone
      {"\x00\xDE"s, "\xEF\xBF\xBD"},                         // a low surrogate alone
      {"A\0B"s, "A"},                                          // an odd byte is left out
  };
  for (auto& c : cases) {
    std::string be = c.le;
    for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    EXPECT_EQ(Utf16ToUtf8(c.le, false), c.want);
    EXPECT_EQ(Utf16ToUtf8(be, true), c.want);
  }
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

TEST(AsciiText, AHighByteAnywhereInAnyLengthIsSeen) {
  for (std::size_t len = 0; len <= 80; ++len) {
    std::string s(len, 'a');
    EXPECT_TRUE(IsAsciiText(s)) << len;
    for (std::size_t at = 0; at < len; ++at) {
      s[at] = static_cast<char>(0x80);
      ASSERT_FALSE(IsAsciiText(s)) << len << " " << at;
      s[at] = '\x7F';
      ASSERT_TRUE(IsAsciiText(s)) << len << " " << at;
      s[at] = 'a';
    }
  }
}

}  // namespace
}  // namespace quarn
