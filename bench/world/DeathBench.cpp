// Monster deaths: 10,000 monsters, each with five bag items and gold, die on
// a 300 x 300 map where 400 players stand among them; each death scatters
// its bag and gold onto the ground (cells, view grids). Target: under
// 100 us per death.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "ThreadCpu.h"
#include "BenchWorld.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "support/MapFiles.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn {
namespace {

using bench::BenchWorld;

constexpr int kDeathSide = 300;
constexpr int kDeaths = 10000;
constexpr int kDeathPlayers = 400;

// Item look-up for the deaths, with the other services reduced to nothing: no drop limit and no
// rolled drops, so what a monster scatters comes from its own bag and gold.
class BenchItems final : public ICreatureDeathWorld {
 public:
  bool GetStdItem(std::int32_t w, TDropStdItem& out) override {
    // Accepts 1 to 6 only. Index 1 is the gold entry, and 2 to 6 are the bag items given out
    // below, named "Item2" to "Item6".
    if (w < 1 || w > 6) return false;
    out.nIdx = w;
    out.Name = w == 1 ? "金币" : "Item" + std::to_string(w);
    out.StdMode = 5;
    out.Looks = static_cast<std::uint32_t>(w);
    return true;
  }
  TDropLimitAnswer TakeDropLimit(const std::string&) override { return TDropLimitAnswer::NoLimit; }
  void RollMonsterDrops(TDropMonster&, IDropKiller*) override {}
  void MonGenDeath(TBaseObject*) override {}
};

using bench::ThreadCpuNs;

void BM_MonsterDeath(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  BenchItems items;
  SetCreatureDeathWorld(&items);
  GameRandomize(1);
  double cpu = 0;
  std::int64_t deaths = 0;
  for (auto _ : state) {
    // Building the map and its population costs far more than should count, so it stays outside
    // the timed part.
    state.PauseTiming();
    BenchWorld world;
    auto map = std::make_unique<TEnvirnoment>();
    {
      TMapFileData d;
      std::string err;
      ParseMapFile(test::MapFileBytes(test::OpenMapRows(kDeathSide, kDeathSide)), d, err);
      map->sMapName = "B";
      map->LoadCells(d);
    }
    map->m_ehr = &world;
    std::vector<std::unique_ptr<TAnimalObject>> players, mons;
    // The position is stored in the creature as well as in the map's cell; the clean-up below
    // reads it back to find the cell to remove the creature from.
    auto place = [&](TAnimalObject& c, int x, int y) {
      c.m_PEnvir = map.get();
      c.m_sMapName = "B";
      c.m_nCurrX = x;
      c.m_nCurrY = y;
      c.Abil().m_WAbil.MaxHP = c.Abil().m_WAbil.HP = 100;
      map->AddToMap(x, y, OS_MOVINGOBJECT, &c);
    };
    for (int i = 0; i < kDeathPlayers; ++i) {
      players.push_back(std::make_unique<TAnimalObject>());
      players.back()->m_nType = CRET_PLAYER;
      players.back()->m_wRaceServer = 0;
      // A 20 x 20 lattice with 15 cells between players: i = 25 stands at (76, 16), and the last
      // one at (286, 286), still inside the map.
      place(*players.back(), 1 + (i % 20) * 15, 1 + (i / 20) * 15);
    }
    for (int i = 0; i < kDeaths; ++i) {
      mons.push_back(std::make_unique<TAnimalObject>());
      TAnimalObject& m = *mons.back();
      m.m_nType = CRET_MON;
      m.m_wRaceServer = 50;
      // A 100 x 100 lattice with 3 cells between monsters: i = 9999 stands at (298, 298). A larger
      // kDeaths would run off the 300-cell side.
      place(m, 1 + (i % 100) * 3, 1 + (i / 100) * 3);
      // Five items with the indexes 2 to 6, all known to BenchItems; index 1 is left out because
      // it stands for gold.
      for (int k = 2; k <= 6; ++k) {
        auto u = std::make_unique<TUserItem>();
        u->SetwIndex(k);
        m.Owned().m_ItemList.push_back(std::move(u));
      }
      m.m_nGold = 500;
    }
    state.ResumeTiming();
    world.Sync([&] {
      // Both clock reads have to be inside the task: ThreadCpuNs measures the thread that calls
      // it, and the deaths run on the worker, not on the benchmark's thread.
      const double t0 = ThreadCpuNs();
      for (auto& m : mons) m->Die();
      cpu += ThreadCpuNs() - t0;
    });
    deaths += kDeaths;
    state.PauseTiming();
    // The cells were given plain pointers, so every creature leaves the map before its owner frees
    // it. Sync has returned by now, so the death task is no longer running.
    for (auto& m : mons) map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
    for (auto& p : players) map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
    mons.clear();
    players.clear();
    map.reset();
    state.ResumeTiming();
  }
  // Nanoseconds to microseconds, then per death over all iterations: 1.5e9 ns for 30,000 deaths
  // give 50.
  state.counters["cpu_us_per_death"] = cpu / 1000.0 / static_cast<double>(deaths);
  // The registered pointer refers to a local object, so it is cleared before that object goes out
  // of scope.
  SetCreatureDeathWorld(nullptr);
  RemoveCreatureLiveness();
  FreeObjIdents();
}
// The count is fixed because each iteration builds a new map with 10,000 monsters, which automatic
// repetition would make very slow.
BENCHMARK(BM_MonsterDeath)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quarn
