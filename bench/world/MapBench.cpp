// Costs of the per-step walk test and of one tick of batched ground sends.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapFile.h"

using namespace quarn;

namespace {

std::unique_ptr<TEnvirnoment> OpenMap(std::uint16_t w, std::uint16_t h) {
  // One byte per cell, all set to 1 (walkable). The cast makes the product a size_t before it is
  // used as the vector's size.
  std::vector<std::uint8_t> flags(size_t(w) * h, 1);
  TMapFileData d;
  std::string err;
  ParseMapFile(BuildMapFile(w, h, 0, flags), d, err);
  auto m = std::make_unique<TEnvirnoment>();
  m->sMapName = "bench";
  m->LoadCells(d);
  TEnvirnoment::DoSetViewRangeParam();
  return m;
}

struct Mon : TCellCreature {};

// Claims to be the current thread whoever asks, so the benchmark can drive the map directly. A
// posted message is owned by the parameter and freed on return, so none pile up.
struct NullThread : IEnvirThread {
  std::int32_t Tid() const override { return 1; }
  bool IsCurrentThread() const override { return true; }
  void AddMap(TEnvirnoment*) override {}
  void PostRefMsg(std::unique_ptr<TMapRefMsg> m) override { benchmark::DoNotOptimize(m.get()); }
};

}  // namespace

// CanWalkEx over a crowded field: state.range(0) creatures per occupied cell.
static void BM_CanWalkEx(benchmark::State& state) {
  auto m = OpenMap(200, 200);
  std::vector<std::unique_ptr<Mon>> mons;
  // Every second cell in both directions is filled, 10,000 cells in all; with four creatures per
  // cell that makes 40,000.
  for (int x = 0; x < 200; x += 2)
    for (int y = 0; y < 200; y += 2)
      for (int k = 0; k < state.range(0); ++k) {
        mons.push_back(std::make_unique<Mon>());
        // With four per cell, k = 0, 1 and 2 are dead and k = 3 is alive, so a test that stops at
        // the first blocking creature may have to pass the dead ones. With one per cell, that one
        // is alive.
        mons.back()->m_boDeath = k + 1 < state.range(0);  // only the last one blocks
        m->AddToMap(x, y, OS_MOVINGOBJECT, mons.back().get());
      }
  int x = 0, y = 0;
  std::int64_t walkable = 0;
  for (auto _ : state) {
    walkable += m->CanWalkEx(x, y, false, 0);
    // Both steps are odd and the side is even, so x and y change parity together: (0, 0) is
    // occupied, (7, 3) empty, (14, 6) occupied. Exactly half the tests meet a crowded cell, over a
    // cycle of 200 cells.
    x = (x + 7) % 200;
    y = (y + 3) % 200;
  }
  benchmark::DoNotOptimize(walkable);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanWalkEx)->Arg(1)->Arg(4);

// One creature stepping back and forth between two cells (move + grid update).
static void BM_MoveToMovingObject(benchmark::State& state) {
  auto m = OpenMap(200, 200);
  Mon mover;
  m->AddToMap(10, 10, OS_MOVINGOBJECT, &mover);
  int from = 10;
  for (auto _ : state) {
    const int to = from == 10 ? 11 : 10;
    benchmark::DoNotOptimize(m->MoveToMovingObject(from, 10, &mover, to, 10, false));
    // The next move has to name the cell the creature now stands in as its source.
    from = to;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveToMovingObject);

// A map tick of ground sends: state.range(0) items dropped into distinct
// grids near 50 players, then the hides and shows sent.
static void BM_GroundRefreshTick(benchmark::State& state) {
  auto m = OpenMap(400, 400);
  NullThread thread;
  m->m_ehr = &thread;
  std::vector<std::unique_ptr<Mon>> players;
  for (int i = 0; i < 50; ++i) {
    players.push_back(std::make_unique<Mon>());
    players.back()->m_nType = OBJ_GAMEPLAY;
    players.back()->m_PEnvir = m.get();
    // Ten columns by five rows, 8 cells apart: x runs from 100 to 172 and y from 100 to 132.
    m->AddToMap(100 + (i % 10) * 8, 100 + (i / 10) * 8, OS_MOVINGOBJECT, players.back().get());
  }
  std::int64_t act = 0;
  m->ActiveXY(act, 120, 120, false);
  // Sized once and never grown, because the map is given the addresses of its elements.
  std::vector<TCellItem> items(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Item 17 lands at (94, 94). 16 items fill one row, and 256 fill the 16 x 16 pattern exactly
    // once; beyond that, positions would repeat.
    for (size_t i = 0; i < items.size(); ++i)
      m->AddToMap(90 + int(i % 16) * 4, 90 + int(i / 16 % 16) * 4, OS_ITEMOBJECT, &items[i]);
    m->SendMapItemDispearGrid();
    m->SendMapItemGrid();
    // Takes the items off again so that the next iteration can add the same objects. The cell is
    // read from the item itself, where the map recorded it.
    for (size_t i = 0; i < items.size(); ++i)
      m->DeleteFromMap(items[i].MapCellX, items[i].MapCellY, OS_ITEMOBJECT, &items[i]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroundRefreshTick)->Arg(16)->Arg(256);

// The view-window viewer collection of one grid around 50 players.
static void BM_CollectGridViewers(benchmark::State& state) {
  auto m = OpenMap(400, 400);
  std::vector<std::unique_ptr<Mon>> players;
  for (int i = 0; i < 50; ++i) {
    players.push_back(std::make_unique<Mon>());
    players.back()->m_nType = OBJ_GAMEPLAY;
    m->AddToMap(100 + (i % 10) * 2, 100 + (i / 10) * 2, OS_MOVINGOBJECT, players.back().get());
  }
  std::vector<TCellCreature*> out;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later iterations measure the collection without
    // memory being allocated for the list.
    out.clear();
    m->CollectGridViewers(26, 26, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CollectGridViewers);
