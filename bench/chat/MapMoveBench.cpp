// MAPMOVE on a 1,000 x 1,000 map holding 10,000 other objects and 2,000
// players: the source map's work on its own thread (the players of the map
// are walked, not its million cells; each gets its move queued and its
// debug line). The queued moves are taken out between the rounds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/CmdFamilyKit.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "player/PlayObject.h"
#include "support/MapFiles.h"
#include "world/creature/BaseObject.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"

namespace quarn {
namespace {

// A plain object standing on a cell.
class BenchCellThing final : public TCellCreature {};

void BM_MapMove2000PlayersOn1000x1000(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  constexpr int kSide = 1000, kPlayers = 2000, kThings = 10000;
  {
    TMapFileData d;
    std::string err;
    if (!ParseMapFile(test::MapFileBytes(test::OpenMapRows(kSide, kSide)), d, err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    TEnvirThread thread(1);  // not started: its map manager is used from here
    auto map = std::make_unique<TEnvirnoment>();
    map->sMapName = "Big";
    map->LoadCells(d);
    map->m_ehr = &thread;
    thread.AddMap(map.get());
    TPlayManager* pm = PlayManageOf(map.get());
    std::vector<std::unique_ptr<BenchCellThing>> things;
    for (int i = 0; i < kThings; ++i) {
      things.push_back(std::make_unique<BenchCellThing>());
      map->AddToMap((i * 97) % kSide, (i * 89) % kSide, OS_MOVINGOBJECT, things.back().get());
    }
    std::vector<std::unique_ptr<TPlayObject>> players;
    for (int i = 0; i < kPlayers; ++i) {
      auto p = std::make_unique<TPlayObject>();
      p->m_sCharName = "P" + std::to_string(i);
      p->m_sUserID = "U" + std::to_string(i);
      p->m_PEnvir = map.get();
      p->m_sMapName = "Big";
      p->m_nCurrX = (i * 37) % kSide;
      p->m_nCurrY = (i * 53) % kSide;
      map->AddToMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
      pm->AddPlayer(p.get());
      players.push_back(std::move(p));
    }
    std::int64_t moved = 0;
    for (auto _ : state) {
      moved += MapMoveHumans(map.get(), players[0].get(), "Elsewhere");
      state.PauseTiming();
      for (auto& p : players) {
        TProcessMessage m;
        bool other = false;
        while (p->Msg().GetMessage(m, 1, other)) {
        }
      }
      state.ResumeTiming();
    }
    state.counters["players/round"] = static_cast<double>(moved) / static_cast<double>(state.iterations());
    for (auto& p : players) {
      pm->DelPlayer(p.get());
      map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
    }
    for (int i = 0; i < kThings; ++i)
      map->DeleteFromMap((i * 97) % kSide, (i * 89) % kSide, OS_MOVINGOBJECT, things[static_cast<std::size_t>(i)].get());
    players.clear();
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_MapMove2000PlayersOn1000x1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
