/*
 * Checks the CSV reader through both of its entrances, text passed in directly and a file named in
 * a field, by comparing whole tables. SetTextForCsv or Read fills the reader, and RowsOf then
 * flattens it into nested string vectors for the comparison. Filename has to be set before Read,
 * which takes no argument. The last test leaves the reader aside and covers two free helpers,
 * number parsing and prefix comparison.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/CsvReader.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Also checks that each row's stored column count equals its real number of cells. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
Rows RowsOf(const TCsvReader& r) {
  Rows out;
  for (auto& row : r.Rows()) {
    EXPECT_EQ(row.nColCnt, static_cast<int>(row.ColArray.size()));
    out.push_back(row.ColArray);
  }
  return out;
}

// A last cell exists only when something follows the last comma, so "," gives one empty cell and
// not two, while a quoted empty text is enough to make a row.
TEST(CsvReader, ParsesLinesCellsQuotesAndComments) {
  struct Case {
    const char* text;
    Rows want;
  } cases[] = {
      {"", {}},
      {"//a\r\n\r\n//b\n\n", {}},                          // only comments and blanks
      {"a,,b", {{"a", "", "b"}}},                          // empty middle cell
      {",a", {{"", "a"}}},                                 // empty first cell
      {"a,b,", {{"a", "b"}}},                              // no empty last cell
      {",", {{""}}},
      {"\"\"", {{""}}},
      {"\"a\"\"b\",c", {{"a\"b", "c"}}},                   // doubled quote made single
      {"x,\"a,b\",\"say \"\"hi\"\"\"", {{"x", "a,b", "say \"hi\""}}},
      {"a\rb\r\nc\n\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},    // CR, CR LF, LF; blank line skipped
      {"  ", {{"  "}}},                                    // cells are not trimmed
      {"\"q\r\nr\",1\r\n//c,2", {{"q\r\nr", "1"}, {"//c", "2"}}},  // "//" after the first row is a row
      {"x,\"open", {{"x", "open"}}},                       // unterminated quote runs to the end
      {"ab\"c,d\"e,f", {{"ab\"c,d\"e", "f"}}},             // quoted stretch inside an unquoted cell
  };
  for (auto& c : cases) {
    TCsvReader r;
    r.SetTextForCsv(c.text);
    EXPECT_EQ(RowsOf(r), c.want) << c.text;
    EXPECT_EQ(r.nRowCnt(), static_cast<int>(c.want.size()));
  }
}

TEST(CsvReader, ReadsGbkFixtureWithCrLfInsideQuotes) {
  test::TempDir dir;
  dir.Write("t.csv", test::FixtureFile("table_gbk.csv"));
  TCsvReader r;
  r.Filename = (dir / "t.csv").string();
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(RowsOf(r), (Rows{{"x", "a,b", "say \"hi\""},
                             {"// not a comment any more", "2"},
                             {"multi\r\nline", "tail"},  // LF in the file, CR LF after Read
                             {"", "lead", " 42 ", "名字"}}));
  EXPECT_EQ(r.Filename, (dir / "t.csv").string());
  // The column comes first: {2, 3} is the third cell of the fourth row. Indexes outside the table
  // read as empty text, so a caller cannot tell them from an empty cell.
  struct Cell {
    int col, row;
    const char* s;
  } cells[] = {
      {2, 3, " 42 "}, {1, 1, "2"}, {1, 2, "tail"}, {5, 0, ""}, {-1, 0, ""}, {0, -1, ""}, {0, 4, ""}, {3, 3, "名字"},
  };
  for (auto& c : cells) EXPECT_EQ(r.GetAsString(c.col, c.row), c.s) << c.col << "," << c.row;
}

TEST(CsvReader, ReadKeepsTableOnMissingFileAndDecodesMarks) {
  test::TempDir dir;
  TCsvReader r;
  r.SetTextForCsv("a,b");
  r.Filename = (dir / "none.csv").string();
  EXPECT_FALSE(r.Read());
  EXPECT_EQ(RowsOf(r), (Rows{{"a", "b"}}));
  // UTF-8 and UTF-16 (both byte orders) marks select their encodings.
  dir.Write("u8.csv", "\xEF\xBB\xBF勇,1\n");
  // The length is passed because UTF-16 text holds zero bytes, at which a plain C string would
  // end. Bytes 07 52 are U+5207 with the low byte first; the next file holds 52 07.
  dir.Write("le.csv", std::string("\xFF\xFE\x07\x52,\x00" "1\x00\n\x00", 10));
  dir.Write("be.csv", std::string("\xFE\xFF\x52\x07\x00,\x00" "1\x00\n", 10));
  for (auto [file, first] : {std::pair{"u8.csv", "勇"}, std::pair{"le.csv", "切"}, std::pair{"be.csv", "切"}}) {
    r.Filename = (dir / file).string();
    ASSERT_TRUE(r.Read()) << file;
    EXPECT_EQ(RowsOf(r), (Rows{{first, "1"}})) << file;
  }
}

TEST(CsvReader, ClearEmptiesTheTable) {
  TCsvReader r;
  r.SetTextForCsv("a,b,c\r\nd");
  EXPECT_EQ(RowsOf(r), (Rows{{"a", "b", "c"}, {"d"}}));
  // The file name goes too, so it must be set again before another Read.
  r.Clear();
  EXPECT_EQ(r.nRowCnt(), 0);
  EXPECT_TRUE(r.Filename.empty());
}

TEST(CsvReader, NumberTextsAndPrefixCompare) {
  struct Num {
    const char* s;
    bool ok;
    int v;
  } nums[] = {
      {"42", true, 42},       {"-5", true, -5},          {"+3", true, 3},
      {"$1F", true, 31},      {"0x10", true, 16},        {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},            {"2147483648", false, 0},
      {"4x", false, 0},       {"", false, 0},            {"-", false, 0},
      {"1 2", false, 0},
  };
  for (auto& n : nums) {
    std::int32_t v = 0;
    EXPECT_EQ(TryStrToInt32(n.s, v), n.ok) << n.s;
    if (n.ok) {
      EXPECT_EQ(v, n.v) << n.s;
    }
  }
  // n counts characters, not bytes: the last pair shares its first UTF-8 byte, E6, yet differs at
  // n = 1. Both texts must hold n characters, and n = 0 is false even for equal texts.
  struct Cmp {
    const char* a;
    const char* b;
    int n;
    bool want;
  } cmps[] = {
      {"abcdef", "ABCxyz", 3, true}, {"abcdef", "ABCxyz", 4, false}, {"ab", "abc", 3, false},
      {"ab", "ab", 0, false},        {"战士a", "战士A", 3, true},      {"战", "戰", 1, false},
  };
  for (auto& c : cmps) EXPECT_EQ(CompareLStr(c.a, c.b, c.n), c.want) << c.a << " " << c.b << " " << c.n;
}

}  // namespace
}  // namespace quarn
