// The skill power and pick-up list editor on real tables: the skill power
// records behind the grid (pending edits, add, delete, save), the pick-up
// list's published copies, filters and file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "foundation/files/TextLines.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/pickup/PickUpList.h"
#include "items/skillpower/SkillPowerItem.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// The item definitions of these tests: index, name, class.
const TItem* TestItem(std::int32_t idx) {
  static const std::vector<std::unique_ptr<TItem>> items = [] {
    std::vector<std::unique_ptr<TItem>> v;
    const std::tuple<std::int32_t, const char*, int> defs[] = {
        {1, "金创药", 0}, {2, "木剑", 5}, {3, "布衣", 10}, {4, "怪石", 99}, {5, "戒指", 22}};
    for (auto& [i, n, m] : defs) {
      auto it = std::make_unique<TItem>();
      it->nIdx = i;
      it->Name = n;
      it->StdMode = static_cast<std::uint16_t>(m);
      v.push_back(std::move(it));
    }
    return v;
  }();
  for (const auto& it : items)
    if (it->nIdx == idx) return it.get();
  return nullptr;
}
const TItem* TestItemByName(std::string_view name) {
  for (std::int32_t i = 1; i <= 5; ++i)
    if (TestItem(i)->Name == name) return TestItem(i);
  return nullptr;
}

void Click(IAdminForm& f, const std::string& button) {
  ASSERT_TRUE(f.Form().At(button).enabled) << button;
  auto click = f.Form().At(button).onClick;
  click();
}
void Pick(IAdminForm& f, const std::string& list, const std::string& text) {
  const auto& items = f.Form().At(list).items;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return f.Form().UserSelect(list, static_cast<std::int64_t>(i));
  FAIL() << text << " not in " << list;
}

class ViewList2FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    power.sSaveFileName = (dir / "Envir" / "SkillPowerItemList.txt").string();
    pick = std::make_unique<TPickUpList>(TPickUpList::TItemLookup{&TestItem, &TestItemByName});
  }
  // `extra`: more lines of the item lists (no definition behind them).
  std::unique_ptr<IAdminForm> Open(std::vector<TListItemDef> extra = {}) {
    TViewList2Seams s;
    s.items = [extra] {
      std::vector<TListItemDef> v;
      for (std::int32_t i = 5; i >= 1; --i) v.push_back({TestItem(i)->Name, i, TestItem(i)->StdMode});
      v.insert(v.end(), extra.begin(), extra.end());
      return v;
    };
    s.magics = [] { return std::vector<std::pair<std::int32_t, std::string>>{{1, "火球术"}, {7, "雷电术"}}; };
    s.skillPower = [this] { return &power; };
    s.pickUp = [this]() -> const TPickUpList* { return pick.get(); };
    s.publishPickUp = [this](std::unique_ptr<TPickUpList> l) {
      retired.push_back(std::move(pick));  // readers may still hold the old one
      pick = std::move(l);
      ++publishes;
    };
    s.pickUpPath = [this] { return (dir / "Envir" / "QuarnPickUpList.txt").string(); };
    s.reloadClient = [this](const TPickUpList&) { ++reloads; };
    s.marks = marks;
    auto f = MakeViewList2Form(std::move(s));
    f->Open();
    return f;
  }
  static const std::vector<std::vector<std::string>>& Grid(IAdminForm& f) { return f.Form().At("GridSkillItem").cells; }

  test::TempDir dir;
  TSkillPowerItem power;
  std::unique_ptr<TPickUpList> pick;
  std::vector<std::unique_ptr<TPickUpList>> retired;
  int publishes = 0, reloads = 0;
  std::shared_ptr<TLiveListMarks> marks = std::make_shared<TLiveListMarks>();
};

