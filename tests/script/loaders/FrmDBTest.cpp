// The data loader: the sheet convention, the client copies, the game-data,
// level, task, mail, cross-server value, quiz and prohibited-word sheets,
// the reload groups with their delayed release, and the start's stop rule.
#include <gtest/gtest.h>

#include <fstream>

#include "../../items/ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "engine/loaders/UserLists.h"
#include "engine/startup/DataLoads.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/words/WordDict.h"
#include "items/client/ClientConfig.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/LoaderTables.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/XlsHash.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/abil/AbilSources.h"

namespace quarn {
namespace {

using test::CaptureLog;
using test::Cells;
using test::N;
using test::S;
using Rows = std::vector<test::TRowValues>;

// Writes small workbooks and text files into the test environment, runs the loader on them and
// checks both its answer and the state it publishes: settings, shared tables, client copies, the
// word list and the user engine's lists. That state belongs to the process, so a test that depends
// on a starting value sets it first. The delayed-release list is created before a test's loads and
// destroyed after them, because replaced tables are parked there. The fixture's loader has empty
// links; the test that needs a user engine builds a second loader wired to one.
struct FrmDBFixture : ::testing::Test {
  test::TItemsEnv env;
  TFrmDB db{TFrmDBLinks{}};
  void SetUp() override { CreateDelayFreeList(); }
  void TearDown() override { DestroyDelayFreeList(); }
  void Write(const char* file, const Rows& rows) { test::WriteSheetFile(env.Data() / file, rows); }
  std::string Path(const char* file) const { return (env.Data() / file).string(); }
};

// ---- cell conversions ----

TEST(SheetCells, StrictIntTakesOnlyAWholeNumber) {
  // Blanks around the number are allowed, but trailing text is an error: "4x" throws instead of
  // reading as 4.
  EXPECT_EQ(StrictInt(" 42 "), 42);
  EXPECT_THROW(StrictInt(""), std::invalid_argument);
  EXPECT_THROW(StrictInt("4x"), std::invalid_argument);
}

// ---- sheet convention and client copies ----

TEST_F(FrmDBFixture, SheetConventionCountsRowsAndBuildsTheCopy) {
  struct Case {
    const char* name;
    Rows rows;
    int entries;
    const char* value;
  };
  // In the first case the blank first cell of row 0 ends the sheet at once, giving an empty array.
  // In the second, blank cells leave their keys out, so a row holding just 2 becomes {"id":2}; the
  // id "x" becomes 0; and the cell of two spaces counts as blank, so row 9 is not read.
  const Case cases[] = {
      {"blank row 0", {Cells({{1, S("ignored")}}), Cells({{0, N(1)}})}, 0, "[]"},
      {"titles, three rows, blank",
       {Cells({{0, S("//id")}, {1, S("type")}}), Cells({{0, N(1)}, {1, S("a")}, {2, S("t1")}}),
        Cells({{0, N(2)}}), Cells({{0, S("x")}, {1, S("b")}}), Cells({{0, S("  ")}}), Cells({{0, N(9)}})},
       3,
       R"([{"id":1,"type":"a","text":"t1"},{"id":2},{"id":0,"type":"b"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("cfg_hyperlink.xls", c.rows);
    EXPECT_EQ(db.LoadClientConfig(), 1);
    // The version is the MD5 of the workbook file as 32 hex digits. The same value must appear in
    // the version list and inside the copy.
    std::string ver = FileMd5Hex(Path("cfg_hyperlink.xls"));
    ASSERT_EQ(ver.size(), 32u);
    EXPECT_EQ(g_ClientConfig.GetValue("cfg_hyperlink"), ver);
    EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_hyperlink"),
              std::string(R"({"LableName":"cfg_hyperlink","Ver":")") + ver + R"(","Value":)" + c.value + "}");
    // Labels are found in any letter case.
    std::string copy;
    EXPECT_TRUE(FindClientCopy("CFG_HyperLink", copy));
    EXPECT_EQ(copy, g_ClientConfigValue.GetValue("cfg_hyperlink"));
  }
  // The caption sheet: an empty column 1 gives an empty object.
  Write("cfg_custpro_caption.xls", {Cells({{0, N(4)}, {1, S("攻击")}, {2, S("i.png")}}), Cells({{0, N(5)}})});
  db.LoadClientConfig();
  EXPECT_NE(g_ClientConfigValue.GetValue("cfg_custpro_caption")
                .find(R"("Value":[{"id":4,"value":"攻击","icon":"i.png"},{}])"),
            std::string::npos);
}

TEST_F(FrmDBFixture, GameDataKeysApplyAndReloadTwice) {
  Write("cfg_game_data.xls",
        {Cells({{0, S("//key")}, {1, S("value")}}), Cells({{0, S("gold_guildexp")}, {1, S("10#20|30#40|50")}}),
         Cells({{0, S("MonDropType")}, {1, N(300)}}), Cells({{0, S("announce")}, {1, S("0#公告")}}),
         Cells({{0, S("Integratedfashion")}, {1, S("1#0")}}), Cells({{0, S("SortConfig")}, {1, S("5#1#2#Level")}}),
         Cells({{0, S("declareWar_time")}, {1, S("1#2#3#4")}}),
         Cells({{0, S("WendrixSellShowMoney")}, {1, S("1#元宝|gold#金币|B2#绑定|x';drop#坏")}}),
         Cells({{0, S("pickeffectcolor")}, {1, N(7)}})});
  CaptureLog log;
  // The second pass reloads the same file, which shows up any list that is appended to instead of
  // rebuilt.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // One title row and eight keys make nine.
    EXPECT_EQ(db.ReloadExcle(4), 9);
    const TGameConfig& c = *g_DataConfig.Get();
    EXPECT_EQ(c.nRyGold, 10);
    EXPECT_EQ(c.nRy, 20);
    EXPECT_EQ(c.nGuildExpGold, 30);
    EXPECT_EQ(c.nGuildExp, 40);
    EXPECT_EQ(c.nDayMaxGuildGold, 50);
    // 300 does not fit the setting: only the low byte is kept, 300 - 256 = 44.
    EXPECT_EQ(c.nMonDropType, 44);
    EXPECT_EQ(c.nPickEffectColor, 7);  // keys compare without case
    // The text "0#公告" is split at #: the 0 switches modification off and the rest is the notice.
    EXPECT_FALSE(c.boCanModifyGuildNotice);
    EXPECT_EQ(c.sGuildannounce, "公告");
    EXPECT_TRUE(c.bIntegratedFashionShowCap);
    EXPECT_FALSE(c.bIntegratedFashionShowHair);
    // The four declared times fill slots 1 to 4, not 0 to 3.
    EXPECT_EQ(c.arrDeclareTime[1], 1);
    EXPECT_EQ(c.arrDeclareTime[4], 4);
    auto sort = LoaderTables().SortConfig.Get();
    ASSERT_EQ(sort->size(), 1u);  // built afresh: a second run does not repeat the key
    EXPECT_EQ((*sort)[0].iId, 5);
    EXPECT_EQ((*sort)[0].iJob, 1);
    EXPECT_EQ((*sort)[0].iType, 2);
    EXPECT_EQ((*sort)[0].sFieldName, "Level");
    auto money = LoaderTables().WendrixSellShowMoney.Get();
    // All four entries stay in the display list, even the one with a malformed key. VarKeys is
    // narrower: it holds just "gold", turned to upper case.
    ASSERT_EQ(money->List.size(), 4u);
    EXPECT_EQ(money->VarKeys, std::vector<std::string>{"GOLD"});
  }
  EXPECT_TRUE(log.Contains("dropped: only letters, digits and _"));
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_game_data"), FileMd5Hex(Path("cfg_game_data.xls")));

  // A sheet without the optional keys: defaults and resets.
  Write("cfg_game_data.xls", {Cells({{0, S("gold_guildexp")}, {1, S("10")}})});
  db.ReloadExcle(4);
  const TGameConfig& c = *g_DataConfig.Get();
  EXPECT_EQ(c.nRyGold, 10);
  // Only the first of the five numbers is given, so the missing ones fall back to 1, not to the 20
  // and 50 of the load before.
  EXPECT_EQ(c.nRy, 1);
  EXPECT_EQ(c.nDayMaxGuildGold, 1);
  // A key that is gone from the sheet resets its setting: the 7 loaded above does not linger.
  EXPECT_EQ(c.nPickEffectColor, 0);
  EXPECT_FALSE(c.bIntegratedFashionShowCap);
  auto sort = LoaderTables().SortConfig.Get();
  // Without a SortConfig row the table is filled with four built-in entries instead of being left
  // empty.
  ASSERT_EQ(sort->size(), 4u);
  EXPECT_EQ((*sort)[0].iJob, 3);
  EXPECT_EQ((*sort)[3].iId, 4);
}

TEST_F(FrmDBFixture, FailedGameDataLoadKeepsVersionSettingsAndTables) {
  Write("cfg_game_data.xls", {Cells({{0, S("PickEffectColor")}, {1, N(3)}})});
  ASSERT_EQ(db.LoadGameData(), 1);
  const std::string ver = g_ClientConfig.GetValue("cfg_game_data");
  auto sortBefore = LoaderTables().SortConfig.Get();
  // Each bad value repeats an id, 1 in the first and 2 in the second.
  for (const char* bad : {"1#1#1|1#2#2", "1#1#1|2#0#0|2#1#1"}) {
    SCOPED_TRACE(bad);
    // The good colour row stands before the bad one, so a loader that applied rows as it read them
    // would leave 9 behind. The 3 checked below shows that nothing is applied until the whole
    // sheet has been read.
    Write("cfg_game_data.xls", {Cells({{0, S("PickEffectColor")}, {1, N(9)}}), Cells({{0, S("SortConfig")}, {1, S(bad)}})});
    CaptureLog log;
    EXPECT_EQ(db.ReloadExcle(4), -1);
    EXPECT_TRUE(log.Contains("Key重复"));
    EXPECT_EQ(g_DataConfig->nPickEffectColor, 3);
    EXPECT_EQ(g_ClientConfig.GetValue("cfg_game_data"), ver);
    // This compares handles, not contents: the very same table must still be published.
    EXPECT_EQ(LoaderTables().SortConfig.Get(), sortBefore);
  }
  // Too few parts in alliance_time also fail the whole load, and the colour stays 3 again.
  Write("cfg_game_data.xls", {Cells({{0, S("PickEffectColor")}, {1, N(9)}}), Cells({{0, S("alliance_time")}, {1, S("1#2")}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadGameData), -1);
  EXPECT_EQ(g_DataConfig->nPickEffectColor, 3);
}

// ---- level table ----

TEST_F(FrmDBFixture, LevelTableFeedsTheAbilityBlockAndNeedExps) {
  // Column 2 holds groups of job, id and value: "3#5#10|0#6#20" gives job 3 id 5 value 10, then
  // job 0 id 6 value 20. The later rows leave that column out, which is allowed, while columns 3
  // to 5 need three numbers each.
  Write("cfg_level.xls", {Cells({{0, S("//lv")}}),
                          Cells({{0, N(1)}, {1, N(100)}, {2, S("3#5#10|0#6#20")}, {3, S("1#2#3")}, {4, S("4#5#6")},
                                 {5, S("7#8#9")}}),
                          Cells({{0, N(0)}, {1, N(5)}, {3, S("0#0#0")}, {4, S("0#0#0")}, {5, S("0#0#0")}}),
                          Cells({{0, N(501)}, {1, N(7)}, {3, S("0#0#0")}, {4, S("0#0#0")}, {5, S("0#0#0")}})});
  // The title row is counted, as are levels 0 and 501.
  EXPECT_EQ(db.LoadLevelInfo(), 4);
  EXPECT_EQ(g_DataConfig->dwNeedExps[1], 100u);
  const IAbilLevelTable* t = GetAbilLevelTable();
  ASSERT_NE(t, nullptr);
  const TAbilLevelRow* r = t->FindLevel(1);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->attList.size(), 2u);
  EXPECT_EQ(r->attList[0].btJob, 3);
  EXPECT_EQ(r->attList[0].btID, 5);
  EXPECT_EQ(r->attList[0].nValue, 10);
  EXPECT_EQ(r->attList[1].btJob, 0);
  // Column 5 holds the hand weights; index 2 is the third part of "7#8#9".
  EXPECT_EQ(r->ArrHandWeight[2], 9);
  EXPECT_NE(t->FindLevel(501), nullptr);  // kept in the table, not in dwNeedExps
  // A settings copy published later keeps the loaded table in place.
  g_DataConfig.Modify([](TGameConfig& c) { c.nPickEffectColor = 1; });
  EXPECT_EQ(GetAbilLevelTable(), t);

  // Non-integers and missing parts: one line naming file and row; the table stays.
  for (const char* bad : {"1#x#3", "1#2", ""}) {
    // The three values are a non-number, a missing part and an empty cell.
    SCOPED_TRACE(bad);
    // Column 1 now says 1, so the 100 checked below proves that the experience table was not
    // touched before the bad cell was found.
    Write("cfg_level.xls", {Cells({{0, N(1)}, {1, N(1)}, {3, S("1#1#1")}, {4, S(bad)}, {5, S("1#1#1")}})});
    CaptureLog log;
    EXPECT_EQ(db.RunLoad(TLoadId::LoadLevelInfo), -1);
    // Rows are numbered from 0 in the message.
    EXPECT_TRUE(log.Contains("cfg_level.xls row 0"));
    EXPECT_EQ(GetAbilLevelTable(), t);
    EXPECT_EQ(g_DataConfig->dwNeedExps[1], 100u);
  }
  std::filesystem::remove(env.Data() / "cfg_level.xls");
  CaptureLog log;
  EXPECT_EQ(db.RunLoad(TLoadId::LoadLevelInfo), -1);
  EXPECT_TRUE(log.Contains("不存在！"));
}

// ---- task, mail, cross-server values, quiz ----

TEST_F(FrmDBFixture, TaskCrossServerAndQuizSheets) {
  // No sheet has been written yet, so this is the answer for a missing file.
  EXPECT_EQ(db.LoadNewTaskConfig(), -1);
  Write("cfg_newtask.xls", {Cells({{0, N(7)}, {1, S("标题")}, {5, S("1#2#3#4|5#6")}, {6, S("x")}})});
  EXPECT_EQ(db.LoadNewTaskConfig(), 1);
  auto tasks = LoaderTables().NewTaskInfoList.Get();
  ASSERT_EQ(tasks->size(), 1u);
  ASSERT_EQ((*tasks)[0].TaskEffect.size(), 2u);
  // The second part of a group is Effect_Id and the fourth Effect_Y. Group "5#6" therefore has id
  // 6, and its missing coordinates read as 0.
  EXPECT_EQ((*tasks)[0].TaskEffect[0].Effect_Y, 4);
  EXPECT_EQ((*tasks)[0].TaskEffect[1].Effect_Id, 6);
  EXPECT_EQ((*tasks)[0].TaskEffect[1].Effect_X, 0);
  EXPECT_EQ((*tasks)[0].ShowOrder, 0);

  InitUnitGlobals();
  // The names stand in columns 1 and 2 with column 0 blank, so the rule that a blank first cell
  // ends the sheet does not hold for this one.
  Rows kv(54);
  kv[0] = Cells({{0, S("//")}});
  kv[1] = Cells({{1, S("Heading")}});
  kv[2] = Cells({{1, S("HUMAN_A")}, {2, S("human_a")}});
  kv[3] = Cells({{2, S("GUILD_B")}});
  kv[53] = Cells({{1, S("LATE")}});
  Write("cfg_kuafuval.xls", kv);
  // Five name cells give two names. HUMAN_A and human_a differ only in letter case, and neither
  // the heading nor the entry in row 53 adds to the count.
  EXPECT_EQ(db.LoadKuaFuVal(), 2);
  ASSERT_EQ(g_KuaFuVal->m_Names.size(), 2u);
  EXPECT_EQ(g_KuaFuVal->m_Names[0].second, 2);
  EXPECT_EQ(g_KuaFuVal->m_Names[1].second, 1);

  Write("cfg_AntiRobotQuestion.xls",
        {Cells({{0, S(" 3 ")}, {1, S("Q")}, {2, S("a")}, {5, S("d")}, {6, S("x")}, {7, S("bak")}})});
  EXPECT_EQ(db.LoadAntiRobotQuestion(), 1);
  auto q = LoaderTables().AntiRobotQuestion.Get();
  // The index cell is trimmed before it is read, so " 3 " is 3.
  EXPECT_EQ((*q)[0].nIdx, 3);
  // The answer cell holds "x", which is no number; it gives -1 and the row is kept.
  EXPECT_EQ((*q)[0].nAnswer, -1);
  // The four choices fill columns 2 to 5, so choice 3 comes from column 5.
  EXPECT_EQ((*q)[0].sQuestion[3], "d");
  // A missing sheet keeps the questions in use.
  std::filesystem::remove(env.Data() / "cfg_AntiRobotQuestion.xls");
  EXPECT_EQ(db.ReloadExcle(35), -1);
  EXPECT_EQ(LoaderTables().AntiRobotQuestion.Get(), q);
}

// ---- reload groups and the delayed release ----

TEST_F(FrmDBFixture, ReloadReplacesWholeAndReleasesAfterThirtySeconds) {
  // The fake clock has to be in place before the first reload, since the thirty seconds are
  // measured on it.
  test::FakeClock clock;
  // Group 6 has nothing to load here and 12345 is no known group; both answer 0, which is distinct
  // from the -1 of a failure.
  EXPECT_EQ(db.ReloadExcle(6), 0);
  EXPECT_EQ(db.ReloadExcle(12345), 0);
  Write("cfg_AntiRobotQuestion.xls", {Cells({{0, N(1)}, {1, S("first")}})});
  ASSERT_EQ(db.ReloadExcle(35), 1);
  // A weak handle lets the test watch the table without keeping it alive. A shared one would hide
  // whether the delay list lets go of it.
  std::weak_ptr<const std::vector<TAntiRobotNode>> old = LoaderTables().AntiRobotQuestion.Get();
  Write("cfg_AntiRobotQuestion.xls", {Cells({{0, N(1)}, {1, S("second")}}), Cells({{0, N(2)}})});
  ASSERT_EQ(db.ReloadExcle(35), 2);
  EXPECT_EQ(LoaderTables().AntiRobotQuestion.Get()->front().sQuestionName, "second");
  // At 29,000 ms the replaced table must still be readable for anyone who took a plain pointer to
  // it; the further 1,001 ms below bring the total to 30,001 and past the limit.
  clock.Advance(29'000);
  FreeDelayObject(false);
  ASSERT_FALSE(old.expired());
  EXPECT_EQ(old.lock()->front().sQuestionName, "first");
  clock.Advance(1'001);
  FreeDelayObject(false);
  EXPECT_TRUE(old.expired());
}

// ---- prohibited words ----

TEST_F(FrmDBFixture, ProhibitedWordsLoadFromWhicheverSheetsExist) {
  // The word list is process-wide, so it is cleared first to keep another test's words out.
  SetWordList(nullptr);
  EXPECT_EQ(db.RunLoad(TLoadId::LoadBadWord), 0);  // neither sheet: the empty list stays
  Write("cfg_ProhibitedWords.xls", {Cells({{0, S("//")}, {1, S("word")}}), Cells({{0, N(1)}, {1, S("坏词")}}),
                                    Cells({{0, S("a")}, {1, S(" 空格")}})});
  // The 1 means that a list was loaded, not how many words it has: two sheets with four words also
  // answer 1 below.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadBadWord), 1);
  auto list = GetWordList();
  EXPECT_EQ(list->FindWord("这是坏词吗"), "坏词");
  EXPECT_TRUE(list->WordExists("a 空格"));
  EXPECT_FALSE(list->WordExists("空格"));  // stored with its blank
  Write("cfg_ProhibitedWordsQuarn.xls", {Cells({{0, N(1)}, {1, S("ab")}}), Cells({{0, N(2)}, {1, S("abc")}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadBadWord), 1);
  // Both "ab" and "abc" occur in the text, and "ab" is the one reported.
  EXPECT_EQ(GetWordList()->FindWord("xabcd"), "ab");
  // Each load reads both sheets, so the first sheet's words are in the new list too.
  EXPECT_TRUE(GetWordList()->WordExists("坏词"));
  EXPECT_EQ(list->FindWord("xabcd"), "");  // the old handle keeps the old list whole
  SetWordList(nullptr);
}

// ---- lists and mails of the user engine ----

TEST_F(FrmDBFixture, AdminCommandAndMailListsReachTheUserEngine) {
  TUserEngine users(nullptr, nullptr);
  TUserEngineServices services(users, {});
  // The links capture the two engine objects by reference, so those are declared first and outlive
  // this loader.
  TFrmDB wired(TFrmDBLinks{[&] { return &users; }, [&] { return &services; }});
  {
    std::ofstream o(env.Envir() / "AdminList.txt", std::ios::binary);
    // The star stands for level 10, and a digit is taken from 10, so 9 becomes level 1. The quotes
    // keep the blank inside the first name.
    o << "*\t\"Gm One\"\t127.0.0.1\r\n9 Two\r\n";
  }
  {
    std::ofstream o(env.Envir() / "UserCmd.txt", std::ios::binary);
    // A repeated command name is kept as a second line, while "bad x" is dropped because its code
    // is not a number.
    o << "bag 5\r\nbag 7\r\nbad x\r\n";
  }
  // Both mails have id 3. The checks below find the first one's text, so a repeated id neither
  // fails this load nor overwrites the earlier mail.
  Write("cfg_mail.xls", {Cells({{0, S("//id")}}), Cells({{0, N(3)}, {1, S("系统")}, {2, S("标题")}, {3, S("1#2")}, {4, S("正文")}}),
                         Cells({{0, N(3)}, {1, S("second")}})});
  EXPECT_EQ(wired.RunLoad(TLoadId::LoadAdminList), 1);
  EXPECT_EQ(wired.RunLoad(TLoadId::ReLoadUserCMD), 1);
  EXPECT_EQ(wired.RunLoad(TLoadId::LoadMailInfo), 2);
  auto admins = users.GetAdminList();
  ASSERT_EQ(admins.size(), 2u);
  EXPECT_EQ(admins[0].sChrName, "Gm One");
  EXPECT_EQ(admins[0].nLv, 10);
  EXPECT_EQ(admins[1].nLv, 1);
  EXPECT_EQ(services.Registries.GetUserCMDlst().Lines(), (std::vector<std::string>{"bag=5", "bag=7"}));
  auto mails = services.Mail.MailList();
  ASSERT_TRUE(mails);
  ASSERT_NE(mails->GetInfo(3), nullptr);
  EXPECT_EQ(mails->GetInfo(3)->sMemo, "正文");
  EXPECT_EQ(mails->GetInfo(3)->sItemList, "1#2");
  // Saved and read back whole, the name with its blank included.
  EXPECT_EQ(SaveAdminList(env.Envir().string(), users), 1);
  EXPECT_TRUE(SaveCmdList(env.Envir().string(), services.Registries.GetUserCMDlst()));
  EXPECT_EQ(wired.LoadAdminList(), 1);
  EXPECT_EQ(users.GetAdminList()[0].sChrName, "Gm One");
  EXPECT_EQ(users.GetAdminList()[0].sIPaddr, "127.0.0.1");
}

// ---- the start ----

TEST_F(FrmDBFixture, FailingItemLoadStopsTheStartWithItsText) {
  // No item manager: the item step answers -1.
  CaptureLog log;
  TDataLoadContext ctx;
  ctx.Loader = &db;
  EXPECT_FALSE(RunDataLoads(ctx));
  bool found = false;
  for (const auto& l : log.Lines()) found |= l.text.find("游戏物品数据库加载失败.Code= -1") != std::string::npos;
  EXPECT_TRUE(found);
  // The mini-map step comes later in the start; no line about it may appear once the item step has
  // failed.
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("小地图数据"), std::string::npos) << l.text;
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

TEST_F(FrmDBFixture, ScriptWorkbooksStayWholeForTheirHolders) {
  // The key drops the folders, with either slash, and only the last extension, then turns to upper
  // case.
  EXPECT_EQ(XlsHashKey("Data\\sub/My.Book.xls"), "MY.BOOK");
  TXlsHash hash;
  EXPECT_FALSE(hash.LoadXlsFileAt(Path("nosuch.xls"), "NOSUCH"));
  Write("quest.xls", {Cells({{0, S("one")}})});
  ASSERT_TRUE(hash.LoadXlsFileAt(Path("quest.xls"), XlsHashKey("Data\\quest.xls")));
  // This handle is taken before the reload and must go on showing the old workbook.
  auto held = hash.Find("QUEST");
  ASSERT_TRUE(held);
  Write("quest.xls", {Cells({{0, S("two")}})});
  // The path given for the key differs from the first load, but the key is again QUEST, so the
  // entry is replaced and the count stays 1.
  ASSERT_TRUE(hash.LoadXlsFileAt(Path("quest.xls"), XlsHashKey("quest.xls")));
  EXPECT_EQ(hash.Count(), 1u);
  EXPECT_EQ(held->Sheets(0).GetAsString(0, 0), "one");
  EXPECT_EQ(hash.Find("QUEST")->Sheets(0).GetAsString(0, 0), "two");
}

}  // namespace
}  // namespace quarn
