// One map tick: 400 players in the map's player manager (and standing on
// its cells), 2,000 ground items expiring in the tick, environmental effects
// switched on, on a 300 x 300 map.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "support/FakeClock.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/MapRunServices.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldPlayer.h"

using namespace quarn;

namespace {

constexpr int kMapRunSide = 300;
constexpr int kMapRunPlayers = 400;
constexpr int kItems = 2000;

// A player as the manager sees it, with its own work left out: Run and the message calls do
// nothing but keep the compiler from dropping them, so the tick's cost is the map's. One id string
// answers for address, user, character and account.
class BenchPlayer final : public IWorldPlayer {
 public:
  explicit BenchPlayer(std::string id, TEnvirnoment* e) : m_id(std::move(id)), m_envir(e) {
    // No login takes place here, so the state it would leave is set by hand.
    m_nRunTime = -1;
    m_boReadyRun = true;
    m_boLoginNoticeOK = true;
  }
  TPlayObject* AsPlayObject() override { return nullptr; }
  const std::string& IPaddr() const override { return m_id; }
  void DoSaveSelf() override {}
  const std::string& UserID() const override { return m_id; }
  const std::string& CharName() const override { return m_id; }
  const std::string& Account() const override { return m_id; }
  bool Ghost() const override { return false; }
  TEnvirnoment* Envir() const override { return m_envir; }
  void SetEnvir(TEnvirnoment* e) override { m_envir = e; }
  void Run() override { benchmark::DoNotOptimize(this); }
  bool MakeSaveRcd(THumDataInfo&) override { return true; }
  void MakeGhost() override {}
  void SendDefMessage(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                      std::string_view s) override {
    benchmark::DoNotOptimize(s.data());
  }
  void QueueMsg(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string_view s,
                std::int32_t) override {
    benchmark::DoNotOptimize(s.data());
  }

 private:
  std::string m_id;
  TEnvirnoment* m_envir;
};

// A player as the cells hold it (the effect search looks at cells).
struct CellPlayer : TCellCreature {
  CellPlayer() {
    m_nType = 0;
    m_wRaceServer = 0;
  }
};

}  // namespace

static void BM_MapTick(benchmark::State& state) {
  // Time moves only through Advance, so items become due at a chosen moment and not after a real
  // wait.
  test::FakeClock clock;
  boStartReady = true;
  g_DataConfig.Modify([](TGameConfig& c) {
    c.dwClearDropOnFloorItemTime = 1000;
    // 1 << 30 is over a million times the 1001 by which the clock moves per iteration, which keeps
    // periodic saves and line notices out of the measured ticks.
    c.dwSaveHumanRcdTime = 1 << 30;
    c.dwShowLineNoticeTime = 1 << 30;
  });
  InstallMapRunServices();
  std::vector<std::uint8_t> flags(size_t(kMapRunSide) * kMapRunSide, 1);
  TMapFileData d;
  std::string err;
  ParseMapFile(BuildMapFile(kMapRunSide, kMapRunSide, 0, flags), d, err);
  auto map = std::make_unique<TEnvirnoment>();
  map->sMapName = "tick";
  map->LoadCells(d);
  map->Flag.nTHUNDER = 30;
  map->Flag.nLAVA = 30;
  map->SetMapEffect(true);
  TEnvirThread thread(1);
  thread.AddMap(map.get());
  TPlayManager* pm = thread.PlayManageOf(map.get());
  std::vector<std::unique_ptr<BenchPlayer>> players;
  std::vector<std::unique_ptr<CellPlayer>> onCells;
  for (int i = 0; i < kMapRunPlayers; ++i) {
    // Each player exists twice: a BenchPlayer in the manager's list and a CellPlayer on the map's
    // cells. They are separate objects and share nothing but the map.
    players.push_back(std::make_unique<BenchPlayer>("p" + std::to_string(i), map.get()));
    pm->AddPlayer(players.back().get());
    onCells.push_back(std::make_unique<CellPlayer>());
    CellPlayer* c = onCells.back().get();
    c->m_PEnvir = map.get();
    // Spreads the players without random numbers. The pattern repeats after 300, so player 300
    // shares cell (0, 0) with player 0, and 400 players stand on 300 different cells.
    c->m_nCurrX = (i * 37) % kMapRunSide;
    c->m_nCurrY = (i * 91) % kMapRunSide;
    map->AddToMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c);
  }
  map->Run(*pm);  // the first pass enters the players
  std::size_t left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kItems; ++i) {
      // The items of the previous pass have expired, so each pass needs new ones; making them is
      // not timed.
      auto* it = new TCellItem;
      it->Name = "Junk";
      // This pattern also repeats after 300: the 2,000 items aim at 300 cells, six or seven to
      // each, so expiry has to deal with stacks as well as single items.
      map->AddToMap((i * 13) % kMapRunSide, (i * 29) % kMapRunSide, OS_ITEMOBJECT, it);
    }
    // One more than the item lifetime of 1000 set above; with a shorter step the timed run would
    // find nothing to expire.
    clock.Advance(1001);  // every item is due, the effects too
    state.ResumeTiming();
    map->Run(*pm);
    state.PauseTiming();
    // Read before the hides are sent, so it shows what the tick itself left in the queue. It is
    // overwritten in each pass, and the counter reports the last one.
    left = static_cast<std::size_t>(map->DeleteQueueCount());
    // Sends the hides outside the timed part, so that the cost of sending is not counted as part
    // of the tick.
    map->SendMapItemDispearGrid();
    state.ResumeTiming();
  }
  state.counters["queue_left"] = static_cast<double>(left);
  // The services and the start flag are process-wide, so they are put back for benchmarks that run
  // later in the same process.
  RemoveMapRunServices();
  boStartReady = false;
}
BENCHMARK(BM_MapTick)->Unit(benchmark::kMicrosecond);
