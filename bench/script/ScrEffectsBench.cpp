// SCREFFECTS to every online player: one script line builds the effect
// text once and queues it to each of 5,000 ready players' clients (a
// counting gate takes the frames). Aim: under 10 ms per command.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/GateOutput.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// Measures one action line run through RunActions with thousands of players online. The world
// struct creates the players, gives the dispatcher a callback that lists them and installs a gate
// that counts frames and bytes instead of sending them. Each pass runs the line for the first
// player, and the gate's total divided by the passes gives the frames per command. The gate
// pointer and the callback both refer to the world, so its destructor unhooks them first.
class ScrBenchGate final : public IGateOutput {
 public:
  bool AddGateBuffer(int, std::string&& frame) override {
    frames.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(frame.size(), std::memory_order_relaxed);
    return true;
  }
  std::atomic<std::int64_t> frames{0}, bytes{0};
};

struct ScrBenchWorld {
  explicit ScrBenchWorld(int n) {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    SetGateOutput(&gate);
    InstallNpcCommands();
    for (int i = 0; i < n; ++i) {
      auto p = std::make_unique<TPlayObject>();
      p->m_sCharName = "S" + std::to_string(i);
      p->m_sUserID = "U" + std::to_string(i);
      p->SetConnection(7, 0, 3);
      p->m_boReadyRun = true;
      // Picks players 1, 51, 101 and so on: 100 of 5,000 are dummies and another 100 filter.
      // Player 0, who runs the script, is neither.
      p->m_boDummyObject = i % 50 == 1;      // a few dummies
      p->m_boFilterGlobalMsg = i % 50 == 2;  // and a few who filter
      raw.push_back(p.get());
      list.push_back(std::move(p));
    }
    TDispatchWorld w;
    // Hands out plain pointers; the players are owned by list, so these are valid only while list
    // keeps them.
    w.OnlinePlayers = [this](std::vector<TPlayObject*>& out) { out = raw; };
    SetDispatchWorld(std::move(w));
    npc.m_sCharName = "Bench";
    line.nCMDCode = 522;
    const std::int64_t values[7] = {5, 101, 400, 300, 1, 1, 1};
    // Parameters count from 1, so values[0] becomes parameter 1. Text and number are both set
    // because no parser fills them here.
    for (int k = 0; k < 7; ++k) {
      line.Param(k + 1) = std::to_string(values[k]);
      line.NParam(k + 1) = values[k];
    }
  }
  ~ScrBenchWorld() {
    SetDispatchWorld({});
    SetGateOutput(nullptr);
    // Members are destroyed only after this body ends, so the players are cleared by hand while
    // the registries they were created under still exist.
    list.clear();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  ScrBenchGate gate;
  std::vector<std::unique_ptr<TPlayObject>> list;
  std::vector<TPlayObject*> raw;
  TNormNpc npc;
  TQuestActionInfo line;
};

void BM_ScrEffectsToAllOnline(benchmark::State& state) {
  ScrBenchWorld world(static_cast<int>(state.range(0)));
  TScriptPlayerRef ref(world.raw[0]);
  const std::string label = "@bench";
  for (auto _ : state) {
    std::vector<TQuestActionInfo> lines{world.line};
    TNpcRun run{world.npc, ref.get(), label, {}};
    benchmark::DoNotOptimize(ScriptNpcCommands().RunActions(run, lines));
  }
  state.counters["frames/cmd"] =
      benchmark::Counter(static_cast<double>(world.gate.frames.load()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ScrEffectsToAllOnline)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
