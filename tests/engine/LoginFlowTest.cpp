// A login carried end to end over loopback: a gate double, the session
// server double and the database server double around the real links.
#include <gtest/gtest.h>

#include <atomic>
#include <zlib.h>
#include <thread>

#include "PlayerDouble.h"
#include "engine/GateOutput.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "engine/user/UserGateSink.h"
#include "config/ConfigStore.h"
#include "engine/EngineSettings.h"
#include "foundation/LogThrottle.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/SessionServerDouble.h"

namespace quarn {
namespace {

using test::PlayerDouble;
using test::WaitFor;

std::string LoginText(const std::string& account, const std::string& user, int session) {
  return "#1*#" + account + "/" + user + "/" + user + "/" + std::to_string(session) + "/20240101/a/b/c/0/1/0!";
}

class LoginFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    boStartReady = true;
    SetGateOutput(&table);
    TSessionLinkSettings ss;
    ss.nIDSPort = sessionServer.Port();
    ss.dwReconnectTime = 20;
    ss.dwClearEmptyTime = 0;  // closed sessions are announced at once
    ss.dwCloseGraceTime = 0;
    ids = std::make_unique<TFrmIDSoc>(ss);
    TUserEngineSettings us;
    us.dwLoadPlayInterval = 0;
    users = std::make_unique<TUserEngine>(&factory, &userGate, us);
    users->SetSessionList(&ids->Sessions());
    TDBLinkSettings ds;
    ds.nDBPort = db.Port();
    ds.dwConnectInterval = 20;
    front = std::make_unique<TFrontEngine>(users.get(), ds);
    factory.Front = front.get();
    handshake = std::make_unique<TLoginHandshake>(ids->Sessions(), *front);
    sink = std::make_unique<TUserGateSink>(table, *handshake, *users, factory);
    table.SetUserSink(sink.get());
    ids->Initialize();
    TGateListenOptions o;
    o.nPort = 0;
    ASSERT_TRUE(listener.Open(o));
    mainLoop = std::thread([this] {
      while (!stop) {
        ids->Run();
        users->ProcessHumans();
        for (auto* p : factory.Made()) p->Step();  // the players' own run steps
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    ASSERT_TRUE(WaitFor([&] { return ids->Connected() && front->Connected() && sessionServer.HasClient(); }));
    ASSERT_TRUE(gate.Connect(listener.Port()));
    ASSERT_TRUE(WaitFor([&] { return table.UsedSlots() == 1; }));
  }
  void TearDown() override {
    stop = true;
    mainLoop.join();
    gate.Close();
    listener.Close();
    // The slots hand their players' losses to the sink: wait until they are done.
    EXPECT_TRUE(WaitFor([&] { return table.UsedSlots() == 0; })) << "a gate slot stayed in use";
    table.SetUserSink(nullptr);
    front->StopAndDrain(1000);
    users.reset();
    SetGateOutput(nullptr);
    boStartReady = false;
  }
  void OpenUser(std::int32_t socket, const char* ip = "10.0.0.1") {
    gate.SendFrame(GM_OPEN, socket, std::string(ip) + '\0');
    TMsgHeader h;
    std::string body;
    ASSERT_TRUE(gate.ReadFrameOf(GM_SERVERUSERINDEX, h, body));
  }
  void Admit(const std::string& account, int session, const std::string& addr = "10.0.0.1") {
    sessionServer.Admit(account, session, addr);
    ASSERT_TRUE(WaitFor([&] { return ids->Sessions().Has(session); }));
  }
  void SendLogin(std::int32_t socket, const std::string& account, const std::string& user, int session) {
    gate.SendFrame(GM_DATA, socket, LoginText(account, user, session) + '\0');
  }
  PlayerDouble* Player(const std::string& user) { return static_cast<PlayerDouble*>(users->GetPlayObject(user)); }

  test::SessionServerDouble sessionServer;
  test::DBServerDouble db;
  test::PlayerFactoryDouble factory;
  TRunSocket table;
  TRunSocketUserGate userGate{table};
  TGateListener listener{table};
  std::unique_ptr<TFrmIDSoc> ids;
  std::unique_ptr<TUserEngine> users;
  std::unique_ptr<TFrontEngine> front;
  std::unique_ptr<TLoginHandshake> handshake;
  std::unique_ptr<TUserGateSink> sink;
  test::GateDouble gate;
  std::atomic<bool> stop{false};
  std::thread mainLoop;
};

TEST_F(LoginFlow, ALoginReachesAWaitingPlayerWhoseMessagesAreRouted) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  Admit("acc", 7);
  OpenUser(1);
  SendLogin(1, "acc", "u1", 7);
  ASSERT_TRUE(WaitFor([&] { return Player("u1") != nullptr; }));
  PlayerDouble* p = Player("u1");
  EXPECT_EQ(p->CharName(), "Hero");
  EXPECT_EQ(p->m_nSocket.load(), 1);
  EXPECT_EQ(db.LastLoadAccount(), "acc");

  // Once attached, the connection's data frames are client messages.
  TDefaultMessage h{};
  h.Ident = CM_SAY;
  h.nLength = 2;
  ASSERT_TRUE(WaitFor([&] {
    gate.SendFrame(GM_DATA, 1, test::GateDouble::DataBody(h, "hi"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !p->Queued().empty();
  }));
  EXPECT_EQ(p->Queued()[0].wIdent, CM_SAY);
  EXPECT_EQ(p->Queued()[0].sMsg, "hi");
}

TEST_F(LoginFlow, EveryBrokenAdmissionIsRefusedWithItsLogLine) {
  db.PutRecord(test::MakeHumRecord("u2", "mallory", "Thief"));
  db.PutRecord(test::MakeHumRecord("u3", "", "Nobody"));
  db.PutRecord(test::MakeHumRecord("u4", "acc", "Ok"));
  Admit("acc", 7);
  Admit("acc", 8, "10.9.9.9");
  Admit("acc", 9);
  Admit("acc", 10);
  Admit("acc", 11);
  struct Case {
    const char* name;
    std::int32_t socket;
    const char* user;
    int session;
    const char* logLine;
  };
  const Case cases[] = {
      {"wrong session", 21, "u4", 99, "GetSession Fail：no session"},
      {"wrong address", 22, "u4", 8, "GetSession Fail：address differs"},
      {"foreign character", 23, "u2", 9, "refused for account acc: the record belongs to mallory"},
      // A record whose account the database server left empty answers the
      // load that asked for it.
      {"record without an account", 24, "u3", 10, nullptr},
      {"first use", 25, "u4", 7, nullptr},
      {"reused session", 26, "u4", 7, "GetSession Fail：session already used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::CaptureLog log;
    OpenUser(c.socket);
    SendLogin(c.socket, "acc", c.user, c.session);
    if (!c.logLine) {
      ASSERT_TRUE(WaitFor([&] { return Player(c.user) != nullptr; }));
      continue;
    }
    ASSERT_TRUE(WaitFor([&] { return log.Contains(c.logLine); }));
  }
  EXPECT_EQ(users->GetUserCount(), 2);
}

// A client that keeps sending a malformed login writes a few lines a
// minute, not one each time: the error log keeps room for the lines that
// matter. Another client's refusal is still logged.
TEST_F(LoginFlow, ARepeatedMalformedLoginIsLoggedAFewTimesAMinute) {
  test::CaptureLog log;
  for (int i = 0; i < 30; ++i) {
    OpenUser(100 + i, "10.7.7.7");
    gate.SendFrame(GM_DATA, 100 + i, std::string("#1not a login!") + '\0');
  }
  OpenUser(200, "10.8.8.8");
  gate.SendFrame(GM_DATA, 200, std::string("#1not a login!") + '\0');
  ASSERT_TRUE(WaitFor([&] { return log.Contains("[Login] refused from 10.8.8.8: malformed login text"); }));
  std::size_t lines = 0;
  for (const auto& l : log.Lines()) lines += l.text.find("refused from 10.7.7.7: malformed login text") != std::string::npos;
  EXPECT_EQ(lines, kLogThrottleBurst);
}

// A player who leaves closes its session: the session server hears of it
// (code 102), and the same admission lets the account in again (a return
// to the character selection) though never while its player is in the game.
TEST_F(LoginFlow, APlayerWhoLeavesClosesItsSessionWhichAdmitsItAgain) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  Admit("acc", 7);
  OpenUser(1);
  SendLogin(1, "acc", "u1", 7);
  ASSERT_TRUE(WaitFor([&] { return Player("u1") != nullptr; }));
  {
    test::CaptureLog log;
    OpenUser(2);
    SendLogin(2, "acc", "u1", 7);
    ASSERT_TRUE(WaitFor([&] { return log.Contains("GetSession Fail：session already used"); }));
  }
  EXPECT_EQ(sessionServer.Received().find("(102/"), std::string::npos);

  gate.SendFrame(GM_CLOSE, 1);
  ASSERT_TRUE(WaitFor([&] { return Player("u1") == nullptr; }));
  const std::string closed = "(102/" + EncodeString("acc") + "/7)";
  ASSERT_TRUE(WaitFor([&] { return sessionServer.Received().find(closed) != std::string::npos; }));

  OpenUser(3);
  SendLogin(3, "acc", "u1", 7);
  ASSERT_TRUE(WaitFor([&] {
    PlayerDouble* p = Player("u1");
    return p && p->m_nSocket == 3;
  }));
}

TEST_F(LoginFlow, ASecondLoginKicksTheFirstAndTheSaveReachesTheDatabaseServer) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  Admit("acc", 7);
  Admit("acc", 8);
  OpenUser(1);
  SendLogin(1, "acc", "u1", 7);
  ASSERT_TRUE(WaitFor([&] { return Player("u1") != nullptr; }));
  PlayerDouble* first = Player("u1");
  first->m_Rec.DataVer = 42;

  OpenUser(2);
  SendLogin(2, "acc", "u1", 8);
  ASSERT_TRUE(WaitFor([&] {
    PlayerDouble* p = Player("u1");
    return p && p != first && p->m_nSocket == 2;
  }));
  auto sent = first->Sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), SM_KICK), sent.end());
  THumData saved;
  ASSERT_TRUE(db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.DataVer, 42);
  EXPECT_EQ(Player("u1")->m_Rec.DataVer, 42);  // the new player has what the first saved
}

