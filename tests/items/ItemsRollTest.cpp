// Instances, prices, worn slots, make indexes, random attributes, new
// properties, the mystery jewellery, boxes and definition attributes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ItemsTestSupport.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/defs/ItemManager.h"
#include "items/instances/UseMakeIndex.h"
#include "items/upgrade/GoodAtt.h"

namespace quarn {
namespace {

// Builds one definition with just the fields these tests depend on. StdMode is the class that
// prices and worn slots go by, and the caller owns the result until it is added to a table.
std::unique_ptr<TItem> Def(std::int32_t idx, std::string name, std::uint16_t stdMode, std::uint32_t duraMax = 1000,
                           std::uint8_t itemType = 0) {
  auto it = std::make_unique<TItem>();
  it->nIdx = idx;
  it->Name = std::move(name);
  it->StdMode = stdMode;
  it->DuraMax = duraMax;
  it->ItemType = itemType;
  return it;
}

// Fixture for tests on instances made from seven definitions. It changes process-wide state (item
// manager, game config, attribute sets, random seed), and TearDown puts back or clears the first
// three so that the next test starts clean.
struct Items : ::testing::Test {
  TItemMagange mgr;
  // Pinned when the fixture is built, before a test can modify the config. TearDown copies it
  // back, which relies on Modify leaving a pinned config as it was.
  std::shared_ptr<const TGameConfig> saved = g_DataConfig.Pin();
  void SetUp() override {
    CreateDelayFreeList();
    auto t = std::make_unique<TItemTables>();
    t->m_ItemList.add(Def(1, "木剑", 5, 1000));
    t->m_ItemList.add(Def(2, "布衣", 10, 1000, 1));
    t->m_ItemList.add(Def(3, "修复油", 43, 1000));
    t->m_ItemList.add(Def(4, "金条", 4, 1000));
    t->m_ItemList.add(Def(5, "耐久", 5, 5000));
    t->m_ItemList.add(Def(6, "神秘戒指", 22, 1000, 2));
    t->m_ItemList.add(Def(7, "神秘项链", 26, 1000, 2));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    // A fixed seed makes the rolls repeat from run to run, so a test on chance does not fail now
    // and then.
    GameRandomize(12345);
  }
  void TearDown() override {
    SetItemManager(nullptr);
    g_DataConfig.Modify([&](TGameConfig& c) { c = *saved; });
    SetGoodAttSetList(nullptr);
    DestroyDelayFreeList();
  }
  // GetItem gives a const pointer, but the rolling methods and the Shape changes need a mutable
  // one. The definitions were created non-const, so the cast is allowed; a change stays in this
  // fixture's table.
  TItem* Mut(std::int32_t idx) { return const_cast<TItem*>(mgr.GetItem(idx)); }
};

TEST_F(Items, MakingInstances) {
  // The server id becomes the prefix of the text form of a make index, "3_" followed by the
  // number.
  g_DataConfig.Modify([](TGameConfig& c) { c.nServerId = 3; });
  TUserItem u;
  u.SetValue(9, 4);
  EXPECT_FALSE(mgr.CopyToUserItemFromName("", u, false));
  EXPECT_FALSE(mgr.CopyToUserItemFromName("没有", u, false));
  EXPECT_FALSE(mgr.CopyToUserItemFromID(99, u, false));
  // Three failed lookups, by empty name, unknown name and unknown index, have left the instance
  // without an item index.
  EXPECT_EQ(u.GetwIndex(), 0);
  ASSERT_TRUE(mgr.CopyToUserItemFromName("耐久", u, false));
  EXPECT_EQ(u.GetwIndex(), 5);
  EXPECT_EQ(u.GetDura(), 5000);
  EXPECT_EQ(u.DuraMax, 5000);
  EXPECT_EQ(u.GetValue(9), 4);  // other fields untouched
  EXPECT_FALSE(u.IsVirMakeIndex());
  EXPECT_EQ(u.GetsMakeIndex(), "3_" + std::to_string(u.GetMakeIndex()));
  TUserItem v;
  ASSERT_TRUE(mgr.CopyToUserItemFromID(1, v, false));
  EXPECT_GT(v.GetMakeIndex(), u.GetMakeIndex());
  // Virtual numbers wrap after 2,000,000.
  g_VirItemNumber = 1'999'999;
  TUserItem w1, w2;
  ASSERT_TRUE(mgr.CopyToUserItemFromID(1, w1, true));
  ASSERT_TRUE(mgr.CopyToUserItemFromID(1, w2, true));
  EXPECT_EQ(w1.GetMakeIndex(), 2'000'000);
  EXPECT_EQ(w2.GetMakeIndex(), 1);
  EXPECT_TRUE(w2.IsVirMakeIndex());
  EXPECT_EQ(w2.GetsMakeIndex(), "3_1");
}

// Slot 6 of 12 on a weapon is 2 above 10 and counts as 4 points; they add 80 to the price of 100,
// which makes 180. Each row is priced on a new instance.
TEST_F(Items, PricesNeverChangeTheInstance) {
  struct TCase {
    std::int32_t idx, dura, duraMax, slot6, price, expect;
  } cases[] = {
      {1, 1000, 1000, 12, 100, 180},  // weapon: slot 6 above 10 counts 2 x 2
      {1, 1000, 1000, 10, 100, 100},  // 10 counts nothing
      {3, 2000, 2000, 0, 100, 360},   // class 43 priced as if its largest durability were 10000
      {2, 0, 1000, 0, 1, 2},          // never below 2
      {4, 10, 1000, 0, 77, 77},       // class 4 and below: the base price
      {99, 10, 1000, 0, 55, 55},      // no definition
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idx);
    TUserItem u;
    u.SetwIndex(c.idx);
    u.SetDura(c.dura);
    u.DuraMax = c.duraMax;
    u.SetValue(6, c.slot6);
    EXPECT_EQ(mgr.GetItemPrice(u, c.price), c.expect);
    // Class 43 is priced with a larger durability than the item has, and that figure must not be
    // written into the instance.
    EXPECT_EQ(u.DuraMax, c.duraMax);
  }
}

TEST_F(Items, WornSlots) {
  // Entry i of the list holds comma-separated classes that are worn in slot 71 + i. Entry 0
  // therefore leads to 71 and entry 5 to 76.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.arrCustomUserItem[0] = "120,121";
    c.arrCustomUserItem[5] = "7,130";
  });
  // Class 7 stands in custom entry 5 as well, but its built-in slot 12 wins over 76. Classes 121
  // and 130 are the second of their lists, so the text has to be split. A class found nowhere
  // gives -1.
  std::map<int, int> cases{{10, 0}, {6, 1}, {26, 5}, {105, 35}, {92, 44}, {50, 55}, {61, 61}, {7, 12},
                           {121, 71}, {130, 76}, {131, -1}, {0, -1}};
  for (auto [mode, slot] : cases) EXPECT_EQ(TItemMagange::GetItemWhere(mode), slot) << mode;
}

