// The drop-set sheet: the start-up load and reload group 17 read
// Data/cfg_dropset.xls into the process's drop sets; a missing or unreadable
// sheet keeps the sets in use, a repeated item index stops after the rows
// before it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../../items/ItemsTestSupport.h"
#include "engine/drops/DropSets.h"
#include "engine/startup/ServiceParts.h"
#include "script/loaders/FrmDB.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

using test::Cells;
using test::N;
using test::S;

// Loads drop-set workbooks written into the test environment's data folder and checks what reaches
// the drop-set manager. The loader gets empty links and finds its target through the process-wide
// pointer, so SetUp installs the fixture's own manager and TearDown clears it before that member
// is destroyed. Each test writes the sheet, calls RunLoad or ReloadExcle(17), then reads the
// result back from the same manager.
struct DropSetLoaderFixture : ::testing::Test {
  test::FakeClock clock;
  test::TItemsEnv env;
  TFrmDB db{TFrmDBLinks{}};
  TDropSetMgr sets{TDropSetMgr::TLinks{[]() -> IKeyValueStore* { return nullptr; }, [] { return 1; }}};
  void SetUp() override { SetDropSetMgr(&sets); }
  void TearDown() override { SetDropSetMgr(nullptr); }
  std::filesystem::path File() const { return env.Data() / "cfg_dropset.xls"; }
  void WriteSheet(const std::vector<test::TRowValues>& rows) { test::WriteSheetFile(File(), rows); }
  bool Has(std::int32_t idx) {
    TDropSet s;
    return sets.GetDropSet(idx, s);
  }
};

TEST_F(DropSetLoaderFixture, RowsUpToTheFirstBlankFirstCell) {
  const std::string longName(40, 'n');
  // Row 0 and row 3 start with // and load nothing, yet they count as rows. Row 5 has a blank
  // first cell and ends the sheet, so 10, 11 and 30 are stored, 40 is never reached and the load
  // answers 5.
  WriteSheet({Cells({{0, S("//idx")}, {1, S("name")}, {2, S("group")}, {3, S("minutes")}}),
              Cells({{0, N(10)}, {1, S("木剑")}, {2, N(1)}, {3, N(60)}}),
              Cells({{0, N(11)}, {1, S(longName)}, {2, N(1)}, {3, N(60)}}),
              Cells({{0, S("//20")}, {1, S("off")}, {2, N(2)}, {3, N(5)}}),
              Cells({{0, N(30)}, {1, S("x")}, {2, N(2)}}),
              Cells({{1, S("no index")}, {2, N(3)}}),
              Cells({{0, N(40)}, {1, S("after the end")}, {2, N(3)}, {3, N(5)}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadDropSet), 5);  // the row that ended the sheet
  EXPECT_EQ(sets.Count(), 3);
  TDropSet s;
  ASSERT_TRUE(sets.GetDropSet(10, s));
  EXPECT_EQ(s.sName, "木剑");
  EXPECT_EQ(s.nGroupID, 1);
  EXPECT_EQ(s.nGroup, 60);
  ASSERT_TRUE(sets.GetDropSet(11, s));
  // The 40-letter name is cut to 32; the row itself is still accepted.
  EXPECT_EQ(s.sName, std::string(32, 'n'));
  ASSERT_TRUE(sets.GetDropSet(30, s));
  EXPECT_EQ(s.nGroup, 0);  // a blank period
  EXPECT_FALSE(Has(20));
  EXPECT_FALSE(Has(40));
}

TEST_F(DropSetLoaderFixture, ReloadReplacesTheSetsAndFailuresKeepThem) {
  WriteSheet({Cells({{0, N(10)}, {2, N(1)}, {3, N(60)}}), Cells({{0, N(11)}, {2, N(1)}, {3, N(60)}})});
  ASSERT_EQ(db.RunLoad(TLoadId::LoadDropSet), 2);
  clock.Advance(1000);
  // Items 10 and 11 share group 1, so a drop of 10 also blocks 11 for the group's period.
  sets.SetDropSet(10);
  EXPECT_FALSE(sets.CanDrop(11));

  WriteSheet({Cells({{0, N(11)}, {2, N(1)}, {3, N(60)}}), Cells({{0, N(12)}, {2, N(2)}})});
  EXPECT_EQ(db.ReloadExcle(17), 2);
  EXPECT_FALSE(Has(10));
  EXPECT_FALSE(sets.CanDrop(11));  // the group's time outlives the reload
  // Group 2 has had no drop and its row gives no period, so 12 is free at once.
  EXPECT_TRUE(sets.CanDrop(12));

  std::filesystem::remove(File());
  EXPECT_EQ(db.ReloadExcle(17), -1);
  // The start-up path and the reload path both answer -1 for a missing sheet.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadDropSet), -1);
  { std::ofstream(File()) << "not a workbook"; }
  {
    test::CaptureLog log;
    EXPECT_EQ(db.ReloadExcle(17), -1);
    EXPECT_TRUE(log.Contains("LoadDropSet") || log.Contains("ReloadExcle(17)"));
  }
  // The sets are still the two from the last good reload, after a missing and then an unreadable
  // file.
  EXPECT_EQ(sets.Count(), 2);
  EXPECT_TRUE(Has(11));
  EXPECT_TRUE(Has(12));
}

TEST_F(DropSetLoaderFixture, ARepeatedIndexEndsTheLoadAfterTheRowsBeforeIt) {
  WriteSheet({Cells({{0, N(1)}, {2, N(1)}}), Cells({{0, N(2)}, {2, N(1)}}), Cells({{0, N(1)}, {2, N(2)}}),
              Cells({{0, N(3)}, {2, N(1)}})});
  test::CaptureLog log;
  // The third row repeats index 1. The answer is -1, but rows 1 and 2 are already in the manager,
  // so here a failed load does change the sets.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadDropSet), -1);
  EXPECT_TRUE(log.Contains("Key重复"));
  EXPECT_EQ(sets.Count(), 2);
  EXPECT_TRUE(Has(1));
  EXPECT_TRUE(Has(2));
  EXPECT_FALSE(Has(3));
}

TEST_F(DropSetLoaderFixture, WithoutTheManagerTheLoadFails) {
  // The sheet below is valid, which leaves the absent manager as the only cause of the -1.
  SetDropSetMgr(nullptr);
  WriteSheet({Cells({{0, N(1)}, {2, N(1)}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadDropSet), -1);
}

TEST_F(DropSetLoaderFixture, TheSampleWorldsSheetLoads) {
  std::filesystem::copy_file(test::SourceDir() / "sample/Envir/Data/cfg_dropset.xls", File());
  EXPECT_GT(db.RunLoad(TLoadId::LoadDropSet), 0);
  EXPECT_GT(sets.Count(), 0);
}

}  // namespace
}  // namespace quarn
