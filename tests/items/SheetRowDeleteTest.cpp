// A worksheet row deleted in memory: the rows below move up, the used
// rectangle follows, and the sheet writes and reads back as it shows.
#include <gtest/gtest.h>

#include "ItemsTestSupport.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/KRExcel.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::N;
using test::S;

std::vector<std::string> Column0(const TXlsSheet& s) {
  std::vector<std::string> out;
  if (s.Empty()) return out;
  for (int r = 0; r <= s.LastRow() - s.FirstRow(); ++r) out.push_back(s.GetAsString(0, r));
  return out;
}

TEST(SheetRowDelete, RowsMoveUpAndTheRectangleFollows) {
  struct Case {
    int row;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"1", "2", "3"}},         // the first row: the rest start the rectangle
      {2, {"//h", "1", "3"}},       // a middle row
      {3, {"//h", "1", "2"}},       // the last row
      {9, {"//h", "1", "2", "3"}},  // beyond the rows: nothing
      {-1, {"//h", "1", "2", "3"}},
  };
  for (const Case& c : cases) {
    TXlsSheet s = test::MakeSheet({{S("//h")}, {N(1), S("a")}, {N(2), S("b"), N(7)}, {N(3), S("c")}});
    s.DeleteRow(c.row);
    EXPECT_EQ(Column0(s), c.want) << c.row;
  }
  // The cell count and the widest column follow the deleted row.
  TXlsSheet s = test::MakeSheet({{N(1)}, {N(2), S("b"), N(7)}, {N(3)}});
  s.DeleteRow(1);
  EXPECT_EQ(s.CellCount(), 2u);
  EXPECT_EQ(s.LastCol(), 0);
  EXPECT_EQ(s.GetAsString(0, 1), "3");
  s.DeleteRow(0);
  s.DeleteRow(0);
  EXPECT_TRUE(s.Empty());
  // A sheet that starts below row 0: rows count from its first used row.
  TXlsSheet low;
  low.PutNumber(2, 1, 10);
  low.PutNumber(3, 1, 11);
  low.PutNumber(4, 1, 12);
  low.DeleteRow(1);
  EXPECT_EQ(Column0(low), (std::vector<std::string>{"10", "12"}));
}

TEST(SheetRowDelete, WrittenAndReadBack) {
  test::TempDir dir;
  TXlsSheet s = test::MakeSheet({{S("//h")}, {N(1), S("甲")}, {N(2), S("乙")}, {N(3), S("丙")}});
  s.DeleteRow(1);
  std::string err;
  const std::string path = (dir / "t.xls").string();
  ASSERT_TRUE(WriteXlsFile(path, {&s}, err)) << err;
  std::vector<std::unique_ptr<TXlsSheet>> back;
  ASSERT_TRUE(ReadXlsFile(path, back, err)) << err;
  EXPECT_EQ(Column0(*back[0]), (std::vector<std::string>{"//h", "2", "3"}));
  EXPECT_EQ(back[0]->GetAsString(1, 1), "乙");
}

}  // namespace
}  // namespace quarn
