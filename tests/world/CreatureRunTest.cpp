// The creature's tick: message pump with its time limit, stage order and
// markers, fenced blocks, timed checks and HP/MP notices.
#include <gtest/gtest.h>

#include "CreatureTestKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// Runs whole ticks of a TestCreature on the world thread that owns its map, and compares what the
// doubles recorded. TickOnce clears the old markers and stage names and then calls Run through
// world.Sync. The WorkerThread collects the markers and the time per message, while the creature
// collects stage names, handled messages and HP notices. Tests set up fields and the clock first,
// tick, and then read these records.
class CreatureRunTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    map = MakeOpenMap(20, 20);
    // Run compares the calling thread with the map's world thread, so without this link ticks
    // would do nothing.
    map->m_ehr = &world;
  }
  // Fills in the position fields but does not enter the creature in a map cell. A test whose
  // creature is really moved has to call AddToMap itself.
  void OnMap(TestCreature& c, int x = 5, int y = 5) {
    c.m_PEnvir = map.get();
    c.m_sMapName = map->sMapName;
    c.m_nCurrX = x;
    c.m_nCurrY = y;
  }
  // c.handled is not cleared, so the messages of several ticks add up there, unlike the markers
  // and stages.
  void TickOnce(TestCreature& c) {
    world.marks.clear();
    c.stages.clear();
    world.Sync([&] { c.Run(); });
  }
  // Declared before map, which points to it, so that the map is destroyed first.
  WorkerThread world;
  std::unique_ptr<TEnvirnoment> map;
};

TEST_F(CreatureRunTest, PumpStopsAfterASlowMessage) {
  TestCreature c;
  OnMap(c);
  for (int i = 0; i < 100; ++i) c.Msg().SendMsg(nullptr, 1000 + i, i, 0, 0, 0, "");
  c.onMsg = [&](TProcessMessage& m) {
    // The limit is looked at between messages: 1002 is finished although it takes 31 ms, and the
    // pump stops behind it. That makes three handled and 97 still queued.
    if (m.wIdent == 1002) clock.Advance(31);  // over the 30 ms limit
  };
  CaptureLog log;
  TickOnce(c);
  EXPECT_EQ(c.handled.size(), 3u);
  EXPECT_EQ(c.Msg().Count(), 97);
  EXPECT_EQ(log.Count(TLogChannel::Data), 1u);
  // The entry gives the limit, the number handled, and the ident and wParam of the last message.
  EXPECT_TRUE(log.Contains(",30,3 [1002-2]", TLogChannel::Data));
  EXPECT_EQ(world.msgTime.count(1002), 0u);  // the slow one is not accounted
  EXPECT_EQ(world.marks.back(), RUN_MARK_END);  // the stages still run
  TickOnce(c);
  // 3 from the first tick and 97 from the second, in which no message is slow.
  EXPECT_EQ(c.handled.size(), 100u);
}

TEST_F(CreatureRunTest, IdentsOutsideTheTableAreHandledButNotAccounted) {
  TestCreature c;
  OnMap(c);
  // Gives each message a measurable time. Four messages take 4 ms, well under the pump's limit.
  c.onMsg = [&](TProcessMessage&) { clock.Advance(1); };
  // Accounting covers idents up to 59999. 60000 and -1 lie just outside and must not be used as an
  // index.
  for (int ident : {5, 59999, 60000, -1}) c.Msg().SendMsg(nullptr, ident, 0, 0, 0, 0, "");
  TickOnce(c);
  EXPECT_EQ(c.handled, (std::vector<std::int32_t>{5, 59999, 60000, -1}));
  EXPECT_EQ(world.msgTime[5], 10000u);  // 1 ms in 10 MHz counts
  EXPECT_EQ(world.msgTime.count(59999), 1u);
  EXPECT_EQ(world.msgTime.count(60000), 0u);
  EXPECT_EQ(world.msgTime.count(-1), 0u);
}

TEST_F(CreatureRunTest, ForeignThreadDoesNothing) {
  TestCreature c;
  OnMap(c);
  c.Msg().SendMsg(nullptr, 7, 0, 0, 0, 0, "");
  // A pending flag that a real tick would consume; it has to survive the refused call, just like
  // the queued message.
  c.m_boUpdateIcons = true;
  c.Run();  // the test thread is not the map's world thread
  EXPECT_TRUE(c.handled.empty());
  EXPECT_TRUE(c.stages.empty());
  EXPECT_TRUE(world.marks.empty());
  EXPECT_TRUE(c.m_boUpdateIcons);
  EXPECT_EQ(c.Msg().Count(), 1);
}

