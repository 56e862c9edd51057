// One custom area magic (radius 3, four side effects: green poison,
// paralysis, HP drain and an attribute change) over 300 creatures standing
// in its square. The cast runs on the map's world thread with the message
// workers running, as in the server (delayed struck messages held by their
// workers and handed back when due); the queues of the caster and the
// creatures are emptied there after each cast (not measured), as the
// creatures' runs do.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchArena.h"
#include "foundation/records/MagicRecords.h"
#include "magic/custom/CustomMagic.h"
#include "world/abil/MyAbil.h"

namespace {

using namespace quarn;

constexpr int kCmTargets = 300;
constexpr int kCmCentre = 30, kCmRadius = 3;
constexpr std::int32_t kCmId = 1201;

struct TCustomArena : bench::TBenchArena {
  TMagic def;
  TUserMagic um;
  TCustomMagicManager mgr;

  TCustomArena() : TBenchArena("C") {
    Put(*caster, CRET_PLAYER, kCmCentre - kCmRadius - 1, kCmCentre);
    caster->Abil().m_WAbil.MC1 = 100;
    caster->Abil().m_WAbil.MC2 = 140;
    caster->Abil().m_WAbil.MaxHP = 1000;
    const int side = 2 * kCmRadius + 1;
    for (int i = 0; i < kCmTargets; ++i) {
      TBaseObject& m = AddMon(kCmCentre - kCmRadius + i % side, kCmCentre - kCmRadius + (i / side) % side);
      m.Abil().m_WAbil.MaxHP = 1000000;
      m.Abil().SetHp(1000000);
    }
    def.wMagicID = kCmId;
    um.MagicInfo = &def;
    um.wMagIdx = kCmId;
    um.btLevel = 3;
    TCustomMagic r;
    r.nMagicID = kCmId;
    r.nMode = 1;
    r.nPowerAttr = 1;
    r.nTargetType = 1;
    r.nRealHarm = 1;
    r.TargetParam = {9, kCmRadius, 2, 5, 0, 0};
    r.AddEffect = std::vector<TCMagicEffect>{{CME_GreenPoison, {100, 0, 10, 0, 30, 5, 0}},
                                             {CME_Paralysis, {20, 0, 2, 0, 5}},
                                             {CME_SuckHP, {50, 0, 10, 0, 1}},
                                             {CME_Attr, {100, 0, 5, 10, 0, 30, 0, 0}}};
    auto t = std::make_shared<TCustomMagicTable>();
    TCustomMagicManager::AddCustomMagic(*t, r);
    mgr.SetCustomMagicList(t);
  }
};

void BM_DoSpellCustomMagicArea300(benchmark::State& state) {
  TCustomArena a;
  a.RunByWorldThread();
  const auto cast = [&] {
    benchmark::DoNotOptimize(a.mgr.DoSpellCustomMagic(a.caster.get(), &a.um, kCmCentre, kCmCentre, nullptr, 0));
  };
  a.WarmUp(cast);
  for (auto _ : state) state.SetIterationTime(a.TimedOnMap(cast));
  state.counters["cpu_us"] = a.CpuMicrosPerRun();
  state.counters["targets"] = kCmTargets;
  // messages left on the caster's queue (0: each cast's were emptied)
  state.counters["caster_queued"] = a.caster->Msg().Count();
}
BENCHMARK(BM_DoSpellCustomMagicArea300)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
