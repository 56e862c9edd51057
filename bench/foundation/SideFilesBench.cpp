// Cost of the script INI cache (many sections, as per-player sections
// grow) and of parsing a CSV table.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/files/CsvReader.h"
#include "foundation/files/IniFileItem.h"

namespace {

using namespace quarn;

std::string MakeTempDir() {
  std::string t = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
  return ::mkdtemp(t.data()) ? t : std::string();
}

// Writes `n` sections of four keys into one cached file.
void BM_IniCacheWriteSections(benchmark::State& state) {
  std::string dir = MakeTempDir();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TIniFileItemConfig ini(dir);
    for (int i = 0; i < n; ++i) {
      std::string sec = "Player" + std::to_string(i);
      for (const char* k : {"Level", "Gold", "Quest", "Flag"}) ini.WriteCacheConfigFileItem("v.ini", sec, k, "1");
    }
    state.PauseTiming();
    ini.Stop();
    std::filesystem::remove(dir + "/v.ini");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n * 4);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IniCacheWriteSections)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reads one key of a cached file holding `n` keys in one section.
void BM_IniCacheReadWideSection(benchmark::State& state) {
  std::string dir = MakeTempDir();
  const int n = static_cast<int>(state.range(0));
  TIniFileItemConfig ini(dir);
  for (int i = 0; i < n; ++i) ini.WriteCacheConfigFileItem("w.ini", "Vars", "Key" + std::to_string(i), "1");
  std::string key = "Key" + std::to_string(n - 1);
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadCacheConfigFileItem("w.ini", "Vars", key));
  ini.Stop();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IniCacheReadWideSection)->Arg(100)->Arg(10000);

void BM_CsvParse(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += std::to_string(i) + ",\"name, " + std::to_string(i) + "\",42,some text\r\n";
  for (auto _ : state) {
    TCsvReader r;
    r.SetTextForCsv(text);
    benchmark::DoNotOptimize(r.nRowCnt());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CsvParse)->Unit(benchmark::kMillisecond);

}  // namespace
