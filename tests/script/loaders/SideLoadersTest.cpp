// The buff sheet and group-buff copy, the skill side tables, the item side
// tables and the suit sheets: cells to records, golden client copies, and
// failed loads that keep the table in use.
#include <gtest/gtest.h>

#include <fstream>

#include "../../items/ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/Formula.h"
#include "foundation/records/AttScore.h"
#include "foundation/records/BuffRecords.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemSideTables.h"
#include "items/client/ClientConfig.h"
#include "items/defs/ItemManager.h"
#include "items/host/ItemParts.h"
#include "items/sheet/KRExcel.h"
#include "items/suit/SuitTables.h"
#include "items/upgrade/GoodAtt.h"
#include "magic/skillcfg/SkillSideTables.h"
#include "script/loaders/FrmDB.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

using test::CaptureLog;
using test::Cells;
using test::N;
using test::S;
using Rows = std::vector<test::TRowValues>;

// Writes small sheets and text files into the test's data folders, runs the matching loader and
// checks the records, side tables and client copies it publishes. Those results are global, so the
// delay-free list is set up and torn down around each test. Several tests load a good sheet first
// and then a bad one, and compare with what was in use before. ItemSideFixture adds an item
// manager holding Sword (25) and Pill (101), against which boxes and store rows resolve their
// items.
struct SideLoaderFixture : ::testing::Test {
  test::TItemsEnv env;
  TFrmDB db{TFrmDBLinks{}};
  void SetUp() override { CreateDelayFreeList(); }
  void TearDown() override { DestroyDelayFreeList(); }
  void Write(const char* file, const Rows& rows) { test::WriteSheetFile(env.Data() / file, rows); }
  std::string Digest(const char* file) const { return FileMd5Hex((env.Data() / file).string()); }
};

// ---- buffs ----

TEST_F(SideLoaderFixture, GroupBuffCopyIsGolden) {
  // No buff sheet is written here: the group-buff numbers come from the game config alone, and the
  // version is a fixed text rather than a file digest.
  db.LoadBuff();
  const TGameConfig& c = *g_DataConfig.Get();
  std::string want = R"({"LableName":"cfg_groupbuff","Ver":"9527","Value":[)";
  const int g[4][3] = {{3, c.nGroupExp3Cnt, c.nGroupHpAdd3Cnt}, {6, c.nGroupExp6Cnt, c.nGroupHpAdd6Cnt},
                       {9, c.nGroupExp9Cnt, c.nGroupHpAdd9Cnt}, {11, c.nGroupExp11Cnt, c.nGroupHpAdd11Cnt}};
  // The expected text is built from the live config, so changed defaults do not break the test;
  // only the layout is golden.
  for (int i = 0; i < 4; ++i)
    want += std::string(i ? "," : "") + "{\"GroupIdx\":" + std::to_string(g[i][0]) + ",\"GroupExp\":" +
            std::to_string(g[i][1]) + ",\"GroupHp\":" + std::to_string(g[i][2]) + "}";
  want += "]}";
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_groupbuff"), "9527");
  EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_groupbuff"), want);
}

