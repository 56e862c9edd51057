// The tick's recovery and timed-state stages: natural recovery, death with
// the revival sources, the corpse time, gradual healing, status timers,
// master death with mutiny, and the pushing apart of shared cells.
#include <gtest/gtest.h>

#include "DeathTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// Runs single stages of the tick by hand on a clock that the tests move forward. Put gives a
// creature a cell and full HP, Now takes a fresh time into a TRunTickState, and Recover passes one
// such state through the gate and then the recovery stage. The other tests call their stage
// directly with a state from Now. A state keeps the time at which it was made, so a new one is
// needed after each clock step. The map stores plain pointers to creatures that live in the test
// bodies, so loops that build creatures take them off the map before the next pass.
class StageTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    map = MakeOpenMap(30, 30);
    GameRandomize(11);
  }
  void TearDown() override {
    // The creatures are locals of the test bodies and are already gone here, so the map outlives
    // them. It is released while the base fixture is still up.
    map.reset();
    CreatureTest::TearDown();
  }
  // The creature's own position and the map's cell have to agree, so both are set here. HP starts
  // at the maximum and the level at 1; a test that needs a wounded creature lowers HP afterwards.
  void Put(TBaseObject& c, int x, int y, std::int64_t maxHp = 1000) {
    c.m_PEnvir = map.get();
    c.m_sMapName = map->sMapName;
    c.m_nCurrX = x;
    c.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &c);
    c.Abil().SetMaxHp(maxHp);
    c.Abil().SetHp(maxHp);
    c.Abil().SetLevel(1);
  }
  TRunTickState Now() {
    TRunTickState st;
    st.now = GetTickCount64();
    return st;
  }
  // One pass of the recovery gate and the recovery stage.
  TRunTickState Recover(DeathCreature& c) {
    TRunTickState st = Now();
    // Both calls work on the same st, so what the gate finds out can reach the recovery stage. A
    // fresh state between them would lose it.
    c.RunRecoveryGate(st);
    c.RunDeathRecovery(st);
    return st;
  }
  ConfigGuard cfg;
  FakeDeathWorld dw;
  std::unique_ptr<TEnvirnoment> map;
};

TEST_F(StageTest, PlayerRecoversTwentySixHpPerStepAtLevelOne) {
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(p, 5, 5);
  p.Abil().SetHp(500);
  // The first pass heals without any clock step. The amount appears both in HP, 500 + 26, and in
  // the state's nHpAdds[1].
  auto st = Recover(p);
  EXPECT_EQ(p.Abil().GetHP(), 526);
  EXPECT_EQ(st.nHpAdds[1], 26);
  EXPECT_TRUE(st.boHealthChg);
  // Not again before the comfort speed (6,000 ms at comfort 0) has passed.
  clock.Advance(5999);
  Recover(p);
  EXPECT_EQ(p.Abil().GetHP(), 526);
  clock.Advance(1);
  Recover(p);
  EXPECT_EQ(p.Abil().GetHP(), 552);
  // Near the top: only what is missing.
  p.Abil().SetHp(990);
  // A full step would give 26, but 1000 - 990 leaves room for 10, and nHpAdds[1] reports the 10
  // really added.
  clock.Advance(6000);
  st = Recover(p);
  EXPECT_EQ(p.Abil().GetHP(), 1000);
  EXPECT_EQ(st.nHpAdds[1], 10);
  // Comfort shortens the interval: from 6,000 at comfort 0 it is down to 1 at comfort 20, still
  // above zero.
  EXPECT_EQ(g_DataConfig.Get()->GetHpPlaySpeed(20), 1);
}

