// The cross-server link's inbound side on one thread: 300 travellers' data
// frames (40 a second each: 12,000 a second in service) arrive cut into
// chunks at random places, are split and dispatched (the id lookup of the
// traveller table included). Target: 100,000 frames a second. And the
// refresh fan-out of one message to 200 targets, reported per message.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "links/kuafu/KuaFu.h"
#include "links/kuafu/KuafuInbound.h"

namespace quarn {
namespace {

constexpr int kKuafuBenchTravellers = 300;
constexpr int kKuafuBenchFramesEach = 40;

std::string KuafuBenchStream() {
  std::string stream;
  std::mt19937 rng(131);
  for (int n = 0; n < kKuafuBenchFramesEach; ++n) {
    for (int id = 1; id <= kKuafuBenchTravellers; ++id) {
      std::string body(sizeof(TDefaultMessage), '\0');
      StoreHead(body.data(), MakeDefaultMsg(static_cast<std::uint16_t>(600 + rng() % 50), id, n, 0, 0));
      body += EncodeString("walk " + std::to_string(rng() % 1000));
      body.push_back('\0');
      stream += MakeGateFrame(static_cast<std::uint16_t>(GM_DATA), 1'000'000 + id, 0, 0, body);
    }
  }
  return stream;
}

void BM_KuafuInboundFramesSplitAtRandom(benchmark::State& state) {
  TKuaFu link(TKuafuLinkEnv{});
  const std::string stream = KuafuBenchStream();
  std::mt19937 rng(7);
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = 1 + rng() % 4096;
    cuts.push_back(std::min(n, stream.size() - at));
    at += cuts.back();
  }
  std::int64_t frames = 0;
  for (auto _ : state) {
    TFrameSplitter s(TFrameFormat::Kuafu(), 1024 * 1024, "bench");
    std::size_t at = 0;
    for (std::size_t n : cuts) {
      s.Feed(stream.data() + at, n);
      at += n;
      TFrame f;
      while (s.Next(f)) {
        KuafuDispatchFrame(link, f.Head<TMsgHeader>(), f.Body, f.BodyLen);
        ++frames;
      }
    }
  }
  state.SetItemsProcessed(frames);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KuafuInboundFramesSplitAtRandom)->Unit(benchmark::kMillisecond);

void BM_KuafuRefreshFanOut200(benchmark::State& state) {
  TKuafuLinkEnv env;
  std::int64_t queued = 0;
  env.AddGateBuffer = [&queued](std::int32_t, std::string frame) {
    queued += frame.empty() ? 0 : 1;
    return true;
  };
  std::string body(kKuafuRefHeadChars, 'H');
  body += "the message body";
  for (int t = 0; t < 200; ++t) body += "/" + std::to_string(1000 + t) + ":" + std::to_string(t % 8);
  body.push_back('\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(ProcessRefMsg(env, reinterpret_cast<const std::uint8_t*>(body.data()),
                                           static_cast<std::int32_t>(body.size())));
  }
  state.SetItemsProcessed(queued);
}
BENCHMARK(BM_KuafuRefreshFanOut200);

}  // namespace
}  // namespace quarn
