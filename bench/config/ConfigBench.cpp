// First start writing complete settings files from empty, and a full reload.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace {

// Times the settings store against a scratch directory named after the process id, which is made
// anew at the start of a benchmark and removed at its end. The store runs either with its own
// registry or, for argument 1, with one enlarged by synthetic keys that is built once and shared.
// One benchmark loads after the settings files were deleted, one reloads a store that is already
// loaded, and one reads two fields through the loaded store.
struct TBenchDir {
  std::filesystem::path path;
  TBenchDir() {
    path = std::filesystem::temp_directory_path() / ("quarn-bench-config-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path / "Envir");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // store loads. ClearIni leaves it in place between rounds.
    std::ofstream(path / "Setup.json") << R"({"Iocp-Service": {"IOCPIpaddr": "127.0.0.1", "IOCPPort": 5000}})";
  }
  ~TBenchDir() { std::filesystem::remove_all(path); }
  // Removing a file that does not exist is no error here, so the first round may call this on a
  // fresh directory.
  void ClearIni() {
    for (const char* f : {"!Setup.txt", "String.ini", "Command.ini", "DummyUser.ini"})
      std::filesystem::remove(path / f);
  }
};

// A registry of the full size (about 1,200 keys, as when every settings
// group is in): the registered keys plus synthetic ones of the usual mix.
const quarn::TConfigRegistry& FullSizeRegistry() {
  // The names are declared before the keys and the registry, and so outlive both when the statics
  // are destroyed in reverse order.
  static std::vector<std::string> names;
  static std::vector<quarn::TCfgKey> keys;
  static const quarn::TConfigRegistry reg = [] {
    using G = quarn::TGameConfig;
    const int kSetupInts = 1000, kSetupBools = 150, kStrings = 60;
    names.reserve(kSetupInts + kSetupBools + kStrings);
    for (int i = 0; i < kSetupInts + kSetupBools + kStrings; ++i) names.push_back("BenchKey" + std::to_string(i));
    int n = 0;
    // The index n runs on through the three loops, so no name is used twice: integers take 0 to
    // 999, booleans 1000 to 1149, strings 1150 to 1209. Keys of one group share a single config
    // field and differ only in name.
    for (int i = 0; i < kSetupInts; ++i)
      keys.push_back(quarn::Key<&G::nMonGenRate>(quarn::kSecSetup, names[n++].c_str()).Save(quarn::nOther, 10));
    for (int i = 0; i < kSetupBools; ++i)
      keys.push_back(quarn::Key<&G::boShowMakeItemMsg>(quarn::kSecSetup, names[n++].c_str()));
    for (int i = 0; i < kStrings; ++i)
      keys.push_back(quarn::Key<&G::sWebSite>(quarn::kSecStrString, names[n++].c_str()).StartUpOnly());
    auto tables = quarn::ConfigKeyTables();
    // The key vector must be full by now, because further growth would move the array that data()
    // points to.
    tables.push_back(quarn::TCfgKeyTable{"bench", keys.data(), keys.size()});
    return quarn::TConfigRegistry(tables);
  }();
  return reg;
}

void BM_FirstStartWritesCompleteFiles(benchmark::State& state) {
  TBenchDir dir;
  const bool full = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, every round after the first would find the files of the round before.
    dir.ClearIni();
    state.ResumeTiming();
    quarn::TConfigStore store;
    if (full) store.UseRegistry(&FullSizeRegistry());
    store.Create(dir.path.string());
    if (!store.Load()) state.SkipWithError("load failed");
  }
  state.counters["keys"] = static_cast<double>(
      (full ? FullSizeRegistry() : quarn::TConfigRegistry::Instance()).All().size());
}
BENCHMARK(BM_FirstStartWritesCompleteFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FullReload(benchmark::State& state) {
  TBenchDir dir;
  quarn::TConfigStore store;
  if (state.range(0) != 0) store.UseRegistry(&FullSizeRegistry());
  store.Create(dir.path.string());
  if (!store.Load()) state.SkipWithError("load failed");
  for (auto _ : state) {
    if (!store.LoadConfig(true)) state.SkipWithError("reload failed");
    store.ReclaimRetired(0);
  }
}
BENCHMARK(BM_FullReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HotRead(benchmark::State& state) {
  TBenchDir dir;
  quarn::TConfigStore store;
  store.Create(dir.path.string());
  for (auto _ : state) benchmark::DoNotOptimize(store->nGatePort + store->HUMVIEWRANGE);
}
BENCHMARK(BM_HotRead);

}  // namespace
