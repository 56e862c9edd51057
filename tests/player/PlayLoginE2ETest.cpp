// A login end to end over loopback: a gate double, the session-server and
// database-server doubles around the real links, the real user engine and
// player factory, and a real world thread running a 12 x 12 map. The
// player reads the notice, enters with its sequence of sends, chats, and
// leaves with one quitting save when the gate closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include "player/NearbyChatDouble.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/MapFiles.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "world/creature/BaseObject.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr int kE2eWaitMs = 30000;

template <class F>
bool E2eWait(F f, int ms = kE2eWaitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return f();
}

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
  TFrontEngine* front = nullptr;
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override { front->AddToSaveRcdList(std::move(rcd)); }
};

// The function NPC of the world thread: which player ran which label.
class E2eFunctionNpc final : public IWorldNpc {
 public:
  std::string CharName() const override { return "fn"; }
  void GotoLable(IWorldPlayer* player, const std::string& sLabel) override {
    std::lock_guard<std::mutex> g(mu);
    runs.emplace_back(player ? player->UserID() : std::string(), sLabel);
  }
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
};

std::string E2eLoginText(const std::string& account, const std::string& user, int session) {
  return "#1*#" + account + "/" + user + "/" + user + "/" + std::to_string(session) + "/20240101/a/b/c/0/1/0!";
}

THumData E2eRecord(const std::string& user, const std::string& account, const std::string& name, int x, int y) {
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

class PlayLoginE2E : public ::testing::Test {
 protected:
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
    users = std::make_unique<TUserEngine>(&PlayerFactory(), &userGate, us);
    TDBLinkSettings ds;
    ds.nDBPort = db.Port();
    ds.dwConnectInterval = 20;
    front = std::make_unique<TFrontEngine>(users.get(), ds);
    world.front = front.get();
    SetWorldSubsystems(&world);
    handshake = std::make_unique<TLoginHandshake>(ids->Sessions(), *front);
    sink = std::make_unique<TUserGateSink>(table, *handshake, *users, PlayerFactory());
    table.SetUserSink(sink.get());
    ids->Initialize();
    TGateListenOptions o;
    o.nPort = 0;
    ASSERT_TRUE(listener.Open(o));
    t.StartRun();
    mainLoop = std::thread([this] {
      while (!stop) {
        ids->Run();
        users->ProcessHumans();
        std::this_thread::sleep_for(1ms);
      }
    });
    ASSERT_TRUE(E2eWait([&] { return ids->Connected() && front->Connected() && sessionServer.HasClient(); }));
    ASSERT_TRUE(gate.Connect(listener.Port()));
    ASSERT_TRUE(E2eWait([&] { return table.UsedSlots() == 1; }));
  }

  void TearDown() override {
    stop = true;
    mainLoop.join();
    gate.Close();
    listener.Close();
    while (table.UsedSlots() != 0) std::this_thread::sleep_for(1ms);
    table.SetUserSink(nullptr);
    t.Stop();
    front->StopAndDrain(1000);
    users.reset();  // frees the players still online
    SetWorldSubsystems(nullptr);
    SetGateOutput(nullptr);
    StopMsgWorkers();
    FreeNonePlayObjects();
    SetEnvirMapManager(nullptr);
    SetWorldPlayerLiveness(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    g_ClientConfig.Clear();
    g_ClientConfigValue.Clear();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "0";
      c.nHomeX = 289;
      c.nHomeY = 618;
    });
    boStartReady = false;
  }

  // Reads the server's frames until `pred` holds for what socket `s` got.
  template <class P>
  bool Await(std::int32_t s, P pred, int ms = kE2eWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (pred(got[s])) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      TMsgHeader h;
      std::string body;
      if (!gate.ReadFrame(h, body, static_cast<int>(left.count()))) return pred(got[s]);
      if (h.wIdent == GM_CLOSE) {
        ++closes[h.nSocket];
        continue;
      }
      if (h.wIdent == GM_SENDREFMSG) {
        // One area frame for many sockets: coded head, coded body, "/s1/s2".
        if (!body.empty() && body.back() == '\0') body.pop_back();
        E2eMsg m;
        if (body.size() < 48 || !DecodeMessage(std::string_view(body).substr(0, 48), m.head)) continue;
        const std::size_t slash = body.find('/', 48);
        m.text = DeCodeString(std::string_view(body).substr(48, slash == std::string::npos ? std::string::npos : slash - 48));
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
      m.text = DeCodeString(rest);
      got[h.nSocket].push_back(std::move(m));
    }
  }
  bool AwaitIdent(std::int32_t s, std::int32_t ident) {
    return Await(s, [&](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) { return m.head.Ident == ident; });
    });
  }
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
    h.nLength = static_cast<std::int32_t>(coded.size());
    gate.SendFrame(GM_DATA, socket, GateDouble::DataBody(h, coded));
  }
  // Logs a character in on `socket` and confirms its notice; the player.
  TPlayObject* Enter(std::int32_t socket, const THumData& rec, int session) {
    const std::string user = rec.sUserID.Get(), account = rec.sAccount.Get();
    db.PutRecord(rec);
    sessionServer.Admit(account, session, "10.0.0.1");
    EXPECT_TRUE(E2eWait([&] { return ids->Sessions().Has(session); }));
    gate.SendFrame(GM_OPEN, socket, std::string("10.0.0.1") + '\0');
    gate.SendFrame(GM_DATA, socket, E2eLoginText(account, user, session) + '\0');
    EXPECT_TRUE(AwaitIdent(socket, SM_SENDNOTICE));
    SendClient(socket, CM_LOGINNOTICEOK, R"({"cfg_npclist":"npc-v2"})");
    EXPECT_TRUE(AwaitIdent(socket, SM_PLAYSETUP));
    IEnginePlayer* e = users->GetPlayObject(user);
    return e ? e->AsPlayObject() : nullptr;
  }

  TempDir dir;
  TEnvirThread t{0};
  E2eThreadList list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
  E2eFunctionNpc* fn = new E2eFunctionNpc;
  E2eWorld world;
  NearbyChatDouble chat;  // installed while the fixture lives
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
  std::atomic<bool> stop{false};
  std::thread mainLoop;
  std::map<std::int32_t, std::vector<E2eMsg>> got;
  std::map<std::int32_t, int> closes;
};

