// Items on the ground end to end over loopback: the gate double and the
// login doubles around the real links, the real user engine, player factory
// and world thread on a 12 x 12 map, and a published item table. A client
// picks up what lies under it; a player drops an item that a second player
// in view sees appear and picks up, and the first sees it vanish.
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
#include "player/PlayObject.h"
#include "player/PlayerParts.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/MapFiles.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/DeathTestKit.h"
#include "world/abil/MyAbil.h"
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

constexpr int kItE2eWaitMs = 30000;

template <class F>
bool ItE2eWait(F f, int ms = kItE2eWaitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return f();
}

class ItE2eThreadList final : public IEnvirThreadList {
 public:
  explicit ItE2eThreadList(IEnvirThread* t) : m_t(t) {}
  std::vector<IEnvirThread*> Threads() override { return {m_t}; }
  IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

 private:
  IEnvirThread* m_t;
};

// The world threads' saves go to the database-server link.
class ItE2eWorld final : public IWorldSubsystems {
 public:
  TFrontEngine* front = nullptr;
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override { front->AddToSaveRcdList(std::move(rcd)); }
};

// The function NPC of the world thread: which player ran which label.
class ItE2eFunctionNpc final : public IWorldNpc {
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

struct ItE2eMsg {
  TDefaultMessage head{};
  std::string text;  // decoded body
};

std::string ItE2eLoginText(const std::string& account, const std::string& user, int session) {
  return "#1*#" + account + "/" + user + "/" + user + "/" + std::to_string(session) + "/20240101/a/b/c/0/1/0!";
}

THumData ItE2eRecord(const std::string& user, const std::string& account, const std::string& name, int x, int y) {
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

class PlayItemE2EBase : public ::testing::Test {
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
    ASSERT_TRUE(ItE2eWait([&] { return ids->Connected() && front->Connected() && sessionServer.HasClient(); }));
    ASSERT_TRUE(gate.Connect(listener.Port()));
    ASSERT_TRUE(ItE2eWait([&] { return table.UsedSlots() == 1; }));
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
  bool Await(std::int32_t s, P pred, int ms = kItE2eWaitMs) {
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
        ItE2eMsg m;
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
      ItE2eMsg m;
      std::string_view rest;
      if (!ReadClientMessage(body.data(), body.size(), m.head, rest)) continue;
      m.text = DeCodeString(rest);
      got[h.nSocket].push_back(std::move(m));
    }
  }
  bool AwaitIdent(std::int32_t s, std::int32_t ident) {
    return Await(s, [&](const std::vector<ItE2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const ItE2eMsg& m) { return m.head.Ident == ident; });
    });
  }
  const ItE2eMsg* Find(std::int32_t s, std::int32_t ident) {
    for (const ItE2eMsg& m : got[s])
      if (m.head.Ident == ident) return &m;
    return nullptr;
  }

  void Open(std::int32_t socket) {
    gate.SendFrame(GM_OPEN, socket, std::string("10.0.0.1") + '\0');
    ASSERT_TRUE(ItE2eWait([&] { return true; }));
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
    EXPECT_TRUE(ItE2eWait([&] { return ids->Sessions().Has(session); }));
    gate.SendFrame(GM_OPEN, socket, std::string("10.0.0.1") + '\0');
    gate.SendFrame(GM_DATA, socket, ItE2eLoginText(account, user, session) + '\0');
    EXPECT_TRUE(AwaitIdent(socket, SM_SENDNOTICE));
    SendClient(socket, CM_LOGINNOTICEOK, R"({"cfg_npclist":"npc-v2"})");
    EXPECT_TRUE(AwaitIdent(socket, SM_PLAYSETUP));
    IEnginePlayer* e = users->GetPlayObject(user);
    return e ? e->AsPlayObject() : nullptr;
  }

  TempDir dir;
  TEnvirThread t{0};
  ItE2eThreadList list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
  ItE2eFunctionNpc* fn = new ItE2eFunctionNpc;
  ItE2eWorld world;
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
  std::map<std::int32_t, std::vector<ItE2eMsg>> got;
  std::map<std::int32_t, int> closes;
};


constexpr int kSword = 3001;

class PlayItemE2E : public PlayItemE2EBase {
 protected:
  void SetUp() override {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kSword;
    d->Name = "Sword";
    d->StdMode = 5;
    d->Weight = 1;
    d->Looks = 77;
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    death.Def(kSword, "Sword");
    PlayItemE2EBase::SetUp();
  }
  void TearDown() override {
    PlayItemE2EBase::TearDown();
    SetItemManager(nullptr);
  }
  // Runs f on the world thread and waits for it.
  template <class F>
  void OnWorld(F f) {
    std::promise<void> done;
    t.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().get();
  }
  std::unique_ptr<TUserItem> Sword(std::int64_t makeIndex) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(kSword);
    it->ResetMakeIndex(makeIndex, 0);
    it->SetDura(1000);
    it->DuraMax = 1000;
    return it;
  }
  // CM_PICKUP: the cell in Param and Tag, the ground item id as the body.
  void PickAt(std::int32_t socket, int x, int y, const std::string& body) {
    TDefaultMessage h{};
    h.Ident = CM_PICKUP;
    h.Param = x;
    h.Tag = y;
    const std::string coded = EncodeString(body);
    h.nLength = static_cast<std::int32_t>(coded.size());
    gate.SendFrame(GM_DATA, socket, GateDouble::DataBody(h, coded));
  }
  // The room to carry: without a level table a player keeps the weight
  // limit of its record, which the test record leaves at 0.
  void Carry(TPlayObject* p) {
    OnWorld([&] {
      p->Abil().m_Abil.MaxWeight = 1000;
      p->Abil().m_WAbil.MaxWeight = 1000;
    });
  }
  bool Got(std::int32_t s, std::int32_t ident, const std::string& part) {
    return Await(s, [&](const std::vector<ItE2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const ItE2eMsg& m) {
        return m.head.Ident == ident && m.text.find(part) != std::string::npos;
      });
    });
  }
  TItemMagange mgr;
  FakeDeathWorld death;
};

