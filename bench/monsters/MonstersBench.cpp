// The monster manager's cycle on a large map and the cost of a spawn fill.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "MonBenchThread.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/MonsterSubsystems.h"
#include "support/MapFiles.h"
#include "world/thread/EnvirThread.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn::bench {
namespace {

class BenchThread : public MonBenchThread {
 public:
  BenchThread() : MonBenchThread(3) {}
};

class MonBenchWorld {
 public:
  MonBenchWorld() {
    GameRandomize(32);
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.boIntelligenceGenMon = false;
      c.nGlobalMonGenRate = 1;
      c.dwZenLimit = 1000000;
      c.dwRegenMonstersTime = 1;
    });
    auto table = std::make_shared<TMonsterTable>();
    auto d = std::make_shared<TMonInfo>();
    d->sName = "Mon";
    d->wRace = 80;
    d->nHP = 100;
    d->wWalkSpeed = 1000;
    d->wWalkStep = 10;
    d->wAttackSpeed = 1000;
    d->Idx = 1;
    table->Add(d);
    reg.SetMonsterList(table);
    TMapFileData data;
    std::string err;
    ParseMapFile(test::MapFileBytes(test::OpenMapRows(1000, 1000)), data, err);
    map = std::make_unique<TEnvirnoment>();
    map->sMapName = "Big";
    map->LoadCells(data);
    map->m_ehr = &world;
  }
  ~MonBenchWorld() {
    world.Sync([&] { map.reset(); });
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  TMonManage& Mon() { return *MonManageOf(map.get()); }

  BenchThread world;
  TEngineRegistries reg;
  TMonsterSubsystems sub{[this] { return &reg; }};
  std::unique_ptr<TEnvirnoment> map;
};

// Ten cycles of the manager in one hand-over to the world thread, timed
// there: their seconds; the monster steps and cycles are added up.
double TenCycles(MonBenchWorld& w, std::int64_t& runs, std::int64_t& cycles) {
  double seconds = 0;
  w.world.Sync([&] {
    for (int i = 0; i < 10; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      w.Mon().Run();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      runs += w.Mon().m_nLastRunCount;
      ++cycles;
    }
  });
  return seconds;
}

