// Walking on one world thread: 20,000 monsters and 2,000 players stepping
// back and forth on a 1,000 x 1,000 map, beside a town block of 300
// players; every step refreshes the walker's view and announces it.
#include <benchmark/benchmark.h>

#include <ctime>
#include <future>
#include <memory>
#include <vector>

#include "BenchWorld.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "engine/MsgManage.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapFile.h"

namespace quarn {
namespace {

using bench::BenchWorld;

struct WalkPopulation {
  static constexpr int kMonsters = 20000, kPlayers = 2000, kTown = 300;
  static constexpr int kSide = 1000;
  WalkPopulation() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    std::vector<std::uint8_t> flags(size_t(kSide) * kSide, 1);
    TMapFileData d;
    std::string err;
    ParseMapFile(BuildMapFile(kSide, kSide, 0, flags), d, err);
    map.sMapName = "bench";
    map.LoadCells(d);
    TEnvirnoment::DoSetViewRangeParam();
    map.m_ehr = &world;
    world.Sync([&] {
      // Walkers on a lattice with about 30 others in each view square.
      int i = 0;
      auto add = [&](int type, int x, int y, bool walker) {
        auto c = std::make_unique<TAnimalObject>();
        c->m_nType = type;
        c->m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
        c->m_PEnvir = &map;
        c->m_nCurrX = x;
        c->m_nCurrY = y;
        if (type == CRET_PLAYER) c->Msg().m_nSocket = 1;
        map.AddToMap(x, y, OS_MOVINGOBJECT, c.get());
        c->SearchViewRangeNew();
        (walker ? walkers : town).push_back(std::move(c));
      };
      const int total = kMonsters + kPlayers;
      for (int x = 2; i < total; x += 4)
        for (int y = 2; y < kSide - 2 && i < total; y += 3, ++i) add(i % 11 == 0 ? CRET_PLAYER : CRET_MON, x, y, true);
      for (int k = 0; k < kTown; ++k) add(CRET_PLAYER, kSide - 40 + k % 20, kSide - 40 + k / 20, false);
    });
  }
  ~WalkPopulation() {
    walkers.clear();
    town.clear();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  BenchWorld world;
  TEnvirnoment map;
  std::vector<std::unique_ptr<TAnimalObject>> walkers, town;
  int phase = 0;
};

WalkPopulation& Walk() {
  static WalkPopulation p;
  return p;
}

void BM_WalkSteps(benchmark::State& state) {
  WalkPopulation& p = Walk();
  std::int64_t steps = 0, seen = 0;
  double cpu = 0;
  for (auto _ : state) {
    p.world.Sync([&] {
      timespec a{}, b{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
      // Two steps right, two steps left: the walkers cross grid borders.
      const std::uint8_t dir = (p.phase / 2) % 2 == 0 ? DR_RIGHT : DR_LEFT;
      for (auto& c : p.walkers) {
        if (c->WalkTo(dir, false)) ++steps;
        c->SearchViewRangeNew();
      }
      ++p.phase;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
      cpu += static_cast<double>(b.tv_sec - a.tv_sec) * 1e9 + static_cast<double>(b.tv_nsec - a.tv_nsec);
    });
  }
  p.world.Sync([&] {
    for (auto& c : p.walkers) seen += c->VisibleCount();
  });
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  // Steps per second of the world thread's own CPU time (the machine may be shared).
  state.counters["steps_per_cpu_s"] = cpu > 0 ? static_cast<double>(steps) * 1e9 / cpu : 0;
  state.counters["in_view_avg"] = static_cast<double>(seen) / static_cast<double>(p.walkers.size());
}
BENCHMARK(BM_WalkSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace quarn
