// The spawning stage: targets and the global rate, the time budget and the
// cursor, the busy-map delay, start ticks, clear mode, ghosts, sleeping and
// waking, the spawn windows and mirror maps.
#include <functional>
#include <map>
#include <vector>

#include "monsters/MonsterTestKit.h"
#include "monsters/Monster.h"
#include "monsters/RaceTable.h"
#include "world/thread/TickStages.h"

namespace quarn::test {
namespace {

FakeClock* g_SpawnSlowClock = nullptr;
// A monster whose construction takes 3 ms of the injected clock.
TBaseObject* MakeSlowMon(std::int32_t race) {
  if (g_SpawnSlowClock) g_SpawnSlowClock->Advance(3);
  return new TMonster(race);
}

class SpawnTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nGlobalMonGenRate = 1;
      c.dwZenLimit = 5;
      c.dwRegenMonstersTime = 200;
      c.boIntelligenceGenMon = false;
      c.nClearMonTime = 5;
    });
    m = AddOpenMap("M");
  }
  // One manager cycle once the spawning interval has passed.
  void Cycle(TMonManage& mm, Tick ms = 201) {
    clock.Advance(ms);
    mm.Run();
  }
  TEnvirnoment* m = nullptr;
};

TEST_F(SpawnTest, EntriesKeepCountTimesRateAndBossesKeepTheirCount) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nGlobalMonGenRate = 3; });
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* hen = AddEntry(mm, "Hen", 51, 5, 20, 20, 8);
    TMonGenInfo* boss = AddEntry(mm, "Boss", 80, 5, 20, 20, 8);
    TMonGenInfo* unnamed = AddEntry(mm, "", 51, 5);
    TMonGenInfo* zero = AddEntry(mm, "Hen", 51, 0);
    Cycle(mm);
    EXPECT_EQ(LiveIn(*hen), 15);
    EXPECT_EQ(LiveIn(*boss), 5);
    EXPECT_EQ(LiveIn(*unnamed), 0);
    EXPECT_EQ(LiveIn(*zero), 0);
    EXPECT_EQ(mm.m_nCurrMonGen, 0) << "the stage ran past the last entry and reset its cursor";
    for (TBaseObject* o : hen->CertList) {
      EXPECT_EQ(o->m_MonGen, hen);
      EXPECT_LE(std::abs(o->m_nCurrX - 20), 8);
      EXPECT_EQ(o->m_sCharName, "Hen");
      EXPECT_TRUE(o->m_boAnimal);
    }
    // Full entries are not refilled; a death is refilled once the interval ran.
    hen->CertList[0]->m_boDeath = true;
    Cycle(mm);
    EXPECT_EQ(LiveIn(*hen), 14) << "not due before its interval";
    Cycle(mm, 1001);
    EXPECT_EQ(LiveIn(*hen), 15);
  });
}

TEST_F(SpawnTest, StageKeepsToTheTimeBudgetAndResumesAtItsCursor) {
  g_SpawnSlowClock = &clock;
  RegisterMonsterRace(85, &MakeSlowMon);
  Publish({MonDef("Slow", 85)});
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* a = AddEntry(mm, "Slow", 85, 100, 20, 20, 10);
    TMonGenInfo* b = AddEntry(mm, "Slow", 85, 100, 20, 20, 10);
    Cycle(mm);
    // 3 ms, then 6 ms: the batch stops after the creation that ends past 5 ms.
    EXPECT_EQ(LiveIn(*a), 2);
    EXPECT_EQ(LiveIn(*b), 0);
    EXPECT_EQ(mm.m_nCurrMonGen, 2);
    Cycle(mm);
    EXPECT_EQ(LiveIn(*a), 2);
    EXPECT_EQ(LiveIn(*b), 2);
    EXPECT_EQ(mm.m_nCurrMonGen, 3);
    Cycle(mm);  // past the end: the cursor goes back to the first entry
    EXPECT_EQ(mm.m_nCurrMonGen, 0);
    Cycle(mm, 50);  // the spawning interval has not passed: nothing is spawned
    EXPECT_EQ(LiveIn(*a) + LiveIn(*b), 4);
  });
  RegisterMonsterRace(85, nullptr);
  g_SpawnSlowClock = nullptr;
}