// 20,000 monsters in 200 entries; 5,000 awake (each wounded, so it keeps a
// reason to act). Arg 0: every awake monster is due each cycle; arg 1: the
// default 250 ms run interval at the cycle rate of the bench.
void BM_MonManageRun(benchmark::State& state) {
  MonBenchWorld w;
  const bool allDue = state.range(0) == 0;
  w.world.Sync([&] {
    TMonManage& mm = w.Mon();
    for (int i = 0; i < 200; ++i) {
      auto e = std::make_unique<TMonGenInfo>();
      e->sMapName = "Big";
      e->sMonName = "Mon";
      e->nRace = 80;
      e->nCount = 100;
      e->nX = 50 + (i % 20) * 45;
      e->nY = 50 + (i / 20) * 90;
      e->nRange = 20;
      e->dwZenTime = 60000;
      mm.addMonGen(std::move(e));
    }
    // Stages past the first thousand put the entries off: run until full.
    for (int i = 0; i < 200 && mm.HeldCount() < 20000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      mm.Run();
    }
    int woken = 0;
    for (int i = 1; i < mm.MonGenCount() && woken < 5000; ++i)
      for (TBaseObject* o : mm.MonGenAt(i)->CertList) {
        if (woken == 5000) break;
        {
          o->Abil().m_WAbil.HP = 50;
          if (allDue) o->m_nRunTime = -1;
          mm.AddRunMon(o);
          ++woken;
        }
      }
  });
  g_DataConfig.Modify([](TGameConfig& c) {
    c.dwZenLimit = 5;
    c.dwRegenMonstersTime = 200;
  });
  std::int64_t runs = 0, cycles = 0;
  for (auto _ : state) state.SetIterationTime(TenCycles(w, runs, cycles) / 10);
  state.counters["monsters"] = w.Mon().HeldCount();
  state.counters["awake"] = w.Mon().RunCount();
  state.counters["run_per_cycle"] = cycles ? static_cast<double>(runs) / static_cast<double>(cycles) : 0;
  g_DataConfig.Modify([](TGameConfig& c) { c.dwZenLimit = 1000000; });
}
BENCHMARK(BM_MonManageRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// 5,000 awake monsters of the active, fleeing, statue and thrower families
// in clusters of 21 (each has the other 20 in view), all due each cycle:
// the time of one monster step.
void BM_FamilyMonsterStep(benchmark::State& state) {
  MonBenchWorld w;
  static constexpr int kRaces[] = {81, 82, 84, 87, 90, 91, 92, 93, 94, 96, 97, 101, 104};
  constexpr int kCluster = 21;
  constexpr int kClusters = 5000 / kCluster + 1;
  w.world.Sync([&] {
    auto table = std::make_shared<TMonsterTable>();
    int idx = 1;
    for (int race : kRaces) {
      auto d = std::make_shared<TMonInfo>();
      d->sName = "Mon" + std::to_string(race);
      d->wRace = race;
      d->nHP = 100;
      d->wWalkSpeed = 1000;
      d->wWalkStep = 10;
      d->wAttackSpeed = 1000;
      d->Idx = idx++;
      table->Add(d);
    }
    w.reg.SetMonsterList(table);
    TMonManage& mm = w.Mon();
    std::vector<TMonGenInfo*> entries;
    for (int i = 0; i < kClusters; ++i) {
      auto e = std::make_unique<TMonGenInfo>();
      const int race = kRaces[i % std::size(kRaces)];
      e->sMapName = "Big";
      e->sMonName = "Mon" + std::to_string(race);
      e->nRace = race;
      e->nCount = kCluster;
      e->nX = 20 + (i % 30) * 32;
      e->nY = 20 + (i / 30) * 32;
      e->nRange = 2;
      e->dwZenTime = 600000;
      entries.push_back(mm.addMonGen(std::move(e)));
    }
    int woken = 0;
    for (TMonGenInfo* e : entries) {
      mm.RegenMonsters(e, kCluster);
      for (TBaseObject* o : e->CertList) {
        if (woken == 5000) break;
        o->Abil().m_WAbil.HP = 50;
        o->m_nRunTime = -1;
        mm.AddRunMon(o);
        ++woken;
      }
    }
    mm.Run();  // the first cycle fills the views
  });
  g_DataConfig.Modify([](TGameConfig& c) {
    c.dwZenLimit = 5;
    c.dwRegenMonstersTime = 200;
  });
  std::int64_t runs = 0, cycles = 0;
  double total = 0;
  for (auto _ : state) {
    const double seconds = TenCycles(w, runs, cycles);
    total += seconds;
    state.SetIterationTime(seconds / 10);
  }
  state.counters["awake"] = w.Mon().RunCount();
  state.counters["us_per_step"] = runs ? total * 1e6 / static_cast<double>(runs) : 0;
  g_DataConfig.Modify([](TGameConfig& c) { c.dwZenLimit = 1000000; });
}
BENCHMARK(BM_FamilyMonsterStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// How long the monster stage keeps a ghost before freeing it (ms).
constexpr Tick kGhostKeptMs = 60000;

// A spawn fill of 50,000 monsters: the time per creation. Arg 0: on fresh
// memory (the first fill of a world: the kernel provides and zeroes every
// page); arg 1: after a first fill whose monsters were cleared and freed, so
// the creatures reuse their memory (respawns in a running world).
void BM_SpawnFill(benchmark::State& state) {
  MonBenchWorld w;
  const bool reuse = state.range(0) == 1;
  for (auto _ : state) {
    double perCreation = 0;
    w.world.Sync([&] {
      TMonManage& mm = w.Mon();
      auto fill = [&] {
        auto e = std::make_unique<TMonGenInfo>();
        e->sMapName = "Big";
        e->sMonName = "Mon";
        e->nRace = 80;
        e->nCount = 50000;
        e->dwZenTime = 60000;
        TMonGenInfo* entry = mm.addMonGen(std::move(e));
        const auto t0 = std::chrono::steady_clock::now();
        const int made = mm.RegenMonsters(entry, 50000);
        const auto t1 = std::chrono::steady_clock::now();
        perCreation = std::chrono::duration<double, std::micro>(t1 - t0).count() / (made ? made : 1);
        state.counters["made"] = made;
      };
      if (reuse) {
        fill();
        // The surplus release makes the monsters ghosts that leave through
        // the run list once they have been ghosts for sixty seconds: their
        // ghost time is put that far back so that the next cycle frees them
        // (without a delayed-free list, at once) and the second fill reuses
        // their memory.
        std::vector<TBaseObject*> made;
        for (int i = 1; i < mm.MonGenCount(); ++i)
          for (TBaseObject* o : mm.MonGenAt(i)->CertList) made.push_back(o);
        for (int i = 0; i < 1000 && mm.RunCount() < static_cast<int>(made.size()); ++i) mm.FreeSurplusMonsters();
        const Tick longAgo = GetTickCount64() - kGhostKeptMs - 1;
        for (TBaseObject* o : made)
          if (ValidCret(o) && o->m_boGhost) o->m_dwGhostTick = longAgo;
        // The entry of the first fill spawns nothing more.
        for (int i = 1; i < mm.MonGenCount(); ++i) mm.MonGenAt(i)->nCount = 0;
        mm.Run();
        state.counters["left_after_release"] = mm.HeldCount();
      }
      fill();
    });
    state.SetIterationTime(perCreation * 50000 / 1e6);
    state.counters["us_per_creation"] = perCreation;
  }
}
BENCHMARK(BM_SpawnFill)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn::bench
