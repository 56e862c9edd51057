// The description records a crowd sends when one player comes into view:
// 500 players standing in one view of a 60 x 60 map. /0: one player's
// record to every other player who sees it (a newcomer's sweep); /1: every
// player in view described to that one player (what the newcomer is sent).
// Each record is built and handed to the gate output as its client frame;
// the time is per record.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "support/MapFiles.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn {
namespace {

// Takes the frames and drops them, counting their bytes.
class DescSweepSink final : public IGateOutput {
 public:
  bool AddGateBuffer(int, std::string&& frame) override {
    bytes += frame.size();
    ++frames;
    std::string gone = std::move(frame);
    return true;
  }
  std::size_t bytes = 0, frames = 0;
};

struct DescSweepCrowd {
  explicit DescSweepCrowd(int players) {
    SetGateOutput(&sink);
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    TMapFileData d;
    std::string err;
    ParseMapFile(test::MapFileBytes(test::OpenMapRows(60, 60)), d, err);
    map = std::make_unique<TEnvirnoment>();
    map->sMapName = "DSB";
    map->LoadCells(d);
    TEnvirnoment::DoSetViewRangeParam();
    for (int i = 0; i < players; ++i) {
      auto p = std::make_unique<TPlayObject>();
      p->m_sCharName = "D" + std::to_string(i);
      p->m_PEnvir = map.get();
      p->m_sMapName = "DSB";
      p->m_nCurrX = 25 + i % 10;
      p->m_nCurrY = 25 + (i / 10) % 10;
      p->Abil().m_WAbil.HP = p->Abil().m_WAbil.MaxHP = 100;
      p->Abil().m_Abil.Level = 10 + i % 40;
      p->uMsg->m_nSocket = 100 + i;
      map->AddToMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
      list.push_back(std::move(p));
    }
    for (auto& p : list) p->SearchViewRangeNew();
  }
  ~DescSweepCrowd() {
    for (auto& p : list) map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
    list.clear();
    map.reset();
    RemoveCreatureLiveness();
    FreeObjIdents();
    SetGateOutput(nullptr);
  }
  DescSweepSink sink;
  std::unique_ptr<TEnvirnoment> map;
  std::vector<std::unique_ptr<TPlayObject>> list;
};

void BM_DescriptionsOfACrowd(benchmark::State& state) {
  DescSweepCrowd crowd(500);
  const bool toNewcomer = state.range(0) == 1;
  std::size_t i = 0;
  const std::size_t before = crowd.sink.frames;
  for (auto _ : state) {
    TPlayObject& x = *crowd.list[i];
    if (toNewcomer) {
      for (int v = 0; v < x.VisibleCount(); ++v) {
        TBaseObject* o = x.m_VisibleActors.GetV(v);
        if (o != &x) x.SMAppear(o);
      }
    } else {
      x.SMAppearAll();
    }
    if (++i == crowd.list.size()) i = 0;
  }
  const auto records = static_cast<std::int64_t>(crowd.sink.frames - before);
  state.SetItemsProcessed(records);
  state.counters["per_record_ns"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DescriptionsOfACrowd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