// Both tables are in force at each edit and unsaved until their Save
// writes the file: a new opening still shows them unsaved; grid cells not
// yet stored into their item are unsaved too.
TEST_F(ViewList2FormTest, EditsInForceStayUnsavedUntilTheirTableIsSaved) {
  auto f = Open();
  EXPECT_FALSE(f->Unsaved());
  Pick(*f, "PickUpItemList", "木剑");
  Click(*f, "btnPickUpInsert");
  EXPECT_TRUE(f->Unsaved());
  EXPECT_TRUE(Open()->Unsaved());
  Click(*f, "btnPickUpSave");
  EXPECT_FALSE(f->Unsaved());
  EXPECT_FALSE(Open()->Unsaved());

  Pick(*f, "SkillPowerItemListBox1", "布衣");
  Click(*f, "BtnAddItem");
  EXPECT_TRUE(Open()->Unsaved());
  Click(*f, "BtnSaveItemList");
  EXPECT_FALSE(f->Unsaved());
  f->Form().SetCell("GridSkillItem", 1, 1, "15");  // not stored yet
  EXPECT_TRUE(f->Unsaved());
  EXPECT_FALSE(Open()->Unsaved());
  Click(*f, "BtnSaveItemList");  // stores the cells, then writes
  EXPECT_FALSE(f->Unsaved());
  EXPECT_EQ(power.GetItemSkillPower(3, 1), 15);
}

TEST_F(ViewList2FormTest, SkillPowerAddEditAndSwitchStoresIntoTheShownItem) {
  auto f = Open();
  ASSERT_EQ(Grid(*f).size(), 3u);
  EXPECT_EQ(Grid(*f)[1][0], "1|火球术");
  EXPECT_EQ(Grid(*f)[2][0], "7|雷电术");
  // A new item: zeros, listed once and selected.
  Pick(*f, "SkillPowerItemListBox1", "木剑");
  Click(*f, "BtnAddItem");
  EXPECT_EQ(f->Form().At("SkillPowerItemListBox2").items, std::vector<std::string>{"木剑"});
  EXPECT_EQ(f->Form().At("SkillPowerItemListBox2").value, 0);
  TSkillPowerItemData added;
  EXPECT_TRUE(power.GetItem(2, added));
  f->Form().SetCell("GridSkillItem", 1, 1, "15");
  f->Form().SetCell("GridSkillItem", 2, 2, "x");  // not a number: 0
  Pick(*f, "SkillPowerItemListBox1", "布衣");
  Click(*f, "BtnAddItem");
  // Switching stored the edit into 木剑 first.
  EXPECT_EQ(power.GetItemSkillPower(2, 1), 15);
  EXPECT_EQ(Grid(*f)[1][1], "0");  // 布衣 shows its own zeros
  f->Form().SetCell("GridSkillItem", 2, 1, "30");
  Pick(*f, "SkillPowerItemListBox2", "木剑");
  EXPECT_EQ(power.GetItemSkillPower(3, 7), 30);
  EXPECT_EQ(Grid(*f)[1][1], "15");
  // Adding an item that has a record only selects it; it is not emptied.
  Pick(*f, "SkillPowerItemListBox1", "木剑");
  Click(*f, "BtnAddItem");
  EXPECT_EQ(power.GetItemSkillPower(2, 1), 15);
  EXPECT_EQ(f->Form().At("SkillPowerItemListBox2").items.size(), 2u);
}

// The skill power list is the table's own name list: the items with a
// record not deleted, from the last record to the first, each named by the
// process's item definitions.
TEST_F(ViewList2FormTest, SkillPowerListShowsTheTablesNamesFromTheLastRecord) {
  TItemMagange items;
  auto tables = std::make_unique<TItemTables>();
  for (std::int32_t i = 1; i <= 5; ++i) tables->m_ItemList.add(std::make_unique<TItem>(*TestItem(i)));
  items.Publish(std::move(tables));
  SetItemManager(&items);
  for (std::int32_t idx : {5, 2, 3, 1, 42}) {  // 42: no definition
    ASSERT_TRUE(power.AddItem(idx));
    TSkillPowerItemData rec;
    rec.nItemId = idx;
    rec.sItemName = TestItem(idx) ? TestItem(idx)->Name : "无";
    power.UpdateItem(rec);
  }
  ASSERT_TRUE(power.DelItem(3));
  auto f = Open();
  EXPECT_EQ(f->Form().At("SkillPowerItemListBox2").items, (std::vector<std::string>{"金创药", "木剑", "戒指"}));
  SetItemManager(nullptr);
}