TEST_F(SpawnTest, AfterAThousandMonstersMultiMonsterEntriesArePutOff) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwZenLimit = 1000000; });
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* big = AddEntry(mm, "Mon", 80, 1000);
    TMonGenInfo* same = AddEntry(mm, "Mon", 80, 2);
    TMonGenInfo* other = AddEntry(mm, "Mon", 80, 2);
    other->sMapName = "Elsewhere";
    TMonGenInfo* capped = AddEntry(mm, "Mon", 80, 2);
    capped->dwDelayTime = 9900;
    TMonGenInfo* single = AddEntry(mm, "Mon", 80, 1);
    Cycle(mm);
    EXPECT_EQ(LiveIn(*big), 1000);
    EXPECT_EQ(LiveIn(*same), 0);
    EXPECT_EQ(same->dwDelayTime, 200u);
    EXPECT_EQ(other->dwDelayTime, 400u);
    EXPECT_EQ(capped->dwDelayTime, kMaxSpawnDelay);
    EXPECT_EQ(LiveIn(*single), 1);
    // The next stage has no busy map: the put-off entries are refilled.
    Cycle(mm);
    EXPECT_EQ(LiveIn(*same), 2);
    EXPECT_EQ(same->dwDelayTime, 0u);
  });
}

TEST_F(SpawnTest, AStartTickAheadWaitsForItPlusTheInterval) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 3);
    e->dwStartTick = GetTickCount64() + 600000;
    Cycle(mm);
    EXPECT_EQ(LiveIn(*e), 0);
    Cycle(mm, 600000);
    EXPECT_EQ(LiveIn(*e), 0);
    Cycle(mm, 800);  // 601001 ms after: the interval (1000 ms) has passed
    EXPECT_EQ(LiveIn(*e), 3);
  });
}

TEST_F(SpawnTest, ClearModeShedsOrdinaryMonstersOfAnEmptyMapAfterItsMinutes) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boIntelligenceGenMon = true; });
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* hen = AddEntry(mm, "Hen", 51, 4, 20, 20, 8);
    TMonGenInfo* boss = AddEntry(mm, "Boss", 80, 2, 20, 20, 8);
    m->m_nHumCount = 1;
    Cycle(mm);
    ASSERT_EQ(LiveIn(*hen), 4);
    TBaseObject* tamed = hen->CertList[0];
    tamed->m_Master = boss->CertList[0];
    const std::vector<TBaseObject*> wild(hen->CertList.begin() + 1, hen->CertList.end());

    m->m_nHumCount = 0;
    Cycle(mm);  // the map is first seen empty
    hen->CertList[1]->m_boDeath = true;
    Cycle(mm, 300000);
    EXPECT_EQ(hen->CertList.size(), 4u) << "kept for nClearMonTime minutes";
    EXPECT_EQ(LiveIn(*hen), 3) << "no refill of an ordinary entry in clear mode";
    Cycle(mm, 201);
    EXPECT_EQ(hen->CertList.size(), 1u);
    EXPECT_EQ(hen->CertList[0], tamed) << "a monster with a live master stays";
    for (TBaseObject* o : wild) EXPECT_FALSE(ValidCret(o)) << "freed monsters read as none at once";
    EXPECT_EQ(LiveIn(*boss), 2);
    EXPECT_EQ(hen->dwStartTick, 0u);

    // A boss entry keeps refilling in clear mode.
    boss->CertList[0]->m_boDeath = true;
    Cycle(mm, 1001);
    EXPECT_EQ(LiveIn(*boss), 2);

    // A player's arrival ends the clearing: the entry refills.
    m->m_nHumCount = 1;
    Cycle(mm, 1001);
    EXPECT_EQ(LiveIn(*hen), 4);
    EXPECT_EQ(mm.dwFreeMostMonTick, 0u);
  });
}

