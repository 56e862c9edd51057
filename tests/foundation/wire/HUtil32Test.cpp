/*
 * Runs the text and number helpers over tables of inputs, edge cases included. The splitting
 * routines return the rest of the text and put the word they took into a reference argument; the
 * tables fill it with junk first, so a routine that leaves it untouched is caught.
 */
#include <gtest/gtest.h>

#include "foundation/TextCoding.h"
#include "foundation/files/CsvReader.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {
namespace {

// The divider argument is a set of characters, not a string. Dividers before the word are skipped
// and one behind it is removed, so "  abc  def" leaves " def". A zero byte ends the word but not
// the search for the divider: "ab\0cd,e" leaves "e".
TEST(HUtil32, GetValidStr3) {
  struct Case {
    std::string str, div, dest, rest;
  } cases[] = {
      {"  abc  def", " ", "abc", " def"},
      {"abc", " ", "abc", ""},
      {",,,", ",", "", ""},
      {"", ",", "", ""},
      {"a,b c", ", ", "a", "b c"},
      {"\t x\ty", " \t", "x", "y"},
      {std::string("ab\0cd,e", 7), ",", "ab", "e"},
      {"勇士,传奇", ",", "勇士", "传奇"},
  };
  for (const Case& c : cases) {
    std::string dest = "junk";
    EXPECT_EQ(GetValidStr3(c.str, dest, c.div), c.rest) << c.str;
    EXPECT_EQ(dest, c.dest) << c.str;
  }
  // Too long a text is refused.
  std::string dest;
  // BUF_SIZE + 1 characters in all are refused; BUF_SIZE - 2 are still split.
  EXPECT_EQ(GetValidStr3(std::string(BUF_SIZE - 1, 'a') + " b", dest, " "), "");
  EXPECT_EQ(dest, "");
  EXPECT_EQ(GetValidStr3(std::string(BUF_SIZE - 4, 'a') + " b", dest, " "), "b");
}

TEST(HUtil32, GbkBytesSplitInsideACharacterButUtf8DoesNot) {
  // 81 7C is one GBK character whose second byte is "|".
  std::string gbk("\x81\x7C" "x|y", 5);
  std::string dest;
  EXPECT_EQ(GetValidStr3(gbk, dest, "|"), "x|y");
  EXPECT_EQ(dest, "\x81");  // byte by byte, the character is split
  // Bytes of a multi-byte UTF-8 character are 0x80 or above, so none can equal "|" (0x7C). Convert
  // first, then split.
  std::string utf8 = GbkToUtf8(gbk);
  ASSERT_EQ(utf8.find('|'), utf8.size() - 2);  // only the real divider remains
  EXPECT_EQ(GetValidStr3(utf8, dest, "|"), "y");
  EXPECT_EQ(dest, GbkToUtf8(std::string("\x81\x7C" "x", 3)));
}

// A quoted word may hold spaces and loses its quotes, but the space behind the closing quote stays
// in the rest. Without a closing quote the word runs to the end.
TEST(HUtil32, CaptureAndCap) {
  struct Case {
    std::string str, dest, rest;
  } cases[] = {
      {"  \"a b\" c", "a b", " c"},
      {"\"abc", "abc", ""},
      {"  word rest of it", "word", "rest of it"},
      {"   ", "", ""},
      {"", "", ""},
      {"\"", "\"", ""},
  };
  for (const Case& c : cases) {
    std::string dest = "junk";
    EXPECT_EQ(GetValidStrCap(c.str, dest, " "), c.rest) << c.str;
    EXPECT_EQ(dest, c.dest) << c.str;
  }
  std::string rd;
  EXPECT_EQ(CaptureString("   x", rd), "");
  EXPECT_EQ(rd, "x");
  EXPECT_EQ(CaptureString(" ", rd), "");  // the word ends at that space
  EXPECT_EQ(rd, "");
}

// Without the end mark the result begins at the start mark: "x#abc" gives "#abc". Of a
// two-character end mark only the first character is removed, so "<(a)>b" leaves ">b".
TEST(HUtil32, ArrestStringEx) {
  struct Case {
    std::string src, after, before, arrest, rest;
  } cases[] = {
      {"x#abc!yz", "#", "!", "abc", "yz"},
      {"x#abc", "#", "!", "", "#abc"},
      {"xyz", "#", "!", "", ""},
      {"#", "#", "!", "", "#"},
      {"", "#", "!", "", ""},
      {"<(a)>b", "<(", ")>", "a", ">b"},
      {"#!!", "#", "!", "", "!"},
  };
  for (const Case& c : cases) {
    std::string arrest = "junk";
    EXPECT_EQ(ArrestStringEx(c.src, c.after, c.before, arrest), c.rest) << c.src;
    EXPECT_EQ(arrest, c.arrest) << c.src;
  }
}

// Str_ToInt keeps the low 32 bits of a value that fits in 64: 12345678901 - 3 * 4294967296 =
// -539222987. Beyond 64 bits the default comes back.
TEST(HUtil32, Numbers) {
  struct Case {
    const char* text;
    std::int32_t def, expect;
  } cases[] = {
      {"12345678901", 0, -539222987}, {" 12", 9, 9},   {"12ab", 9, 9},   {"-17", 0, -17},
      {"+5", 0, 5},                   {"0x1F", 0, 31}, {"-0x10", 0, -16}, {"", 3, 3},
      {"-", 3, 3},                    {"a1", 3, 3},    {"99999999999999999999", 4, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(Str_ToInt(c.text, c.def), c.expect) << c.text;
  EXPECT_EQ(Str_ToInt64("12345678901", 0), 12345678901LL);
  EXPECT_EQ(Str_ToInt64("-9223372036854775808", 0), INT64_MIN);
  EXPECT_EQ(Str_ToInt64("9223372036854775808", 1), 1);

  // Empty text passes, so a caller that needs a digit must check for it separately.
  EXPECT_TRUE(IsStringNumber(""));
  EXPECT_TRUE(IsStringNumber("0123"));
  EXPECT_FALSE(IsStringNumber("-1"));
  EXPECT_FALSE(IsStringNumber("１"));  // a full-width digit is not a digit
}

TEST(HUtil32, ComparisonsAndAddresses) {
  // Case is ignored, a count of 0 never matches, and "hum" is too short for 5.
  EXPECT_TRUE(CompareLStr("human1", "HUMAN", 5));
  EXPECT_FALSE(CompareLStr("human1", "HUMAN", 0));
  EXPECT_FALSE(CompareLStr("hum", "HUMAN", 5));
  EXPECT_TRUE(IsVarNumber("Guild(x)"));
  EXPECT_TRUE(IsVarNumber("global1"));
  EXPECT_FALSE(IsVarNumber("GLOBA"));

  struct Case {
    const char* ip;
    bool ok;
  } ips[] = {{"10.0.0.1", true},     {"192.168.1.256", false}, {"1.2.3", false}, {"1.2.3.4.5", false},
             {"1..3.4", false},      {"a.b.c.d", false},       {"255.255.255.255", true},
             {"-1.0.0.0", false},    {"", false}};
  for (const Case& c : ips) EXPECT_EQ(IsIPaddr(c.ip), c.ok) << c.ip;
}

TEST(HUtil32, SmallRoutines) {
  EXPECT_EQ(ReplaceChar("a_b_c", '_', ' '), "a b c");
  EXPECT_EQ(DelStr("xAbCyabcz", "abc"), "xyz");
  EXPECT_EQ(DelStr("abc", ""), "abc");
  EXPECT_EQ(_MIN(-1, 2), -1);
  EXPECT_EQ(_MAX(-1, 2), 2);
  // The low 32 bits of 1 << 40 are zero, so narrowing the argument would give 0 instead of 5.
  EXPECT_EQ(_LMIN(5, 1ULL << 40), 5u);
  EXPECT_EQ(_LMIN(5, 3), 3u);

  std::tm jan31{}, feb1{};
  jan31.tm_year = feb1.tm_year = 126;
  jan31.tm_mon = 0;
  jan31.tm_mday = 31;
  feb1.tm_mon = 1;
  feb1.tm_mday = 1;
  EXPECT_EQ(GetDayCount(feb1, jan31), 0);
  EXPECT_EQ(GetDayCount(jan31, feb1), 0);
  std::tm later = feb1;
  later.tm_year += 1;
  later.tm_mday = 11;
  // A year counts as 360 days and a month as 30: 360 + 30 + (11 - 31) = 370, where the calendar
  // has 376.
  EXPECT_EQ(GetDayCount(later, jan31), 360 + 30 - 20);
}

}  // namespace
}  // namespace quarn
