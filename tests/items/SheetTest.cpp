// The workbook wrapper and the writer: cells read back through FreeXL as
// written, the conversion rules, used-rectangle addressing, failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ItemsTestSupport.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/KRExcel.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::TRowValues;

// Three shapes go through one file: a dense sheet from A1, one whose two cells lie far apart, and
// one with no cells at all. The scan covers rows 0 to 10 and columns 0 to 200 so that it reaches
// the cell at row 10, column 200, and also shows that no stray cells appear between.
TEST(SheetWriter, EverySheetReadsBackWithTheSameCells) {
  test::TItemsEnv env;
  TXlsSheet a = test::MakeSheet({{1.0, std::string("名字"), std::monostate{}, -2.5},
                                 {std::string(""), 1e300, std::string("x|y#z")}},
                                "第一");
  TXlsSheet b("Two");
  b.PutText(4, 3, "偏移");
  b.PutNumber(10, 200, 42);
  TXlsSheet c("Empty");
  std::string path = (env.Data() / "rt.xls").string();
  std::string err;
  ASSERT_TRUE(WriteXlsFile(path, {&a, &b, &c}, err)) << err;

  std::vector<std::unique_ptr<TXlsSheet>> back;
  ASSERT_TRUE(ReadXlsFile(path, back, err)) << err;
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0]->Name(), "第一");
  EXPECT_EQ(back[1]->Name(), "Two");
  const TXlsSheet* orig[3] = {&a, &b, &c};
  for (int s = 0; s < 3; ++s) {
    for (int r = 0; r <= 10; ++r)
      for (int col = 0; col <= 200; ++col) {
        // CellAt takes the row first and counts from the sheet's own A1. GetAsString takes the
        // column first and counts from the used rectangle, so for the second sheet, which starts
        // at row 4, column 3, the two would name different cells.
        const auto* x = orig[s]->CellAt(r, col);
        const auto* y = back[s]->CellAt(r, col);
        // An empty text is written as a blank cell.
        if (x && x->kind == TXlsSheet::TKind::Text && orig[s]->TextOf(*x).empty()) {
          // The relative address equals the absolute one here because the only empty text is in
          // the first sheet, which starts at A1.
          EXPECT_EQ(back[s]->GetAsString(col, r), "");
          continue;
        }
        // A cell must be present on both sides or on neither. The assert ends the test on a
        // mismatch, so y is never dereferenced as null below.
        ASSERT_EQ(x == nullptr, y == nullptr) << s << ":" << r << "," << col;
        if (!x) continue;
        ASSERT_EQ(static_cast<int>(x->kind), static_cast<int>(y->kind));
        if (x->kind == TXlsSheet::TKind::Number)
          EXPECT_EQ(x->num, y->num);
        else
          EXPECT_EQ(orig[s]->TextOf(*x), back[s]->TextOf(*y));
      }
  }
}

TEST(SheetWriter, ManyLongTextsCrossRecordBoundaries) {
  test::TItemsEnv env;
  TXlsSheet a;
  std::string longText;
  // Each group of three characters takes 1 + 3 + 3 = 7 bytes. The 5000 characters need 10000 bytes
  // as UTF-16, more than the 8224 data bytes a BIFF8 record may hold, so this text alone has to be
  // split.
  for (int i = 0; i < 5000; ++i) longText += (i % 3) ? "汉" : "a";
  for (int r = 0; r < 3000; ++r) {
    a.PutText(r, 0, "行" + std::to_string(r) + longText.substr(0, static_cast<std::size_t>(r % 700)));
    a.PutNumber(r, 1, r * 1.5);
  }
  a.PutText(3000, 2, longText);
  std::string path = (env.Data() / "big.xls").string();
  std::string err;
  ASSERT_TRUE(WriteXlsFile(path, {&a}, err)) << err;
  std::vector<std::unique_ptr<TXlsSheet>> back;
  ASSERT_TRUE(ReadXlsFile(path, back, err)) << err;
  ASSERT_EQ(back.size(), 1u);
  // The step of 7 matters: substr cuts by bytes, and r % 700 is then a multiple of 7, so a sampled
  // text ends on a whole group. Row 2, for one, ends inside a three-byte character and is not
  // compared.
  for (int r = 0; r < 3000; r += 7) {
    EXPECT_EQ(back[0]->GetAsString(0, r), a.GetAsString(0, r)) << r;
    EXPECT_EQ(back[0]->GetAsFloat(1, r), r * 1.5);
  }
  EXPECT_EQ(back[0]->GetAsString(2, 3000), longText);
}

