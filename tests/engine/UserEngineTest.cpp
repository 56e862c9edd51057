#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "PlayerDouble.h"
#include "engine/user/OnlineSample.h"
#include "engine/user/UserEngine.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/DBServerDouble.h"

namespace quarn {
namespace {

using test::PlayerDouble;

struct UserEngineFixture : ::testing::Test {
  test::FakeClock clock;
  test::PlayerFactoryDouble factory;
  test::UserGateDouble gate;
  TUserEngine engine{&factory, &gate, [] {
                       TUserEngineSettings s;
                       s.dwHumanFreeDelayTime = -1;
                       s.dwLoadPlayInterval = 0;
                       return s;
                     }()};
  std::vector<std::unique_ptr<PlayerDouble>> own;

  PlayerDouble* Online(const std::string& id, const std::string& name, const std::string& account,
                       const std::string& ip = "10.0.0.1") {
    own.push_back(std::make_unique<PlayerDouble>(id, name, account, ip));
    engine.AddPlayer(own.back().get());
    return own.back().get();
  }
  void Route(PlayerDouble* p, TDefaultMessage h, const std::string& body) {
    engine.ProcessUserMessage(p, &h, body.data(), body.size());
  }
  static std::unique_ptr<TUserOpenInfo> Login(const std::string& id, int sock) {
    auto info = std::make_unique<TUserOpenInfo>();
    info->sUserID = id;
    info->LoadUser.sAccount = "acc-" + id;
    info->LoadUser.sUserID = id;
    info->LoadUser.nSocket = sock;
    info->LoadUser.nGateIdx = 2;
    info->HumanRcd.Data = test::MakeHumRecord(id, "acc-" + id, "N" + id);
    return info;
  }
  void Pass() {
    clock.Advance(1);
    engine.ProcessHumans();
  }
  void TearDown() override {
    for (auto& p : own) engine.DelPlayer(p.get());
  }
};

// The online sample goes to the game database, which holds its own lock
// while its row callbacks look players up here: the sample is sent with the
// user engine's lock let go (another thread finds a player meanwhile).
TEST_F(UserEngineFixture, TheOnlineSampleIsSentWithTheUserEnginesLockLetGo) {
  Online("u1", "A", "acc");
  clock.SetUnixMs(LocalToUnix(2026, 12, 14, 12, 5, 0) * 1000);
  int sent = 0;
  bool found = false;
  // Kept out here: with the lock held, the look-up ends only after the pass
  // (the test then fails after the bound instead of hanging).
  std::future<bool> other;
  SetOnlineSampleSink([&](std::int64_t, std::int32_t) {
    ++sent;
    other = std::async(std::launch::async, [&] { return engine.GetPlayObject("u1") != nullptr; });
    found = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready && other.get();
  });
  Pass();
  SetOnlineSampleSink(nullptr);
  if (other.valid()) other.wait();
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(found);
}

TEST_F(UserEngineFixture, MessagesAreRoutedByIdent) {
  PlayerDouble* p = Online("u1", "A", "acc");
  const std::string gbk = "\xC4\xE3\xBA\xC3";  // 你好 in GBK
  const std::string utf8 = "你好";
  struct Case {
    std::int32_t ident;
    std::int32_t recog;
    std::string body;
    std::int64_t wParam, p1, p2;
    std::string text;
    std::int32_t index;
  };
  // Series 5, Param 6, Tag 7, nIndex 9 in every head.
  const Case cases[] = {
      {CM_DROPITEM, 3, utf8, 5, 3, 6, utf8, 0},
      {CM_LOGINNOTICEOK, 3, gbk, 5, 3, 6, utf8, 9},
      {CM_LUAMSG, 3, utf8, 5, 3, 6, utf8, 9},
      {CM_HEROTAKEONITEM, 3, utf8, 5, 3, 6, utf8, 9},
      {CM_WALK, 18 * 65536 + 52, "", 7, 52, 18, "", 0},
      {CM_SAY, 3, gbk, 5, 3, 6, utf8, 0},
      {CM_DROPITEM, 3, "", 5, 3, 6, "", 0},
  };
  for (const auto& c : cases) {
    TDefaultMessage h{};
    h.Ident = c.ident;
    h.Recog = c.recog;
    h.Series = 5;
    h.Param = 6;
    h.Tag = 7;
    h.nIndex = 9;
    h.nLength = static_cast<std::int32_t>(c.body.size());
    Route(p, h, c.body);
  }
  auto q = p->Queued();
  ASSERT_EQ(q.size(), std::size(cases));
  for (std::size_t i = 0; i < q.size(); ++i) {
    SCOPED_TRACE(cases[i].ident);
    EXPECT_EQ(q[i].wIdent, cases[i].ident);
    EXPECT_EQ(q[i].wParam, cases[i].wParam);
    EXPECT_EQ(q[i].nParam1, cases[i].p1);
    EXPECT_EQ(q[i].nParam2, cases[i].p2);
    EXPECT_EQ(q[i].sMsg, cases[i].text);
    EXPECT_EQ(q[i].nIndex, cases[i].index);
  }
}

TEST_F(UserEngineFixture, ALyingLengthIsDroppedAndTheHeartIsAnsweredAtOnce) {
  test::CaptureLog log;
  PlayerDouble* p = Online("u1", "A", "acc");
  TDefaultMessage h{};
  h.Ident = CM_SAY;
  for (int len : {5, -1}) {
    h.nLength = len;
    Route(p, h, "abc");
  }
  EXPECT_TRUE(p->Queued().empty());
  EXPECT_TRUE(log.Contains("length 5, 3 bytes follow"));
  h.nLength = 2;  // shorter than what follows: the length counts
  Route(p, h, "abc");
  ASSERT_EQ(p->Queued().size(), 1u);
  EXPECT_EQ(p->Queued()[0].sMsg, "ab");

  p->m_dwSleepTick = 1;
  h = {};
  h.Ident = CM_HEART;
  Route(p, h, "");
  EXPECT_EQ(p->m_dwSleepTick.load(), 1u);
  EXPECT_EQ(p->Sent(), std::vector<std::int32_t>{CM_HEART});
  EXPECT_EQ(p->Queued().size(), 1u);
}

TEST_F(UserEngineFixture, AClientCannotQueueTheServersOwnObjectMessages) {
  test::CaptureLog log;
  PlayerDouble* p = Online("u1", "A", "acc");
  for (std::int32_t ident : {RM_CMD_CHANGELEVEL, RM_THR_CALLFUN, RM_THR_ADDITEMTOBAG, RM_PLAY_PICKITEM,
                             kObjectIdentFirst, kObjectIdentLast}) {
    TDefaultMessage h{};
    h.Ident = ident;
    h.Recog = 99;
    Route(p, h, "");
  }
  EXPECT_TRUE(p->Queued().empty());
  EXPECT_TRUE(log.Contains("an ident of the server's own messages"));
  TDefaultMessage h{};
  h.Ident = kObjectIdentLast + 1;  // above the range: an ordinary client ident
  Route(p, h, "");
  EXPECT_EQ(p->Queued().size(), 1u);
}

// The trip's messages (40000-40100) are queued as the link's only when a
// home server relayed them on the cross server; a client's copy goes the
// ordinary way (the player's dispatch drops it as not the link's).
TEST_F(UserEngineFixture, OnlyAHomeServersRelayQueuesTheTripsMessagesAsTheLinks) {
  PlayerDouble* p = Online("u1", "A", "acc");
  struct Case {
    std::int32_t ident;
    bool fromHome, linkQueued;
  };
  const Case cases[] = {{GM_KUAFU_ABIL, true, true},      {GM_KUAFU_ABIL, false, false},
                        {GM_KUAFU_START, true, true},     {GM_KUAFU_END, true, true},
                        {GM_KUAFU_END + 1, true, false},  {GM_KUAFU_END + 100, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    TDefaultMessage h{};
    h.Ident = c.ident;
    h.Recog = 7;
    h.Param = 8;
    h.Tag = 9;
    h.Series = 10;
    const std::string gbk = Utf8ToGbk("地图");
    h.nLength = static_cast<std::int32_t>(gbk.size());
    const std::size_t before = p->Queued().size();
    engine.ProcessUserMessage(p, &h, gbk.data(), gbk.size(), c.fromHome);
    const auto q = p->Queued();
    ASSERT_EQ(q.size(), before + 1);
    EXPECT_EQ(q.back().boKuafuLink, c.linkQueued);
    if (!c.linkQueued) continue;
    EXPECT_EQ(q.back().wParam, 10);  // Series
    EXPECT_EQ(q.back().nParam1, 7);  // Recog
    EXPECT_EQ(q.back().nParam2, 8);  // Param
    EXPECT_EQ(q.back().nParam3, 9);  // Tag
    EXPECT_EQ(q.back().sMsg, "地图");
  }
}

TEST_F(UserEngineFixture, QuietIdentsAreTracedABusyOneOnlyForATracedPlayerAndNeverTheBody) {
  test::CaptureLog log;
  PlayerDouble* p = Online("u1", "A", "acc");
  TDefaultMessage h{};
  h.nLength = 6;
  // A quiet ident is traced for every player.
  h.Ident = 1234;
  Route(p, h, "secret");
  EXPECT_TRUE(log.Contains("消息记录:A", TLogChannel::Debug));
  EXPECT_TRUE(log.Contains("Ident = 1234,", TLogChannel::Debug));
  // Walking and idents from 8000 up only for a player whose trace is on.
  for (std::int32_t ident : {static_cast<std::int32_t>(CM_WALK), 8000}) {
    h.Ident = static_cast<std::uint16_t>(ident);
    Route(p, h, "secret");
    EXPECT_FALSE(log.Contains("Ident = " + std::to_string(ident) + ",", TLogChannel::Debug)) << ident;
  }
  EXPECT_TRUE(engine.SetMsgTrace("A", true));
  for (std::int32_t ident : {static_cast<std::int32_t>(CM_WALK), 8000}) {
    h.Ident = static_cast<std::uint16_t>(ident);
    Route(p, h, "secret");
    EXPECT_TRUE(log.Contains("Ident = " + std::to_string(ident) + ",", TLogChannel::Debug)) << ident;
  }
  EXPECT_FALSE(log.Contains("secret", TLogChannel::Debug));
}

TEST_F(UserEngineFixture, LookupsAndCounts) {
  PlayerDouble* a = Online("u1", "A", "acc1");
  PlayerDouble* b = Online("u2", "B", "acc2");
  b->m_Token = "tok";
  b->m_boOffLinePlay = true;
  EXPECT_EQ(engine.GetPlayObject("u1"), a);
  EXPECT_EQ(engine.GetPlayObject("U1"), nullptr);
  EXPECT_EQ(engine.GetPlayObjectFromName("B"), b);
  EXPECT_EQ(engine.GetPlayObjectFromToken("tok"), b);
  EXPECT_EQ(engine.GetPlayObjectFromToken(""), nullptr);
  EXPECT_EQ(engine.GetUserCount(), 2);
  EXPECT_EQ(engine.GetoffLineCount(), 1);
  a->m_Ghost = true;  // still counted until the sweep
  EXPECT_EQ(engine.GetUserCount(), 2);
}

TEST_F(UserEngineFixture, KickCodes) {
  PlayerDouble* a = Online("u1", "A", "Acc", "1.1.1.1");
  PlayerDouble* b = Online("u2", "B", "bob", "1.1.1.1");
  PlayerDouble* c = Online("u3", "C", "carl", "2.2.2.2");

  EXPECT_FALSE(engine.KickPlayObject("nobody"));
  EXPECT_TRUE(engine.KickPlayObject("u3"));
  EXPECT_EQ(c->m_boSoftClose.load(), 13);
  EXPECT_TRUE(c->m_boReconnection);
  EXPECT_EQ(c->Sent(), std::vector<std::int32_t>{SM_BINDHUM});
  EXPECT_EQ(c->SysMsgs(), 8);
  EXPECT_EQ(a->m_boSoftClose.load(), 0);

  EXPECT_TRUE(engine.KickPlayObjectByIPaddr("1.1.1.1"));
  EXPECT_EQ(a->m_boSoftClose.load(), 11);
  EXPECT_EQ(b->m_boSoftClose.load(), 11);
  EXPECT_TRUE(engine.KickPlayObjectByAccount("ACC"));
  EXPECT_EQ(a->m_boSoftClose.load(), 12);
  EXPECT_EQ(b->m_boSoftClose.load(), 11);

  engine.KickOffAll("u1");
  EXPECT_EQ(a->m_boEmergencyClose.load(), 0);
  EXPECT_EQ(b->m_boEmergencyClose.load(), 13);
  EXPECT_TRUE(b->m_IsQXPlayerKick);

  engine.KickPlayObjectEx("u1", 1);
  engine.KickPlayObjectEx("u1", 0);  // the kick head goes once
  EXPECT_EQ(a->m_boKickFlag.load(), 3);
  EXPECT_EQ(a->m_boEmergencyClose.load(), 3);
  EXPECT_EQ(a->m_SetNoOffLine.load(), 1);
  auto sent = a->Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), SM_LOCKKICK), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), SM_KICK), 0);

  c->m_boOffLinePlay = true;
  engine.KickPlayObjectEx("u3", 0);
  EXPECT_TRUE(c->m_boOfflineLogin);
  EXPECT_EQ(c->m_boKickFlag.load(), 0);
  b->m_boOffLinePlay = true;
  engine.KickUserAllOffLine("*");
  for (auto* p : {b, c}) {
    EXPECT_EQ(p->m_boKickFlag.load(), 45);
    EXPECT_EQ(p->m_boEmergencyClose.load(), 16);
    EXPECT_FALSE(p->m_boOffLinePlay);
  }
}

