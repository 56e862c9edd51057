// The hero's own pick-up choice with 500 ground items in its master's view
// (only the last one of the list on the pick-up list: the whole list is
// walked). Aim: under 10 us a call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "companions/hero/HeroObject.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/MapTestKit.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

constexpr int kHeroPickBenchItems = 500;

void BM_HeroMonPickItem(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  TLockedStringList* saved = g_HeroPickItemsList;
  TLockedStringList pick;
  pick.Add("Wanted");
  g_HeroPickItemsList = &pick;
  {
    auto map = test::MakeOpenMap(100, 100, "B");
    auto master = std::make_unique<TPlayObject>();
    master->m_sUserID = "U_M";
    master->m_PEnvir = map.get();
    master->m_nCurrX = master->m_nCurrY = 50;
    master->m_nViewRange = 12;
    map->AddToMap(50, 50, OS_MOVINGOBJECT, master.get(), 0);
    auto hero = std::make_unique<THeroObject>();
    hero->m_PEnvir = map.get();
    hero->m_nCurrX = 50;
    hero->m_nCurrY = 51;
    map->AddToMap(50, 51, OS_MOVINGOBJECT, hero.get(), 0);
    hero->m_Master = master.get();
    master->m_HeroObject = hero.get();
    // 500 items over the 25 x 25 cells in view, the wanted one last in list order.
    int placed = 0;
    for (int x = 38; x <= 62 && placed < kHeroPickBenchItems; ++x)
      for (int y = 38; y <= 62 && placed < kHeroPickBenchItems; ++y) {
        auto item = std::make_unique<TCellItem>();
        item->nID = ++placed;
        item->Name = placed == kHeroPickBenchItems ? "Wanted" : "Rock";
        item->Count = 1;
        if (map->AddToMap(x, y, OS_ITEMOBJECT, item.get(), 0) == item.get()) item.release();
      }
    for (auto _ : state) benchmark::DoNotOptimize(hero->MonPickItem());
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
    master->m_HeroObject = nullptr;
    hero->m_Master = nullptr;
  }
  g_HeroPickItemsList = saved;
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_HeroMonPickItem)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