TEST(SheetWriter, AHeldSheetIsTheOneReadBackOnlyForPlainTexts) {
  const struct {
    std::string text;
    bool held;
  } cases[] = {
      {"plain", true},
      {"火焰 术", true},
      {" lead and trail \t", true},
      {"line\r\nbreak", true},
      {"😀 outside the basic plane", true},
      {std::string(8192, 'x'), true},
      {"", false},                        // written blank
      {std::string(8193, 'x'), false},    // longer texts may not read back whole
      {std::string("a\0b", 3), false},    // NUL
      {"bad \xff byte", false},
      {"over\xc0\x80long", false},
      {"lone \xed\xa0\x80 surrogate", false},
      {"cut \xe7\x81", false},
  };
  // The last four refused texts are malformed UTF-8: FF starts no sequence, C0 80 is an overlong
  // NUL, ED A0 80 encodes the surrogate D800, and E7 81 lacks its third byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    TXlsSheet s;
    // The number pins the used rectangle to A1, so the text in column 1 is read back at relative
    // address (1, 0).
    s.PutNumber(0, 0, 1);
    s.PutText(0, 1, c.text);
    EXPECT_EQ(SheetReadsBackAsHeld(s), c.held);
    if (!c.held) continue;
    test::TempDir dir;
    const std::string path = (dir.path() / "held.xls").string();
    std::string err;
    ASSERT_TRUE(WriteXlsFile(path, {&s}, err)) << err;
    std::vector<std::unique_ptr<TXlsSheet>> back;
    ASSERT_TRUE(ReadXlsFile(path, back, err)) << err;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->Name(), s.Name());
    EXPECT_EQ(back[0]->GetAsString(1, 0), c.text);
    // Equal streams are a stronger check than equal cells: a sheet that was held and one that was
    // read must be interchangeable as input to the writer.
    EXPECT_EQ(BuildBiff8Workbook({back[0].get()}), BuildBiff8Workbook({&s}));
  }
  TXlsSheet named(std::string(32, 'n'));  // a name longer than the format keeps
  EXPECT_FALSE(SheetReadsBackAsHeld(named));
  // With no cells, the name alone decides: 31 characters pass and 32 do not.
  EXPECT_TRUE(SheetReadsBackAsHeld(TXlsSheet(std::string(31, 'n'))));
}

TEST(SheetWriter, LargeStreamNeedsExtraFatSectors) {
  // More than 109 FAT sectors (about 7 MB) exercises the DIFAT chain.
  test::TItemsEnv env;
  TXlsSheet a;
  for (int r = 0; r < 60000; ++r)
    for (int c = 0; c < 10; ++c) a.PutNumber(r, c, r * 10 + c);
  std::string path = (env.Data() / "huge.xls").string();
  std::string err;
  ASSERT_TRUE(WriteXlsFile(path, {&a}, err)) << err;
  // A 512-byte FAT sector holds 128 entries of four bytes, each for one 512-byte sector, and the
  // header lists only the first 109 FAT sectors. A file above 7143424 bytes therefore needs the
  // chain.
  EXPECT_GT(std::filesystem::file_size(path), 109u * 128u * 512u);
  std::vector<std::unique_ptr<TXlsSheet>> back;
  ASSERT_TRUE(ReadXlsFile(path, back, err)) << err;
  EXPECT_EQ(back[0]->GetAsInteger(9, 59999), 599999);
  EXPECT_EQ(back[0]->LastRow(), 59999);
}