TEST_F(UserEngineFixture, TheLoginPassMakesPlayersAndRefusesASecondLoginOfAnOnlineCharacter) {
  // When the player is let run (its first step sends the login notice), the
  // gate knows its connection and the engine lists it: the client's answer
  // finds the player, and so does anyone looking for it once it has entered.
  int starts = 0;
  std::size_t attachedAtStart = 0;
  bool listedAtStart = false;
  factory.OnStart = [&](IEnginePlayer* s) {
    ++starts;
    attachedAtStart = gate.AttachedCopy().size();
    listedAtStart = engine.GetPlayObject("u1") == s;
  };
  engine.AddUserOpenInfo(Login("u1", 11));
  Pass();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(attachedAtStart, 1u);
  EXPECT_TRUE(listedAtStart);
  ASSERT_EQ(factory.Live(), 1);
  auto* p = engine.GetPlayObject("u1");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nSocket.load(), 11);
  auto att = gate.AttachedCopy();
  ASSERT_EQ(att.size(), 1u);
  EXPECT_EQ(att[0].gate, 2);
  EXPECT_EQ(att[0].sock, 11);
  EXPECT_EQ(att[0].p, p->AsPlayObject());
  // The gate knew the socket's player before the player could send on it.
  EXPECT_EQ(static_cast<PlayerDouble*>(p)->m_nAttachesAtConnect.load(), test::g_GateAttaches.load());

  // A login of another account: its connection is closed, nobody is kicked.
  {
    test::CaptureLog log;
    auto foreign = Login("u1", 13);
    foreign->LoadUser.sAccount = "acc-other";
    engine.AddUserOpenInfo(std::move(foreign));
    Pass();
    EXPECT_TRUE(log.Contains("login of account acc-other refused: character u1 is online for account acc-u1"));
  }
  EXPECT_EQ(factory.Live(), 1);
  EXPECT_EQ(p->m_boKickFlag.load(), 0);
  EXPECT_EQ(gate.ClosedCopy(), (std::vector<std::pair<int, std::int32_t>>{{2, 13}}));

  engine.AddUserOpenInfo(Login("u1", 12));
  Pass();
  EXPECT_EQ(factory.Live(), 1);
  EXPECT_EQ(starts, 1);  // refused logins never run
  EXPECT_EQ(p->m_boKickFlag.load(), 41);
  EXPECT_EQ(gate.ClosedCopy(), (std::vector<std::pair<int, std::int32_t>>{{2, 13}, {2, 12}}));

  // The old player leaves: saved, swept off the table, its connection
  // closed, and freed on the next pass.
  static_cast<PlayerDouble*>(p)->Step();
  Pass();
  EXPECT_EQ(engine.GetPlayObject("u1"), nullptr);
  EXPECT_EQ(gate.ClosedCopy().back(), (std::pair<int, std::int32_t>{2, 11}));
  Pass();
  EXPECT_EQ(factory.Live(), 0);
}

