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

constexpr std::uint16_t kPathSide = 1000;
// More distinct requests than the finder remembers, asked in turn: every
// search runs (none is answered from memory).
constexpr std::uint64_t kShiftX = 200, kShiftY = 10;

std::unique_ptr<TEnvirnoment> MakeMap(const std::vector<std::uint8_t>& flags) {
  TMapFileData d;
  std::string err;
  ParseMapFile(BuildMapFile(kPathSide, kPathSide, 0, flags), d, err);
  auto m = std::make_unique<TEnvirnoment>();
  m->sMapName = "bench";
  m->LoadCells(d);
  return m;
}

// Column-major cell flags, 1 = walkable (the map file's byte-0 bit).
std::vector<std::uint8_t> OpenFlags() { return std::vector<std::uint8_t>(size_t(kPathSide) * kPathSide, 1); }

// Rubble: a fifth of the cells blocked at random.
std::vector<std::uint8_t> RubbleFlags() {
  auto f = OpenFlags();
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pct(0, 99);
  for (auto& c : f)
    if (pct(rng) < 20) c = 0;
  return f;
}

// A vertical wall at column x from y0 to y1 (both included).
void Wall(std::vector<std::uint8_t>& f, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) f[size_t(x) * kPathSide + size_t(y)] = 0;
}

// The maze: rubble plus walls of 200 cells every 50 columns (x 150 .. 700),
// staggered up and down across the straight line between the ends.
std::vector<std::uint8_t> MazeFlags() {
  auto f = RubbleFlags();
  for (int x = 150, i = 0; x <= 700; x += 50, ++i) {
    const int y0 = i % 2 ? 380 : 430;
    Wall(f, x, y0, y0 + 199);
  }
  return f;
}

// The worst case: rubble plus six walls across the whole map (x 200 .. 700),
// each with one gap of three cells, alternately at y 350 and 650, so the
// route winds up and down through the map.
std::vector<std::uint8_t> SerpentineFlags() {
  auto f = RubbleFlags();
  for (int x = 200; x <= 700; x += 100) {
    const int gap = (x / 100) % 2 ? 350 : 650;
    Wall(f, x, 0, gap - 2);
    Wall(f, x, gap + 2, kPathSide - 1);
    for (int y = gap - 1; y <= gap + 1; ++y) f[size_t(x) * kPathSide + size_t(y)] = 1;
  }
  return f;
}

void Run(benchmark::State& state, TEnvirnoment& m, TPathPoint s, TPathPoint g) {
  TPathFind finder;
  std::uint64_t expanded = 0, n = 0;
  std::size_t cells = 0;
  for (auto _ : state) {
    const std::int32_t kx = static_cast<std::int32_t>(n % kShiftX);
    const std::int32_t ky = static_cast<std::int32_t>((n / kShiftX) % kShiftY);
    auto r = finder.FindPath(&m, {s.X + kx, s.Y + ky}, {g.X + kx, g.Y + ky});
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

// The ends of the shifted requests are kept walkable.
std::unique_ptr<TEnvirnoment> WithEnds(std::vector<std::uint8_t> flags) {
  for (int kx = 0; kx < int(kShiftX); ++kx)
    for (int ky = 0; ky < int(kShiftY); ++ky) {
      flags[size_t(kx) * kPathSide + size_t(500 + ky)] = 1;
      flags[size_t(780 + kx) * kPathSide + size_t(500 + ky)] = 1;
    }
  return MakeMap(flags);
}

// Across the maze: rubble and staggered walls.
static void BM_PathMaze(benchmark::State& state) {
  auto m = WithEnds(MazeFlags());
  Run(state, *m, {0, 500}, {780, 500});
}
BENCHMARK(BM_PathMaze)->Unit(benchmark::kMicrosecond);

// The worst case: walls across the whole map with one gap each.
static void BM_PathSerpentine(benchmark::State& state) {
  auto m = WithEnds(SerpentineFlags());
  Run(state, *m, {0, 500}, {780, 500});
}
BENCHMARK(BM_PathSerpentine)->Unit(benchmark::kMicrosecond);

// Rubble only: a fifth of the cells blocked at random.
static void BM_PathRubble(benchmark::State& state) {
  auto m = WithEnds(RubbleFlags());
  Run(state, *m, {0, 500}, {780, 500});
}
BENCHMARK(BM_PathRubble)->Unit(benchmark::kMicrosecond);
