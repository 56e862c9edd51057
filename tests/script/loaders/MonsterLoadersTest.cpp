// The monster sheet, the drop files and sheets, the attack table, the spawn
// sheet and the monsters' side tables: cells to records, rows that are
// skipped, and reloads that publish whole new tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "LoaderWorldKit.h"
#include "engine/drops/MonDrops.h"
#include "engine/kv/KeyValueStore.h"
#include "engine/user/CustomMonAttack.h"
#include "foundation/Clock.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/PetLevel.h"
#include "items/client/ClientConfig.h"
#include "items/defs/ItemManager.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonGenInfo.h"
#include "monsters/MonManage.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/LoaderTables.h"
#include "script/loaders/SheetCells.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "world/creature/MonsterTables.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

using Rows = std::vector<TRowValues>;

// A monster row: name, race and the given extra cells.
TRowValues MonRow(int idx, const std::string& name, std::initializer_list<std::pair<int, TCellValue>> extra = {}) {
  // Race 80 in column 2 is what the spawn tests later find as nRace.
  TRowValues row = Cells({{0, N(idx)}, {1, S(name)}, {2, N(80)}, {5, N(3)}});
  for (const auto& [c, v] : extra) {
    // The row grows just far enough for the cell, and skipped columns stay empty: column 52 makes
    // it 53 cells wide. An extra cell for a column set above replaces that value.
    if (row.size() <= static_cast<std::size_t>(c)) row.resize(static_cast<std::size_t>(c) + 1);
    row[static_cast<std::size_t>(c)] = v;
  }
  return row;
}

// A drop list as text: groups "[sel/max name con clear]" with entries "sel/max name xcount @label".
std::string Describe(const TMonItemList& l) {
  std::ostringstream o;
  for (const TMonItem& g : l.Groups) {
    // Empty fields still leave their separating spaces, so a plain group prints as "[1/1   0]"
    // with three of them. The expected texts depend on this.
    o << "[" << g.SelPoint << "/" << g.MaxPoint << " " << g.ItemName << " " << g.sCon << " " << g.bClearParam << "]";
    // Points are printed as stored: a file's "1/2" shows as 0/2. A call name brings its own "@",
    // so "@Got" prints as "@@Got".
    for (const TMonItemRand& e : g.RandList)
      o << " " << e.SelPoint << "/" << e.MaxPoint << " " << e.ItemName << " x" << e.Count
        << (e.CallFunc.empty() ? "" : " @" + e.CallFunc);
    o << ";";
  }
  return o.str();
}

// Joins the loader world with an item manager and a drop table. Items must be loaded before
// monsters or drops, because drop rows look items up by name or index.
class MonsterLoaders : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    // The loader gets callbacks and asks for the registries and the drop table when it needs them.
    // Both point into this fixture.
    db.SetMagicRegistries([this] { return &reg; });
    db.SetDropTarget([this] { return &drops; });
    SetItemManager(&items);
    // The two items that the drop tests use: Sword has index 25 and Pill has index 101.
    WriteItemSheets(env, {Cells({{0, N(25)}, {1, S("Sword")}, {2, N(5)}})}, {Cells({{0, N(101)}, {1, S("Pill")}})});
    ASSERT_GE(items.LoadItemsDB(), 0);
    // The flag belongs to the whole process, so it is reset before and after each test. Otherwise
    // a drop sheet loaded by one test would show in the next.
    g_NewMonItemExit.store(false);
  }
  void TearDown() override {
    // The global pointer refers to the member items, so it is taken back before the fixture is
    // destroyed.
    SetItemManager(nullptr);
    g_NewMonItemExit.store(false);
    LoaderWorld::TearDown();
  }
  // Loads the monster sheet as the start does and returns the table in use.
  std::shared_ptr<const TMonsterTable> LoadMonsters(const Rows& rows) {
    // The returned pointer holds the table of this moment. A later reload publishes another one,
    // and the caller can compare the two.
    WriteSheet("cfg_monster.xls", rows);
    EXPECT_GE(db.RunLoad(TLoadId::LoadMonsterDB), 0);
    return reg.MonsterList();
  }
  std::string DropsOf(const std::string& text) {
    WriteText("MonItems/Hen.txt", text);
    // A new list for each call, so the groups of one text cannot mix with those of the text
    // before.
    TMonItemList l;
    db.LoadMonitems("Hen", l);
    return Describe(l);
  }

  TItemMagange items;
  // The drop table's number source gives 0 each time, which keeps the tests free of chance.
  TMonDrops drops{&reg, nullptr, [](std::int32_t) { return 0; }};
};

// ---- the monster sheet ----

