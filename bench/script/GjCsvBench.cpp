// GETGJCSV's search over a cached table of 100,000 rows: the table found by
// its path in the script file store, then a column scanned for a value in
// the last row (the whole table walked), upwards and downwards.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/files/CsvReader.h"
#include "foundation/files/ScriptFiles.h"
#include "script/actions/EnvKit.h"

namespace {

constexpr int kGjRows = 100000;

struct GjTable {
  std::filesystem::path dir;
  std::unique_ptr<quarn::TScriptFileStore> store;
  std::string path;
  GjTable() {
    dir = std::filesystem::temp_directory_path() / ("gjcsv_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "big.csv").string();
    std::ofstream out(path, std::ios::binary);
    out << "id,name,price\r\n";
    for (int i = 1; i < kGjRows; ++i) out << i << ",item" << i << "," << (i % 997) << "\r\n";
    out.close();
    store = std::make_unique<quarn::TScriptFileStore>(dir.string());
    store->CsvByPath(path);  // cached before the searches
  }
  ~GjTable() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

GjTable& Table() {
  static GjTable t;
  return t;
}

void BM_GetGjCsvWholeTable(benchmark::State& state) {
  GjTable& t = Table();
  const std::string want = "item" + std::to_string(kGjRows - 1);
  const std::int64_t dir = state.range(0);
  for (auto _ : state) {
    std::shared_ptr<quarn::TCsvReader> csv = t.store->CsvByPath(t.path);
    const int hit = quarn::CsvFindRow(*csv, dir == 0 ? want : "name", 0, csv->nRowCnt() - 1, 1, dir);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_GetGjCsvWholeTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