TEST_F(CreatureRunTest, StagesRunInOrderWithTheirMarkers) {
  TestCreature c;
  OnMap(c);
  TickOnce(c);
  std::vector<std::int32_t> expect;
  // The markers are consecutive apart from 300023, which makes 28 of them. The last, 300028, is
  // the RUN_MARK_END that other tests look for.
  for (int m = 300000; m <= 300028; ++m)
    if (m != 300023) expect.push_back(m);
  EXPECT_EQ(world.marks, expect);
  EXPECT_EQ(c.stages, (std::vector<std::string>{"recovery", "death", "healing", "loss", "status", "bonuses", "timed",
                                                "master", "shared", "poison", "skillhp"}));
  EXPECT_EQ(c.buff->runs, 1);
}

// An exception skips the rest of its own block and nothing after it: "recovery" takes "death" with
// it, but "death" is last in that block and takes nothing. Several blocks share one log text, so
// the log alone does not tell which block failed.
TEST_F(CreatureRunTest, EachFenceSkipsOnlyItsOwnBlock) {
  struct Case {
    const char* thrower;
    std::vector<std::string> skipped;
    const char* log;
  } cases[] = {
      {"recovery", {"death"}, "[Exception] TBaseObject::Run 1"},
      {"death", {}, "[Exception] TBaseObject::Run 1"},
      {"healing", {"loss"}, "[Exception] TBaseObject::Run 2"},
      {"status", {"bonuses", "timed"}, "[Exception] TBaseObject::Run 1"},
      {"poison", {}, "[Exception] TBaseObject::Run 2"},
  };
  const std::vector<std::string> all = {"recovery", "death", "healing", "loss",   "status", "bonuses",
                                        "timed",    "master", "shared", "poison", "skillhp"};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.thrower);
    TestCreature c;
    OnMap(c);
    c.throwIn = k.thrower;
    CaptureLog log;
    TickOnce(c);
    std::vector<std::string> expect;
    // The thrower stays in the expected list, because a stage records its name before it throws.
    for (const auto& s : all)
      if (std::find(k.skipped.begin(), k.skipped.end(), s) == k.skipped.end()) expect.push_back(s);
    EXPECT_EQ(c.stages, expect);
    EXPECT_TRUE(log.Contains(k.log));
    EXPECT_EQ(world.marks.back(), RUN_MARK_END);
  }
}

TEST_F(CreatureRunTest, UnguardedStageLeavesTheTick) {
  TestCreature c;
  OnMap(c);
  c.throwIn = "master";
  bool thrown = false;
  world.Sync([&] {
    // Caught on the thread where Run threw and passed to the test through the flag.
    try {
      c.Run();
    } catch (const std::runtime_error&) {
      thrown = true;
    }
  });
  EXPECT_TRUE(thrown);
  EXPECT_EQ(c.stages.back(), "master");
}

TEST_F(CreatureRunTest, StoredTickLaterThanNowIsNotYetDue) {
  TestCreature c;
  OnMap(c);
  // One day ahead. Now minus this tick is negative; taken as unsigned it would be huge, and each
  // check would seem long overdue.
  const std::int64_t future = static_cast<std::int64_t>(GetTickCount64()) + 86'400'000;
  c.m_dwCheckTick = future;
  c.m_dwCheckTickEX = future;
  c.m_boGoMonHome = true;
  c.m_dwCheckHomeTick = static_cast<Tick>(future);
  c.m_wStatusTempTimeArr[TEMP_VERTIGO].nTime = 1;  // long over, but the check is not due
  CaptureLog log;
  TickOnce(c);
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_EQ(c.m_dwCheckTick, future);
  EXPECT_EQ(c.m_wStatusTempTimeArr[TEMP_VERTIGO].nTime, 1);
  EXPECT_EQ(world.marks.back(), RUN_MARK_END);
}

TEST_F(CreatureRunTest, TemporaryStatesEndWithinTheirChecks) {
  FakePlayer p;
  TestCreature c(CRET_PLAYER, &p);
  OnMap(c);
  TickOnce(c);  // both checks ran now
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  c.m_wStatusTempTimeArr[TEMP_TRANSPARENT].nTime = now + 10;
  c.m_boHideMode = true;
  // The stored value names the buff to remove, so SKILL_IRONSKIN turns up in the deleted list when
  // the state ends.
  c.m_wStatusTempTimeArr[TEMP_POXUEKILL] = {SKILL_IRONSKIN, now + 10};
  c.m_wStatusTempTimeArr[TEMP_VERTIGO].nTime = now + 10;
  c.m_wStatusTempTimeArr[TEMP_STATE_YYRING].nTime = -5;  // never expires
  // Far longer than the test runs, so the lock's release below comes from the ending states and
  // not from its own time.
  c.SetActorLock(60000);
  clock.Advance(501);
  TickOnce(c);
  EXPECT_FALSE(c.m_boHideMode);  // the 500 ms check
  // Already 491 ms past its end, but this state belongs to the slower check, which is due at the
  // next tick.
  EXPECT_EQ(c.m_wStatusTempTimeArr[TEMP_POXUEKILL].nTime, now + 10);
  clock.Advance(500);
  TickOnce(c);
  EXPECT_EQ(c.m_wStatusTempTimeArr[TEMP_POXUEKILL].nTime, 0);
  EXPECT_EQ(p.msgs, (std::vector<std::string>{"《铁布衫》效果消失", "防御力恢复正常"}));
  EXPECT_FALSE(c.FActorLock);
  EXPECT_EQ(c.buff->deleted, (std::vector<std::int32_t>{BUFF_TRANSPARENT, SKILL_IRONSKIN, BUFF_VERTIGO}));
  EXPECT_EQ(p.recal, 2);
  EXPECT_EQ(c.m_wStatusTempTimeArr[TEMP_STATE_YYRING].nTime, -5);
}