TEST_F(MonsterLoaders, MonsterColumnsCompositeCellsAndClientCopy) {
  // The drop and icon files are found by the monster's name while the sheet loads, so both must be
  // written before LoadMonsters.
  WriteText("MonItems/Hen.txt", "1/2 Pill\r\n");
  WriteText("MonIcons/Hen.txt", "3 2 halo.png 4 5 1\r\n");
  auto t = LoadMonsters({
      Cells({{0, S("//IDX")}, {1, S("Name")}}),
      MonRow(7, "Hen",
             {{6, N(1)},     {8, N(40)},  {9, S("0#0#10-20|1#3#5|3#1#500|0#99#7|0#9#2|0#9#4")},
              {10, N(2)},    {12, N(150)}, {15, N(0)}, {17, S("250#60#180")},  {18, S("5#100")},
              {23, N(1)},    {24, N(5)},   {25, N(11)}, {31, N(17)}, {33, S("flame.png|x")},
              {34, N(50)},   {38, N(30)},  {39, N(2)},  {44, S("1|2")}, {47, N(3)}, {48, N(1)},
              {49, S("1#2#3#4#5")}, {50, S("7#8#9")}, {51, S("p1")}, {52, S("12")}}),
      MonRow(8, "Deer", {{12, N(900)}, {15, N(600)}, {17, S("250")}, {18, S("-1")}, {24, N(20)}}),
      MonRow(9, "Owl", {{17, S("")}, {18, S("")}, {24, N(0)}, {49, S("1#2#3")}}),
      MonRow(10, "Hen", {{8, N(999)}}),  // a repeated name: skipped
  });
  // Five rows give three monsters: the heading row and the second "Hen" are left out.
  ASSERT_EQ(t->Count(), 3u);
  const TMonInfo* h = t->Find("Hen");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Idx, 7);
  EXPECT_EQ(h->dwExp, 40);
  // 200 is the lowest speed value for both fields. Deer's 900 and 600 lie above it, and its 900
  // comes back unchanged below.
  EXPECT_EQ(h->wWalkSpeed, 200);    // raised from 150
  EXPECT_EQ(h->wAttackSpeed, 200);  // raised from 0
  // Column 9 holds items split by "|", each with three parts split by "#", the middle one being
  // the id. Id 0 with "10-20" sets the low ends of MC and SC to 10 and the high ends to 20.
  EXPECT_EQ(h->wMC1, 10);
  EXPECT_EQ(h->wSC1, 10);
  EXPECT_EQ(h->wMC2, 20);
  EXPECT_EQ(h->wSC2, 20);
  EXPECT_EQ(h->wDC1, 5 + 2);  // attribute id 3 adds, column 39 adds
  EXPECT_EQ(h->nHP, 500 + 50);  // the id is the middle part; column 34 adds
  EXPECT_EQ(h->wAC1, 4);      // id 9 twice: the later item wins
  EXPECT_EQ(h->wSpeed, 2);
  // Id 99 has no field of its own in the record, so it lands in this list. The ids 0, 1, 3 and 9
  // were taken into fields and do not appear here.
  ASSERT_EQ(h->AddAttList->Items.size(), 1u);
  EXPECT_EQ(h->AddAttList->Items[0].btID, 99);
  // The item's first part is 0, yet the entry carries 3.
  EXPECT_EQ(h->AddAttList->Items[0].btJob, 3);
  EXPECT_EQ(h->AddAttList->Items[0].nValue, 7);
  EXPECT_EQ(h->wMAC2, 30);
  EXPECT_EQ(h->wMAC1, 30);
  // "250#60#180" splits into colour, high level and high level colour. Deer's "250" leaves the
  // level at 0, and Owl's empty cell gives the colour 255.
  EXPECT_EQ(h->nColor, 250);
  EXPECT_EQ(h->HighLevel, 60);
  EXPECT_EQ(h->HighLevelColor, 180);
  // "5#100" gives the two numbers in turn. Deer's lone "-1" sets both to -1, while Owl's empty
  // cell leaves 0.
  EXPECT_EQ(h->nRehealthCd, 5);
  EXPECT_EQ(h->nRehealthHP, 100);
  EXPECT_TRUE(h->boGoMonHome);
  EXPECT_EQ(h->nHomeRate, 5);
  EXPECT_TRUE(h->IsBoss());
  // Columns 25 to 31 fill the seven entries in order: column 25 is entry 0 and column 31 is entry
  // 6.
  EXPECT_EQ(h->MacDefAbil[0], 11);
  EXPECT_EQ(h->MacDefAbil[6], 17);
  EXPECT_EQ(h->sAttackList, "1|2");
  EXPECT_EQ(h->nDropSet, 3);
  EXPECT_EQ(h->nActiveAttack, 1);
  EXPECT_EQ(h->nDrillOut, 1);
  EXPECT_EQ(h->nDrillOutEffID, 2);
  EXPECT_EQ(h->nDrillOutDir, 3);
  EXPECT_EQ(h->nDrillOutDelay, 4);
  EXPECT_EQ(h->nDrillOuttype, 5);
  EXPECT_EQ(h->nDieEffID, 7);
  EXPECT_EQ(h->nDieEffTime, 8);
  EXPECT_EQ(h->nDieEffNum, 9);
  EXPECT_EQ(h->m_sMonParam1, "p1");
  EXPECT_EQ(h->nDrillOutRange, 12);
  // Only the part before "|" is used. This icon from the sheet sits in slot 0, and the line of the
  // icon file names slot 3, so the two do not collide.
  EXPECT_EQ(h->Icons[0].sEffSrc, "flame.png");
  EXPECT_EQ(h->Icons[0].iEffType, 1);
  EXPECT_EQ(h->Icons[3].sEffSrc, "halo.png");
  EXPECT_EQ(h->Icons[3].iX, 4);
  ASSERT_NE(h->ItemList, nullptr);
  EXPECT_EQ(Describe(*h->ItemList), "[1/1   0] 0/2 Pill x1;");

  const TMonInfo* d = t->Find("Deer");
  EXPECT_EQ(d->wWalkSpeed, 900);
  EXPECT_EQ(d->nColor, 250);
  EXPECT_EQ(d->HighLevel, 0);
  EXPECT_EQ(d->nRehealthCd, -1);
  EXPECT_EQ(d->nRehealthHP, -1);
  EXPECT_FALSE(d->boGoMonHome);  // 20 is out of range
  EXPECT_EQ(d->nHomeRate, 0);
  const TMonInfo* o = t->Find("Owl");
  EXPECT_EQ(o->nColor, 255);
  EXPECT_EQ(o->nRehealthCd, 0);
  EXPECT_FALSE(o->boGoMonHome);
  EXPECT_EQ(o->nDrillOutEffID, 2);
  EXPECT_EQ(o->nDrillOutDelay, 0);  // no further "#": the rest is ignored
  // A monster without a drop file still has a list, only an empty one, so it can be used without a
  // null check.
  EXPECT_EQ(o->ItemList->Groups.size(), 0u);

  std::string copy;
  ASSERT_TRUE(FindClientCopy("cfg_monster", copy));
  EXPECT_NE(copy.find("\"LableName\":\"cfg_monster\""), std::string::npos);
  EXPECT_NE(copy.find("\"Name\":\"Owl\""), std::string::npos);
  EXPECT_EQ(copy.find("\"IDX\":10"), std::string::npos);  // the repeated row is not copied
  // The client copy carries the composite cell as its raw text, not as the values parsed from it.
  EXPECT_NE(copy.find("\"Attribute\":\"0#0#10-20"), std::string::npos);
}

TEST_F(MonsterLoaders, MissingMonsterSheetEndsTheLoadAndKeepsTheTable) {
  auto before = LoadMonsters({MonRow(1, "Hen")});
  std::filesystem::remove(env.Data() / "cfg_monster.xls");
  TMonsterTable fresh;
  // A try block and not EXPECT_THROW, because the message itself is checked: it must name the
  // sheet.
  try {
    db.LoadMonsterDB(fresh);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("---> 文件："), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("cfg_monster.xls 不存在！"), std::string::npos);
  }
  // RunLoad turns the exception into -1.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonsterDB), -1);
  // Compares the pointers: the very same table is still published, not an equal copy.
  EXPECT_EQ(reg.MonsterList(), before);
}

