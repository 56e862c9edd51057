// The pick-up list's client table of 20,000 entries: built outside the
// client tables' monitor, then swapped in under it (the monitor the logins
// take to send the tables). The whole call and the time spent inside the
// monitor are measured apart. Target: the whole call under 50 ms.
#include <benchmark/benchmark.h>

#include "items/client/ClientConfig.h"
#include "items/defs/Item.h"
#include "items/pickup/PickUpList.h"

namespace quarn {
namespace {

constexpr int kPickUpBenchEntries = 20000;

const TItem* BenchItem(std::int32_t idx) {
  thread_local TItem item;
  item.nIdx = idx;
  item.Name = "拾取物品" + std::to_string(idx);
  item.StdMode = idx % 50;
  item.Shape = static_cast<std::uint32_t>(idx % 300);
  return &item;
}

TPickUpList BenchList() {
  TPickUpList list(TPickUpList::TItemLookup{&BenchItem, nullptr});
  for (int i = 1; i <= kPickUpBenchEntries; ++i)
    if (list.AddNewItemInfo(10000 + i, i % 2, (i / 2) % 2, (i / 4) % 2, (i / 8) % 2) != TPickUpAdd::Added)
      std::abort();
  return list;
}

void BM_PickUpReLoadDataForClient20000(benchmark::State& state) {
  TPickUpList list = BenchList();
  for (auto _ : state) list.ReLoadDataForClient(250);
  state.counters["entries"] = kPickUpBenchEntries;
  state.counters["bytes"] = static_cast<double>(g_ClientConfigValue.GetValue(kPickUpClientTable).size());
}
BENCHMARK(BM_PickUpReLoadDataForClient20000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Only the swap under the monitor, with a copy built beforehand.
void BM_PickUpClientSwapUnderLock20000(benchmark::State& state) {
  TPickUpList list = BenchList();
  const TPickUpList::TClientCopy built = list.BuildClientCopy(250);
  for (auto _ : state) {
    state.PauseTiming();
    TPickUpList::TClientCopy c = built;
    state.ResumeTiming();
    auto cc = g_ClientConfigValue.Guard();
    g_ClientConfig.SetValue(kPickUpClientTable, std::move(c.sVersion));
    g_ClientConfigValue.SetValue(kPickUpClientTable, std::move(c.sText));
  }
}
BENCHMARK(BM_PickUpClientSwapUnderLock20000)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace quarn
