#include <gtest/gtest.h>

#include "foundation/TextCoding.h"

namespace quarn {
namespace {

TEST(TextCoding, GbkRoundTrip) {
  const std::string utf8 = "勇士abc传奇";
  std::string gbk = Utf8ToGbk(utf8);
  EXPECT_EQ(gbk.size(), 11u);  // 4 Chinese characters of 2 bytes + 3 ASCII
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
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

}  // namespace
}  // namespace quarn
