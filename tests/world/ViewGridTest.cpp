// View grids: keys, windows, activity, batched show/hide sends and the
// appear/disappear notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MapTestKit.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

using namespace quarn;
using namespace quarn::test;

namespace {

// Services that write readable records: "I<id>" shows, "h<id>" hides, "E<type>", "e<type>".
struct GroundTexts {
  ScopedServices sv;
  GroundTexts() {
    auto join = [](std::string& out, const std::string& rec) { out += out.empty() ? rec : "/" + rec; };
    sv->SMItemShow = [join](TCellCreature*, TCellItem* i, std::string& out) { join(out, "I" + std::to_string(i->nID)); };
    sv->SMItemDispear = [join](TCellCreature*, TCellItem* i, std::string& out) {
      join(out, "h" + std::to_string(i->nID));
    };
    sv->SMEventShow = [join](TCellCreature*, TCellEvent* e, std::string& out) {
      join(out, "E" + std::to_string(e->m_nEventType));
    };
    sv->SMEventDispear = [join](TCellCreature*, TCellEvent* e, std::string& out) {
      join(out, "e" + std::to_string(e->m_nEventType));
    };
    sv->EncodeString = [](const std::string& s) { return "<" + s + ">"; };
  }
};

struct World {
  FakeClock clock;
  GroundTexts texts;
  FakeEnvirThread thread;
  std::unique_ptr<TEnvirnoment> map;
  std::vector<std::unique_ptr<TCellItem>> items;
  explicit World(int w = 40, int h = 40) : map(MakeOpenMap(w, h)) {
    TEnvirnoment::DoSetViewRangeParam();  // view radius 2 grids
    map->m_ehr = &thread;
  }
  ~World() {
    for (auto& c : map->MapCellArray)
      if (c.ObjList)
        for (auto* e : *c.ObjList)
          if (e->btType == OS_ITEMOBJECT) e->CellObj = nullptr;  // items belong to the test
  }
  TCellItem* Drop(int x, int y, std::int64_t id) {
    items.push_back(std::make_unique<TCellItem>());
    items.back()->nID = id;
    items.back()->Name = "Thing";
    map->AddToMap(x, y, OS_ITEMOBJECT, items.back().get());
    return items.back().get();
  }
  void Tick() {
    map->SendMapItemDispearGrid();
    map->SendMapItemGrid();
  }
};

}  // namespace

TEST(ViewGrid, KeysAndLayout) {
  EXPECT_EQ(TEnvirnoment::currGrid(0, 0), 0u);
  EXPECT_EQ(TEnvirnoment::currGrid(3, 3), 0u);
  EXPECT_EQ(TEnvirnoment::currGrid(4, 0), 65536u);
  EXPECT_EQ(TEnvirnoment::currGrid(0, 4), 1u);
  auto m = MakeOpenMap(10, 10);
  EXPECT_EQ(m->GridCols(), 3);
  EXPECT_EQ(m->GridRows(), 3);
  EXPECT_EQ(m->MapGridArray.size(), 9u);
  EXPECT_EQ(m->GridAt(2, 1), &m->MapGridArray[5]);
  EXPECT_EQ(m->GridAt(3, 0), nullptr);
}

TEST(ViewGrid, ViewWindowSize) {
  World w(100, 100);
  // Count the viewers a window collects by putting one player in every grid.
  std::vector<std::unique_ptr<FakeCreature>> players;
  for (int gx = 0; gx < w.map->GridCols() - 1; ++gx)
    for (int gy = 0; gy < w.map->GridRows() - 1; ++gy) {
      players.push_back(FakeCreature::Player("p" + std::to_string(gx) + "_" + std::to_string(gy)));
      Place(*w.map, *players.back(), gx * 4, gy * 4);
    }
  std::vector<TCellCreature*> v;
  w.map->CollectGridViewers(0, 0, v);
  EXPECT_EQ(v.size(), 9u);
  v.clear();
  w.map->CollectGridViewers(5, 5, v);
  EXPECT_EQ(v.size(), 25u);
}