TEST_F(Items, MakeIndexRegistryAtLogin) {
  TSDList stored;
  auto add = [&](std::uint64_t mi, std::int32_t server) {
    auto o = std::make_unique<TSaveMakeIndexObj>();
    o->MakeIndex = mi;
    o->ServerID = server;
    stored.Add(std::move(o));
  };
  add(5, 3);
  add(5, 3);
  add(6, 4);
  add(7, 3);
  TUseMakeIndexMgr reg;
  TUseMakeIndexSet play;
  // Of the four stored entries, the repeated 5 is dropped and 6 belongs to server 4, so 5 and 7
  // remain in their stored order.
  reg.InitMakeIndex(play, stored, 3);
  ASSERT_EQ(play.m_UseMakeIndexList.size(), 2u);
  EXPECT_EQ(play.m_UseMakeIndexList[1].MakeIndex, 7u);
  // Nothing was registered for this account, and 0 stands for none.
  EXPECT_EQ(reg.GetMakeIndex("acc"), 0u);
}

// ---- random attributes ----

TGoodAttInfo Rule(std::int32_t set, std::int32_t att, std::int32_t rate, std::int32_t lo, std::int32_t hi,
                  std::int32_t valueRate = -1) {
  // In the tests below an add rate of 10000 always gives the attribute and 0 never does by chance.
  // A value rate of -1 draws evenly from the range, while 0 turns the value into trials that all
  // succeed.
  TGoodAttInfo r;
  r.nStdMode = set;
  r.nAttID = att;
  r.nAddRate = rate;
  r.nValueLoRange = lo;
  r.nValueHiRange = hi;
  r.nValueRate = valueRate;
  return r;
}

