// Costs on the path of every cast: a per-skill setting read and a power
// formula evaluation.
#include <benchmark/benchmark.h>

#include "magic/formula/Formulation.h"
#include "magic/skillcfg/SkillCfgManager.h"

namespace {

using namespace quarn;

void BM_SkillCfgGetValue(benchmark::State& state) {
  TSkillCfgManager m("/nonexistent/SkillConfig.conf");
  for (int s = 1; s < 200; ++s) m.SetValue(static_cast<std::uint16_t>(s), 2, 3, s);
  std::int64_t sum = 0;
  int i = 0;
  for (auto _ : state) {
    // Alternate stored pairs and defaults.
    sum += m.GetValue(static_cast<std::uint16_t>(1 + (i & 127)), static_cast<std::uint16_t>(1 + (i & 1)), i & 7, false);
    ++i;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SkillCfgGetValue)->Iterations(10000000);

void BM_FormulaCompute(benchmark::State& state) {
  TFormulation f;
  f.LoadFormulation("<SKILLLV>*12+30");
  TMagic magic;
  TUserMagic um;
  um.MagicInfo = &magic;
  um.btLevel = 3;
  std::int64_t v = 0, sum = 0;
  for (auto _ : state) {
    f.Compute(nullptr, &um, v);
    sum += v;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FormulaCompute)->Iterations(1000000);

}  // namespace
