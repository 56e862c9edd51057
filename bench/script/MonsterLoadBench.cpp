// The monster tables at the scale of a large world: 5,000 monsters, each
// with a drop file (one include among its lines), and 20,000 spawn rows on
// 50 maps, loaded as the start loads them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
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

constexpr int kBenchMonsters = 5000;
constexpr int kBenchSpawnRows = 20000;
constexpr int kBenchSpawnMaps = 50;

// Lays out the program folder for the monster and spawn loads. The sheets, the map list and the
// drop files refer to each other by name, so a changed name pattern has to be changed in all of
// them.
struct TMonBenchDir {
  TMonBenchDir() {
    root = std::filesystem::temp_directory_path() /
           ("quarn_monster_bench_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    const auto envir = root / "Envir";
    std::filesystem::create_directories(envir / "Data");
    std::filesystem::create_directories(envir / "MonItems");
    std::filesystem::create_directories(envir / "QuestDiary");
    std::filesystem::create_directories(root / "Map");
    SetProgramDir(root);
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
    const std::string map = test::MapFileBytes(test::OpenMapRows(60, 60));
    std::ofstream list(envir / "Mapinfo.txt", std::ios::binary);
    for (int i = 0; i < kBenchSpawnMaps; ++i) {
      std::ofstream(root / "Map" / ("m" + std::to_string(i) + ".map"), std::ios::binary) << map;
      list << "[m" << i << " Map" << i << "]\r\n";
    }
    // One shared block that every drop file below pulls in through its #CALL line, so the include
    // is resolved once for each monster.
    std::ofstream(envir / "QuestDiary" / "Drops.txt", std::ios::binary)
        << "[@Common]\r\n{\r\n1/100 Pill\r\n1/200 Sword\r\n1/1 Gold 20\r\n}\r\n";
    TXlsSheet mons("Sheet1");
    mons.PutText(0, 0, "//IDX");
    for (int r = 1; r <= kBenchMonsters; ++r) {
      const std::string name = "Mon" + std::to_string(r);
      mons.PutNumber(r, 0, r);
      mons.PutText(r, 1, name);
      mons.PutNumber(r, 2, 80);
      // Varies from 0 to 59 over the rows.
      mons.PutNumber(r, 5, r % 60);
      mons.PutText(r, 9, "0#0#10-20|0#3#5|0#99#7");
      mons.PutNumber(r, 12, 600);
      mons.PutText(r, 17, "250#60#180");
      mons.PutText(r, 18, "5#100");
      mons.PutNumber(r, 34, 100 + r);
      std::ofstream(envir / "MonItems" / (name + ".txt"), std::ios::binary)
          << "; drops\r\n#CHILD 1/10 RANDOM\r\n(\r\n1/5 Sword\r\n1/5 Armour\r\n1/10 Pill 3\r\n)\r\n"
          << "#CALL [Drops.txt] @Common\r\n1/1 Gold 100\r\n";
    }
    TXlsSheet gens("Sheet1");
    gens.PutText(0, 0, "//map");
    for (int r = 1; r <= kBenchSpawnRows; ++r) {
      // Deals the 20,000 rows out evenly, 400 to each map; row 50 goes to m0 and row 51 to m1.
      gens.PutText(r, 0, "m" + std::to_string(r % kBenchSpawnMaps));
      // Both coordinates stay inside the 60 x 60 maps: x runs from 5 to 54 and y from 5 to 44. The
      // rows of m7, for example, fall on x 12 with y 12, 22, 32 or 42.
      gens.PutNumber(r, 1, r % 50 + 5);
      gens.PutNumber(r, 2, r % 40 + 5);
      // Adding 1 skips the missing Mon0: row 4,999 names Mon5000 and row 5,000 names Mon1. Each
      // monster is named by four rows.
      gens.PutText(r, 3, "Mon" + std::to_string(r % kBenchMonsters + 1));
      gens.PutNumber(r, 4, 3);
      gens.PutNumber(r, 5, 2);
      gens.PutNumber(r, 6, 60);
      // Alternates between 1 on odd rows and 0 on even ones.
      gens.PutNumber(r, 10, r % 2);
    }
    std::string err;
    // The map list stream is still open here; it is flushed and closed when the constructor
    // returns, which is before a loader can read the file.
    WriteXlsFile((envir / "Data" / "cfg_monster.xls").string(), {&mons}, err);
    WriteXlsFile((envir / "Data" / "cfg_mongen.xls").string(), {&gens}, err);
  }
  ~TMonBenchDir() {
    // The global path is reset before the folder it points to disappears.
    SetProgramDir({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
};

struct TMonBenchWorld {
  TMonBenchWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    CreateDelayFreeList();
    SetWorldSubsystems(&sub);
  }
  ~TMonBenchWorld() {
    // Runs in this order so that objects freed late still find the subsystems and the liveness
    // registry.
    DestroyDelayFreeList();
    SetWorldSubsystems(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  // Must stay above sub, whose lambda hands out its address; members are destroyed in reverse
  // order, so sub goes first.
  TEngineRegistries reg;
  TMonsterSubsystems sub{[this] { return &reg; }};
};

// The monster sheet with every drop file, then the spawn sheet.
void BM_LoadMonstersDropsAndSpawns(benchmark::State& state) {
  TMonBenchDir dir;
  TMonBenchWorld world;
  for (auto _ : state) {
    state.PauseTiming();
    auto threads = std::make_unique<TEnvirThreadList>();
    auto maps = std::make_unique<TMapManager>();
    maps->SetProgramDir(dir.root);
    maps->SetThreadList(threads.get());
    // The map manager is reached through a global, so it is set before the loads and cleared
    // before the manager is destroyed.
    SetEnvirMapManager(maps.get());
    TFrmDB db{TFrmDBLinks{}};
    db.SetMagicRegistries([&world] { return &world.reg; });
    // The spawn rows name their maps, so the maps are loaded beforehand, outside the measured
    // time.
    db.LoadMapInfo();
    state.ResumeTiming();
    // Monsters come before spawns, because the spawn rows refer to monsters by name.
    const int mons = db.RunLoad(TLoadId::LoadMonsterDB);
    const int gens = db.RunLoad(TLoadId::LoadMonGen);
    state.PauseTiming();
    // The monster count must match exactly, while for the spawns only a negative result counts as
    // a failure.
    if (mons != kBenchMonsters || gens < 0) state.SkipWithError("not all loaded");
    threads->StopAll();
    SetEnvirMapManager(nullptr);
    maps.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadMonstersDropsAndSpawns)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quarn
