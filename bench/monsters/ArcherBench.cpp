// The archers' target scan: 50 town archers, each with 5,000 creatures in
// view (none of them a proper target, so every one is looked at), all due
// each cycle: the time of one cycle of the 50 archer steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "MonBenchThread.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/CastleMons.h"
#include "support/MapFiles.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn::bench {
namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

constexpr int kArchers = 50;
constexpr int kInView = 5000;

void BM_ArcherScan(benchmark::State& state) {
  GameRandomize(7);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  MonBenchThread world(5);
  std::unique_ptr<TEnvirnoment> map;
  std::vector<std::unique_ptr<TBaseObject>> crowd;
  std::vector<std::unique_ptr<TArcherPolice>> archers;
  world.Sync([&] {
    TMapFileData data;
    std::string err;
    ParseMapFile(test::MapFileBytes(test::OpenMapRows(200, 200)), data, err);
    map = std::make_unique<TEnvirnoment>();
    map->sMapName = "Town";
    map->LoadCells(data);
    map->m_ehr = &world;
    for (int i = 0; i < kInView; ++i) {
      auto c = std::make_unique<TAnimalObject>();
      c->m_nType = CRET_PLAYER;
      c->m_wRaceServer = 0;
      c->m_PEnvir = map.get();
      c->m_nCurrX = 50 + i % 100;
      c->m_nCurrY = 50 + i / 100;
      c->Abil().m_WAbil.HP = c->Abil().m_WAbil.MaxHP = 100;
      crowd.push_back(std::move(c));
    }
    for (int a = 0; a < kArchers; ++a) {
      auto ar = std::make_unique<TArcherPolice>();
      ar->m_PEnvir = map.get();
      ar->m_nCurrX = 60 + a;
      ar->m_nCurrY = 60;
      ar->Abil().m_WAbil.HP = ar->Abil().m_WAbil.MaxHP = 1000;
      ar->m_nWalkSpeed = 0;
      ar->m_nNextHitTime = 1000;
      ar->m_nDirection = -1;  // no turning: only the scan
      for (auto& c : crowd) ar->m_VisibleActors.AddOrSetValue(c->m_sUserID, c.get());
      archers.push_back(std::move(ar));
    }
  });
  // The world thread's own CPU time too: on a loaded machine the wall time
  // also holds the time the thread waited for a core.
  double cpuSeconds = 0;
  std::int64_t cycles = 0;
  for (auto _ : state) {
    double seconds = 0;
    world.Sync([&] {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = ThreadCpuSeconds();
      for (auto& a : archers) a->Run();
      cpuSeconds += ThreadCpuSeconds() - c0;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    ++cycles;
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_ms_per_cycle"] = cycles ? cpuSeconds * 1000 / static_cast<double>(cycles) : 0;
  std::int64_t scanning = 0;
  world.Sync([&] {
    for (auto& a : archers) scanning += !a->m_boDeath && a->m_VisibleActors.Count() == kInView;
  });
  state.counters["archers"] = static_cast<double>(scanning);
  state.counters["in_view"] = kInView;
  world.Sync([&] {
    archers.clear();
    crowd.clear();
    map.reset();
  });
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_ArcherScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
}  // namespace quarn::bench
