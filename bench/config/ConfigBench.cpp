// First start writing complete settings files from empty, and a full reload.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"

namespace {

struct TBenchDir {
  std::filesystem::path path;
  TBenchDir() {
    path = std::filesystem::temp_directory_path() / ("quarn-bench-config-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path / "Envir");
    std::ofstream(path / "Setup.json") << R"({"Iocp-Service": {"IOCPIpaddr": "127.0.0.1", "IOCPPort": 5000}})";
  }
  ~TBenchDir() { std::filesystem::remove_all(path); }
  void ClearIni() {
    for (const char* f : {"!Setup.txt", "String.ini", "Command.ini", "DummyUser.ini"})
      std::filesystem::remove(path / f);
  }
};

void BM_FirstStartWritesCompleteFiles(benchmark::State& state) {
  TBenchDir dir;
  for (auto _ : state) {
    state.PauseTiming();
    dir.ClearIni();
    state.ResumeTiming();
    quarn::TConfigStore store;
    store.Create(dir.path.string());
    if (!store.Load()) state.SkipWithError("load failed");
  }
  state.counters["keys"] = static_cast<double>(quarn::TConfigRegistry::Instance().All().size());
}
BENCHMARK(BM_FirstStartWritesCompleteFiles)->Unit(benchmark::kMillisecond);

void BM_FullReload(benchmark::State& state) {
  TBenchDir dir;
  quarn::TConfigStore store;
  store.Create(dir.path.string());
  if (!store.Load()) state.SkipWithError("load failed");
  for (auto _ : state) {
    if (!store.LoadConfig(true)) state.SkipWithError("reload failed");
    store.ReclaimRetired(0);
  }
}
BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond);

void BM_HotRead(benchmark::State& state) {
  TBenchDir dir;
  quarn::TConfigStore store;
  store.Create(dir.path.string());
  for (auto _ : state) benchmark::DoNotOptimize(store->nGatePort + store->HUMVIEWRANGE);
}
BENCHMARK(BM_HotRead);

}  // namespace
