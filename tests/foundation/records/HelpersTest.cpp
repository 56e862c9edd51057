/*
 * Tests the free functions that items and scripts lean on, with a double in place of the server.
 * Item helpers ask the registered host for standard item facts, custom names and weapon levels,
 * and hand make indexes back to it, so the double both answers from maps and records what it was
 * asked. The remaining helpers need no host: they turn make indexes into JSON and back, lay out a
 * hit record, look up tasks and routes, and track a map flag. Logged complaints are counted or
 * matched through CaptureLog.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/TextCoding.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemSupport.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {
using test::CaptureLog;

using test::NewItem;

struct ItemHostDouble : IItemHelperHost {
  std::map<int, TStdItemFacts> items;
  std::map<std::string, TWeaponLv> weaponLv;
  // Mutable because FindWeaponLv is const, yet the test needs the order in which keys were asked
  // for.
  mutable std::vector<std::string> lvKeys;
  std::vector<std::int64_t> returned;
  bool GetStdItem(std::int32_t i, TStdItemFacts& out) const override {
    auto it = items.find(i);
    if (it == items.end()) return false;
    out = it->second;
    return true;
  }
  std::string GetCustomItemName(const TUserItem& item) const override {
    return item.GetwIndex() == 7 ? "My Blade" : "";
  }
  void ReturnMakeIndex(const TUserItem& item) override { returned.push_back(item.GetMakeIndex()); }
  bool FindWeaponLv(const std::string& key, TWeaponLv& out) const override {
    lvKeys.push_back(key);
    auto it = weaponLv.find(key);
    if (it == weaponLv.end()) return false;
    out = it->second;
    return true;
  }
};

class ItemHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    host.items[7] = {"Blade", 5, 0, 2, {}};
    host.items[8] = {"SuitRing", 2, 0, 0, {}};
    host.items[9] = {"Plain", 2, 0, 0, {"s1"}};
    host.items[50] = {"Gold", 0, 3, 0, {}};
    host.items[101] = {"Big", 0, 3, 0, {}};
    SetItemHelperHost(&host);
  }
  // The host is a member of the fixture, so the helpers must let go of it before it is destroyed.
  void TearDown() override { SetItemHelperHost(nullptr); }
  ItemHostDouble host;
};

// Bits 1, 8 and 2048 each mean bound, while 4096 alone does not. With 4096 + 8 the item is bound
// because of the 8. CheckIsBindItem reads the same bits from add value 1 and takes a null item as
// not bound.
TEST_F(ItemHelpers, BindingBits) {
  struct Case {
    std::int64_t v;
    bool bound;
  } bind[] = {{0, false}, {1, true}, {2048, true}, {4096, false}, {4096 + 8, true}};
  for (auto c : bind) {
    EXPECT_EQ(CheckIsBindItemByNUm(c.v), c.bound) << c.v;
    auto it = NewItem();
    it->SetAddValue(1, static_cast<std::int32_t>(c.v));
    EXPECT_EQ(CheckIsBindItem(it.get()), c.bound) << c.v;
  }
  EXPECT_FALSE(CheckIsBindItem(nullptr));
}

TEST_F(ItemHelpers, NamesDisposalAndWeaponLevels) {
  auto it = NewItem();
  it->SetwIndex(7);
  EXPECT_EQ(GetItemName(*it), "Blade");
  // Value 19 set to 1 switches to the custom name. It stays set when the index changes to 9, where
  // the host has no custom name and the standard one is used instead.
  it->SetValue(19, 1);
  EXPECT_EQ(GetItemName(*it), "My Blade");
  it->SetwIndex(9);
  EXPECT_EQ(GetItemName(*it), "Plain") << "no custom name kept";

  it->SetMakeIndex(4444);
  // With true the make index goes back to the host before the item is given up; with false it is
  // not returned, so 4444 remains the single entry.
  DisPoseUserItem(it, true);
  EXPECT_FALSE(it);
  auto other = NewItem();
  DisPoseUserItem(other, false);
  EXPECT_EQ(host.returned, std::vector<std::int64_t>{4444});

  TWeaponLv row;
  host.weaponLv["3-0"] = TWeaponLv{3, 100};
  EXPECT_TRUE(GetWeaponLv(7, 3, row));
  // The first key joins the level with the 2 from item 7's facts. When that row is missing, "3-0"
  // is tried as the general one, so adding "3-2" later changes the answer from 100 to 200.
  EXPECT_EQ(host.lvKeys, (std::vector<std::string>{"3-2", "3-0"}));
  EXPECT_EQ(row.nExp, 100);
  host.weaponLv["3-2"] = TWeaponLv{3, 200};
  EXPECT_TRUE(GetWeaponLv(7, 3, row));
  EXPECT_EQ(row.nExp, 200);
  EXPECT_FALSE(GetWeaponLv(7, 4, row));
  EXPECT_FALSE(GetWeaponLv(999, 3, row));
}

// Value 15 holds a pending upgrade, with the amount in the upper 16 bits and the kind in the
// lower: 65538 is 1 * 65536 + 2, so amount 1 of kind 2. It is reset to 0 in every case, even when
// the result is false or the kind is unknown. Kind 6 joins what value 17 holds: 3 + 4 gives amount
// 7, stored as kind 2.
TEST_F(ItemHelpers, WeaponUpgradeStatus) {
  struct Case {
    const char* what;
    std::int32_t v15, v17, v112;
    bool result;
    std::map<int, std::int32_t> want;
  } cases[] = {
      {"kind 2 amount 1", 65538, 0, 0, true, {{88, 1}}},
      {"exactly 1", 1, 0, 0, false, {{88, 0}, {87, 0}}},
      {"kind 4, alternative set", (5 << 16) | 4, 0, 1, true, {{110, 5}, {111, 5}, {88, 0}}},
      {"kind 6 onto kind 1 amount 4", (3 << 16) | 6, (4 << 16) | 1, 0, true, {{17, (7 << 16) | 2}}},
      {"unknown kind", (3 << 16) | 12, 0, 0, true, {{17, 0}, {87, 0}}},
  };
  for (const auto& c : cases) {
    auto it = NewItem();
    it->SetValue(15, c.v15);
    it->SetValue(17, c.v17);
    it->SetValue(112, c.v112);
    EXPECT_EQ(CheckWeaponUpgradeStatus(*it), c.result) << c.what;
    EXPECT_EQ(it->GetValue(15), 0) << c.what;
    for (auto [k, v] : c.want) EXPECT_EQ(it->GetValue(k), v) << c.what << " key " << k;
  }
}

// Blank text comes back unchanged, and a missing member gives an empty result without a complaint.
// An array or broken JSON is also answered with an empty text, but each adds one log entry, which
// makes the two counted here.
TEST(MakeIndexJson, Cases) {
  EXPECT_EQ(JsonGetsMakeIndex(""), "");
  EXPECT_EQ(JsonGetsMakeIndex("  "), "  ");
  EXPECT_EQ(JsonGetsMakeIndex(R"({"SMakeIndex":"12_345"})"), "12_345");
  EXPECT_EQ(JsonGetsMakeIndex(R"({"SMakeIndex":678})"), "678");
  EXPECT_EQ(JsonGetsMakeIndex(R"({"x":1})"), "");
  CaptureLog log;
  EXPECT_EQ(JsonGetsMakeIndex("[1,2]"), "");
  EXPECT_EQ(JsonGetsMakeIndex("{broken"), "");
  EXPECT_EQ(log.Count(), 2u);
  EXPECT_EQ(sMakeIndexToJsonStr("12345"), R"({"SMakeIndex":"12345"})");
  EXPECT_EQ(JsonGetsMakeIndex(sMakeIndexToJsonStr("9_1")), "9_1");
}

TEST(ScriptHelpers, HitRecordLayout) {
  TMsgHitRcd r;
  GetMsgHitRcd(r, "攻击者", 7, -2, 300, 0xABCD, std::string(60, 't'));
  std::string b = r.ToBytes();
  // Two texts of 1 + 50 bytes with 11 bytes of numbers between them: 51 + 11 + 51 = 113.
  ASSERT_EQ(b.size(), 113u);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 6);
  EXPECT_EQ(b.substr(1, 6), Utf8ToGbk("攻击者"));
  EXPECT_EQ(static_cast<unsigned char>(b[51]), 7);
  // The numbers are little-endian and not in argument order: 0xABCD comes before -2. The 300 at 58
  // splits into 44 + 1 * 256, and the 60 letters are cut to 50.
  EXPECT_EQ(static_cast<unsigned char>(b[52]), 0xCD);
  EXPECT_EQ(static_cast<unsigned char>(b[53]), 0xAB);
  EXPECT_EQ(static_cast<unsigned char>(b[54]), 0xFE);
  EXPECT_EQ(static_cast<unsigned char>(b[57]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(b[58]), 44);
  EXPECT_EQ(static_cast<unsigned char>(b[59]), 1);
  EXPECT_EQ(static_cast<unsigned char>(b[62]), 50);
  EXPECT_EQ(b.substr(63, 50), std::string(50, 't'));
}

TEST(ScriptHelpers, TasksAndRoutes) {
  auto list = std::make_shared<TNewTaskInfoList>();
  list->push_back({5, "t5", "", "", "", 1, {}});
  list->push_back({6, "t6", "", "", "", 2, {}});
  // Id 5 appears twice and the earlier entry is found, so the order of the list matters.
  list->push_back({5, "dup", "", "", "", 3, {}});
  PublishNewTaskInfoList(list);
  TNewTaskInfo t;
  ASSERT_TRUE(GetNewTaskInfo(5, t));
  EXPECT_EQ(t.TaskTitle, "t5");
  EXPECT_FALSE(GetNewTaskInfo(7, t));
  PublishNewTaskInfoList(nullptr);
  EXPECT_FALSE(GetNewTaskInfo(5, t));

  TTemMapRoteList routes;
  routes.Add({"R1", "Map3", 1, 2, 3, "D", 4, 5, 6});
  routes.Add({"r1", "map3", 9, 9, 9, "E", 0, 0, 0});
  TMapTemRoteRec r;
  ASSERT_TRUE(routes.GetTemRoteItem("r1", "MAP3", r));
  EXPECT_EQ(r.DestMap, "D");
  // Name and map are matched without regard to case, and the first match is removed alone. The
  // second route with the same key then comes to light.
  EXPECT_TRUE(routes.DelTemRoteItem("R1", "map3"));
  ASSERT_TRUE(routes.GetTemRoteItem("R1", "Map3", r));
  EXPECT_EQ(r.DestMap, "E");
  EXPECT_FALSE(routes.DelTemRoteItem("R2", "Map3"));
  EXPECT_EQ(routes.Count(), 1u);
}

// The state keeps the last flag passed, not a running sum, which is why the last message shows
// old:-1. Passing 1 when the flag is already 1 is reported, and so is 0 after -1. The new flag
// and, for non-NPCs, the new map name are taken over even when a message is logged.
TEST(ScriptHelpers, EnvirFlag) {
  TEnvirFlagState st;
  CaptureLog log;
  ModBaseEnvirFlag(st, 1, "Bob", "3", 10, 11, false);
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_EQ(st.m_sOldMapName, "3");
  ModBaseEnvirFlag(st, 1, "Bob", "4", 12, 13, false);
  EXPECT_TRUE(log.Contains(">>地图状态错误,cur:Bob[3->4]1 old:1  10,11 -> 12,13"));
  ModBaseEnvirFlag(st, -1, "Bob", "5", 1, 1, true);
  EXPECT_EQ(st.m_sOldMapName, "4") << "an NPC keeps its map name";
  ModBaseEnvirFlag(st, 0, "Bob", "5", 1, 1, false);
  EXPECT_TRUE(log.Contains(">>地图状态错误2,cur:Bob[4->5]0 old:-1"));
  EXPECT_EQ(st.m_AddtoEnvirFlag, 0);
}

}  // namespace
}  // namespace quarn
