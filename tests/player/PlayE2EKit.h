/*
 * Lets a test log characters in over real sockets and read what the server sends back to each of
 * them. Frames written by the gate double pass the listener, the gate table and the sink to the
 * login handshake or the user engine, and from there to the world thread. Replies come back
 * through the table, and Await files them by socket in got. Three threads matter: a loop thread
 * runs the session link and the user engine, the world thread owns the map and its creatures, and
 * the test thread reads frames. World state is therefore reached through OnWorld.
 */
#pragma once
// The end-to-end fixture of the player tests: a gate double, the session-server
// and database-server doubles around the real links, the real user engine and
// player factory, and a real world thread running a 12 x 12 map.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include "config/ConfigStore.h"
#include "engine/GateOutput.h"
#include "engine/MsgWorkers.h"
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
#include "foundation/wire/Frames.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/client/ClientConfig.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "foundation/records/UserItem.h"
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/MapFiles.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CharDescRcd.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {

using namespace std::chrono_literals;

// Only a failing wait lasts this long, since the waits end as soon as their condition holds.
constexpr int kE2eWaitMs = 30000;

// Polls every 2 ms and looks once more after the deadline, so a change during the last sleep is
// not missed. f runs on the calling thread, often many times.
template <class F>
inline bool E2eWait(F f, int ms = kE2eWaitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return f();
}

// There is a single world thread here, and the fixture owns it; the list only points at it and
// makes no others. A map added with another server number would get no thread of its own.
class E2eThreadList final : public IEnvirThreadList {
 public:
  explicit E2eThreadList(IEnvirThread* t) : m_t(t) {}
  std::vector<IEnvirThread*> Threads() override { return {m_t}; }
  IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

 private:
  IEnvirThread* m_t;
};

// The world threads' saves go to the database-server link.
class E2eWorld final : public IWorldSubsystems {
 public:
  // Filled in by SetUp before the world thread starts, because a save passes straight through this
  // pointer.
  TFrontEngine* front = nullptr;
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override { front->AddToSaveRcdList(std::move(rcd)); }
};

// The function NPC of the world thread: which player ran which label.
class E2eFunctionNpc final : public IWorldNpc {
 public:
  std::string CharName() const override { return "fn"; }
  // Runs on the world thread while the test counts from its own, hence the lock. A label without a
  // player is kept under an empty user id.
  void GotoLable(IWorldPlayer* player, const std::string& sLabel) override {
    std::lock_guard<std::mutex> g(mu);
    runs.emplace_back(player ? player->UserID() : std::string(), sLabel);
  }
  // Counts exact pairs of user and label, so a test can tell that a label ran once and not twice.
  int Count(const std::string& user, const std::string& label) {
    std::lock_guard<std::mutex> g(mu);
    return static_cast<int>(std::count(runs.begin(), runs.end(), std::make_pair(user, label)));
  }
  std::mutex mu;
  std::vector<std::pair<std::string, std::string>> runs;
};

struct E2eMsg {
  TDefaultMessage head{};
  std::string text;  // decoded body
  std::string raw;   // the body as sent (binary records come uncoded)
};

// The description record that follows SM_LOGON, SM_TURN, SM_DEATH and
// SM_SKELETON, read as its bytes; false when the body is not one.
inline bool E2eDesc(const E2eMsg& m, TCharDescRcd& r) {
  if (m.raw.size() != sizeof r) return false;
  std::memcpy(&r, m.raw.data(), sizeof r);
  return true;
}

// The user name stands twice: account "acc", user "u" and session 5 begin "#1*#acc/u/u/5/". The
// session must be the number that was admitted for the account.
inline std::string E2eLoginText(const std::string& account, const std::string& user, int session) {
  return "#1*#" + account + "/" + user + "/" + user + "/" + std::to_string(session) + "/20240101/a/b/c/0/1/0!";
}

// The position has to lie on the 12 x 12 map. The home is the same map and point that SetUp puts
// into the settings.
inline THumData E2eRecord(const std::string& user, const std::string& account, const std::string& name, int x, int y) {
  THumData r = MakeHumRecord(user, account, name);
  r.sCurMap.Set("E2");
  r.wCurX = static_cast<std::uint16_t>(x);
  r.wCurY = static_cast<std::uint16_t>(y);
  r.sHomeMap.Set("E2");
  r.wHomeX = 5;
  r.wHomeY = 5;
  r.Abil.Level = 3;
  r.Abil.HP = 20;
  r.Abil.MaxHP = 20;
  r.DataVer = 7;
  return r;
}

class PlayE2EFixture : public ::testing::Test {
 protected:
  // Builds from the inside out: world and map, then the links, then the engine and the sink that
  // joins them, and last the gate. Whatever a part points at exists before the part does, and the
  // threads start only when all is wired.
  void SetUp() override {
    boStartReady = true;
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    StartMsgWorkers();
    dir.Write("Map/E2.map", MapFileBytes(OpenMapRows(12, 12)));
    mm.SetProgramDir(dir.path());
    // The map asks this list for its thread when it is added, so the list comes first.
    mm.SetThreadList(&list);
    envir = mm.AddMapInfo("E2", "E2", "e2e", 0, TMapFlag{});
    ASSERT_NE(envir, nullptr);
    SetEnvirMapManager(&mm);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "E2";
      c.nHomeX = 5;
      c.nHomeY = 5;
      c.dwSaveHumanRcdTime = 600000;
    });
    // The Ver inside each value repeats the version stored under the same name. Enter reports
    // "npc-v2" for the NPC list and says nothing about the group buffs, so the two strings here
    // and the one in Enter have to change together.
    g_ClientConfig.SetValue("cfg_npclist", "npc-v2");
    g_ClientConfigValue.SetValue("cfg_npclist", R"({"LableName":"cfg_npclist","Ver":"npc-v2","Value":[]})");
    g_ClientConfig.SetValue("cfg_groupbuff", "gb-v1");
    g_ClientConfigValue.SetValue("cfg_groupbuff", R"({"LableName":"cfg_groupbuff","Ver":"gb-v1","Value":[]})");
    t.FunctionNPC = fn;  // the thread owns its NPCs
    SetGateOutput(&table);
    TSessionLinkSettings ss;
    ss.nIDSPort = sessionServer.Port();
    ss.dwReconnectTime = 20;
    ids = std::make_unique<TFrmIDSoc>(ss);
    TUserEngineSettings us;
    us.dwLoadPlayInterval = 0;
    us.dwHumanFreeDelayTime = -1;
    // GateForUsers is virtual and is called from SetUp, not from a constructor, so a derived
    // fixture's override takes effect.
    users = std::make_unique<TUserEngine>(&PlayerFactory(), GateForUsers(), us);
    TDBLinkSettings ds;
    ds.nDBPort = db.Port();
    ds.dwConnectInterval = 20;
    front = std::make_unique<TFrontEngine>(users.get(), ds);
    // The world gets its database link before it is made known and before the world thread runs,
    // so no save can meet a null pointer.
    world.front = front.get();
    SetWorldSubsystems(&world);
    handshake = std::make_unique<TLoginHandshake>(ids->Sessions(), *front);
    sink = std::make_unique<TUserGateSink>(table, *handshake, *users, PlayerFactory());
    // The sink is in place before the listener opens, so the first gate frame already has
    // somewhere to go.
    table.SetUserSink(sink.get());
    ids->Initialize();
    TGateListenOptions o;
    // Port 0 lets the system choose a free port; the gate double asks the listener for it below.
    o.nPort = 0;
    ASSERT_TRUE(listener.Open(o));
    t.StartRun();
    // Stands in for the server's main loop. From here on the session link and the user engine are
    // run by this thread until TearDown joins it.
    mainLoop = std::thread([this] {
      while (!stop) {
        ids->Run();
        users->ProcessHumans();
        std::this_thread::sleep_for(1ms);
      }
    });
    // The gate connects only when both server links are up, so a login cannot arrive before the
    // links it depends on. The used slot below shows that the gate was accepted.
    ASSERT_TRUE(E2eWait([&] { return ids->Connected() && front->Connected() && sessionServer.HasClient(); }));
    ASSERT_TRUE(gate.Connect(listener.Port()));
    ASSERT_TRUE(E2eWait([&] { return table.UsedSlots() == 1; }));
  }

  // The order is the point here. The loop thread ends first, then the gate closes and its slot
  // must come free, and only then is the sink taken away. The world thread stops before the
  // database link drains, so no new save comes in behind the drain.
  void TearDown() override {
    stop = true;
    mainLoop.join();
    gate.Close();
    listener.Close();
    EXPECT_TRUE(E2eWait([&] { return table.UsedSlots() == 0; })) << "a gate slot stayed in use";
    table.SetUserSink(nullptr);
    t.Stop();
    front->StopAndDrain(1000);
    // The message workers read the players their queued area messages
    // name: they stop before the players are freed.
    StopMsgWorkers();
    users.reset();  // frees the players still online
    AfterWorldStopped();
    SetWorldSubsystems(nullptr);
    SetGateOutput(nullptr);
    FreeNonePlayObjects();
    SetEnvirMapManager(nullptr);
    SetWorldPlayerLiveness(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    g_ClientConfig.Clear();
    g_ClientConfigValue.Clear();
    // These settings are process-wide and outlive the fixture, so the home point is put back for
    // the tests that follow.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "0";
      c.nHomeX = 289;
      c.nHomeY = 618;
    });
    boStartReady = false;
  }

  // Runs once the world thread has stopped and the players are freed:
  // objects a test put on the map go here.
  virtual void AfterWorldStopped() {}
  // The gate table as the user engine reaches it.
  virtual IUserGate* GateForUsers() { return &userGate; }

  // Runs f on the world thread and waits for it.
  template <class F>
  void OnWorld(F f) {
    // The call returns only after f has run, so f may use the caller's locals by reference.
    std::promise<void> done;
    t.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().get();
  }

  // Reads the server's frames until `pred` holds for what socket `s` got.
  template <class P>
  bool Await(std::int32_t s, P pred, int ms = kE2eWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      // Looks at what has already come in before reading on. Messages are kept for the whole test,
      // so pred sees the full history of the socket, including those filed while another socket
      // was awaited.
      if (pred(got[s])) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      TMsgHeader h;
      std::string body;
      if (!gate.ReadFrame(h, body, static_cast<int>(left.count()))) return pred(got[s]);
      if (h.wIdent == GM_CLOSE) {
        // A close is counted and not filed as a message, so pred cannot see it; a test looks in
        // closes.
        ++closes[h.nSocket];
        continue;
      }
      if (h.wIdent == GM_SENDREFMSG) {
        // One area frame for many sockets: coded head, coded body, "/s1/s2".
        if (!body.empty() && body.back() == '\0') body.pop_back();
        E2eMsg m;
        // The head is 36 bytes, and the six-bit coding turns 3 bytes into 4 characters: 36 / 3 * 4
        // = 48. Anything shorter cannot hold a head and is skipped.
        if (body.size() < 48 || !DecodeMessage(std::string_view(body).substr(0, 48), m.head)) continue;
        const std::size_t slash = body.find('/', 48);
        m.raw = body.substr(48, slash == std::string::npos ? std::string::npos : slash - 48);
        m.text = DeCodeString(m.raw);
        // Each round takes the number between one slash and the next: "/7/9" files the message
        // under 7 and then under 9. Without a slash the loop does not run and the message is filed
        // nowhere.
        for (std::size_t at = slash; at != std::string::npos && at < body.size();) {
          const std::size_t next = body.find('/', at + 1);
          got[std::stoi(body.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1))].push_back(m);
          at = next;
        }
        continue;
      }
      if (h.wIdent != GM_DATA) continue;
      E2eMsg m;
      std::string_view rest;
      if (!ReadClientMessage(body.data(), body.size(), m.head, rest)) continue;
      // rest points into body, so it is copied before body goes out of scope. For a binary record
      // raw is the field to use, as the text below is decoded regardless of what the body holds.
      m.raw = std::string(rest);
      m.text = DeCodeString(rest);
      got[h.nSocket].push_back(std::move(m));
    }
  }
  // True at once if such a message came at any earlier time. To wait for a new one, clear got for
  // the socket first.
  bool AwaitIdent(std::int32_t s, std::int32_t ident) {
    return Await(s, [&](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) { return m.head.Ident == ident; });
    });
  }
  // Gives the first match, not the newest. The pointer leads into the socket's vector, so it can
  // go stale as soon as Await files another message there.
  const E2eMsg* Find(std::int32_t s, std::int32_t ident) {
    for (const E2eMsg& m : got[s])
      if (m.head.Ident == ident) return &m;
    return nullptr;
  }

  void Open(std::int32_t socket) {
    gate.SendFrame(GM_OPEN, socket, std::string("10.0.0.1") + '\0');
    ASSERT_TRUE(E2eWait([&] { return true; }));
  }
  void SendClient(std::int32_t socket, std::int32_t ident, const std::string& text) {
    TDefaultMessage h{};
    h.Ident = ident;
    std::string coded = EncodeString(text);
    // The length counts the coded characters that are sent, not those of the plain text.
    h.nLength = static_cast<std::int32_t>(coded.size());
    gate.SendFrame(GM_DATA, socket, GateDouble::DataBody(h, coded));
  }
  // Logs a character in on `socket` and confirms its notice; the player.
  TPlayObject* Enter(std::int32_t socket, const THumData& rec, int session) {
    const std::string user = rec.sUserID.Get(), account = rec.sAccount.Get();
    db.PutRecord(rec);
    sessionServer.Admit(account, session, "10.0.0.1");
    // The admission travels over the session link and arrives on the loop thread, so the login
    // text must wait until the session is known. The character record was stored before that for
    // the same reason.
    EXPECT_TRUE(E2eWait([&] { return ids->Sessions().Has(session); }));
    // The socket has to be open before its login text. The added zero byte is part of both bodies,
    // since a string made from a literal leaves its terminator out.
    gate.SendFrame(GM_OPEN, socket, std::string("10.0.0.1") + '\0');
    gate.SendFrame(GM_DATA, socket, E2eLoginText(account, user, session) + '\0');
    EXPECT_TRUE(AwaitIdent(socket, SM_SENDNOTICE));
    SendClient(socket, CM_LOGINNOTICEOK, R"({"cfg_npclist":"npc-v2"})");
    EXPECT_TRUE(AwaitIdent(socket, SM_PLAYSETUP));
    // Null when the user is not online. The player lives on the world thread from now on, so a
    // test reads or changes it through OnWorld.
    IEnginePlayer* e = users->GetPlayObject(user);
    return e ? e->AsPlayObject() : nullptr;
  }

  TempDir dir;
  // Declared before the list that takes its address; members are built in the order in which they
  // stand here.
  TEnvirThread t{0};
  E2eThreadList list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
  // A plain pointer because the world thread takes the NPC over in SetUp; the fixture keeps it
  // only to count labels.
  E2eFunctionNpc* fn = new E2eFunctionNpc;
  E2eWorld world;
  SessionServerDouble sessionServer;
  DBServerDouble db;
  TRunSocket table;
  TRunSocketUserGate userGate{table};
  TGateListener listener{table};
  std::unique_ptr<TFrmIDSoc> ids;
  std::unique_ptr<TUserEngine> users;
  std::unique_ptr<TFrontEngine> front;
  std::unique_ptr<TLoginHandshake> handshake;
  std::unique_ptr<TUserGateSink> sink;
  GateDouble gate;
  // Atomic because the test thread sets it while the loop thread reads it.
  std::atomic<bool> stop{false};
  std::thread mainLoop;
  // Filled by Await on the thread that calls it, so neither this map nor closes needs a lock as
  // long as one thread does the reading.
  std::map<std::int32_t, std::vector<E2eMsg>> got;
  std::map<std::int32_t, int> closes;
};

}  // namespace quarn::test
