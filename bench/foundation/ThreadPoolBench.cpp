// PostMsg throughput: producers post into one single-worker pool.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/ThreadPool.h"

namespace {

class CountingPool final : public quarn::TThreadPool {
 public:
  CountingPool() : TThreadPool(1, 1) {}
  ~CountingPool() override { Stop(); }
  std::atomic<std::uint64_t> handled{0};

 protected:
  void OnMsg(std::uint32_t, std::uint64_t l, void*) override { handled.fetch_add(l, std::memory_order_relaxed); }
};

void BM_PostMsg(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  constexpr int kPerProducer = 250'000;
  std::uint64_t total = 0;
  for (auto _ : state) {
    CountingPool pool;
    pool.StartRun();
    std::vector<std::thread> ts;
    for (int p = 0; p < producers; ++p)
      ts.emplace_back([&] {
        for (int i = 0; i < kPerProducer; ++i) pool.PostMsg(1, 1, nullptr);
      });
    for (auto& t : ts) t.join();
    pool.Stop();  // returns once every message was handled
    total += pool.handled.load();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(total));
}
BENCHMARK(BM_PostMsg)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