// The list becomes shared and const here, so a test replaces the whole list instead of editing the
// one in use.
void UseSets(TGoodAttSetList sets) { SetGoodAttSetList(std::make_shared<const TGoodAttSetList>(std::move(sets))); }

// Attribute 35 writes slot 0 and 36 writes slot 1, which is where the results are read. The upper
// end of a range is not drawn: 5 to 10 gives 5 to 9, in whichever order the ends are written.
TEST_F(Items, GoodAttributeValues) {
  TItem* sword = Mut(1);
  struct TCase {
    const char* what;
    TGoodAttInfo rule;
    std::set<int> allowed;
  };
  TGoodAttInfo div = Rule(1, 35, 10000, 57, 57);
  // Values are cut down to a multiple of nDivRate: 57 becomes 50.
  div.nDivRate = 10;
  TGoodAttInfo weights = Rule(1, 35, 10000, 0, 0);
  // The 0 in this case's allowed set means that a roll may pass over both entries and give no
  // value.
  weights.mWeightValueRate = {{7, 1, 4}, {9, 3, 4}};
  TCase cases[] = {
      {"uniform", Rule(1, 35, 10000, 5, 10), {5, 6, 7, 8, 9}},
      {"uniform reversed", Rule(1, 35, 10000, 10, 5), {5, 6, 7, 8, 9}},
      {"trials all succeed", Rule(1, 35, 10000, 10, 50, 0), {5}},
      {"cut to tens", div, {50}},
      {"weights", weights, {7, 9, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseSets({{1, {c.rule}}});
    std::set<int> seen;
    // The seen set must equal the allowed one, so every allowed value has to turn up as well. With
    // five even values, 400 rolls leave practically no chance of missing one.
    for (int i = 0; i < 400; ++i) {
      TUserItem u;
      u.SetwIndex(1);
      sword->RandomUpgradeItem(&u, 1);
      seen.insert(u.GetValue(0));
    }
    EXPECT_EQ(seen, c.allowed);
  }
  // A value cut to 0 gives nothing and does not count.
  TGoodAttInfo small = Rule(1, 35, 10000, 7, 7);
  small.nDivRate = 10;
  // With room for one attribute, 7 cut to 0 must not take the place, or attribute 36 could be
  // refused and slot 1 would not reach 3.
  small.nAttMaxCnt = 1;
  UseSets({{1, {small, Rule(1, 36, 10000, 3, 3)}}});
  TUserItem u;
  u.SetwIndex(1);
  sword->RandomUpgradeItem(&u, 1);
  EXPECT_EQ(u.GetValue(0), 0);
  EXPECT_EQ(u.GetValue(1), 3);
  // A missing set rolls nothing.
  TUserItem none;
  sword->RandomUpgradeItem(&none, 77);
  EXPECT_EQ(none.GetIntValCount(), 0);
}

TEST_F(Items, GoodAttributeMinimumLinksAndSharedOrder) {
  TItem* sword = Mut(1);
  // The add rates are 0, so nothing comes by chance; the minimum count of 2 forces two of the
  // three rules, and a forced rule gives its low value: 4, 6 or 2.
  TGoodAttInfo a = Rule(1, 35, 0, 4, 9), b = Rule(1, 36, 0, 6, 9), c = Rule(1, 32, 0, 2, 9);
  for (auto* r : {&a, &b, &c}) r->nAttMinCnt = 2;
  a.nLinkID = 2;
  b.nLinkID = 2;
  c.nLinkID = 2;
  UseSets({{1, {a, b, c}}, {2, {Rule(2, 47, 10000, 11, 11)}}});
  // The order is noted before rolling, because the set is shared by all rolls and a roll must not
  // reorder it.
  auto before = GetGoodAttSetList();
  std::vector<std::int32_t> order;
  for (const auto& r : before->at(1)) order.push_back(r.nAttID);
  for (int i = 0; i < 50; ++i) {
    TUserItem u;
    u.SetwIndex(1);
    sword->RandomUpgradeItem(&u, 1);
    // Counts the slots that hold their low value, whichever two rules were picked.
    int given = (u.GetValue(0) == 4) + (u.GetValue(1) == 6) + (u.GetValue(2) == 2);
    EXPECT_EQ(given, 2);
    // Each given rule links set 2 once more.
    EXPECT_EQ(u.GetValue(28), 22);
  }
  std::vector<std::int32_t> after;
  for (const auto& r : GetGoodAttSetList()->at(1)) after.push_back(r.nAttID);
  EXPECT_EQ(after, order);
}

TEST_F(Items, ElementAttributes) {
  TItem* sword = Mut(1);
  TGoodAttInfo attack = Rule(1, 8, 10000, 3, 3);
  // Two entries in the list make two picks, and 10000 makes both certain.
  attack.sAttIDAddRateList = {"10000", "10000"};
  UseSets({{1, {attack}}});
  TUserItem u;
  u.SetwIndex(1);
  sword->RandomUpgradeItem(&u, 1);
  // Two picks on a weapon: slot 17 holds the second element and both values.
  EXPECT_EQ(static_cast<std::uint32_t>(u.GetValue(17)) >> 16, 6u);
  int element = u.GetValue(17) & 0xFFFF;
  EXPECT_GE(element, 1);
  EXPECT_LE(element, 7);
  // Attribute 11 with slots 17, 34 and 35 all set changes nothing.
  TUserItem full;
  full.SetwIndex(2);
  for (int s : {17, 34, 35}) full.SetValue(s, 99);
  TGoodAttInfo fire = Rule(1, 11, 10000, 5, 5);
  sword->SetNewAttValue(&full, &fire, 5, "", "");
  for (int s : {17, 34, 35}) EXPECT_EQ(full.GetValue(s), 99);
  // Element bytes: raise element 2, lower element 6.
  TUserItem e;
  TGoodAttInfo raise = Rule(1, 19, 10000, 0, 0), lower = Rule(1, 29, 10000, 0, 0);
  sword->SetNewAttValue(&e, &raise, 5, "", "");
  sword->SetNewAttValue(&e, &lower, 3, "", "");
  // The raised element sits in the second byte of slot 38, so 5 reads as 5 << 8 = 1280.
  EXPECT_EQ(e.GetValue(38), 5 << 8);
  // A lowered element is stored as a signed byte: -3 is 256 - 3 = 253, or 0xFD.
  EXPECT_EQ(e.GetValue(39), 0xFD);
  // Durability never above its largest; the owner only when missing.
  TUserItem d;
  d.SetDura(90);
  d.DuraMax = 100;
  TGoodAttInfo dura = Rule(1, 48, 0, 0, 0), owner = Rule(1, 49, 0, 0, 0);
  sword->SetNewAttValue(&d, &dura, 50, "", "");
  // 90 + 50 would be 140 and is cut to DuraMax.
  EXPECT_EQ(d.GetDura(), 100);
  sword->SetNewAttValue(&d, &owner, 1, "id1", "名");
  sword->SetNewAttValue(&d, &owner, 1, "id2", "别");
  EXPECT_EQ(d.FsOwnerId, "id1");
}

TEST_F(Items, NewPropertiesAndMysteryJewellery) {
  // The first argument is the number of trials and the second their rate: five trials at rate 0
  // all succeed, and no trials give 0.
  EXPECT_EQ(TItem::GetRandomRange(5, 0), 5);
  EXPECT_EQ(TItem::GetRandomRange(0, 3), 0);
  EXPECT_FALSE(TItem::IsCanRandomUpgrade(100));
  EXPECT_TRUE(TItem::IsCanRandomUpgrade(0));
  EXPECT_TRUE(TItem::IsCanRandomUpgrade(1));
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nUseNewProperty = 1;
    c.nMonDropRate = 100;
    // 2 | 8 selects two properties, which show up in slots 30 and 20. The rates of 0 let every
    // trial succeed, so both reach the limit of 5.
    c.nNewWeaponItemValue = 2 | 8;
    c.nNewWeaponMaxLimitValue = 5;
    c.nNewWeaponAddValueRate = 0;
    c.nNewWeaponAddRate = 0;
    c.nUnknowRingACAddRate = 0;
    c.nUnknowRingACAddValueMaxLimit = 10;
  });
  TItem* sword = Mut(1);
  TUserItem drop;
  sword->RandomUpgradeItemEx(&drop, 1);  // monster drops: a chance of 1 in 100 that is never met
  EXPECT_EQ(drop.GetIntValCount(), 0);
  TUserItem any;
  sword->RandomUpgradeItemEx(&any, 9);  // no chance test
  EXPECT_EQ(any.GetValue(30), 5);
  EXPECT_EQ(any.GetValue(20), 5);
  // Mystery jewellery: the pair decides; one roll only.
  TItem* ring = Mut(6);
  ring->Shape = 131;  // class 22 wants shape 130: nothing rolled
  TUserItem r1;
  ring->InitSpItemAttr(&r1);
  // Slot 33 marks the jewellery as rolled. It is set even when the shape does not fit and no
  // attribute comes, and it is then the one value present.
  EXPECT_EQ(r1.GetValue(33), 1);
  EXPECT_EQ(r1.GetIntValCount(), 1);
  ring->Shape = 130;
  TUserItem r2;
  ring->InitSpItemAttr(&r2);
  EXPECT_EQ(r2.GetValue(33), 1);
  EXPECT_LE(r2.GetValue(0), 10);
  std::int32_t ac = r2.GetValue(0);
  // The value is moved by one so that a second roll would show; the mark in slot 33 has to stop
  // it.
  r2.SetValue(0, ac + 1);
  ring->InitSpItemAttr(&r2);  // second call does nothing
  EXPECT_EQ(r2.GetValue(0), ac + 1);
  EXPECT_EQ(sword->CalcStepGroup(300, true), 0);
  EXPECT_EQ(sword->CalcStepGroup(3, false), 2);
}