TEST_F(SideLoaderFixture, BuffCellsAndReloadsKeepRunningBuffsOnTheirRecord) {
  Write("cfg_buff.xls",
        {Cells({{0, S("title")}, {1, S("defines buff 0")}}),
         Cells({{0, N(31001)}, {1, S("Haste")}, {11, S("1#10|2#-5")}, {12, S("60#0#1")}, {15, N(0)},
                {17, S("1,2#x#3")}, {21, S("50#OnTick")}, {22, S("1#2#30")}, {23, S("5|6")}, {25, N(1)},
                {26, S("-20#1000#1#1")}}),
         Cells({{0, N(31002)}, {21, S("100#OnTick")}, {23, S("5&6")}, {16, S("1#3")}}),
         Cells({{0, N(31003)}, {23, S("5")}})});
  db.LoadBuff();
  ASSERT_NE(FindBuffInfo(0), nullptr);
  auto a = FindBuffInfo(31001);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->AttList.size(), 2u);
  EXPECT_EQ(a->AttList[1].nValue, -5);
  // An entry of two parts, such as 2#-5, is id and value; the job then defaults to 3.
  EXPECT_EQ(a->AttList[1].btJob, 3);
  EXPECT_EQ(a->ttBuffTimeType.iTime, 60);
  EXPECT_EQ(a->ttBuffTimeType.iSaveType, 1);
  EXPECT_EQ(a->iMaxOverLap, 1);          // 0 stored as 1
  EXPECT_EQ(a->iOverLapTimeType, 2);     // blank overlap cell
  EXPECT_EQ(a->iOverLapAttType, 0);
  // Comma and "#" both separate the ids, and the part that is no number is dropped: 1,2#x#3 gives
  // 1, 2, 3.
  EXPECT_EQ(a->aReplaceGroup, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(a->sScriptName, "");          // tick 50 is not above 99
  EXPECT_EQ(a->ebNextBuff.iEnableBuff, (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(a->ebNextBuff.iNextbuffAct, 1);
  EXPECT_EQ(a->ebNextBuff.iRate, 30);
  EXPECT_TRUE(a->bSendToClient);
  EXPECT_EQ(a->baHPAuto.iValue, -20);
  EXPECT_TRUE(a->baHPAuto.bAutoClose);
  auto b = FindBuffInfo(31002);
  EXPECT_EQ(b->iScriptTick, 100);
  EXPECT_EQ(b->sScriptName, "OnTick");
  // Either "|" or "&" separates the next-buff ids, so 5&6 reads the same as 5|6 above.
  EXPECT_EQ(b->ebNextBuff.iEnableBuff, (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(b->ebNextBuff.iNextbuffAct, 0);
  EXPECT_EQ(b->iOverLapTimeType, 1);
  EXPECT_EQ(b->iOverLapAttType, 3);
  EXPECT_EQ(FindBuffInfo(31003)->ebNextBuff.iEnableBuff, (std::vector<std::int32_t>{5}));

  // A running buff holds the record; a reload with blank cells keeps the
  // duration and the next-buff ids, and the next-buff action becomes 0.
  TBuffInfoRef running;
  // The reference follows the buff's current contents, while the pointer a stays on the contents
  // it was given. After the reload below, one therefore reads Haste2 and the other Haste.
  running = a;
  Write("cfg_buff.xls", {Cells({{0, N(31001)}, {1, S("Haste2")}, {11, S("1#12")}})});
  db.LoadBuff();
  EXPECT_EQ(running->sName, "Haste2");
  EXPECT_EQ(running->ttBuffTimeType.iTime, 60);
  EXPECT_EQ(running->ebNextBuff.iEnableBuff, (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(running->ebNextBuff.iNextbuffAct, 0);
  EXPECT_EQ(a->sName, "Haste");  // the old contents stay whole while held
  EXPECT_NE(FindBuffInfo(31002), nullptr);  // not in the sheet: kept

  // An attribute that is no integer fails the load: nothing changes.
  Write("cfg_buff.xls", {Cells({{0, N(31001)}, {1, S("Broken")}}), Cells({{0, N(31002)}, {11, S("1#x")}})});
  CaptureLog log;
  EXPECT_EQ(db.RunLoad(TLoadId::LoadBuff), -1);
  EXPECT_EQ(running->sName, "Haste2");
  // Rows are counted from 0 in the log, so the second row is row 1.
  EXPECT_TRUE(log.Contains("cfg_buff.xls row 1"));
}

// ---- skill side tables ----

TEST_F(SideLoaderFixture, SkillSideTables) {
  // Cells 1 to 6 hold a positive and a negative rate for each of three kinds. The sign of the
  // first argument picks within the pair: (-2, 2) reads cell 1 + 2*2 + 1 = 6, which is 0.9.
  Write("cfg_CustMacRate.xls", {Cells({{0, N(2)}, {1, N(1.5)}, {2, N(0.5)}, {3, N(1.2)}, {4, N(0.8)}, {5, N(1.1)}, {6, N(0.9)}})});
  EXPECT_EQ(db.LoadCustomMacRate(), 1);
  EXPECT_DOUBLE_EQ(GetCustMacValue(2, 0), 1.5);
  EXPECT_DOUBLE_EQ(GetCustMacValue(-2, 0), 0.5);
  EXPECT_DOUBLE_EQ(GetCustMacValue(2, 1), 1.2);
  EXPECT_DOUBLE_EQ(GetCustMacValue(-2, 2), 0.9);
  Write("cfg_CustMacRate.xls", {Cells({{1, N(9)}}), Cells({{0, N(3)}, {1, N(9)}})});  // blank row 0: no tables, flag off
  EXPECT_EQ(db.LoadCustomMacRate(), 0);
  // With the tables off, the lookup falls back to the config array, where the value 2 sits at
  // index 2 + 7 = 9.
  EXPECT_DOUBLE_EQ(GetCustMacValue(2, 0), g_DataConfig->arrCustomMacValue[2 + 7]);

  Write("cfg_att_score.xls", {Cells({{0, N(0)}, {1, S("zero")}}), Cells({{0, N(7)}, {1, S("HP")}, {14, N(2.5)}}),
                              Cells({{0, N(500)}, {1, S("big")}})});
  CaptureLog log;
  // The result counts rows read, not rows stored: ids 0 and 500 are both refused, yet it is 3.
  EXPECT_EQ(db.LoadAttScore(), 3);
  EXPECT_EQ((*cfg_AttScore())[7].sName, "HP");
  EXPECT_DOUBLE_EQ((*cfg_AttScore())[7].nFragType, 2.5);
  EXPECT_EQ((*cfg_AttScore())[0].sName, "");
  EXPECT_TRUE(log.Contains("attribute id 500 is not 1 to 499"));

  Write("cfg_upskilllv.xls", {Cells({{0, S("x")}, {1, N(12)}, {2, N(1)}, {3, N(30)}, {4, S("Book#1")}}),
                              Cells({{0, S("x")}, {1, N(12)}, {2, N(1)}, {3, N(99)}})});
  EXPECT_EQ(db.LoadUpSkilllv(), 2);
  // The key joins cells 1 and 2 as "12_1". Both rows produce it and the first one stays, so the
  // value is 30 and not 99, though both are counted.
  EXPECT_EQ(SkillSideTables().UpSkillLvList.Get()->at("12_1").nParam2, 30);

  Write("cfg_luck.xls", {Cells({{0, N(3)}, {1, N(1)}, {2, N(2)}, {3, N(50)}, {4, N(10)}})});
  EXPECT_TRUE(db.LoadLuckConfig());
  ASSERT_EQ(GetLuckConfig()->g_LuckArr.size(), 1u);
  EXPECT_EQ(GetLuckConfig()->g_LuckArr[0].nLuckRate, 50);

  // SkillDecACDun.txt: created once in the environment folder; the first line of a name wins.
  const auto path = env.Envir() / "SkillDecACDun.txt";
  // The load reports false when it has to create the file; the new file holds a single comment
  // line.
  EXPECT_FALSE(db.LoadSkillDecACDun());
  std::vector<std::string> lines;
  ASSERT_EQ(LoadTextLines(path.string(), lines), TTextLoad::Ok);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 1), ";");
  SaveTextLines(path.string(), {"; titles", "烈火剑法 1 10 20 30 40 50 60", "烈火剑法,0,1,1,1,1,1,1", "半月 1/5"});
  EXPECT_TRUE(db.LoadSkillDecACDun());
  TSkillDecACDunInfo rule;
  ASSERT_TRUE(FindSkillDecAcDun("烈火剑法", rule));
  EXPECT_EQ(rule.nPlayAcRate, 10);
  EXPECT_EQ(rule.nHeroDunRate, 60);
  ASSERT_TRUE(FindSkillDecAcDun("半月", rule));
  EXPECT_EQ(rule.nPlayAcRate, 5);
  EXPECT_EQ(rule.nHeroDunRate, 0);  // missing fields read 0
}

// ---- item side tables ----

struct ItemSideFixture : SideLoaderFixture {
  TItemMagange items;
  void SetUp() override {
    SideLoaderFixture::SetUp();
    // The box, store and suit loaders need this global manager, so it is set and its items are
    // loaded before a test body runs.
    SetItemManager(&items);
    test::WriteItemSheets(env, {Cells({{0, N(25)}, {1, S("Sword")}, {2, N(5)}})}, {Cells({{0, N(101)}, {1, S("Pill")}})});
    ASSERT_GE(items.LoadItemsDB(), 0);
  }
  void TearDown() override {
    // Clears the global pointer while items still exists, so nothing can reach the manager after
    // the fixture is destroyed.
    SetItemManager(nullptr);
    SideLoaderFixture::TearDown();
  }
};

TEST_F(ItemSideFixture, BoxesGoodAttributesUnbindAndStore) {
  // Each entry is item#count#rate, with the item given by number or by name. Sword resolves to 25
  // and its rate of 150 is cut to 100; an unknown name leaves id 0 and a log line, and the load
  // still succeeds.
  Write("cfg_Box.xls", {Cells({{0, N(7)}, {1, S("Chest")}, {2, S("101#1#30|Sword#2#150")}, {3, S("Nothing#1#5")}})});
  CaptureLog log;
  EXPECT_EQ(db.LoadBoxInfo(), 1);
  const TBoxConfig* box = FindBoxConfig(*ItemSideTables().BoxList.Get(), "7");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->CanItems.size(), 2u);
  EXPECT_EQ(box->CanItems[0].btID, 101);
  EXPECT_EQ(box->CanItems[0].btJob, 30);
  EXPECT_EQ(box->CanItems[1].btID, 25);
  EXPECT_EQ(box->CanItems[1].nValue, 2);
  EXPECT_EQ(box->CanItems[1].btJob, 100);
  EXPECT_EQ(box->DefItems[0].btID, 0);
  EXPECT_TRUE(log.Contains("'Nothing' names no item definition"));

  struct Case {
    const char* value;
    int lo, hi, rate;
  };
  // A single number is both ends of the range, and -1 stands for no rate: "5#10|80" is 5 to 10 at
  // rate 80, while "7" is 7 to 7 with -1.
  const Case cases[] = {{"5#10", 5, 10, -1}, {"5#10|80", 5, 10, 80}, {"7", 7, 7, -1}, {"0", 0, 0, -1}};
  Rows rows;
  // All rows share kind 5 and must be appended in sheet order, since the loop below matches them
  // by position. Cell 4 is a power of ten: 2 gives a divisor of 100.
  for (const Case& c : cases) rows.push_back(Cells({{0, N(5)}, {1, N(1)}, {3, S(c.value)}, {4, N(2)}}));
  rows.push_back(Cells({{0, N(6)}, {1, N(2)}, {3, S("1&50|2&30|3&20")}, {4, N(12)}, {5, S("1#2")}}));
  Write("cfg_goodattset.xls", rows);
  EXPECT_EQ(db.LoadGoodAttListSet(), 5);
  auto sets = GetGoodAttSetList();
  ASSERT_EQ(sets->at(5).size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].value);
    EXPECT_EQ(sets->at(5)[i].nValueLoRange, cases[i].lo);
    EXPECT_EQ(sets->at(5)[i].nValueHiRange, cases[i].hi);
    EXPECT_EQ(sets->at(5)[i].nValueRate, cases[i].rate);
    EXPECT_EQ(sets->at(5)[i].nDivRate, 100);
  }
  const TGoodAttInfo& w = sets->at(6)[0];
  // With weights 50, 30 and 20, nLoValue of the second entry is its own weight, 30, and nHiValue
  // of the last is the running total, 50 + 30 + 20 = 100.
  ASSERT_EQ(w.mWeightValueRate.size(), 3u);
  EXPECT_EQ(w.mWeightValueRate[1].nLoValue, 30);
  EXPECT_EQ(w.mWeightValueRate[2].nHiValue, 100);
  EXPECT_EQ(w.nValueLoRange, 1);
  EXPECT_EQ(w.nDivRate, 1'000'000'000);  // exponent capped at 9
  EXPECT_EQ(w.sAttIDAddRateList, (std::vector<std::string>{"1", "2"}));
  // A non-integer kind keeps the sets in use.
  Write("cfg_goodattset.xls", {Cells({{0, S("kind")}, {1, N(1)}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadGoodAttListSet), -1);
  // Compares pointers: the very same sets must still be published, not an equal rebuilt copy.
  EXPECT_EQ(GetGoodAttSetList(), sets);

  SaveTextLines((env.Envir() / "UnbindList.txt").string(), {";code name count mode", "12 Pill 5 1", "abc\tSword 2"});
  EXPECT_EQ(db.LoadUnbindList(), 0);
  auto unbind = ItemSideTables().UnbindList.Get();
  ASSERT_EQ(unbind->size(), 2u);
  // The code text is kept as the key even when it is no number; only the numeric code falls to 0,
  // and the line is not refused.
  EXPECT_EQ((*unbind)[1].first, "abc");
  EXPECT_EQ((*unbind)[1].second.nUnbindCode, 0);
  EXPECT_EQ((*unbind)[0].second.nUnPackCount, 5);

  Write("cfg_store.xls", {Cells({{0, S("//id")}}), Cells({{0, N(1)}, {1, N(25)}, {3, S("1#2")}, {13, S("2#9")}}),
                          Cells({{0, N(2)}, {1, N(101)}, {3, N(3)}, {15, S("2024-01-01 long text here")}}),
                          Cells({{0, N(3)}, {1, N(999)}})});
  // The result counts all four rows, title and dropped row included, while the list holds two.
  EXPECT_EQ(db.LoadShop(), 4);
  auto shop = ItemSideTables().Shoplist.Get();
  ASSERT_EQ(shop->size(), 2u);  // item 999 names nothing: dropped (logged)
  // A text cell such as 1#2 fills the list of cost types; the plain number 3 in the next row sets
  // only nCostType and leaves the list empty.
  EXPECT_EQ((*shop)[0].ArrCostType, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ((*shop)[0].nCostType, 2);
  EXPECT_EQ((*shop)[0].sName, "Sword");
  EXPECT_EQ((*shop)[0].nCountMin, 2);
  EXPECT_EQ((*shop)[1].nCostType, 3);
  EXPECT_TRUE((*shop)[1].ArrCostType.empty());
  // A blank count cell gives a minimum of 1, where 2#9 gave 2.
  EXPECT_EQ((*shop)[1].nCountMin, 1);
  // The cell holds 25 characters; the date is cut to 20.
  EXPECT_EQ((*shop)[1].StartDate.size(), 20u);
  std::filesystem::remove(env.Data() / "cfg_store.xls");
  EXPECT_EQ(db.ReloadExcle(5), -1);
  EXPECT_EQ(ItemSideTables().Shoplist.Get(), shop);
}

TEST_F(ItemSideFixture, WeaponLevelsCopyIsGoldenAndAnswersTheItemHelpers) {
  // The item helpers answer through this global host; it is taken away again at the end of the
  // test.
  SetItemHelperHost(&ItemHelperHost());
  // Cell 8 is the second half of the key, so two rows of level 1 can stand side by side as 1-0 and
  // 1-2.
  Write("cfg_weaponlv.xls", {Cells({{0, S("//")}}), Cells({{0, S("x")}, {1, N(1)}, {2, N(100)}, {6, N(5000)}, {8, N(0)}}),
                             Cells({{0, S("x")}, {1, N(1)}, {2, N(150)}, {8, N(2)}, {9, N(3)}})});
  EXPECT_EQ(db.ReloadExcle(25), 3);
  const std::string ver = Digest("cfg_weaponlv.xls");
  // The client copy carries only level and experience, so both rows show the same level there.
  EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_weaponlv"),
            R"({"LableName":"cfg_weaponlv","Ver":")" + ver + R"(","Value":[{"lv":1,"exp":100},{"lv":1,"exp":150}]})");
  TWeaponLv w;
  ASSERT_TRUE(ItemHelperHost().FindWeaponLv("1-0", w));
  EXPECT_EQ(w.nPrice, 5000u);
  EXPECT_EQ(w.nMoneyType, 1);  // 0 becomes 1
  // The same level and quality: the table and the copy in use stay.
  Write("cfg_weaponlv.xls", {Cells({{0, S("x")}, {1, N(2)}}), Cells({{0, S("x")}, {1, N(2)}})});
  // Both rows make the key 2-0, so the whole sheet is refused and 1-2 from the first sheet still
  // answers.
  EXPECT_EQ(db.ReloadExcle(25), -1);
  EXPECT_TRUE(ItemHelperHost().FindWeaponLv("1-2", w));
  // ver was taken from the first sheet; the file on disk now has another digest.
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_weaponlv"), ver);
  SetItemHelperHost(nullptr);
}

TEST_F(ItemSideFixture, SuitsByNameAndByNumber) {
  Write("cfg_suit.xls", {Cells({{0, S("Idx")}}), Cells({{0, S("编号")}}),
                         Cells({{0, N(1)}, {1, S("pack")}, {2, N(2)}, {3, S("Sword|Pill|Sword")}, {4, S("1#10|2#20")},
                                {5, S("3")}, {6, S("4|5")}, {7, S("red|on")}})});
  EXPECT_EQ(db.ReloadExcle(20), 1);
  auto suits = ItemSideTables().SuitList.Get();
  ASSERT_EQ(suits->size(), 1u);
  const suitrec::TSuit& s = (*suits)[0];
  // The repeated Sword stays in the suit's own list, while the shared name list below holds two
  // distinct names.
  EXPECT_EQ(s.itemsList, (std::vector<std::string>{"Sword", "Pill", "Sword"}));
  ASSERT_EQ(s.Attribute.size(), 2u);
  EXPECT_EQ(s.Attribute[1].btID, 2);
  EXPECT_EQ(s.Attribute[1].nValue, 20);
  // The job comes from the default for two-part entries, 3, as with buffs.
  EXPECT_EQ(s.Attribute[1].btJob, 3);
  EXPECT_EQ(s.Percent[0].nValue, 0);  // no "#"
  EXPECT_EQ(s.Special, (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(ItemSideTables().SuitItemList.Get()->size(), 2u);
  const std::string ver = Digest("cfg_suit.xls");
  // The client gets the cell texts unparsed, so the percent appears as "3" although the record
  // reads it as 0.
  EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_suit"),
            R"({"LableName":"cfg_suit","Ver":")" + ver +
                R"(","Value":[{"Idx":1,"package":"pack","number":2,"kititems":"Sword|Pill|Sword","attribute":"1#10|2#20","percent":"3","Special":"4|5","prompt":"red|on","notes":""}]})");
  EXPECT_TRUE(IsSuitItemName("Pill"));
  // Removing an item from every suit keeps its name.
  Write("cfg_suit.xls", {Cells({{0, S("Idx")}}), Cells({{0, S("x")}})});
  // 1 means success here, not a number of suits: this sheet defines none.
  EXPECT_EQ(db.LoadSuit(), 1);
  EXPECT_TRUE(ItemSideTables().SuitList.Get()->empty());
  EXPECT_TRUE(IsSuitItemName("Pill"));

  // 257 is 256 + 1, so its low 8 bits give type 1. Slot 150 is logged and skipped, while slots 0
  // and 3 of the same cell are kept.
  Write("cfg_suitEX.xls", {Cells({{0, S("x")}, {1, N(1001)}, {2, N(257)}, {6, S("0#3#150")}, {8, S("1#0#5-9|3#4#7")},
                                  {9, S("2#1#30")}, {12, N(2)}})});
  CaptureLog log;
  // This loader returns 0 on success, unlike LoadSuit.
  EXPECT_EQ(db.LoadSuitEX(), 0);
  auto ex = ItemSideTables().SuitEXList.Get();
  ASSERT_EQ(ex->size(), 1u);
  const TSuitinfo& e = (*ex)[0];
  EXPECT_EQ(e.btSuitType, 1);  // low 8 bits
  EXPECT_TRUE(e.arrEquip[0]);
  EXPECT_TRUE(e.arrEquip[3]);
  EXPECT_TRUE(log.Contains("slot 150 is not 0 to 149"));
  // The entry 1#0#5-9 (job 1, attribute 0, range 5 to 9) expands into four attributes and 3#4#7
  // adds one, which makes five.
  ASSERT_EQ(e.AttList.size(), 5u);
  // Attribute ids 5 and 7 take the low end of the range, 6 and 8 the high end.
  const int want[4][2] = {{5, 5}, {6, 9}, {7, 5}, {8, 9}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e.AttList[static_cast<std::size_t>(i)].btID, want[i][0]);
    EXPECT_EQ(e.AttList[static_cast<std::size_t>(i)].nValue, want[i][1]);
    EXPECT_EQ(e.AttList[static_cast<std::size_t>(i)].btJob, 1);
  }
  EXPECT_EQ(e.AttList[4].btJob, 3);
  EXPECT_EQ(e.AttPencentList[0].nValue, 30);
  // Cell 12 holds 2, which does not switch the flag on.
  EXPECT_FALSE(e.bDistinct);
  // A slot that is no integer fails the load: the table in use stays.
  Write("cfg_suitEX.xls", {Cells({{0, S("x")}, {1, N(1)}, {6, S("a")}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadSuitEX), -1);
  EXPECT_EQ(ItemSideTables().SuitEXList.Get(), ex);
}

}  // namespace
}  // namespace quarn