TEST(ViewGrid, TenItemsInOneGridMakeOneShow) {
  World w;
  auto near = FakeCreature::Player("near"), far = FakeCreature::Player("far"), mon = FakeCreature::Monster("m");
  Place(*w.map, *near, 9, 9);   // grid (2, 2): within 2 grids of grid (1, 1)
  Place(*w.map, *far, 30, 30);  // grid (7, 7): out of view
  Place(*w.map, *mon, 5, 5);    // monsters receive nothing
  for (int i = 0; i < 10; ++i) w.Drop(4 + i % 4, 4 + i / 4, 100 + i);
  EXPECT_EQ(w.map->PendingShowGrids(), 1u);
  w.Tick();
  ASSERT_EQ(w.thread.msgs.size(), 1u);
  const TMapRefMsg& msg = *w.thread.msgs[0];
  EXPECT_EQ(msg.wIdent, SM_ITEMSHOW);
  EXPECT_EQ(msg.RefList, std::vector<TCellCreature*>{near.get()});
  EXPECT_EQ(msg.sMsg.front(), '<');
  EXPECT_EQ(std::count(msg.sMsg.begin(), msg.sMsg.end(), '/'), 9);
  for (int i = 0; i < 10; ++i) EXPECT_NE(msg.sMsg.find("I" + std::to_string(100 + i)), std::string::npos);
  // Nothing new: the next tick sends nothing.
  w.Tick();
  EXPECT_EQ(w.thread.msgs.size(), 1u);
}

TEST(ViewGrid, ItemsAndEventsOfSeveralGrids) {
  World w;
  auto p = FakeCreature::Player("p");
  Place(*w.map, *p, 10, 10);
  w.Drop(1, 1, 1);
  w.Drop(14, 14, 2);
  TCellEvent ev;
  ev.m_nEventType = 7;
  w.map->AddToMap(14, 13, OS_EVENTOBJECT, &ev);
  EXPECT_EQ(w.map->PendingShowGrids(), 2u);
  w.Tick();
  ASSERT_EQ(w.thread.msgs.size(), 3u);
  // Keys are walked from the last queued: grid (3,3) first, items then events.
  EXPECT_EQ(w.thread.msgs[0]->wIdent, SM_ITEMSHOW);
  EXPECT_EQ(w.thread.msgs[0]->sMsg, "<I2>");
  EXPECT_EQ(w.thread.msgs[1]->wIdent, SM_SHOWEVENT);
  EXPECT_EQ(w.thread.msgs[1]->sMsg, "<E7>");
  EXPECT_EQ(w.thread.msgs[2]->sMsg, "<I1>");
  EXPECT_FALSE(ev.IsNew);
  w.map->DeleteFromMap(14, 13, OS_EVENTOBJECT, &ev);
}

TEST(ViewGrid, DropAndPickUpInOneTick) {
  World w;
  auto p = FakeCreature::Player("p");
  Place(*w.map, *p, 2, 2);
  std::int64_t tick = 0;
  w.map->ActiveXY(tick, 2, 2, false);
  TCellItem* item = w.Drop(3, 3, 42);
  EXPECT_EQ(w.map->DeleteFromMap(3, 3, OS_ITEMOBJECT, item), 1);
  w.Tick();
  ASSERT_EQ(w.thread.msgs.size(), 1u);  // the hide only: the show finds the grid without the item
  EXPECT_EQ(w.thread.msgs[0]->wIdent, SM_ITEMHIDE);
  EXPECT_EQ(w.thread.msgs[0]->sMsg, "<h42>");
}

TEST(ViewGrid, RemovalsFromInactiveGridsAreNotAnnounced) {
  World w;
  auto p = FakeCreature::Player("p");
  Place(*w.map, *p, 2, 2);
  TCellItem* item = w.Drop(3, 3, 1);
  w.Tick();
  w.thread.msgs.clear();
  std::int64_t tick = 0;
  w.map->ActiveXY(tick, 2, 2, false);
  w.clock.Advance(9000);
  w.map->DeleteFromMap(3, 3, OS_ITEMOBJECT, item);
  w.Tick();
  EXPECT_TRUE(w.thread.msgs.empty());
}