TEST_F(ViewList2FormTest, SkillPowerDeleteSelectsTheLineBeforeAndSaveRoundTrips) {
  auto f = Open();
  for (const char* n : {"木剑", "布衣", "戒指"}) {
    Pick(*f, "SkillPowerItemListBox1", n);
    Click(*f, "BtnAddItem");
  }
  f->Form().SetCell("GridSkillItem", 2, 2, "12");  // pending edit of 戒指
  Pick(*f, "SkillPowerItemListBox2", "木剑");
  Click(*f, "BtnDelItem");  // the first line: the new first line is selected
  EXPECT_EQ(f->Form().At("SkillPowerItemListBox2").items, (std::vector<std::string>{"布衣", "戒指"}));
  EXPECT_EQ(f->Form().At("SkillPowerItemListBox2").value, 0);
  EXPECT_TRUE(power.GetItemDelect(2));
  ASSERT_FALSE(fs::exists(dir / "Envir"));
  Click(*f, "BtnSaveItemList");  // the missing folder is made
  EXPECT_EQ(f->FailStatus(), 0);
  ASSERT_TRUE(fs::exists(dir / "Envir" / "SkillPowerItemList.txt"));
  std::string text;
  ASSERT_EQ(LoadTextFile((dir / "Envir" / "SkillPowerItemList.txt").string(), text), TTextLoad::Ok);
  EXPECT_NE(text.find("[戒指]"), std::string::npos) << text;
  EXPECT_NE(text.find("Defense7=12"), std::string::npos) << text;
  EXPECT_NE(text.find("[布衣]"), std::string::npos) << text;
  EXPECT_EQ(text.find("[木剑]"), std::string::npos) << text;
}

TEST_F(ViewList2FormTest, SkillPowerSaveReportsAFolderThatCannotBeMade) {
  std::ofstream(dir / "Envir") << "a file where the folder should be";
  auto f = Open();
  Pick(*f, "SkillPowerItemListBox1", "木剑");
  Click(*f, "BtnAddItem");
  Click(*f, "BtnSaveItemList");
  EXPECT_EQ(f->FailStatus(), 500);
  EXPECT_TRUE(f->Form().At("BtnSaveItemList").enabled);
}

TEST_F(ViewList2FormTest, PickUpEditsPublishNewListsAndFilter) {
  auto f = Open();
  EXPECT_TRUE(f->Form().At("PickUpGride").items.empty());
  Pick(*f, "PickUpItemList", "怪石");
  f->BeginRequest("tester");
  Click(*f, "btnPickUpInsert");
  // The page says what was added and that the file waits for 保存.
  EXPECT_EQ(f->Said(), "已增加 怪石 (四项均为 是, 已生效, 点击保存写入文件)");
  f->BeginRequest("tester");
  Click(*f, "btnPickUpInsert");  // a repeat is not added
  EXPECT_EQ(f->Said(), "");
  Pick(*f, "PickUpItemList", "木剑");
  Click(*f, "btnPickUpInsert");
  EXPECT_EQ(pick->Count(), 2u);
  EXPECT_EQ(publishes, 2);
  EXPECT_EQ(f->Form().At("PickUpGride").items[0], "其他 | 4 | 怪石 | 是 | 是 | 是 | 是");
  // Modify the current row (木剑).
  f->Form().SetChecked("cbxAutoPick", false);
  Click(*f, "btnPickUpMod");
  EXPECT_FALSE(pick->CheckItemCanPick(2, 2));
  EXPECT_TRUE(retired.back()->CheckItemCanPick(2, 2));  // the old copy is untouched
  Pick(*f, "cbxItemTypeRefresh", "其他");
  EXPECT_EQ(f->Form().At("PickUpGride").items, std::vector<std::string>{"其他 | 4 | 怪石 | 是 | 是 | 是 | 是"});
  Pick(*f, "cbxItemTypeRefresh", "药品类");
  EXPECT_TRUE(f->Form().At("PickUpGride").items.empty());
  Click(*f, "Button1");
  EXPECT_EQ(reloads, 1);
}

