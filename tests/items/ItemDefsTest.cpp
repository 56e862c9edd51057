// Item definitions from both sheets: column rules, duplicates, currencies,
// bind money, the client copy, failures that leave the tables in use.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "support/CaptureLog.h"
#include "ItemsTestSupport.h"
#include "foundation/globals/DelayFree.h"
#include "items/client/ClientConfig.h"
#include "items/client/JsonText.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/KRExcel.h"

namespace quarn {
namespace {

using test::Cells;
using test::N;
using test::S;

// Takes the year and month as written and shifts them to the offsets std::tm uses. A daylight
// saving flag of -1 lets mktime work out whether it applies on that date.
std::time_t LocalTime(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The delayed-release list exists before the first load and goes last, since a reload hands the
// replaced tables to it.
struct ItemDefs : ::testing::Test {
  test::TItemsEnv env;
  TItemMagange mgr;
  // Replaced tables wait on the delayed-release list, as in the server.
  void SetUp() override {
    CreateDelayFreeList();
    SetItemManager(&mgr);
  }
  void TearDown() override {
    SetItemManager(nullptr);
    DestroyDelayFreeList();
  }
};

// Three rows cover the forms a column may take: row 10 mostly blanks, row 11 lists and pairs, row
// 12 a date, padded text and fields with a tail after "#".
TEST_F(ItemDefs, EquipColumns) {
  test::WriteItemSheets(env,
                        {Cells({{0, N(10)}, {1, S("木剑")}, {2, N(5)}, {7, S("0#1")}, {10, S("3#0#2-8")}, {9, N(5000)}}),
                         Cells({{0, N(11)}, {1, S("布衣")}, {2, N(10)}, {7, S("0#2")}, {40, N(3)}, {11, S("1#2")},
                                {12, S("20#30")}, {60, S("2#500")}, {32, S("3#4|5")}}),
                         Cells({{0, N(12)}, {1, S("戒指")}, {2, N(22)}, {7, N(5)}, {10, S("3#103#7|1#9#4")},
                                {34, N(5)}, {40, N(1)}, {41, N(1)}, {42, N(3)}, {43, N(2)}, {44, N(9)},
                                {12, S("2025#1#1#0#0")}, {23, S("4#x")}, {49, S("6#y")}, {17, S(" 3|20 ")}})},
                        {});
  ASSERT_GE(mgr.LoadItemsDB(), 0);
  const TItem* a = mgr.GetItem(10);
  ASSERT_NE(a, nullptr);
  // Column 7 carries two settings. "0#1" gives Reserved 0 without auto-eat, "0#2" in the next row
  // switches it on, and the plain 5 of the third row gives Reserved 5 with auto-eat on.
  EXPECT_EQ(a->Reserved, 0);
  EXPECT_FALSE(a->boAutoEat);
  EXPECT_EQ(a->ItemType, 0);
  EXPECT_EQ(a->DuraMax, 5000u);
  // The group entry, then the main pair of blank columns 41 and 42.
  EXPECT_EQ(a->GetAttribute(), "3#5#2|3#6#8|3#7#2|3#8#8|3#5#0|3#6#0|3#7#0|3#8#0");
  EXPECT_TRUE(a->bAbilGroup);

  const TItem* b = mgr.GetItem(11);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->boAutoEat);
  EXPECT_EQ(b->ItemType, 1);
  EXPECT_EQ(b->GetAttribute(), "");  // main kind 3: no pair
  EXPECT_TRUE(b->bAbilGroup);
  // Columns 11 and 12 may hold lists. The lists keep all values, while the single fields hold the
  // last one: "1#2" gives Need 2 and "20#30" gives NeedLevel 30.
  EXPECT_EQ(b->Needs, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(b->NeedLevels, (std::vector<std::uint32_t>{20, 30}));
  EXPECT_EQ(b->Need, 2u);
  EXPECT_EQ(b->NeedLevel, 30u);
  EXPECT_EQ(b->InsureType, 2);
  EXPECT_EQ(b->InsureGold, 500);
  // Both separators of "3#4|5" come out as commas.
  EXPECT_EQ(b->GetSuitID(), "3,4,5");

  const TItem* c = mgr.GetItem(12);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Reserved, 5);
  EXPECT_TRUE(c->boAutoEat);
  EXPECT_EQ(c->ItemType, 2);
  // Both values come from the entry 3#103#7: the type is 103 - 100 = 3 and the value is 7.
  EXPECT_EQ(c->nMcType, 3);
  EXPECT_EQ(c->nMacValue, 7);
  // The sheet's own entries come first. Column 34 then adds 3#9#5, columns 41 and 42 add 3#5#1 and
  // 3#6#3, and the 2 and 9 of columns 43 and 44 become 3#102#9.
  EXPECT_EQ(c->GetAttribute(), "3#103#7|1#9#4|3#9#5|3#5#1|3#6#3|3#102#9");
  EXPECT_FALSE(c->bAbilGroup);
  // Five parts in column 12 are read as year, month, day, hour and minute in local time, not as a
  // list of levels.
  EXPECT_EQ(c->NeedLevel, static_cast<std::uint32_t>(LocalTime(2025, 1, 1, 0, 0)));
  // Only the number before the "#" counts here: "4#x" gives 4, and "6#y" gives 6 below.
  EXPECT_EQ(c->nQuality, 4);
  EXPECT_EQ(c->JpColor, 6);
  // The blanks around the cell's text are trimmed. Property 2 is absent even though the text
  // contains "20", because whole fields are compared.
  EXPECT_EQ(c->Article, "3|20");
  EXPECT_TRUE(c->boArticle);
  EXPECT_TRUE(c->IsContainProp(20));
  EXPECT_FALSE(c->IsContainProp(2));
  // The answer is the 4 of 1#9#4, not the 5 of the later entry 3#9#5.
  EXPECT_EQ(c->GetItemAddValue(9), 4);

  // The client copy keeps the sheet's own text for the entries it has.
  std::string copy = g_ClientConfigValue.GetValue("cfg_stditem");
  EXPECT_NE(copy.find("\"attribute\":\"3#5#2|3#6#8|3#7#2|3#8#8|3#5#0"), std::string::npos);
  EXPECT_NE(copy.find("\"Index\":10,\"Name\":\"木剑\""), std::string::npos);
  EXPECT_NE(copy.find("\"AutoEat\":1"), std::string::npos);
}

TEST_F(ItemDefs, ItemSheetCurrenciesBindMoneyAndDuplicates) {
  test::CaptureLog log;
  // Names are cut to 32 characters, so 40 and 42 times the same letter end up equal.
  std::string longName(40, 'x');
  test::WriteItemSheets(
      env,
      {Cells({{0, N(7)}, {1, S("金刚石")}, {2, N(5)}}),
       Cells({{0, N(8)}, {1, S(longName)}, {2, N(5)}}),
       Cells({{0, N(9)}, {1, S(longName + "yy")}, {2, N(5)}})},
      {Cells({{0, N(5)}, {1, S("元宝")}, {2, N(41)}, {7, S("2#3")}, {3, N(4)}, {8, N(77)}}),
       Cells({{0, N(6)}, {1, S("绑定元宝")}, {2, N(41)}, {7, S("2#1")}}),
       Cells({{0, N(7)}, {1, S("重复")}, {2, N(41)}, {7, S("4#1")}}),
       Cells({{0, N(100)}, {1, S("药水")}, {2, N(0)}, {12, N(35)}, {11, N(1)}, {15, N(20)}}),
       Cells({{0, N(101)}, {1, S("药水")}, {2, N(0)}})});
  int stop = mgr.LoadItemsDB();
  // The header row and five item rows make 6; rows dropped as duplicates still count.
  EXPECT_EQ(stop, 6);
  const TItemTables* t = mgr.Tables();
  ASSERT_NE(t, nullptr);
  // The cut name is the key: the third equip row cuts to the same name.
  const TItem* cut = mgr.GetItem(8);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->Name, std::string(32, 'x'));
  EXPECT_EQ(mgr.GetItem(9), nullptr);
  EXPECT_TRUE(log.Contains("cfg_equip.xls row 4"));
  // Index 7 repeats an equipment index: dropped, its bind money kept.
  EXPECT_EQ(mgr.GetItem(7)->Name, "金刚石");
  EXPECT_TRUE(log.Contains("cfg_item.xls row 4"));
  // Index 101 is unused, but its name repeats that of 100, and that alone gets the row dropped.
  EXPECT_EQ(mgr.GetItem(101), nullptr);
  ASSERT_EQ(t->m_BindMoneyList.size(), 2u);
  EXPECT_EQ(t->m_BindMoneyList[0].btGroupId, 2);
  // Each entry packs the second number of column 7 above the item index: "2#3" on item 5 is (3 <<
  // 16) | 5 and "2#1" on item 6 is (1 << 16) | 6. The list is in ascending order, so item 6 comes
  // first although its row is second.
  EXPECT_EQ(t->m_BindMoneyList[0].ArrBindItem, (std::vector<std::uint32_t>{(1u << 16) | 6, (3u << 16) | 5}));
  EXPECT_EQ(t->m_BindMoneyList[1].btGroupId, 4);
  // Currencies: item-sheet definitions below 100.
  ASSERT_EQ(t->SysMoneyList.size(), 2u);
  EXPECT_EQ(t->SysMoneyList[0].nID, 5);
  EXPECT_EQ(t->SysMoneyList[0].btGold, 4);
  EXPECT_EQ(t->SysMoneyList[0].nLook, 77);
  const TItem* potion = mgr.GetItem(100);
  EXPECT_EQ(potion->ItemType, 3);
  // A lone number in column 12 is a plain level, not a date.
  EXPECT_EQ(potion->NeedLevel, 35u);
  EXPECT_EQ(potion->nOverLap, 20);
  EXPECT_EQ(mgr.GetItem(5)->Reserved, 2);
  // Look-ups.
  EXPECT_EQ(mgr.GetItem(0), nullptr);
  EXPECT_EQ(mgr.GetItem(-1), nullptr);
  // An unknown name gives 0, an index for which GetItem returns null.
  EXPECT_EQ(mgr.GetStdItemIdx("没有"), 0);
  EXPECT_EQ(mgr.GetStdItemIdx("药水"), 100);
  EXPECT_EQ(mgr.GetStdItemName(100), "药水");
  EXPECT_EQ(mgr.GetStdItemName(99), "");
}

// Compares the complete client text, so a field added, renamed or moved in the output fails here
// and the expected string has to change with it.
TEST_F(ItemDefs, ClientCopyGolden) {
  test::WriteItemSheets(env, {Cells({{0, N(1)}, {1, S("剑\"1")}, {2, N(5)}, {20, S("描述")}, {64, S("显")}})},
                        {Cells({{0, N(2)}, {1, S("瓶")}, {2, N(3)}, {10, S("3#1#5")}, {30, N(1)}})});
  ASSERT_GE(mgr.LoadItemsDB(), 0);
  // The version is the two file digests joined, equipment first: 32 + 32 = 64 hex digits. Swapping
  // the order gives a different version for the same sheets.
  std::string ver = FileMd5Hex((env.Data() / "cfg_equip.xls").string()) +
                    FileMd5Hex((env.Data() / "cfg_item.xls").string());
  EXPECT_EQ(ver.size(), 64u);
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_stditem"), ver);
  const std::string common = R"("Stock":0,"Color":0,"Job":0,"Hp":0,"Mp":0,"OverLap":0,"effectParam":"","Article":"","shonourBuy":"","shonourSell":"","strengthenjob":0,"AutoEat":0,)";
  const std::string cols = R"("pickset":"","auctionby":"","guangzhu":0,"tipsColor":0,"sort":0,"itemSacle":0,"nGuildContri":0,"ColorMask":0,"superitemparam":"","nEffect":"","supSEffect":"","supBEffect":"","customTipsAtt":"","redCondition":"","tipsIconAng":"","buffid":"","cntEffect":"")";
  // Equipment and item rows share most fields but end differently: the first has comparison,
  // suitid, EquipStep and ShowName, the second AutoEatItem. The quote in the first name must
  // arrive escaped.
  std::string expect =
      R"({"LableName":"cfg_stditem","Ver":")" + ver + R"(","Value":[)" +
      R"({"Index":1,"Name":"剑\"1","StdMode":5,"Shape":0,"Weight":0,"AniCount":0,"Source":0,"Reserved":0,"Looks":0,"DuraMax":0,"Need":0,"NeedLevel":0,"Price":0,)" +
      common + R"("attribute":"3#5#0|3#6#0|3#7#0|3#8#0","AbilGroup":1,"InitAddAtt":"","sEffect":"","bEffect":"","Desc":"描述",)" + cols +
      R"(,"comparison":"","suitid":"","EquipStep":0,"UpgradeLv":0,"ShowName":"显"},)" +
      R"({"Index":2,"Name":"瓶","StdMode":3,"Shape":0,"Weight":0,"AniCount":0,"Source":0,"Reserved":0,"Looks":0,"DuraMax":0,"Need":0,"NeedLevel":0,"Price":0,)" +
      common + R"("attribute":"3#1#5","InitAddAtt":"","sEffect":"","bEffect":"","Desc":"",)" + cols +
      R"(,"UpgradeLv":0,"AutoEatItem":1}]})";
  EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_stditem"), expect);
}

