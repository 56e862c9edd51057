// 1,000 logins through the gate, session server and database server
// doubles: the time until every player is online.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/GateOutput.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserGateSink.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GateIdents.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/SessionServerDouble.h"

namespace quarn {
namespace {

// Each iteration builds a complete login path in one process, from gate listener to user engine,
// with doubles at its outer ends. The timed part admits the accounts, sends one burst of opens and
// login lines, and ends when the engine's user count reaches n. A separate thread plays the
// server's main loop by running the session link and the login pass. BenchPlayer only keeps the
// names it was made with, and its object pointer is its own address in disguise, which
// BenchFactory casts back.
class BenchPlayer : public IEnginePlayer {
 public:
  explicit BenchPlayer(const TUserOpenInfo& i)
      : m_User(i.sUserID), m_Name(i.HumanRcd.Data.sChrName.Get()), m_Acc(i.LoadUser.sAccount), m_Ip(i.LoadUser.sIPaddr) {}
  TPlayObject* AsPlayObject() override { return reinterpret_cast<TPlayObject*>(this); }
  const std::string& UserID() const override { return m_User; }
  const std::string& CharName() const override { return m_Name; }
  const std::string& Account() const override { return m_Acc; }
  const std::string& IPaddr() const override { return m_Ip; }
  bool Ghost() const override { return false; }
  void QueueMsg(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string_view,
                std::int32_t) override {}
  void SendDefMessage(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string_view) override {}
  void DoSaveSelf() override {}

 private:
  std::string m_User, m_Name, m_Acc, m_Ip;
};

class BenchFactory : public IPlayObjectFactory {
 public:
  // The player is handed out as a raw pointer and released through FreePlayer.
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo& info) override { return new BenchPlayer(info); }
  void FreePlayer(IEnginePlayer* p) override { delete p; }
  // Undoes AsPlayObject, so it is valid only for pointers that came from a BenchPlayer.
  IEnginePlayer* FromPlayObject(TPlayObject* p) override { return reinterpret_cast<BenchPlayer*>(p); }
};

void BM_ThousandLogins(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Servers, links and records are set up off the clock.
    state.PauseTiming();
    boStartReady = true;
    test::SessionServerDouble sessionServer;
    test::DBServerDouble db;
    // The names u, acc and N plus the index must agree with the admissions and login lines below.
    for (int i = 0; i < n; ++i)
      db.PutRecord(test::MakeHumRecord("u" + std::to_string(i), "acc" + std::to_string(i), "N" + std::to_string(i)));
    // Each object is built after those it is given, so reverse destruction takes down the users of
    // an object before the object itself.
    BenchFactory factory;
    TRunSocket table;
    SetGateOutput(&table);
    TRunSocketUserGate userGate{table};
    TGateListener listener{table};
    TSessionLinkSettings ss;
    ss.nIDSPort = sessionServer.Port();
    TFrmIDSoc ids(ss);
    TUserEngineSettings us;
    us.dwLoadPlayInterval = static_cast<Tick>(state.range(1));  // the login pass interval
    TUserEngine users(&factory, &userGate, us);
    TDBLinkSettings ds;
    ds.nDBPort = db.Port();
    TFrontEngine front(&users, ds);
    TLoginHandshake handshake(ids.Sessions(), front);
    TUserGateSink sink(table, handshake, users, factory);
    // The sink is in place before the listener opens, so the first gate already finds it.
    table.SetUserSink(&sink);
    ids.Initialize();
    TGateListenOptions o;
    o.nPort = 0;
    listener.Open(o);
    std::atomic<bool> stop{false};
    // Both calls run on this one thread with a 1 ms pause between rounds, which sets the finest
    // step at which logins can advance.
    std::thread mainLoop([&] {
      while (!stop) {
        ids.Run();
        users.ProcessHumans();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    while (!(ids.Connected() && front.Connected() && sessionServer.HasClient())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    test::GateDouble gate;
    gate.Connect(listener.Port());
    while (table.UsedSlots() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.ResumeTiming();

    // The session server admits everyone, the clients arrive and log in.
    for (int i = 0; i < n; ++i) sessionServer.Admit("acc" + std::to_string(i), 1000 + i, "10.0.0.1");
    while (ids.Sessions().Count() < n) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::string burst;
    // All opens come before all login lines, so each socket number is known when its data arrives.
    for (int i = 0; i < n; ++i) burst += test::GateDouble::Frame(GM_OPEN, 1 + i, std::string("10.0.0.1") + '\0');
    for (int i = 0; i < n; ++i) {
      std::string u = "u" + std::to_string(i);
      // For i = 7 this is socket 8 with acc7, u7 and the number 1007, the same number that Admit
      // gave the session server for acc7.
      burst += test::GateDouble::Frame(GM_DATA, 1 + i,
                                       "#1*#acc" + std::to_string(i) + "/" + u + "/" + u + "/" +
                                           std::to_string(1000 + i) + "/1/a/b/c/0/1/0!" + '\0');
    }
    gate.SendRaw(burst);
    while (users.GetUserCount() < n) std::this_thread::sleep_for(std::chrono::microseconds(200));

    state.PauseTiming();
    // The loop thread goes first, because it uses ids and users. The sink stays attached until the
    // last slot is free, and only then is the front engine drained and the gate output cleared.
    stop = true;
    mainLoop.join();
    gate.Close();
    listener.Close();
    // The slots hand their players' losses to the sink: wait until they are done.
    while (table.UsedSlots() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    table.SetUserSink(nullptr);
    front.StopAndDrain(1000);
    SetGateOutput(nullptr);
    boStartReady = false;
    state.ResumeTiming();
  }
  state.counters["logins"] = n;
}
// Runs 1,000 logins with a login pass interval of 200 and then of 0. Real time is used because the
// work happens on other threads.
BENCHMARK(BM_ThousandLogins)->Args({1000, 200})->Args({1000, 0})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace quarn