TEST(ViewGrid, EventHideBeforeItemHideLeavesALeadingSlash) {
  World w;
  auto p = FakeCreature::Player("p");
  Place(*w.map, *p, 2, 2);
  std::int64_t tick = 0;
  w.map->ActiveXY(tick, 2, 2, false);
  TCellEvent ev;
  ev.m_nEventType = 5;
  w.map->AddToMap(1, 1, OS_EVENTOBJECT, &ev);
  TCellItem* item = w.Drop(1, 2, 9);
  w.Tick();
  w.thread.msgs.clear();
  w.map->DeleteFromMap(1, 1, OS_EVENTOBJECT, &ev);
  w.map->DeleteFromMap(1, 2, OS_ITEMOBJECT, item);
  w.Tick();
  ASSERT_EQ(w.thread.msgs.size(), 2u);
  EXPECT_EQ(w.thread.msgs[0]->wIdent, SM_ITEMHIDE);
  EXPECT_EQ(w.thread.msgs[0]->sMsg, "</h9>");
  EXPECT_EQ(w.thread.msgs[1]->wIdent, SM_HIDEEVENT);
  EXPECT_EQ(w.thread.msgs[1]->sMsg, "<e5>");
}

TEST(ViewGrid, ActivityWindow) {
  World w;
  std::int64_t tick = 0;
  EXPECT_FALSE(w.map->GridActive(2, 2));
  w.map->ActiveXY(tick, 2, 2, false);
  EXPECT_EQ(tick, static_cast<std::int64_t>(GetTickCount64()));
  w.clock.Advance(8000);
  EXPECT_TRUE(w.map->GridActive(2, 2));
  EXPECT_TRUE(w.map->GridActive(11, 11));   // grid (2, 2) is in the window
  EXPECT_FALSE(w.map->GridActive(12, 12));  // grid (3, 3) is not
  w.clock.Advance(1);
  EXPECT_FALSE(w.map->GridActive(2, 2));

  // With avStay a tick less than 3000 ms old does nothing.
  std::int64_t stay = static_cast<std::int64_t>(GetTickCount64()) - 2999;
  const std::int64_t before = stay;
  w.map->ActiveXY(stay, 2, 2, true);
  EXPECT_EQ(stay, before);
  EXPECT_FALSE(w.map->GridActive(2, 2));
  stay -= 1;
  w.map->ActiveXY(stay, 2, 2, true);
  EXPECT_TRUE(w.map->GridActive(2, 2));
}

TEST(ViewGrid, ActiveXYWakesMonstersOnItsThreadOnly) {
  World w;
  std::vector<TCellCreature*> woken;
  w.texts.sv->AddRunMon = [&](TEnvirnoment*, TCellCreature* c) { woken.push_back(c); };
  auto mon = FakeCreature::Monster("m"), npc = FakeCreature::Npc("n"), guard = FakeCreature::Guard("g");
  Place(*w.map, *mon, 1, 1);
  Place(*w.map, *npc, 2, 1);
  Place(*w.map, *guard, 3, 1);
  std::int64_t tick = 0;
  w.thread.PretendOtherThread();
  w.map->ActiveXY(tick, 1, 1, false);
  EXPECT_TRUE(woken.empty());
  EXPECT_EQ(tick, 0);
  w.thread = FakeEnvirThread();
  w.map->ActiveXY(tick, 1, 1, false);
  EXPECT_EQ(woken.size(), 2u);  // the monster and the guard
}

