// The pick-up monster: listing ground items (gold, repeats, room at 50,
// weight, property 16), choosing and reaching a target, the master's stall,
// vanished items, and the jump to a master left behind.
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/PickUpMonster.h"

namespace quarn::test {
namespace {

// The pet with its jumps noted instead of made.
class PickPet : public TPickUpMonster {
 public:
  std::vector<std::string> jumps;
  void SpaceMove(const std::string& m, std::int32_t x, std::int32_t y, std::int32_t kind, bool, std::int32_t) override {
    jumps.push_back(m + ":" + std::to_string(x) + ":" + std::to_string(y) + ":" + std::to_string(kind));
  }
};

class PickUpMonsterTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    auto t = std::make_unique<TItemTables>();
    auto def = [&](std::int32_t idx, const char* name, int weight, const char* article, int step) {
      auto it = std::make_unique<TItem>();
      it->nIdx = idx;
      it->Name = name;
      it->Weight = static_cast<std::uint8_t>(weight);
      it->Article = article;
      it->nEquipStep = step;
      t->m_ItemList.add(std::move(it));
    };
    def(1, "金币", 0, "", 0);
    def(10, "剑", 5, "", 0);
    def(11, "宝剑", 5, "", 3);
    def(12, "不捡", 5, "16", 0);
    items.Publish(std::move(t));
    SetItemManager(&items);
    m = AddOpenMap("P", 60, 60);
  }
  void TearDown() override {
    OnWorld([&] {
      for (TCellItem* i : ground)
        if (m->GetItem(i->MapCellX, i->MapCellY, i->nID) == i) m->DeleteFromMap(i->MapCellX, i->MapCellY, OS_ITEMOBJECT, i);
      ground.clear();
      owned.clear();
    });
    SetItemManager(nullptr);
    MonWorld::TearDown();
  }
  // A ground item of definition idx at (x, y) with identity id.
  TCellItem* Drop(std::int32_t idx, int x, int y, std::int64_t id, bool jp = false) {
    auto it = std::make_unique<TCellItem>();
    it->Name = items.GetItem(idx)->Name;
    it->nID = id;
    it->MapCellX = static_cast<std::uint16_t>(x);
    it->MapCellY = static_cast<std::uint16_t>(y);
    it->ItemObj = std::make_unique<TUserItem>();
    it->ItemObj->SetwIndex(idx);
    it->ItemObj->SetMakeIndex(id);
    it->ItemObj->SetsMakeIndex("1_" + std::to_string(id));
    if (jp) it->ItemObj->SetAddValue(3, 1);
    TCellItem* raw = it.get();
    EXPECT_EQ(m->AddToMap(x, y, OS_ITEMOBJECT, raw, 0), raw);
    ground.push_back(raw);
    owned.push_back(std::move(it));
    return raw;
  }
  static std::string Entry(int x, int y, std::int64_t id) {
    return "n," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(id) + ";";
  }
  // The pet and its master standing side by side.
  PickPet* Pet(Cast& c, PlayerDouble*& master, int x = 10, int y = 10) {
    master = c.Put<PlayerDouble>(CRET_PLAYER, RC_PLAYOBJECT, x + 1, y);
    PickPet* pet = c.Put<PickPet>(CRET_PICKUPMON, TPickUpMonster::kRace, x, y);
    pet->m_Master = master;
    pet->m_nWalkSpeed = 100;
    pet->m_nWalkStep = 100;
    return pet;
  }
  // RM_PLAY_PICKITEM messages queued on the master.
  static std::vector<TProcessMessage> Picks(TBaseObject* master) {
    std::vector<TProcessMessage> out;
    TProcessMessage msg;
    bool other = false;
    while (master->Msg().GetMessage(msg, 0, other))
      if (msg.wIdent == RM_PLAY_PICKITEM) out.push_back(msg);
    return out;
  }
  TItemMagange items;
  TEnvirnoment* m = nullptr;
  std::vector<TCellItem*> ground;
  std::vector<std::unique_ptr<TCellItem>> owned;
};