TEST_F(ViewList2FormTest, PickUpDeletedAndSavedStaysGone) {
  const std::string path = (dir / "Envir" / "QuarnPickUpList.txt").string();
  const std::vector<std::string> notes = {";物品ID,极品提示,自动捡取,显示名称,挂机拾取", "", "; 手写的说明"};
  fs::create_directories(dir / "Envir");
  ASSERT_TRUE(SaveTextLines(path, notes));
  auto f = Open();
  Click(*f, "btnLoadAll");
  EXPECT_EQ(pick->Count(), 5u);
  const auto& rows = f->Form().At("PickUpGride").items;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find("| 3 |") != std::string::npos) f->Form().UserSelect("PickUpGride", static_cast<std::int64_t>(i));
  Click(*f, "btnPickUpDelete");
  f->BeginRequest("tester");
  Click(*f, "btnPickUpSave");
  EXPECT_EQ(f->Said(), "已保存");
  TPickUpList reread(TPickUpList::TItemLookup{&TestItem, &TestItemByName});
  EXPECT_EQ(reread.LoadDataFromFile((dir / "Envir" / "QuarnPickUpList.txt").string()), 4);
  EXPECT_EQ(reread.GetItemInfo(3), nullptr);

  // Delete all then save: the entries leave the file, its notes stay,
  // nothing comes back.
  Click(*f, "btnDeleteAll");
  EXPECT_EQ(pick->Count(), 0u);
  Click(*f, "btnPickUpSave");
  std::vector<std::string> lines;
  ASSERT_EQ(LoadTextLines(path, lines), TTextLoad::Ok);
  EXPECT_EQ(lines, notes);
  TPickUpList empty(TPickUpList::TItemLookup{&TestItem, &TestItemByName});
  EXPECT_EQ(empty.LoadDataFromFile((dir / "Envir" / "QuarnPickUpList.txt").string()), 0);
}

// The pick-up rows keep their order: an inserted row is shown where a new
// opening (the page's F5) shows it, the file holds the rows in that order,
// and a list read back from the file (a restart) shows them so again.
TEST_F(ViewList2FormTest, PickUpRowsKeepTheirOrderAcrossReopeningAndTheFile) {
  const auto rows = [](IAdminForm& f) {
    std::vector<std::string> ids;
    for (const std::string& r : f.Form().At("PickUpGride").items) ids.push_back(r.substr(r.find("| ") + 2, 1));
    return ids;
  };
  auto f = Open();
  for (const char* name : {"怪石", "木剑", "布衣"}) {
    Pick(*f, "PickUpItemList", name);
    Click(*f, "btnPickUpInsert");
  }
  const std::vector<std::string> shown = {"4", "2", "3"};
  EXPECT_EQ(rows(*f), shown);
  EXPECT_EQ(f->Form().At("PickUpGride").value, 2);  // the inserted row is current
  EXPECT_EQ(rows(*Open()), shown);
  Click(*f, "btnPickUpSave");
  EXPECT_EQ(dir.Read("Envir/QuarnPickUpList.txt"), "4,1,1,1,1\r\n2,1,1,1,1\r\n3,1,1,1,1\r\n");
  auto reread = std::make_unique<TPickUpList>(TPickUpList::TItemLookup{&TestItem, &TestItemByName});
  ASSERT_EQ(reread->LoadDataFromFile((dir / "Envir" / "QuarnPickUpList.txt").string()), 3);
  pick = std::move(reread);
  auto g = Open();
  EXPECT_EQ(rows(*g), shown);
  // Saved again, the file is as it was; its comment lines stay.
  dir.Write("Envir/QuarnPickUpList.txt", "// 内挂捡取\r\n4,1,1,1,1\r\n2,1,1,1,1\r\n3,1,1,1,1\r\n");
  Click(*g, "btnLoadAll");
  Click(*g, "btnPickUpSave");
  EXPECT_EQ(dir.Read("Envir/QuarnPickUpList.txt").rfind("// 内挂捡取\r\n", 0), 0u) << dir.Read("Envir/QuarnPickUpList.txt");
}

