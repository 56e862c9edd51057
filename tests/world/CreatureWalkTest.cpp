// Walking, pass-through, gates, pushing, the walking interval and the push
// rules.
#include "CreatureMotionKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/maps/MapSettings.h"

namespace quarn::test {
namespace {

// Fixture for one walker at a time: the tests start on the open 40 by 40 map "0", and Step returns
// what a single WalkTo answered.
class WalkTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    map = AddOpenMap("0", 40, 40);
    clock.Advance(5000);
  }
  // The map is read before the step, so a walk through a gate runs on the thread of the map it
  // leaves, not of the one it enters.
  bool Step(Mover* c, int dir) {
    bool r = false;
    On(c->m_PEnvir, [&] { r = c->WalkTo(static_cast<std::uint8_t>(dir), false); });
    return r;
  }
  TEnvirnoment* map = nullptr;
};

// A refused step still turns the walker: at x = 0 a step to the left fails and x stays 0, yet the
// facing becomes DR_LEFT.
TEST_F(WalkTest, MapEdgeRefusesButTurns) {
  Mover* m = Spawn("m", map, 0, 5);
  EXPECT_FALSE(Step(m, DR_LEFT));
  EXPECT_EQ(m->m_nCurrX, 0);
  EXPECT_EQ(m->m_btDirection, DR_LEFT);
  EXPECT_FALSE(Step(m, 9));  // no such direction
  EXPECT_TRUE(Step(m, DR_RIGHT));
  EXPECT_EQ(m->m_nCurrX, 1);
  // The cell at x = 2 is free, so only the seize can refuse this step.
  m->m_boHolySeize = true;
  EXPECT_FALSE(Step(m, DR_RIGHT));
}

