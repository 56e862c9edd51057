// One hero's run beside its master with 100 creatures in view: the target
// checks, the search (once a second), following and the player run.
// Aim: under 10 us a run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/MyAbil.h"
#include "world/MapTestKit.h"
#include "world/creature/AnimalObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

// Times Run of a plain hero whose master stands on the next cell, with a hundred monsters entered
// in the hero's visible list by hand. Before each run the loop puts the search tick and the target
// back, so every iteration starts from the same search state. The creatures belong to the inner
// block and are gone before the liveness hooks and identifiers are removed.
constexpr int kHeroBenchActors = 100;

void BM_HeroRun(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  {
    auto map = test::MakeOpenMap(100, 100, "B");
    auto master = std::make_unique<TPlayObject>();
    master->m_sUserID = "U_M";
    master->m_PEnvir = map.get();
    master->m_nCurrX = master->m_nCurrY = 50;
    map->AddToMap(50, 50, OS_MOVINGOBJECT, master.get(), 0);
    auto hero = std::make_unique<THeroObject>();
    hero->m_PEnvir = map.get();
    hero->m_nCurrX = 50;
    hero->m_nCurrY = 51;
    map->AddToMap(50, 51, OS_MOVINGOBJECT, hero.get(), 0);
    hero->m_Master = master.get();
    hero->m_boRunReady = true;
    hero->CalcSpeed();
    master->m_HeroObject = hero.get();
    std::vector<std::unique_ptr<TAnimalObject>> mobs;
    for (int i = 0; i < kHeroBenchActors; ++i) {
      auto m = std::make_unique<TAnimalObject>(0);
      m->m_nType = CRET_MON;
      m->m_PEnvir = map.get();
      // Five rows of twenty: i = 0 stands at (40, 40) and i = 99 at (59, 44), so all rows lie 7 to
      // 11 cells from the hero's starting row 51.
      m->m_nCurrX = 40 + i % 20;
      m->m_nCurrY = 40 + i / 20;
      m->uAbil->m_WAbil.HP = m->uAbil->m_WAbil.MaxHP = 10;
      map->AddToMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get(), 0);
      hero->m_VisibleActors.Add(m->m_sUserID, m.get());
      mobs.push_back(std::move(m));
    }
    for (auto _ : state) {
      hero->m_dwSearchEnemyTick = 0;  // the search over all 100 on every run: the worst case
      // A target found by the previous run would otherwise carry over into this one.
      hero->setm_TargetCret(nullptr);
      hero->Run();
    }
    state.counters["us_per_run"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
    // The hero is destroyed before the master, so the links are cut while both still exist.
    master->m_HeroObject = nullptr;
    hero->m_Master = nullptr;
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_HeroRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
