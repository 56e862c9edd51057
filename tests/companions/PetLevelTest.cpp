// The pet level table: rows read from a real cfg_petlevel.xls (written with
// xlwt) by the data loader, the lookup with its fall-back to table 0, and
// the level formulas.
#include <fstream>

#include <gtest/gtest.h>

#include "companions/pet/PetLevel.h"
#include "config/ConfigStore.h"
#include "items/ItemsTestSupport.h"
#include "script/loaders/FrmDB.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class PetLevelTableTest : public ::testing::Test {
 protected:
  // Writes the sheet: each row a list of (column, text) cells.
  void WritePetSheet(const std::vector<std::vector<std::pair<int, std::string>>>& rows) {
    std::filesystem::create_directories(env.Data());
    std::string py = "import xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('Sheet1')\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (const auto& [c, v] : rows[r])
        py += "ws.write(" + std::to_string(r) + ", " + std::to_string(c) + ", u'" + v + "')\n";
    py += "wb.save(r'" + (env.Data() / "cfg_petlevel.xls").string() + "')\n";
    ASSERT_TRUE(RunXlwt(py));
  }
  TItemsEnv env;
  TFrmDB db{TFrmDBLinks{}};
  TPetLevelManager table;
};

TEST_F(PetLevelTableTest, LoaderRowsEndSortedWithTheirRangeRules) {
  WritePetSheet({
      {{0, "//rows"}, {1, "7"}, {3, "1#99"}},  // a comment row
      {{0, "a"}, {1, "7"}, {3, "10#19"}, {4, "L*2"}, {5, "5#L"}, {6, ""}, {7, "301"}, {8, "700"}, {9, "800"}},
      {{0, "b"}, {1, "7"}, {3, "1#9"}, {4, "L"}},
      {{0, "c"}, {1, "8"}, {3, "5#3"}, {4, "53"}},   // last below first: covers 5 only
      {{0, "d"}, {1, "9"}, {3, "abc#2"}, {4, "12"}}, // not a number: from 1 to 2
      {{0, "e"}, {1, "10"}, {3, "4"}, {4, "44"}},    // one number: that level only
      {{0, "f"}, {1, "0"}, {3, "1#50"}, {4, "100"}},
      {{0, " "}, {1, "11"}, {3, "1#50"}},            // an empty control cell ends the sheet
      {{0, "g"}, {1, "11"}, {3, "1#50"}},
  });
  EXPECT_EQ(db.LoadPetLevelInfo(&table), 7);
  EXPECT_EQ(table.KindCount(), 5u);  // 7, 8, 9, 10 and 0
  // (10-19) was added before (1-9): the order is by first level.
  const TPetLevelRecord* low = table.GetPetLevel(7, 1);
  const TPetLevelRecord* high = table.GetPetLevel(7, 19);
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(low->sExp, "L");
  EXPECT_EQ(high->sExp, "L*2");
  EXPECT_EQ(high->sAttr, "5#L");
  EXPECT_EQ(high->nAppr, 301);
  EXPECT_EQ(high->nMoveCD, 700);
  EXPECT_EQ(high->nHitCD, 800);
  struct Case {
    int mon, level;
    const char* exp;  // nullptr: no row
  };
  const Case cases[] = {
      {8, 5, "53"},   {8, 4, nullptr}, {8, 3, nullptr},  // "5#3"
      {9, 1, "12"},   {9, 2, "12"},    {9, 3, nullptr},  // "abc#2"
      {10, 4, "44"},  {10, 5, nullptr},                  // "4"
      {7, 20, nullptr},                                  // own rows end at 19: no fall-back to table 0
      {42, 20, "100"}, {42, 51, nullptr},                // a kind without rows uses table 0
      {11, 1, "100"},                                    // after the end of the sheet: never read
  };
  for (const Case& c : cases) {
    const TPetLevelRecord* r = table.GetPetLevel(c.mon, c.level);
    if (!c.exp) {
      EXPECT_EQ(r, nullptr) << c.mon << " at " << c.level;
    } else {
      ASSERT_NE(r, nullptr) << c.mon << " at " << c.level;
      EXPECT_EQ(r->sExp, c.exp) << c.mon << " at " << c.level;
    }
  }
}

TEST_F(PetLevelTableTest, MissingSheetLeavesTheTableEmpty) {
  EXPECT_EQ(db.LoadPetLevelInfo(&table), 0);
  EXPECT_EQ(table.KindCount(), 0u);
  EXPECT_EQ(table.GetPetLevel(1, 1), nullptr);
}

TEST(PetLevelRowsTest, OverlappingRowsFirstInListWinsAndEqualStartsKeepTheirOrder) {
  TPetLevelManager t;
  auto row = [](int l1, int l2, const char* exp) {
    auto r = std::make_unique<TPetLevelRecord>();
    r->nMonIdx = 3;
    r->nLevel1 = l1;
    r->nLevel2 = l2;
    r->sExp = exp;
    return r;
  };
  t.AddPetLevel(row(5, 30, "wide"));
  t.AddPetLevel(row(5, 6, "second of 5"));
  t.AddPetLevel(row(1, 10, "first"));
  EXPECT_EQ(t.GetPetLevel(3, 7)->sExp, "first");  // starts at 1: before both of 5
  EXPECT_EQ(t.GetPetLevel(3, 20)->sExp, "wide");
  t.Clear();
  EXPECT_EQ(t.GetPetLevel(3, 7), nullptr);
  EXPECT_TRUE(t.UpdatePetEggAttr(nullptr, 5, 1, 100));
}

TEST(PetFormulaTest, Cases) {
  CaptureLog log;  // the evaluator logs the texts that do not evaluate
  struct Case {
    const char* f;
    int level, relevel;
    std::int64_t want;
  };
  const Case cases[] = {
      {"L*L*100+R*500", 3, 1, 1400},
      {"7/2", 1, 0, 3},
      {"-7/2", 1, 0, -3},  // toward zero
      {"l*100", 3, 0, 0},  // lower case names nothing
      {"r+1", 3, 0, 0},
      {"L/0", 3, 0, 0},
      {"(L+1", 3, 0, 0},
      {"", 3, 0, 0},
      {"L%R", 7, 4, 3},
      {"LR", 1, 2, 12},  // every L, then every R, replaced as text
      {"3000000000*4", 1, 0, 12000000000LL},
  };
  for (const Case& c : cases) EXPECT_EQ(FormulationResult(c.f, c.level, c.relevel), c.want) << c.f;
}

}  // namespace
}  // namespace quarn::test
