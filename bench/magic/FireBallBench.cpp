// One fire ball cast through the manager's DoSpell at a monster three
// cells away, from the request to the queued hit: the range check, the
// spell-start announcement, the hooks, the bolt's branch (line of fire,
// dodge, standard power over MC, hit delay) with its delayed hit, the fire
// message and the training. The delayed hit is made and freed as the
// other spell benchmarks do (no delayed-message workers run); the area
// messages left on the caster's queue are freed every few hundred casts,
// outside the timing.
#include <benchmark/benchmark.h>

#include "BenchArena.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/BuiltinBranches.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"

namespace {

using namespace quarn;

constexpr int kFbCasterX = 20, kFbTargetX = 23, kFbY = 20;
constexpr int kFbDrainEvery = 256;

struct TFireBallArena : bench::TBenchArena {
  TMagic def;
  TUserMagic um;
  TBaseObject* target = nullptr;

  TFireBallArena() : TBenchArena("F") {
    Put(*caster, CRET_PLAYER, kFbCasterX, kFbY);
    caster->Abil().m_WAbil.MC1 = 20;
    caster->Abil().m_WAbil.MC2 = 30;
    caster->Abil().m_Abil.Level = 40;
    target = &AddMon(kFbTargetX, kFbY);
    target->Abil().m_WAbil.MaxHP = 1000000;
    target->Abil().SetHp(1000000);
    def.wMagicID = SKILL_FIREBALL;
    def.wPower = 8;
    def.wMaxPower = 14;
    def.btDefPower = 1;
    def.nDelayDefault = 400;
    um.MagicInfo = &def;
    um.wMagIdx = SKILL_FIREBALL;
    um.btLevel = 3;
  }
};

void BM_DoSpellFireBallAtMonster(benchmark::State& state) {
  TFireBallArena a;
  auto* mm = new TMagicManager();
  InstallBuiltinBranches(*mm);
  TMagicManager* old = MagicManager.exchange(mm);
  std::int64_t power = 0;
  if (!mm->DoSpell(a.caster.get(), &a.um, kFbTargetX, kFbY, a.target, power, 0) || power <= 0)
    state.SkipWithError("the fire ball struck nothing");
  int sinceDrain = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mm->DoSpell(a.caster.get(), &a.um, kFbTargetX, kFbY, a.target, power, 0));
    if (++sinceDrain == kFbDrainEvery) {
      state.PauseTiming();
      a.Drain();
      sinceDrain = 0;
      state.ResumeTiming();
    }
  }
  a.Drain();
  delete MagicManager.exchange(old);
}
BENCHMARK(BM_DoSpellFireBallAtMonster)->Unit(benchmark::kNanosecond);

}  // namespace