TEST_F(WalkTest, PassThroughRules) {
  struct Case {
    const char* name;
    int walker, blocker;
    bool runMon;
    std::uint8_t humStatus;
    bool passes;
  } cases[] = {
      {"player into monster", CRET_PLAYER, CRET_MON, false, 0, false},
      {"player into monster, run-mon on", CRET_PLAYER, CRET_MON, true, 0, true},
      {"monster into player", CRET_MON, CRET_PLAYER, false, 0, false},
      {"monster with through status 2 into monster", CRET_MON, CRET_MON, false, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedConfig cfg([&](TGameConfig& g) { g.boRunMon = c.runMon; });
    // The map settings get the same run-mon value as the game config, so the two agree in each
    // case and the expected result does not depend on which of them is asked.
    TMapSettings ms;
    ms.boRunMon = c.runMon;
    ScopedMapSettings scoped(ms);
    MovePlayer side;
    // The row follows from the case's index, giving 10, 13, 16 and 19, so that a case never walks
    // on cells where an earlier one left its creatures.
    const int row = 10 + 3 * static_cast<int>(&c - cases);
    Mover* w = Spawn("w", map, 5, row, c.walker, c.walker == CRET_PLAYER ? &side : nullptr);
    Spawn("b", map, 6, row, c.blocker, c.blocker == CRET_PLAYER ? &side : nullptr);
    clock.Advance(5000);
    w->m_btThroughHumStatus = c.humStatus;
    // A recognisable value set before the step: if the walk wrote to m_btThroughStatus on its way
    // through the blocker, the check below would show it.
    w->m_btThroughStatus = 0x55;
    EXPECT_EQ(Step(w, DR_RIGHT), c.passes);
    EXPECT_EQ(w->m_nCurrX, c.passes ? 6 : 5);
    if (c.humStatus != 0) {
      EXPECT_EQ(w->m_btThroughStatus, 0x55);  // left as it was
    }
  }
}

TEST_F(WalkTest, GatesMoveRefuseOrWaitForTheScript) {
  TEnvirnoment* dest = AddOpenMap("1", 30, 30);
  ASSERT_TRUE(maps->AddMapRoute("0", 11, 10, "1", 5, 5));
  // The trailing 9 makes this a map-connect gate. The same number comes back in the connect record
  // and in both @mapconnect labels.
  ASSERT_TRUE(maps->AddMapRoute("0", 11, 20, "1", 7, 7, {}, 0, 9));
  MovePlayer side;
  Mover* hum = Spawn("hum", map, 10, 10, CRET_PLAYER, &side);
  EXPECT_TRUE(Step(hum, DR_RIGHT));
  EXPECT_EQ(hum->m_PEnvir, dest);
  EXPECT_EQ(hum->m_nCurrX, 5);
  EXPECT_TRUE(side.HasLabel("@beforeentermap|0|1"));
  // The leave label names the gate cell 11|10, not the cell at x = 10 where the step began.
  EXPECT_TRUE(side.HasLabel("@LeaveMap|0|11|10"));
  EXPECT_TRUE(side.HasLabel("@EnterMap"));
  EXPECT_EQ(side.oldMap, "0");
  On(dest, [&] { EXPECT_EQ(dest->GetMovingObject(5, 5, true), hum); });

  // Automatic fighting walks over the gate as over any cell.
  ScopedConfig cfg([](TGameConfig& g) { g.bAutoFightNoChgMap = true; });
  MovePlayer fighterSide;
  // This mark and the config switch work together: the first player, with neither, was taken to
  // the other map from the same gate cell.
  fighterSide.ai = 1;
  Mover* fighter = Spawn("fighter", map, 10, 10, CRET_PLAYER, &fighterSide);
  EXPECT_TRUE(Step(fighter, DR_RIGHT));
  EXPECT_EQ(fighter->m_PEnvir, map);
  EXPECT_EQ(fighter->m_nCurrX, 11);

  // A map-connect gate waits for the script.
  MovePlayer cs;
  Mover* c = Spawn("connect", map, 10, 20, CRET_PLAYER, &cs);
  // The step succeeds although the map stays the same. The destination is kept in m_DEnvir and the
  // m_nDMap fields until Enter_OK carries the walker over.
  EXPECT_TRUE(Step(c, DR_RIGHT));
  EXPECT_EQ(c->m_PEnvir, map);
  EXPECT_EQ(cs.connect, "9:1:7,7");
  EXPECT_TRUE(cs.HasLabel("@mapconnect9"));
  EXPECT_TRUE(cs.HasLabel("@mapconnect|9|1|7|7"));
  EXPECT_EQ(c->m_DEnvir, dest);
  On(map, [&] {
    // The pending x is saved because zero in it stands for "no cell"; the real value has to be
    // back before the second Enter_OK can move the walker.
    const int keepX = c->m_nDMapX;
    c->m_nDMapX = 0;
    c->Enter_OK();  // no cell yet: nothing, the target stays
    EXPECT_EQ(c->m_DEnvir, dest);
    c->m_nDMapX = keepX;
    c->Enter_OK();
  });
  EXPECT_EQ(c->m_PEnvir, dest);
  // A finished entry clears the pending target, so a further Enter_OK would find no cell and do
  // nothing.
  EXPECT_EQ(c->m_DEnvir, nullptr);
  EXPECT_EQ(c->m_nDMapX, 0);
}

TEST_F(WalkTest, RefusedGatePutsTheWalkerBack) {
  TMapFlag f = MakeDefaultMapFlag();
  // Entry to "q" asks for quest flag 3 to have the value 1. The player starts without it, so the
  // first step meets the refusal.
  f.nNEEDSETONFlag = 3;
  f.nNeedONOFF = 1;
  AddOpenMap("q", 30, 30, 1, f);
  ASSERT_TRUE(maps->AddMapRoute("0", 11, 10, "q", 5, 5));
  MovePlayer side;
  Mover* hum = Spawn("hum", map, 10, 10, CRET_PLAYER, &side);
  EXPECT_FALSE(Step(hum, DR_RIGHT));
  EXPECT_EQ(hum->m_PEnvir, map);
  EXPECT_EQ(hum->m_nCurrX, 10);
  EXPECT_EQ(hum->m_btDirection, DR_RIGHT);
  // The coordinates alone would not prove the return: the map's own cell must hold the walker
  // again too, or others would not find it there.
  On(map, [&] { EXPECT_EQ(map->GetMovingObject(10, 10, true), hum); });
  side.questFlags[3] = 1;
  EXPECT_TRUE(Step(hum, DR_RIGHT));
  EXPECT_EQ(hum->m_PEnvir->sMapName, "q");
}

// A gate to a map that needs a hole, on a cell without one, is not taken:
// the walker stays on the cell it reached, and the step is announced so that
// its viewers see it there.
TEST_F(WalkTest, AGateWithoutItsHoleLeavesTheWalkerWhereItsViewersSeeIt) {
  TMapFlag f = MakeDefaultMapFlag();
  f.boNEEDHOLE = true;
  AddOpenMap("h", 30, 30, 1, f);
  ASSERT_TRUE(maps->AddMapRoute("0", 11, 10, "h", 5, 5));
  MovePlayer side;
  Mover* hum = Spawn("hum", map, 10, 10, CRET_PLAYER, &side);
  hum->m_RealboFixedHideMode = true;  // its area messages come back to its own queue
  EXPECT_TRUE(Step(hum, DR_RIGHT));
  EXPECT_EQ(hum->m_PEnvir, map);
  EXPECT_EQ(hum->m_nCurrX, 11);
  std::vector<std::int64_t> walks;
  On(map, [&] {
    TProcessMessage msg;
    bool other = false;
    while (hum->Msg().GetMessage(msg, 1, other))
      if (msg.wIdent == RM_WALK) walks.push_back(msg.nParam1);
  });
  // For RM_WALK nParam1 is the x reached. Comparing the whole list catches a missing announcement
  // (empty) as well as a doubled one (two entries).
  EXPECT_EQ(walks, std::vector<std::int64_t>{11});
}

// The wall stands at x = 4 in row 2. From x = 1 a push of 5 to the right covers x = 2 and 3, then
// stops, and CharPushed returns the 2 cells really moved.
TEST_F(WalkTest, PushStopsAtWallsAndFacesThePusher) {
  TEnvirnoment* walled = AddMap("w", {"..........", "..........", "....#.....", ".........."});
  Mover* m = Spawn("m", walled, 1, 2);
  m->m_btDirection = DR_UP;
  On(walled, [&] {
    const std::int64_t tick = m->m_dwWalkTick;
    EXPECT_EQ(m->CharPushed(DR_RIGHT, 5, 0), 2);
    EXPECT_EQ(m->m_nCurrX, 3);
    EXPECT_EQ(m->m_btDirection, DR_LEFT);
    // The two-cell push moves the walk tick on by 200 in all.
    EXPECT_EQ(m->m_dwWalkTick, tick + 200);
    m->m_btDirection = DR_DOWN;
    // The creature now stands right beside the wall, so this push cannot move it even one cell.
    EXPECT_EQ(m->CharPushed(DR_RIGHT, 3, 1), 0);
    EXPECT_EQ(m->m_btDirection, DR_DOWN);  // nothing moved: the old facing
  });
}

TEST_F(WalkTest, WalkIntervalWithSpeedBonus) {
  Mover* m = Spawn("m", map, 3, 3);
  // The bonus is a percentage taken off the time, with 100 as the lowest result: 600 with 25 gives
  // 450, while 600 with 90 would give 60 and 1000 with 99 would give 10, so both end at 100.
  struct Case {
    std::int64_t bonus;
    std::int32_t time, want;
  } cases[] = {{0, 600, 600}, {90, 600, 100}, {50, 600, 300}, {25, 600, 450}, {99, 1000, 100}};
  for (const Case& c : cases) {
    m->m_wStatusArrValue2[20] = c.bonus;
    m->SetNextWalkTime(c.time);
    EXPECT_EQ(m->m_nWalkSpeed, c.want) << c.bonus;
    // The full time is kept beside the shortened one, so a bonus never builds on an earlier
    // reduction.
    EXPECT_EQ(m->m_nWalkSpeedOld, c.time);
  }
}

TEST_F(WalkTest, PushRules) {
  // The last part of a world.skill key is the number of the P value. Values set here stay for the
  // later checks, so the order of the blocks matters.
  TestCreatureWorld world;
  MovePlayer a, b;
  Mover* pusher = Spawn("pusher", map, 3, 3, CRET_PLAYER, &a);
  Mover* pushed = Spawn("pushed", map, 4, 3, CRET_PLAYER, &b);
  Mover* mon = Spawn("mon", map, 5, 3);
  EXPECT_EQ(pusher->GetRePushRule(50, pusher, pushed), 4);  // P1 = 0, equal rebirth levels
  EXPECT_EQ(pusher->GetRePushRule(50, pusher, mon), 0);
  // Push decisions can rest on a random draw, so they are repeated: a single call could give the
  // expected answer by luck. With equal levels code 4 refuses even at rate 100.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(pusher->GetCanPushHumByRule(50, 100, 4, pusher, pushed));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(pusher->GetCanPushHumByRule(50, 100, 1, pusher, pushed));
  EXPECT_FALSE(pusher->GetCanPushHumByRule(50, 0, 1, pusher, pushed));
  // Equal levels, P5 = 2, P6 = 50: 1 div 2 is 0, the plain rate counts.
  world.skill[{50, 9, 5}] = 2;
  world.skill[{50, 9, 6}] = 50;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(pusher->GetCanPushMonByRule(50, 100, pusher, mon));
  // With the roles swapped the monster is the pusher, and the full rate does not help it.
  EXPECT_FALSE(pusher->GetCanPushMonByRule(50, 100, mon, pusher));
  // P1 stays at -1 to the end of the test; the code 2 calls below rely on it.
  world.skill[{50, 9, 1}] = -1;
  EXPECT_EQ(pusher->GetRePushRule(50, pusher, pushed), 3);
  // Code 4 (and code 2 with P1 <= 0): a higher-level pusher whose first draw
  // fails gets the level-step draw, here 0 - 50 * ((8 - 10) div 1) = 100.
  world.skill[{50, 9, 3}] = 1;
  world.skill[{50, 9, 4}] = 50;
  pusher->uAbil->m_Abil.Level = 10;
  pushed->uAbil->m_Abil.Level = 8;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(pusher->GetCanPushHumByRule(50, 0, 4, pusher, pushed));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(pusher->GetCanPushHumByRule(50, 0, 2, pusher, pushed));
  // With P3 = 0 there is no level step to divide by, so the second draw falls away and the rate of
  // 0 decides.
  world.skill[{50, 9, 3}] = 0;
  EXPECT_FALSE(pusher->GetCanPushHumByRule(50, 0, 4, pusher, pushed));
}

}  // namespace
}  // namespace quarn::test
