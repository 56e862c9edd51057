// The reclaim table: the start-up's LoadReclaim reads Data/cfg_reclaim.xls
// (written by python3-xlwt) into the player's reclaim manager with its
// client copy; a repeated or non-positive index, a missing file or
// reclaiming switched off keep the table and the copy in use.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../items/ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/globals/DelayFree.h"
#include "items/client/ClientConfig.h"
#include "items/sheet/KRExcel.h"
#include "player/reclaim/ReclaimMgr.h"
#include "script/loaders/FrmDB.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

// Feeds the reclaim loader workbooks built by a Python script and checks three results together:
// the manager's table, the client copy, and the copy's version, which is the MD5 of the sheet
// file. The delay-free list is created before the manager and destroyed after it. Both tests go
// through db.RunLoad; the second first loads a good sheet, so that each refused load has something
// to preserve. The client copy, its version and the game config are globals shared with whatever
// runs in the same process.
struct ReclaimLoad : ::testing::Test {
  test::FakeClock clock;
  test::TItemsEnv env;
  TFrmDB db{TFrmDBLinks{}};
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so neither the list nor the manager is created, yet
    // GoogleTest still calls TearDown.
    if (!test::RunXlwt("")) GTEST_SKIP() << "python3-xlwt missing";
    CreateDelayFreeList();
    CreateReclaimMgr();
  }
  void TearDown() override {
    FreeReclaimMgr();
    DestroyDelayFreeList();
    // The last test switches reclaiming off in the global config, which outlives the fixture.
    g_DataConfig.Modify([](TGameConfig& c) { c.boOpenReclaim = true; });
  }
  // Rows as python literals, one list per row.
  void Write(const std::string& rows) {
    const std::string path = (env.Data() / kReclaimFile).string();
    // The rows text is pasted into the script as it stands, so it must be a valid Python list;
    // None leaves its cell unwritten.
    ASSERT_TRUE(test::RunXlwt("b = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('Sheet1')\n"
                              "rows = " + rows + "\n"
                              "for r, row in enumerate(rows):\n"
                              "    for c, v in enumerate(row):\n"
                              "        if v is not None:\n"
                              "            s.write(r, c, v)\n"
                              "b.save('" + path + "')\n"));
  }
  // Hashes the file as it is on disk now, so call it before another Write replaces the sheet.
  std::string Digest() const { return FileMd5Hex((env.Data() / kReclaimFile).string()); }
};

TEST_F(ReclaimLoad, RowsBecomeTheTableAndTheClientCopy) {
  Write("[['//idx', 'name', 'price', 'type', 'bind', 'mode', 'award', 'condition'],"
        " [3002, u'金创药', '5#30', 1, 0, 0, '', ''],"
        " ['//3003', 'skipped'],"
        " [3011, 'Herb', '5', 2, 0, 0],"
        " [3001, 'Sword', '1#x', 3, 1, 1, '1001#2#1#VAR1#10#0|2#5#0##0#', '1001#VAR2#3'],"
        " [None, 'after the end'], [4000, 'never read']]");
  // Five rows precede the blank index that ends the read: both "//" rows are counted although only
  // three rows become records.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadReclaim), 5);
  const TReclaimMgr& m = *ReclaimMgr();
  ASSERT_EQ(m.Table().m_List.size(), 3u);
  const TReclaim* potion = m.Find(3002);
  ASSERT_NE(potion, nullptr);
  EXPECT_EQ(potion->nMoneyType, 5);
  EXPECT_EQ(potion->nMoneyCnt, 30);
  EXPECT_EQ(m.Find(3011)->nMoneyCnt, 0);  // "5" alone pays 0
  const TReclaim* sword = m.Find(3001);
  EXPECT_EQ(sword->nMoneyCnt, 0);  // "x" is no number
  // Awards are split at "|" only; the "#" fields stay joined, empty ones included.
  EXPECT_EQ(sword->SAwardList, (std::vector<std::string>{"1001#2#1#VAR1#10#0", "2#5#0##0#"}));
  EXPECT_EQ(sword->SConditionList, (std::vector<std::string>{"1001#VAR2#3"}));
  // Money types are listed once each in order of first use: 5, 5, 1 gives "5", "1".
  EXPECT_EQ(m.Table().m_MoneyTypeList, (std::vector<std::string>{"5", "1"}));
  EXPECT_EQ(g_ClientConfig.GetValue(kReclaimLabel), Digest());
  // Entries follow sheet order, not index order, and the condition column is not sent.
  EXPECT_EQ(g_ClientConfigValue.GetValue(kReclaimLabel),
            R"({"LableName":"cfg_reclaim","Ver":")" + Digest() +
                R"(","Value":[{"Idx":3002,"Name":"金创药","MoneyType":5,"MoneyCnt":30,"nType":1,"nBind":0,"nMode":0,)"
                R"("SAwardstr":""},{"Idx":3011,"Name":"Herb","MoneyType":5,"MoneyCnt":0,"nType":2,"nBind":0,)"
                R"("nMode":0,"SAwardstr":""},{"Idx":3001,"Name":"Sword","MoneyType":1,"MoneyCnt":0,"nType":3,)"
                R"("nBind":1,"nMode":1,"SAwardstr":"1001#2#1#VAR1#10#0|2#5#0##0#"}]})");
}

TEST_F(ReclaimLoad, ABadSheetKeepsTheTableAndTheCopy) {
  Write("[[3002, 'Potion', '5#30', 1, 0, 0]]");
  ASSERT_EQ(db.RunLoad(TLoadId::LoadReclaim), 1);
  const std::string copy = g_ClientConfigValue.GetValue(kReclaimLabel);
  const std::string ver = g_ClientConfig.GetValue(kReclaimLabel);
  // Two of these sheets start with a valid 3002 priced 1#1, so a load that applied rows as it read
  // them would show 1 instead of 30.
  for (const char* rows : {"[[3002, 'a', '1#1', 1, 0, 0], [3002, 'b', '1#2', 1, 0, 0]]",  // Key重复
                           "[[3002, 'a', '1#1', 1, 0, 0], ['abc', 'b', '1#2', 1, 0, 0]]",
                           "[[-4, 'a', '1#1', 1, 0, 0]]"}) {
    SCOPED_TRACE(rows);
    Write(rows);
    EXPECT_EQ(db.RunLoad(TLoadId::LoadReclaim), -1);
    EXPECT_EQ(ReclaimMgr()->Find(3002)->nMoneyCnt, 30);
    EXPECT_EQ(g_ClientConfigValue.GetValue(kReclaimLabel), copy);
    EXPECT_EQ(g_ClientConfig.GetValue(kReclaimLabel), ver);
  }
  std::filesystem::remove(env.Data() / kReclaimFile);
  EXPECT_EQ(db.RunLoad(TLoadId::LoadReclaim), -1);
  // This sheet is valid, so only the switch can explain the refusal.
  Write("[[7, 'x', '1#1', 1, 0, 0]]");
  g_DataConfig.Modify([](TGameConfig& c) { c.boOpenReclaim = false; });
  EXPECT_EQ(db.RunLoad(TLoadId::LoadReclaim), -1);
  EXPECT_EQ(ReclaimMgr()->Find(7), nullptr);
}

}  // namespace
}  // namespace quarn
