// Placing and removing cell entries, gold piles, and the cell queries.
#include <gtest/gtest.h>

#include "MapTestKit.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

using namespace quarn;
using namespace quarn::test;

namespace {

// The pile's size is held in Count, which is the number that merging adds up.
std::unique_ptr<TCellItem> Gold(int n) {
  auto g = std::make_unique<TCellItem>();
  g->Name = "金币";
  g->Count = n;
  return g;
}

// The id is what GetItem compares when a caller asks for one particular item.
std::unique_ptr<TCellItem> Thing(std::int64_t id) {
  auto g = std::make_unique<TCellItem>();
  g->Name = "Sword";
  g->nID = id;
  g->Count = 1;
  return g;
}

// Cell entries own nothing here: detach items before the map frees them.
void Detach(TEnvirnoment& m, int x, int y) {
  // A cell outside the map or one without a list is left alone, so calling this on an empty cell
  // does no harm.
  if (auto* c = m.GetMapCellInfo(x, y); c && c->ObjList) {
    for (auto* e : *c->ObjList) {
      // The entry is unlinked from the grid while it still exists and deleted afterwards.
      // RemoveGridObj must not change ObjList, since the loop is walking it.
      m.RemoveGridObj(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), e, false);
      delete e;
    }
    delete c->ObjList;
    // A null list is the normal state of an empty cell, and it keeps the map from touching the
    // freed one.
    c->ObjList = nullptr;
  }
}

}  // namespace

TEST(Occupancy, GoldMergesUpTo2000) {
  FakeClock clock;
  auto m = MakeOpenMap(8, 8);
  auto a = Gold(1500), b = Gold(1500);
  ASSERT_EQ(m->AddToMap(2, 2, OS_ITEMOBJECT, a.get()), a.get());
  // The second pile cannot merge (3000); the caller counts one item on the cell.
  ASSERT_EQ(m->AddToMap(2, 2, OS_ITEMOBJECT, b.get(), 1), b.get());

  // 600 fits neither pile, as 1500 + 600 = 2100 for both, so it needs an entry of its own. The
  // last argument is the caller's item count for the cell: 6 is refused and 5 still accepted.
  auto six = Gold(600);
  EXPECT_EQ(m->AddToMap(2, 2, OS_ITEMOBJECT, six.get(), 6), nullptr);  // no merge, cell full
  EXPECT_EQ(m->AddToMap(2, 2, OS_ITEMOBJECT, six.get(), 5), six.get());  // room for a third entry

  auto four = Gold(400);
  // Merging is tried before the cell limit, so a count of 9 does not matter. The return value is
  // the pile that took the gold, not the one passed in, which tells the caller that its own item
  // was not placed.
  EXPECT_EQ(m->AddToMap(2, 2, OS_ITEMOBJECT, four.get(), 9), a.get());  // merges into the first pile
  EXPECT_EQ(a->Count, 1900);
  EXPECT_EQ(a->Looks, 124u);

  auto one = Gold(1), big = Gold(2000);
  m->AddToMap(5, 5, OS_ITEMOBJECT, one.get());
  EXPECT_EQ(m->AddToMap(5, 5, OS_ITEMOBJECT, big.get(), 1), big.get());  // 2001: no merge
  EXPECT_EQ(one->Count, 1);
  // The piles are declared after the map and so destroyed before it; the cells have to be emptied
  // while both still exist.
  Detach(*m, 2, 2);
  Detach(*m, 5, 5);
}

TEST(Occupancy, PlacingIsRefusedOnWallsAndOutside) {
  // Both '#' at (1,0) and 'x' at (0,1) refuse a creature. (0,0) is open, so the last check fails
  // only because of the null object.
  auto m = MakeMap({".#", "x."});
  auto c = FakeCreature::Monster("m");
  EXPECT_EQ(m->AddToMap(1, 0, OS_MOVINGOBJECT, c.get()), nullptr);
  EXPECT_EQ(m->AddToMap(0, 1, OS_MOVINGOBJECT, c.get()), nullptr);
  EXPECT_EQ(m->AddToMap(5, 5, OS_MOVINGOBJECT, c.get()), nullptr);
  EXPECT_EQ(m->AddToMap(0, 0, OS_MOVINGOBJECT, nullptr), nullptr);
}

TEST(Occupancy, TwicePlacedCreatureKeepsOneEntry) {
  auto m = MakeOpenMap(4, 4);
  auto c = FakeCreature::Monster("m");
  CaptureLog log;
  EXPECT_EQ(m->AddToMap(1, 1, OS_MOVINGOBJECT, c.get()), c.get());
  EXPECT_TRUE(c->m_boAddToMaped);
  // Placing it again still reports success, but the size and flag checks below show that neither a
  // second entry nor a second flag change was made.
  EXPECT_EQ(m->AddToMap(1, 1, OS_MOVINGOBJECT, c.get()), c.get());
  EXPECT_EQ(m->GetMapCellInfo(1, 1)->ObjList->size(), 1u);
  EXPECT_TRUE(log.Contains(">>>>>TEnvirnoment.AddToMap Find Object", TLogChannel::Debug));
  EXPECT_EQ(c->envirFlags, std::vector<int>{2});
}