// A good load comes first, then each case spoils one thing. A load that fails must return a
// negative number and leave tables, definitions and client copy as they were.
TEST_F(ItemDefs, FailuresLeaveTheTablesInUse) {
  test::CaptureLog log;
  test::WriteItemSheets(env, {Cells({{0, N(1)}, {1, S("甲")}})}, {Cells({{0, N(2)}, {1, S("乙")}})});
  ASSERT_GE(mgr.LoadItemsDB(), 0);
  const TItemTables* before = mgr.Tables();
  const std::string copy = g_ClientConfigValue.GetValue("cfg_stditem");
  // `make` writes the spoilt sheets and `logged` is a piece of the message expected for them. Row
  // 2 is the first data row, below the header.
  struct TCase {
    const char* what;
    std::function<void()> make;
    const char* logged;
  } cases[] = {
      {"negative date", [&] { test::WriteItemSheets(env, {Cells({{0, N(1)}, {1, S("甲")}, {12, S("-5")}})}, {}); },
       "cfg_equip.xls row 2"},
      {"impossible date", [&] { test::WriteItemSheets(env, {}, {Cells({{0, N(2)}, {12, S("2025#2#30#0#0")}})}); },
       "cfg_item.xls row 2"},
      {"bad insurance", [&] { test::WriteItemSheets(env, {Cells({{0, N(1)}, {60, S("x#y")}})}, {}); },
       "insurance"},
      {"missing item sheet",
       [&] {
         // Both files are written properly first, so the removed one is the only thing wrong. The
         // corrupt case below works the same way.
         test::WriteItemSheets(env, {}, {});
         std::filesystem::remove(env.Data() / "cfg_item.xls");
       },
       "cfg_item.xls"},
      {"corrupt equip sheet",
       [&] {
         test::WriteItemSheets(env, {}, {});
         std::ofstream(env.Data() / "cfg_equip.xls", std::ios::binary) << "not a workbook";
       },
       "cfg_equip.xls"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without clearing, a message from an earlier case could satisfy this one, as several name the
    // same file.
    log.Clear();
    c.make();
    EXPECT_LT(mgr.LoadItemsDB(), 0);
    // Comparing the pointer shows that no new tables were put in place, not even ones with equal
    // content.
    EXPECT_EQ(mgr.Tables(), before);
    EXPECT_EQ(mgr.GetItem(1)->Name, "甲");
    EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_stditem"), copy);
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
  }
}

TEST_F(ItemDefs, ReloadSwapsWholeTables) {
  test::WriteItemSheets(env, {Cells({{0, N(1)}, {1, S("甲")}})}, {});
  ASSERT_GE(mgr.LoadItemsDB(), 0);
  // Taken from the first tables on purpose, to be read again after the reload has replaced them.
  const TItem* old = mgr.GetItem(1);
  test::WriteItemSheets(env, {Cells({{0, N(1)}, {1, S("丙")}}), Cells({{0, N(3)}, {1, S("丁")}, {2, N(999)}, {5, N(42)}})},
                        {});
  ASSERT_GE(mgr.LoadItemsDB(), 0);
  // The replaced definition stays readable (delayed release).
  EXPECT_EQ(old->Name, "甲");
  EXPECT_EQ(mgr.GetItem(1)->Name, "丙");
  // Column 5 of the new row holds 42, and that number leads back to item 3; a number no row holds
  // gives null.
  EXPECT_EQ(mgr.FindItemOfMonIdx(42)->nIdx, 3);
  EXPECT_EQ(mgr.FindItemOfMonIdx(41), nullptr);
}

// A property is one whole "|"-separated field of Article.
TEST(ItemDefsProps, PropertyIsAWholeField) {
  // The comparison is on text and exact: "116|161" contains 16 only inside longer numbers, "3| 16"
  // has a blank in the field, and "016" equals 16 only as a number. Empty fields, as in "|16|", do
  // no harm, and an empty Article lacks even property 0.
  struct Case {
    const char* article;
    int prop;
    bool has;
  };
  const Case cases[] = {{"", 16, false},       {"16", 16, true},      {"16", 1, false},     {"116|161", 16, false},
                        {"3|16", 16, true},    {"16|3", 16, true},    {"|16|", 16, true},   {"3||16|", 16, true},
                        {"3| 16", 16, false},  {"-1|2", -1, true},    {"0", 0, true},       {"", 0, false},
                        {"|", 16, false},      {"1|6", 16, false},    {"016", 16, false},   {"2147483647", 2147483647, true}};
  for (const Case& c : cases) {
    TItem it;
    it.Article = c.article;
    EXPECT_EQ(it.IsContainProp(c.prop), c.has) << "\"" << c.article << "\" " << c.prop;
  }
}

TEST(ItemDigest, Md5OfAFile) {
  test::TItemsEnv env;
  std::ofstream(env.Data() / "abc.txt", std::ios::binary) << "abc";
  EXPECT_EQ(FileMd5Hex((env.Data() / "abc.txt").string()), "900150983cd24fb0d6963f7d28e17f72");
  // A file that does not exist yields an empty digest.
  EXPECT_EQ(FileMd5Hex((env.Data() / "none.txt").string()), "");
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {
TEST(ItemClientCopy, TextsAsTheLegacyCodePageCarriesThem) {
  EXPECT_EQ(LegacyPageText("abc"), "abc");
  EXPECT_EQ(LegacyPageText("屠龙刀"), "屠龙刀");
  // A character the code page lacks becomes a single "?", although it takes four bytes in UTF-8,
  // and the text after it is kept.
  EXPECT_EQ(LegacyPageText("a😀中"), "a?中");
  EXPECT_EQ(LegacyPageText("【神】"), "【神】");  // outside the fast path, held by GBK
}
}  // namespace
}  // namespace quarn