TEST(SheetWriter, TheFileIsTheCompoundFileOfTheStream) {
  // Written in parts, the file is byte for byte the one-buffer form: a
  // padded small stream, several sheets, and a stream with a DIFAT chain.
  TXlsSheet tiny("Tiny");
  tiny.PutText(0, 0, "x");
  TXlsSheet second("二");
  second.PutNumber(3, 2, 1.5);
  TXlsSheet huge;
  for (int r = 0; r < 60000; ++r)
    for (int c = 0; c < 10; ++c) huge.PutNumber(r, c, r * 10 + c);
  const std::vector<std::vector<const TXlsSheet*>> books = {{&tiny}, {&tiny, &second}, {&huge, &tiny}};
  test::TempDir dir;
  for (std::size_t i = 0; i < books.size(); ++i) {
    const std::string path = (dir.path() / ("b" + std::to_string(i) + ".xls")).string();
    std::string err;
    ASSERT_TRUE(WriteXlsFile(path, books[i], err)) << err;
    // The comparison sits inside EXPECT_TRUE so that a mismatch does not print megabytes of binary
    // data.
    EXPECT_TRUE(dir.Read("b" + std::to_string(i) + ".xls") == BuildCompoundFile(BuildBiff8Workbook(books[i]))) << i;
  }
}

TEST(SheetCells, ConversionTable) {
  // Row 0 holds a header cell, so the used rectangle starts at A1.
  TXlsSheet s = test::MakeSheet({{std::string("hdr")}, {std::monostate{}, std::string("12"), 12.0, std::string("12.9"), std::string("-0.5"),
                                  std::string("-3.7"), std::string("1e3"), std::string("abc"), 12.5,
                                  std::string(" 7 "), std::string("0x10"), 5e9}});
  // Text converts to an integer by truncation toward zero, so "-3.7" gives -3. Text that is no
  // decimal number gives 0, and a missing cell reports the string type. 5e9 keeps its low 32 bits
  // as an int32, 705032704, but is whole as an int64.
  struct TCase {
    int col;
    const char* text;
    std::int32_t i32;
    std::int64_t i64;
    double f;
    TXLSCellType type;
  } cases[] = {
      {0, "", 0, 0, 0, xctString},        {1, "12", 12, 12, 12, xctString},
      {2, "12", 12, 12, 12, xctFloat},    {3, "12.9", 12, 12, 12.9, xctString},
      {4, "-0.5", 0, 0, -0.5, xctString}, {5, "-3.7", -3, -3, -3.7, xctString},
      {6, "1e3", 1000, 1000, 1000, xctString}, {7, "abc", 0, 0, 0, xctString},
      {8, "12.5", 12, 12, 12.5, xctFloat}, {9, " 7 ", 7, 7, 7, xctString},
      {10, "0x10", 0, 0, 0, xctString},
      {11, "5000000000", static_cast<std::int32_t>(5000000000LL & 0xFFFFFFFF), 5000000000LL, 5e9, xctFloat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(s.GetAsString(c.col, 1), c.text);
    EXPECT_EQ(s.GetAsInteger(c.col, 1), c.i32);
    EXPECT_EQ(s.GetAsInt64(c.col, 1), c.i64);
    EXPECT_DOUBLE_EQ(s.GetAsFloat(c.col, 1), c.f);
    EXPECT_EQ(s.GetCellType(c.col, 1), c.type);
  }
  // Outside the used rectangle and outside the sheet: blank.
  EXPECT_EQ(s.GetAsString(100, 100), "");
  EXPECT_EQ(s.GetAsInteger(-1, 0), 0);
}

TEST(SheetCells, WholeNumbersFormatAsTheirDigits) {
  // The general format of whole numbers at the edges of the integer path:
  // signs, negative zero, the last value below 10^15 and the first above.
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {10001.0, "10001"},
      {-2147483648.0, "-2147483648"},
      {3000000000.0, "3000000000"},
      {999999999999999.0, "999999999999999"},
      {-999999999999999.0, "-999999999999999"},
      {1e15, "1E+15"},
      {-1e15, "-1E+15"},
      {0.5, "0.5"},
      {-3.25, "-3.25"},
  };
  // 3000000000 does not fit in 32 bits, so the integer path has to be wider than int. From 10^15
  // on, the exponent form takes over.
  for (const auto& c : cases) EXPECT_EQ(TXlsSheet::FormatNumber(c.v), c.text) << c.v;
}

