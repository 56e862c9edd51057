// Walk tests and moves: who may step onto a cell held by another creature.
#include <gtest/gtest.h>

#include <functional>

#include "MapTestKit.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

using namespace quarn;
using namespace quarn::test;

namespace {

// The clock is declared first, so it is in place before the map is built and goes away after it.
// Each string is a row y and each character a column x, so '#' is cell (1, 1) and 'x' is cell (2,
// 1). Neither can be walked onto, even with the flag.
struct Scene {
  FakeClock clock;
  std::unique_ptr<TEnvirnoment> map = MakeMap({"....", ".#x.", "....", "...."});
};

// Lets a table row name its creatures as plain data; Make builds new ones for each row, so no
// state carries over between rows.
enum class Kind { Player, Monster, Npc, Guard, Pet, PickUp };

std::unique_ptr<FakeCreature> Make(Kind k, const std::string& n) {
  switch (k) {
    case Kind::Player: return FakeCreature::Player(n);
    case Kind::Monster: return FakeCreature::Monster(n);
    case Kind::Npc: return FakeCreature::Npc(n);
    case Kind::Guard: return FakeCreature::Guard(n);
    case Kind::Pet: {
      // A pet is a monster with this one mark added, so where a monster row and a pet row with the
      // same settings differ, the pet rules decide.
      auto p = FakeCreature::Monster(n);
      p->pet = true;
      return p;
    }
    case Kind::PickUp: return std::make_unique<FakeCreature>(n, OBJ_PICKUPMON, 60);
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return nullptr;
}

}  // namespace

// With no creature about, the three walk tests have to agree. Valid coordinates run from 0 to 3,
// so -1 and 4 lie outside and give false, not an error. The flag does not open terrain: (1, 1) is
// refused with it and without it.
TEST(Walk, TerrainAndEmptyCells) {
  Scene s;
  auto& m = *s.map;
  struct Case {
    int x, y;
    bool flag, want;
  } cases[] = {{0, 0, false, true}, {1, 1, false, false}, {1, 1, true, false}, {2, 1, true, false},
               {-1, 0, true, false}, {4, 0, false, false}, {3, 3, false, true}};
  for (auto& c : cases) {
    EXPECT_EQ(m.CanWalk(c.x, c.y, c.flag), c.want) << c.x << "," << c.y;
    EXPECT_EQ(m.CanWalkEx(c.x, c.y, c.flag, 0), c.want);
    EXPECT_EQ(m.CanWalkWithFlag(c.x, c.y, c.flag, 0), c.want);
  }
}

// The three walk tests and a real move are asked about the same cell, so a state that stops
// blocking in one of them but not in the others fails here.
TEST(Walk, BlockingCreature) {
  // A creature that is dead, a ghost, hidden, outside searches or freed never blocks;
  // an observer blocks only with bSkill121NoThrough.
  struct Case {
    const char* what;
    std::function<void(FakeCreature&)> set;
    // Goes into bSkill121NoThrough. The two observer rows differ only in this, and the answer
    // turns from passed to blocked.
    bool skill121;
    bool blocks;
  } cases[] = {
      {"live", [](FakeCreature&) {}, false, true},
      {"dead", [](FakeCreature& c) { c.m_boDeath = true; }, false, false},
      {"ghost", [](FakeCreature& c) { c.m_boGhost = true; }, false, false},
      {"fixed hide", [](FakeCreature& c) { c.m_RealboFixedHideMode = true; }, false, false},
      {"not in searches", [](FakeCreature& c) { c.bo2B9 = false; }, false, false},
      {"freed", [](FakeCreature& c) { c.m_nLiveMarker = 0; }, false, false},
      {"observer", [](FakeCreature& c) { c.m_boObMode = true; }, false, false},
      {"observer, skill 121", [](FakeCreature& c) { c.m_boObMode = true; }, true, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    TMapSettings st;
    st.bSkill121NoThrough = c.skill121;
    // Turns off the passing of recently placed creatures. The clock does not advance here, so with
    // a limit of 0 or more the monster could be passed for its age and the "live" row would prove
    // nothing.
    st.nMonCrashTick = -1;
    ScopedMapSettings scope(st);
    auto mon = FakeCreature::Monster("m");
    Place(*s.map, *mon, 0, 0);
    // Applied once the creature stands in the cell, so the row tests a change of state on the map
    // and not how such a creature is placed.
    c.set(*mon);
    EXPECT_EQ(s.map->CanWalk(0, 0, false), !c.blocks);
    EXPECT_EQ(s.map->CanWalkEx(0, 0, false, 0), !c.blocks);
    EXPECT_EQ(s.map->CanWalkWithFlag(0, 0, false, 0), !c.blocks);
    // With the flag the creature on the cell does not count, whatever its state.
    EXPECT_TRUE(s.map->CanWalk(0, 0, true));
    // The mover comes last: a move that succeeds puts a second live creature on (0, 0), which
    // would spoil the walk tests if they ran after it.
    auto mover = FakeCreature::Monster("mover");
    Place(*s.map, *mover, 1, 0);
    EXPECT_EQ(s.map->MoveToMovingObject(1, 0, mover.get(), 0, 0, false), c.blocks ? 0 : 1);
    mon->m_nLiveMarker = TCellCreature::kLiveMarker;  // let the map free its entries
  }
}

// CanWalk alone is given the mover, so rules that depend on who moves, such as boCortRunMon for a
// pet, show only in its answer. Run settings such as boRunHuman change CanWalkEx and
// CanWalkWithFlag but leave CanWalk at false.
TEST(Walk, PassingRulesOfTheThreeTests) {
  // Each row: settings/map flags, the creature on the cell, and the answers of
  // CanWalk(mover), CanWalkEx(btSelfThrough) and CanWalkWithFlag(nThroughFlag).
  struct Case {
    const char* what;
    Kind other;
    std::function<void(TMapSettings&, TMapFlag&, FakeCreature& other)> set;
    Kind mover;
    // Bit 1 passes a player, and bit 2 passes players and monsters with no setting on. An NPC
    // still blocks with both bits set (3).
    std::uint8_t selfThrough;
    // Not the same bits in use as selfThrough: value 4 passes a pet here, while a plain monster is
    // passed with 2.
    std::int32_t throughFlag;
    bool walk, walkEx, walkFlag;
  } cases[] = {
      {"player, nothing on", Kind::Player, nullptr, Kind::Player, 0, 0, false, false, false},
      {"player, run human", Kind::Player, [](auto& s, auto&, auto&) { s.boRunHuman = true; }, Kind::Player, 0, 0,
       false, true, true},
      {"player, map run human", Kind::Player, [](auto&, auto& f, auto&) { f.boRUNHUMAN = true; }, Kind::Player, 0,
       0, false, true, true},
      {"player, run human but map forbids", Kind::Player,
       [](auto& s, auto& f, auto&) {
         s.boRunHuman = true;
         // The map's ban wins over the server-wide setting: boRunHuman alone gives true for the
         // last two tests, and with this flag both fall back to false.
         f.boNORUNHUMAN = true;
       },
       Kind::Player, 0, 0, false, false, false},
      {"player, own run-human bit", Kind::Player, nullptr, Kind::Player, 1, 1, false, true, true},
      {"player, unconditional bit", Kind::Player, nullptr, Kind::Player, 2, 0, false, true, false},
      {"player, through-flag", Kind::Player, [](auto&, auto&, auto& o) { o.m_btThrough = 1; }, Kind::Player, 0, 0,
       false, true, true},
      {"player in safe zone, run all", Kind::Player,
       [](auto& s, auto&, auto& o) {
         o.safe = true;
         s.boSafeZoneRunAll = true;
       },
       Kind::Player, 0, 0, false, true, true},
      {"player in war area", Kind::Player,
       [](auto& s, auto&, auto& o) {
         o.war = true;
         s.boWarDisHumRun = true;
       },
       Kind::Player, 0, 0, false, true, true},
      {"npc", Kind::Npc, nullptr, Kind::Player, 3, 3, false, false, false},
      {"npc, run npc", Kind::Npc, [](auto& s, auto&, auto&) { s.boRunNpc = true; }, Kind::Player, 0, 0, false, true,
       true},
      {"npc in safe zone, run all", Kind::Npc,
       [](auto& s, auto&, auto& o) {
         o.safe = true;
         s.boSafeZoneRunAll = true;
       },
       Kind::Player, 0, 0, false, true, true},
      {"npc in safe zone, run all but npc rule", Kind::Npc,
       [](auto& s, auto&, auto& o) {
         o.safe = true;
         s.boSafeZoneRunAll = true;
         // Takes NPCs out of boSafeZoneRunAll again; without it the row above passes.
         s.boDisRunSafeZoneNpc = true;
       },
       Kind::Player, 0, 0, false, false, false},
      {"guard", Kind::Guard, nullptr, Kind::Player, 0, 0, false, false, false},
      {"guard, run guard", Kind::Guard, [](auto& s, auto&, auto&) { s.boRunGuard = true; }, Kind::Player, 0, 0,
       false, true, true},
      {"monster", Kind::Monster, nullptr, Kind::Player, 0, 0, false, false, false},
      {"monster, run mon", Kind::Monster, [](auto& s, auto&, auto&) { s.boRunMon = true; }, Kind::Player, 0, 0,
       false, true, true},
      {"monster, run mon but map forbids", Kind::Monster,
       [](auto& s, auto& f, auto&) {
         s.boRunMon = true;
         f.boNORUNMON = true;
       },
       Kind::Player, 0, 0, false, false, false},
      {"monster, unconditional bits", Kind::Monster, nullptr, Kind::Player, 3, 2, false, true, true},
      {"monster, through-flag", Kind::Monster, [](auto&, auto&, auto& o) { o.m_btThrough = 1; }, Kind::Player, 0, 0,
       false, true, true},
      {"pet, player may pass pets", Kind::Pet, [](auto& s, auto&, auto&) { s.boHumRunCort = true; }, Kind::Player, 0,
       0, true, true, false},
      {"pet, flag 4", Kind::Pet, nullptr, Kind::Player, 0, 4, false, false, true},
      {"dead pet blocks the flag walk", Kind::Pet, [](auto&, auto&, auto& o) { o.m_boDeath = true; }, Kind::Player,
       0, 0, true, true, false},
      {"dead pet with through-flag", Kind::Pet,
       [](auto&, auto&, auto& o) {
         // Death alone satisfies CanWalk and CanWalkEx but not CanWalkWithFlag, as the row above
         // shows; m_btThrough = 1 turns the third answer to true. A dead monster that is no pet
         // passes all three.
         o.m_boDeath = true;
         o.m_btThrough = 1;
       },
       Kind::Player, 0, 0, true, true, true},
      {"pet mover passes monsters", Kind::Monster, [](auto& s, auto&, auto&) { s.boCortRunMon = true; }, Kind::Pet, 0,
       0, true, false, false},
      {"pet mover passes players", Kind::Player, [](auto& s, auto&, auto&) { s.boCortRunHum = true; }, Kind::Pet, 0,
       0, true, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    TMapSettings st;
    st.nMonCrashTick = -1;
    auto other = Make(c.other, "o");
    // Rows without a setup hold an empty std::function, and calling that would throw. The setup
    // runs before the settings are put in force and before the creature is placed.
    if (c.set) c.set(st, s.map->Flag, *other);
    ScopedMapSettings scope(st);
    Place(*s.map, *other, 0, 0);
    // The mover never enters the map; it is only handed to CanWalk for its kind.
    auto mover = Make(c.mover, "mv");
    EXPECT_EQ(s.map->CanWalk(0, 0, false, mover.get()), c.walk);
    EXPECT_EQ(s.map->CanWalkEx(0, 0, false, c.selfThrough), c.walkEx);
    EXPECT_EQ(s.map->CanWalkWithFlag(0, 0, false, c.throughFlag), c.walkFlag);
  }
}

// The limit is inclusive: with a limit of 500 a creature aged 400 or 500 is passed and one aged
// 600 blocks. Zero still passes a creature placed in the same tick, while -1 passes none, even at
// age 0.
TEST(Walk, RecentlyPlacedCreaturesArePassed) {
  struct Case {
    int crashTick;
    Tick age;
    bool passes;
  } cases[] = {{500, 400, true}, {500, 500, true}, {500, 600, false}, {-1, 0, false}, {0, 0, true}};
  for (auto& c : cases) {
    Scene s;
    TMapSettings st;
    st.nMonCrashTick = c.crashTick;
    ScopedMapSettings scope(st);
    auto mon = FakeCreature::Monster("m");
    Place(*s.map, *mon, 0, 0);
    // Time moves between the two placements, so the monster has the age under test and the player
    // has age 0. The 600 row still blocks, so it is the blocker's age that counts.
    s.clock.Advance(c.age);
    auto player = FakeCreature::Player("p");
    Place(*s.map, *player, 1, 0);
    EXPECT_EQ(s.map->CanWalkEx(0, 0, false, 0), c.passes) << c.crashTick << "/" << c.age;
    EXPECT_EQ(s.map->MoveToMovingObject(1, 0, player.get(), 0, 0, false), c.passes ? 1 : 0);
  }
}

TEST(Walk, MoveRulesOfAPlayerMover) {
  struct Case {
    const char* what;
    Kind other;
    std::function<void(TMapSettings&, TMapFlag&, FakeCreature& other, FakeCreature& mover)> set;
    // Passed as the last argument of the move. It selects the map flag that applies: boWalkMON
    // lets a walk through a monster but not a run.
    bool run;
    int result;
  } cases[] = {
      {"monster blocks", Kind::Monster, nullptr, false, 0},
      {"permission 6 passes all", Kind::Monster, [](auto&, auto&, auto&, auto& mv) { mv.m_btPermission = 6; }, false,
       1},
      {"permission 5 does not", Kind::Monster, [](auto&, auto&, auto&, auto& mv) { mv.m_btPermission = 5; }, false,
       0},
      {"through-hum status 1", Kind::Monster, [](auto&, auto&, auto&, auto& mv) { mv.m_btThroughHumStatus = 1; },
       false, 1},
      {"through status 2 passes monsters", Kind::Monster,
       [](auto&, auto&, auto&, auto& mv) { mv.m_btThroughStatus = 2; }, false, 1},
      {"through status 2 not players", Kind::Player, [](auto&, auto&, auto&, auto& mv) { mv.m_btThroughStatus = 2; },
       false, 0},
      {"walk-mon map flag on a walk", Kind::Monster, [](auto&, auto& f, auto&, auto&) { f.boWalkMON = true; }, false,
       1},
      {"walk-mon map flag not on a run", Kind::Monster, [](auto&, auto& f, auto&, auto&) { f.boWalkMON = true; },
       true, 0},
      {"run-mon map flag on a run", Kind::Monster, [](auto&, auto& f, auto&, auto&) { f.boRUNMON = true; }, true, 1},
      {"pick-up monster", Kind::PickUp, nullptr, false, 1},
      {"player stalling in safe zone", Kind::Player,
       [](auto& s, auto&, auto& o, auto&) {
         o.safe = true;
         o.m_boStallFlag = true;
         s.boSafeZoneRunAll = true;
         // Makes an exception of players with a stall: boSafeZoneRunAll alone passes a player in
         // the safe zone, as the next row shows.
         s.boDisRunSafeZoneStall = true;
       },
       false, 0},
      {"player in safe zone, run all", Kind::Player,
       [](auto& s, auto&, auto& o, auto&) {
         o.safe = true;
         s.boSafeZoneRunAll = true;
       },
       false, 1},
      {"war area tests the blocker", Kind::Player,
       [](auto& s, auto&, auto& o, auto&) {
         o.war = true;
         s.boWarDisHumRun = true;
         // Switched on to show that it does not help: a blocker in a war area still stops the move
         // while boWarDisHumRun is set.
         s.boRunHuman = true;
       },
       false, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    TMapSettings st;
    st.nMonCrashTick = -1;
    auto other = Make(c.other, "o");
    auto mover = FakeCreature::Player("mv");
    if (c.set) c.set(st, s.map->Flag, *other, *mover);
    ScopedMapSettings scope(st);
    Place(*s.map, *other, 0, 0);
    // Two cells from the target, so these rows also show that a move does not need neighbouring
    // cells.
    Place(*s.map, *mover, 0, 2);
    EXPECT_EQ(s.map->MoveToMovingObject(0, 2, mover.get(), 0, 0, false, c.run), c.result);
  }
}

// The same blocker under the same settings gets opposite answers: CanWalkEx says yes and the move
// returns 0. A yes from CanWalkEx is therefore no promise that the move succeeds.
TEST(Walk, WarAreaDiffersBetweenWalkExAndMove) {
  Scene s;
  TMapSettings st;
  st.boWarDisHumRun = true;
  st.nMonCrashTick = -1;
  ScopedMapSettings scope(st);
  auto other = FakeCreature::Player("o");
  other->war = true;
  Place(*s.map, *other, 0, 0);
  auto mover = FakeCreature::Player("mv");
  Place(*s.map, *mover, 1, 0);
  EXPECT_TRUE(s.map->CanWalkEx(0, 0, false, 0));
  EXPECT_EQ(s.map->MoveToMovingObject(1, 0, mover.get(), 0, 0, false), 0);
}

// Result 1 means moved, while 0 and -1 both leave the mover where it was. Code that reads ObjList
// must expect null, since a cell loses its list with its last entry.
TEST(Walk, MoveResultsAndCellBookkeeping) {
  Scene s;
  TMapSettings st;
  st.nMonCrashTick = -1;
  ScopedMapSettings scope(st);
  auto player = FakeCreature::Player("p");
  auto mover = FakeCreature::Player("mv");
  Place(*s.map, *player, 0, 0);
  Place(*s.map, *mover, 3, 3);
  EXPECT_EQ(s.map->MoveToMovingObject(3, 3, mover.get(), 1, 1, true), -1);  // wall, even with the flag
  EXPECT_EQ(s.map->MoveToMovingObject(3, 3, mover.get(), 4, 3, true), 0);   // outside
  EXPECT_NE(s.map->GetMapCellInfo(3, 3)->ObjList, nullptr);                 // still there
  EXPECT_EQ(s.map->MoveToMovingObject(3, 3, mover.get(), 0, 0, true), 1);   // onto a live player with the flag
  EXPECT_EQ(s.map->GetMapCellInfo(3, 3)->ObjList, nullptr);                 // emptied list is freed
  EXPECT_EQ(s.map->GetMapCellInfo(0, 0)->ObjList->size(), 2u);
  // The whole vector is compared, so an extra, lost or reordered entry fails too.
  EXPECT_EQ(mover->envirFlags, (std::vector<int>{2, -1, 3}));
}

TEST(Walk, CanMoveAndCanFly) {
  FakeClock clock;
  auto m = MakeOpenMap(20, 20);
  EXPECT_TRUE(m->CanMove(10, 10, 12, 4, true, true, true, true));
  EXPECT_TRUE(m->CanMove(5, 5, 5, 5, true, true, true, true));
  // Halfway along the path: six steps up and two to the right, so after three steps x is 11 and y
  // is 7.
  m->SetMapXYFlag(11, 7, false);
  EXPECT_FALSE(m->CanMove(10, 10, 12, 4, true, false, false, false));  // crosses (11, 7)
  EXPECT_TRUE(m->CanMove(10, 10, 12, 4, false, false, false, false));
  // The map ends at x = 19. All four switches are off, so leaving the map fails regardless of
  // them.
  EXPECT_FALSE(m->CanMove(18, 0, 25, 0, false, false, false, false));  // leaves the map

  auto npc = FakeCreature::Npc("n");
  Place(*m, *npc, 10, 8);
  // The second switch makes the NPC on (10, 8) block; the next call shows that the third and
  // fourth do not. The wall at (11, 7) is still there but lies off column 10.
  EXPECT_FALSE(m->CanMove(10, 10, 10, 5, false, true, false, false));
  EXPECT_TRUE(m->CanMove(10, 10, 10, 5, false, false, true, true));

  EXPECT_TRUE(m->CanFly(0, 0, 10, 0));
  m->SetMapXYFlag(10, 0, false);
  EXPECT_FALSE(m->CanFly(0, 0, 10, 0));  // the destination is the tenth cell tested
  EXPECT_TRUE(m->CanFly(0, 0, 9, 0));  // rounding halves to even never reaches x = 10
  EXPECT_TRUE(m->CanFly(0, 1, 10, 1));
}

// The search of the source cell finds no entry for the mover, yet the move goes through and adds
// it at the target.
TEST(Walk, MoverMissingFromALongSourceListIsStillPlaced) {
  FakeClock clock;
  auto m = MakeOpenMap(8, 8);
  std::vector<std::unique_ptr<FakeCreature>> crowd;
  for (int i = 0; i < 120; ++i) {
    crowd.push_back(FakeCreature::Monster("c" + std::to_string(i)));
    Place(*m, *crowd.back(), 2, 2);
  }
  auto mover = FakeCreature::Monster("mv");
  // Set by hand in place of Place, so the mover claims this map while no cell holds it.
  mover->m_PEnvir = m.get();
  CaptureLog log;
  EXPECT_EQ(m->MoveToMovingObject(2, 2, mover.get(), 5, 5, true), 1);
  // One message for the whole search, although the list goes on well past the entry it reports.
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_TRUE(log.Contains("chk>>> MoveToMovingObject, i=101, ObjList.Count=120"));
  EXPECT_EQ(m->GetMovingObject(5, 5, false), mover.get());
  // All 120 remain: a failed search must not remove somebody else's entry.
  EXPECT_EQ(m->GetMapCellInfo(2, 2)->ObjList->size(), 120u);
}
