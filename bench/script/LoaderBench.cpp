// The map list and merchant loaders at the scale of a large world: 2,000
// maps with 500 merchants loaded, and 500 merchants of 200 goods each saved.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/XlsSheet.h"
#include "monsters/MonsterSubsystems.h"
#include "monsters/npc/NormNpc.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/MerchantStateFiles.h"
#include "support/MapFiles.h"
#include "world/creature/BaseObject.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {
namespace {

constexpr int kMaps = 2000;
constexpr int kMerchants = 500;
constexpr int kGoods = 200;

// Builds a whole program folder and points the global program directory at it. The object must
// therefore be created before a loader or a save runs, and stay alive until the last one is done.
struct TLoaderBenchDir {
  TLoaderBenchDir() {
    // The object's address tells apart folders of objects that are alive at the same time in one
    // process.
    root = std::filesystem::temp_directory_path() /
           ("quarn_loader_bench_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(root / "Envir" / "Data");
    std::filesystem::create_directories(root / "Map");
    SetProgramDir(root);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sEnvirDir = ".\\Envir\\";
      c.boNPCSaveGoods = false;
    });
    // The bytes of one open 30 x 30 map are made once and written under every map name.
    const std::string map = test::MapFileBytes(test::OpenMapRows(30, 30));
    std::ofstream list(root / "Envir" / "Mapinfo.txt", std::ios::binary);
    for (int i = 0; i < kMaps; ++i) {
      std::ofstream(root / "Map" / ("m" + std::to_string(i) + ".map"), std::ios::binary) << map;
      list << "[m" << i << " Map" << i << "] SAFE FIGHT3(1) MUSIC(3) NORECALL\r\n";
      // Joins each map to the one before it, as in "m1 5,5 -> m0 6,6"; m0 has no predecessor and
      // gets no such line. A line's target is thus already listed above it.
      if (i > 0) list << "m" << i << " 5,5 -> m" << (i - 1) << " 6,6\r\n";
    }
    TXlsSheet s("Sheet1");
    s.PutText(0, 0, "//Idx");
    // Row 0 holds the heading, so data rows count from 1 and the row number doubles as the index.
    for (int r = 1; r <= kMerchants; ++r) {
      s.PutNumber(r, 0, r);
      s.PutText(r, 1, "Shop" + std::to_string(r));
      // With 500 merchants and 2,000 maps the remainder is r itself, so the merchants stand on m1
      // to m500, one on each.
      s.PutText(r, 2, "m" + std::to_string(r % kMaps));
      s.PutNumber(r, 3, 10);
      s.PutNumber(r, 4, 10);
      s.PutText(r, 5, "Seller" + std::to_string(r));
      s.PutNumber(r, 7, 1);
      s.PutNumber(r, 14, 1);
    }
    std::string err;
    WriteXlsFile((root / "Envir" / "Data" / "cfg_npclist.xls").string(), {&s}, err);
  }
  ~TLoaderBenchDir() {
    SetProgramDir({});
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
};

// Sets up the process-wide state that creatures need and takes it down again. Only one may exist
// at a time, because the constructor and destructor set and clear the same globals.
struct TLoaderBenchWorld {
  TLoaderBenchWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    CreateDelayFreeList();
    SetWorldSubsystems(&sub);
  }
  ~TLoaderBenchWorld() {
    // The delayed frees are dropped while the subsystems and the liveness registry are still in
    // place, in case a destructor run from here looks at them.
    DestroyDelayFreeList();
    SetWorldSubsystems(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  TEngineRegistries reg;
  // The lambda reads reg through this, so the object must not be moved. reg is declared first and
  // is therefore destroyed after sub.
  TMonsterSubsystems sub{[this] { return &reg; }};
};

void BM_LoadMapsAndMerchants(benchmark::State& state) {
  // The folder is declared before the world, so the world is gone before the files are deleted.
  TLoaderBenchDir dir;
  TLoaderBenchWorld world;
  for (auto _ : state) {
    // Thread list, map manager and loader are new in each pass, and building them stays out of the
    // measured time.
    state.PauseTiming();
    auto threads = std::make_unique<TEnvirThreadList>();
    auto maps = std::make_unique<TMapManager>();
    maps->SetProgramDir(dir.root);
    maps->SetThreadList(threads.get());
    SetEnvirMapManager(maps.get());
    TFrmDB db{TFrmDBLinks{}};
    state.ResumeTiming();
    db.LoadMapInfo();
    db.LoadMerchant();
    state.PauseTiming();
    // The registries live across the passes, so the second pass must again end at 500 merchants;
    // loading them twice over would give 1,000 and fail here.
    if (maps->GetCount() != kMaps || world.reg.MerchantCount() != kMerchants) state.SkipWithError("not all loaded");
    // The threads stop before the map manager is unset and destroyed, since they run its maps.
    threads->StopAll();
    SetEnvirMapManager(nullptr);
    maps.reset();
    // The timer must run again at the end of the pass, because the next one opens with a pause.
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadMapsAndMerchants)->Unit(benchmark::kMillisecond)->Iterations(2);

std::vector<std::unique_ptr<TMerchant>> BenchMerchants() {
  std::vector<std::unique_ptr<TMerchant>> merchants;
  for (int m = 0; m < kMerchants; ++m) {
    auto merchant = std::make_unique<TMerchant>(0);
    merchant->m_sScript = "Shop" + std::to_string(m);
    merchant->m_sMapName = "0";
    // Ten lists of 20 goods make up kGoods = 200. A larger kGoods needs more lists here, or the
    // index g / 20 runs past the end.
    merchant->m_GoodsList.resize(10);
    for (int g = 0; g < kGoods; ++g) {
      auto item = std::make_unique<TUserItem>();
      item->Initiailize();
      // Items of one list share an index: goods 0 to 19 get index 1 and go to list 0, goods 180 to
      // 199 get index 10 and go to list 9.
      item->SetwIndex(g / 20 + 1);
      // Unique over all merchants, as each has its own range of kGoods numbers: item 5 of merchant
      // 2 gets 3,000,000 + 400 + 5 = 3,000,405.
      item->SetMakeIndex(3000000 + m * kGoods + g);
      item->SetDura(5000);
      merchant->m_GoodsList[static_cast<std::size_t>(g / 20)].push_back(std::move(item));
    }
    merchants.push_back(std::move(merchant));
  }
  return merchants;
}

// The save of every merchant (as before the merchant reload): forms,
// temporary files, one flush to disk and the renames.
void BM_SaveMerchantGoods(benchmark::State& state) {
  TLoaderBenchDir dir;
  TLoaderBenchWorld world;
  auto merchants = BenchMerchants();
  for (auto _ : state) {
    // Lives for exactly one pass, so whatever its construction and destruction do is part of the
    // measured time. Moved out of the loop, it would span all the passes.
    TMerchantSaveBatch batch;
    for (auto& m : merchants) SaveMerchantState(*m);
  }
}
BENCHMARK(BM_SaveMerchantGoods)->Unit(benchmark::kMillisecond)->Iterations(3);

// One merchant at a time, each file flushed on its own (a merchant's own save).
void BM_SaveMerchantGoodsOneByOne(benchmark::State& state) {
  TLoaderBenchDir dir;
  TLoaderBenchWorld world;
  auto merchants = BenchMerchants();
  // No batch object is alive here, which is the only difference from the row above.
  for (auto _ : state)
    for (auto& m : merchants) SaveMerchantState(*m);
}
BENCHMARK(BM_SaveMerchantGoodsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);

// The goods files' bytes alone (no disk).
void BM_MerchantGoodsForms(benchmark::State& state) {
  // Needs the world for the items and merchants but no program folder, since nothing is written.
  TLoaderBenchWorld world;
  auto merchants = BenchMerchants();
  std::size_t bytes = 0;
  for (auto _ : state)
    for (auto& m : merchants) bytes += GoodsBytes(m->m_GoodsList).size();
  // Uses the sum, so that the compiler cannot drop the work that produced it.
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_MerchantGoodsForms)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quarn
