// The item tests on a bare player with real worn items, bag items and item
// definitions: selectors, operator sets, flags, elements, keyed values,
// sockets and the bag lists.
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/use/PlayUseTexts.h"
#include "script/conditions/CondReads.h"
#include "script/conditions/CondTestKit.h"
#include "world/thread/WorldPlayer.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kUpgradeCount = 14, kBagSize = 33, kWeaponLevelQ = 324, kNameColor = 214, kEquipAdd = 813,
                       kAddValue = 153, kSocketStone = 209, kBagItem = 300, kItemFlag = 436, kItemBind = 391,
                       kDrillHole = 210, kItemDura = 175, kStoneCount = 216, kHumBag = 188;
constexpr std::int32_t kChangeItemName = 327;
constexpr std::int32_t kSwordIdx = 10, kRingIdx = 11, kStoneIdx = 12, kHerbIdx = 13;

// Adds item definitions and a bag to the bare player. Make builds an item, Wear puts one on the
// body and Give puts one in the bag. Wear and Give return the pointer through which a test then
// sets the values its condition reads.
class ItemConds : public CondFixture {
 protected:
  ItemConds() {
    // The registries are global and may already exist. Only a fixture that created them frees
    // them.
    own = G_ItemIdent == nullptr;
    if (own) CreateObjIdents();
    auto t = std::make_unique<TItemTables>();
    auto def = [&](std::int32_t idx, const char* name, int type) {
      auto it = std::make_unique<TItem>();
      it->nIdx = idx;
      it->Name = name;
      it->ItemType = static_cast<std::uint8_t>(type);
      t->m_ItemList.add(std::move(it));
    };
    def(kSwordIdx, "Sword", 0);
    def(kRingIdx, "Ring", 2);
    def(kStoneIdx, "Ruby", 3);
    def(kHerbIdx, "Herb", 3);
    items.Publish(std::move(t));
    SetItemManager(&items);
    // The bag size that the free-room checks count from.
    po->m_SysVal[kSysValBagSize] = 46;
  }
  ~ItemConds() override {
    // The global pointer refers to a member of this fixture, so it is cleared before that member
    // is destroyed.
    SetItemManager(nullptr);
    // The player belongs to the base class and would otherwise be destroyed after this body. It
    // goes here, while the registries still exist for the items it holds.
    po.reset();
    if (own) FreeObjIdents();
  }
  std::unique_ptr<TUserItem> Make(std::int32_t idx, std::int64_t mi, std::int32_t count = 1) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetMakeIndex(mi);
    // The make index as text, for example "0_501", is how the bag lists name an item.
    it->SetsMakeIndex("0_" + std::to_string(mi));
    it->SetDura(1000);
    it->DuraMax = 2000;
    it->SetnOverLap(count);
    return it;
  }
  TUserItem* Wear(int slot, std::int32_t idx, std::int64_t mi) {
    auto it = Make(idx, mi);
    po->Bodyt().InitBody(slot, *it);
    // The item made here ends with this method, so callers get the one that the body reports for
    // the slot.
    return po->Bodyt().UseItem(slot);
  }
  TUserItem* Give(std::int32_t idx, std::int64_t mi, std::int32_t count = 1) {
    auto it = Make(idx, mi, count);
    // Taken before the call, which gets the owning pointer itself and may leave it empty.
    TUserItem* raw = it.get();
    EXPECT_TRUE(po->Bagt().AddItemEx(it));
    return raw;
  }
  bool own = false;
  TItemMagange items;
};

