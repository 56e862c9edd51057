// The zone-interconnect client's writes: 10,000 writes of 1 KiB values a
// pass, each built into its 8,316-byte record, packed with zlib, framed and
// handed to the link's socket (the key-store double reads them). Target:
// 20,000 writes a second or more on one core. And the record and packing
// alone, per write.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "links/tong/TongClient.h"
#include "links/tong/TongRecords.h"
#include "support/TongStoreDouble.h"

namespace quarn {
namespace {

constexpr int kTongBenchWrites = 10000;

void BM_TongWritesSentOverTheLink(benchmark::State& state) {
  test::TongStoreDouble store;
  TTongClientEnv env;
  env.Allowed = [] { return true; };
  env.ServerId = [] { return 1; };
  env.GameId = [] { return 2; };
  TTongClient client(std::move(env));
  client.Open("127.0.0.1", store.Port());
  if (!store.AwaitAccepts(1)) {
    state.SkipWithError("the key-store double saw no connection");
    return;
  }
  if (!client.AwaitLink(true, 10000)) {
    state.SkipWithError("the link did not come up");
    return;
  }
  const std::string value(1024, 'v');
  for (auto _ : state) {
    for (int i = 0; i < kTongBenchWrites; ++i) client.SendWriteKey("bench-key", value, i, 0);
  }
  state.SetItemsProcessed(state.iterations() * kTongBenchWrites);
  state.counters["writes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTongBenchWrites, benchmark::Counter::kIsRate);
  client.Shutdown();
}
BENCHMARK(BM_TongWritesSentOverTheLink)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TongWriteRecordPacked(benchmark::State& state) {
  TTongWrite w;
  w.sKey = "bench-key";
  w.sValue.assign(1024, 'v');
  auto rec = std::make_unique<TTongSynVar>();
  std::size_t bytes = 0;
  for (auto _ : state) {
    FillTongSynVar(w, *rec);
    const std::string packed = PackTongSynVar(*rec);
    bytes += packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["packed_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TongWriteRecordPacked);

}  // namespace
}  // namespace quarn
