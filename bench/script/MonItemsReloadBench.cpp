// The game master's drop-list reload (RELOADMONITEMS, table group 3) over
// 3,000 monsters with a drop file each, while a world thread runs a map:
// the reload time and the longest world tick meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/XlsSheet.h"
#include "monsters/MonsterSubsystems.h"
#include "script/loaders/FrmDB.h"
#include "support/MapFiles.h"
#include "world/creature/BaseObject.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {
namespace {

constexpr int kRlBenchMonsters = 3000;

// Writes the map, the monster sheet and the drop files that the loader reads, and makes this
// folder the program directory for as long as the object lives.
struct TRlBenchDir {
  TRlBenchDir() {
    root = std::filesystem::temp_directory_path() /
           ("quarn_monitems_bench_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    const auto envir = root / "Envir";
    std::filesystem::create_directories(envir / "Data");
    std::filesystem::create_directories(envir / "MonItems");
    std::filesystem::create_directories(root / "Map");
    SetProgramDir(root);
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
    // The stream is a temporary, so the file is flushed and closed at the end of the statement.
    std::ofstream(root / "Map" / "r0.map", std::ios::binary) << test::MapFileBytes(test::OpenMapRows(60, 60));
    std::ofstream(envir / "Mapinfo.txt", std::ios::binary) << "[r0 Reload0]\r\n";
    TXlsSheet mons("Sheet1");
    mons.PutText(0, 0, "//IDX");
    for (int r = 1; r <= kRlBenchMonsters; ++r) {
      const std::string name = "RlMon" + std::to_string(r);
      mons.PutNumber(r, 0, r);
      mons.PutText(r, 1, name);
      mons.PutNumber(r, 2, 80);
      mons.PutNumber(r, 12, 600);
      // The drop file carries the monster's own name, as in RlMon1.txt for the row of RlMon1; the
      // contents are the same for all of them.
      std::ofstream(envir / "MonItems" / (name + ".txt"), std::ios::binary)
          << "; drops\r\n#CHILD 1/10 RANDOM\r\n(\r\n1/5 Sword\r\n1/5 Armour\r\n1/10 Pill 3\r\n)\r\n1/1 Gold 100\r\n";
    }
    std::string err;
    WriteXlsFile((envir / "Data" / "cfg_monster.xls").string(), {&mons}, err);
  }
  ~TRlBenchDir() {
    SetProgramDir({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
};

// Collects the longest tick and the number of ticks. The world threads write while the benchmark
// runs on its own thread, hence the atomics.
class TRlTickWatch final : public ITickWatch {
 public:
  void TickDone(std::int64_t ns) override {
    std::int64_t cur = maxNs.load();
    // Raises the maximum without a lock. When another thread got in first, the failed exchange
    // loads its value into cur and the test runs again: with 9 to store over 5, finding 12 there
    // ends the loop and keeps 12.
    while (ns > cur && !maxNs.compare_exchange_weak(cur, ns)) {
    }
    ticks.fetch_add(1);
  }
  std::atomic<std::int64_t> maxNs{0};
  std::atomic<std::int64_t> ticks{0};
};

void BM_ReloadMonItemsWhileAWorldThreadRuns(benchmark::State& state) {
  TRlBenchDir dir;
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  CreateDelayFreeList();
  TEngineRegistries reg;
  // Asks for the registries through a lambda, so reg has to outlive sub; the order of declaration
  // sees to that.
  TMonsterSubsystems sub{[&reg] { return &reg; }};
  SetWorldSubsystems(&sub);
  auto threads = std::make_unique<TEnvirThreadList>();
  auto maps = std::make_unique<TMapManager>();
  maps->SetProgramDir(dir.root);
  maps->SetThreadList(threads.get());
  SetEnvirMapManager(maps.get());
  TFrmDB db{TFrmDBLinks{}};
  // Set before the first load, so that the loader has the registries to fill.
  db.SetMagicRegistries([&reg] { return &reg; });
  // The map comes first: without it the thread list would have nothing to run during the reload.
  db.LoadMapInfo();
  // The first load is outside the measured loop. It gives the reload all 3,000 monsters to work
  // on, and a smaller count would make the figures meaningless.
  if (db.RunLoad(TLoadId::LoadMonsterDB) != kRlBenchMonsters) state.SkipWithError("monsters not loaded");
  TRlTickWatch watch;
  // The world threads tick while the reload runs (on this thread, as on
  // the main loop).
  boStartReady = true;
  // The watch is attached only now, so ticks during the first load are not counted.
  for (TEnvirThread* t : threads->List()) t->SetTickWatch(&watch);
  for (auto _ : state) db.ReloadExcle(3);
  // Detached before the figures are read and before watch, a local, is destroyed.
  for (TEnvirThread* t : threads->List()) t->SetTickWatch(nullptr);
  boStartReady = false;
  // Nanoseconds to milliseconds: 2,500,000 becomes 2.5. The value is the longest tick over all the
  // passes, not an average.
  state.counters["max_world_tick_ms"] = static_cast<double>(watch.maxNs.load()) / 1e6;
  state.counters["world_ticks"] = static_cast<double>(watch.ticks.load());
  // The threads must stand still before the maps, the delayed frees and the subsystems are taken
  // away beneath them.
  threads->StopAll();
  SetEnvirMapManager(nullptr);
  maps.reset();
  DestroyDelayFreeList();
  SetWorldSubsystems(nullptr);
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_ReloadMonItemsWhileAWorldThreadRuns)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quarn