// The input comes from xlwt, so the reader is tested on a file that this writer did not make.
TEST(SheetCells, UsedRectangleOffsetsTheAddressing) {
  test::TItemsEnv env;
  // A table that starts at sheet row 4, column 2.
  ASSERT_TRUE(test::RunXlwt("b = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet(u'表')\n"
                            "s.write(4, 2, u'首')\ns.write(6, 3, 5)\n"
                            "b.save(r'" + (env.Data() / "off.xls").string() + "')\n"));
  TKRExcel x;
  x.Filename = (env.Data() / "off.xls").string();
  ASSERT_TRUE(x.Read());
  TXlsSheet& s = x.Sheets(0);
  EXPECT_EQ(s.GetAsString(0, 0), "首");
  // Column 1, row 2 of the rectangle is sheet row 4 + 2 = 6, column 2 + 1 = 3. LastRow and LastCol
  // below stay absolute.
  EXPECT_EQ(s.GetAsInteger(1, 2), 5);
  EXPECT_EQ(s.LastRow(), 6);
  EXPECT_EQ(s.LastCol(), 3);
  // A write lands at the same relative address and is saved.
  s.SetAsString(1, 1, "新");
  ASSERT_EQ(x.Save(), 1);
  // A second object reads the file, so the value cannot come from the memory of the first.
  TKRExcel y;
  y.Filename = x.Filename;
  ASSERT_TRUE(y.Read());
  EXPECT_EQ(y.Sheets(0).GetAsString(1, 1), "新");
  EXPECT_EQ(y.Sheets(0).CellAt(5, 3) != nullptr, true);
}

TEST(SheetCells, EmptySheetIsA1) {
  TXlsSheet s;
  EXPECT_EQ(s.LastRow(), 0);
  EXPECT_EQ(s.LastCol(), 0);
  // With no cells yet, the address counts from A1 and lands on row 3, column 2. That cell then
  // becomes the origin, so the same arguments would next name another cell.
  s.SetAsInteger(2, 3, 9);
  // The only cell is now the used rectangle's first cell.
  EXPECT_EQ(s.GetAsInteger(0, 0), 9);
  EXPECT_EQ(s.LastRow(), 3);
  EXPECT_EQ(s.LastCol(), 2);
  // A write past the last row throws, whereas a read outside the sheet just gives a blank.
  EXPECT_THROW(s.SetAsInteger(0, kXlsMaxRows, 1), std::out_of_range);
}

TEST(Workbook, MissingOrCorruptFileLeavesItEmpty) {
  test::TItemsEnv env;
  TKRExcel x;
  x.Filename = (env.Data() / "a.xls").string();
  test::WriteSheetFile(x.Filename, {{std::string("key"), 1.0}});
  ASSERT_TRUE(x.Read());
  EXPECT_EQ(x.GetAsString(0, 0), "key");
  // Clear empties; a missing file does not bring the old contents back.
  x.Clear();
  x.Filename = (env.Data() / "missing.xls").string();
  EXPECT_FALSE(x.Read());
  EXPECT_EQ(x.GetAsString(0, 0), "");
  // Garbage and a truncated workbook.
  std::string good;
  {
    std::ifstream in(env.Data() / "a.xls", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The cuts leave an empty file, part of the 512-byte compound file header, the header alone, and
  // half of the workbook.
  for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{512}, good.size() / 2}) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // Read, and each round replaces the earlier file.
    std::ofstream(env.Data() / "bad.xls", std::ios::binary).write(good.data(), static_cast<std::streamsize>(cut));
    x.Filename = (env.Data() / "bad.xls").string();
    EXPECT_FALSE(x.Read()) << cut;
    EXPECT_EQ(x.SheetCount(), 0);
    // Sheets(0) must stay usable with a sheet count of 0 and read as blank.
    EXPECT_EQ(x.Sheets(0).GetAsString(0, 0), "");
  }
}

TEST(Workbook, RowProtocol) {
  TXlsSheet s = test::MakeSheet({{std::string("Idx")}, {std::string("//x")}, {1.0}, {std::string(" ")}, {2.0}});
  std::vector<int> rows;
  // The header at row 0 is passed to the callback too, so a caller has to skip it itself. Row 1 is
  // left out for its leading "//". The blank first cell at row 3 ends the scan and is the returned
  // row, so the 2.0 below it is never reached.
  int end = ScanTableRows(s, [&](int r) { rows.push_back(r); });
  EXPECT_EQ(rows, (std::vector<int>{0, 2}));
  EXPECT_EQ(end, 3);
}

}  // namespace
}  // namespace quarn
