// Players on a real world thread with an injected clock: the ways a player
// leaves (the close matrix), the bounded notice wait, the map-move rule,
// and the script timers of the player's run.
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayerParts.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class CloseSaves final : public IWorldSubsystems {
 public:
  CloseSaves() { SetWorldSubsystems(this); }
  ~CloseSaves() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override {
    std::lock_guard<std::mutex> g(mu);
    if (rcd->Quit) ++quits[rcd->sUserID];
  }
  int Quits(const std::string& user) {
    std::lock_guard<std::mutex> g(mu);
    return quits[user];
  }

 private:
  std::mutex mu;
  std::map<std::string, int> quits;
};

class CloseThreadList final : public IEnvirThreadList {
 public:
  explicit CloseThreadList(IEnvirThread* t) : m_t(t) {}
  std::vector<IEnvirThread*> Threads() override { return {m_t}; }
  IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

 private:
  IEnvirThread* m_t;
};

class CloseLabels final : public IWorldNpc {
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

class PlayOnMap : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    dir.Write("Map/C1.map", MapFileBytes(OpenMapRows(12, 12)));
    mm.SetProgramDir(dir.path());
    mm.SetThreadList(&list);
    envir = mm.AddMapInfo("C1", "C1", "close", 0, TMapFlag{});
    ASSERT_NE(envir, nullptr);
    dir.Write("Map/C2.map", MapFileBytes(OpenMapRows(12, 12)));
    named = mm.AddMapInfo("比奇", "C2", "named", 0, TMapFlag{});
    ASSERT_NE(named, nullptr);
    SetEnvirMapManager(&mm);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "C1";
      c.nHomeX = 5;
      c.nHomeY = 5;
      c.dwSaveHumanRcdTime = 600000;
    });
    t.FunctionNPC = fn;
    boStartReady = true;
    t.StartRun();
  }
  void TearDown() override {
    t.Stop();
    boStartReady = false;
    for (IEnginePlayer* e : made) PlayerFactory().FreePlayer(e);
    FreeNonePlayObjects();
    SetEnvirMapManager(nullptr);
    SetWorldPlayerLiveness(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "0";
      c.nHomeX = 289;
      c.nHomeY = 618;
    });
  }
  // Waits for f, moving the injected clock on meanwhile.
  template <class F>
  bool Wait(F f, Tick stepMs = 20) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
      if (f()) return true;
      clock.Advance(stepMs);
      std::this_thread::sleep_for(1ms);
    }
    return f();
  }
  template <class F>
  auto OnWorld(F f) {
    std::promise<decltype(f())> p;
    t.Async([&] { p.set_value(f()); });
    return p.get_future().get();
  }
  bool Sent(std::int32_t ident) {
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident) return true;
    return false;
  }
  const TSentMsg SentMsg(std::int32_t ident) {
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == ident) return m;
    return {};
  }
  // A player made by the factory, handed to the map; entered unless told not to.
  IEnginePlayer* Login(const std::string& user, bool enter = true) {
    TUserOpenInfo info = CharacterOpenInfo({user, "acc", "C_" + user, "C1", 4, 4, "C1", 5, 5, 2, 10});
    info.LoadUser.nSocket = 9;
    IEnginePlayer* e = PlayerFactory().MakeNewHuman(info);
    made.push_back(e);
    PlayerFactory().StartHuman(e);
    EXPECT_TRUE(Wait([&] { return Sent(SM_SENDNOTICE); }));
    if (enter) {
      e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
      EXPECT_TRUE(Wait([&] { return Sent(SM_PLAYSETUP); }));
    }
    return e;
  }
  bool Left(IEnginePlayer* e) {
    return OnWorld([&] { return e->Ghost() && PlayManageOf(envir)->PlayerCount() == 0; }) && e->ReadyToRelease();
  }

  FakeClock clock;  // before the thread starts, after it stops
  CaptureGate gate;
  CloseSaves saves;
  TempDir dir;
  TEnvirThread t{0};
  CloseThreadList list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
  TEnvirnoment* named = nullptr;  // a map whose name is not ASCII
  CloseLabels* fn = new CloseLabels;  // the thread owns its NPCs
  std::vector<IEnginePlayer*> made;
};

struct CloseCase {
  const char* name;
  std::uint8_t kick, soft, emergency;
  bool reconnection;
  std::int32_t clientIdent;  // what the client is told, 0: nothing
  bool staysUntilGateReport;
};

