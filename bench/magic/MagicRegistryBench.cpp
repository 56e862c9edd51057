// Magic definition look-ups (by id on every cast, by name from scripts)
// over 2,000 definitions while a reloader thread republishes them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/globals/DelayFree.h"
#include "foundation/records/MagicRegistry.h"

namespace {

using namespace quarn;

constexpr int kDefs = 2000;

// Builds a complete new set with ids 1 to kDefs before handing it over in one move, so the
// registry is given whole sets. The generation goes into wPower and wraps at 16 bits: generation
// 65536 stores 0.
void PublishAll(TMagicRegistry& reg, int gen) {
  std::vector<std::unique_ptr<TMagic>> defs;
  defs.reserve(kDefs);
  for (int id = 1; id <= kDefs; ++id) {
    auto m = std::make_unique<TMagic>();
    m->wMagicID = static_cast<std::uint16_t>(id);
    m->sMagicName = "Magic" + std::to_string(id);
    m->wPower = static_cast<std::uint16_t>(gen);
    defs.push_back(std::move(m));
  }
  reg.Publish(std::move(defs));
}

// The registry with a thread reloading it every two milliseconds.
struct ReloadingRegistry {
  TMagicRegistry reg;
  std::atomic<bool> stop{false};
  std::thread reloader;
  ReloadingRegistry() {
    // The delayed-free list has to exist before the first publish and outlive the reloader, so it
    // is created first here and destroyed only after the join.
    CreateDelayFreeList();
    // Publishing once before the thread starts lets the look-ups find every id from the first
    // iteration; they use the result without a null check.
    PublishAll(reg, 0);
    reloader = std::thread([this] {
      for (int gen = 1; !stop.load(); ++gen) {
        PublishAll(reg, gen);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~ReloadingRegistry() {
    // The flag must be set before the join, or the reloader would loop forever.
    stop = true;
    reloader.join();
    DestroyDelayFreeList();
  }
};

void BM_FindMagicByIdDuringReloads(benchmark::State& state) {
  ReloadingRegistry r;
  std::int64_t sum = 0;
  int i = 0;
  for (auto _ : state) {
    // Walks the ids in a ring: i = 1999 asks for 2000, i = 2000 for 1 again.
    const TMagic* m = r.reg.FindMagic(1 + (i++ % kDefs));
    sum += m->wPower;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FindMagicByIdDuringReloads)->Iterations(10000000);

void BM_FindMagicByNameDuringReloads(benchmark::State& state) {
  ReloadingRegistry r;
  std::vector<std::string> names;
  // Lower case against the stored "Magic1", so these look-ups rely on matching without regard to
  // case.
  for (int id = 1; id <= kDefs; ++id) names.push_back("magic" + std::to_string(id));
  std::int64_t sum = 0;
  int i = 0;
  for (auto _ : state) {
    const TMagic* m = r.reg.FindMagic(names[static_cast<std::size_t>(i++ % kDefs)]);
    sum += m->wPower;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FindMagicByNameDuringReloads)->Iterations(1000000);

}  // namespace
