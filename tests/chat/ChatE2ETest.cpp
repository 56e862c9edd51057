// Chat end to end over loopback: two clients behind a gate double log in
// through the session-server and database-server doubles, the real user
// engine and player factory, onto a real world thread whose tick drains the
// chat processor. Nearby, shout and private lines reach the right clients
// with the right bodies; a private line to an absent player is answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "chat/AssistThread.h"
#include "chat/ChatParts.h"
#include "chat/ChatServices.h"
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
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/client/ClientConfig.h"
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
#include "world/thread/AssistChat.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr int kChatE2eWaitMs = 30000;

template <class F>
bool ChatE2eWait(F f, int ms = kChatE2eWaitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return f();
}

class ChatE2eThreadList final : public IEnvirThreadList {
 public:
  explicit ChatE2eThreadList(IEnvirThread* t) : m_t(t) {}
  std::vector<IEnvirThread*> Threads() override { return {m_t}; }
  IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

 private:
  IEnvirThread* m_t;
};

// The world thread's saves go to the database-server link; its tick drains
// the chat processor.
class ChatE2eWorld final : public IWorldSubsystems {
 public:
  TFrontEngine* front = nullptr;
  std::atomic<TAssistThread*> assist{nullptr};
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override { front->AddToSaveRcdList(std::move(rcd)); }
  void AssistRun() override {
    if (TAssistThread* a = assist.load()) a->OnRun();
  }
};

