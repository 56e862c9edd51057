// Cost of one ability recalculation step and of building the client record.
#include <benchmark/benchmark.h>

#include "foundation/records/AbilNetRecord.h"
#include "foundation/records/AddAbility.h"
#include "world/abil/MyAbil.h"

namespace {

using namespace quarn;

class BenchOwner : public IAbilOwner {
 public:
  // Both feeds are fixed, so the cost per recalculation stays the same: 20 pairs from here and 40
  // from ForEachScriptAttr, which ignores its first argument and gives ids 200 to 239 the value 5.
  void ForEachSuitAbil(const TAbilPairSink& sink) const override {
    for (int i = 1; i <= 20; ++i) sink(i, i);
  }
  void ForEachScriptAttr(int, const TAbilPairSink& sink) const override {
    for (int i = 200; i < 240; ++i) sink(i, 5);
  }
  bool GetTimedAbil(std::int64_t (&v)[TIMED_ABIL_SLOTS]) const override {
    for (auto& x : v) x = 1;
    return true;
  }
};

void BM_RecalcSum(benchmark::State& state) {
  BenchOwner owner;
  MyAbil abil(&owner);
  abil.m_Abil.MaxHP = 1000;
  TAddAbility items{};
  items.wDC2 = 40;
  items.nHPPercent = 500;
  for (auto _ : state) {
    abil.initAbil();
    // The same record goes in sixteen times, once per slot, before the call without arguments;
    // initAbil opens each iteration so that every pass does the same sequence.
    for (int slot = 0; slot < 16; ++slot) abil.AddAbil(items);
    abil.AddAbil();
    benchmark::DoNotOptimize(abil.GetMaxHP());
  }
}
BENCHMARK(BM_RecalcSum);

void BM_FillAbilNet(benchmark::State& state) {
  // Unlike BM_RecalcSum, this one runs without an owner.
  MyAbil abil;
  abil.initAbil();
  TAbilNet net;
  for (auto _ : state) {
    abil.FillAbilNet(net, false, "user");
    benchmark::DoNotOptimize(net.level);
  }
}
BENCHMARK(BM_FillAbilNet);

}  // namespace