// ---- boxes ----

std::map<std::uint32_t, std::int32_t> Open(const TBoxItem& box, int times, std::uint8_t sex, std::uint8_t job,
                                           int day = 1) {
  std::vector<TBoxItemInfo> out;
  RollBox(box, times, sex, job, day, GameRandom, out);
  // Counts are summed per item here, which hides whether RollBox merged entries. Tests on merging
  // therefore look at its output list directly.
  std::map<std::uint32_t, std::int32_t> m;
  for (const auto& e : out) m[e.nItemID] += e.nCount;
  return m;
}

TEST(Boxes, SlicesFiltersAndMerging) {
  GameRandomize(7);
  TBoxItemList list;
  // An entry reads item#count#rate, with | between entries and ; between groups.
  ASSERT_TRUE(list.AddBoxFromText(500, "1001#1#10|1002#1#30"));
  const TBoxItem* box = list.GetData(500);
  ASSERT_NE(box, nullptr);
  // Rates turn into adjoining slices with both ends included: 10 and 30 become 0 to 9 and 10 to
  // 39.
  EXPECT_EQ(box->RandItemList[0].nMinRate, 0);
  EXPECT_EQ(box->RandItemList[0].nMaxRate, 9);
  EXPECT_EQ(box->RandItemList[1].nMinRate, 10);
  EXPECT_EQ(box->RandItemList[1].nMaxRate, 39);
  auto m = Open(*box, 4000, 0, 0);
  EXPECT_EQ(m[1001] + m[1002], 4000);
  // The expected share is 10 of 40, so 1000 of 4000. The standard deviation is about 27, which
  // leaves 150 as a wide margin.
  EXPECT_NEAR(m[1001], 1000, 150);
  // Job filters: only the fitting entry comes.
  ASSERT_TRUE(list.AddBoxFromText(501, "1001#1#10#2#3|1002#1#30#2#1"));
  // The fifth field is the job: 3 admits job 0 and 1 does not. All 50 openings give 1001 although
  // the other slice is three times as wide, since a draw that hits an unfitting entry is repeated.
  EXPECT_EQ(Open(*list.GetData(501), 50, 0, 0), (std::map<std::uint32_t, std::int32_t>{{1001, 50}}));
  ASSERT_TRUE(list.AddBoxFromText(502, "1001#1#10#2#1|1002#1#30#2#3"));
  EXPECT_EQ(Open(*list.GetData(502), 50, 0, 0), (std::map<std::uint32_t, std::int32_t>{{1002, 50}}));
  // Two groups: one of each per opening; equal items merge.
  ASSERT_TRUE(list.AddBoxFromText(503, "1001#2#1;2001#1#5"));
  std::vector<TBoxItemInfo> out;
  RollBox(*list.GetData(503), 3, 0, 0, 1, GameRandom, out);
  ASSERT_EQ(out.size(), 2u);
  // Count 2 times three openings makes 6 in one merged entry; the second group gives 1 x 3 = 3.
  EXPECT_EQ(out[0].nCount, 6);
  EXPECT_EQ(out[1].nCount, 3);
  // A fixed group: bare indexes, count 0 times the openings, not merged.
  ASSERT_TRUE(list.AddBoxFromText(504, "2001|2002|2001"));
  out.clear();
  RollBox(*list.GetData(504), 3, 0, 0, 1, GameRandom, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].nCount, 0);
  // Rate 0 is left out; the slices after it continue.
  ASSERT_TRUE(list.AddBoxFromText(505, "1#1#5|2#1#0|3#1#5"));
  const TBoxItem* z = list.GetData(505);
  ASSERT_EQ(z->RandItemList.size(), 2u);
  // Item 2 takes no slice, so item 3 follows directly on 0 to 4 and starts at 5.
  EXPECT_EQ(z->RandItemList[1].nMinRate, 5);
  EXPECT_EQ(Open(*z, 200, 0, 0).count(2), 0u);
  // Day window 3 to 7.
  ASSERT_TRUE(list.AddBoxFromText(506, "1#1#1#2#3#3#7"));
  // Both ends of the window count: days 3 and 7 give the item, 2 and 8 give none.
  for (int day : {2, 3, 7, 8}) EXPECT_EQ(Open(*list.GetData(506), 1, 0, 0, day).size(), day >= 3 && day <= 7 ? 1u : 0u) << day;
  // The first box of an id wins.
  EXPECT_FALSE(list.AddBoxFromText(500, "9#1#1"));
  EXPECT_EQ(list.GetData(500)->RandItemList.size(), 2u);
  // Boxes stay sorted.
  EXPECT_EQ(list.GetData(499), nullptr);
}

