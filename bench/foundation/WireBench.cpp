// Wire formats: 6-bit coding of client bodies and frame splitting.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/TestMsgObjs.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn {
namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Encode and decode 1M bodies of 200 bytes (one iteration = all of them).
void BM_SixBitEncodeDecode1M200(benchmark::State& state) {
  const std::string body = RandomBytes(200, 1);
  char coded[300];
  std::uint8_t back[210];
  for (auto _ : state) {
    std::size_t total = 0;
    for (int i = 0; i < 1000000; ++i) {
      std::size_t n = Encode6BitBuf(body.data(), coded, body.size(), sizeof coded);
      total += Decode6BitBuf(coded, back, n, sizeof back);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * 1000000LL * 200);
  state.SetItemsProcessed(state.iterations() * 1000000LL);
}
BENCHMARK(BM_SixBitEncodeDecode1M200)->Unit(benchmark::kMillisecond)->Iterations(3);

// The string forms, with their result allocations (1M x 200 bytes).
void BM_SixBitStringForms1M200(benchmark::State& state) {
  const std::string body = RandomBytes(200, 2);
  for (auto _ : state) {
    std::size_t total = 0;
    for (int i = 0; i < 1000000; ++i) {
      std::string coded = EncodeBuffer(body.data(), body.size());
      total += DecodeBytes(coded).size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * 1000000LL * 200);
}
BENCHMARK(BM_SixBitStringForms1M200)->Unit(benchmark::kMillisecond)->Iterations(3);

// Splitting 100 MB of gate frames fed in 64 KiB reads.
void BM_FrameSplit100MB(benchmark::State& state) {
  const std::size_t bodyLen = static_cast<std::size_t>(state.range(0));
  const std::string frame = MakeGateFrame(GM_DATA, 1, 2, 3, RandomBytes(bodyLen, 3));
  std::string stream;
  while (stream.size() < 100u * 1000 * 1000) stream += frame;
  const std::size_t kRead = 64 * 1024;
  for (auto _ : state) {
    TFrameSplitter s(TFrameFormat::Gate(), 1 << 20);
    std::size_t frames = 0, bytes = 0;
    for (std::size_t i = 0; i < stream.size(); i += kRead) {
      std::size_t n = std::min(kRead, stream.size() - i);
      s.Feed(stream.data() + i, n);
      TFrame f;
      while (s.Next(f)) {
        ++frames;
        bytes += f.BodyLen;
      }
    }
    benchmark::DoNotOptimize(frames);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FrameSplit100MB)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// Serialising and reading one item-sized object with a list.
void BM_MsgObjRoundTrip(benchmark::State& state) {
  TTestMsg m;
  m.a = "勇士abc";
  m.w = "传奇";
  m.arr = {1, 2, 3};
  for (int i = 0; i < 8; ++i) m.b.Add(std::make_unique<TExIntValObj>())->ID = i;
  for (auto _ : state) {
    const TMsgBuffer& b = m.ToBuf();
    TTestMsg back;
    benchmark::DoNotOptimize(back.Read(b.Data(), b.DataLen()).Consumed);
  }
}
BENCHMARK(BM_MsgObjRoundTrip);

}  // namespace
}  // namespace quarn
