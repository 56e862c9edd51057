// Jumps: fallback map, script stop, full maps, same-thread placement and the
// hand-over to another world thread, no-move points, ring jumps, random
// jumps and the ten-step dash.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "CreatureMotionKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class SpaceMoveTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    home = AddOpenMap("0", 60, 60);
    other = AddOpenMap("1", 60, 60);
  }
  void Jump(Mover* c, const std::string& map, int x, int y, int kind = SPACEMOVE_DEFAULT) {
    On(c->m_PEnvir, [&] { c->SpaceMove(map, x, y, kind); });
  }
  bool Stands(Mover* c) {
    bool r = false;
    On(c->m_PEnvir, [&] {
      TMapCellinfo* cell = c->m_PEnvir->GetMapCellInfo(c->m_nCurrX, c->m_nCurrY);
      if (cell && cell->ObjList)
        for (TOSObject* e : *cell->ObjList) r = r || e->CellObj == c;
    });
    return r;
  }
  TEnvirnoment* home = nullptr;
  TEnvirnoment* other = nullptr;
};

TEST_F(SpaceMoveTest, UnknownMapFallsBackToTheHomeMap) {
  Mover* m = Spawn("m", other, 10, 10);
  CaptureLog log;
  Jump(m, "Nowhere", 20, 20);
  EXPECT_EQ(m->m_PEnvir, home);
  EXPECT_TRUE(Stands(m));
  EXPECT_TRUE(log.Contains("不存在此地图[Nowhere]，以传回应急地图[0]", TLogChannel::Script));
  On(other, [&] { EXPECT_EQ(other->GetMovingObject(10, 10, false), nullptr); });
}

// A queued map move names its map in UTF-8 (queued texts are held in GBK on
// the way): a monster reaches a map whose name is not ASCII.
TEST_F(SpaceMoveTest, AQueuedMapMoveReachesAMapNamedOutsideAscii) {
  TEnvirnoment* named = AddOpenMap("比奇", 30, 30);
  ASSERT_EQ(named->m_ehr, home->m_ehr);
  Mover* m = Spawn("m", home, 10, 10);
  m->Msg().SendMsg(m, RM_CDM_MAPMOVE, 1, 5, 6, SPACEMOVE_DEFAULT, "比奇");
  On(home, [&] { m->Run(); });
  EXPECT_EQ(m->m_PEnvir, named);
  EXPECT_EQ(m->m_nCurrX, 5);
  EXPECT_EQ(m->m_nCurrY, 6);
  EXPECT_TRUE(Stands(m));
}

TEST_F(SpaceMoveTest, SameThreadJumpPlacesAndAnnounces) {
  MovePlayer side;
  Mover* hum = Spawn("hum", home, 10, 10, CRET_PLAYER, &side);
  Mover* watcher = Spawn("watcher", other, 21, 21);
  Jump(hum, "1", 20, 20);
  EXPECT_EQ(hum->m_PEnvir, other);
  EXPECT_EQ(hum->m_nCurrX, 20);
  EXPECT_EQ(hum->m_btEnvirState, 0);
  EXPECT_TRUE(hum->m_bo316);
  EXPECT_TRUE(Stands(hum));
  EXPECT_TRUE(side.HasLabel("@LeaveMap|0|10|10"));
  EXPECT_TRUE(side.HasLabel("@EnterMap"));
  EXPECT_EQ(side.oldMap, "0");
  On(other, [&] {
    EXPECT_TRUE(hum->IsVisible(watcher));
    EXPECT_TRUE(watcher->IsVisible(hum));
  });
  // Within one map the player still leaves with its old cell.
  side.labels.clear();
  Jump(hum, "1", 40, 40);
  EXPECT_TRUE(side.HasLabel("@LeaveMap|1|20|20"));
  On(other, [&] { EXPECT_FALSE(watcher->IsVisible(hum)); });
}

TEST_F(SpaceMoveTest, ScriptStopAndFullMap) {
  MovePlayer side;
  Mover* hum = Spawn("hum", home, 10, 10, CRET_PLAYER, &side);
  side.stopAt.insert("@beforeentermap");
  Jump(hum, "1", 20, 20);
  EXPECT_EQ(hum->m_PEnvir, home);
  side.stopAt.clear();

  TMapFlag f = MakeDefaultMapFlag();
  f.nMaxPlayerCount = 1;
  TEnvirnoment* full = AddOpenMap("2", 60, 60, 1, f);
  full->m_nHumCount = 1;
  Jump(hum, "2", 20, 20);
  ASSERT_NE(hum->m_PEnvir, home);
  EXPECT_NE(hum->m_PEnvir, full);
  EXPECT_TRUE(hum->m_PEnvir->m_boMirror);
  EXPECT_EQ(hum->m_PEnvir->sSourMapName, "2");
}

