// The cross server's item extras store: one clear pass that removes the
// records of 200 visitors who left five minutes ago, among 300,000 stored
// records (1,500 visitors of 200 items each). The pass walks the schedule
// and each leaving visitor's own index, never the whole store.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/Clock.h"
#include "foundation/globals/KuaFuStores.h"

namespace {

constexpr int kKfAbilUsers = 1500;
constexpr int kKfAbilItemsPerUser = 200;
constexpr int kKfAbilLeaving = 200;

class KfAbilBenchClock final : public quarn::TClockSource {
 public:
  KfAbilBenchClock() { quarn::SetClockSource(this); }
  ~KfAbilBenchClock() override { quarn::SetClockSource(nullptr); }
  quarn::Tick MonotonicMs() override { return ms; }
  std::int64_t MonotonicNs() override { return static_cast<std::int64_t>(ms) * 1000000; }
  std::int64_t UnixMs() override { return 1'700'000'000'000LL + static_cast<std::int64_t>(ms); }
  quarn::Tick ms = 1'000'000;
};

std::string KfAbilUser(int u) { return "visitor_" + std::to_string(u); }

void BM_KuaFuAbil_ClearPass(benchmark::State& state) {
  KfAbilBenchClock clock;
  quarn::TItemExAbilRec rec;
  rec.Group[0].sTitle = "附加属性";
  rec.Group[0].Attrs[0] = quarn::TExAbilRec{1, 21, 300, 0, 0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<quarn::TKuaFuAbil>();
    for (int u = 0; u < kKfAbilUsers; ++u) {
      const std::string user = KfAbilUser(u);
      for (int i = 1; i <= kKfAbilItemsPerUser; ++i) {
        rec.nMakeIndex = i;
        store->AddItemAdv(user, rec);
      }
    }
    for (int u = 0; u < kKfAbilLeaving; ++u) store->AddClearUserID(KfAbilUser(u));
    clock.ms += quarn::TKuaFuAbil::kClearAfterMs + 1;
    state.ResumeTiming();
    store->Run();
    state.PauseTiming();
    if (store->Count() != static_cast<std::size_t>((kKfAbilUsers - kKfAbilLeaving) * kKfAbilItemsPerUser))
      state.SkipWithError("the pass did not clear the leaving visitors");
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKfAbilLeaving * kKfAbilItemsPerUser);
}
BENCHMARK(BM_KuaFuAbil_ClearPass)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