// A player in offline play has left its connection: the connection's close
// no longer closes the player (another player's close, sent after it,
// shows the gate's frames were handled).
TEST_F(LoginFlow, AConnectionCloseLeavesAnOffLinePlayer) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  db.PutRecord(test::MakeHumRecord("u2", "acc2", "Other"));
  Admit("acc", 7);
  Admit("acc2", 9);
  OpenUser(1);
  SendLogin(1, "acc", "u1", 7);
  ASSERT_TRUE(WaitFor([&] { return Player("u1") != nullptr; }));
  OpenUser(2);
  SendLogin(2, "acc2", "u2", 9);
  ASSERT_TRUE(WaitFor([&] { return Player("u2") != nullptr; }));
  Player("u1")->m_boOffLinePlay = true;
  gate.SendFrame(GM_CLOSE, 1);
  gate.SendFrame(GM_CLOSE, 2);
  ASSERT_TRUE(WaitFor([&] {
    PlayerDouble* other = Player("u2");
    return !other || other->m_boSoftClose.load() != 0;
  }));
  ASSERT_NE(Player("u1"), nullptr);
  EXPECT_EQ(Player("u1")->m_boSoftClose.load(), 0);
  EXPECT_EQ(Player("u1")->m_boEmergencyClose.load(), 0);
}