TEST_F(UserEngineFixture, ADummyLogInIsMadeListedAndStartedWithoutAConnection) {
  auto login = [](const std::string& name) {
    auto info = std::make_unique<TUserOpenInfo>();
    info->sUserID = "d-" + name;
    info->LoadUser.boDummy = true;
    info->LoadUser.sAccount = "DummyTObject";
    info->LoadUser.nGateIdx = -1;
    info->LoadUser.DummyLogon.sCharName = name;
    info->LoadUser.DummyLogon.sUserID = "d-" + name;
    info->LoadUser.DummyLogon.sMapName = "3";
    return info;
  };
  // Without a maker (no companions) a dummy log-in makes nothing.
  engine.AddUserOpenInfo(login("Ann"));
  Pass();
  EXPECT_EQ(engine.GetPlayObject("d-Ann"), nullptr);

  std::vector<std::string> asked;
  int starts = 0;
  factory.OnStart = [&](IEnginePlayer*) { ++starts; };
  engine.SetDummyMaker([&](const TDummyLogon& l) -> IEnginePlayer* {
    asked.push_back(l.sCharName);
    if (l.sCharName == "NoMap") return nullptr;
    if (l.sCharName == "Throws") throw std::runtime_error("bad");
    own.push_back(std::make_unique<PlayerDouble>(l.sUserID, l.sCharName, "DummyTObject", "127.0.0.1"));
    return own.back().get();
  });
  test::CaptureLog log;
  engine.AddUserOpenInfo(login("Bob"));
  engine.AddUserOpenInfo(login("NoMap"));
  engine.AddUserOpenInfo(login("Throws"));
  Pass();
  EXPECT_EQ(asked, (std::vector<std::string>{"Bob", "NoMap", "Throws"}));
  IEnginePlayer* bob = engine.GetPlayObject("d-Bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(gate.AttachedCopy().empty());  // no gate connection
  EXPECT_TRUE(log.Contains("AddDummyObject Throws"));
}

TEST_F(UserEngineFixture, PermissionComesFromTheAdministratorList) {
  engine.SetAdminList({{10, "Boss", "1.2.3.4"}});
  std::string ip;
  std::uint8_t lv = 99;
  EXPECT_TRUE(engine.GetHumPermission("BOSS", ip, lv));
  EXPECT_EQ(lv, 10);
  EXPECT_EQ(ip, "1.2.3.4");
  EXPECT_FALSE(engine.GetHumPermission("Bo", ip, lv));
  EXPECT_EQ(lv, 0);  // the start permission
}

// The status view reads the highest count on the main thread while the
// main run thread's pass raises it.
TEST_F(UserEngineFixture, TheHighestCountIsReadOnAnotherThreadWhileThePassRaisesIt) {
  Online("u1", "A", "a");
  std::atomic<int> seen{0};
  std::thread view([&] {
    for (int i = 0; i < 10'000'000 && seen.load() == 0; ++i) {
      seen = engine.HighHumCount();
      std::this_thread::yield();
    }
  });
  Pass();  // the first pass counts (the count's interval starts at 0)
  view.join();
  EXPECT_EQ(seen.load(), 1);
}

TEST_F(UserEngineFixture, TheShownCountFollowsRateAndOffset) {
  Online("u1", "A", "a");
  Online("u2", "B", "b");
  Pass();
  EXPECT_EQ(engine.GetShowOnlineHumCount(), 2);  // rate 10, offset 0
}

// While switched on, every player is told the shown online count as a
// system message once per interval, counted from the engine's start; a
// player that filters global messages is not told.
TEST_F(UserEngineFixture, EveryPlayerIsToldTheShownOnlineCountAtTheSetInterval) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    TUserEngine users{&factory, &gate, [&] {
                        TUserEngineSettings s;
                        s.dwHumanFreeDelayTime = -1;
                        s.nSendOnlineCountRate = 20;
                        s.boSendOnlineCount = on;
                        s.dwSendOnlineTime = 60000;
                        return s;
                      }()};
    PlayerDouble a("u1", "A", "a"), b("u2", "B", "b"), quiet("u3", "C", "c");
    quiet.m_Filter = true;
    for (PlayerDouble* p : {&a, &b, &quiet}) users.AddPlayer(p);
    clock.Advance(1);
    users.ProcessHumans();
    EXPECT_EQ(a.SysMsgs(), 0);  // not before the first interval
    clock.Advance(60000);
    users.ProcessHumans();
    clock.Advance(1000);
    users.ProcessHumans();  // once per interval
    const std::vector<std::string> told = on ? std::vector<std::string>{"0:当前在线人数：6人"} : std::vector<std::string>{};
    EXPECT_EQ(a.SysMsgText(), told);  // 3 players shown twice over
    EXPECT_EQ(b.SysMsgText(), told);
    EXPECT_EQ(quiet.SysMsgs(), 0);
    clock.Advance(60000);
    users.ProcessHumans();
    EXPECT_EQ(a.SysMsgs(), on ? 2 : 0);
    for (PlayerDouble* p : {&a, &b, &quiet}) users.DelPlayer(p);
  }
}