TEST_F(PlayItemE2E, AGroundItemUnderThePlayerGoesIntoItsBag) {
  TPlayObject* p = Enter(1, ItE2eRecord("u1", "acc", "Hero", 5, 5), 7);
  ASSERT_NE(p, nullptr);
  Carry(p);
  std::int64_t groundId = 0;
  OnWorld([&] {
    auto mi = std::make_unique<TCellItem>();
    mi->ItemObj = Sword(3004242);
    mi->Name = "Sword";
    mi->nID = GetMapItemNumber();
    mi->Looks = 77;
    mi->Count = 1;
    mi->dwCanPickUpTick = GetTickCount64();
    groundId = mi->nID;
    ASSERT_EQ(envir->AddToMap(5, 5, OS_ITEMOBJECT, mi.get(), 0), mi.get());
    mi.release();
  });
  // A ground id that is not under the player: the client is told to hide it.
  PickAt(1, 5, 5, "999999;");
  ASSERT_TRUE(AwaitIdent(1, SM_ITEMHIDE));
  // A request naming another cell is ignored; then the real one.
  PickAt(1, 6, 5, std::to_string(groundId));
  PickAt(1, 5, 5, std::to_string(groundId));
  ASSERT_TRUE(Got(1, SM_ADDITEM, "0_3004242"));
  ASSERT_TRUE(Got(1, SM_AUTOPICKITEMLIST, std::to_string(kSword) + ",5,5"));
  int inBag = 0;
  bool groundEmpty = false;
  OnWorld([&] {
    inBag = p->Bagt().Count();
    groundEmpty = envir->GetItem(5, 5) == nullptr;
  });
  EXPECT_EQ(inBag, 1);
  EXPECT_TRUE(groundEmpty);
  // Only one SM_ADDITEM: the ignored request took nothing.
  EXPECT_EQ(std::count_if(got[1].begin(), got[1].end(), [](const ItE2eMsg& m) { return m.head.Ident == SM_ADDITEM; }),
            1);
}

TEST_F(PlayItemE2E, ADroppedItemIsSeenPickedUpByANeighbourAndVanishesForTheDropper) {
  TPlayObject* a = Enter(1, ItE2eRecord("u1", "acc", "Hero", 5, 5), 7);
  TPlayObject* b = Enter(2, ItE2eRecord("u2", "acc2", "Friend", 7, 7), 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  Carry(a);
  Carry(b);
  bool added = false;
  OnWorld([&] {
    auto it = Sword(3005151);
    added = a->AddItemToBag(it, false, 0, false);
  });
  ASSERT_TRUE(added);
  ASSERT_TRUE(Got(1, SM_ADDITEM, "0_3005151"));
  // The drop lands on the first free cell around the dropper: (4, 4).
  SendClient(1, CM_DROPITEM, R"({"ItemName":"Sword","SMakeIndex":"0_3005151"})");
  ASSERT_TRUE(Got(1, SM_DROPITEM_SUCCESS_New, "0_3005151"));
  ASSERT_TRUE(AwaitIdent(2, SM_ITEMSHOW));  // the neighbour sees it appear
  int aBag = -1;
  std::int32_t dx = -1, dy = -1;
  OnWorld([&] {
    aBag = a->Bagt().Count();
    for (int x = 3; x <= 6 && dx < 0; ++x)
      for (int y = 3; y <= 6; ++y)
        if (envir->GetItem(x, y)) {
          dx = x;
          dy = y;
          break;
        }
  });
  EXPECT_EQ(aBag, 0);
  ASSERT_GE(dx, 0);
  // The neighbour is moved onto the item's cell and picks it up.
  b->QueueMsg(RM_CDM_MAPMOVE, 1, dx, dy, 0, "E2", 0);
  ASSERT_TRUE(ItE2eWait([&] {
    bool there = false;
    OnWorld([&] { there = b->m_nCurrX == dx && b->m_nCurrY == dy; });
    return there;
  }));
  PickAt(2, dx, dy, "");
  ASSERT_TRUE(Got(2, SM_ADDITEM, "0_3005151"));
  ASSERT_TRUE(AwaitIdent(1, SM_ITEMHIDE));  // and the dropper sees it vanish
  int bBag = 0;
  OnWorld([&] { bBag = b->Bagt().Count(); });
  EXPECT_EQ(bBag, 1);
}

}  // namespace
}  // namespace quarn::test