TEST_F(LoginFlow, AnotherAccountsLoginCannotPushAPlayerOut) {
  db.PutRecord(test::MakeHumRecord("u1", "alice", "Hero"));
  Admit("alice", 7);
  Admit("bob", 8);
  Admit("alice", 9);
  OpenUser(1);
  SendLogin(1, "alice", "u1", 7);
  ASSERT_TRUE(WaitFor([&] { return Player("u1") != nullptr; }));
  PlayerDouble* first = Player("u1");

  // Bob's session is sound, but the character he names is Alice's.
  test::CaptureLog log;
  OpenUser(2);
  SendLogin(2, "bob", "u1", 8);
  ASSERT_TRUE(WaitFor([&] { return log.Contains("login of account bob refused: character u1 is online for account alice"); }));
  EXPECT_EQ(Player("u1"), first);
  auto sent = first->Sent();
  EXPECT_EQ(std::find(sent.begin(), sent.end(), SM_KICK), sent.end());
  EXPECT_EQ(first->m_nSocket.load(), 1);

  // Alice's own new login still takes over her character.
  OpenUser(3);
  SendLogin(3, "alice", "u1", 9);
  ASSERT_TRUE(WaitFor([&] {
    PlayerDouble* p = Player("u1");
    return p && p != first && p->m_nSocket == 3;
  }));
  sent = first->Sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), SM_KICK), sent.end());
}