// A grid whose creatures the last walk left running on the map (or that
// are of no kind that runs) is passed over by the next walk; whatever may
// want waking since is woken as if every walk looked: a creature that
// stopped running (its stop told on the map's thread or from another), one
// that came into the grid, one the wake-up left not running, and one that
// runs but stands on another map.
TEST(ViewGrid, ActiveXYWakesEveryCreatureThatMayWantWaking) {
  World w;
  bool runs = true;  // whether a wake-up makes the creature run
  std::vector<std::string> woken;
  w.texts.sv->AddRunMon = [&](TEnvirnoment*, TCellCreature* c) {
    woken.push_back(c->m_sUserID);
    c->MonRun = runs;
  };
  auto wakeRound = [&](int x, int y) {
    woken.clear();
    std::int64_t tick = 0;
    w.map->ActiveXY(tick, x, y, false);
    std::sort(woken.begin(), woken.end());
    return woken;
  };
  using Names = std::vector<std::string>;
  auto a = FakeCreature::Monster("a"), b = FakeCreature::Monster("b"), player = FakeCreature::Player("p");
  auto npc = FakeCreature::Npc("n");
  Place(*w.map, *a, 1, 1);
  Place(*w.map, *b, 9, 9);
  Place(*w.map, *player, 2, 1);
  Place(*w.map, *npc, 3, 1);
  EXPECT_EQ(wakeRound(5, 5), (Names{"a", "b"}));
  EXPECT_EQ(wakeRound(5, 5), Names{});

  a->MonRun = false;
  w.map->GridWakeNeeded(1, 1);
  EXPECT_EQ(wakeRound(5, 5), Names{"a"});

  b->MonRun = false;
  w.thread.PretendOtherThread();
  w.map->GridWakeNeeded(9, 9);  // told from another thread
  w.thread = FakeEnvirThread();
  EXPECT_EQ(wakeRound(5, 5), Names{"b"});

  auto c = FakeCreature::Monster("c");
  Place(*w.map, *c, 2, 2);
  EXPECT_EQ(wakeRound(5, 5), Names{"c"});

  runs = false;
  auto d = FakeCreature::Monster("d");
  Place(*w.map, *d, 3, 3);
  EXPECT_EQ(wakeRound(5, 5), Names{"d"});
  EXPECT_EQ(wakeRound(5, 5), Names{"d"}) << "left not running: woken again";
  runs = true;
  EXPECT_EQ(wakeRound(5, 5), Names{"d"});

  auto other = MakeOpenMap(10, 10);
  auto e = FakeCreature::Monster("e");
  Place(*w.map, *e, 1, 2);
  e->MonRun = true;
  e->m_PEnvir = other.get();  // running, but its map says another
  EXPECT_EQ(wakeRound(5, 5), Names{"e"});
  EXPECT_EQ(wakeRound(5, 5), Names{"e"});
  e->m_PEnvir = w.map.get();
  EXPECT_EQ(wakeRound(5, 5), Names{});
  // Nothing woken outside the window; the walk of a far window leaves this
  // one's grids as they were.
  auto far = FakeCreature::Monster("far");
  Place(*w.map, *far, 30, 30);
  EXPECT_EQ(wakeRound(5, 5), Names{});
  EXPECT_EQ(wakeRound(30, 30), Names{"far"});
}

TEST(ViewGrid, AppearNoticesBothWays) {
  World w;
  auto viewer = FakeCreature::Player("viewer"), other = FakeCreature::Player("other");
  auto mon = FakeCreature::Monster("mon");
  Place(*w.map, *other, 1, 1);
  Place(*w.map, *mon, 2, 2);
  TCellItem* item = w.Drop(3, 3, 5);
  (void)item;
  TGateObj* gate = new TGateObj;
  w.map->AddToMap(0, 0, OS_GATEOBJECT, gate);
  std::string items, events;
  w.map->NoticeGridApppear(0, 0, viewer.get(), items, events, 0);
  EXPECT_EQ(items, "I5");
  EXPECT_EQ(viewer->visible, (std::set<std::string>{"mon", "other"}));
  EXPECT_EQ(other->appeared, std::vector<std::string>{"viewer"});
  EXPECT_TRUE(mon->appeared.empty());  // a monster gets no client notice
  EXPECT_EQ(viewer->appeared.size(), 2u);

  // Out-of-range update that leaves the viewer's own view alone.
  auto late = FakeCreature::Player("late");
  Place(*w.map, *late, 2, 1);
  std::string i2, e2;
  w.map->NoticeGridApppear(0, 0, viewer.get(), i2, e2,
                           ViewOpt(SVOAuto_IsOutRangeObj) | ViewOpt(SVO_Send_Appear_OutRangeObj_NoOther));
  EXPECT_TRUE(late->HasVisible("viewer"));
  EXPECT_FALSE(viewer->HasVisible("late"));
}