TEST_F(StageTest, MonsterRecoveryByItsOwnRate) {
  struct Case {
    std::int32_t rehealth;
    std::int64_t gain;
  } cases[] = {{50, 101}, {-1, 0}, {0, 31}};  // 0: the map-wide rate, 2000 * 15 / 1000 + 1
  // The rate is in thousandths of the maximum HP, plus one: 2000 * 50 / 1000 + 1 = 101. A rate of
  // -1 switches recovery off, without even the extra point.
  for (auto k : cases) {
    DeathCreature mon;
    Put(mon, 5, 5, 2000);
    mon.Abil().SetHp(1000);
    mon.m_nRehealthHP = k.rehealth;
    mon.m_nHealthTick = 6000;  // the monster speed has passed
    Recover(mon);
    EXPECT_EQ(mon.Abil().GetHP(), 1000 + k.gain) << k.rehealth;
    // The next pass puts a new creature into the same cell, and this one is about to go out of
    // scope.
    map->DeleteFromMap(5, 5, OS_MOVINGOBJECT, &mon);
  }
}

TEST_F(StageTest, RevivalSourcesInTheirOrder) {
  cfg.Set([](TGameConfig& c) { c.dwRevivalTime = 60000; });
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(p, 5, 5);
  // Set apart from the maximum of 1000, so that the 800 HP expected below shows which of the two a
  // revival restores.
  p.Abil().m_nLvMaxHP = 800;
  // Two spare revivals: two deaths undone without waiting, the third is final.
  p.m_wStatusArrValue3[22].nValue = 2;
  p.m_wStatusArrValue3[22].nTime = 1;
  // The clock stands still between the two deaths, so the 60,000 ms revival time does not hold
  // back spare revivals. Each one lowers nValue: 2, 1, 0.
  for (int i = 0; i < 2; ++i) {
    p.Abil().SetHp(0);
    Recover(p);
    EXPECT_FALSE(p.m_boDeath) << i;
    EXPECT_EQ(p.Abil().GetHP(), 800);
  }
  EXPECT_EQ(p.m_wStatusArrValue3[22].nValue, 0);
  p.Abil().SetHp(0);
  Recover(p);
  EXPECT_TRUE(p.m_boDeath);
  // m_boRevival was not set on this player, so the ring had no part in these revivals.
  EXPECT_EQ(side.ringDamage, 0);

  // The ring: 60,001 ms after the last revival it works (and wears), 59,999 not.
  for (Tick since : {60001u, 59999u}) {
    DeathPlayer s2;
    DeathCreature q(CRET_PLAYER, &s2);
    Put(q, 7, 7);
    q.Abil().m_nLvMaxHP = 800;
    q.m_boRevival = true;
    // The last revival is dated now and the clock then moves by the case's time, which makes that
    // time the exact age of the revival.
    q.m_dwRevivalTick = GetTickCount64();
    clock.Advance(since);
    q.Abil().SetHp(0);
    Recover(q);
    EXPECT_EQ(q.m_boDeath, since == 59999u) << since;
    EXPECT_EQ(s2.ringDamage, since == 60001u ? 1 : 0) << since;
    map->DeleteFromMap(7, 7, OS_MOVINGOBJECT, &q);
  }

  // A ring that is not due while a spare revival is left: the spare revival
  // revives and is counted; the ring is not worn for it.
  {
    DeathPlayer s4;
    DeathCreature w(CRET_PLAYER, &s4);
    Put(w, 11, 11);
    w.Abil().m_nLvMaxHP = 800;
    w.m_boRevival = true;
    // No clock step follows, so 0 of the 60,000 ms have passed and the ring cannot be due.
    w.m_dwRevivalTick = GetTickCount64();
    w.m_wStatusArrValue3[22].nValue = 1;
    w.m_wStatusArrValue3[22].nTime = 1;
    w.Abil().SetHp(0);
    Recover(w);
    EXPECT_FALSE(w.m_boDeath);
    EXPECT_EQ(w.m_wStatusArrValue3[22].nValue, 0);
    EXPECT_EQ(s4.ringDamage, 0);
    map->DeleteFromMap(11, 11, OS_MOVINGOBJECT, &w);
  }

  // "@NextDie" asks that the character stay dead: the ring does not help.
  DeathPlayer s3;
  s3.stopLabels.insert("@NextDie");
  DeathCreature r(CRET_PLAYER, &s3);
  Put(r, 9, 9);
  r.m_boRevival = true;
  // Twice the revival time, so the ring would be due. The death that follows is therefore the
  // label's doing.
  clock.Advance(120000);
  r.Abil().SetHp(0);
  Recover(r);
  EXPECT_TRUE(r.m_boDeath);
  EXPECT_TRUE(r.m_boNoRelive);
  EXPECT_EQ(s3.ringDamage, 0);
}