// A notice goes out when an update is pending, or without one in superman mode. A pending gain is
// sent as type 4 with its amount; otherwise type 0 with 0 is sent.
TEST_F(CreatureRunTest, HpMpNotices) {
  struct Case {
    bool superMan, update;
    std::int32_t incHp;
    std::vector<std::tuple<int, std::int64_t>> expect;
  } cases[] = {
      {false, false, 0, {}},
      {false, true, 0, {{0, 0}}},
      {false, true, 12, {{4, 12}}},
      {true, false, 0, {{0, 0}}},
  };
  for (const auto& k : cases) {
    TestCreature c;
    OnMap(c);
    c.Abil().m_WAbil.MaxHP = 100;
    c.Abil().m_WAbil.HP = 40;
    c.m_boSuperMan = k.superMan;
    c.m_UpdateHPMP = k.update;
    c.Abil().m_nIncHp = k.incHp;
    TickOnce(c);
    EXPECT_EQ(c.hpNotices, k.expect);
  }
}

TEST_F(CreatureRunTest, EndedMirrorMap) {
  map->m_boMirror = map->m_boEnd = true;
  FakePlayer p;
  TestCreature master(CRET_PLAYER, &p);
  master.m_PEnvir = map.get();
  // Differs from the map's own name, so the recorded move shows that the pet goes by its master's
  // map name and cell.
  master.m_sMapName = "HOME";
  master.m_nCurrX = 3;
  master.m_nCurrY = 4;
  struct Case {
    bool stick, masterLive;
    bool ghost;
  } cases[] = {{false, true, false}, {true, true, true}, {false, false, true}};
  for (const auto& k : cases) {
    TestCreature pet(CRET_PET);
    OnMap(pet);
    pet.m_boStickMode = k.stick;
    pet.m_Master = k.masterLive ? &master : nullptr;
    TickOnce(pet);
    EXPECT_EQ(pet.m_boGhost, k.ghost);
    EXPECT_EQ(pet.moves.empty(), k.ghost);
    if (!k.ghost) {
      EXPECT_EQ(pet.moves[0], "HOME:3,4");
    }
    EXPECT_EQ(world.marks.back(), 300001);  // the tick ends there
  }
  OnMap(master);
  TickOnce(master);  // a player runs its normal tick
  EXPECT_EQ(world.marks.back(), RUN_MARK_END);
}

TEST_F(CreatureRunTest, GoingHome) {
  struct Case {
    int type;
    int x;
    bool turned;
  } cases[] = {{CRET_MON, 10, true}, {CRET_MON, 9, false}, {CRET_NPC, 10, true}};
  for (const auto& k : cases) {
    TestCreature c(k.type);
    OnMap(c, k.x, k.x);
    map->AddToMap(k.x, k.x, OS_MOVINGOBJECT, &c);
    c.m_boGoMonHome = true;
    c.m_nGoMonHomeX = c.m_nGoMonHomeY = 5;
    c.m_btHomeRate = 5;
    TestCreature target;
    OnMap(target, 1, 1);  // a fresh target on the same map: the focus stage keeps it
    c.setm_TargetCret(&target);
    clock.Advance(1001);
    // Renewed after the clock step, so the focus stage has no reason to drop the target. If it is
    // lost, going home cleared it.
    c.m_dwTargetFocusTick = static_cast<std::int64_t>(GetTickCount64());
    TickOnce(c);
    EXPECT_EQ(c.Getm_TargetCret() == nullptr, k.turned);
    if (k.type == CRET_MON) {
      // A monster is given home as its walking target and still has to walk there. 0 means the
      // target was left untouched.
      EXPECT_EQ(c.m_nTargetX, k.turned ? 5 : 0);
    } else {
      EXPECT_EQ(c.m_nCurrX, 5);  // moved at once
    }
    // Uses the current cell, since the NPC has been moved away from where it was added.
    map->DeleteFromMap(c.m_nCurrX, c.m_nCurrY, OS_MOVINGOBJECT, &c);
  }
}

}  // namespace
}  // namespace quarn::test