TEST_F(PlayLoginE2E, NoticeEntryChatAndTheGatesCloseWithOneQuittingSave) {
  const THumData loaded = E2eRecord("u1", "acc", "Hero", 5, 5);
  TPlayObject* p = Enter(1, loaded, 7);
  ASSERT_NE(p, nullptr);
  // The entry sequence in its order; the notice reply named the current
  // npc list, so only the group-buff table went out before it.
  const std::vector<std::int32_t> order = {SM_SENDNOTICE,   SM_CLIENTCONFIG, SM_NEWMAP,         SM_LOGON,
                                           SM_SENDSERVERCONFIG, SM_ABILITY,  SM_BAGITEMS,       SM_SENDUSEITEMS,
                                           SM_SENDMYMAGIC,  SM_GOLDCHANGED, SM_WEIGHTCHANGED,  SM_PLAYSETUP};
  std::vector<std::int32_t> seen;
  for (const E2eMsg& m : got[1])
    if (std::find(order.begin(), order.end(), m.head.Ident) != order.end()) seen.push_back(m.head.Ident);
  EXPECT_EQ(seen, order);
  const E2eMsg* cfg = Find(1, SM_CLIENTCONFIG);
  ASSERT_NE(cfg, nullptr);
  EXPECT_NE(cfg->text.find("cfg_groupbuff"), std::string::npos);
  const E2eMsg* logon = Find(1, SM_LOGON);
  ASSERT_NE(logon, nullptr);
  EXPECT_EQ(logon->head.Param, 5);
  EXPECT_EQ(logon->head.Tag, 5);
  // "@Login" runs on the world thread right after the last send.
  ASSERT_TRUE(E2eWait([&] { return fn->Count("u1", "@Login") >= 1; }));
  EXPECT_EQ(fn->Count("u1", "@Login"), 1);

  // A line goes to the chat processor; said nearby, the second player next
  // to the first hears it, and so does the speaker.
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Friend", 6, 5), 8);
  ASSERT_NE(q, nullptr);
  auto hears = [](const char* what) {
    return [what](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const E2eMsg& m) {
        return m.head.Ident == SM_HEAR && m.text.find(what) != std::string::npos;
      });
    };
  };
  // The view searches of both players have to run first: repeat the line.
  ASSERT_TRUE(E2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"hello"})");
    return Await(2, hears("hello"), 200);
  }));
  EXPECT_TRUE(Await(1, hears("hello")));
  // An area message posted from another thread is announced on the map's.
  // (A round trip to the world thread first: what it wrote is seen here.)
  std::promise<void> synced;
  t.Async([&] { synced.set_value(); });
  synced.get_future().get();
  p->uMsg->SendRefMsg(RM_HEAR, 0, 0, 0, 0, R"({"Msg":"from afar"})");
  EXPECT_TRUE(Await(2, hears("from afar")));
  // A malformed line is dropped before the chat processor; the player stays.
  SendClient(1, CM_SAY, "not json");
  SendClient(1, CM_SAY, R"({"ChannelId":9,"Msg":"x"})");
  SendClient(1, CM_SAY, R"({"ChannelId":6,"Msg":"last"})");
  ASSERT_TRUE(Await(2, hears("last")));
  EXPECT_FALSE(chat.Saw("not json"));
  EXPECT_FALSE(chat.Saw("\"ChannelId\":9"));

  // The gate closes the connection: the player leaves once, saved once.
  gate.SendFrame(GM_CLOSE, 1);
  ASSERT_TRUE(E2eWait([&] { return users->GetPlayObject("u1") == nullptr; }));
  ASSERT_TRUE(E2eWait([&] { return db.QuitSaveCount("u1") == 1; }));
  ASSERT_TRUE(E2eWait([&] { return PlayerFactory().FromPlayObject(p) == nullptr; }));  // freed
  EXPECT_EQ(fn->Count("u1", "@PlayOffLine"), 1);
  THumData saved;
  ASSERT_TRUE(db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.DataVer, loaded.DataVer + 1);
  EXPECT_EQ(saved.sChrName.Get(), loaded.sChrName.Get());
  EXPECT_EQ(saved.sCurMap.Get(), loaded.sCurMap.Get());
  EXPECT_EQ(saved.wCurX, loaded.wCurX);
  EXPECT_EQ(saved.wCurY, loaded.wCurY);
  EXPECT_EQ(saved.Abil.Level, loaded.Abil.Level);
  EXPECT_EQ(saved.Abil.HP, loaded.Abil.HP);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(db.QuitSaveCount("u1"), 1);
  EXPECT_NE(users->GetPlayObject("u2"), nullptr);
}