// The killer is found through m_LastHiter. With the decrease at 10000 the victim stays dead in
// spite of three spare revivals, and none of them is used up: nValue is still 3.
TEST_F(StageTest, KillerWithFullReliveDecreaseBarsRevival) {
  DeathPlayer side, ks;
  DeathCreature p(CRET_PLAYER, &side), killer(CRET_PLAYER, &ks);
  Put(p, 5, 5);
  Put(killer, 6, 6);
  killer.m_boUnRevival = true;
  killer.Abil().m_nDecRelife = 10000;
  p.m_wStatusArrValue3[22].nValue = 3;
  p.m_wStatusArrValue3[22].nTime = 1;
  p.m_LastHiter = &killer;
  p.Abil().SetHp(0);
  Recover(p);
  EXPECT_TRUE(p.m_boDeath);
  EXPECT_EQ(p.m_wStatusArrValue3[22].nValue, 3);
}

TEST_F(StageTest, DeadMonsterBecomesAGhostAfterTheCorpseTimeDeadPlayerNever) {
  DeathCreature mon;
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(mon, 5, 5);
  Put(p, 6, 6);
  mon.Die();
  // Marked dead by hand, with the death dated now, so this corpse is as old as the monster's in
  // the last pass.
  p.m_boDeath = true;
  p.m_dwDeathTick = static_cast<std::int64_t>(GetTickCount64());
  // The limit is exclusive: at exactly 180,000 ms the corpse stays, and at 180,001 ms it becomes a
  // ghost.
  clock.Advance(180000);
  Recover(mon);
  EXPECT_FALSE(mon.m_boGhost);
  clock.Advance(1);
  Recover(mon);
  Recover(p);
  EXPECT_TRUE(mon.m_boGhost);
  EXPECT_FALSE(p.m_boGhost);
}

TEST_F(StageTest, KillFlagDiesOnTheTick) {
  DeathCreature mon;
  Put(mon, 5, 5);
  // HP is still full, so the flag alone kills. It is cleared in the same pass.
  mon.m_boKill = true;
  Recover(mon);
  EXPECT_TRUE(mon.m_boDeath);
  EXPECT_FALSE(mon.m_boKill);
}

TEST_F(StageTest, GradualHealingReadsABaseBelowOneAsOne) {
  cfg.Set([](TGameConfig& c) {
    // The base is a divisor in the share per step, so 0 cannot be used as it stands.
    c.nHpBase = 0;
    c.nHealthTick = 600;
  });
  DeathCreature c;
  Put(c, 5, 5);
  c.Abil().SetHp(100);
  c.m_nIncHealth = 30;
  c.m_dwIncHealthSpellTick.nTime = 0;
  CaptureLog log;
  auto st = Now();
  c.RunGradualHealing(st);
  EXPECT_EQ(c.Abil().GetHP(), 105);  // the first step's share, 5
  EXPECT_EQ(c.m_nIncHealth, 25);      // taken once, nothing lost
  // The share for later steps is level / base + 5. With level 1 and the base read as 1 that is 6,
  // while the step just taken still used 5.
  EXPECT_EQ(c.m_nPerHealth, 1 / 1 + 5);
  EXPECT_TRUE(log.Contains("read as 1"));
}