// The surplus release of an empty map, as the map run calls it: ordinary
// monsters (a grade of 1000 or more is no boss) become ghosts once and leave
// through the run list; bosses and pets stay; the entry refills only when
// its own spawn interval has run.
TEST_F(SpawnTest, TheSurplusReleaseGhostsOnceAndTheEntryWaitsForItsInterval) {
  Publish({MonDef("Hen", 51), MonDef("Boss", 80, 1000, 1), MonDef("Elder", 80, 100, 1000), MonDef("Mon", 80)});
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* hen = AddEntry(mm, "Hen", 51, 3, 20, 20, 8);
    TMonGenInfo* boss = AddEntry(mm, "Boss", 80, 1, 20, 20, 8);
    TMonGenInfo* elder = AddEntry(mm, "Elder", 80, 1, 20, 20, 8);
    hen->dwZenTime = 5000;
    Cycle(mm);
    ASSERT_EQ(LiveIn(*hen), 3);
    ASSERT_EQ(LiveIn(*boss), 1);
    ASSERT_EQ(LiveIn(*elder), 1);
    TBaseObject* tamed = hen->CertList[0];
    tamed->m_Master = boss->CertList[0];
    const std::vector<TBaseObject*> wild(hen->CertList.begin() + 1, hen->CertList.end());
    TBaseObject* old = elder->CertList[0];

    WorldSubsystems().FreeSurplusMonsters(m);
    for (TBaseObject* o : wild) {
      EXPECT_TRUE(o->m_boGhost);
      EXPECT_TRUE(mm.InRunList(o)) << "handed to the run list";
      EXPECT_EQ(m->GetXYObjCount(o->m_nCurrX, o->m_nCurrY, 0), 0) << "off its cell";
    }
    EXPECT_TRUE(old->m_boGhost) << "grade 1000 is no boss";
    EXPECT_FALSE(tamed->m_boGhost) << "a monster with a live master stays";
    EXPECT_FALSE(boss->CertList[0]->m_boGhost);
    const Tick ghostTick = wild[0]->m_dwGhostTick;
    clock.Advance(10);
    WorldSubsystems().FreeSurplusMonsters(m);
    EXPECT_EQ(wild[0]->m_dwGhostTick, ghostTick) << "a ghost is released once";

    // The run stages keep the entry below its count until its interval ran.
    for (int i = 0; i < 20; ++i) Cycle(mm, 201);  // 4,020 ms after the spawn
    EXPECT_EQ(LiveIn(*hen), 1);
    Cycle(mm, 1000);
    EXPECT_EQ(LiveIn(*hen), 3);
  });
}

TEST_F(SpawnTest, GhostsAreFreedAfterSixtySecondsNeverEarlier) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 1, 10, 10, 0);
    Cycle(mm);
    TBaseObject* mon = e->CertList.at(0);
    mm.AddRunMon(mon);
    mon->m_boDeath = true;
    mon->MakeGhost();
    e->dwZenTime = 1000000;
    e->dwStartTick = GetTickCount64();
    Cycle(mm, 60000 - 1);
    clock.Advance(1);
    mm.Run();  // exactly 60000 ms
    EXPECT_TRUE(ValidCret(mon));
    EXPECT_EQ(e->CertList.size(), 1u);
    Cycle(mm, 1);
    EXPECT_FALSE(ValidCret(mon));
    EXPECT_TRUE(e->CertList.empty());
    EXPECT_FALSE(mm.InRunList(mon));
    EXPECT_EQ(m->GetXYObjCount(10, 10, 0), 0) << "off its cell";
  });
}

TEST_F(SpawnTest, IdleMonstersSleepAndWakeWhenAPlayersGridTurnsActive) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 1, 10, 10, 0);
    Cycle(mm);
    TBaseObject* mon = e->CertList.at(0);
    mm.AddRunMon(mon);
    ASSERT_TRUE(mm.InRunList(mon));
    Cycle(mm, 300);
    EXPECT_FALSE(mm.InRunList(mon)) << "full health, nobody near: asleep";
    EXPECT_FALSE(mon->MonRun);
    Cycle(mm, 300);
    EXPECT_FALSE(mm.InRunList(mon));
    std::int64_t tick = 0;
    m->ActiveXY(tick, 12, 12, false);
    EXPECT_TRUE(mm.InRunList(mon)) << "woken by the active grid";
    EXPECT_EQ(mm.RunCount(), 1);
  });
}

