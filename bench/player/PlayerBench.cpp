// Players in the world: 1,000 logins through the gate, session-server and
// database-server doubles until every player is on its map's player
// manager, and one pass of a map's player manager over 2,000 idle players.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "config/ConfigStore.h"
#include "engine/GateOutput.h"
#include "engine/db/FrontEngine.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserGateSink.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GateIdents.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/MapFiles.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "world/creature/BaseObject.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {
namespace {

// Measures players entering a map and players idling on it, with the map run by a world thread of
// its own. BenchMap builds that map and installs the process-wide pieces; other threads reach the
// world's state through OnWorld, which runs a function on the world thread and waits for its
// result. The login benchmark sends one prepared burst through real sockets and waits until the
// map's player manager counts everyone. The idle benchmark makes its players directly through the
// factory and takes its times on the world thread. In both, the world thread is stopped before the
// players are freed.
class BenchThreads final : public IEnvirThreadList {
 public:
  explicit BenchThreads(IEnvirThread* t) : m_t(t) {}
  std::vector<IEnvirThread*> Threads() override { return {m_t}; }
  IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

 private:
  IEnvirThread* m_t;
};

// Saves are dropped: the benchmark measures entering, not saving.
class BenchWorld final : public IWorldSubsystems {
 public:
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd>) override {}
};

// One 100 x 100 map run by one world thread, with the player core installed.
struct BenchMap {
  BenchMap() {
    boStartReady = true;
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    SetWorldSubsystems(&world);
    // The file has to exist before AddMapInfo is called: the temporary directory becomes the
    // program directory, and the map is added under the same name, B1.
    dir.Write("Map/B1.map", test::MapFileBytes(test::OpenMapRows(100, 100)));
    mm.SetProgramDir(dir.path());
    mm.SetThreadList(&list);
    envir = mm.AddMapInfo("B1", "B1", "bench", 0, TMapFlag{});
    SetEnvirMapManager(&mm);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "B1";
      c.nHomeX = 50;
      c.nHomeY = 50;
      c.dwSaveHumanRcdTime = 3600000;
    });
    t.StartRun();
  }
  ~BenchMap() {
    // The thread ends first, so nothing runs the map while its objects and the process-wide
    // pointers are taken away. Both benchmarks have already stopped it by then, so Stop has to
    // bear a second call.
    t.Stop();
    FreeNonePlayObjects();
    SetEnvirMapManager(nullptr);
    SetWorldSubsystems(nullptr);
    SetWorldPlayerLiveness(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    boStartReady = false;
  }
  // Blocking on the future keeps the caller's locals alive while f uses them by reference. f has
  // to return a value, because its result is passed to set_value; a caller with nothing to report
  // returns 0.
  template <class F>
  auto OnWorld(F f) {
    std::promise<decltype(f())> p;
    t.Async([&] { p.set_value(f()); });
    return p.get_future().get();
  }
  int Players() {
    return OnWorld([&] { return PlayManageOf(envir)->PlayerCount(); });
  }

  BenchWorld world;
  test::TempDir dir;
  // Members die in reverse order, so the map manager and the list that points to this thread are
  // gone before the thread object is.
  TEnvirThread t{0};
  BenchThreads list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
};

THumData BenchRecord(int i) {
  THumData r = test::MakeHumRecord("u" + std::to_string(i), "acc" + std::to_string(i), "N" + std::to_string(i));
  r.sCurMap.Set("B1");
  // Spreads the players over rows of 90, so that no two share a cell at the counts used here:
  // player 0 stands at (5, 5), player 89 at (94, 5), player 90 at (5, 6) and player 1999 at (24,
  // 27).
  r.wCurX = static_cast<std::uint16_t>(5 + i % 90);
  r.wCurY = static_cast<std::uint16_t>(5 + (i / 90) % 90);
  r.sHomeMap.Set("B1");
  r.wHomeX = 50;
  r.wHomeY = 50;
  r.Abil.Level = 1;
  r.Abil.HP = 10;
  r.Abil.MaxHP = 10;
  return r;
}