// A due timer loses the whole time since its last tick: 1500 - 1200 = 300. At exactly 1,000 ms
// nothing is taken, and neither a permanent state nor an empty timer changes. Each case has its
// own index, so a single pass covers them all.
TEST_F(StageTest, StatusTimersCountOnlyStepsOverASecond) {
  DeathCreature c;
  Put(c, 5, 5);
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  struct Case {
    int idx;
    std::int32_t left;
    std::int64_t since;
    std::int32_t expected;
  } cases[] = {{20, 1500, 1200, 300}, {21, 1500, 1000, 1500}, {22, STATUS_TIME_FOREVER, 5000, STATUS_TIME_FOREVER},
               {23, 0, 5000, 0},      {24, 1500, -500, 1500}};  // a tick ahead is not yet due
  for (auto k : cases) {
    c.m_wStatusTimeArr[k.idx] = k.left;
    c.m_dwStatusArrTick[k.idx] = now - k.since;
  }
  auto st = Now();
  c.RunStatusTimers(st);
  for (auto k : cases) EXPECT_EQ(c.m_wStatusTimeArr[k.idx], k.expected) << k.idx;
}

TEST_F(StageTest, EndOfDefenceTellsThePlayerAndRecalculatesOnce) {
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(p, 5, 5);
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  for (int i : {STATE_DEFENCEUP, STATE_MAGDEFENCEUP}) {
    p.m_wStatusTimeArr[i] = 500;
    // 1,001 ms is just enough for the timer to be due, and more than the 500 left, so both states
    // end in this pass.
    p.m_dwStatusArrTick[i] = now - 1001;
  }
  p.m_wStatusArrValue[15] = 5;
  p.m_dwStatusArrTimeOutTick[15] = now - 1;
  auto st = Now();
  // The three stages run in the order of the tick and share one st. Three effects end, yet the
  // player is recalculated once.
  p.RunStatusTimers(st);
  p.RunAbilityBonuses(st);
  p.RunTimedValues(st);
  EXPECT_EQ(p.recalcs, 1);
  EXPECT_EQ(side.msgs, (std::vector<std::string>{"物理防御恢复正常。", "魔法防御恢复正常。", "强雷元素回复正常"}));
}

TEST_F(StageTest, SlavesMutinyOrDieWithTheirMaster) {
  cfg.Set([](TGameConfig& c) {
    c.boMasterDieMutiny = true;
    c.nMasterDieMutinyRate = 1;
    c.nMasterDieMutinyPower = 10;
    c.nMasterDieMutinySpeed = 5;
  });
  struct Case {
    std::uint16_t race;
    std::int32_t idx;
    // Race 81 is split by m_nIdx: 760 mutinies and 758 does not.
    bool mutiny;
  } cases[] = {{100, 0, true}, {81, 760, true}, {81, 758, false}, {50, 0, false}};
  for (auto k : cases) {
    DeathPlayer ms;
    DeathCreature master(CRET_PLAYER, &ms), hitter, slave;
    Put(master, 5, 5);
    Put(hitter, 6, 6);
    Put(slave, 7, 7);
    slave.m_wRaceServer = k.race;
    slave.m_nIdx = k.idx;
    slave.m_Master = &master;
    slave.Abil().SetDc1(3);
    slave.Abil().SetDc2(4);
    master.m_boDeath = true;
    master.m_dwDeathTick = static_cast<std::int64_t>(GetTickCount64());
    master.m_LastHiter = &hitter;
    clock.Advance(1001);
    auto st = Now();
    slave.RunMasterChecks(st);
    if (k.mutiny) {
      EXPECT_EQ(slave.m_Master, nullptr) << k.race;
      EXPECT_EQ(slave.m_btSlaveExpLevel, 14);
      // The mutiny power multiplies both damage bounds: 3 * 10 = 30 and 4 * 10 = 40.
      EXPECT_EQ(slave.Abil().GetDc1(), 30);
      EXPECT_EQ(slave.Abil().GetDc2(), 40);
      EXPECT_GT(slave.Abil().GetHP(), 0);
    } else {
      // The master check takes the slave's HP to zero. Turning zero HP into death belongs to the
      // recovery stage, which is not run here.
      EXPECT_EQ(slave.Abil().GetHP(), 0) << k.race << "/" << k.idx;
    }
    for (auto* c : {&master, &hitter, &slave}) map->DeleteFromMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c);
  }
}