// A grid wake-up walk that found every monster running is not repeated
// until one of them stops running: the monster that fell asleep in such a
// grid is woken by the next player's look round it, and one placed there
// later too.
TEST_F(SpawnTest, AMonsterAsleepInAGridWalkedBeforeIsWokenAgain) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 1, 10, 10, 0);
    Cycle(mm);
    TBaseObject* mon = e->CertList.at(0);
    std::int64_t tick = 0;
    m->ActiveXY(tick, 12, 12, false);
    ASSERT_TRUE(mm.InRunList(mon));
    m->ActiveXY(tick, 12, 12, false);
    EXPECT_EQ(mm.RunCount(), 1);
    // The grid goes quiet (8 s) and the trace time (4 s) passes: asleep.
    for (int i = 0; i < 50 && mm.InRunList(mon); ++i) Cycle(mm, 300);
    ASSERT_FALSE(mm.InRunList(mon)) << "nobody near for long: asleep";
    m->ActiveXY(tick, 12, 12, false);
    EXPECT_TRUE(mm.InRunList(mon)) << "woken by the walk round the grid again";
    EXPECT_TRUE(mon->MonRun);
    // A monster spawned into the walked grid is woken by the next walk.
    TMonGenInfo* e2 = AddEntry(mm, "Mon", 80, 1, 11, 11, 0);
    Cycle(mm);
    TBaseObject* second = e2->CertList.at(0);
    ASSERT_FALSE(mm.InRunList(second)) << "a spawn sleeps until woken";
    m->ActiveXY(tick, 12, 12, false);
    EXPECT_TRUE(mm.InRunList(second));
  });
}

// The monster stage looks ahead of its walk (cache hints for the entries a
// few places further on): over a run list longer than that look-ahead,
// with ghosts and monsters not yet due among the due ones, each due monster
// steps exactly once, at the cycle's tick, and the others are left as they
// were.
TEST_F(SpawnTest, TheMonsterStageStepsEachDueMonsterOnceOverALongMixedRunList) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 30, 20, 20, 10);
    Cycle(mm);
    ASSERT_EQ(e->CertList.size(), 30u);
    const Tick before = GetTickCount64();
    std::vector<TBaseObject*> due, waiting, ghosts;
    for (std::size_t i = 0; i < e->CertList.size(); ++i) {
      TBaseObject* o = e->CertList[i];
      o->Abil().m_WAbil.HP = 50;  // wounded: it keeps a reason to act
      o->m_dwRunTick = before;
      if (i % 7 == 3) {
        o->MakeGhost();
        ghosts.push_back(o);
      } else if (i % 5 == 1) {
        o->m_nRunTime = 1000;  // not due at the next cycle
        waiting.push_back(o);
      } else {
        o->m_nRunTime = 100;
        due.push_back(o);
      }
      mm.AddRunMon(o);
    }
    Cycle(mm, 150);
    const Tick T = GetTickCount64();
    EXPECT_EQ(mm.m_nLastRunCount, static_cast<std::int32_t>(due.size()));
    for (TBaseObject* o : due) EXPECT_EQ(o->m_dwRunTick, T);
    for (TBaseObject* o : waiting) EXPECT_EQ(o->m_dwRunTick, before);
    for (TBaseObject* o : ghosts) {
      EXPECT_TRUE(ValidCret(o)) << "a ghost is kept for sixty seconds";
      EXPECT_TRUE(mm.InRunList(o));
    }
  });
}

