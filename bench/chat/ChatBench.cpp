// A nearby line from the client's coded body to 300 players in view, on one
// thread: queue, decode, route, the channel's checks and body, and the area
// fan-out (each listener queues the line for its client).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "chat/AssistThread.h"
#include "chat/ChatDoubles.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

void BM_NearbyLineTo300(benchmark::State& state) {
  test::ChatWorldDouble world;
  TAssistThread assist(world);
  test::ChatPlayerDouble speaker("Speaker");
  std::vector<std::unique_ptr<test::ChatPlayerDouble>> listeners;
  for (int i = 0; i < 300; ++i) listeners.push_back(std::make_unique<test::ChatPlayerDouble>("L" + std::to_string(i)));
  const std::string coded =
      EncodeString("{\"ChannelId\":6,\"Msg\":\"大家好, meet at the east gate in five minutes\",\"mt\":0}");
  std::size_t delivered = 0;
  for (auto _ : state) {
    assist.OnMsg(TM_CHAT, &speaker, coded);
    assist.OnRun();
    // The area refresh: the speaker's queued RM_HEAR_REF to each listener.
    for (const auto& q : speaker.queued)
      for (auto& l : listeners) l->SendDefMessage(SM_HEAR, 0, 0, 0, 0, q.text);
    speaker.queued.clear();
    speaker.ticks[3] = 0;
    for (auto& l : listeners) {
      delivered += l->sent.size();
      l->sent.clear();
    }
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_NearbyLineTo300);

}  // namespace
}  // namespace quarn
