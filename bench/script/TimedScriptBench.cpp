// The script timer steps of one world-thread tick: 2,000 players, each with
// five one-second timers and an armed delayed jump (target: the tick's
// steps under 1 ms). Each iteration is one tick a second after the last,
// so every timer comes due; the jumps wait.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayTimedScript.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kTimedBenchPlayers = 2000, kTimedBenchTimers = 5;
constexpr Tick kTimedBenchSecond = 1000;
// The jumps' due tick: beyond any run's ticks.
constexpr Tick kTimedBenchNever = ~Tick{0} / 2;

void BM_TimedScriptTickOf2000Players(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  {
    TNormNpc npc;
    std::vector<std::unique_ptr<TPlayObject>> players;
    Tick now = GetTickCount64();
    for (int i = 0; i < kTimedBenchPlayers; ++i) {
      auto p = std::make_unique<TPlayObject>();
      p->m_sCharName = "Bench" + std::to_string(i);
      p->m_sUserID = "U_Bench" + std::to_string(i);
      for (int t = 1; t <= kTimedBenchTimers; ++t) p->SetOnTimer(t, static_cast<std::uint32_t>(kTimedBenchSecond), 0);
      ArmDelayGotoSlot(*p, 0, kTimedBenchNever, "@later", &npc);
      players.push_back(std::move(p));
    }
    for (auto _ : state) {
      now += kTimedBenchSecond;
      for (auto& p : players) {
        p->RunTimers(now);
        RunDelayGotoSlots(*p, now);
        RunTimeMsg(*p, now);
        RunProgressBar(*p);
      }
    }
    if (!players.front()->m_DleaTime[0].boTimeGoto) state.SkipWithError("the jump fired");
    state.SetItemsProcessed(state.iterations() * kTimedBenchPlayers);
    players.clear();
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_TimedScriptTickOf2000Players)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