// What a box gives its receivers: an entry without a count (a fixed
// group's bare index, a random entry without its count field) is one piece
// in every opening that yields it.
TEST(Boxes, WhatABoxGivesCountsAnEntryWithoutACountAsOnePieceAnOpening) {
  GameRandomize(7);
  TItemMagange mgr;
  auto tables = std::make_unique<TItemTables>();
  // One row gives the box text, the openings and the expected totals. In the second row 2001
  // appears twice, so three openings give 2 x 3 = 6 of it and 3 of 2002.
  struct Case {
    const char* contents;
    std::int32_t openings;
    std::map<std::uint32_t, std::int32_t> gives;
  } cases[] = {
      {"2001|2002", 1, {{2001, 1}, {2002, 1}}},
      {"2001|2002|2001", 3, {{2001, 6}, {2002, 3}}},
      {"1001#4#1;2001", 2, {{1001, 8}, {2001, 2}}},
      {"1001|1002#1#0", 3, {{1001, 3}}},  // 1001 has no count, 1002 no rate
      {"2001", 0, {{2001, 1}}},           // no opening: the fixed items once
      {"1001#1#1", 0, {}},
  };
  std::int32_t id = 600;
  // Ids run from 600 in case order. The second loop starts at 600 again and so meets the same
  // rows, and the boxes must be added before Publish takes the tables away.
  for (const Case& c : cases) ASSERT_TRUE(tables->m_BoxList.AddBoxFromText(id++, c.contents));
  mgr.Publish(std::move(tables));
  id = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    std::vector<TBoxItemInfo> out;
    // True means the box exists, not that it gave something: the last row has no openings and an
    // empty result, while the unknown id 599 below returns false.
    ASSERT_TRUE(mgr.GetBoxGive(id++, c.openings, 0, 0, out));
    std::map<std::uint32_t, std::int32_t> got;
    for (const TBoxItemInfo& e : out) got[e.nItemID] += e.nCount;
    EXPECT_EQ(got, c.gives);
  }
  std::vector<TBoxItemInfo> none;
  EXPECT_FALSE(mgr.GetBoxGive(599, 1, 0, 0, none));
  EXPECT_TRUE(none.empty());
}

