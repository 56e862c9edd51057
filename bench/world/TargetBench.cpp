// Target choice of 5,000 awake monsters with 30 creatures in view each,
// and the description record of a creature.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchWorld.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

using bench::BenchWorld;

struct TargetPopulation {
  static constexpr int kMonsters = 5000;
  static constexpr int kInView = 30;
  TargetPopulation() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    map.m_ehr = &world;
    auto make = [&](int i, int type) {
      auto c = std::make_unique<TAnimalObject>();
      c->m_nType = type;
      c->m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
      c->m_PEnvir = &map;
      c->m_nCurrX = i % 200;
      c->m_nCurrY = (i / 200) % 200;
      c->m_nViewRange = 12;
      c->m_sCharName = "Mon" + std::to_string(i);
      c->Abil().m_WAbil.MaxHP = c->Abil().m_WAbil.HP = 100;
      return c;
    };
    for (int i = 0; i < kInView * 4; ++i) others.push_back(make(i, i % 3 == 0 ? CRET_PLAYER : CRET_MON));
    for (int i = 0; i < kMonsters; ++i) {
      mons.push_back(make(i, CRET_MON));
      TAnimalObject* m = mons.back().get();
      // Viewers a few cells away so no scan ends early on a neighbour.
      for (int k = 0; k < kInView; ++k) {
        TAnimalObject* o = others[static_cast<std::size_t>((i + k) % others.size())].get();
        m->m_VisibleActors.Add(o->m_sUserID, o);
      }
      m->m_nCurrX = 1000;  // everyone in view is far enough to keep scanning
      m->m_nViewRange = 2000;
    }
  }
  ~TargetPopulation() {
    mons.clear();
    others.clear();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  BenchWorld world;
  TEnvirnoment map;
  std::vector<std::unique_ptr<TAnimalObject>> others;
  std::vector<std::unique_ptr<TAnimalObject>> mons;
};

TargetPopulation& TargetPop() {
  static TargetPopulation p;
  return p;
}

// One pass: every monster chooses its target. Target: under 2 ms.
// The pass is timed on the world thread: a task handed to the world thread
// waits for its idle tick (the pool's sleep time), which is no part of the
// pass.
void BM_SearchTargetPass(benchmark::State& state) {
  TargetPopulation& p = TargetPop();
  for (auto _ : state) {
    double secs = 0;
    p.world.Sync([&] {
      const auto t0 = std::chrono::steady_clock::now();
      for (auto& m : p.mons) m->SearchTarget();
      secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    state.SetIterationTime(secs);
  }
  state.SetItemsProcessed(state.iterations() * TargetPopulation::kMonsters);
}
BENCHMARK(BM_SearchTargetPass)->Unit(benchmark::kMillisecond)->UseManualTime();

// One description record. Target: under 2 microseconds.
void BM_GetCharDesc(benchmark::State& state) {
  TargetPopulation& p = TargetPop();
  TAnimalObject* m = p.mons.front().get();
  TAnimalObject* viewer = p.others.front().get();
  m->m_Master = viewer;
  for (auto _ : state) {
    std::string rec = m->GetCharDesc(0, viewer, true);
    benchmark::DoNotOptimize(rec);
  }
  m->m_Master = nullptr;
}
BENCHMARK(BM_GetCharDesc);

}  // namespace
}  // namespace quarn
