// One area cast over 300 creatures in range: the explosion and the group
// lightning, which list the square, roll the power per creature and queue
// a delayed hit for each. Both run on the map's world thread with the
// message workers running, as in the server: their delayed hits are held
// by the workers and handed back to the world thread, and the queues are
// emptied there after each cast (not measured), as the creatures' runs do.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "BenchArena.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "engine/MsgManage.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace {

using namespace quarn;

constexpr int kTargets = 300;
constexpr int kCentre = 30, kRange = 9;  // a 19 x 19 square

struct TArena : bench::TBenchArena {
  TMagic def;
  TUserMagic um;

  // stacked: every target on the aimed cell (no effect message per target)
  explicit TArena(std::int32_t magicId, bool stacked = false) : TBenchArena("B") {
    Put(*caster, CRET_PLAYER, kCentre - kRange - 1, kCentre);
    caster->Abil().m_WAbil.MC1 = 100;
    caster->Abil().m_WAbil.MC2 = 140;
    const int side = 2 * kRange + 1;
    for (int i = 0; i < kTargets; ++i) {
      if (stacked)
        AddMon(kCentre, kCentre);
      else
        AddMon(kCentre - kRange + i % side, kCentre - kRange + (i / side) % side);
    }
    def.wMagicID = static_cast<std::uint16_t>(magicId);
    def.sActRange = "9";
    um.MagicInfo = &def;
    um.wMagIdx = static_cast<std::uint16_t>(magicId);
    um.btLevel = 3;
  }
};

// Times casts on the map's world thread after the warm-up; reports the world
// thread's CPU time per cast and the delayed hits in flight when the timing
// began and ended.
void AreaSpellBenchTimeCasts(benchmark::State& state, TArena& a, const std::function<void()>& cast) {
  a.WarmUp(cast);
  const int heldBefore = a.HeldDelayed();
  for (auto _ : state) state.SetIterationTime(a.TimedOnMap(cast));
  state.counters["cpu_us"] = a.CpuMicrosPerRun();
  state.counters["targets"] = kTargets;
  state.counters["held_before"] = heldBefore;
  state.counters["held_after"] = a.HeldDelayed();
}

void BM_MagBigExplosion300(benchmark::State& state) {
  TArena a(SKILL_FIREBOOM);
  a.RunByWorldThread();
  TMagicManager mm;
  AreaSpellBenchTimeCasts(state, a, [&] {
    benchmark::DoNotOptimize(mm.MagBigExplosion(a.caster.get(), 120, kCentre, kCentre, kRange, &a.um));
  });
}
BENCHMARK(BM_MagBigExplosion300)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Arg 0: the targets spread over the square (an effect message for each
// one off the aimed cell); 1: all on the aimed cell.
void BM_MagGroupLightening300(benchmark::State& state) {
  TArena a(SKILL_GROUPLIGHTENING, state.range(0) == 1);
  a.RunByWorldThread();
  TMagicManager mm;
  bool fire = true;
  AreaSpellBenchTimeCasts(state, a, [&] {
    benchmark::DoNotOptimize(mm.MagGroupLightening(a.caster.get(), &a.um, kCentre, kCentre, nullptr, fire, 1.0));
  });
}
BENCHMARK(BM_MagGroupLightening300)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
