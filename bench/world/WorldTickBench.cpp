// An idle world tick: one world thread with 100 maps and 1,000 players
// (10 a map) that are in the world and have nothing to do. Measures the
// tick's own cost (stages, map walk, player passes) on the calling thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldPlayer.h"
#include "foundation/Clock.h"
#include "foundation/globals/ProcessGlobals.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

// Sets up a world thread object by hand and times its OnRun with do-nothing players attached. The
// benchmark raises the ready flag, calls OnBegin, registers the maps, adds players through each
// map's play manager, then ticks and closes with OnEnd. IdlePlayer answers the player interface
// with constants and empty bodies, and BenchThread opens the hooks so they can be called directly.
class IdlePlayer : public IWorldPlayer {
 public:
  explicit IdlePlayer(std::string id) : m_id(std::move(id)) {
    m_nRunTime = -1;
    m_boLoginNoticeOK = m_boReadyRun = true;
    m_dwSaveRcdTick = m_dwShowLineNoticeTick = GetTickCount64();
  }
  TPlayObject* AsPlayObject() override { return nullptr; }
  const std::string& UserID() const override { return m_id; }
  const std::string& CharName() const override { return m_id; }
  const std::string& Account() const override { return m_id; }
  const std::string& IPaddr() const override { return m_id; }
  bool Ghost() const override { return false; }
  void QueueMsg(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string_view,
                std::int32_t) override {}
  void SendDefMessage(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                      std::string_view) override {}
  void DoSaveSelf() override {}
  TEnvirnoment* Envir() const override { return envir; }
  void SetEnvir(TEnvirnoment* e) override { envir = e; }
  std::int32_t CurrX() const override { return 10; }
  std::int32_t CurrY() const override { return 10; }
  // Passing the pointer to DoNotOptimize keeps the compiler from reducing this call to nothing.
  void Run() override { benchmark::DoNotOptimize(m_id.data()); }
  bool MakeSaveRcd(THumDataInfo&) override { return true; }
  void MakeGhost() override {}
  TEnvirnoment* envir = nullptr;

 private:
  std::string m_id;
};

class BenchThread : public TEnvirThread {
 public:
  using TEnvirThread::OnBegin;
  using TEnvirThread::OnEnd;
  using TEnvirThread::OnRun;
  BenchThread() : TEnvirThread(0) {}
};

void BM_IdleWorldTick(benchmark::State& state) {
  boStartReady = true;
  std::vector<std::unique_ptr<TEnvirnoment>> maps;
  std::vector<std::unique_ptr<IdlePlayer>> players;
  // Declared after maps and players, so it is destroyed before them; it is handed raw pointers to
  // both.
  BenchThread t;
  t.OnBegin();
  for (int m = 0; m < 100; ++m) {
    maps.push_back(std::make_unique<TEnvirnoment>());
    maps.back()->sMapName = "MAP" + std::to_string(m);
    t.AddMap(maps.back().get());
    TPlayManager* pm = t.PlayManageOf(maps.back().get());
    for (int p = 0; p < 10; ++p) {
      // Ids do not repeat across maps: map 3, player 4 gives 3 * 10 + 4, so "U34", and the last
      // one is "U999".
      players.push_back(std::make_unique<IdlePlayer>("U" + std::to_string(m * 10 + p)));
      // Set directly, before AddPlayer, so the player already names its map when the manager
      // receives it.
      players.back()->envir = maps.back().get();
      pm->AddPlayer(players.back().get());
    }
  }
  t.OnRun();  // the first tick writes the run report
  for (auto _ : state) t.OnRun();
  state.counters["players"] = static_cast<double>(players.size());
  // Runs while the maps and players still exist.
  t.OnEnd();
  // The flag outlives this function, so it is lowered again for whatever runs next in the process.
  boStartReady = false;
}
BENCHMARK(BM_IdleWorldTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
