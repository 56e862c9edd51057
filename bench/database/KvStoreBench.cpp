// The key/value stores: reads and saved writes over 100,000 keys (memory
// only, the writer behind), and 10,000 queued copies written to a SQLite
// file in one batch (one transaction).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "database/GameSchema.h"
#include "database/kv/O2OStore.h"

namespace {

using namespace quarn;

// Times TO2OMgr for reads, for writes while its writer runs, and for draining a filled queue. Each
// benchmark gets its own scratch directory, whose database has its schema prepared before a store
// is opened on it. The directory object is declared ahead of the store, so the store is destroyed
// first and its files are removed afterwards.
constexpr int kKvBenchKeys = 100000;
constexpr int kKvBenchBatch = 10000;

struct TKvBenchDir {
  std::filesystem::path dir;
  std::string file;
  explicit TKvBenchDir(const char* tag) {
    dir = std::filesystem::temp_directory_path() / ("quarn-kvbench-" + std::string(tag) + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = (dir / kGameDbFileName).string();
    auto c = MakeSqliteConnection(file);
    c->Open();
    PrepareGameDb(*c);
  }
  ~TKvBenchDir() { std::filesystem::remove_all(dir); }
  TO2OMgr::TOptions Opts() const {
    TO2OMgr::TOptions o;
    // A lambda cannot capture a member by name, so a local copy gives the callback its own string
    // instead of a pointer to this object.
    const std::string f = file;
    o.connect = [f] { return MakeSqliteConnection(f); };
    o.dumpDir = dir;
    o.drainMs = 60000;
    return o;
  }
};

void BM_O2OGet(benchmark::State& state) {
  TKvBenchDir d("get");
  TO2OMgr s(d.Opts());
  for (int k = 0; k < kKvBenchKeys; ++k) s.SetKValue(2, 4, k, k, false);
  std::int64_t key = 0, sum = 0;
  for (auto _ : state) {
    std::int64_t v = 0;
    s.GetKValue(2, std::int64_t{4}, key, v);
    sum += v;
    // The key wraps from 99,999 to 0, so the million iterations pass over all keys ten times.
    key = key + 1 == kKvBenchKeys ? 0 : key + 1;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_O2OGet)->Iterations(1000000);

void BM_O2OSavedSet(benchmark::State& state) {
  TKvBenchDir d("set");
  TO2OMgr s(d.Opts());
  for (int k = 0; k < kKvBenchKeys; ++k) s.SetKValue(2, 4, k, k, false);
  s.Start();
  std::int64_t key = 0, n = 0;
  for (auto _ : state) {
    // The growing n makes each write change the stored value: key 0 gets 1 on the first pass and
    // 100,001 on the second.
    s.SetKValue(2, std::int64_t{4}, key, ++n, true);
    key = key + 1 == kKvBenchKeys ? 0 : key + 1;
  }
}
BENCHMARK(BM_O2OSavedSet)->Iterations(1000000);

// The writer's batch: kKvBenchBatch copies queued, then written at once.
void BM_O2OWriteBatch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TKvBenchDir d("batch");
    auto s = std::make_unique<TO2OMgr>(d.Opts());
    // All copies are queued before Start, so the writer finds the whole batch waiting.
    for (int k = 0; k < kKvBenchBatch; ++k) s->SetKValue(2, 4, k, k, true);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    s->Start();
    while (s->Writer().Pending() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The queue is polled with sleeps of at least 200 microseconds, so the measured time can run
    // past the real end by about one sleep.
    const auto t1 = std::chrono::steady_clock::now();
    // The benchmark uses manual time, so only this span is reported; filling the queue and
    // removing the directory do not count.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_O2OWriteBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