TEST(Occupancy, DeleteFromMapResults) {
  auto m = MakeOpenMap(4, 4);
  auto a = FakeCreature::Monster("a"), b = FakeCreature::Monster("b");
  m->AddToMap(1, 1, OS_MOVINGOBJECT, a.get());
  // The results differ by cause: 1 for removed, 0 for a cell outside the map, -1 when the cell has
  // entries but none matches, and -2 when it has no list at all.
  EXPECT_EQ(m->DeleteFromMap(1, 1, OS_MOVINGOBJECT, b.get()), -1);
  EXPECT_EQ(m->DeleteFromMap(9, 9, OS_MOVINGOBJECT, a.get()), 0);
  EXPECT_EQ(m->DeleteFromMap(2, 2, OS_MOVINGOBJECT, a.get()), -2);
  EXPECT_EQ(m->DeleteFromMap(1, 1, OS_ITEMOBJECT, a.get()), -1);  // kind must match
  EXPECT_EQ(m->DeleteFromMap(1, 1, OS_MOVINGOBJECT, a.get()), 1);
  // Removing the last entry by object also frees the list, unlike the kind-only form below.
  EXPECT_EQ(m->GetMapCellInfo(1, 1)->ObjList, nullptr);
  // Placing adds 2 and removing adds -2, so the creature's flag is balanced again.
  EXPECT_EQ(a->envirFlags, (std::vector<int>{2, -2}));
  EXPECT_TRUE(m->MapGridArray[0].ObjLink->empty());

  // The kind-only form removes the first entry of the kind and keeps the list.
  auto* gate = new TGateObj;
  m->AddToMap(3, 3, OS_GATEOBJECT, gate);
  m->DeleteFromMap(3, 3, OS_GATEOBJECT);
  ASSERT_NE(m->GetMapCellInfo(3, 3)->ObjList, nullptr);
  EXPECT_TRUE(m->GetMapCellInfo(3, 3)->ObjList->empty());
  // Removal only unlinks the gate; the object still belongs to the test.
  delete gate;
}

TEST(Occupancy, CreatureQueries) {
  auto m = MakeOpenMap(10, 10);
  auto p1 = FakeCreature::Player("p1"), p2 = FakeCreature::Player("p2"), mon = FakeCreature::Monster("m");
  auto npc = FakeCreature::Npc("n");
  Place(*m, *p1, 2, 2);
  Place(*m, *mon, 2, 2);
  Place(*m, *p2, 2, 2);
  Place(*m, *npc, 3, 3);
  EXPECT_EQ(m->GetXYObjCount(2, 2, 0), 3);
  // Mode 0 counts all three creatures, while mode 1 gives 2, the number of players on the cell.
  EXPECT_EQ(m->GetXYObjCount(2, 2, 1), 2);
  EXPECT_EQ(m->GetXYObjCount(-1, 2, 0), 0);
  EXPECT_EQ(m->GetXYOfLastObj(2, 2, 0), p2.get());
  // GetMovingObject searches from the oldest entry and GetMovingObjectA from the newest, so the
  // same cell yields p1 and p2.
  EXPECT_EQ(m->GetMovingObject(2, 2, false), p1.get());
  EXPECT_EQ(m->GetMovingObjectA(2, 2, false), p2.get());
  EXPECT_EQ(m->GetMovingObjectA(3, 3, false), nullptr);  // NPCs are skipped
  p2->m_boDeath = true;
  // With true the dead p2 is skipped and the search falls back to the monster placed before it.
  EXPECT_EQ(m->GetMovingObjectA(2, 2, true), mon.get());
  EXPECT_EQ(m->GetMovingObjectA(2, 2, false), p2.get());

  std::vector<TCellCreature*> list;
  EXPECT_EQ(m->GeTBaseObjects(2, 2, true, list), 2);
  list.clear();
  // Radius 1 around (2,2) also takes in (3,3), so the NPC and the dead player bring the count to
  // 4. Around (0,0) it ends at (1,1) and finds nobody, and cells beyond the edge are tolerated.
  EXPECT_EQ(m->GetRangeBaseObject(2, 2, 1, false, list), 4);
  list.clear();
  EXPECT_EQ(m->GetRangeBaseObject(0, 0, 1, false, list), 0);
}