TEST_F(PlayOnMap, EveryCloseLeavesOnceWithOneQuittingSave) {
  const CloseCase cases[] = {
      {"kick (second login)", 41, 0, 0, false, SM_KICK, false},
      {"gate closed the connection", 0, 31, 0, false, 0, false},
      {"ban: soft close keeping the way back", 0, 13, 0, true, SM_SOFTCLOSE, true},
      {"emergency (everybody out)", 0, 0, 13, false, 0, false},
      {"gate lost", 0, 0, 41, false, 0, false},
  };
  int n = 0;
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string user = "k" + std::to_string(++n);
    IEnginePlayer* e = Login(user);
    gate.Clear();
    e->m_boReconnection = c.reconnection;
    e->m_boKickFlag = c.kick;
    e->m_boSoftClose = c.soft;
    e->m_boEmergencyClose = c.emergency;
    if (c.staysUntilGateReport) {
      ASSERT_TRUE(Wait([&] { return gate.GateFrames(GM_CLOSE) == 1; }));
      clock.Advance(5000);  // passes go by: the player waits for the gate
      ASSERT_TRUE(Wait([&] { return OnWorld([&] { return e->m_boSoftClose.load() == 0; }); }));
      EXPECT_FALSE(OnWorld([&] { return e->Ghost(); }));
      EXPECT_EQ(fn->Count(user, "@PlayOffLine"), 0);
      e->m_boReconnection = false;  // the gate's report
      e->m_boSoftClose = 31;
    }
    ASSERT_TRUE(Wait([&] { return Left(e); }));
    EXPECT_EQ(saves.Quits(user), 1);
    EXPECT_EQ(fn->Count(user, "@PlayOffLine"), 1);
    if (c.clientIdent) {
      ASSERT_TRUE(Sent(c.clientIdent));
      EXPECT_EQ(SentMsg(c.clientIdent).head.Recog, c.kick ? c.kick : c.soft);
    }
    EXPECT_EQ(Sent(SM_KICK), c.clientIdent == SM_KICK);
  }
}

TEST_F(PlayOnMap, ASoftCloseTheGateNeverReportsEndsAfterTenSeconds) {
  IEnginePlayer* e = Login("p1");
  e->m_boReconnection = true;
  e->m_boSoftClose = 12;
  ASSERT_TRUE(Wait([&] { return gate.GateFrames(GM_CLOSE) == 1; }));
  clock.Advance(9000);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(OnWorld([&] { return e->Ghost(); }));
  clock.Advance(1000);
  ASSERT_TRUE(Wait([&] { return Left(e); }, 1));
  EXPECT_EQ(saves.Quits("p1"), 1);
  EXPECT_EQ(fn->Count("p1", "@PlayOffLine"), 1);
}

TEST_F(PlayOnMap, ANoticeNeverConfirmedSendsThePlayerAwayAfterAMinute) {
  IEnginePlayer* e = Login("n1", false);
  clock.Advance(59000);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(OnWorld([&] { return e->Ghost(); }));
  EXPECT_FALSE(Sent(SM_LOGON));
  clock.Advance(1000);
  ASSERT_TRUE(Wait([&] { return Left(e); }, 1));
  EXPECT_EQ(fn->Count("n1", "@PlayOffLine"), 1);
  EXPECT_FALSE(Sent(SM_LOGON));
}

TEST_F(PlayOnMap, ObjectMessagesOfTheNoticeWaitAreReplayedClientRequestsDropped) {
  IEnginePlayer* e = Login("h1", false);
  e->QueueMsg(CM_SAY, 0, 0, 0, 0, "ignored", 0);
  e->QueueMsg(RM_MISSACT, 0, 0, 0, 0, "held", 0);
  std::this_thread::sleep_for(20ms);
  clock.Advance(100);
  e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
  ASSERT_TRUE(Wait([&] { return Sent(SM_MISSACT); }));
  EXPECT_EQ(SentMsg(SM_MISSACT).body, "held");
  EXPECT_FALSE(Sent(SM_HEAR));
}

struct MoveCase {
  const char* name;
  std::int64_t wParam, x, y, kind;
  bool moves;  // to (x, y), or anywhere on the map for (0, 0)
};