// ---- drop files ----

TEST_F(MonsterLoaders, DropFileLanguage) {
  // The section is there twice, as "[@Gems]" and "[@gems]". A call to @Gems takes both, so Ruby
  // and Opal arrive together, and Junk from @Other stays out.
  WriteText("QuestDiary/Drops.txt",
            "[@Gems]\r\n{\r\n1/10 Ruby\r\n}\r\n[@Other]\r\n{\r\n1/1 Junk\r\n}\r\n[@gems]\r\n{\r\n1/20 Opal 2\r\n}\r\n");
  WriteText("QuestDiary/More.txt", "[@Extra]\r\n{\r\n1/30 Jade\r\n}\r\n");
  // An entry's first number is stored one lower: "5/100" becomes 4/100. Text that is no number
  // counts as -1, so "x/y" becomes -2/-1. A group's own "1/5" is kept as written. The item count
  // is 1 when none is given.
  struct Case {
    const char* text;
    const char* groups;
  } cases[] = {
      {"1/100 Pill\r\n5/100 Sword 3\r\n", "[1/1   0] 0/100 Pill x1 4/100 Sword x3;"},
      {"; comment\r\n\r\n(\r\n1/2 Pill\r\n)\r\n1/3 Sword|@Got\r\n",
       "[1/1   0] 0/2 Pill x1;[1/1   0] 0/3 Sword x1 @@Got;"},
      {"#CALL [Gone.txt] @Gems\r\n1/5 Pill\r\n", "[1/1   0] 0/5 Pill x1;"},
      {"#CHILD 1/5 RANDOM\r\n(\r\n1/2 Pill\r\n#call [Drops.txt] @Gems\r\n",
       "[1/5 RANDOM  0] 0/2 Pill x1 0/10 Ruby x1 0/20 Opal x2;"},
      {"#CALL [More.txt] @Extra\r\n#CALL [Drops.txt] @Other\r\n",
       "[1/1   0] 0/30 Jade x1 0/1 Junk x1;"},
      {"#CASE K|1 RANDOM\r\nV\r\n1/4 Pill\r\n", "[1/1 RANDOM K=V 1] 0/4 Pill x1;"},
      {"#IF [LEVEL>10|1] RANDOM\r\n1/4 Pill\r\n)\r\n#IF [LEVEL>20] \r\n", "[1/1 RANDOM LEVEL>10 1] 0/4 Pill x1;[1/1  LEVEL>20 0];"},
      {"x/y Pill\r\n", "[1/1   0] -2/-1 Pill x1;"},
      {"#CALL [../../escape.txt] @Gems\r\n1/5 Pill\r\n", "[1/1   0] 0/5 Pill x1;"},
  };
  // Lines outside a group gather in a default 1/1 group, and ")" closes a group so that later
  // lines start another. A group left open at the end of the text is still kept, as the #CHILD
  // case shows, and so is one without entries, as the last #IF shows. The "|1" after a condition
  // becomes the final flag.
  for (const Case& c : cases) EXPECT_EQ(DropsOf(c.text), c.groups) << c.text;
}

TEST_F(MonsterLoaders, BossDropsGoToTheLastDefinitionOfAnIndex) {
  // Hen and Deer share index 7, and the later row, Deer, receives the boss drop.
  auto t = LoadMonsters({MonRow(7, "Hen"), MonRow(7, "Deer"), MonRow(8, "Owl")});
  WriteSheet("cfg_boss_drop.xls", {Cells({{0, S("//")}}), Cells({{0, N(1)}, {1, N(7)}, {2, N(101)}, {3, N(50)},
                                                                {4, N(100)}, {5, N(200)}, {6, S("@Boss")}}),
                                   Cells({{0, N(2)}, {1, N(99)}, {2, N(25)}, {3, N(5)}})});
  // The result is 3 for three rows, although the heading row and the row for the unknown index 99
  // add no drop.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonDropItemsEx), 3);
  EXPECT_EQ(Describe(*t->Find("Deer")->ItemList), "[1/1   0] 0/50 Pill x1 @@Boss;");
  EXPECT_TRUE(t->Find("Hen")->ItemList->Groups.empty());
  EXPECT_EQ(t->Find("Deer")->ItemList->Groups[0].RandList[0].nCloseTime, 200);
}

// ---- drop details ----