// A player that reports its release is looked for only after a note; one
// that does not is looked at on every pass.
class ReportingPlayer final : public PlayerDouble {
 public:
  using PlayerDouble::PlayerDouble;
  bool ReadyToRelease() const override { return released.load(); }
  bool ReportsRelease() const override { return true; }
  std::atomic<bool> released{false};
};

// Frees nothing: the test owns its players.
class KeepingFactory final : public IPlayObjectFactory {
 public:
  IEnginePlayer* MakeNewHuman(const TUserOpenInfo&) override { return nullptr; }
  void FreePlayer(IEnginePlayer*) override {}
  IEnginePlayer* FromPlayObject(TPlayObject*) override { return nullptr; }
};

TEST(UserEngineSweep, TheSweepLooksForReportingPlayersOnlyAfterANote) {
  test::FakeClock clock;
  ReportingPlayer r("r1", "R", "accR");
  PlayerDouble d("d1", "D", "accD");
  KeepingFactory factory;
  test::UserGateDouble gate;
  TUserEngine engine{&factory, &gate, [] {
                       TUserEngineSettings s;
                       s.dwLoadPlayInterval = 0;
                       return s;
                     }()};
  auto pass = [&] {
    clock.Advance(1);
    engine.ProcessHumans();
  };
  auto due = [&] {
    TRunDue t(GetTickCount64());
    engine.MainLoopDue(t);
    return t.In();
  };
  engine.AddPlayer(&r);
  pass();  // the first pass sweeps once
  EXPECT_NE(due(), 0) << "nothing to sweep: the main loop rests";
  r.released = true;  // without a note the sweep does not look
  pass();
  EXPECT_EQ(engine.GetPlayObject("r1"), &r);
  NotePlayerReleasable();
  EXPECT_EQ(due(), 0);
  pass();
  EXPECT_EQ(engine.GetPlayObject("r1"), nullptr);
  EXPECT_NE(due(), 0);

  // A player that does not report keeps the sweep on every pass.
  engine.AddPlayer(&d);
  EXPECT_EQ(due(), 0);
  d.m_Ghost = true;
  pass();
  EXPECT_EQ(engine.GetPlayObject("d1"), nullptr);
  EXPECT_NE(due(), 0);
}

}  // namespace
}  // namespace quarn