TEST_F(ItemConds, SelectorsPickTheirSlots) {
  // A filled slot in each place a selector may look, none at 150.
  for (int slot : {0, 41, 55, 60, 61, 149}) {
    // Each item satisfies all three conditions used below: bit 0 of add value 19 for flag 1,
    // socket 0 for the drilled hole and the bind name for the binding. A failure then tells about
    // the slot and not about the item.
    TUserItem* it = Wear(slot, kRingIdx, 1000 + slot);
    it->FsBindName = "bound";
    it->SetAddValue(19, 1);
    it->extdt.SetSocket(0, 1);
  }
  // One column per condition, as their slot ranges differ: 149 is accepted for the flag and the
  // hole but not for the binding. -1 means the linked item, so it fails while nothing is linked.
  struct Case {
    std::int64_t slot;
    bool a, aPlus, b;
  } cases[] = {
      {-1, false, false, false}, {0, true, true, true},     {41, true, true, true},   {55, true, true, true},
      {60, true, true, true},    {61, true, true, true},    {149, true, true, false}, {150, false, false, false},
      {-2, false, false, false},
  };
  // Takes the cases by reference, so the first row changed below counts in the second run.
  auto run = [&](const char* what) {
    for (const Case& c : cases) {
      const std::string s = std::to_string(c.slot);
      EXPECT_EQ(Check(kItemFlag, {s, "1"}), c.a) << what << " A " << s;
      EXPECT_EQ(Check(kDrillHole, {s, "0"}), c.aPlus) << what << " A+ " << s;
      EXPECT_EQ(Check(kItemBind, {s}), c.b) << what << " B " << s;
    }
  };
  run("no linked item");
  // A linked item: -1 reads it (A+ only while it has a definition).
  TUserItem* linked = Give(kSwordIdx, 77);
  linked->FsBindName = "bound";
  linked->SetAddValue(19, 1);
  linked->extdt.SetSocket(0, 1);
  po->setm_LinkPickItem(linked);
  cases[0] = {-1, true, true, true};
  run("linked item");
  // The item stays linked but its index no longer names a definition. The flag test still reads
  // it, the hole test does not.
  linked->SetwIndex(0);
  EXPECT_TRUE(Check(kItemFlag, {"-1", "1"}));
  EXPECT_FALSE(Check(kDrillHole, {"-1", "0"}));
}

