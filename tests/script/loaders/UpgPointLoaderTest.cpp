// The attribute-point table: the start-up load and reload group 18 read
// Data/cfg_yxjiadian.xls into the player's table with its client copy; a
// missing or unreadable sheet keeps the table and the copy in use, and a
// replaced table stays whole until the delayed release.
#include <gtest/gtest.h>

#include <fstream>

#include "../../items/ItemsTestSupport.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/globals/DelayFree.h"
#include "items/client/ClientConfig.h"
#include "items/sheet/KRExcel.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "script/loaders/FrmDB.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

using test::Cells;
using test::N;
using test::S;

// Each test gets its own fake clock, temporary data directory and loader, while the table manager
// and the delayed-release list are globals that have to be made and dropped around it.
struct UpgPointFixture : ::testing::Test {
  test::FakeClock clock;
  test::TItemsEnv env;
  TFrmDB db{TFrmDBLinks{}};
  // The release list exists before the manager and outlives it in TearDown, because a reload hands
  // the replaced table to that list.
  void SetUp() override {
    CreateDelayFreeList();
    CreateUpgPointMgr();
  }
  void TearDown() override {
    FreeUpgPointMgr();
    DestroyDelayFreeList();
  }
  void WriteSheet(const std::vector<test::TRowValues>& rows) {
    test::WriteSheetFile(env.Data() / kUpgPointFile, rows);
  }
  // Hashes the file as it lies on disk at the moment of the call, so it matches a published
  // version only when called after the load and before the sheet is written again.
  std::string Digest() const { return FileMd5Hex((env.Data() / kUpgPointFile).string()); }
};

TEST_F(UpgPointFixture, StartLoadReadsRowsAndPublishesTheCopy) {
  WriteSheet({Cells({{0, S("//等级")}, {1, S("点数")}}), Cells({{0, N(10)}, {1, N(2)}, {2, S("HP#5")}}),
              Cells({{0, N(20)}, {2, S("AC")}}), Cells({{0, S("x")}, {1, N(1.5)}}), Cells({{1, N(9)}}),
              Cells({{0, N(99)}})});
  // The count includes the "//" heading row, which is not stored: heading, 10, 20 and x make 4,
  // while the table holds 3 rows. The row with 99 is never reached.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadUpgPoint), 4);  // ends at the row whose column 0 is blank
  const TUpgPointMgr::TTable& t = UpgPointMgr()->Rows();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], (TUpgPointMgr::TRow{"10", "2", "HP#5"}));
  EXPECT_EQ(t[1], (TUpgPointMgr::TRow{"20", "", "AC"}));
  EXPECT_EQ(t[2], (TUpgPointMgr::TRow{"x", "1.5", ""}));
  EXPECT_EQ(g_ClientConfig.GetValue("CFG_YXJIADIAN"), Digest());
  // A blank cell is an empty string in the table but has no key in the copy, so row 20 lacks "1".
  // Whole numbers go out bare (10), a fraction goes out as text ("1.5").
  EXPECT_EQ(g_ClientConfigValue.GetValue(kUpgPointLabel),
            R"({"LableName":"cfg_yxjiadian","Ver":")" + Digest() +
                R"(","Value":[{"0":10,"1":2,"2":"HP#5"},{"0":20,"2":"AC"},{"0":"x","1":"1.5"}]})");
}

TEST_F(UpgPointFixture, EmptySheetGivesAnEmptyTableWithItsVersion) {
  // The first row already has a blank column 0, so reading ends before the 5. That is a successful
  // load of nothing: it returns 0, not -1, and still publishes a version.
  WriteSheet({Cells({{1, S("no mark in column 0")}}), Cells({{0, N(5)}})});
  EXPECT_EQ(db.ReloadExcle(18), 0);
  EXPECT_EQ(UpgPointMgr()->Count(), 0u);
  EXPECT_EQ(g_ClientConfigValue.GetValue(kUpgPointLabel),
            R"({"LableName":"cfg_yxjiadian","Ver":")" + Digest() + R"(","Value":[]})");
}

TEST_F(UpgPointFixture, FailedReloadsKeepTheTableAndTheCopy) {
  WriteSheet({Cells({{0, N(1)}, {1, N(3)}})});
  ASSERT_EQ(db.ReloadExcle(18), 1);
  const std::string copy = g_ClientConfigValue.GetValue(kUpgPointLabel);
  const std::string ver = g_ClientConfig.GetValue(kUpgPointLabel);

  std::filesystem::remove(env.Data() / kUpgPointFile);
  EXPECT_EQ(db.ReloadExcle(18), -1);
  { std::ofstream(env.Data() / kUpgPointFile) << "not a workbook"; }
  // The stream above is a temporary, so the text is flushed and the file closed before this load
  // opens it. The file exists now, which makes this the unreadable case and not the missing one.
  EXPECT_EQ(db.ReloadExcle(18), -1);

  ASSERT_EQ(UpgPointMgr()->Count(), 1u);
  EXPECT_EQ(UpgPointMgr()->Rows()[0][1], "3");
  EXPECT_EQ(g_ClientConfigValue.GetValue(kUpgPointLabel), copy);
  EXPECT_EQ(g_ClientConfig.GetValue(kUpgPointLabel), ver);
}

TEST_F(UpgPointFixture, ReplacedTableStaysWholeUntilTheDelayedRelease) {
  WriteSheet({Cells({{0, N(1)}, {1, S("old")}})});
  ASSERT_EQ(db.ReloadExcle(18), 1);
  // A bare pointer to the table in use, with no share in its ownership. It may be read after the
  // next reload only until the delayed release has run.
  const TUpgPointMgr::TTable* held = &UpgPointMgr()->Rows();
  WriteSheet({Cells({{0, N(2)}, {1, S("new")}}), Cells({{0, N(3)}})});
  ASSERT_EQ(db.ReloadExcle(18), 2);
  EXPECT_EQ(UpgPointMgr()->Rows()[0][1], "new");
  // The two steps enclose the delay: 29,000 ms after the reload nothing is due, at 30,001 ms both
  // old tables are.
  clock.Advance(29'000);
  EXPECT_EQ(FreeDelayObject(false), 0u);
  EXPECT_EQ((*held)[0][1], "old");  // a reader that fetched it before the reload
  clock.Advance(1'001);
  EXPECT_EQ(FreeDelayObject(false), 2u);  // the empty table of the start and the first load's
}

TEST_F(UpgPointFixture, WithoutTheTableTheLoadFails) {
  // The sheet written next is valid, so the -1 can only come from the absent manager. TearDown
  // frees the manager a second time, which FreeUpgPointMgr has to bear.
  FreeUpgPointMgr();
  WriteSheet({Cells({{0, N(1)}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadUpgPoint), -1);
  EXPECT_EQ(db.ReloadExcle(18), -1);
}

}  // namespace
}  // namespace quarn
