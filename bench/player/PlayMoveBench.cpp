// The server's cost of a player's step and of its ability recalculation:
// 2,000 players on one 200 x 200 map, each walking one cell down and back
// through the client-message row (as the user engine queues CM_WALK), in
// turn; and RecalcAbilitys of a player with level, system-value and
// practice attributes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayerParts.h"
#include "support/MapFiles.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn {
namespace {

struct MvBenchMap {
  MvBenchMap(int side, int players) {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    TMapFileData d;
    std::string err;
    ParseMapFile(test::MapFileBytes(test::OpenMapRows(side, side)), d, err);
    map = std::make_unique<TEnvirnoment>();
    map->sMapName = "MVB";
    map->LoadCells(d);
    for (int i = 0; i < players; ++i) {
      auto p = std::make_unique<TPlayObject>();
      p->m_sCharName = "W" + std::to_string(i);
      p->m_PEnvir = map.get();
      p->m_sMapName = "MVB";
      p->m_nCurrX = 2 + (i % (side / 4)) * 4;
      p->m_nCurrY = 2 + (i / (side / 4)) * 4;
      p->Abil().m_WAbil.HP = p->Abil().m_WAbil.MaxHP = 100;
      map->AddToMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
      p->SetNextWalkTime(0);  // the bench measures steps, not refusals
      list.push_back(std::move(p));
    }
  }
  ~MvBenchMap() {
    for (auto& p : list) map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
    list.clear();
    map.reset();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  std::unique_ptr<TEnvirnoment> map;
  std::vector<std::unique_ptr<TPlayObject>> list;
};

void BM_PlayerWalkStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  MvBenchMap world(200, n);
  const TPlayOperateEntry* row = FindPlayOperate(CM_WALK);
  std::size_t i = 0;
  std::int64_t refused = 0;
  for (auto _ : state) {
    TPlayObject& p = *world.list[i];
    TProcessMessage m;
    m.wIdent = CM_WALK;
    m.nParam1 = p.m_nCurrX;
    m.nParam2 = (p.m_nCurrY % 4 == 2) ? p.m_nCurrY + 1 : p.m_nCurrY - 1;
    row->fn(p, m);
    refused += p.m_nCurrY != m.nParam2;
    if (++i == world.list.size()) i = 0;
  }
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_PlayerWalkStep)->Arg(2000);

void BM_PlayerRecalcAbilitys(benchmark::State& state) {
  MvBenchMap world(20, 1);
  TPlayObject& p = *world.list[0];
  p.Abil().SetLevel(40);
  for (int i = 51; i <= 63; ++i) p.m_SysVal[static_cast<std::size_t>(i)] = 0x00030002u;
  for (auto _ : state) {
    p.RecalcAbilitys(false);
    benchmark::DoNotOptimize(p.Abil().m_WAbil.DC2);
  }
}
BENCHMARK(BM_PlayerRecalcAbilitys);

}  // namespace
}  // namespace quarn