// The stage passes over a monster that is neither due nor has a search to
// make without looking at it, by a compact copy of what it goes by. Each
// write between two cycles must reach that copy: a monster idle at one
// cycle whose run tick, run interval or master changes before the next is
// stepped or searched at the next exactly as its fields say, also after a
// removal moved it to another slot of the run list; one that turns ghost is
// freed in its time.
TEST_F(SpawnTest, AChangeBetweenTwoCyclesIsSeenByTheNextCycle) {
  struct Case {
    const char* name;
    std::function<void(TBaseObject* o, TBaseObject* other, Tick now)> change;
    bool steps;
    bool searches;
  };
  const Case cases[] = {
      {"nothing changed", [](TBaseObject*, TBaseObject*, Tick) {}, false, false},
      {"run tick moved back", [](TBaseObject* o, TBaseObject*, Tick now) { o->m_dwRunTick = now - 2000; }, true, false},
      {"run tick moved back by +=", [](TBaseObject* o, TBaseObject*, Tick) { o->m_dwRunTick -= 2000; }, true, false},
      {"interval shortened", [](TBaseObject* o, TBaseObject*, Tick) { o->m_nRunTime = 10; }, true, false},
      {"interval below zero", [](TBaseObject* o, TBaseObject*, Tick) { o->m_nRunTime = -1; }, true, false},
      {"a master given", [](TBaseObject* o, TBaseObject* other, Tick) { o->m_Master = other; }, false, true},
  };
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    int x = 5;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TMonGenInfo* e = AddEntry(mm, "Mon", 80, 3, x, 10, 2);
      x += 6;
      Cycle(mm);
      ASSERT_EQ(e->CertList.size(), 3u);
      const Tick start = GetTickCount64();
      for (TBaseObject* o : e->CertList) {
        o->Abil().m_WAbil.HP = 50;  // wounded: it keeps a reason to act
        o->m_nRunTime = 1000;
        o->m_dwRunTick = start;
        o->m_dwSearchTick = 0;
        mm.AddRunMon(o);
      }
      Cycle(mm, 150);
      EXPECT_EQ(mm.m_nLastRunCount, 0) << "none due yet";
      // The first leaves: the last takes its slot.
      TBaseObject* gone = e->CertList[0];
      TBaseObject* other = e->CertList[1];
      TBaseObject* o = e->CertList[2];
      mm.delMon(gone);
      ASSERT_TRUE(mm.InRunList(o));
      c.change(o, other, GetTickCount64());
      Cycle(mm, 150);
      const Tick T = GetTickCount64();
      EXPECT_EQ(o->m_dwRunTick == T, c.steps) << "stepped";
      EXPECT_EQ(o->m_dwSearchTick == T, c.searches) << "searched";
      EXPECT_EQ(mm.m_nLastRunCount, c.steps ? 1 : 0);
      EXPECT_EQ(other->m_dwRunTick, start) << "the other stays idle";
      EXPECT_EQ(other->m_dwSearchTick, 0u);
      o->m_Master = nullptr;
      for (TBaseObject* mon : e->CertList) mm.delMon(mon);
    }
    // A monster long from due that turns ghost is still freed after sixty
    // seconds.
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 1, 30, 30, 2);
    Cycle(mm);
    ASSERT_EQ(e->CertList.size(), 1u);
    TBaseObject* late = e->CertList[0];
    late->m_nRunTime = 1000000;
    late->m_dwRunTick = GetTickCount64();
    mm.AddRunMon(late);
    Cycle(mm, 150);
    late->m_boDeath = true;
    late->MakeGhost();
    Cycle(mm, 60001);
    EXPECT_FALSE(ValidCret(late));
    EXPECT_FALSE(mm.InRunList(late));
  });
}