TEST_F(MonsterLoaders, DropDetailSheetsAndReloadsThatNeverDouble) {
  // Zero is given index 0 on purpose: its row in the drop sheet is dropped, while that of an
  // unknown name is kept.
  LoadMonsters({MonRow(7, "Hen"), MonRow(0, "Zero")});
  WriteSheet("cfg_monitems.xls",
             {Cells({{0, S("//")}}), Cells({{0, N(1)}, {1, S(" Hen ")}, {2, N(1)}, {3, N(50)}, {4, N(0)}, {5, S("Pill")},
                                            {6, N(10)}, {8, S("1#3")}, {12, S("2026-01-01 08:00:00")}}),
              Cells({{0, N(2)}, {1, S("Zero")}, {4, N(25)}}),  // monster index 0: skipped
              Cells({{0, N(3)}, {1, S("Stranger")}, {4, N(25)}})});
  WriteSheet("cfg_monitems2.xls", {Cells({{0, N(1)}, {1, S("Hen")}, {4, N(25)}, {7, N(500)}})});
  // The first sheet has four rows and the second has one.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonItemsDB), 4 + 1);  // final row indexes, the comment row counted
  EXPECT_TRUE(g_NewMonItemExit.load());
  EXPECT_TRUE(drops.IsUseNewItemDrop());
  // The last sheet read gives the version.
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_monitems"), FileMd5Hex((env.Data() / "cfg_monitems2.xls").string()));
  // Fetches the published table anew at each call, so it sees the latest reload. The details are
  // returned as a copy and outlive the local pointer.
  auto details = [this](const char* name) {
    auto t = drops.MonItemList();
    auto it = t->find(name);
    return it == t->end() ? std::vector<TMonItemDetail>{} : it->second->ItemDetail;
  };
  auto hen = details("Hen");
  ASSERT_EQ(hen.size(), 2u);  // both sheets, in sheet order
  EXPECT_EQ(hen[0].ItemId, 101);  // resolved by name
  // The cell holds a date and a time, and only the time of day is kept.
  EXPECT_EQ(hen[0].StartTime, "08:00:00");
  EXPECT_EQ(hen[0].Amount, "1#3");
  EXPECT_EQ(hen[1].ItemName, "Sword");  // resolved by index
  EXPECT_EQ(hen[1].Percent, 500);
  EXPECT_TRUE(details("Zero").empty());
  ASSERT_EQ(details("Stranger").size(), 1u);
  // A name that the monster sheet does not know keeps its details under the id -1.
  EXPECT_EQ(drops.MonItemList()->at("Stranger")->MonId, -1);

  // Every reload publishes a fresh table with each detail once; the table a
  // drop pass took before stays whole.
  auto before = drops.MonItemList();
  // Two rounds, because adding to the old table instead of building a new one would show as 4
  // details or more.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(db.ReloadExcle(3), 1);
  EXPECT_EQ(details("Hen").size(), 2u);
  EXPECT_EQ(db.ReloadExcle(2), 2);
  EXPECT_EQ(details("Hen").size(), 2u);
  EXPECT_NE(drops.MonItemList(), before);
  // The earlier table still has its two details, so a reload did not write into it.
  EXPECT_EQ(before->at("Hen")->ItemDetail.size(), 2u);

  // A sheet with headings alone still counts its comment row: the configured
  // drops stay on (kept as the table always behaved).
  WriteSheet("cfg_monitems.xls", {Cells({{0, S("//")}})});
  std::filesystem::remove(env.Data() / "cfg_monitems2.xls");
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonItemsDB), 1);
  EXPECT_TRUE(g_NewMonItemExit.load());
  EXPECT_TRUE(drops.MonItemList()->empty());
  std::filesystem::remove(env.Data() / "cfg_monitems.xls");
  // With neither sheet present the load gives -2 and leaves the flag as the load before set it.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonItemsDB), -2);
  EXPECT_TRUE(g_NewMonItemExit.load());  // unchanged
}

TEST_F(MonsterLoaders, DropListReloadGivesNewListsAndKeepsTheOldTableWhole) {
  WriteText("MonItems/Hen.txt", "1/2 Pill\r\n");
  // Kept so that the table from before the reload can be checked after it.
  auto before = LoadMonsters({MonRow(7, "Hen")});
  WriteText("MonItems/Hen.txt", "1/3 Sword\r\n");
  EXPECT_EQ(db.ReloadExcle(3), 1);
  auto after = reg.MonsterList();
  ASSERT_NE(after, before);
  EXPECT_EQ(Describe(*after->Find("Hen")->ItemList), "[1/1   0] 0/3 Sword x1;");
  EXPECT_EQ(Describe(*before->Find("Hen")->ItemList), "[1/1   0] 0/2 Pill x1;");
  // Both tables point to the same attribute list: this reload renews the drop lists and shares the
  // rest. Changing such a list in place would therefore change the old table too.
  EXPECT_EQ(after->Find("Hen")->AddAttList, before->Find("Hen")->AddAttList);
  // Drop mode 1: the lists hold the boss sheet's groups only.
  g_DataConfig.Modify([](TGameConfig& c) { c.nMonDropType = 1; });
  WriteSheet("cfg_boss_drop.xls", {Cells({{0, N(1)}, {1, N(7)}, {2, N(25)}, {3, N(9)}})});
  EXPECT_EQ(db.ReloadExcle(3), 1);
  // Hen.txt still offers a Sword at 1/3, but only the sheet's 0/9 appears.
  EXPECT_EQ(Describe(*reg.MonsterList()->Find("Hen")->ItemList), "[1/1   0] 0/9 Sword x1;");
}

// ---- the attack table ----