TEST(Boxes, DrawGivesUpAfterItsLimit) {
  TBoxItemList list;
  // Item 1 holds the slice 0 to 9 but wants job 1, and the roll is made for job 0. The random
  // function always returns 0, so item 2, which would fit, is never reached.
  ASSERT_TRUE(list.AddBoxFromText(1, "1#1#10#2#1|2#1#30#2#3"));
  std::vector<TBoxItemInfo> out;
  int calls = 0;
  // Every draw lands in the slice of the filtered entry.
  RollBox(*list.GetData(1), 1, 0, 0, 1, [&](std::int32_t) { ++calls; return 0; }, out);
  EXPECT_TRUE(out.empty());
  // The draws are counted exactly, as without the limit the repeating would not end.
  EXPECT_EQ(calls, kBoxDrawLimit);
}

// ---- attributes applied to abilities ----

TEST(ItemParameters, JobsElementsAndModes) {
  TItem it;
  // The first three fields are attribute, job and value; job 3 applies to all jobs. Attribute 9 is
  // for job 1 alone, so it is missing from the first result and present in the second.
  it.ValueList = {{9, 1, 5, {}, 0, 0, 0},   {101, 3, 2, {}, 0, 0, 0}, {105, 3, 3, {}, 0, 0, 0},
                  {149, 3, 4, {}, 0, 0, 0}, {157, 3, 7, {}, 0, 0, 0}, {38, 3, 300, {}, 0, 0, 0},
                  {250, 3, 9, {}, 0, 0, 0}, {40, 3, 1, {}, 0, 0, 0}};
  TAddAbility a0, t0;
  it.ApplyItemParameters(0, a0, t0, 0);
  EXPECT_EQ(a0.wAC1, 0);
  EXPECT_EQ(a0.m_MacAckAbil[0], 2);
  EXPECT_EQ(a0.m_MacAckAbil[4], 3);
  EXPECT_EQ(a0.nDechealthCount, 4);
  EXPECT_EQ(t0.nDechealthCount, 4);
  // Attribute 157 reaches only the first ability record, unlike 149, which goes to both.
  EXPECT_EQ(a0.nPoisoningSec2, 7);
  EXPECT_EQ(t0.nPoisoningSec2, 0);
  // The field is one byte wide, so 300 wraps to 300 - 256 = 44.
  EXPECT_EQ(a0.btUndead, 44);
  // Custom attributes are stored from 200 on: 250 lands at index 50.
  EXPECT_EQ(a0.m_CustAbil[50], 9);
  TAddAbility a1, t1;
  it.ApplyItemParameters(1, a1, t1, 3);
  EXPECT_EQ(a1.wAC1, 5);
  EXPECT_EQ(t1.wAC1, 5);
  // With a last argument of 3, attributes 101 and 105 both go to index 2 and add up, 2 + 3 = 5,
  // leaving index 0 empty; with 0 they kept their own places.
  EXPECT_EQ(a1.m_MacAckAbil[2], 5);
  EXPECT_EQ(a1.m_MacAckAbil[0], 0);
}

}  // namespace
}  // namespace quarn