TEST_F(PlayLoginE2E, ASecondLoginOfTheSameUserKicksTheFirstWithCode41) {
  TPlayObject* first = Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7);
  ASSERT_NE(first, nullptr);
  // A record loaded for the same user id while the first is online.
  auto info = std::make_unique<TUserOpenInfo>();
  info->sUserID = "u1";
  info->HumanRcd.Data = E2eRecord("u1", "acc", "Hero", 5, 5);
  info->LoadUser.sAccount = "acc";
  info->LoadUser.nSocket = 3;
  users->AddUserOpenInfo(std::move(info));
  ASSERT_TRUE(AwaitIdent(1, SM_KICK));
  EXPECT_EQ(Find(1, SM_KICK)->head.Recog, 41);
  ASSERT_TRUE(E2eWait([&] { return db.QuitSaveCount("u1") == 1; }));
  ASSERT_TRUE(E2eWait([&] { return PlayerFactory().FromPlayObject(first) == nullptr; }));
  EXPECT_EQ(fn->Count("u1", "@PlayOffLine"), 1);
  EXPECT_EQ(users->GetPlayObject("u1"), nullptr);  // the second login was refused
  // Through the gate the next login of the user enters again.
  TPlayObject* again = Enter(4, E2eRecord("u1", "acc", "Hero", 5, 5), 9);
  EXPECT_NE(again, nullptr);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// Wearing a weapon through the gate: the wearer is told, and the player
// standing next to him sees the new weapon look.
TEST_F(PlayLoginE2E, ATakeOnChangesTheLooksTheOtherPlayerSees) {
  TItemMagange mgr;
  {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = 4001;
    d->Name = "屠龙";
    d->StdMode = 5;
    d->Shape = 33;  // the weapon look
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
  }
  SetItemManager(&mgr);
  TPlayObject* p = Enter(1, E2eRecord("u1", "acc", "Hero", 5, 5), 7);
  TPlayObject* q = Enter(2, E2eRecord("u2", "acc2", "Friend", 6, 5), 8);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  // Both view searches have run once the neighbour hears a line.
  ASSERT_TRUE(E2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"look"})");
    return Await(2, [](const std::vector<E2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) { return m.head.Ident == SM_HEAR; });
    }, 200);
  }));
  std::promise<void> given;
  t.Async([&] {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(4001);
    it->SetMakeIndex(9001);
    it->SetsMakeIndex("0_9001");
    it->btWhere = -1;
    p->Bagt().AddItemEx(it);
    given.set_value();
  });
  given.get_future().get();
  TDefaultMessage h{};
  h.Ident = CM_TAKEONITEM;
  h.Param = 1;
  const std::string coded = EncodeString("0_9001");
  h.nLength = static_cast<std::int32_t>(coded.size());
  gate.SendFrame(GM_DATA, 1, GateDouble::DataBody(h, coded));
  ASSERT_TRUE(AwaitIdent(1, SM_TAKEON_OK));
  EXPECT_EQ(Find(1, SM_TAKEON_OK)->head.Recog, 1);
  ASSERT_TRUE(Await(2, [](const std::vector<E2eMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const E2eMsg& m) {
      return m.head.Ident == SM_FEATURECHANGED && m.head.Recog == 1 && m.head.Param == 33;
    });
  }));
  gate.SendFrame(GM_CLOSE, 1);
  gate.SendFrame(GM_CLOSE, 2);
  ASSERT_TRUE(E2eWait([&] { return users->GetPlayObject("u1") == nullptr && users->GetPlayObject("u2") == nullptr; }));
  SetItemManager(nullptr);
}

}  // namespace
}  // namespace quarn::test
