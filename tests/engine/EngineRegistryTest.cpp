// The engine's definition tables and map doors.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/user/EngineDoors.h"
#include "engine/user/CustomMonAttack.h"
#include "engine/user/EngineRegistries.h"
#include "support/CaptureLog.h"

namespace quarn {

namespace {

// Fills just the three fields that the registry's lookups are checked against; the rest keep their
// defaults.
std::shared_ptr<TMonInfo> Mon(std::string name, std::int32_t idx, std::int32_t race) {
  auto m = std::make_shared<TMonInfo>();
  m->sName = std::move(name);
  m->Idx = idx;
  m->wRace = race;
  return m;
}

// MerchantUserID hands out a reference to the double's own uid, so it is valid only while the
// double lives.
struct MerchantDouble : IEngineMerchant {
  MerchantDouble(std::int32_t i, std::string id) : idx(i), uid(std::move(id)) {}
  std::int32_t MerchantIdx() const override { return idx; }
  const std::string& MerchantUserID() const override { return uid; }
  std::int32_t idx;
  std::string uid;
};

TEST(EngineRegistry, MonsterDefinitions) {
  TEngineRegistries reg;
  auto t = std::make_shared<TMonsterTable>();
  ASSERT_TRUE(t->Add(Mon("Oma", 7, 30)));
  ASSERT_TRUE(t->Add(Mon("Hen", 8, 31)));
  // Add refuses a repeated name, not a repeated Idx, so this third monster goes in beside Oma.
  ASSERT_TRUE(t->Add(Mon("Deer", 7, 32)));  // shares Idx 7, comes later
  test::CaptureLog log;
  // Idx 9 is unused, so the name alone causes the refusal. The log capture must exist before this
  // call to see its line.
  EXPECT_FALSE(t->Add(Mon("Oma", 9, 1)));
  EXPECT_TRUE(log.Contains("Key重复"));
  reg.SetMonsterList(t);

  EXPECT_EQ(reg.GetMonRace("Hen"), 31);
  EXPECT_EQ(reg.GetMonID("Hen"), 8);
  EXPECT_EQ(reg.GetMonRace("hen"), -1);  // names compare with case
  EXPECT_EQ(reg.GetMonID("Nobody"), -1);
  ASSERT_NE(reg.GetMonInfo("Oma"), nullptr);
  EXPECT_EQ(reg.GetMonInfo("Oma")->Idx, 7);
  // With two monsters on Idx 7 the later one answers by number, while the lookup by name above
  // still reaches Oma.
  EXPECT_EQ(reg.GetMonInfo(7)->sName, "Deer");
  EXPECT_EQ(reg.GetMonNameFromID(7), "Deer");
  EXPECT_EQ(reg.GetMonNameFromID(99), "");
  EXPECT_EQ(reg.GetMonInfo(99), nullptr);

  auto attacks = std::make_shared<TCustomMonAttackTable>();
  auto a = std::make_shared<TCustomMonAttack>();
  a->nID = 5;
  (*attacks)[5] = a;
  reg.SetCustomMonAttackList(attacks);
  // The registry returns the very object held in the table, not a copy.
  EXPECT_EQ(reg.GetCMAttack(5), a.get());
  EXPECT_EQ(reg.GetCMAttack(6), nullptr);
}

TEST(EngineRegistry, Skills) {
  TEngineRegistries reg;
  auto t = std::make_shared<TMagicTable>();
  // Entries 1 and 3 differ only in case, so a name search that ignores case matches both, while a
  // search by id can still tell them apart.
  for (auto [id, name] : std::vector<std::pair<int, std::string>>{{1, "FireBall"}, {2, "火球术"}, {3, "fireball"}}) {
    auto m = std::make_shared<TMagic>();
    m->wMagicID = static_cast<std::uint16_t>(id);
    m->sMagicName = name;
    t->push_back(m);
  }
  reg.SetMagicList(t);
  ASSERT_NE(reg.FindMagic("FIREBALL"), nullptr);
  EXPECT_EQ(reg.FindMagic("FIREBALL")->wMagicID, 1);  // first in list order
  EXPECT_EQ(reg.FindMagic("火球术")->wMagicID, 2);
  EXPECT_EQ(reg.FindMagic(3)->sMagicName, "fireball");
  EXPECT_EQ(reg.FindMagic(4), nullptr);
  EXPECT_EQ(reg.FindMagic("Ice"), nullptr);
}

TEST(EngineRegistry, MerchantsAndMessageRoutes) {
  TEngineRegistries reg;
  MerchantDouble a(10, "Npc-A"), b(11, "Npc-B"), a2(10, "Npc-A2");
  reg.AddMerchant(&a);
  reg.AddMerchant(&b);
  reg.AddMerchant(&a2);
  EXPECT_EQ(reg.FindMerchant(10), &a);
  EXPECT_EQ(reg.FindMerchant(std::string_view("Npc-B")), &b);
  EXPECT_EQ(reg.FindMerchant(std::string_view("npc-b")), nullptr);  // exact
  reg.DelMerchant(&a);
  // While both merchants with index 10 were registered, the earlier one answered; removing it
  // uncovers the second.
  EXPECT_EQ(reg.FindMerchant(10), &a2);
  // Removal goes by pointer, not by index: a2 also has index 10 and must survive this call,
  // leaving b and a2.
  reg.DelMerchant(&a);  // absent: nothing
  EXPECT_EQ(reg.MerchantCount(), 2u);

  EXPECT_FALSE(reg.AddNPCMessage(500, 99));  // unknown merchant
  // 0 means no merchant is bound, and the refused add above must leave no binding behind.
  EXPECT_EQ(reg.GetNPCIdxByMsgID(500), 0);
  EXPECT_TRUE(reg.AddNPCMessage(500, 11));
  test::CaptureLog log;
  // Merchant 10 still exists through a2, so this refusal comes from the message id alone, and the
  // first binding to 11 stays.
  EXPECT_FALSE(reg.AddNPCMessage(500, 10));  // the id is bound already
  EXPECT_TRUE(log.Contains("Key重复"));
  EXPECT_EQ(reg.GetNPCIdxByMsgID(500), 11);

  TLockedStringList& cmds = reg.GetUserCMDlst();
  cmds.Add("@help");
  EXPECT_EQ(&reg.GetUserCMDlst(), &cmds);
  EXPECT_EQ(reg.GetUserCMDlst().Count(), 1u);
}

// ---- doors over a small map double ----

struct FakeCreature {
  // A creature counts as alive only while it carries this marker; the test sets it to 0 to stand
  // for one already freed.
  std::uint32_t m_nLiveMarker = kDoorLiveMarker;
  bool m_boGhost = false;
  std::uint16_t m_wRaceServer = 0;
  int id = 0;
};
struct FakeOS {
  std::uint8_t btType = 2;
  FakeCreature* c = nullptr;
  FakeCreature* Creature() const { return c; }
};
struct FakeCell {
  std::vector<FakeOS*>* ObjList = nullptr;
};
struct FakeStatus {
  bool bo01 = false, boOpened = false;
  Tick dwOpenTick = 0;
  std::int32_t nRefCount = 0;
};
struct FakeDoor {
  std::int32_t nX = 0, nY = 0;
  FakeStatus* Status = nullptr;
};
struct FakeMap {
  static constexpr int W = 40, H = 40;
  // A cell has no object list until something is put in it, so a scan over the cells has to accept
  // a null ObjList.
  FakeCell cells[W][H];
  std::vector<std::unique_ptr<std::vector<FakeOS*>>> lists;
  std::vector<std::unique_ptr<FakeOS>> entries;
  std::vector<FakeDoor> doors;
  FakeCell* GetMapCellInfo(int x, int y) { return x >= 0 && y >= 0 && x < W && y < H ? &cells[x][y] : nullptr; }
  // The result points into the doors vector, so adding another door may invalidate it.
  FakeDoor* GetDoor(int x, int y) {
    for (auto& d : doors)
      if (d.nX == x && d.nY == y) return &d;
    return nullptr;
  }
  // Lists and entries are held through unique_ptr, so the raw pointers kept in the cells stay
  // valid when the owning vectors grow.
  void Put(int x, int y, FakeCreature* c, std::uint8_t type = 2) {
    if (!cells[x][y].ObjList) {
      lists.push_back(std::make_unique<std::vector<FakeOS*>>());
      cells[x][y].ObjList = lists.back().get();
    }
    entries.push_back(std::make_unique<FakeOS>(FakeOS{type, c}));
    cells[x][y].ObjList->push_back(entries.back().get());
  }
};

struct Heard {
  int id;
  std::uint16_t ident, wX;
  std::int32_t dx, dy;
};

TEST(EngineDoors, OpenCloseAndWhoHears) {
  FakeMap map;
  FakeStatus st;
  // The test keeps the status itself, so it can read and change the door's state directly through
  // st.
  map.doors.push_back({20, 20, &st});
  // The initialisers run in field order: live marker, ghost flag, race, id. Monster, ghost and
  // freed each differ from a valid listener in one field, so each shows one reason for being
  // skipped.
  FakeCreature edge{kDoorLiveMarker, false, 0, 1}, beyond{kDoorLiveMarker, false, 0, 2},
      monster{kDoorLiveMarker, false, 50, 3}, ghost{kDoorLiveMarker, true, 0, 4}, freed{0, false, 0, 5},
      item{kDoorLiveMarker, false, 0, 6}, corner{kDoorLiveMarker, false, 0, 7};
  map.Put(28, 28, &edge);    // exactly 8 away in both directions
  map.Put(29, 20, &beyond);  // one further
  map.Put(20, 21, &monster);
  map.Put(19, 19, &ghost);
  map.Put(21, 21, &freed);
  map.Put(20, 20, &item, 3);  // not a moving object
  map.Put(12, 12, &corner);
  std::vector<Heard> heard;
  auto send = [&](FakeCreature* c, std::uint16_t ident, std::uint16_t wX, std::int32_t dx, std::int32_t dy, std::int32_t,
                  std::string_view) { heard.push_back({c->id, ident, wX, dx, dy}); };

  EXPECT_FALSE(OpenDoor(&map, 5, 5, 8, 100, send));  // no door there
  EXPECT_TRUE(OpenDoor(&map, 20, 20, 8, 1234, send));
  EXPECT_TRUE(st.boOpened);
  EXPECT_EQ(st.dwOpenTick, 1234u);
  // The range of 8 is inclusive on both axes: around 20 it covers 12 to 28, which takes in corner
  // and edge but not beyond at 29.
  ASSERT_EQ(heard.size(), 2u);
  // Corner in column 12 comes before edge in column 28, although edge was placed first.
  EXPECT_EQ(heard[0].id, 7);  // columns from the left
  EXPECT_EQ(heard[1].id, 1);
  EXPECT_EQ(heard[1].ident, RM_DOOROPEN);
  // The message carries the door's position, not the listener's, which is 28, 28 here.
  EXPECT_EQ(heard[1].dx, 20);
  EXPECT_EQ(heard[1].dy, 20);

  heard.clear();
  EXPECT_FALSE(OpenDoor(&map, 20, 20, 8, 2000, send));  // open already
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(CloseDoor(&map, map.GetDoor(20, 20), 8, send));
  EXPECT_FALSE(st.boOpened);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].ident, RM_DOORCLOSE);
  heard.clear();
  EXPECT_FALSE(CloseDoor(&map, map.GetDoor(20, 20), 8, send));  // closed already
  // A bare nullptr has no door type to deduce, hence the cast.
  EXPECT_FALSE(CloseDoor(&map, static_cast<FakeDoor*>(nullptr), 8, send));
  // The door is closed at this point, so only this flag can make the next open fail.
  st.bo01 = true;
  EXPECT_FALSE(OpenDoor(&map, 20, 20, 8, 3000, send));  // held shut
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace quarn