void BM_LoginsIntoTheWorld(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    BenchMap world;
    test::SessionServerDouble sessionServer;
    test::DBServerDouble db;
    for (int i = 0; i < n; ++i) db.PutRecord(BenchRecord(i));
    TRunSocket table;
    SetGateOutput(&table);
    TRunSocketUserGate userGate{table};
    TGateListener listener{table};
    TSessionLinkSettings ss;
    ss.nIDSPort = sessionServer.Port();
    TFrmIDSoc ids(ss);
    TUserEngineSettings us;
    us.dwLoadPlayInterval = 0;
    us.dwHumanFreeDelayTime = -1;
    auto users = std::make_unique<TUserEngine>(&PlayerFactory(), &userGate, us);
    TDBLinkSettings ds;
    ds.nDBPort = db.Port();
    TFrontEngine front(users.get(), ds);
    TLoginHandshake handshake(ids.Sessions(), front);
    TUserGateSink sink(table, handshake, *users, PlayerFactory());
    table.SetUserSink(&sink);
    ids.Initialize();
    TGateListenOptions o;
    // Port 0 lets the system choose a free port; the gate double reads the real one from
    // listener.Port().
    o.nPort = 0;
    listener.Open(o);
    std::atomic<bool> stop{false};
    // Plays the server's main loop, with a pause of a millisecond between passes. That pause is
    // part of the measured login time.
    std::thread mainLoop([&] {
      while (!stop) {
        ids.Run();
        users->ProcessHumans();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    // The admissions below travel over the session link, so both server links must be up before
    // they are sent.
    while (!(ids.Connected() && front.Connected() && sessionServer.HasClient()))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    test::GateDouble gate;
    gate.Connect(listener.Port());
    while (table.UsedSlots() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The number 1000 + i comes back in the login text of the same account. The wait that follows
    // makes sure the sessions are known before the first login is sent.
    for (int i = 0; i < n; ++i) sessionServer.Admit("acc" + std::to_string(i), 1000 + i, "10.0.0.1");
    while (ids.Sessions().Count() < n) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Built ahead so that the timed part sends it in one call. The opens come before the data
    // frames, and player i uses the id 1 + i in both. For i = 0 the text is
    // "#1*#acc0/u0/u0/1000/1/a/b/c/0/1/0!" and a closing zero byte, appended as a character
    // because a literal's own terminator would not be copied.
    std::string burst;
    for (int i = 0; i < n; ++i) burst += test::GateDouble::Frame(GM_OPEN, 1 + i, std::string("10.0.0.1") + '\0');
    for (int i = 0; i < n; ++i) {
      std::string u = "u" + std::to_string(i);
      burst += test::GateDouble::Frame(GM_DATA, 1 + i,
                                       "#1*#acc" + std::to_string(i) + "/" + u + "/" + u + "/" +
                                           std::to_string(1000 + i) + "/1/a/b/c/0/1/0!" + '\0');
    }
    // The gate's reads run on a thread of their own: the server's frames
    // (notices) must not back up the connection.
    std::atomic<bool> reading{true};
    std::thread reader([&] {
      TMsgHeader h;
      std::string body;
      while (reading) gate.ReadFrame(h, body, 50);
    });
    state.ResumeTiming();

    // The timed span runs from this send until the manager counts n players; the polling sleep
    // limits its precision to about half a millisecond.
    gate.SendRaw(burst);
    while (world.Players() < n) std::this_thread::sleep_for(std::chrono::microseconds(500));

    state.PauseTiming();
    // The loop thread uses ids and users, and the reader uses the gate, so both are joined before
    // those objects are closed or destroyed.
    stop = true;
    mainLoop.join();
    reading = false;
    reader.join();
    gate.Close();
    listener.Close();
    while (table.UsedSlots() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Detached once the slots are empty, while the sink and the engine behind it still exist.
    table.SetUserSink(nullptr);
    world.t.Stop();
    // The front engine holds a pointer to the user engine, so it is stopped before users is reset.
    front.StopAndDrain(1000);
    users.reset();
    SetGateOutput(nullptr);
    state.ResumeTiming();
  }
  state.counters["logins"] = n;
}
// Real time is reported because the work happens on other threads while this one mostly sleeps.
BENCHMARK(BM_LoginsIntoTheWorld)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One pass of the map's player manager over players that have entered and
// have nothing to do (no messages, no timers); for comparison the players'
// own run steps without the manager's two view searches per player.
void BM_IdlePlayerPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchMap world;
  std::vector<IEnginePlayer*> made;
  for (int i = 0; i < n; ++i) {
    TUserOpenInfo info;
    info.sUserID = "u" + std::to_string(i);
    info.HumanRcd.Data = BenchRecord(i);
    info.LoadUser.sAccount = "acc" + std::to_string(i);
    info.LoadUser.nSocket = -1;  // no client: nothing is sent
    made.push_back(PlayerFactory().MakeNewHuman(info));
    PlayerFactory().StartHuman(made.back());
  }
  while (world.Players() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The flag is set on the world thread, which is already running these players.
  world.OnWorld([&] {
    for (IEnginePlayer* e : made) {
      auto* p = static_cast<IWorldPlayer*>(e->AsPlayObject());
      p->m_boLoginNoticeOK = true;
    }
    return 0;
  });
  // Every player has logged on (its first ready pass runs the logon, which
  // is no idle work), then settles.
  const auto readyBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The ready players are counted on the world thread; the wait ends when all n are ready or at
  // the 30-second deadline.
  while (std::chrono::steady_clock::now() < readyBy && world.OnWorld([&] {
           int ready = 0;
           for (IEnginePlayer* e : made) ready += static_cast<IWorldPlayer*>(e->AsPlayObject())->m_boReadyRun;
           return ready;
         }) < n)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const bool ownRunOnly = state.range(1) != 0;
  for (auto _ : state) {
    // The clock is read inside the function on the world thread, so the wait for that thread and
    // the hand-over of the result are not counted. The seconds go to SetIterationTime, which
    // UseManualTime makes the reported time.
    const double secs = world.OnWorld([&] {
      const auto t0 = std::chrono::steady_clock::now();
      if (ownRunOnly) {
        // The players' own run step alone, without the manager's view searches.
        for (IEnginePlayer* e : made) e->AsPlayObject()->Run();
      } else {
        PlayManageOf(world.envir)->Run();
      }
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    state.SetIterationTime(secs);
  }
  // The pointers in made are still in use by the world thread until it stops, so freeing the
  // players has to wait for this.
  world.t.Stop();
  for (IEnginePlayer* e : made) PlayerFactory().FreePlayer(e);
  state.counters["players"] = n;
}
// Args: players; 0 the manager's whole pass, 1 the players' own runs only.
BENCHMARK(BM_IdlePlayerPass)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
}  // namespace quarn
