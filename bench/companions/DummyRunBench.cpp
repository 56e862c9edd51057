// One world tick of 2,000 started dummy players on a 1,000 x 1,000 map:
// every dummy's run (target search, crowd check, roaming and its player
// tick), with the clock moved 100 ms a tick so that they keep roaming.
// Aim: under 10 ms a tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "companions/dummy/DummyObject.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "support/FakeClock.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

constexpr int kDummyBenchCount = 2000;
constexpr int kDummyBenchMap = 1000;
constexpr Tick kDummyBenchTickMs = 100;

void BM_DummyWorldTick(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  GameRandomize(97);
  {
    test::FakeClock clock;
    auto map = test::MakeOpenMap(kDummyBenchMap, kDummyBenchMap, "B");
    std::vector<std::unique_ptr<TDummyObject>> dummies;
    for (int i = 0; i < kDummyBenchCount; ++i) {
      auto d = std::make_unique<TDummyObject>();
      d->m_sCharName = "D" + std::to_string(i);
      d->m_sUserID = "DU" + std::to_string(i);
      d->m_PEnvir = map.get();
      d->m_nCurrX = 50 + (i % 45) * 20;
      d->m_nCurrY = 50 + (i / 45) * 20;
      map->AddToMap(d->m_nCurrX, d->m_nCurrY, OS_MOVINGOBJECT, d.get(), 0);
      d->Abil().m_Abil.Level = d->Abil().m_WAbil.Level = 20;
      d->Abil().m_WAbil.HP = d->Abil().m_WAbil.MaxHP = 100;
      d->m_nViewRange = 8;
      d->m_boStart = true;
      dummies.push_back(std::move(d));
    }
    for (auto _ : state) {
      clock.Advance(kDummyBenchTickMs);
      for (auto& d : dummies) d->Run();
    }
    for (auto& d : dummies) map->DeleteFromMap(d->m_nCurrX, d->m_nCurrY, OS_MOVINGOBJECT, d.get());
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_DummyWorldTick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