class ChatE2eFunctionNpc final : public IWorldNpc {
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

struct ChatE2eMsg {
  TDefaultMessage head{};
  std::string text;  // decoded body, as UTF-8
};

THumData ChatE2eRecord(const std::string& user, const std::string& account, const std::string& name, int x, int y) {
  THumData r = MakeHumRecord(user, account, name);
  r.sCurMap.Set("C2");
  r.wCurX = static_cast<std::uint16_t>(x);
  r.wCurY = static_cast<std::uint16_t>(y);
  r.sHomeMap.Set("C2");
  r.wHomeX = 5;
  r.wHomeY = 5;
  r.Abil.Level = 20;  // above the shout and private-line levels
  r.Abil.HP = 20;
  r.Abil.MaxHP = 20;
  return r;
}

// A body as UTF-8: JSON bodies go out as they are; one that does not
// parse is read as GBK.
std::string ChatE2eUtf8(const std::string& raw) {
  if (!nlohmann::json::parse(raw, nullptr, false).is_discarded()) return raw;
  return GbkToUtf8(raw);
}

class ChatE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    boStartReady = true;
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    StartMsgWorkers();
    dir.Write("Map/C2.map", MapFileBytes(OpenMapRows(12, 12)));
    mm.SetProgramDir(dir.path());
    mm.SetThreadList(&list);
    envir = mm.AddMapInfo("C2", "C2", "chat", 0, TMapFlag{});
    ASSERT_NE(envir, nullptr);
    SetEnvirMapManager(&mm);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "C2";
      c.nHomeX = 5;
      c.nHomeY = 5;
      c.dwSaveHumanRcdTime = 600000;
    });
    g_ClientConfig.SetValue("cfg_npclist", "npc-v2");
    g_ClientConfigValue.SetValue("cfg_npclist", R"({"LableName":"cfg_npclist","Ver":"npc-v2","Value":[]})");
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
    // The chat processor over the real online table and world threads.
    chatWorld = MakeChatWorldLinks([this] { return users.get(); });
    assist = std::make_unique<TAssistThread>(*chatWorld);
    SetAssistChat(assist.get());
    world.assist.store(assist.get());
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
    ASSERT_TRUE(ChatE2eWait([&] { return ids->Connected() && front->Connected() && sessionServer.HasClient(); }));
    ASSERT_TRUE(gate.Connect(listener.Port()));
    ASSERT_TRUE(ChatE2eWait([&] { return table.UsedSlots() == 1; }));
  }

  void TearDown() override {
    stop = true;
    if (mainLoop.joinable()) mainLoop.join();
    gate.Close();
    listener.Close();
    EXPECT_TRUE(ChatE2eWait([&] { return table.UsedSlots() == 0; })) << "a gate slot stayed in use";
    table.SetUserSink(nullptr);
    t.Stop();
    world.assist.store(nullptr);
    SetAssistChat(nullptr);
    front->StopAndDrain(1000);
    users.reset();  // frees the players still online
    assist.reset();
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
  bool Await(std::int32_t s, P pred, int ms = kChatE2eWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (pred(got[s])) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      TMsgHeader h;
      std::string body;
      if (!gate.ReadFrame(h, body, static_cast<int>(left.count()))) return pred(got[s]);
      if (h.wIdent == GM_SENDREFMSG) {
        // One area frame for many sockets: coded head, coded body, "/s1/s2".
        if (!body.empty() && body.back() == '\0') body.pop_back();
        ChatE2eMsg m;
        if (body.size() < 48 || !DecodeMessage(std::string_view(body).substr(0, 48), m.head)) continue;
        const std::size_t slash = body.find('/', 48);
        m.text = ChatE2eUtf8(
            DeCodeString(std::string_view(body).substr(48, slash == std::string::npos ? std::string::npos : slash - 48)));
        for (std::size_t at = slash; at != std::string::npos && at < body.size();) {
          const std::size_t next = body.find('/', at + 1);
          got[std::stoi(body.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1))].push_back(m);
          at = next;
        }
        continue;
      }
      if (h.wIdent != GM_DATA) continue;
      ChatE2eMsg m;
      std::string_view rest;
      if (!ReadClientMessage(body.data(), body.size(), m.head, rest)) continue;
      m.text = ChatE2eUtf8(DeCodeString(rest));
      got[h.nSocket].push_back(std::move(m));
    }
  }
  bool AwaitIdent(std::int32_t s, std::int32_t ident) {
    return Await(s, [&](const std::vector<ChatE2eMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const ChatE2eMsg& m) { return m.head.Ident == ident; });
    });
  }
  // The first message of the kind whose body holds `what`, read as JSON.
  static const ChatE2eMsg* Holding(const std::vector<ChatE2eMsg>& v, std::int32_t ident, const std::string& what) {
    for (const ChatE2eMsg& m : v)
      if (m.head.Ident == ident && m.text.find(what) != std::string::npos) return &m;
    return nullptr;
  }
  // Keys stay in the order they were written.
  nlohmann::ordered_json AwaitJson(std::int32_t s, std::int32_t ident, const std::string& what,
                                   int ms = kChatE2eWaitMs) {
    if (!Await(s, [&](const std::vector<ChatE2eMsg>& v) { return Holding(v, ident, what) != nullptr; }, ms))
      return nlohmann::ordered_json();
    return nlohmann::ordered_json::parse(Holding(got[s], ident, what)->text, nullptr, false);
  }
  std::size_t CountHolding(std::int32_t s, std::int32_t ident, const std::string& what) {
    return static_cast<std::size_t>(std::count_if(got[s].begin(), got[s].end(), [&](const ChatE2eMsg& m) {
      return m.head.Ident == ident && m.text.find(what) != std::string::npos;
    }));
  }

  void SendClient(std::int32_t socket, std::int32_t ident, const std::string& text) {
    TDefaultMessage h{};
    h.Ident = ident;
    std::string coded = EncodeString(text);
    h.nLength = static_cast<std::int32_t>(coded.size());
    gate.SendFrame(GM_DATA, socket, GateDouble::DataBody(h, coded));
  }
  TPlayObject* Enter(std::int32_t socket, const THumData& rec, int session) {
    const std::string user = rec.sUserID.Get(), account = rec.sAccount.Get();
    db.PutRecord(rec);
    sessionServer.Admit(account, session, "10.0.0.1");
    EXPECT_TRUE(ChatE2eWait([&] { return ids->Sessions().Has(session); }));
    gate.SendFrame(GM_OPEN, socket, std::string("10.0.0.1") + '\0');
    gate.SendFrame(GM_DATA, socket, "#1*#" + account + "/" + user + "/" + user + "/" + std::to_string(session) +
                                        "/20240101/a/b/c/0/1/0!" + '\0');
    EXPECT_TRUE(AwaitIdent(socket, SM_SENDNOTICE));
    SendClient(socket, CM_LOGINNOTICEOK, R"({"cfg_npclist":"npc-v2"})");
    EXPECT_TRUE(AwaitIdent(socket, SM_PLAYSETUP));
    IEnginePlayer* e = users->GetPlayObject(user);
    return e ? e->AsPlayObject() : nullptr;
  }

  TempDir dir;
  TEnvirThread t{0};
  ChatE2eThreadList list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
  ChatE2eFunctionNpc* fn = new ChatE2eFunctionNpc;
  ChatE2eWorld world;
  std::unique_ptr<IChatWorld> chatWorld;
  std::unique_ptr<TAssistThread> assist;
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
  std::map<std::int32_t, std::vector<ChatE2eMsg>> got;
};