TEST_F(MonsterLoaders, AttackTableCells) {
  // Two rows with full cells, of kinds 1 and 4 in column 5, show that the same column can mean
  // different things. The other rows are a repeated id, a row without an id and a short row that
  // falls back on defaults.
  WriteSheet("cfg_monattack.xls",
             {Cells({{0, S("//id")}}),
              Cells({{0, N(7)}, {1, N(3)}, {5, N(1)}, {6, N(1)}, {8, S("0")}, {9, N(4)}, {10, S("2#5")},
                     {11, S("150#40")}, {12, S("1")}, {13, S("1##|2#9#8#7")}, {14, S("2#10#20#30|7#1#1#1")},
                     {16, S("2#1#1#1")}, {18, S("1")}, {20, S("1#2#3#-4|x#5#6#7")}}),
              Cells({{0, N(7)}, {1, N(99)}}),  // the first row of an id wins
              Cells({{0, N(8)}, {2, S("2000#50#30#3#10")}, {5, N(4)}, {6, N(3)}, {9, N(6)}, {11, S("4")},
                     {17, S("Hen#3|Deer|#2")}, {7, S("1#2#3")}, {21, N(9)}}),
              Cells({{0, S("x")}, {1, N(1)}}),  // no id
              Cells({{0, N(9)}, {5, N(3)}, {6, N(7)}, {9, N(5)}})});
  // Success is 0 here and not a count of rows.
  EXPECT_EQ(db.RunLoad(TLoadId::LoadCustomMonAttack), 0);
  const TCustomMonAttack* a = reg.GetCMAttack(7);
  ASSERT_NE(a, nullptr);
  // The 3 comes from the first row of id 7. The later row with 99 did not replace it.
  EXPECT_EQ(a->nEffGroupID, 3);
  // Column 2 is empty in this row, so this value and the four after it are the defaults. Row 8
  // fills them from "2000#50#30#3#10".
  EXPECT_EQ(a->nCDTime, 100);
  EXPECT_EQ(a->nHPLimit, 100);
  EXPECT_EQ(a->nAttackRate, 100);
  EXPECT_EQ(a->nMaxTimes, 0);
  EXPECT_EQ(a->nResumeTime, 0);
  EXPECT_FALSE(a->boMutilEff);  // target type 1, column 8 "0"
  EXPECT_EQ(a->nDistance, 4);
  // Column 10 "2#5" gives the range and the target limit. Column 11 "150#40" then gives the power
  // rate and the base power.
  EXPECT_EQ(a->nRange, 2);
  EXPECT_EQ(a->nTargetLimit, 5);
  EXPECT_EQ(a->nPowerRate, 150);
  EXPECT_EQ(a->nBasePower, 40);
  EXPECT_TRUE(a->boRealHarm);
  EXPECT_TRUE(a->boMonEffect);
  // Column 13: slot 1 with empty values takes the defaults 5 and 1; slot 2 its values.
  EXPECT_TRUE(a->aAddEffect[1].boEffect);
  EXPECT_EQ(a->aAddEffect[1].nParam1, 5);
  EXPECT_EQ(a->aAddEffect[1].nParam2, 1);
  EXPECT_EQ(a->aAddEffect[2].nParam1, 9);
  EXPECT_EQ(a->aAddEffect[2].nParam3, 7);
  // Column 14: code 2 is slot 4; code 7 is ignored.
  EXPECT_TRUE(a->aAddEffect[4].boEffect);
  EXPECT_EQ(a->aAddEffect[4].nParam1, 10);
  EXPECT_EQ(a->aAddEffect[4].nParam2, 20);
  EXPECT_EQ(a->aAddEffect[4].nParam3, 30);
  // Code 2 went to slot 4, two places on, so code 7 would have landed in slot 9.
  EXPECT_FALSE(a->aAddEffect[9].boEffect);
  // Column 16: code 2 is slot 12 (no defaults beyond slot 10).
  EXPECT_TRUE(a->aAddEffect[12].boEffect);
  ASSERT_EQ(a->AddBuffList.size(), 2u);
  EXPECT_EQ(a->AddBuffList[0].nParam3, 3);
  EXPECT_EQ(a->AddBuffList[0].nParam4, 0);  // negative stored as 0
  EXPECT_EQ(a->AddBuffList[1].nParam1, 0);  // not digits
  // Only the part that is no number turns to 0. The rest of the same entry is kept.
  EXPECT_EQ(a->AddBuffList[1].nParam4, 7);

  const TCustomMonAttack* s = reg.GetCMAttack(8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nCDTime, 2000);
  EXPECT_EQ(s->nHPLimit, 50);
  EXPECT_EQ(s->nAttackRate, 30);
  EXPECT_EQ(s->nMaxTimes, 3);
  // The last part, 10, is in minutes: 10 * 60 * 1000 is 600000 ms.
  EXPECT_EQ(s->nResumeTime, 600000);
  EXPECT_EQ(s->nTargetType, 0);  // kind 4 with target type 3
  EXPECT_TRUE(s->boMutilEff);
  EXPECT_EQ(s->nDistance, 6);
  // For kind 4, column 11 is a limit on recalled monsters and not a power, which is why nPowerRate
  // stays 0.
  EXPECT_EQ(s->nRecallSumLimit, 4);
  EXPECT_EQ(s->nPowerRate, 0);
  // "Hen#3|Deer|#2" gives two entries: the one without a name is dropped, and Deer without a
  // number counts 1.
  ASSERT_EQ(s->nRecallCount, 2);
  EXPECT_EQ(s->aRecall[0].sMon, "Hen");
  EXPECT_EQ(s->aRecall[0].iCount, 3);
  EXPECT_EQ(s->aRecall[1].iCount, 1);
  // Column 7 "1#2#3" is split in turn: its first part is read here and its third part is
  // nCenterPoint.
  EXPECT_EQ(s->nAtom, 1);
  EXPECT_EQ(s->nCenterPoint, 3);
  EXPECT_EQ(s->nDuration, 9);
  // The cell says 5, but this target type sets the distance to 0.
  EXPECT_EQ(reg.GetCMAttack(9)->nDistance, 0);  // target type 7
  EXPECT_EQ(reg.GetCMAttack(9)->nPowerRate, 100);
}

// ---- the spawn sheet ----

class SpawnLoader : public MonsterLoaders {
 protected:
  void SetUp() override {
    // The order matters: the map files and Mapinfo.txt come before LoadMapInfo, and both maps and
    // monsters come before a spawn sheet, whose rows are matched against them by name. Map 3 is
    // marked KUAFU and is the cross-server map of these tests.
    MonsterLoaders::SetUp();
    WriteMap("0");
    WriteMap("3");
    WriteText("Mapinfo.txt", "[0 A]\r\n[3 B] KUAFU\r\n");
    ASSERT_EQ(db.LoadMapInfo(), 1);
    LoadMonsters({MonRow(7, "Hen")});
  }
  // Copies of the map's rules (the map's world thread may be spawning).
  std::vector<std::shared_ptr<TMonGenInfo>> Rules(const char* map) {
    std::vector<std::shared_ptr<TMonGenInfo>> out;
    TMonManage* m = MonManageOf(maps->FindMap(map));
    // A map without a spawn manager gives an empty list, the same as one without rules.
    if (!m) return out;
    std::lock_guard<TMyLock> g(m->MonGenLock());
    // Starts at 1 because entry 0 is a placeholder and not a rule.
    for (std::int32_t i = 1; i < m->MonGenCount(); ++i) {
      // The copy is made under the lock, so a test can read its fields after the lock is released.
      // The CertList is emptied in the copy only.
      auto c = std::make_shared<TMonGenInfo>(*m->MonGenAt(i));
      c->CertList.clear();
      out.push_back(std::move(c));
    }
    return out;
  }
};

