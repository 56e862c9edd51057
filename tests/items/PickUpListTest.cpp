// The pick-up list: the file's lines, saving from the last entry to the
// first (the file's order kept), the switches, the client table and its
// version, and the start-up load over real item sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/HUtil32.h"
#include "items/client/ClientConfig.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/pickup/PickUpList.h"
#include "items/sheet/KRExcel.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::Cells;
using test::N;
using test::S;

// Item definitions 1001, 1002 and 2000 of a small table.
const TItem* PickUpTestItem(std::int32_t idx) {
  static std::map<std::int32_t, TItem> defs = [] {
    std::map<std::int32_t, TItem> m;
    for (std::int32_t i : {1001, 1002, 2000}) {
      TItem it;
      it.nIdx = i;
      it.Name = "物品" + std::to_string(i);
      it.StdMode = 0x105;
      it.Shape = 7;
      m.emplace(i, it);
    }
    return m;
  }();
  auto it = defs.find(idx);
  return it == defs.end() ? nullptr : &it->second;
}
const TItem* PickUpTestItemByName(std::string_view name) {
  for (std::int32_t i : {1001, 1002, 2000})
    if (PickUpTestItem(i)->Name == name) return PickUpTestItem(i);
  return nullptr;
}
TPickUpList NewList() { return TPickUpList({&PickUpTestItem, &PickUpTestItemByName}); }