// A stage watch on the world thread hears where the manager's cycle goes:
// the spawning stage, the walk, each step and its view refresh and each
// ghost freed, the walk again after each of them.
TEST_F(SpawnTest, AStageWatchHearsTheStepsAndFreesOfTheMonsterStage) {
  struct Watch final : ITickStageWatch {
    std::vector<TTickStage> seen;
    void StageMark(TTickStage next) override { seen.push_back(next); }
  };
  using S = TTickStage;
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 2, 20, 20, 5);
    Cycle(mm);
    ASSERT_EQ(e->CertList.size(), 2u);
    TBaseObject* stepper = e->CertList[0];
    TBaseObject* ghost = e->CertList[1];
    const Tick start = GetTickCount64();
    stepper->Abil().m_WAbil.HP = 50;  // wounded: it keeps a reason to act
    stepper->m_nRunTime = 1000;
    stepper->m_dwRunTick = start;
    mm.AddRunMon(stepper);
    ghost->m_nRunTime = 1000000;
    ghost->m_dwRunTick = start;
    mm.AddRunMon(ghost);
    ghost->m_boDeath = true;
    ghost->MakeGhost();
    clock.Advance(60001);  // the ghost is due to go, the stepper due to step
    Watch watch;
    SetTickStageWatch(&watch);
    mm.Run();
    SetTickStageWatch(nullptr);
    const std::vector<TTickStage>& seen = watch.seen;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], S::MonSpawn);
    EXPECT_EQ(seen[1], S::MonWalk);
    EXPECT_EQ(seen.back(), S::MonWalk);
    int steps = 0, frees = 0;
    for (std::size_t i = 2; i < seen.size(); ++i) {
      if (seen[i] == S::MonStep) {
        ++steps;
        ASSERT_LT(i + 2, seen.size());
        EXPECT_EQ(seen[i + 1], S::MonView);
        EXPECT_EQ(seen[i + 2], S::MonWalk);
      } else if (seen[i] == S::MonSleep) {
        ++frees;
        ASSERT_LT(i + 1, seen.size());
        EXPECT_EQ(seen[i + 1], S::MonWalk);
      }
    }
    EXPECT_GE(steps, 1);
    EXPECT_EQ(steps, mm.m_nLastRunCount);
    EXPECT_EQ(frees, 1);
    EXPECT_FALSE(ValidCret(ghost));
    EXPECT_EQ(stepper->m_dwRunTick.Get(), GetTickCount64()) << "stepped";
    for (TBaseObject* mon : e->CertList) mm.delMon(mon);
  });
}

// Phases of the steps. A step on time keeps the moment its monster fell
// due as its run tick, whatever the cycle's tick; of a wave of monsters
// woken at once the first 64 step at once and the rest are put off to
// shares of their interval, so that no cycle steps the whole wave and each
// monster still steps once per interval.
TEST_F(SpawnTest, StepsKeepTheirPhaseAndAWakeWaveIsSpreadOverTheInterval) {
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(mm, "Mon", 80, 200, 20, 20, 15);
    Cycle(mm);
    ASSERT_EQ(e->CertList.size(), 200u);
    TBaseObject* lone = e->CertList[0];
    lone->Abil().m_WAbil.HP = 50;
    lone->m_nRunTime = 100;
    lone->m_dwRunTick = GetTickCount64();
    mm.AddRunMon(lone);
    // Due 101 ms after its run tick; the cycle comes 9 ms after that.
    const Tick due = lone->m_dwRunTick + 101;
    Cycle(mm, 110);
    EXPECT_EQ(mm.m_nLastRunCount, 1);
    EXPECT_EQ(lone->m_dwRunTick, due) << "on time: it keeps its phase";

    for (TBaseObject* o : e->CertList) {
      o->Abil().m_WAbil.HP = 50;  // wounded: it keeps a reason to act
      o->m_nRunTime = 100;
      o->m_dwRunTick = 0;
      mm.AddRunMon(o);
    }
    Cycle(mm, 150);
    EXPECT_EQ(mm.m_nLastRunCount, 64) << "the first 64 woken monsters step at once";
    const Tick wake = GetTickCount64();
    int withWakeTick = 0;
    std::map<Tick, int> putOffTo;  // the moment a put-off step falls due
    for (TBaseObject* o : e->CertList) {
      if (o->m_dwRunTick == wake) {
        ++withWakeTick;
        continue;
      }
      const Tick next = o->m_dwRunTick + 101;
      EXPECT_GT(next, wake);
      EXPECT_LE(next, wake + 100);
      ++putOffTo[next];
    }
    EXPECT_EQ(withWakeTick, 64);
    EXPECT_EQ(putOffTo.size(), 16u) << "the rest are put off to 16 shares of the interval";

    // Two seconds in cycles of 10 ms: the wave never steps as one again,
    // and every monster goes on stepping once per interval (18 to 20 times,
    // by its share).
    int total = 0, most = 0;
    for (int c = 0; c < 200; ++c) {
      Cycle(mm, 10);
      total += mm.m_nLastRunCount;
      most = std::max(most, mm.m_nLastRunCount);
    }
    EXPECT_LE(most, 64 + 2 * (136 / 16 + 1));
    EXPECT_GE(total, 200 * 18);
    EXPECT_LE(total, 200 * 20);

    // Slow cycles, every monster late: past the first 64 the late steps are
    // put off, but a monster put off once steps at its next cycle, late or
    // not, so none is put off twice in a row.
    Cycle(mm, 400);
    const Tick slow = GetTickCount64();
    std::vector<TBaseObject*> putOff;
    for (TBaseObject* o : e->CertList)
      if (o->m_dwRunTick < slow) putOff.push_back(o);
    EXPECT_EQ(putOff.size(), 200u - 64u);
    Cycle(mm, 400);
    const Tick slower = GetTickCount64();
    for (TBaseObject* o : putOff) EXPECT_GE(o->m_dwRunTick, slower) << "it stepped";
    EXPECT_GE(mm.m_nLastRunCount, static_cast<std::int32_t>(putOff.size()));
  });
}

