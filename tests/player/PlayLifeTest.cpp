// A loaded login made into a player by the factory and run by a real world
// thread: login notice, entry, a kick, the leaving save; the bare player of
// the thread runs labels on the thread's function NPC.
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "PlayWorldDoubles.h"
#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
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

template <class F>
bool WaitUntil(F f, std::chrono::seconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return f();
}

bool HasSent(CaptureGate& gate, std::int32_t ident) {
  for (const TSentMsg& m : gate.Sent())
    if (m.head.Ident == ident) return true;
  return false;
}

int CountSent(CaptureGate& gate, std::int32_t ident) {
  int n = 0;
  for (const TSentMsg& m : gate.Sent()) n += m.head.Ident == ident;
  return n;
}

class PlayLife : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    dir.Write("Map/L1.map", MapFileBytes(OpenMapRows(40, 40)));
    mm.SetProgramDir(dir.path());
    mm.SetThreadList(&list);
    envir = mm.AddMapInfo("L1", "L1", "life", 0, TMapFlag{});
    ASSERT_NE(envir, nullptr);
    SetEnvirMapManager(&mm);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "L1";
      c.nHomeX = 10;
      c.nHomeY = 10;
      c.dwSaveHumanRcdTime = 600000;
    });
    boStartReady = true;  // the world threads run their maps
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
  TUserOpenInfo Login(const std::string& map) {
    TUserOpenInfo info = CharacterOpenInfo({"u1", "acc", "Hero", map, 20, 21, "L1", 10, 10, 5, 30});
    info.LoadUser.sIPaddr = "10.0.0.9";
    info.LoadUser.nSocket = 9;
    info.LoadUser.nGSocketIdx = 2;
    return info;
  }
  template <class F>
  auto OnWorld(F f) {
    std::promise<decltype(f())> p;
    t.Async([&] { p.set_value(f()); });
    return p.get_future().get();
  }

  CaptureGate gate;  // the world thread runs on the real clock
  PlaySaveRecorder saves;
  TempDir dir;
  TEnvirThread t{0};
  PlayOneThreadList list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
  std::vector<IEnginePlayer*> made;  // freed at the end when a test stopped early
  void Free(IEnginePlayer* e) {
    made.erase(std::find(made.begin(), made.end(), e));
    PlayerFactory().FreePlayer(e);
  }
};

TEST_F(PlayLife, ALoginBecomesAPlayerThatEntersRunsAndLeavesWithItsSave) {
  IEnginePlayer* e = PlayerFactory().MakeNewHuman(Login("L1"));
  ASSERT_NE(e, nullptr);
  made.push_back(e);
  TPlayObject* p = e->AsPlayObject();
  EXPECT_EQ(PlayerFactory().FromPlayObject(p), e);
  EXPECT_EQ(e->Account(), "acc");
  // Made, it does not run yet: the map's thread has not got it.
  EXPECT_TRUE(OnWorld([&] { return PlayManageOf(envir)->PlayerCount() == 0; }));
  EXPECT_FALSE(HasSent(gate, SM_SENDNOTICE));
  PlayerFactory().StartHuman(e);
  // The world thread takes it and sends the login notice.
  ASSERT_TRUE(WaitUntil([&] { return HasSent(gate, SM_SENDNOTICE); }));
  EXPECT_FALSE(HasSent(gate, SM_LOGON));
  // The client confirms; the player enters its cell.
  e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
  ASSERT_TRUE(WaitUntil([&] { return HasSent(gate, SM_LOGON); }));
  EXPECT_TRUE(OnWorld([&] { return p->m_nCurrX == 20 && p->m_nCurrY == 21 && !p->m_boAddtoMapSuccess; }));
  // A kick: the player leaves its map, becomes a ghost and is saved as leaving.
  e->m_boKickFlag = 41;
  ASSERT_TRUE(WaitUntil([&] {
    for (const std::string& s : saves.Saves())
      if (s == "u1:quit") return true;
    return false;
  }));
  EXPECT_TRUE(e->Ghost());
  ASSERT_TRUE(WaitUntil([&] { return OnWorld([&] { return PlayManageOf(envir)->PlayerCount() == 0; }); }));
  t.Stop();
  Free(e);
  EXPECT_EQ(PlayerFactory().FromPlayObject(p), nullptr);
}