// The finders of the item lists: the first line equal to the name, ASCII
// letter case ignored, is chosen as a click chooses it; no match and an
// empty name change nothing.
TEST_F(ViewList2FormTest, FindersChooseTheFirstLineEqualToTheNameIgnoringAsciiCase) {
  auto f = Open({{"Sword", 9, 5}, {"SWORD", 10, 5}});  // lines 5 and 6 of each item list
  TForm& form = f->Form();
  Pick(*f, "SkillPowerItemListBox1", "木剑");
  Click(*f, "BtnAddItem");
  Pick(*f, "SkillPowerItemListBox1", "布衣");
  Click(*f, "BtnAddItem");  // 装备技能威力列表: 木剑, 布衣 (selected)
  struct {
    const char* edit;
    const char* button;
    const char* list;
    const char* name;
    std::int64_t line;
  } const cases[] = {
      {"edtFindItemList1", "btnFindItemList1", "SkillPowerItemListBox1", "sWoRd", 5},
      {"edtFindItemList1", "btnFindItemList1", "SkillPowerItemListBox1", "怪石", 1},
      {"edtFindItemList1", "btnFindItemList1", "SkillPowerItemListBox1", "Swor", 1},  // no match
      {"edtFindItemList1", "btnFindItemList1", "SkillPowerItemListBox1", "", 1},
      {"edtFindPickUpItem", "btnFindPickUpItem", "PickUpItemList", "SWORD", 5},
      {"edtFindItemList2", "btnFindItemList2", "SkillPowerItemListBox2", "木剑", 0},
  };
  for (const auto& c : cases) {
    form.SetText(c.edit, c.name);
    Click(*f, c.button);
    EXPECT_EQ(form.At(c.list).value, c.line) << c.list << " " << c.name;
  }
  // The choice ran the list's click: 木剑 can be deleted, its values show.
  EXPECT_TRUE(form.At("BtnDelItem").enabled);
  EXPECT_FALSE(form.At("BtnAddItem").enabled);
}

// A name typed into "物品名称：" makes its row current, and the page is told,
// so the row it shows selected is the one the buttons act on.
TEST_F(ViewList2FormTest, TheNameBoxMakesItsRowCurrentOnThePageToo) {
  auto f = Open();
  Click(*f, "btnLoadAll");
  TForm& form = f->Form();
  f->Form().SetChecked("cbxJPMsg", false);
  form.TakeChanged();
  form.SetText("edtItemName", "布衣");
  const std::vector<std::string> changed = form.TakeChanged();
  EXPECT_NE(std::find(changed.begin(), changed.end(), "PickUpGride"), changed.end());
  const std::int64_t row = form.At("PickUpGride").value;
  ASSERT_GE(row, 0);
  EXPECT_NE(form.At("PickUpGride").items[static_cast<std::size_t>(row)].find("| 3 | 布衣 |"), std::string::npos);
  EXPECT_TRUE(form.At("cbxJPMsg").value != 0);  // the row's flags
}

TEST(PickUpCategories, ByItemClass) {
  const std::pair<int, const char*> cases[] = {{0, "药品类"},   {6, "武器类"},   {11, "衣服类"},  {15, "头盔类"},
                                               {26, "项链手镯"}, {23, "戒指类"},  {28, "马牌类"},  {48, "盾牌类"},
                                               {64, "腰带鞋子"}, {1, "其他"},     {255, "其他"}};
  for (auto& [mode, want] : cases) EXPECT_STREQ(PickUpCategory(mode), want) << mode;
}

}  // namespace
}  // namespace quarn