TEST_F(SpawnLoader, RulesByRowWithTheRoleFilter) {
  WriteSheet("cfg_mongen.xls",
             {Cells({{0, S("//map")}}),
              Cells({{0, S("0")}, {1, N(5)}, {2, N(6)}, {3, S("Hen")}, {4, N(2)}, {5, N(3)}, {6, N(60)}, {10, N(1)}}),
              Cells({{0, S("0")}, {3, S("Hen")}, {5, N(0)}, {6, N(30)}, {8, S("12")}, {9, S("@Spawned")},
                     {11, S("fx")}, {12, N(4)}, {13, N(4)}, {18, S("2026-01-01 08:00:00")}, {19, S("20:00:00")}}),
              Cells({{0, S("0")}, {3, S("Hen")}, {5, N(2)}, {6, N(0)}}),    // no interval
              Cells({{0, S("3")}, {3, S("Hen")}, {5, N(2)}, {6, N(10)}}),   // cross-server map
              Cells({{0, S("9")}, {3, S("Hen")}, {5, N(2)}, {6, N(10)}}),   // no such map
              Cells({{0, S("0")}, {3, S("Ghost")}, {5, N(2)}, {6, N(10)}})});
  CaptureLog log;
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonGen), 1);
  auto rules = Rules("0");
  // Three rules come from the first Hen row, whose count of 3 is split up because column 10 is
  // set, and one comes from the second. The other four rows give none here.
  ASSERT_EQ(rules.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rules[i]->nCount, 1);  // death-refresh: one rule per monster
    EXPECT_TRUE(rules[i]->bDieModeRefresh);
    // The sheet gives seconds and the rule holds milliseconds: 60 becomes 60000.
    EXPECT_EQ(rules[i]->dwZenTime, 60000u);
    EXPECT_EQ(rules[i]->nRange, 2);
    EXPECT_EQ(rules[i]->MapnColor, 255);  // empty colour cell
    EXPECT_EQ(rules[i]->nRace, 80);
  }
  const TMonGenInfo* r = rules[3].get();
  EXPECT_EQ(r->nCount, 1);  // count 0 becomes 1
  EXPECT_FALSE(r->bDieModeRefresh);
  EXPECT_EQ(r->MapnColor, 12);
  EXPECT_EQ(r->sQFField, "@Spawned");
  EXPECT_GT(r->nEffectId, 0);
  EXPECT_EQ(r->sStartTime, "08:00:00");
  EXPECT_EQ(r->sEndTime, "20:00:00");
  EXPECT_TRUE(Rules("3").empty());
  EXPECT_TRUE(log.Contains("unknown monster Ghost"));

  // On a cross server only the cross-server map takes rules.
  SetKuafu(1);
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonGen), 1);
  // These are the four rules of the first load. The second load neither added to them nor took
  // them away.
  EXPECT_EQ(Rules("0").size(), 4u);
  EXPECT_EQ(Rules("3").size(), 1u);
}

TEST_F(SpawnLoader, StartDelayNeverWrapsAfterAShortUptime) {
  struct Case {
    std::int64_t now, minutes;
    std::uint32_t zen;
    std::int64_t start;
  } cases[] = {
      {1000000, 5, 60000, 1000000 + 240000},  // the first spawn 5 minutes on
      {5000, 1, 600000, 1},                   // would be below zero: clamped
      {0, 0, 60000, 1},
      {10'000'000'000LL, 2, 1000, 10'000'000'000LL + 119000},
  };
  // The start is now + minutes * 60000 - zen, but at least 1. The interval is taken off because it
  // runs once more before the first spawn: 5 minutes less 60000 ms is 240000. In the second case
  // 5000 + 60000 - 600000 is below zero and becomes 1.
  for (const Case& c : cases) EXPECT_EQ(SpawnStartTick(c.now, c.minutes, c.zen), c.start) << c.now;

  WriteSheet("cfg_mongen.xls", {Cells({{0, S("0")}, {3, S("Hen")}, {5, N(1)}, {6, N(60)}, {14, S("5#gate")}, {15, N(1)}}),
                                Cells({{0, S("0")}, {3, S("Hen")}, {5, N(1)}, {6, N(6000)}, {14, S("1")}})});
  // Read before the load, so it is a lower bound for the tick that the loader uses. The upper
  // check allows 60 seconds for the load itself.
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonGen), 1);
  auto rules = Rules("0");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_GE(static_cast<std::int64_t>(rules[0]->dwStartTick), now + 240000);
  EXPECT_LE(static_cast<std::int64_t>(rules[0]->dwStartTick), now + 240000 + 60000);
  // Column 14 "5#gate" is split at the "#": 5 is the delay in minutes and the rest is passed on as
  // the gate's parameters.
  EXPECT_EQ(rules[0]->sGateParams, "gate");
  EXPECT_TRUE(rules[0]->bGateMonUseQF);
  // 1 minute less 100 minutes after 1,000 s of uptime: clamped, never a
  // wrapped value that would put the first spawn off for ever.
  EXPECT_EQ(rules[1]->dwStartTick, 1u);
}

// The gate states of the spawn sheet's delayed rows, as the key/value store
// keeps them.
struct GateKvDouble : IKeyValueStore {
  // Registers itself as the process's store and takes itself out when destroyed. It must therefore
  // exist before the load under test, and two at once would replace each other.
  GateKvDouble() { SetO2OStore(this); }
  ~GateKvDouble() override { SetO2OStore(nullptr); }
  // The three numbers of a call form the key, and the value is a number with its text. The plain
  // write stores an empty text.
  std::map<std::tuple<std::int32_t, std::int32_t, std::int64_t>, std::pair<std::int64_t, std::string>> kv;
  // The boSave flag of each write in order, so a test can tell values kept in memory from ones to
  // be stored.
  std::vector<bool> saved;
  std::optional<std::int64_t> GetKv(std::int32_t a, std::int32_t o, std::int64_t k) override {
    auto it = kv.find({a, o, k});
    // An absent key gives no value, which differs from a stored 0.
    if (it == kv.end()) return std::nullopt;
    return it->second.first;
  }
  void SetKValue(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, bool boSave) override {
    kv[{a, o, k}] = {v, std::string()};
    saved.push_back(boSave);
  }
  void SetKValuePS(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, const std::string& sv,
                   bool boSave) override {
    kv[{a, o, k}] = {v, sv};
    saved.push_back(boSave);
  }
  void DeleteKv(std::int32_t a, std::int32_t o, std::int64_t k) override { kv.erase({a, o, k}); }
};