TEST_F(PickUpMonsterTest, ListingRules) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* master = nullptr;
    PickPet* pet = Pet(c, master);
    EXPECT_EQ(pet->m_nType, CRET_PICKUPMON);
    EXPECT_TRUE(pet->m_boSuperMan);
    Drop(1, 20, 20, 100);  // gold
    Drop(10, 21, 20, 101);
    Drop(12, 22, 20, 102);  // property 16
    // Gold twice: one entry; the same item twice: two entries.
    pet->AddMonItemList(Entry(20, 20, 100) + Entry(20, 20, 100) + Entry(21, 20, 101) + Entry(21, 20, 101));
    ASSERT_EQ(pet->m_PIckItemList.size(), 3u);
    EXPECT_EQ(pet->m_PIckItemList[0].nMakeIndex, 100) << "gold is found by its identity";
    EXPECT_EQ(pet->m_PIckItemList[1].nMakeIndex, -1) << "other items: the first on the cell";
    EXPECT_EQ(pet->m_PIckItemList[1].sMapItemMakeIndex, "1_101");
    // Property 16, a cell without an item, a bad entry, an empty list: nothing.
    pet->AddMonItemList(Entry(22, 20, 102) + Entry(30, 30, 5) + "junk;;");
    pet->AddMonItemList("");
    EXPECT_EQ(pet->m_PIckItemList.size(), 3u);
    // Too heavy for the master: never listed.
    pet->ClearMonItemList();
    master->weightOk = false;
    pet->AddMonItemList(Entry(21, 20, 101));
    EXPECT_TRUE(pet->m_PIckItemList.empty());
    // The message route: RM_MON_PICKITEM adds, RM_MON_ClearPICKITEM empties.
    master->weightOk = true;
    TProcessMessage add;
    add.wIdent = RM_MON_PICKITEM;
    add.sMsg = Entry(21, 20, 101);
    pet->Operate(add);
    EXPECT_EQ(pet->m_PIckItemList.size(), 1u);
    TProcessMessage clr;
    clr.wIdent = RM_MON_ClearPICKITEM;
    pet->Operate(clr);
    EXPECT_TRUE(pet->m_PIckItemList.empty());
  });
}

TEST_F(PickUpMonsterTest, RoomAtFiftyAndAnOversizeList) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* master = nullptr;
    PickPet* pet = Pet(c, master);
    std::string list;
    for (int i = 0; i < 50; ++i) {
      Drop(10, 5 + i % 40, 30 + i / 40, 1000 + i, i == 49);  // the newest is precious
      list += Entry(5 + i % 40, 30 + i / 40, 1000 + i);
    }
    pet->AddMonItemList(list);
    ASSERT_EQ(pet->m_PIckItemList.size(), 50u);
    std::string more;
    for (int i = 0; i < 3; ++i) {
      Drop(10, 5 + i, 40, 2000 + i);
      more += Entry(5 + i, 40, 2000 + i);
    }
    pet->AddMonItemList(more);
    ASSERT_EQ(pet->m_PIckItemList.size(), 50u);
    // The three newest ordinary entries (1046..1048) gave way; the precious one stays.
    std::vector<std::string> texts;
    for (auto& e : pet->m_PIckItemList) texts.push_back(e.sMapItemMakeIndex);
    for (const char* gone : {"1_1046", "1_1047", "1_1048"})
      EXPECT_EQ(std::count(texts.begin(), texts.end(), gone), 0) << gone;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "1_1049"), 1);
    EXPECT_EQ(texts.back(), "1_2002");
    // A list of 60 at once keeps 50.
    pet->ClearMonItemList();
    std::string big;
    for (int i = 0; i < 60; ++i) {
      Drop(10, 1 + i % 50, 50 + i / 50, 3000 + i);
      big += Entry(1 + i % 50, 50 + i / 50, 3000 + i);
    }
    pet->AddMonItemList(big);
    EXPECT_EQ(pet->m_PIckItemList.size(), TPickUpMonster::kMaxPickEntries);
  });
}

