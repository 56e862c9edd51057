// The idle tick of a large population: 50,000 creatures at full health,
// alone, with empty queues, ticked on their world thread.
#include <benchmark/benchmark.h>

#include <ctime>
#include <future>
#include <memory>
#include <vector>

#include "ThreadCpu.h"
#include "BenchWorld.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"

namespace quarn {
namespace {

using bench::BenchWorld;

struct Population {
  static constexpr int kCount = 50000;
  Population() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    map.m_ehr = &world;
    for (int i = 0; i < kCount; ++i) {
      auto c = std::make_unique<TAnimalObject>();
      c->m_nType = CRET_MON;
      c->m_wRaceServer = 50;
      c->m_PEnvir = &map;
      c->Abil().m_WAbil.MaxHP = c->Abil().m_WAbil.HP = 100;
      mons.push_back(std::move(c));
    }
  }
  ~Population() {
    mons.clear();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  BenchWorld world;
  TEnvirnoment map;
  std::vector<std::unique_ptr<TAnimalObject>> mons;
};

Population& Pop() {
  static Population p;
  return p;
}

// CPU time of the calling thread: on a shared machine the wall clock also
// counts the time other processes hold the core.
using bench::ThreadCpuNs;

void BM_CreatureIdleRun(benchmark::State& state) {
  Population& p = Pop();
  double cpu = 0;
  for (auto _ : state) {
    p.world.Sync([&] {
      const double t0 = ThreadCpuNs();
      for (auto& m : p.mons) m->Run();
      cpu += ThreadCpuNs() - t0;
    });
  }
  state.counters["cpu_ns_per_creature"] =
      cpu / static_cast<double>(state.iterations()) / static_cast<double>(Population::kCount);
  state.SetItemsProcessed(state.iterations() * Population::kCount);
  state.counters["ns_per_creature"] = benchmark::Counter(
      static_cast<double>(Population::kCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["object_bytes"] = sizeof(TAnimalObject);
  // Where the fields an idle tick reads end: the cell fields, the owned
  // parts with the queue and task list kept inside, and the run fields.
  TAnimalObject* c = p.mons.front().get();
  const auto* base = reinterpret_cast<const char*>(c);
  const auto* run = reinterpret_cast<const char*>(static_cast<TCretRunFields*>(c));
  state.counters["tick_fields_end_bytes"] = static_cast<double>(run - base + sizeof(TCretRunFields));
}
BENCHMARK(BM_CreatureIdleRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreatureGetCanRun(benchmark::State& state) {
  Population& p = Pop();
  for (auto _ : state) {
    int n = 0;
    p.world.Sync([&] {
      for (auto& m : p.mons) n += m->GetCanRun();
    });
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * Population::kCount);
}
BENCHMARK(BM_CreatureGetCanRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn
