// The castle's war-zone test, asked by combat, death, names and walking:
// InCastleWarArea for cells on the castle map (inside and outside the
// range), the palace, an extra war map and a map outside the zone.
#include <benchmark/benchmark.h>

#include <array>

#include "social/castle/UserCastle.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

struct TCastleBenchWorld {
  TCastleBenchWorld() : castle(TCastleHost{}, "/nonexistent-castle-bench") {
    castle.m_MapCastle = &castleMap;
    castle.m_MapPalace = &palace;
    castle.m_MapSecret = &secret;
    castle.m_EnvirList = {{"A", &extra1}, {"B", &extra2}};
    castle.m_nHomeX = 644;
    castle.m_nHomeY = 290;
    castle.m_nWarRangeX = 100;
    castle.m_nWarRangeY = 100;
    castle.m_boUnderWar = true;
  }
  TEnvirnoment castleMap, palace, secret, extra1, extra2, elsewhere;
  TUserCastle castle;
};

void BM_InCastleWarArea(benchmark::State& state) {
  TCastleBenchWorld w;
  struct Probe {
    const TEnvirnoment* map;
    std::int32_t x, y;
  };
  const std::array<Probe, 8> probes = {Probe{&w.castleMap, 650, 300}, Probe{&w.castleMap, 744, 290},
                                       Probe{&w.castleMap, 600, 200}, Probe{&w.palace, 10, 10},
                                       Probe{&w.secret, 5, 5},        Probe{&w.extra2, 1, 1},
                                       Probe{&w.elsewhere, 650, 300}, Probe{&w.castleMap, 100, 100}};
  std::size_t i = 0;
  std::int64_t in = 0;
  for (auto _ : state) {
    const Probe& p = probes[i++ & 7];
    in += w.castle.InCastleWarArea(p.map, p.x, p.y);
    benchmark::DoNotOptimize(in);
  }
  state.counters["inside"] = static_cast<double>(in);
}
BENCHMARK(BM_InCastleWarArea)->Iterations(10'000'000);

}  // namespace
}  // namespace quarn
