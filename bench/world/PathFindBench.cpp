// Route searches of a world thread's path finder on a 1,000 x 1,000 map.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"
#include "world/maps/PathFind.h"

using namespace quarn;

namespace {

constexpr std::uint16_t kSide = 1000;
constexpr std::uint64_t kShifts = 100;

std::unique_ptr<TEnvirnoment> MakeMap(const std::vector<std::uint8_t>& flags) {
  TMapFileData d;
  std::string err;
  ParseMapFile(BuildMapFile(kSide, kSide, 0, flags), d, err);
  auto m = std::make_unique<TEnvirnoment>();
  m->sMapName = "bench";
  m->LoadCells(d);
  return m;
}

// Column-major cell flags, 1 = walkable (the map file's byte-0 bit).
std::vector<std::uint8_t> OpenFlags() { return std::vector<std::uint8_t>(size_t(kSide) * kSide, 1); }

// A maze: a fifth of the cells blocked at random, plus six walls across the
// whole map (x 200 .. 700) each with one gap, alternately at y 350 and 650.
std::vector<std::uint8_t> MazeFlags() {
  auto f = OpenFlags();
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pct(0, 99);
  for (auto& c : f)
    if (pct(rng) < 20) c = 0;
  for (int x = 200; x <= 700; x += 100) {
    const int gap = (x / 100) % 2 ? 350 : 650;
    for (int y = 0; y < kSide; ++y)
      f[size_t(x) * kSide + size_t(y)] = std::abs(y - gap) > 1 ? 0 : 1;
  }
  return f;
}

void Run(benchmark::State& state, TEnvirnoment& m, TPathPoint s, TPathPoint g) {
  TPathFind finder;
  std::uint64_t expanded = 0, n = 0;
  std::size_t cells = 0;
  for (auto _ : state) {
    // Shifted each time: every search runs (none answered from memory).
    const std::int32_t k = static_cast<std::int32_t>(n % kShifts);
    auto r = finder.FindPath(&m, {s.X + k, s.Y}, {g.X + k, g.Y});
    benchmark::DoNotOptimize(r.data());
    cells = r.size();
    expanded += finder.LastExpanded();
    ++n;
  }
  state.counters["route_cells"] = static_cast<double>(cells);
  state.counters["expanded_nodes"] = n ? static_cast<double>(expanded) / static_cast<double>(n) : 0;
}

}  // namespace

// About 500 cells on open ground.
static void BM_PathOpen500(benchmark::State& state) {
  auto m = MakeMap(OpenFlags());
  // 499 steps (300 of them diagonal): 500 cells.
  Run(state, *m, {100, 100}, {599, 400});
}
BENCHMARK(BM_PathOpen500)->Unit(benchmark::kMicrosecond);

// Across the maze: random rubble and walls with single gaps.
static void BM_PathMaze(benchmark::State& state) {
  auto flags = MazeFlags();
  for (int k = 0; k < int(kShifts); ++k) {  // the ends of the routes
    flags[size_t(100 + k) * kSide + 500] = 1;
    flags[size_t(800 + k) * kSide + 500] = 1;
  }
  auto m = MakeMap(flags);
  Run(state, *m, {100, 500}, {800, 500});
}
BENCHMARK(BM_PathMaze)->Unit(benchmark::kMicrosecond);
