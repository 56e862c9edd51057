// Loading the item sheets with the client copy, and the definition
// look-up by index.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "config/ConfigStore.h"
#include "foundation/globals/ProgramDir.h"
#include "items/defs/ItemManager.h"
#include "items/sheet/Biff8Writer.h"
#include "items/sheet/KRExcel.h"
#include "items/sheet/XlsSheet.h"

namespace quarn {
namespace {

struct TBenchDir {
  std::filesystem::path root;
  TBenchDir() {
    root = std::filesystem::temp_directory_path() / ("quarn_items_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root / "Envir" / "Data");
    SetProgramDir(root);
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
  }
  ~TBenchDir() {
    SetProgramDir({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// A sheet of `rows` definitions over 65 columns, texts where the tables
// hold texts.
void WriteSheet(const std::filesystem::path& path, int first, int rows, bool equip) {
  TXlsSheet s;
  for (int c = 0; c < 65; ++c) s.PutText(0, c, "col" + std::to_string(c));
  for (int r = 1; r <= rows; ++r) {
    const int idx = first + r;
    s.PutNumber(r, 0, idx);
    s.PutText(r, 1, "物品名称" + std::to_string(idx));
    for (int c = 2; c < 65; ++c) {
      switch (c) {
        case 7: s.PutText(r, c, "0#1"); break;
        case 10: s.PutText(r, c, "3#0#2-8|3#103#7"); break;
        case 11: s.PutText(r, c, "1#2"); break;
        case 12:
          if (equip)
            s.PutText(r, c, "20#30");
          else
            s.PutNumber(r, c, 20);
          break;
        case 17: case 19: case 20: case 21: case 23: case 24: case 25: case 26: case 28: case 29: case 31:
        case 32: case 49: case 50: case 52: case 53: case 54: case 56: case 57: case 58: case 59: case 64:
          s.PutText(r, c, "文字" + std::to_string(c));
          break;
        case 60: s.PutText(r, c, "1#100"); break;
        default: s.PutNumber(r, c, (idx * 7 + c) % 97);
      }
    }
  }
  std::string err;
  if (!WriteXlsFile(path.string(), {&s}, err)) std::abort();
}

void BM_LoadItem30000(benchmark::State& state) {
  TBenchDir dir;
  WriteSheet(dir.root / "Envir" / "Data" / "cfg_equip.xls", 0, 15000, true);
  WriteSheet(dir.root / "Envir" / "Data" / "cfg_item.xls", 100000, 15000, false);
  TItemMagange mgr;
  for (auto _ : state) {
    TItemTables t;
    benchmark::DoNotOptimize(mgr.LoadItem(t));
    if (t.m_ItemList.Count() != 30000) state.SkipWithError("not every row loaded");
  }
  state.counters["rows"] = 30000;
}
BENCHMARK(BM_LoadItem30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of the load that is FreeXL reading the two workbooks.
void BM_ReadSheets30000(benchmark::State& state) {
  TBenchDir dir;
  WriteSheet(dir.root / "Envir" / "Data" / "cfg_equip.xls", 0, 15000, true);
  WriteSheet(dir.root / "Envir" / "Data" / "cfg_item.xls", 100000, 15000, false);
  for (auto _ : state) {
    for (const char* f : {"cfg_equip.xls", "cfg_item.xls"}) {
      std::vector<std::unique_ptr<TXlsSheet>> sheets;
      std::string err;
      benchmark::DoNotOptimize(ReadXlsFile((dir.root / "Envir" / "Data" / f).string(), sheets, err));
    }
  }
}
BENCHMARK(BM_ReadSheets30000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GetItemByIndex(benchmark::State& state) {
  TItemMagange mgr;
  auto t = std::make_unique<TItemTables>();
  for (int i = 1; i <= 50000; ++i) {
    auto it = std::make_unique<TItem>();
    it->nIdx = i;
    it->Name = "n" + std::to_string(i);
    t->m_ItemList.add(std::move(it));
  }
  mgr.Publish(std::move(t));
  std::vector<std::int32_t> keys(1 << 16);
  std::mt19937 rng(1);
  for (auto& k : keys) k = static_cast<std::int32_t>(rng() % 50010);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mgr.GetItem(keys[i++ & 0xFFFF]));
  }
}
BENCHMARK(BM_GetItemByIndex)->Iterations(10'000'000);

}  // namespace
}  // namespace quarn