TEST_F(SpaceMoveTest, HandOverToAnotherWorldThread) {
  TEnvirnoment* far = AddOpenMap("9", 60, 60, 2);
  ASSERT_NE(far->m_ehr, home->m_ehr);
  Mover* m = Spawn("m", home, 10, 10);
  Mover* near = Spawn("near", home, 12, 12);
  bool handed = false;
  On(home, [&] {
    m->SpaceMove("9", 30, 30, SPACEMOVE_DEFAULT);
    handed = CretHandedOver(m);
    EXPECT_FALSE(CretHandedOver(m));  // reported once
  });
  EXPECT_TRUE(handed);
  EXPECT_EQ(m->m_btEnvirState, 1);
  EXPECT_EQ(m->m_PEnvir, far);
  On(home, [&] {
    EXPECT_EQ(home->GetMovingObject(10, 10, false), nullptr);
    EXPECT_FALSE(near->IsVisible(m));  // told before it left
    m->Run();                          // the old thread no longer runs it
  });
  EXPECT_EQ(m->Msg().Count(), 1);
  // The new thread learns of it by its own message, then places it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    {
      std::lock_guard<std::mutex> g(runMu);
      if (!runMons.empty()) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  {
    std::lock_guard<std::mutex> g(runMu);
    EXPECT_EQ(runMons[0].first, far);
    EXPECT_EQ(runMons[0].second, m);
  }
  On(far, [&] { m->Run(); });
  EXPECT_EQ(m->m_btEnvirState, 0);
  EXPECT_EQ(m->m_nCurrX, 30);
  EXPECT_TRUE(Stands(m));
  EXPECT_EQ(m->Msg().Count(), 0);
}

// Calls for a creature from a thread that owns none of it go where the
// creature is now, also while it is handed from one world thread to
// another: each runs once, on the thread of the map it stands on, and the
// caller never reads the creature's map (the owner writes it meanwhile).
TEST_F(SpaceMoveTest, CallsFromAnotherThreadFollowTheCreatureThroughItsHandOver) {
  TEnvirnoment* far = AddOpenMap("9", 60, 60, 2);
  ASSERT_NE(far->m_ehr, home->m_ehr);
  Mover* m = Spawn("m", home, 10, 10);
  std::mutex mu;
  std::condition_variable cv;
  int ran = 0, posted = 0, elsewhere = 0;
  auto call = [&](TBaseObject* o) {
    const bool own = TThreadPool::CurrentPool() == o->m_PEnvir->m_ehr->WorkerPool();
    std::lock_guard<std::mutex> g(mu);
    ++ran;
    if (!own) ++elsewhere;
    cv.notify_all();
  };
  auto allRan = [&] {
    std::unique_lock<std::mutex> lk(mu);
    return cv.wait_for(lk, std::chrono::seconds(30), [&] { return ran == posted; });
  };
  std::atomic<bool> moved{false};
  std::promise<void> started;
  std::thread caller([&] {
    started.set_value();
    bool last = false;
    while (!last) {
      last = moved.load();
      {
        std::lock_guard<std::mutex> g(mu);
        ++posted;
      }
      EXPECT_FALSE(m->IsOnOwnerThread());
      m->RunOnOwnerThread(call);
      if (!allRan()) break;
    }
  });
  started.get_future().wait();
  On(home, [&] { m->SpaceMove("9", 30, 30, SPACEMOVE_DEFAULT); });
  On(far, [&] { m->Run(); });  // its own message places it there
  moved = true;
  caller.join();
  ASSERT_TRUE(allRan());
  {
    std::lock_guard<std::mutex> g(mu);
    EXPECT_GT(ran, 0);
    EXPECT_EQ(elsewhere, 0);
  }
  EXPECT_EQ(m->MsgEnvirThread(), far->m_ehr->WorkerPool());
  EXPECT_TRUE(Stands(m));
}