TEST(Occupancy, ItemAndEventQueries) {
  auto m = MakeOpenMap(10, 10);
  auto a = Thing(11), b = Thing(12);
  TCellEvent ev1, ev2;
  ev1.m_nEventType = 3;
  ev2.m_nEventType = 4;
  ev2.m_nDamage = 5;
  m->AddToMap(1, 1, OS_ITEMOBJECT, a.get());
  m->AddToMap(1, 1, OS_ITEMOBJECT, b.get());
  EXPECT_EQ(m->GetItem(1, 1), a.get());
  // bo2C is a side result of the item lookups and is overwritten by the next one, so it has to be
  // read straight after the call.
  EXPECT_TRUE(m->bo2C);
  EXPECT_EQ(m->GetItem(1, 1, 12), b.get());
  std::int32_t n = 0;
  EXPECT_EQ(m->GetItemEx(1, 1, n), b.get());
  EXPECT_EQ(n, 2);
  auto p = FakeCreature::Player("p");
  Place(*m, *p, 1, 1);
  m->GetItemEx(1, 1, n);
  EXPECT_FALSE(m->bo2C);  // a live creature stands there
  EXPECT_EQ(m->GetItem(0, 0), nullptr);
  EXPECT_TRUE(m->bo2C);

  EXPECT_FALSE(m->CanWalkOfItem(1, 1, false, true));
  EXPECT_FALSE(m->CanWalkOfItem(1, 1, true, false));
  m->DeleteFromMap(1, 1, OS_MOVINGOBJECT, p.get());
  // Both items still lie here, so with these flags it was the player who blocked the cell and not
  // the items.
  EXPECT_TRUE(m->CanWalkOfItem(1, 1, false, true));

  m->AddToMap(4, 4, OS_EVENTOBJECT, &ev1);
  EXPECT_TRUE(m->CanSafeWalk(4, 4));
  m->AddToMap(4, 4, OS_EVENTOBJECT, &ev2);
  // The first event alone left the cell walkable; the one with damage 5 makes it unsafe.
  EXPECT_FALSE(m->CanSafeWalk(4, 4));
  EXPECT_TRUE(m->CanSafeWalk(-4, 4));
  EXPECT_EQ(m->GetEvent(4, 4), &ev2);
  EXPECT_EQ(m->GetEvent(4, 4, 3), &ev1);
  EXPECT_EQ(m->GetEvent(4, 4, 9), nullptr);
  // The events are locals, so they must be off the map before they go out of scope.
  m->DeleteFromMap(4, 4, OS_EVENTOBJECT, &ev1);
  m->DeleteFromMap(4, 4, OS_EVENTOBJECT, &ev2);
  Detach(*m, 1, 1);
}

TEST(Occupancy, Doors) {
  auto m = MakeOpenMap(10, 10);
  EXPECT_TRUE(m->ArroundDoorOpened(5, 5));
  auto* st = new TDoorStatus;
  st->nRefCount = 2;
  // Both doors share one status, matching the count of 2 above, so a single boOpened opens or
  // shuts them together.
  m->m_DoorList.push_back(new TDoorInfo{5, 5, st, 0});
  m->m_DoorList.push_back(new TDoorInfo{6, 5, st, 0});
  // (5,5) touches (4,4), so its shut door counts; (8,8) has no door next to it.
  EXPECT_FALSE(m->ArroundDoorOpened(4, 4));
  EXPECT_TRUE(m->ArroundDoorOpened(8, 8));
  st->boOpened = true;
  EXPECT_TRUE(m->ArroundDoorOpened(4, 4));
  EXPECT_EQ(m->GetDoor(6, 5), m->m_DoorList[1]);
  EXPECT_EQ(m->GetDoor(7, 5), nullptr);
}

TEST(Occupancy, DoorsCloseAfterFiveSeconds) {
  FakeClock clock;
  ScopedServices sv;
  std::vector<TDoorInfo*> closed;
  sv->CloseDoor = [&](TEnvirnoment*, TDoorInfo* d) {
    closed.push_back(d);
    d->Status->boOpened = false;
    return true;
  };
  auto m = MakeOpenMap(10, 10);
  m->UpdateCloseDoor();  // no doors: nothing
  auto* open = new TDoorStatus{false, 0, true, GetTickCount64(), 1};
  auto* shut = new TDoorStatus{false, 0, false, 0, 1};
  m->m_DoorList.push_back(new TDoorInfo{1, 1, open, 0});
  m->m_DoorList.push_back(new TDoorInfo{3, 3, shut, 0});
  // At exactly 5000 ms the door stays open, and one more millisecond closes it: the limit has to
  // be exceeded. The shut door has tick 0 but is never handed over, because only open ones are
  // considered.
  clock.Advance(5000);
  m->UpdateCloseDoor();
  EXPECT_TRUE(closed.empty());
  clock.Advance(1);
  m->UpdateCloseDoor();
  EXPECT_EQ(closed, std::vector<TDoorInfo*>{m->m_DoorList[0]});
}