TEST_F(PlayOnMap, MapMoveTable) {
  const MoveCase cases[] = {
      {"refresh first, then the cell", 0, 8, 8, 1000, true},
      {"no refresh, the cell", 1, 9, 7, 1000, true},
      {"guild war's dead to a cell stay", 1, 2, 2, 1101, false},
      {"guild war's dead to anywhere go", 1, 0, 0, 1101, true},
  };
  IEnginePlayer* e = Login("m1");
  TPlayObject* p = e->AsPlayObject();
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Start from a known cell; the random target must differ from it.
    OnWorld([&] {
      p->TBaseObject::SpaceMove("C1", 5, 5, 1000);
      return 0;
    });
    ASSERT_TRUE(Wait([&] { return OnWorld([&] { return p->m_nCurrX == 5 && p->m_nCurrY == 5; }); }));
    gate.Clear();
    e->QueueMsg(RM_CDM_MAPMOVE, c.wParam, c.x, c.y, c.kind, "C1", 0);
    if (!c.moves) {
      // The message is taken (a later one shows it) and the player stays.
      e->QueueMsg(RM_MISSACT, 0, 0, 0, 0, "after", 0);
      ASSERT_TRUE(Wait([&] { return Sent(SM_MISSACT); }));
      EXPECT_TRUE(OnWorld([&] { return p->m_nCurrX == 5 && p->m_nCurrY == 5; }));
      continue;
    }
    if (c.x != 0) {
      ASSERT_TRUE(Wait([&] { return OnWorld([&] { return p->m_nCurrX == c.x && p->m_nCurrY == c.y; }); }));
    } else {
      e->QueueMsg(RM_MISSACT, 0, 0, 0, 0, "after", 0);
      ASSERT_TRUE(Wait([&] { return Sent(SM_MISSACT); }));
      EXPECT_TRUE(OnWorld([&] { return p->m_PEnvir == envir && p->m_nCurrX < 12 && p->m_nCurrY < 12; }));
    }
  }
}

// Every sender writes the map name as UTF-8 (death, castle and recall moves
// alike): a name outside ASCII reaches its map.
TEST_F(PlayOnMap, MapMoveReadsTheMapNameAsUtf8) {
  IEnginePlayer* e = Login("m2");
  TPlayObject* p = e->AsPlayObject();
  OnWorld([&] {
    p->TBaseObject::SpaceMove("C1", 5, 5, 1000);
    return 0;
  });
  ASSERT_TRUE(Wait([&] { return OnWorld([&] { return p->m_PEnvir == envir && p->m_nCurrX == 5; }); }));
  e->QueueMsg(RM_CDM_MAPMOVE, 1, 3, 4, 1000, "比奇", 0);
  ASSERT_TRUE(Wait([&] { return OnWorld([&] { return p->m_PEnvir == named; }); }));
  EXPECT_TRUE(OnWorld([&] { return p->m_nCurrX == 3 && p->m_nCurrY == 4 && p->m_sMapName == "比奇"; }));
}

// Every jump, also within one map, gives the player the revivals of the map
// it lands on; a change of map ends a timed notice bound to its map (no
// label, the client drops it), while an unbound one goes on.
TEST_F(PlayOnMap, AJumpTakesTheNewMapsRevivalsAndEndsANoticeBoundToTheOldMap) {
  OnWorld([&] {
    envir->Flag.nREVIVALXVALUE = 2;
    named->Flag.nREVIVALXVALUE = 5;
    return 0;
  });
  IEnginePlayer* e = Login("r1");
  TPlayObject* p = e->AsPlayObject();
  EXPECT_EQ(OnWorld([&] { return p->m_nAliveCount; }), 2);
  auto jump = [&](const std::string& map, bool bound, const std::string& label) {
    OnWorld([&] {
      p->m_nAliveCount = 0;
      p->m_dwREVIVALDecTick = 9;
      p->m_boTimeMsg = true;
      p->m_boChangeMapClaer = bound;
      p->m_sTimeMsgLabel = label;
      p->m_nTimeTick = GetTickCount64() + 600000;
      gate.Clear();
      p->TBaseObject::SpaceMove(map, 3, 4, 1000);
      return 0;
    });
    ASSERT_TRUE(Wait([&] { return OnWorld([&] { return p->m_sMapName == map && p->m_nCurrX == 3; }); }));
  };
  jump("C1", true, "@stays");  // the same map: the notice is not touched
  EXPECT_TRUE(OnWorld([&] { return p->m_nAliveCount == 2 && p->m_dwREVIVALDecTick == 0; }));
  EXPECT_EQ(OnWorld([&] { return p->m_sTimeMsgLabel; }), "@stays");
  EXPECT_FALSE(Sent(SM_CLEARSYSMESSAGE));
  jump("比奇", true, "@bound");
  EXPECT_TRUE(OnWorld([&] { return p->m_nAliveCount == 5 && p->m_dwREVIVALDecTick == 0; }));
  EXPECT_TRUE(OnWorld([&] { return p->m_sTimeMsgLabel.empty() && p->m_nTimeTick == 1; }));
  ASSERT_TRUE(Sent(SM_CLEARSYSMESSAGE));
  EXPECT_EQ(SentMsg(SM_CLEARSYSMESSAGE).head.Recog, 0);
  EXPECT_EQ(SentMsg(SM_CLEARSYSMESSAGE).head.Param, 14);
  jump("C1", false, "@unbound");
  EXPECT_EQ(OnWorld([&] { return p->m_nAliveCount; }), 2);
  EXPECT_EQ(OnWorld([&] { return p->m_sTimeMsgLabel; }), "@unbound");
  EXPECT_FALSE(Sent(SM_CLEARSYSMESSAGE));
}