// A delayed row publishes its gate's opening for every map found, before
// the server role decides whether the map takes the rule: a home server
// shows when the gate of a cross-server map opens. A row of no known map
// publishes nothing.
TEST_F(SpawnLoader, ADelayedRowPublishesItsGateWhicheverRoleTakesTheRule) {
  GateKvDouble store;
  WriteSheet("cfg_mongen.xls", {Cells({{0, S("3")}, {3, S("Hen")}, {5, N(1)}, {6, N(60)}, {14, S("5#gate")}}),
                                Cells({{0, S("9")}, {3, S("Hen")}, {5, N(1)}, {6, N(60)}, {14, S("7")}})});
  // The times before and after the load bracket the moment at which the loader read the clock, so
  // the check below needs no fixed time.
  const std::int64_t before = GetUnixTime();
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonGen), 1);
  const std::int64_t after = GetUnixTime();
  EXPECT_TRUE(Rules("3").empty());  // a home server runs no cross-server rule
  const std::int32_t hen = reg.GetMonID("Hen");
  // Both entries come from the row of map 3. The row of map 9 would have added more.
  ASSERT_EQ(store.kv.size(), 2u);
  const auto open = store.kv.find({3, 8, hen});
  ASSERT_NE(open, store.kv.end());
  EXPECT_EQ(open->second, std::make_pair(std::int64_t{0}, std::string("B")));
  const auto next = store.kv.find({3, 11, hen});
  ASSERT_NE(next, store.kv.end());
  // 5 minutes are 300 seconds. The spawn interval is not taken off here, unlike in the rule's
  // start tick.
  EXPECT_GE(next->second.first, before + 300);
  EXPECT_LE(next->second.first, after + 300);
  EXPECT_EQ(store.saved, (std::vector<bool>{false, false}));  // kept in memory only
}

// ---- side tables ----

struct PetDouble : IPetLevelManager {
  std::vector<TPetLevelRecord> rows;
  // Takes over the record, keeps a copy of it and frees the original on return.
  void AddPetLevel(std::unique_ptr<TPetLevelRecord> r) override { rows.push_back(*r); }
};

TEST_F(MonsterLoaders, PlayerLikeMonstersSlavesPetsAndSpeech) {
  // No settings have been written yet, and that gives -1 and not 0.
  EXPECT_EQ(db.LoadPlayMon(), -1);
  WriteText("MonUseItems/Guard.txt",
            "[Info]\r\nJob=1\r\nHair=3\r\nDropUseItem=0\r\nUseAllSkillByJob=0\r\n"
            "UseSkill= Fire , Ice \r\n[UseItems]\r\nUseItems0=Sword\r\nUseItems150=Pill\r\nUseItems151=Junk\r\n");
  WriteText("MonUseItems/Plain.txt", "[Info]\r\nDropItem=1\r\nHair=-1\r\n");
  EXPECT_EQ(db.LoadPlayMon(), 2);  // the entries, which the start's line shows
  auto pm = LoaderTables().PlayMonSettings.Get();
  const TPlayMonInfo& g = *pm->at("Guard.txt");
  EXPECT_EQ(g.btJob, 1);
  // The file says 3, but the value read is 1, as it is for the -1 in Plain.txt.
  EXPECT_EQ(g.btHair, 1);
  EXPECT_TRUE(g.bDropItem);  // absent: -1
  EXPECT_FALSE(g.bNoDropUseItemEx);
  EXPECT_EQ(g.nBodyLeathery, 150);
  // The spaces around the comma are trimmed from the names.
  EXPECT_EQ(g.SKillList, (std::vector<std::string>{"Fire", "Ice"}));
  // Slot 150 is still read and slot 151 is not, so "Junk" does not appear.
  EXPECT_EQ(g.EquipList, (std::vector<std::string>{"0#Sword", "150#Pill"}));
  // The sense is turned round: DropItem=1 reads as false, while Guard.txt without the key reads as
  // true.
  EXPECT_FALSE(pm->at("Plain.txt")->bDropItem);
  EXPECT_EQ(pm->at("Plain.txt")->btHair, 1);  // -1 is the byte 255, taken as 1
  EXPECT_TRUE(pm->at("Plain.txt")->bReadAllSkill);

  WriteSheet("cfg_slavelvupatts.xls", {Cells({{0, S("M")}, {1, N(2)}, {2, S("0#5#10|1#7#20")}, {3, N(900)}}),
                                       Cells({{0, S("M")}, {1, N(2)}, {4, N(300)}})});
  EXPECT_EQ(db.RunLoad(TLoadId::LoadSlaveLvUpAtts), 2);
  auto slaves = GetSlaveUpLvAtts();
  const auto* m2 = slaves->Find("M_2");
  ASSERT_NE(m2, nullptr);
  // Both rows have the key "M_2", name and level, and add to one list: two attributes from column
  // 2, then 900 under id 1000 from column 3 and 300 under id 1001 from column 4.
  ASSERT_EQ(m2->size(), 4u);
  EXPECT_EQ((*m2)[0].btID, 5);
  EXPECT_EQ((*m2)[1].btJob, 1);
  EXPECT_EQ((*m2)[2].btID, 1000);
  EXPECT_EQ((*m2)[2].nValue, 900);
  EXPECT_EQ((*m2)[3].btID, 1001);
  // Group 29 publishes a new table; the one a slave took stays whole.
  WriteSheet("cfg_slavelvupatts.xls", {Cells({{0, S("M")}, {1, N(3)}, {3, N(1)}})});
  EXPECT_EQ(db.ReloadExcle(29), 1);
  EXPECT_EQ(GetSlaveUpLvAtts()->Find("M_2"), nullptr);
  // The pointer taken before the reload still finds the group that the new table no longer has.
  EXPECT_EQ(slaves->Find("M_2")->size(), 4u);

  PetDouble pets;
  WriteSheet("cfg_petlevel.xls", {Cells({{0, S("//")}}), Cells({{0, N(1)}, {1, N(7)}, {3, S("10")}, {7, N(5)}}),
                                  Cells({{0, N(2)}, {1, N(0)}, {3, S("10#5")}, {4, S("LV*2")}})});
  // The heading row is counted, so the result is 3 while two records are added.
  EXPECT_EQ(db.LoadPetLevelInfo(&pets), 3);
  ASSERT_EQ(pets.rows.size(), 2u);
  EXPECT_EQ(pets.rows[0].nLevel1, 10);
  // A single number serves as both ends of the level range.
  EXPECT_EQ(pets.rows[0].nLevel2, 10);
  EXPECT_EQ(pets.rows[0].nAppr, 5);
  // The cell is "10#5". An upper end below the lower one is raised to it.
  EXPECT_EQ(pets.rows[1].nLevel2, 10);
  // The expression is kept as text and is not worked out on load.
  EXPECT_EQ(pets.rows[1].sExp, "LV*2");

  WriteText("MonSayMsg.txt",
            "; comment\r\nHen 0 0 Hen hello %s\r\n"  // begins with a letter: passed over
            "0 1 0 Hen I got you\r\n5/2/9/HEN burn %d\r\n2 1 2 Deer\r\n-1 1 1 Deer bad\r\n");
  EXPECT_EQ(db.LoadMonSayMsg(), 1);
  auto say = GetMonSayMsgTable();
  // Only Hen has an entry: one Deer line has no text and the other has a negative status. "HEN"
  // and "Hen" share the entry, and the look-up ignores case too.
  EXPECT_EQ(say->Count(), 1u);
  auto hen = say->Find("hEn");
  ASSERT_NE(hen, nullptr);
  ASSERT_EQ(hen->size(), 2u);
  EXPECT_EQ((*hen)[0].State, s_KillHuman);
  EXPECT_EQ((*hen)[0].sSayMsg, "I got you");
  // This line is split by "/" and not by spaces, and both forms are read.
  EXPECT_EQ((*hen)[1].State, s_UnderFire);  // status 5
  EXPECT_EQ((*hen)[1].Color, c_White);      // colour 9
  EXPECT_EQ((*hen)[1].nRate, 2);
}