TEST_F(SpawnTest, SpawnWindowsByDateAndTime) {
  // The injected Unix time is 2023-11-14 22:13:20 UTC.
  struct Row {
    const char* startDate;
    const char* endDate;
    const char* startTime;
    const char* endTime;
    bool expect;
  };
  const Row rows[] = {
      {"", "", "", "", true},
      {"2099-01-01", "", "", "", false},
      {"", "2000.01.01", "", "", false},
      {"2023年01月01日", "2099/12/31", "", "", true},
      {"2023/11/14", "", "23:59:00", "", false},
      {"2023/11/13", "", "23:59:00", "", true},
      {"", "2023-11-14", "", "00:00:01", false},
  };
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    for (const Row& r : rows) {
      TMonGenInfo e;
      e.sStartDate = r.startDate;
      e.sEndDate = r.endDate;
      e.sStartTime = r.startTime;
      e.sEndTime = r.endTime;
      EXPECT_EQ(mm.CanGenMon(&e), r.expect) << r.startDate << "|" << r.endDate << "|" << r.startTime << "|"
                                            << r.endTime;
    }
    // A window that does not read is logged with the stage step; the rest spawns.
    TMonGenInfo* bad = AddEntry(mm, "Mon", 80, 1);
    bad->sStartDate = "someday";
    Cycle(mm);
    EXPECT_TRUE(log.Contains("MonGen Error -> 9"));
    TMonGenInfo* good = AddEntry(mm, "Mon", 80, 1);
    Cycle(mm);
    EXPECT_EQ(LiveIn(*good), 1);
  });
}

TEST_F(SpawnTest, AnEndedMirrorShedsItsMonstersAndIsFreedOnlyAfterwards) {
  TEnvirnoment* mirror = AddOpenMap("M-copy");
  OnWorld([&] {
    TMonManage& src = *MonManageOf(m);
    TMonGenInfo* e = AddEntry(src, "Mon", 80, 3, 10, 10, 3);
    e->sStartDate = "2000/01/01";
    mirror->m_boMirror = true;
    sub.MonAssign(mirror, m);
    TMonManage& mm = *MonManageOf(mirror);
    ASSERT_EQ(mm.MonGenCount(), 3) << "its own placeholder and the copies of both source entries";
    TMonGenInfo* copy = mm.MonGenAt(2);
    EXPECT_EQ(copy->sMonName, "Mon");
    EXPECT_TRUE(copy->sStartDate.empty()) << "no date windows on the copy";
    EXPECT_EQ(copy->Envir, mirror);
    sub.MonManageRun(mirror);
    EXPECT_EQ(LiveIn(*copy), 3);
    EXPECT_GT(sub.EnvirObjectCount(mirror), 0);
    mirror->m_boEnd = true;
    clock.Advance(201);
    sub.MonManageRun(mirror);
    EXPECT_EQ(LiveIn(*copy), 0);
    EXPECT_EQ(sub.EnvirObjectCount(mirror), 0);
  });
}

}  // namespace
}  // namespace quarn::test