TEST_F(ChatE2E, NearbyShoutAndPrivateLinesReachTheRightClients) {
  ASSERT_NE(Enter(1, ChatE2eRecord("u1", "acc1", "Hero", 5, 5), 7), nullptr);
  ASSERT_NE(Enter(2, ChatE2eRecord("u2", "acc2", "Friend", 6, 5), 8), nullptr);

  // Nearby: the view searches of both players have to run first, so the
  // line is repeated until the neighbour hears it; the speaker hears it too.
  nlohmann::ordered_json nearby;
  ASSERT_TRUE(ChatE2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":6,"Msg":"hello there","mt":"0"})");
    nearby = AwaitJson(2, SM_HEAR, "hello there", 200);
    return nearby.is_object();
  }));
  EXPECT_EQ(nearby.dump(), R"({"FColor":0,"BColor":255,"Msg":"hello there","ChannelId":6,"SendName":"Hero",)"
                           R"("SendId":"u1","mt":"0"})");
  EXPECT_TRUE(AwaitJson(1, SM_HEAR, "hello there").is_object());

  // Shout: every player of the map who hears shouts, the speaker included.
  SendClient(2, CM_SAY, R"({"ChannelId":2,"Msg":"loud words"})");
  const nlohmann::ordered_json shout = AwaitJson(1, SM_HEAR, "loud words");
  EXPECT_EQ(shout.dump(), R"({"Msg":"loud words","FColor":0,"BColor":151,"ChannelId":2,"SendName":"Friend",)"
                          R"("SendId":"u2"})");
  EXPECT_TRUE(AwaitJson(2, SM_HEAR, "loud words").is_object());

  // Private: the receiver gets the line, the speaker its copy; a "/" in
  // the text stays in it. The receiver's "@privatechat" runs.
  SendClient(1, CM_SAY, R"({"ChannelId":3,"Target":"Friend","Msg":"psst a/b","mt":"1"})");
  const nlohmann::ordered_json heard = AwaitJson(2, SM_HEAR, "psst a/b");
  EXPECT_EQ(heard.dump(), R"({"ChannelId":3,"Msg":"psst a/b","FColor":252,"BColor":255,"SendName":"Hero",)"
                          R"("SendId":"u1","mt":"1","Suffix":"[%d级]","Level":20})");
  const nlohmann::ordered_json copy = AwaitJson(1, SM_HEAR, "psst a/b");
  EXPECT_EQ(copy.dump(), R"({"ChannelId":3,"Msg":"psst a/b","FColor":255,"BColor":56,"SendName":"Friend",)"
                         R"("SendId":"u1","mt":"1"})");
  EXPECT_TRUE(ChatE2eWait([&] { return fn->Count("u2", "@privatechat") == 1; }));

  // A private line to nobody online: the speaker is told, nobody hears it.
  SendClient(2, CM_SAY, R"({"ChannelId":3,"Target":"Nobody","Msg":"anyone?"})");
  const nlohmann::ordered_json absent = AwaitJson(2, SM_SYSMESSAGE, "Nobody  没有在线...");
  ASSERT_TRUE(absent.is_object());
  // Round trip: a private line of the second player arrives after it.
  SendClient(2, CM_SAY, R"({"ChannelId":3,"Target":"Hero","Msg":"done"})");
  ASSERT_TRUE(AwaitJson(1, SM_HEAR, "done").is_object());
  EXPECT_EQ(CountHolding(1, SM_HEAR, "anyone?"), 0u);
  EXPECT_EQ(CountHolding(2, SM_HEAR, "anyone?"), 0u);
  // Each line came once to each client.
  EXPECT_EQ(CountHolding(2, SM_HEAR, "psst a/b"), 1u);
  EXPECT_EQ(CountHolding(1, SM_HEAR, "loud words"), 1u);

  // The speaker is among its own viewers: a nearby line reaches its client
  // once, by the same area message as the neighbour's.
  SendClient(1, CM_SAY, R"({"ChannelId":6,"Msg":"once more","mt":"0"})");
  ASSERT_TRUE(AwaitJson(2, SM_HEAR, "once more").is_object());
  ASSERT_TRUE(AwaitJson(1, SM_HEAR, "once more").is_object());
  SendClient(2, CM_SAY, R"({"ChannelId":3,"Target":"Hero","Msg":"over"})");
  ASSERT_TRUE(AwaitJson(1, SM_HEAR, "over").is_object());
  EXPECT_EQ(CountHolding(1, SM_HEAR, "once more"), 1u);
}