// ---- the sample world ----

TEST(SampleSheets, TheGeneratorRemakesTheCommittedSheets) {
  // A machine without the Python module skips the test and does not fail it.
  if (std::system("/usr/bin/python3 -c 'import xlwt' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-xlwt missing";
  TempDir out;
  const std::string cmd = "/usr/bin/python3 " + (SourceDir() / "scripts/make-sample-sheets.py").string() + " " +
                          out.path().string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int compared = 0;
  for (const auto& f : std::filesystem::directory_iterator(out.path())) {
    const std::string name = f.path().filename().string();
    const std::filesystem::path committed = SourceDir() / "sample/Envir/Data" / name;
    ASSERT_TRUE(std::filesystem::exists(committed)) << name << " is not committed";
    // Read in binary, since the sheets must agree byte for byte.
    std::ifstream in(committed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out.Read(name), bytes) << name << " differs from the generator's";
    ++compared;
  }
  // Guards against a generator that succeeds but writes few sheets or none, which would leave the
  // loop with little to compare.
  EXPECT_GE(compared, 18);
}

TEST_F(MonsterLoaders, TheSampleWorldsMonsterTablesLoad) {
  // Overwriting is needed because SetUp has already written its own item sheets into this folder.
  std::filesystem::copy(SourceDir() / "sample/Envir", env.Envir(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy(SourceDir() / "sample/Map", env.Root() / "Map", std::filesystem::copy_options::recursive);
  // Loads the items again: SetUp loaded its two test items, and the sample's drop files name
  // others.
  ASSERT_GE(items.LoadItemsDB(), 0);
  ASSERT_EQ(db.LoadMapInfo(), 1);
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonsterDB), 14);
  auto t = reg.MonsterList();
  const TMonInfo* scarecrow = t->Find("稻草人");
  ASSERT_NE(scarecrow, nullptr);
  EXPECT_EQ(Describe(*scarecrow->ItemList), "[1/1   0] 0/1 金创药 x1 0/1 金币 x50;");
  EXPECT_EQ(Describe(*t->Find("鸡王")->ItemList),
            "[1/1 RANDOM  0] 0/5 木剑 x1 0/5 布衣 x1 0/10 金创药 x3;[1/1   0] 0/1 金币 x500;");
  EXPECT_TRUE(t->Find("鸡王")->IsBoss());
  EXPECT_EQ(t->Find("守卫")->wRace, 11);
  EXPECT_EQ(t->Find("狼")->wRace, 81);
  EXPECT_EQ(t->Find("弓箭手")->wRace, 20);
  EXPECT_EQ(t->Find("地钉")->wRace, 85);
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonItemsDB), -2);  // the sample drops by its drop files
  EXPECT_EQ(db.RunLoad(TLoadId::LoadMonGen), 1);
  TMonManage* mm = MonManageOf(maps->FindMap("0"));
  // An ASSERT, because the checks below read entries up to index 8.
  ASSERT_EQ(mm->MonGenCount(), 9);  // the placeholder and eight rules
  EXPECT_EQ(mm->MonGenAt(1)->sMonName, "稻草人");
  EXPECT_EQ(mm->MonGenAt(3)->sMonName, "狼");
  EXPECT_EQ(mm->MonGenAt(4)->sMonName, "传送门");
  EXPECT_EQ(mm->MonGenAt(4)->sGateParams, "0#30#30#1");
  EXPECT_EQ(mm->MonGenAt(5)->sMonName, "弓箭手");
  EXPECT_EQ(mm->MonGenAt(6)->sMonName, "地钉");
  EXPECT_EQ(mm->MonGenAt(7)->sMonName, "石魔");
  EXPECT_EQ(t->Find("石魔")->wRace, 999);
  EXPECT_EQ(t->Find("石魔")->sAttackList, "1");
  EXPECT_EQ(mm->MonGenAt(8)->sMonName, "山贼");
  // Every cell a rule may draw is open ground of its map: the placement
  // search sends a monster whose drawn cell is off the map or closed to a
  // random cell of the map's middle (the bandit, posted below the map's
  // edge, once stood for a whole test on a cell by the start point that
  // the test's player was to step on).
  TEnvirnoment* map0 = maps->FindMap("0");
  ASSERT_NE(map0, nullptr);
  for (std::int32_t i = 1; i < mm->MonGenCount(); ++i) {
    const TMonGenInfo& g = *mm->MonGenAt(i);
    // The square around the rule's point has 2 * range + 1 cells on a side, so a range of 2 means
    // 25 cells. Closed cells are counted and not reported one by one, which gives one message for
    // each rule.
    int closed = 0;
    for (std::int32_t x = g.nX - g.nRange; x <= g.nX + g.nRange; ++x)
      for (std::int32_t y = g.nY - g.nRange; y <= g.nY + g.nRange; ++y) closed += map0->CanWalk(x, y, true) ? 0 : 1;
    EXPECT_EQ(closed, 0) << g.sMonName << " at " << g.nX << "," << g.nY << " range " << g.nRange;
  }
  EXPECT_EQ(db.LoadMonSayMsg(), 1);
  EXPECT_NE(GetMonSayMsgTable()->Find("鸡"), nullptr);
}

}  // namespace
}  // namespace quarn::test
