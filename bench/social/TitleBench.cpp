// The title expiry pass of the players' run: 2,000 players holding 50
// titles each (expiries still to come, as on nearly every pass), each
// player's run step once per pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "social/titles/TitleMgr.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kTitleBenchPlayers = 2000;
constexpr int kTitleBenchTitles = 50;

struct TTitleBenchWorld {
  TTitleBenchWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    const std::int64_t now = GetUnixTime();
    for (int i = 0; i < kTitleBenchPlayers; ++i) {
      players.push_back(std::make_unique<TPlayObject>());
      TPlayObject* p = players.back().get();
      p->m_sUserID = "T" + std::to_string(i);
      p->Vart().SetLoadFinished();
      TitleRunStep(*p);  // the log-on load (nothing saved)
      TTitleMgr& t = TitleMgrOf(*p);
      for (int k = 0; k < kTitleBenchTitles; ++k)
        t.Add(1000 + k, static_cast<std::int32_t>(now + 86400 + k * 3600));
    }
  }
  ~TTitleBenchWorld() {
    players.clear();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  std::vector<std::unique_ptr<TPlayObject>> players;
};

void BM_TitleExpiryPass_2000Players50Titles(benchmark::State& state) {
  TTitleBenchWorld w;
  for (auto _ : state)
    for (auto& p : w.players) TitleRunStep(*p);
  state.counters["players"] = kTitleBenchPlayers;
}
BENCHMARK(BM_TitleExpiryPass_2000Players50Titles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