TEST_F(ChatE2E, ChannelOneAndRefusedLinesReachNobody) {
  ASSERT_NE(Enter(1, ChatE2eRecord("u1", "acc1", "Hero", 5, 5), 7), nullptr);
  ASSERT_NE(Enter(2, ChatE2eRecord("u2", "acc2", "Friend", 6, 5), 8), nullptr);
  ASSERT_TRUE(ChatE2eWait([&] {
    SendClient(1, CM_SAY, R"({"ChannelId":6,"Msg":"seen"})");
    return AwaitJson(2, SM_HEAR, "seen", 200).is_object();
  }));
  // Channel 1 passes the common steps only; a private line below the
  // level is refused with the level message.
  g_DataConfig.Modify([](TGameConfig& c) { c.nCanPrivateMsgLevel = 20; });
  SendClient(1, CM_SAY, R"({"ChannelId":1,"Msg":"into the void"})");
  SendClient(1, CM_SAY, R"({"ChannelId":3,"Target":"Friend","Msg":"too low"})");
  EXPECT_TRUE(AwaitJson(1, SM_SYSMESSAGE, "等级达到20级以上才能使用").is_object());
  g_DataConfig.Modify([](TGameConfig& c) { c.nCanPrivateMsgLevel = 10; });
  // A "Msg" that is an object (a shown item) travels as its JSON text.
  SendClient(1, CM_SAY, R"({"ChannelId":6,"Msg":{"item":"sword"},"mt":"3"})");
  const nlohmann::ordered_json shown = AwaitJson(2, SM_HEAR, "sword");
  EXPECT_EQ(shown.value("Msg", ""), R"({"item":"sword"})");
  EXPECT_EQ(shown.value("FColor", 0), 255);  // the show-item colours
  SendClient(1, CM_SAY, R"({"ChannelId":6,"Msg":"after"})");
  ASSERT_TRUE(AwaitJson(2, SM_HEAR, "after").is_object());
  EXPECT_EQ(CountHolding(2, SM_HEAR, "into the void"), 0u);
  EXPECT_EQ(CountHolding(1, SM_HEAR, "into the void"), 0u);
  EXPECT_EQ(CountHolding(2, SM_HEAR, "too low"), 0u);
}

}  // namespace
}  // namespace quarn::test
