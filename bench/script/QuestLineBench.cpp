// The line parsers over a corpus of script lines, and the trigger label
// probe that every raised event pays.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "script/FuncLableList.h"
#include "script/QuestLine.h"
#include "script/ScriptWords.h"
#include "script/VariablesList.h"

namespace {
// Counts heap allocations, so the probes can show they make none.
std::atomic<long> g_allocs{0};
}  // namespace

// Replaces the global operator new for the whole program, so allocations made inside the parsers
// and the standard library are counted too. The default array form forwards to this one. The
// counter orders no other memory, so a relaxed increment is enough.
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for a failure here; asking for one byte keeps
  // a zero-size new valid.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The memory comes from malloc, so both the plain and the sized delete must give it back through
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace quarn;

// Built on the first call and shared by reference afterwards. The benchmark fetches it before
// reading g_allocs, so the corpus strings stay out of the count.
const std::vector<std::string>& ConditionCorpus() {
  static const std::vector<std::string> lines = {
      "CHECKLEVEL 40", "NOT CHECKJOB Warrior", "CHECKITEM \"Iron Sword\" 1", "CHECK [12] 1",
      "CHECKGOLD <$STR(S1)> <$HUMAN(N)>", "h.CHECKLEVEL 40", "RANDOM 10", "CHECKVAR HUMAN Points > 100",
      "ISONMAP 3", "CHECKBAGSIZE 5", "CHECKCONTAINSTEXT <$STR(S10)> abc", "CHECKHUM 3 1",
      "CHECKNAMELIST ..\\QuestDiary\\names.txt", "DAYOFWEEK SUN", "HOUR 10 12", "EQUAL <$STR(N1)> 5"};
  return lines;
}

const std::vector<std::string>& ActionCorpus() {
  static const std::vector<std::string> lines = {
      "give Sword 1", "take Gold 100", "SENDMSG 5 Hello there", "SENDMSG 5 250 251 <$USERNAME> arrived",
      "SET [5] 1", "MOV N1 <$LEVEL>", "INC N1 1", "GOTO @main", "MAPMOVE 3 330 330", "h.give Potion 5",
      "CHANGEEXP + 1000", "GAMEGOLD + 10", "openqdr", "getobjectabilityex 1 2 3", "ADDNAMELIST names.txt",
      "GIVEITEMS \"Iron Sword\" 1 2 3 4 5 6 7 8 9"};
  return lines;
}

void BM_QuestCondition(benchmark::State& state) {
  const auto& lines = ConditionCorpus();
  // One record serves all lines, so building and destroying a record is not part of the measured
  // work.
  TQuestConditionInfo info;
  std::size_t i = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    bool ok = QuestCondition(lines[i++ % lines.size()], info);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
  // Average per pass: 32 allocations in 16 passes would show as 2. The test for zero iterations
  // guards the division.
  state.counters["allocs/op"] = static_cast<double>(g_allocs.load() - before) /
                                static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_QuestCondition);

void BM_QuestAction(benchmark::State& state) {
  const auto& lines = ActionCorpus();
  // Reused for every line, in contrast to BM_QuestActionFreshRecord; the gap between the two
  // results is the price of a new record per line.
  TQuestActionInfo info;
  std::size_t i = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    bool ok = QuestAction(lines[i++ % lines.size()], info);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/op"] = static_cast<double>(g_allocs.load() - before) /
                                static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_QuestAction);

// Fresh records each line, as the compiler allocates them.
void BM_QuestActionFreshRecord(benchmark::State& state) {
  const auto& lines = ActionCorpus();
  std::size_t i = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    // Declared inside the loop, so its constructor, its destructor and whatever storage it gains
    // while parsing are charged to each line.
    TQuestActionInfo info;
    bool ok = QuestAction(lines[i++ % lines.size()], info);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/op"] = static_cast<double>(g_allocs.load() - before) /
                                static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_QuestActionFreshRecord);

void BM_FuncLableProbe(benchmark::State& state) {
  TFuncLableSource src;
  // The list is filled with 300 magic ids and 5,000 item indexes before the counter is read, so
  // the cost of building it is left out of allocs/op.
  for (int i = 0; i < 300; ++i) src.MagicIds.push_back(i);
  for (int i = 0; i < 5000; ++i) src.ItemIdxs.push_back(i);
  InitFuncLableList(src);
  const char* labels[] = {"@Walk", "@Run", "@Attack", "@Struck", "@MagSelfFunc12", "@AttackByPet"};
  std::size_t i = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    // The divisor must equal the length of labels; a larger one would read past the array.
    int mark = FuncLableProbe(labels[i++ % 6]);
    benchmark::DoNotOptimize(mark);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/op"] = static_cast<double>(g_allocs.load() - before) /
                                static_cast<double>(state.iterations() ? state.iterations() : 1);
  // The library may call this function several times to settle the iteration count, so each call
  // frees the list it built.
  FreeFuncLableList();
}
BENCHMARK(BM_FuncLableProbe);

void BM_VariableProbe(benchmark::State& state) {
  TVariablesList v;
  // Held as character pointers, so a heap string made from a name on its way into the probe would
  // be counted. The divisor 4 in the loop must match this array's length.
  const char* names[] = {"$USERNAME", "$level", "$GUILDPLAYEREXPSUMMARY", "$NOSUCHNAME"};
  std::size_t i = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    int code = v.Probe(names[i++ % 4]);
    benchmark::DoNotOptimize(code);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs/op"] = static_cast<double>(g_allocs.load() - before) /
                                static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BM_VariableProbe);

}  // namespace
