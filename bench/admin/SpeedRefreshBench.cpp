// The game speed page's Save on one world thread: 5,000 ready players and
// 5,000 heroes recalculate their intervals from new settings, the players'
// clients told the speeds and cool-downs (forced). Timed by the world
// thread's CPU time. Aim: under 5 ms.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "admin/paramform/game/SpeedRefresh.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"

namespace quarn {
namespace {

constexpr int kSpeedBenchEach = 5000;  // players, and as many heroes
constexpr std::uint32_t kSpeedBenchWalk[2] = {560, 600};

void RunOnThread(TEnvirThread& t, const std::function<void()>& f) {
  std::promise<void> done;
  t.Async([&] {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

double SpeedBenchCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct SpeedBenchWorld {
  SpeedBenchWorld() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarn-speed-refresh-bench";
    std::filesystem::create_directories(dir);
    g_DataConfig.Create(dir.string());
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    map.sMapName = "S";
    map.m_ehr = &t;
    t.AddMap(&map);
    t.StartRun();
    for (int i = 0; i < kSpeedBenchEach; ++i) {
      players.push_back(std::make_unique<TPlayObject>(true));
      heroes.push_back(std::make_unique<THeroObject>());
      for (TPlayObject* p : {players.back().get(), static_cast<TPlayObject*>(heroes.back().get())}) {
        p->m_sCharName = std::string(p == players.back().get() ? "P" : "H") + std::to_string(i);
        p->m_sUserID = "U" + p->m_sCharName;
      }
    }
    RunOnThread(t, [this] {
      TPlayManager* pm = t.PlayManageOf(&map);
      for (auto& p : players) Place(pm, p.get(), false);
      for (auto& h : heroes) Place(pm, h.get(), true);
    });
  }
  void Place(TPlayManager* pm, TPlayObject* p, bool hero) {
    p->m_PEnvir = &map;
    p->m_sMapName = map.sMapName;
    if (hero)
      pm->AddHero(p);
    else
      pm->AddPlayer(p);
    p->m_boReadyRun = true;
  }
  // What the recalculation queued for the clients (outside the timing).
  void Drain() {
    TProcessMessage m;
    bool other = false;
    for (auto& p : players)
      while (p->Msg().GetMessage(m, 0, other)) {
      }
  }

  TEnvirThread t{1};
  TEnvirnoment map;
  std::vector<std::unique_ptr<TPlayObject>> players;
  std::vector<std::unique_ptr<THeroObject>> heroes;
};

// Lives for the process: the thread keeps its objects between runs.
SpeedBenchWorld& SpeedWorld() {
  static SpeedBenchWorld* w = new SpeedBenchWorld();
  return *w;
}

// /1: new intervals and forced (every client told), the save after a
// cool-down edit; /0: nothing changed and not forced (the walk and the
// recalculation alone).
void BM_SpeedSave5000Players5000HeroesOnAWorldThread(benchmark::State& state) {
  SpeedBenchWorld& w = SpeedWorld();
  const TSpeedRefreshSeams seams = WorldSpeedRefresh(nullptr);
  const bool changing = state.range(0) != 0;
  std::size_t turn = 0;
  for (auto _ : state) {
    // New settings each time, so every player's intervals change.
    const std::uint32_t walk = kSpeedBenchWalk[changing ? turn++ & 1 : 0];
    g_DataConfig.Modify([walk](TGameConfig& c) { c.dwWalkIntervalTime = c.dwRunIntervalTime = walk; });
    double seconds = 0;
    std::size_t done = 0;
    RunOnThread(w.t, [&] {
      const double t0 = SpeedBenchCpuSeconds();
      done = RunSpeedRefresh(seams, changing);
      seconds = SpeedBenchCpuSeconds() - t0;
      w.Drain();
    });
    if (done != 2 * kSpeedBenchEach) state.SkipWithError("objects missing");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_SpeedSave5000Players5000HeroesOnAWorldThread)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