TEST(ViewGrid, DisappearNotices) {
  World w;
  auto viewer = FakeCreature::Player("viewer"), other = FakeCreature::Player("other");
  Place(*w.map, *other, 1, 1);
  std::string a, b;
  w.map->NoticeGridApppear(0, 0, viewer.get(), a, b, 0);
  ASSERT_TRUE(other->HasVisible("viewer"));

  // The silent form only drops the two links.
  w.map->NoticeGridDispear(0, 0, viewer.get(), a, b, ViewOpt(SVO_Select_Dispear_All));
  EXPECT_FALSE(other->HasVisible("viewer"));
  EXPECT_FALSE(viewer->HasVisible("other"));
  EXPECT_TRUE(other->gone.empty());
  EXPECT_TRUE(viewer->gone.empty());

  w.map->NoticeGridApppear(0, 0, viewer.get(), a, b, 0);
  w.map->NoticeGridDispear(0, 0, viewer.get(), a, b, 0);
  EXPECT_EQ(other->gone, std::vector<std::string>{"viewer"});
  EXPECT_EQ(viewer->gone, std::vector<std::string>{"other"});

  // A hidden viewer is not announced to the others.
  w.map->NoticeGridApppear(0, 0, viewer.get(), a, b, 0);
  viewer->m_RealboFixedHideMode = true;
  w.map->NoticeGridDispear(0, 0, viewer.get(), a, b, ViewOpt(SVO_NoMsg));
  EXPECT_TRUE(other->HasVisible("viewer"));
  EXPECT_EQ(other->gone.size(), 1u);
  EXPECT_FALSE(viewer->HasVisible("other"));
}

TEST(ViewGrid, CreatureOfAnotherMapIsDroppedFromTheGrid) {
  World w;
  auto stray = FakeCreature::Player("stray");
  Place(*w.map, *stray, 1, 1);
  auto other = MakeOpenMap(4, 4, "OTHER");
  stray->m_PEnvir = other.get();
  CaptureLog log;
  auto viewer = FakeCreature::Player("viewer");
  std::string a, b;
  w.map->NoticeGridApppear(0, 0, viewer.get(), a, b, 0);
  EXPECT_TRUE(log.Contains(">>地图不一致"));
  EXPECT_TRUE(w.map->MapGridArray[0].ObjLink->empty());
  EXPECT_TRUE(viewer->visible.empty());
  w.map->NoticeGridApppear(0, 0, viewer.get(), a, b, 0);  // a second look finds nothing
}

TEST(ViewGrid, ForeignThreadCallsAreLogged) {
  World w;
  w.thread.PretendOtherThread();
  CaptureLog log;
  w.map->SendMapItemDispearGrid();
  EXPECT_TRUE(log.Contains("SendMapItemDispearGrid[T] 跨线程调用"));
}

TEST(ViewGrid, RegisteringAnEntryTwiceThrows) {
  World w;
  TOSObject e{OS_GATEOBJECT, nullptr, 0, -1};
  w.map->UpdateGridObj(1, 1, &e, false);
  EXPECT_THROW(w.map->UpdateGridObj(1, 1, &e, false), std::runtime_error);
  w.map->RemoveGridObj(1, 1, &e, false);
  w.map->RemoveGridObj(1, 1, &e, false);  // a second removal does nothing
  EXPECT_TRUE(w.map->MapGridArray[0].ObjLink->empty());
}

TEST(ViewGrid, MovingPlayersChangeTheReceiversOfABatch) {
  World w;
  auto walker = FakeCreature::Player("walker"), stayer = FakeCreature::Player("stayer");
  Place(*w.map, *walker, 5, 5);
  Place(*w.map, *stayer, 6, 6);
  w.Drop(2, 2, 1);
  w.Tick();
  ASSERT_EQ(w.thread.msgs.size(), 1u);
  EXPECT_EQ(w.thread.msgs[0]->RefList.size(), 2u);

  // Walk out of the window of grid (0, 0): from grid (1, 1) to grid (3, 3).
  int x = 5, y = 5;
  while (x < 13) {
    ASSERT_EQ(w.map->MoveToMovingObject(x, y, walker.get(), x + 1, y + 1, false), 1);
    ++x, ++y;
  }
  EXPECT_EQ(w.map->GridAt(1, 1)->ObjLink->size(), 1u);  // only the stayer is left there
  EXPECT_EQ(w.map->GridAt(3, 3)->ObjLink->size(), 1u);
  w.Drop(1, 1, 2);
  w.Drop(14, 14, 3);  // next to the walker
  w.Tick();
  ASSERT_EQ(w.thread.msgs.size(), 3u);
  EXPECT_EQ(w.thread.msgs[1]->sMsg, "<I3>");
  EXPECT_EQ(w.thread.msgs[1]->RefList.size(), 2u);  // (3,3) sees grid (1,1) too
  EXPECT_EQ(w.thread.msgs[2]->sMsg, "<I2>");
  EXPECT_EQ(w.thread.msgs[2]->RefList, std::vector<TCellCreature*>{stayer.get()});
}