// A creature whose map was set without a hand-over and that no thread has
// placed yet (a recall on its way): a call from another thread runs once,
// on the thread that owns it, and never goes back and forth.
TEST_F(SpaceMoveTest, ACallForACreatureWhoseMapChangedWithoutAHandOverRunsOnItsOwner) {
  TEnvirnoment* far = AddOpenMap("9", 60, 60, 2);
  Mover* m = Spawn("m", home, 10, 10);
  On(home, [&] {
    home->DeleteFromMap(10, 10, OS_MOVINGOBJECT, m);
    m->m_PEnvir = far;
  });
  std::promise<TThreadPool*> ran;
  m->RunOnOwnerThread([&](TBaseObject*) { ran.set_value(TThreadPool::CurrentPool()); });
  auto where = ran.get_future();
  ASSERT_EQ(where.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(where.get(), home->m_ehr->WorkerPool());
  On(home, [&] {
    m->m_PEnvir = home;
    home->AddToMap(10, 10, OS_MOVINGOBJECT, m);
  });
}

TEST_F(SpaceMoveTest, NoMovePointsSendTheTargetOutOfTheSquare) {
  other->m_NoMovePointList.push_back({20, 20, 3});
  std::set<int> xs, ys;
  for (int i = 0; i < 40; ++i) {
    Mover* m = Spawn("m" + std::to_string(i), home, 5, 5 + i % 40);
    Jump(m, "1", 22, 20);
    xs.insert(m->m_nCurrX);
    ys.insert(m->m_nCurrY);
  }
  const std::set<int> allowed{24, 25, 16, 15};
  for (int x : xs) EXPECT_TRUE(allowed.count(x)) << x;
  for (int y : ys) EXPECT_TRUE(allowed.count(y)) << y;
  EXPECT_GT(xs.size(), 2u);
  // A script move ignores them.
  Mover* s = Spawn("script", home, 5, 50);
  Jump(s, "1", 22, 20, SPACEMOVE_SCRIPT);
  EXPECT_EQ(s->m_nCurrX, 22);
}

TEST_F(SpaceMoveTest, FailedRingJumpGoesBack) {
  std::vector<std::string> rows(40, std::string(40, '#'));
  rows[39][39] = '.';
  AddMap("walls", rows);
  MovePlayer side;
  TestCreatureWorld world;
  Mover* hum = Spawn("hum", home, 10, 10, CRET_PLAYER, &side);
  Jump(hum, "walls", 5, 5, SPACEMOVE_RING);
  EXPECT_EQ(hum->m_PEnvir, home);
  EXPECT_EQ(hum->m_nCurrX, 10);
  EXPECT_EQ(hum->m_btEnvirState, 0);
  EXPECT_TRUE(Stands(hum));
  ASSERT_FALSE(side.msgs.empty());
  EXPECT_EQ(side.msgs.back(), "hint93");
}

TEST_F(SpaceMoveTest, RandomJumpKeepsTheMargin) {
  AddOpenMap("tall", 40, 100);
  for (int i = 0; i < 30; ++i) {
    Mover* m = Spawn("r" + std::to_string(i), home, 5, 5 + i);
    On(home, [&] { m->MapRandomMove("tall", 0); });
    EXPECT_EQ(m->m_sMapName, "tall");
    EXPECT_GE(m->m_nCurrX, 20);
    EXPECT_LE(m->m_nCurrX, 38);
    EXPECT_GE(m->m_nCurrY, 20);
    EXPECT_LE(m->m_nCurrY, 98);
  }
  Mover* m = Spawn("x", home, 3, 3);
  On(home, [&] { m->MapRandomMove("NoSuchMap", 0); });
  EXPECT_EQ(m->m_PEnvir, home);
}

// An NPC moved onto a team-fight map from one that is not shows its name
// line anew; a move between maps alike does not.
TEST_F(SpaceMoveTest, AnNpcMovedOntoATeamFightMapRefreshesItsName) {
  TMapFlag fight = MakeDefaultMapFlag();
  fight.boFight3Zone = true;
  AddOpenMap("f3", 30, 30, 1, fight);
  struct Case {
    const char* name;
    const char* to;
    bool refreshed;
  } cases[] = {{"onto the team-fight map", "f3", true}, {"between plain maps", "1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mover* npc = Spawn(std::string("npc_") + c.to, home, 10, 10, CRET_NPC);
    npc->m_RealboFixedHideMode = true;  // its area messages come back to its own queue
    int names = 0;
    On(home, [&] {
      npc->SpaceMoveNpc(c.to, 12, 12, 0);
      TProcessMessage msg;
      bool other = false;
      while (npc->Msg().GetMessage(msg, 1, other)) names += msg.wIdent == RM_USERNAME;
    });
    EXPECT_EQ(npc->m_PEnvir->sMapName, c.to);
    EXPECT_EQ(names, c.refreshed ? 1 : 0);
  }
}

TEST_F(SpaceMoveTest, DeadCreatureIsAnnouncedAsDead) {
  Mover* m = Spawn("m", home, 10, 10);
  m->m_boDeath = true;
  m->m_RealboFixedHideMode = true;  // area messages come back to its queue
  Jump(m, "0", 30, 30);
  std::vector<std::int32_t> idents;
  On(home, [&] {
    TProcessMessage msg;
    bool o = false;
    while (m->Msg().GetMessage(msg, 1, o)) idents.push_back(msg.wIdent);
  });
  ASSERT_GE(idents.size(), 2u);
  EXPECT_EQ(idents[idents.size() - 2], RM_SPACEMOVE_SHOW);
  EXPECT_EQ(idents.back(), RM_DEATH);
}

TEST_F(SpaceMoveTest, TenStepDashRefusedWhilePetrified) {
  ScopedConfig cfg([](TGameConfig& g) { g.boStoneStopMove = true; });
  MovePlayer side;
  Mover* hum = Spawn("hum", home, 10, 10, CRET_PLAYER, &side);
  hum->m_wStatusTempTimeArr[5].nTime = 1;
  bool r = true;
  On(home, [&] { r = hum->KillInTenStepMove(15, 10, DR_RIGHT); });
  EXPECT_FALSE(r);
  EXPECT_EQ(side.msgs.back(), "请稍后再使用此功能");
  hum->m_wStatusTempTimeArr[5].nTime = 0;
  On(home, [&] { r = hum->KillInTenStepMove(15, 10, DR_RIGHT); });
  EXPECT_TRUE(r);
  EXPECT_EQ(hum->m_nCurrX, 15);
  EXPECT_TRUE(Stands(hum));
}

}  // namespace
}  // namespace quarn::test
