/*
 * Builds the surroundings a bag test runs in: item sheets written to disk and loaded through the
 * item manager, and an owner whose bag is filled with instances made by hand. The fixture's set-up
 * writes and loads the sheets, then publishes the manager and the log, and tear-down withdraws
 * them again. An owner looks definitions up through that published manager, so it makes its items
 * between the two. The cross-server flag and the configuration are shared by the whole process,
 * which is why tear-down puts them back.
 */
#include "BagTestKit.h"

#include "foundation/globals/Counters.h"
#include "items/bag/BagOwner.h"
#include "world/creature/BaseObject.h"

namespace quarn::test {

void WriteBagKitSheets(const TItemsEnv& env) {
  // Item sheet: 0 idx, 1 name, 2 StdMode, 3 Shape, 4 Weight, 7 Reserved,
  // 9 DuraMax, 11 Need, 14 Color, 15 OverLap, 17 Article, 19 box, 27 log.
  WriteItemSheets(
      env,
      {Cells({{0, N(kRing)}, {1, S("戒指")}, {2, N(22)}, {9, N(5000)}, {10, S("3#3#1|3#4#2")}, {45, N(9)}}),
       Cells({{0, N(kNecklace)}, {1, S("项链")}, {2, N(19)}, {9, N(5000)}, {10, S("3#3#2|3#4#3")}, {45, N(4)}}),
       Cells({{0, N(kBracelet)}, {1, S("手镯")}, {2, N(24)}, {9, N(5000)}, {10, S("3#4#1")}})},
      {Cells({{0, N(kGold)}, {1, S("金币")}, {2, N(41)}, {7, S("1#1")}}),
       Cells({{0, N(kPotion)}, {1, S("药水")}, {2, N(0)}, {4, N(2)}, {15, N(10)}, {27, N(1)}}),
       Cells({{0, N(kAmulet)}, {1, S("护身符")}, {2, N(25)}, {9, N(5000)}}),
       Cells({{0, N(kTimed102)}, {1, S("限时甲")}, {2, N(2)}, {9, N(10)}, {11, N(102)}}),
       Cells({{0, N(kTimed103)}, {1, S("限时乙")}, {2, N(2)}, {9, N(10)}, {11, N(103)}}),
       Cells({{0, N(kTimed104)}, {1, S("限时丙")}, {2, N(2)}, {9, N(10)}, {11, N(104)}}),
       Cells({{0, N(kJuLing)}, {1, S("聚灵珠")}, {2, N(49)}, {7, N(7)}, {9, N(100)}}),
       Cells({{0, N(kOre)}, {1, S("黑铁矿")}, {2, N(43)}, {9, N(10000)}, {15, N(20)}}),
       Cells({{0, N(kNoDrop)}, {1, S("不掉")}, {2, N(3)}, {17, S("14")}}),
       Cells({{0, N(kMustDrop)}, {1, S("必掉")}, {2, N(3)}, {17, S("7")}, {27, N(1)}}),
       Cells({{0, N(kVanish)}, {1, S("消失")}, {2, N(3)}, {17, S("21")}}),
       Cells({{0, N(kOffDrop)}, {1, S("下线掉")}, {2, N(3)}, {17, S("17")}}),
       Cells({{0, N(kBox)}, {1, S("宝箱")}, {2, N(200)}, {3, N(1)}, {19, S("100#3;7#500;141#1;999#2")}}),
       Cells({{0, N(kSmallBox)}, {1, S("小宝箱")}, {2, N(200)}, {3, N(1)}, {19, S("150#25#1#2#3#0#0#4")}}),
       Cells({{0, N(kDeepBox)}, {1, S("套娃")}, {2, N(200)}, {3, N(1)}, {19, S("142#1;100#1")}}),
       Cells({{0, N(kFixedBox)}, {1, S("固定箱")}, {2, N(200)}, {3, N(1)}, {19, S("100|150")}}),
       Cells({{0, N(kMixedBox)}, {1, S("混合箱")}, {2, N(200)}, {3, N(1)}, {19, S("100;150#2#1")}}),
       Cells({{0, N(kNoCountBox)}, {1, S("无数箱")}, {2, N(200)}, {3, N(1)}, {19, S("100|150#1#0")}}),
       Cells({{0, N(kBoxOfBoxes)}, {1, S("箱中箱")}, {2, N(200)}, {3, N(1)}, {19, S("143")}}),
       Cells({{0, N(kStack20)}, {1, S("叠二十")}, {2, N(3)}, {15, N(20)}, {27, N(1)}}),
       Cells({{0, N(kLogoffGone)}, {1, S("下线消失")}, {2, N(3)}, {17, S("6")}})});
}

BagOwnerDouble::BagOwnerDouble(bool isHero) : hero(isHero) {
  m_nType = isHero ? CRET_HERO : CRET_PLAYER;
  m_Player = &core;
  m_sCharName = isHero ? "Hero" : "Tester";
  m_sUserID = isHero ? "hero1" : "acc1";
}

// The core is a member and is destroyed before the base class's destructor runs, so the pointer to
// it is cleared first.
BagOwnerDouble::~BagOwnerDouble() { m_Player = nullptr; }

// An index without a definition still yields an item, only with its durability fields untouched.
// The make index is set before its text form, which is built from it. A bind of 0 leaves added
// value 1 unwritten.
std::unique_ptr<TUserItem> BagOwnerDouble::Make(int idx, int count, int bind) {
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(idx);
  it->SetMakeIndex(GetItemNumber());
  it->SetsMakeIndex(MakeIndexText(g_DataConfig->nServerId, it->GetMakeIndex()));
  const TItem* s = ItemManager()->GetItem(idx);
  if (s) {
    it->SetDura(static_cast<std::int32_t>(s->DuraMax));
    it->DuraMax = static_cast<std::int32_t>(s->DuraMax);
  }
  it->SetnOverLap(count);
  if (bind) it->SetAddValue(1, bind);
  return it;
}

// The bag's limit is lifted to 100000 for the one add and then restored, so a test can fill a bag
// past the default of 40. The raw pointer is taken before the item is handed over, and the place
// is written last so that it stands whatever the add left there.
TUserItem* BagOwnerDouble::Put(int idx, int count, int bind, std::int8_t where) {
  auto it = Make(idx, count, bind);
  TUserItem* raw = it.get();
  const std::int32_t keep = advBagSize;
  advBagSize = 100000;
  EXPECT_TRUE(bag.AddItemEx(it));
  advBagSize = keep;
  raw->btWhere = where;
  return raw;
}

std::vector<int> BagOwnerDouble::Counts() const {
  std::vector<int> v;
  for (const auto& p : bag.BagItemList()) v.push_back(p->GetnOverLap());
  return v;
}

void BagTest::SetUp() {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  CreateDelayFreeList();
  WriteBagKitSheets(env);
  ASSERT_GE(mgr.LoadItemsDB(), 0);
  SetItemManager(&mgr);
  SetItemLog(&log);
  // A fixed seed makes the random rolls of a test repeat from run to run.
  GameRandomize(12345);
  Kuafu(false);
}

void BagTest::TearDown() {
  Kuafu(false);
  // Goes back to the configuration pinned when the fixture was constructed, undoing what a test
  // body modified.
  g_DataConfig.Modify([this](TGameConfig& c) { c = *savedConfig; });
  SetItemLog(nullptr);
  SetItemManager(nullptr);
  DestroyDelayFreeList();
  RemoveCreatureLiveness();
  FreeObjIdents();
}

}  // namespace quarn::test