// A player who has entered and goes to another map joins that map's player
// list as the player it is: no second login notice to confirm, no second
// entry (its log-on steps and login script ran once), and it keeps running.
TEST_F(PlayLife, AMapChangeIsNoSecondLogin) {
  dir.Write("Map/L2.map", MapFileBytes(OpenMapRows(40, 40)));
  TEnvirnoment* second = mm.AddMapInfo("L2", "L2", "second", 0, TMapFlag{});
  ASSERT_NE(second, nullptr);
  IEnginePlayer* e = PlayerFactory().MakeNewHuman(Login("L1"));
  ASSERT_NE(e, nullptr);
  made.push_back(e);
  TPlayObject* p = e->AsPlayObject();
  PlayerFactory().StartHuman(e);
  ASSERT_TRUE(WaitUntil([&] { return HasSent(gate, SM_SENDNOTICE); }));
  e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
  ASSERT_TRUE(WaitUntil([&] { return HasSent(gate, SM_LOGON); }));
  OnWorld([&] {
    p->SpaceMove("L2", 12, 12, 0);
    return 0;
  });
  ASSERT_TRUE(WaitUntil([&] { return OnWorld([&] { return PlayManageOf(second)->PlayerCount() == 1; }); }));
  // Its runs go on on the new map.
  const Tick visit = OnWorld([&] { return p->m_dwRunVisitTick; });
  EXPECT_TRUE(WaitUntil([&] { return OnWorld([&] { return p->m_dwRunVisitTick != visit; }); }));
  EXPECT_TRUE(OnWorld([&] { return p->m_boLoginNoticeOK.load() && p->m_boReadyRun; }));
  EXPECT_EQ(CountSent(gate, SM_SENDNOTICE), 1);
  EXPECT_EQ(CountSent(gate, SM_LOGON), 1);
  e->m_boKickFlag = 41;
  ASSERT_TRUE(WaitUntil([&] {
    for (const std::string& s : saves.Saves())
      if (s == "u1:quit") return true;
    return false;
  }));
  ASSERT_TRUE(WaitUntil([&] { return OnWorld([&] { return PlayManageOf(second)->PlayerCount() == 0; }); }));
  t.Stop();
  Free(e);
}

TEST_F(PlayLife, ACharacterOnAMissingMapLandsAtItsHomeAndNoMapAtAllRefusesTheLogin) {
  IEnginePlayer* e = PlayerFactory().MakeNewHuman(Login("GONE"));
  ASSERT_NE(e, nullptr);
  made.push_back(e);
  PlayerFactory().StartHuman(e);
  TPlayObject* p = e->AsPlayObject();
  EXPECT_EQ(p->m_sMapName, "L1");
  EXPECT_LE(std::abs(p->m_nCurrX - 10), 2);
  e->m_boKickFlag = 41;
  ASSERT_TRUE(WaitUntil([&] { return OnWorld([&] { return e->Ghost(); }); }));
  ASSERT_TRUE(WaitUntil([&] { return OnWorld([&] { return PlayManageOf(envir)->PlayerCount() == 0; }); }));
  t.Stop();
  Free(e);
  // Neither the map nor a configured home: no player.
  g_DataConfig.Modify([](TGameConfig& c) { c.sHomeMap = "NOWHERE"; });
  TUserOpenInfo lost = Login("GONE");
  lost.HumanRcd.Data.sHomeMap.Set("NOWHERE");
  EXPECT_EQ(PlayerFactory().MakeNewHuman(lost), nullptr);
}

// A login on the cross server keeps the home server's id (the link frame's
// check code) and the character's own name; a home server keeps neither.
TEST_F(PlayLife, AVisitorOnTheCrossServerKeepsItsHomeServerAndName) {
  struct Case {
    std::int32_t role;
    std::int32_t serverId;
    const char* tempName;
  };
  for (const Case c : {Case{1, 7, "Hero"}, Case{0, 0, ""}}) {
    SCOPED_TRACE(c.role);
    g_DataConfig.Modify([&](TGameConfig& g) { g.nKuafuServer = c.role; });
    TUserOpenInfo info = Login("L1");
    info.LoadUser.nGSocketIdx = 7;
    IEnginePlayer* e = PlayerFactory().MakeNewHuman(info);
    ASSERT_NE(e, nullptr);
    made.push_back(e);
    TPlayObject* p = e->AsPlayObject();
    EXPECT_EQ(p->m_wKuafu_ServerID, c.serverId);
    EXPECT_EQ(p->m_sTempHumName, c.tempName);
    EXPECT_EQ(p->m_sShowName, c.tempName);
    Free(e);
  }
  g_DataConfig.Modify([](TGameConfig& g) { g.nKuafuServer = 0; });
}

class CountingNpc final : public IWorldNpc {
 public:
  std::string CharName() const override { return "fn"; }
  void GotoLable(IWorldPlayer* player, const std::string& sLabel) override {
    std::lock_guard<std::mutex> g(mu);
    calls.push_back(sLabel);
    who = player;
  }
  std::mutex mu;
  std::vector<std::string> calls;
  IWorldPlayer* who = nullptr;
};

TEST_F(PlayLife, TheBarePlayerOfAWorldThreadRunsLabelsOnItsFunctionNpc) {
  // The thread owns its NPCs.
  auto* owned = new CountingNpc;
  CountingNpc& fn = *owned;
  t.FunctionNPC = owned;
  TPlayObject* none = OnWorld([] { return NonePlayObject(); });
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->IsNonePlayObject());
  EXPECT_EQ(none->m_PEnvir, envir);
  EXPECT_EQ(OnWorld([] { return NonePlayObject(); }), none);  // one per thread
  OnWorld([&] { return none->FuncNpcCall(std::string("@Startup"), {}); });
  {
    std::lock_guard<std::mutex> g(fn.mu);
    ASSERT_EQ(fn.calls.size(), 1u);
    EXPECT_EQ(fn.calls[0], "@Startup");
    EXPECT_EQ(fn.who, static_cast<IWorldPlayer*>(none));
  }
  // It sends nothing to any client.
  none->SysMsg(std::string("x"), c_Red, t_Hint);
  EXPECT_TRUE(gate.Sent().empty());
}

}  // namespace
}  // namespace quarn::test