TEST_F(StageTest, SlaveOfAGhostFollowsAfterASecond) {
  DeathCreature master, slave;
  Put(master, 5, 5);
  Put(slave, 7, 7);
  slave.m_Master = &master;
  master.MakeGhost();
  auto st = Now();
  slave.RunMasterGone(st);
  EXPECT_FALSE(slave.m_boGhost);
  clock.Advance(1001);
  // The earlier state still holds the old time; without a new one the extra second would not be
  // seen.
  st = Now();
  slave.RunMasterGone(st);
  EXPECT_TRUE(slave.m_boGhost);
}

// More creatures in the cell shorten the wait: with one other the push comes somewhere between
// 9,000 and 12,000 ms, with two between 2,700 and 3,300 ms. After 21,000 ms there is no push any
// more.
TEST_F(StageTest, SharedCellPushTimes) {
  struct Case {
    int others;
    Tick shared;
    bool pushed;
  } cases[] = {{1, 9000, false}, {1, 12000, true}, {2, 3300, true}, {2, 2700, false}, {1, 21000, false}};
  for (auto k : cases) {
    map = MakeOpenMap(30, 30);
    // Each creature keeps a pointer to its side, so sides is declared first and destroyed last.
    // Heap objects also keep their addresses while the vectors grow, which the map's pointers
    // need.
    std::vector<std::unique_ptr<DeathPlayer>> sides;
    std::vector<std::unique_ptr<DeathCreature>> cs;
    for (int i = 0; i <= k.others; ++i) {
      sides.push_back(std::make_unique<DeathPlayer>());
      cs.push_back(std::make_unique<DeathCreature>(CRET_PLAYER, sides.back().get()));
      Put(*cs.back(), 10, 10);
    }
    DeathCreature& last = *cs.back();
    // First check: the sharing starts.
    clock.Advance(3001);
    auto st = Now();
    last.RunSharedCell(st);
    ASSERT_TRUE(last.bo2F0);
    // The check when the cell has been shared for the wanted time.
    clock.Advance(k.shared);
    // The check has its own timer. Zeroing it makes the second check due even after 2,700 ms, so
    // the sharing time alone decides the result.
    last.m_dwCheckDupObjTick = 0;
    st = Now();
    last.RunSharedCell(st);
    const bool moved = last.m_nCurrX != 10 || last.m_nCurrY != 10;
    EXPECT_EQ(moved, k.pushed) << k.others << "/" << k.shared;
    for (auto& c : cs) map->DeleteFromMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c.get());
  }
}

TEST_F(StageTest, StallKeeperIsNeverPushed) {
  DeathPlayer a, b;
  DeathCreature p(CRET_PLAYER, &a), q(CRET_PLAYER, &b);
  Put(p, 10, 10);
  Put(q, 10, 10);
  q.m_boStallFlag = true;
  clock.Advance(3001);
  auto st = Now();
  q.RunSharedCell(st);
  // The same time and number of creatures as the pushed 12,000 ms case above, so the stall flag
  // makes the difference.
  clock.Advance(12000);
  q.m_dwCheckDupObjTick = 0;
  st = Now();
  q.RunSharedCell(st);
  EXPECT_EQ(q.m_nCurrX, 10);
  EXPECT_EQ(q.m_nCurrY, 10);
  map->DeleteFromMap(10, 10, OS_MOVINGOBJECT, &p);
  map->DeleteFromMap(10, 10, OS_MOVINGOBJECT, &q);
}

}  // namespace
}  // namespace quarn::test