TEST_F(ItemConds, FlagsColoursUpgradesAndOperatorSets) {
  TUserItem* sword = Wear(1, kSwordIdx, 1);
  // Flag n is bit n-1, so 0x80000001 sets flags 1 and 32. Flags 0 and 33 lie outside the 32 bits
  // and fail.
  sword->SetAddValue(19, static_cast<std::int32_t>(0x80000001u));
  // The number asked for is capped as well: 1000 becomes 255 and equals this value.
  sword->SetAddValue(3, 255);
  sword->SetValue(36, 10);
  // Two operator sets are covered. In the Q set "?" means at least, ">=" counts as ">" so that 10
  // against 10 fails, and an empty or unknown operator fails. In the G set an empty operator means
  // at least. The durability line compares the current 1000, or the maximum 2000 when its fourth
  // parameter is "1".
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"flag 32 is the top bit", CondLine(kItemFlag, {"1", "32"}), true},
      {"flag 1", CondLine(kItemFlag, {"1", "1"}), true},
      {"flag 0", CondLine(kItemFlag, {"1", "0"}), false},
      {"flag 33", CondLine(kItemFlag, {"1", "33"}), false},
      {"empty slot 5 is colour 255", CondLine(kNameColor, {"5", "255"}), true},
      {"slot 150 is no slot", CondLine(kNameColor, {"150", "255"}), false},
      {"upgrades capped at 255", CondLine(kUpgradeCount, {"", "1", "=", "1000"}), true},
      {"empty slot: dura fails", CondLine(kItemDura, {"2", "", "0"}), false},
      {"Q '?' is at least", CondLine(kWeaponLevelQ, {"1", "?", "10"}), true},
      {"Q '>=' reads '>'", CondLine(kWeaponLevelQ, {"1", ">=", "10"}), false},
      {"Q '<'", CondLine(kWeaponLevelQ, {"1", "<", "11"}), true},
      {"Q '='", CondLine(kWeaponLevelQ, {"1", "=", "10"}), true},
      {"Q '>'", CondLine(kWeaponLevelQ, {"1", ">", "9"}), true},
      {"Q '#'", CondLine(kWeaponLevelQ, {"1", "#", "1"}), false},
      {"Q empty", CondLine(kWeaponLevelQ, {"1", "", "1"}), false},
      {"G empty is at least", CondLine(kItemDura, {"1", "", "1000"}), true},
      {"G maximum", CondLine(kItemDura, {"1", "=", "2000", "1"}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
}

TEST_F(ItemConds, ElementsAndKeyedValues) {
  TUserItem* sword = Wear(1, kSwordIdx, 1);
  // An element value holds the amount in the high 16 bits and the element's number in the low 16,
  // here 40 of element 3.
  sword->SetValue(17, (40 << 16) | 3);
  sword->SetValue(34, (15 << 16) | 3);
  sword->SetValue(35, (99 << 16) | 2);
  // Four one-byte values, lowest byte first: 1, 2, 3, 4. Number 22 below reads the second and 24
  // the fourth.
  sword->SetValue(38, 0x04030201);
  // "3=40" must match both the element and its amount, so 41 of element 3 and 40 of element 2
  // fail.
  EXPECT_TRUE(Check(kEquipAdd, {"2", "1", "13", "=", "3=40"}));
  EXPECT_FALSE(Check(kEquipAdd, {"2", "1", "13", "=", "3=41"}));
  EXPECT_FALSE(Check(kEquipAdd, {"2", "1", "13", "=", "2=40"}));
  // Amounts of the same element are summed over the values: 40 + 15 = 55 is above 30 but not above
  // 55.
  EXPECT_TRUE(Check(kAddValue, {"1", "16", ">", "30"}));   // 40 + 15 of element 3
  EXPECT_FALSE(Check(kAddValue, {"1", "16", ">", "55"}));
  EXPECT_TRUE(Check(kAddValue, {"1", "15", "=", "99"}));   // element 2 alone
  EXPECT_TRUE(Check(kAddValue, {"1", "22", "=", "2"}));    // second byte of value 38
  EXPECT_TRUE(Check(kAddValue, {"1", "24", "=", "4"}));
}

TEST_F(ItemConds, SocketsWriteTheirVariables) {
  TUserItem* sword = Wear(1, kSwordIdx, 1);
  sword->extdt.SetSocket(0, 1);
  sword->extdt.SetSocket(1, kStoneIdx);
  // With the sword's socket 1 this makes two stones on the worn items. The sword's empty hole is
  // not counted.
  Wear(2, kRingIdx, 2)->extdt.SetSocket(3, kStoneIdx);
  // Old contents in both variables show the difference between a call that writes nothing and one
  // that clears them.
  Vars().SetVar(1, 9, "P1");
  Vars().SetStringVal(601, "old", "S1");
  EXPECT_FALSE(Check(kSocketStone, {"1", "10", "P1", "S1"}));
  EXPECT_EQ(Vars().GetVar(1, "P1"), 9);  // nothing written
  // A drilled hole without a stone fails like a missing socket, but it does write: 0 and an empty
  // name replace the old contents.
  EXPECT_FALSE(Check(kSocketStone, {"1", "0", "P1", "S1"}));  // an empty hole
  EXPECT_EQ(Vars().GetVar(1, "P1"), 0);
  EXPECT_EQ(Vars().GetStringVal(601, "S1"), "");
  EXPECT_TRUE(Check(kSocketStone, {"1", "1", "P1", "S1"}));
  EXPECT_EQ(Vars().GetVar(1, "P1"), kStoneIdx);
  EXPECT_EQ(Vars().GetStringVal(601, "S1"), "Ruby");
  // Every stone of the worn items counts; the name must exist.
  EXPECT_TRUE(Check(kStoneCount, {"Herb", "=", "2"}));
  EXPECT_FALSE(Check(kStoneCount, {"Nothing", "=", "2"}));
}

TEST_F(ItemConds, BagListsAndRoom) {
  // The stack of 3 meets a wanted count of 2 but not of 9, and takes one bag place.
  TUserItem* a = Give(kHerbIdx, 501, 3);
  TUserItem* b = Give(kRingIdx, 502, 1);
  b->SetValue(4, 7);  // requirement "5=7": value 4 at least 7
  // A list entry is a make index, a wanted count and, after "|", a requirement on a value. One
  // passing entry is enough for success, and the passing ones are stored joined by commas. If none
  // passes, the variable keeps its text.
  struct Case {
    const char* what;
    std::string list;
    bool want;
    const char* stored;
  } cases[] = {
      {"both", "0_501:2,0_502:1|5=7", true, "0_501,0_502"},
      {"only B", "0_501:9,0_502:1|5=7", true, "0_502"},
      {"only A", "0_501:2,0_502:1|5=8", true, "0_501"},
      {"neither", "0_501:9,0_502:1|5=8", false, "untouched"},
  };
  for (const Case& c : cases) {
    Vars().SetStringVal(602, "untouched", "S2");
    EXPECT_EQ(Check(kBagItem, {c.list, "S2", "0"}), c.want) << c.what;
    EXPECT_EQ(Vars().GetStringVal(602, "S2"), c.stored) << c.what;
  }
  (void)a;
  EXPECT_TRUE(Check(kBagSize, {"44"}));  // 2 of 46 taken
  EXPECT_FALSE(Check(kBagSize, {"45"}));
  log.Clear();
  EXPECT_FALSE(Check(kBagSize, {"0"}));
  EXPECT_TRUE(log.Contains("CHECKBAGSIZE", TLogChannel::Script));
  // Another player's free room, by name: 44 of 46.
  TCondWorld w;
  w.PlayerByName = [this](const std::string& n) -> IWorldPlayer* { return n == "Hero" ? po.get() : nullptr; };
  SetCondWorld(w);
  EXPECT_TRUE(Check(kHumBag, {"Hero", "=", "44"}));
  EXPECT_TRUE(Check(kHumBag, {"Hero", "", "44"}));  // no operator: at least
  // An unknown name fails whatever the operator. Free room counted as 0 would have met "< 100".
  EXPECT_FALSE(Check(kHumBag, {"Nobody", "<", "100"}));
  // The link captures this fixture and is shared, so it must not stay behind after the test.
  SetCondWorld({});
}

TEST_F(ItemConds, ARenameKeepsClearOfTheWeddingRing) {
  TCondReads reads;
  reads.MarrayRingName = [] { return std::string("Golden Vow Ring"); };
  SetCondReads(reads);
  // These links are shared too, so the whole set is copied, one entry is changed and the copy is
  // put back at the end.
  const TPlayUseSocial saved = PlayUseSocial();
  TPlayUseSocial social = saved;
  social.CheckRingL = [](TPlayObject&, std::int32_t slot) { return slot == 8; };
  SetPlayUseSocial(social);
  // Nothing is worn here, so the outcome depends on the name and the slot alone. The limit is 8
  // characters, not bytes: eight Chinese characters pass although they take more than 8 bytes. The
  // empty name passes, although an empty text is part of any ring name.
  struct Case {
    const char* what;
    std::vector<std::string> params;
    bool want;
  } cases[] = {
      {"a part of the ring's name", {"7", "Vow"}, false},
      {"more than 8 characters", {"7", "Blade of X"}, false},
      {"8 characters", {"7", "Blade of"}, true},
      {"8 Chinese characters", {"7", "一二三四五六七八"}, true},
      {"9 Chinese characters", {"7", "一二三四五六七八九"}, false},
      {"an empty name clears the custom name", {"7", ""}, true},
      {"the slot of the wedding ring", {"8", "Blade"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(kChangeItemName, c.params), c.want) << c.what;
  // Reached even when a case fails, because EXPECT does not leave the test.
  SetPlayUseSocial(saved);
  SetCondReads({});
}

}  // namespace
}  // namespace quarn::test