TEST_F(LoginFlow, TheDatabaseServerGoingAwayDuringPlayLosesNoSave) {
  // (A server that acknowledges: a save counts as done once answered, not
  // only after the wait that tells a server without acknowledgements.)
  db.SetAckSaves(true);
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  Admit("acc", 7);
  OpenUser(1);
  SendLogin(1, "acc", "u1", 7);
  ASSERT_TRUE(WaitFor([&] { return Player("u1") != nullptr; }));
  Player("u1")->m_Rec.DataVer = 77;

  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !front->Connected(); }));
  EXPECT_TRUE(users->KickPlayObject("u1"));  // the player leaves while the database server is away
  ASSERT_TRUE(WaitFor([&] { return users->GetPlayObject("u1") == nullptr && front->GetSaveRcdCnt() == 1; }));
  db.SetAvailable(true);
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  THumData saved;
  ASSERT_TRUE(db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.DataVer, 77);
}

// On the cross server, a home server's link brings a visitor: the record
// arrives packed in a cross-server data frame of a connection without a
// player, the user engine's arrival step takes it (its debug line names the
// packed length) and the visitor joins the login queue and enters.
TEST_F(LoginFlow, ACrossServerArrivalThroughTheGateBecomesAPlayer) {
  struct CrossServer {
    CrossServer() {
      SetEngineLinkSettings({1, false, false, false});
      g_DataConfig.Get()->Runtime().sKuafuServerID[0] = 3;
    }
    ~CrossServer() {
      SetEngineLinkSettings({});
      g_DataConfig.Get()->Runtime().sKuafuServerID[0] = -1;
    }
  } cross;
  TUserEngineServiceLinks links;
  links.KuafuServer = [] { return 1; };
  TUserEngineServices services(*users, links);
  sink->SetKuafu(&services.Kuafu);
  test::CaptureLog log;
  THumData rec = test::MakeHumRecord("visitor", "vacc", "Visitor");
  const std::string raw = rec.asstring();
  uLongf n = compressBound(raw.size());
  std::string packed(n, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
                     raw.size()),
            Z_OK);
  packed.resize(n);
  gate.SendFrame(GM_OPEN, 9, std::string("10.0.0.9") + '\0', 3, 0);
  TMsgHeader h;
  std::string body;
  ASSERT_TRUE(gate.ReadFrameOf(GM_SERVERUSERINDEX, h, body));
  gate.SendFrame(GM_DATA_KUAFU, 9, packed, h.wUserListIndex, 3);
  ASSERT_TRUE(WaitFor([&] { return Player("visitor") != nullptr; }));
  EXPECT_EQ(Player("visitor")->CharName(), "Visitor");
  EXPECT_EQ(Player("visitor")->m_nSocket.load(), 9);
  EXPECT_TRUE(log.Contains(">>>>AddKuafuData:" + std::to_string(packed.size()), TLogChannel::Debug));
  // The visitor leaves before the services go.
  EXPECT_TRUE(users->KickPlayObject("visitor"));
  ASSERT_TRUE(WaitFor([&] { return users->GetPlayObject("visitor") == nullptr; }));
  sink->SetKuafu(nullptr);
}

}  // namespace
}  // namespace quarn