TEST(PickUpList, DelimitedTextSplitsLikeThePlatform) {
  struct TCase {
    const char* text;
    char delim;
    std::vector<std::string> items;
  } cases[] = {
      {"1001,1,0,1,0", ',', {"1001", "1", "0", "1", "0"}},
      {"1001, 1, 0 ,1,0", ',', {"1001", "1", "0", "1", "0"}},
      {" 1 2,3", ',', {"1", "2", "3"}},
      {"a,,b", ',', {"a", "", "b"}},
      {"a,", ',', {"a", ""}},
      {"\"x y\",\"q\"\"t\"", ',', {"x y", "q\"t"}},
      {"map#100#200#5", '#', {"map", "100", "200", "5"}},
      {"my map#1#2#3", '#', {"my", "map", "1", "2", "3"}},
      {"", ',', {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitDelimitedText(c.text, c.delim), c.items) << c.text;
}

TEST(PickUpList, LinesOfTheFile) {
  test::TempDir dir;
  test::CaptureLog log;
  dir.Write("Envir/QuarnPickUpList.txt",
            "1001,1,0,1,0\r\n"
            "1002, 0, 1, 0, 1\r\n"   // blanks after the commas
            "1001,1,1,1,1\r\n"       // the same index again (line 3)
            "3000,1,1,1,1\r\n"       // no such item
            "2000,1,1,1\r\n"         // four numbers
            "2000,1,1,1,1,1\r\n"     // six numbers
            "2000,1,x,1,1\r\n"       // not a number (line 7)
            "\r\n"
            "2000,0,0,0,1\r\n");     // still read after the bad lines
  TPickUpList list = NewList();
  EXPECT_EQ(list.LoadDataFromFile((dir / "Envir/QuarnPickUpList.txt").string()), 3);
  ASSERT_EQ(list.Count(), 3u);
  const TPickUpListInfo* a = list.GetItemInfo(1001);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->nJPMsg, 1);
  EXPECT_EQ(a->nAutoPick, 0);
  EXPECT_EQ(a->nShowName, 1);
  EXPECT_EQ(a->nHideMode, 0);
  EXPECT_EQ(a->Name, "物品1001");
  EXPECT_EQ(a->StdMode, 5);  // low 8 bits
  EXPECT_EQ(a->Shape, 7u);
  EXPECT_EQ(list.GetItemInfo(1002)->nHideMode, 1);
  EXPECT_EQ(list.GetItemInfo(2000)->nHideMode, 1);
  EXPECT_EQ(list.GetItemInfo(3000), nullptr);
  EXPECT_TRUE(log.Contains("line 3: item 1001 listed again"));
  EXPECT_TRUE(log.Contains("line 7: not five whole numbers"));
  // A missing file: nothing.
  TPickUpList none = NewList();
  EXPECT_EQ(none.LoadDataFromFile((dir / "nope.txt").string()), 0);
}

TEST(PickUpList, SwitchesByKind) {
  TPickUpList list = NewList();
  ASSERT_EQ(list.AddNewItemInfo(1001, 1, 1, 1, 1), TPickUpAdd::Added);
  ASSERT_EQ(list.AddNewItemInfo("物品1002", 0, 1, 0, 0), TPickUpAdd::Added);
  EXPECT_EQ(list.AddNewItemInfo(1001, 0, 0, 0, 0), TPickUpAdd::DuplicateKey);
  EXPECT_EQ(list.AddNewItemInfo("无此物", 0, 0, 0, 0), TPickUpAdd::UnknownItem);
  for (int kind = 1; kind <= 4; ++kind) EXPECT_TRUE(list.CheckItemCanPick(1001, kind)) << kind;
  for (int kind : {0, 5, -1}) EXPECT_FALSE(list.CheckItemCanPick(1001, kind)) << kind;
  EXPECT_FALSE(list.CheckItemCanPick(1002, 1));
  EXPECT_TRUE(list.CheckItemCanPick(1002, 2));
  EXPECT_FALSE(list.CheckItemCanPick(2000, 2));  // no entry
  list.DeleteItemInfo(1001);
  EXPECT_FALSE(list.CheckItemCanPick(1001, 1));
  EXPECT_TRUE(list.CheckItemCanPick(1002, 2));
  list.ClearPickUpList();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(PickUpList, SaveWritesTheFilesOrderAndRoundTrips) {
  test::TempDir dir;
  const std::string path = (dir / "Envir/QuarnPickUpList.txt").string();
  TPickUpList list = NewList();
  list.AddNewItemInfo(1001, 1, 0, 1, 0);
  list.AddNewItemInfo(1002, 0, 1, 0, 1);
  // No Envir folder: nothing written.
  EXPECT_FALSE(list.SaveDatatoFile(path));
  std::filesystem::create_directories(dir / "Envir");
  // An empty list leaves the file alone.
  EXPECT_FALSE(NewList().SaveDatatoFile(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  // From the table's last entry to its first: a new entry is the table's
  // first, so the file lists the entries in the order they came.
  ASSERT_TRUE(list.SaveDatatoFile(path));
  EXPECT_EQ(dir.Read("Envir/QuarnPickUpList.txt"), "1001,1,0,1,0\r\n1002,0,1,0,1\r\n");
  // Read back and saved again, the file keeps its order and its lines
  // that are no entry.
  dir.Write("Envir/QuarnPickUpList.txt", "// 捡取\r\n1001,1,0,1,0\r\n\r\n1002,0,1,0,1\r\n");
  TPickUpList back = NewList();
  EXPECT_EQ(back.LoadDataFromFile(path), 2);
  ASSERT_TRUE(back.SaveDatatoFile(path));
  EXPECT_EQ(dir.Read("Envir/QuarnPickUpList.txt"), "// 捡取\r\n1001,1,0,1,0\r\n\r\n1002,0,1,0,1\r\n");
  // A file read as UTF-8 with a mark is written back so.
  dir.Write("Envir/QuarnPickUpList.txt", "\xEF\xBB\xBF" "2000,1,1,1,1\r\n");
  TPickUpList u = NewList();
  EXPECT_EQ(u.LoadDataFromFile(path), 1);
  ASSERT_TRUE(u.SaveDatatoFile(path));
  EXPECT_EQ(dir.Read("Envir/QuarnPickUpList.txt"), "\xEF\xBB\xBF" "2000,1,1,1,1\r\n");
}

TEST(PickUpList, ClientTableBytesAndVersion) {
  TPickUpList list = NewList();
  list.AddNewItemInfo(1001, 1, 0, 1, 0);
  list.AddNewItemInfo(1002, 0, 1, 0, 1);
  const std::string body =
      R"({"LableName":"cfg_serverItemCfg","Value":[)"
      R"({"Index":1001,"JPMsg":1,"AutoPick":0,"ShowName":1,"HideMode":0,"PickEffectColor":250},)"
      R"({"Index":1002,"JPMsg":0,"AutoPick":1,"ShowName":0,"HideMode":1,"PickEffectColor":250}]})";
  const std::string ver = TextMd5Hex(body);
  ASSERT_EQ(ver.size(), 32u);
  TPickUpList::TClientCopy c = list.BuildClientCopy(250);
  EXPECT_EQ(c.sVersion, ver);
  EXPECT_EQ(c.sText, body.substr(0, body.size() - 1) + R"(,"Ver":")" + ver + "\"}");
  // The same table gives the same version; a value or the colour changes it.
  EXPECT_EQ(list.BuildClientCopy(250).sVersion, ver);
  EXPECT_NE(list.BuildClientCopy(251).sVersion, ver);
  list.GetItemInfo(1001)->nHideMode = 1;
  EXPECT_NE(list.BuildClientCopy(250).sVersion, ver);
  // An empty table.
  EXPECT_EQ(NewList().BuildClientCopy(0).sText.substr(0, 46), R"({"LableName":"cfg_serverItemCfg","Value":[],"V)");
  list.ReLoadDataForClient(250);
  EXPECT_EQ(g_ClientConfig.GetValue("cfg_serverItemCfg"), list.BuildClientCopy(250).sVersion);
  EXPECT_EQ(g_ClientConfigValue.GetValue("cfg_serverItemCfg"), list.BuildClientCopy(250).sText);
}

// The start-up's load over the process's item manager and program folder.
TEST(PickUpList, LoadPublishesOverRealItemSheets) {
  CreateDelayFreeList();
  {
    test::TItemsEnv env;
    TItemMagange mgr;
    SetItemManager(&mgr);
    test::WriteItemSheets(env, {Cells({{0, N(10)}, {1, S("木剑")}, {2, N(5)}})},
                          {Cells({{0, N(20)}, {1, S("药水")}, {2, N(0)}})});
    ASSERT_GE(mgr.LoadItemsDB(), 0);
    std::filesystem::create_directories(env.Root() / "Envir");
    {
      std::vector<std::string> lines = {"20,1,1,0,0", "10,0,0,1,0"};
      ASSERT_TRUE(SaveTextLines(PickUpListPath(), lines));
    }
    ASSERT_EQ(PickUpItemList(), nullptr);
    EXPECT_EQ(LoadPickUpList(), 2);
    TPickUpList* first = PickUpItemList();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->CheckItemCanPick(20, 1));
    EXPECT_EQ(first->GetItemInfo(20)->Name, "药水");
    EXPECT_NE(g_ClientConfigValue.GetValue("cfg_serverItemCfg").find(R"("Index":10,)"), std::string::npos);
    // A reload publishes a new list; the old one waits for its release.
    EXPECT_EQ(LoadPickUpList(), 2);
    EXPECT_NE(PickUpItemList(), first);
    PublishPickUpList(nullptr);
    EXPECT_EQ(PickUpItemList(), nullptr);
    SetItemManager(nullptr);
  }
  DestroyDelayFreeList();
}

}  // namespace
}  // namespace quarn
