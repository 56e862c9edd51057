// Prohibited-word checks: 200-character texts against 50,000 words.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/TextCoding.h"
#include "foundation/words/WordDict.h"

namespace {

using quarn::TWordList;

// Common CJK characters drawn from a 3,000-character range, as chat and
// names use them.
std::string RandomText(std::mt19937& rng, int chars) {
  std::uniform_int_distribution<int> cjk(0x4E00, 0x4E00 + 2999);
  std::uniform_int_distribution<int> kind(0, 9);
  std::string s;
  for (int i = 0; i < chars; ++i) {
    if (kind(rng) == 0)
      s.push_back(static_cast<char>('a' + kind(rng)));
    else
      quarn::AppendUtf8(s, static_cast<char32_t>(cjk(rng)));
  }
  return s;
}

const TWordList& List() {
  static TWordList* l = [] {
    auto* w = new TWordList;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(2, 5);
    for (int i = 0; i < 50000; ++i) w->AddWord(RandomText(rng, len(rng)));
    return w;
  }();
  return *l;
}

void BM_WordCheck200(benchmark::State& state) {
  const TWordList& l = List();
  std::mt19937 rng(11);
  std::vector<std::string> texts;
  for (int i = 0; i < 10000; ++i) texts.push_back(RandomText(rng, 200));
  std::size_t hits = 0;
  for (auto _ : state) {
    for (const std::string& t : texts) hits += l.WordExists(t) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
  state.counters["checks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * texts.size()), benchmark::Counter::kIsRate);
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * texts.size());
}
BENCHMARK(BM_WordCheck200)->Unit(benchmark::kMillisecond);

// Clean texts (no stored word): every start position is walked.
void BM_WordCheckClean200(benchmark::State& state) {
  const TWordList& l = List();
  std::mt19937 rng(13);
  std::vector<std::string> texts;
  while (texts.size() < 10000) {
    std::string t = RandomText(rng, 200);
    if (!l.WordExists(t)) texts.push_back(std::move(t));
  }
  std::size_t hits = 0;
  for (auto _ : state) {
    for (const std::string& t : texts) hits += l.WordExists(t) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["checks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * texts.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WordCheckClean200)->Unit(benchmark::kMillisecond);

}  // namespace
