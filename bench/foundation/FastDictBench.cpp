// TFastDict against std::unordered_map on 1M string keys.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/FastDict.h"

namespace {

// Five operations (insert, lookup, walk, remove and the growth that insert brings) are timed in
// matching pairs, one function per container, so that each pair differs only in the container's
// own calls. All of them draw on one shared list of keys, and each key's value is its index in
// that list. Results are passed to DoNotOptimize so the work cannot be dropped, and rates are
// reported per key, not per pass.
constexpr int kKeys = 1'000'000;

// The list is built once, on the first call, and shared afterwards. Callers fetch it before their
// timed loop, so building the strings is not measured.
const std::vector<std::string>& Keys() {
  static std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    k.reserve(kKeys);
    // The widening is needed: the last product, 999,999 * 7919 = 7,918,992,081, does not fit in 32
    // bits. Distinct indexes give distinct keys, for example player_15838 for i = 2.
    for (int i = 0; i < kKeys; ++i) k.push_back("player_" + std::to_string(static_cast<long long>(i) * 7919));
    return k;
  }();
  return keys;
}

void BM_FastDict_Insert(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    // A new, unsized container in each pass means its growth and its destruction are timed with
    // the inserts.
    quarn::TFastDict<std::string, int> d;
    for (int i = 0; i < kKeys; ++i) d.Add(keys[static_cast<std::size_t>(i)], i);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
void BM_UnorderedMap_Insert(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    std::unordered_map<std::string, int> d;
    for (int i = 0; i < kKeys; ++i) d.emplace(keys[static_cast<std::size_t>(i)], i);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_FastDict_Lookup(benchmark::State& state) {
  const auto& keys = Keys();
  quarn::TFastDict<std::string, int> d;
  for (int i = 0; i < kKeys; ++i) d.Add(keys[static_cast<std::size_t>(i)], i);
  for (auto _ : state) {
    // The values add up to 499,999,500,000, too much for an int.
    long long sum = 0;
    for (int i = 0; i < kKeys; ++i) sum += d.GetValue(keys[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
void BM_UnorderedMap_Lookup(benchmark::State& state) {
  const auto& keys = Keys();
  std::unordered_map<std::string, int> d;
  for (int i = 0; i < kKeys; ++i) d.emplace(keys[static_cast<std::size_t>(i)], i);
  for (auto _ : state) {
    long long sum = 0;
    // The iterator is used without a check against end(), which holds because every key was
    // inserted above.
    for (int i = 0; i < kKeys; ++i) sum += d.find(keys[static_cast<std::size_t>(i)])->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_FastDict_Walk(benchmark::State& state) {
  const auto& keys = Keys();
  quarn::TFastDict<std::string, int> d;
  for (int i = 0; i < kKeys; ++i) d.Add(keys[static_cast<std::size_t>(i)], i);
  // The container is filled once before the loop, so only the iteration is timed.
  for (auto _ : state) {
    long long sum = 0;
    for (auto& p : d) sum += p.Value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
void BM_UnorderedMap_Walk(benchmark::State& state) {
  const auto& keys = Keys();
  std::unordered_map<std::string, int> d;
  for (int i = 0; i < kKeys; ++i) d.emplace(keys[static_cast<std::size_t>(i)], i);
  for (auto _ : state) {
    long long sum = 0;
    for (auto& p : d) sum += p.second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_FastDict_RemoveAll(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    // Removal empties the container, so each pass needs a fresh one; filling it is kept off the
    // clock.
    state.PauseTiming();
    quarn::TFastDict<std::string, int> d;
    for (int i = 0; i < kKeys; ++i) d.Add(keys[static_cast<std::size_t>(i)], i);
    state.ResumeTiming();
    // Keys leave in the order they were added, the same order as in the unordered_map case.
    for (int i = 0; i < kKeys; ++i) d.Remove(keys[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
void BM_UnorderedMap_RemoveAll(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<std::string, int> d;
    for (int i = 0; i < kKeys; ++i) d.emplace(keys[static_cast<std::size_t>(i)], i);
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i) d.erase(keys[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// Registered pair by pair, so the two containers' results stand next to each other in the output.
BENCHMARK(BM_FastDict_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastDict_Lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap_Lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastDict_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastDict_RemoveAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap_RemoveAll)->Unit(benchmark::kMillisecond);

}  // namespace