// The script timers, driven with explicit ticks on a player off any map thread.
class PlayTimers : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    host.manager = &manager;
  }
  FakeScriptHost host;
  FakeNpc manager{"manager"};
  TEnvirnoment map;
};

struct TimerStep {
  Tick at;               // ms after the timers were set
  std::vector<std::string> fired;
};

TEST_F(PlayTimers, RunTimerTable) {
  TPlayObject* p = MakePlayer();
  p->m_PEnvir = &map;
  const Tick t0 = GetTickCount64();
  p->SetOnTimer(5, 1000, 2);   // two runs
  p->SetOnTimer(6, 1500, 0);   // no limit
  const TimerStep steps[] = {
      {999, {}},
      {1000, {"@OnTimer5"}},
      {1600, {"@OnTimer6"}},  // 6 due; 5 counts from 1000 now
      {1999, {}},
      {2000, {"@OnTimer5"}},  // second and last run of 5
      {3000, {"@OnTimer6"}},  // its start moved to 1500 (not 1600): due again
      {4000, {}},             // 5 is gone
      {4500, {"@OnTimer6"}},
  };
  for (const TimerStep& s : steps) {
    SCOPED_TRACE(s.at);
    manager.labels.clear();
    p->RunTimers(t0 + s.at);
    EXPECT_EQ(manager.labels, s.fired);
  }
  EXPECT_EQ(p->m_ArrTimer.size(), 1u);
  // On the cross server only timers marked for it fire.
  p->m_boKuafu = true;
  manager.labels.clear();
  p->RunTimers(t0 + 9000);
  EXPECT_TRUE(manager.labels.empty());
  p->m_ArrTimer[0].boKFRun = true;
  p->RunTimers(t0 + 9000);
  EXPECT_EQ(manager.labels, std::vector<std::string>{"@OnTimer6"});
  p->SetOffTimer(6);
  EXPECT_TRUE(p->m_ArrTimer.empty());
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// A character saved on a team-fight map: fallen there, it comes back on the
// spot with full hit and magic points until its third fall, which sends it
// home with 14 hit points; a living one starts its count of falls again.
TEST_F(PlayOnMap, ALoginOnATeamFightMapRevivesTheFallenUntilTheThirdFall) {
  dir.Write("Map/F3.map", MapFileBytes(OpenMapRows(12, 12)));
  TMapFlag flag;
  flag.boFight3Zone = true;
  ASSERT_NE(mm.AddMapInfo("F3", "F3", "team fight", 0, flag), nullptr);
  struct Case {
    const char* name;
    std::int32_t hp, falls;
    const char* wantMap;
    std::int64_t wantHp, wantMp;
    std::int32_t wantFalls;
  };
  const Case cases[] = {
      {"fallen twice: back on the spot, whole", 0, 2, "F3", 50, 30, 2},
      {"third fall: home", 0, 3, "C1", 14, 0, 0},
      {"alive: the count starts again", 40, 2, "F3", 40, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string user = "tf" + std::to_string(++n);
    TUserOpenInfo info = CharacterOpenInfo({user, "acc", "C_" + user, "F3", 6, 6, "C1", 5, 5, 2, c.hp});
    THumData& d = info.HumanRcd.Data;
    d.Abil.MaxHP = 50;
    d.Abil.MaxMP = 30;
    d.Abil.MP = 0;
    d.btFightZoneDieCount = static_cast<std::uint8_t>(c.falls);
    IEnginePlayer* e = PlayerFactory().MakeNewHuman(info);
    ASSERT_NE(e, nullptr);
    made.push_back(e);
    TPlayObject* p = e->AsPlayObject();
    EXPECT_EQ(p->m_sMapName, c.wantMap);
    EXPECT_EQ(p->Abil().m_Abil.HP, c.wantHp);
    EXPECT_EQ(p->Abil().m_Abil.MP, c.wantMp);
    EXPECT_EQ(p->m_nFightZoneDieCount, c.wantFalls);
  }
}

}  // namespace
}  // namespace quarn::test