TEST_F(PickUpMonsterTest, WalksToTheTargetAndTellsTheMaster) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* master = nullptr;
    PickPet* pet = Pet(c, master);
    Drop(10, 13, 10, 101);
    Drop(11, 14, 10, 102);  // farther, a higher step: met first (newest), kept over the nearer step-0 one
    pet->AddMonItemList(Entry(13, 10, 101) + Entry(14, 10, 102));
    // A stall stops the choice (the pet still follows).
    master->stall = true;
    EXPECT_FALSE(pet->MonPickUpItems());
    master->stall = false;
    master->dealing = true;
    EXPECT_FALSE(pet->MonPickUpItems());
    master->dealing = false;
    EXPECT_TRUE(pet->MonPickUpItems());
    EXPECT_EQ(pet->m_nTargetX, 14);
    for (int i = 0; i < 20; ++i) {
      clock.Advance(150);
      pet->Run();
      if (pet->m_nCurrX == 14 && pet->m_nCurrY == 10) break;
    }
    ASSERT_EQ(pet->m_nCurrX, 14);
    clock.Advance(150);
    pet->Run();  // standing on it: the master is told
    std::vector<TProcessMessage> picks = Picks(master);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].nParam1, 14);
    EXPECT_EQ(picks[0].nParam2, 10);
    EXPECT_EQ(picks[0].nParam3, -1);
    EXPECT_EQ(pet->m_PIckItemList.size(), 1u);
  });
}

TEST_F(PickUpMonsterTest, VanishedItemIsDroppedOnTheNextTick) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* master = nullptr;
    PickPet* pet = Pet(c, master);
    TCellItem* a = Drop(10, 12, 12, 101);
    Drop(10, 18, 10, 102);
    pet->AddMonItemList(Entry(12, 12, 101) + Entry(18, 10, 102));
    m->DeleteFromMap(12, 12, OS_ITEMOBJECT, a);
    EXPECT_TRUE(pet->MonPickUpItems());
    EXPECT_EQ(pet->m_nTargetX, 18) << "turns to the next target";
    EXPECT_TRUE(pet->m_NeedCheckList);
    clock.Advance(150);
    pet->Run();
    EXPECT_FALSE(pet->m_NeedCheckList);
    ASSERT_EQ(pet->m_PIckItemList.size(), 1u);
    EXPECT_EQ(pet->m_PIckItemList[0].nX, 18);
    // Entries expire after 30 s.
    clock.Advance(30000);
    pet->CheckMonItemList();
    EXPECT_TRUE(pet->m_PIckItemList.empty());
  });
}

TEST_F(PickUpMonsterTest, JumpsToAMasterLeftBehind) {
  OnWorld([&] {
    Cast c(m);
    PlayerDouble* master = nullptr;
    PickPet* pet = Pet(c, master);
    c.Move(master, 10 + 16, 10);  // 16 cells: beyond the recall range of 15
    clock.Advance(150);
    pet->Run();
    ASSERT_EQ(pet->jumps.size(), 1u);
    EXPECT_EQ(pet->jumps[0].substr(0, 2), "P:");
    EXPECT_NE(pet->jumps[0].find(":1100"), std::string::npos);
    // 15 cells: no jump.
    PlayerDouble* m2 = nullptr;
    PickPet* near = Pet(c, m2, 10, 40);
    c.Move(m2, 25, 40);
    clock.Advance(150);
    near->Run();
    EXPECT_TRUE(near->jumps.empty());
    // With a target left the list is kept and the pet goes to the master.
    Drop(10, 24, 40, 500);
    near->AddMonItemList(Entry(24, 40, 500));
    c.Move(m2, 50, 40);
    clock.Advance(150);
    near->Run();
    EXPECT_EQ(near->m_PIckItemList.size(), 1u);
    EXPECT_EQ(near->jumps.size(), 1u) << "SpacetoMaster";
  });
}

}  // namespace
}  // namespace quarn::test
