// The per-map player manager: a player's way through login notice, entry,
// running, saving and ghost; the server roles; duplicates; line notices;
// run gates; step failures; the stop's save.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Profiler.h"
#include "foundation/wire/idents/GameEnums.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/thread/WorldDoubles.h"

namespace quarn::test {
namespace {

class PlayManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.OnBegin();
    t.AddMap(map.get());
    pm = t.PlayManageOf(map.get());
  }
  void TearDown() override { t.OnEnd(); }
  std::vector<std::string> Of(const std::string& id) {
    std::vector<std::string> v;
    for (auto& c : sub.log.Calls())
      if (c.rfind(id + ":", 0) == 0 || c.rfind("Save:" + id, 0) == 0) v.push_back(c);
    return v;
  }

  FakeClock clock;
  ScopedWorldState state;
  RecordingSubsystems sub;
  CaptureLog capture;
  std::unique_ptr<TEnvirnoment> map = MakeOpenEnvir("M");
  TestEnvirThread t{0};
  TPlayManager* pm = nullptr;
};

TEST_F(PlayManagerTest, PlayerGoesThroughLoginRunSaveAndGhostOnce) {
  FakeWorldPlayer p("u1", &sub.log);
  p.envir = map.get();
  p.confirmNotice = false;
  p.m_dwSaveRcdTick = GetTickCount64();
  pm->AddPlayer(&p);
  pm->Run();  // login notice not confirmed yet
  p.confirmNotice = true;
  pm->Run();  // notice confirmed
  pm->Run();  // entry
  EXPECT_TRUE(p.m_boReadyRun);
  pm->Run();  // running
  clock.Advance(600001);
  pm->Run();  // running, periodic save due
  p.ghost = true;
  pm->Run();  // ghost: saved as leaving, removed
  pm->Run();  // gone
  const std::vector<std::string> want{"u1:Init", "u1:RunNotice", "u1:RunNotice", "u1:UserLogon",
                                      "u1:Run",  "u1:Run",       "Save:u1:run",  "Save:u1:quit"};
  EXPECT_EQ(Of("u1"), want);
  EXPECT_TRUE(p.m_boGhostSave);
  EXPECT_EQ(pm->PlayerCount(), 0);
}

// The entry (and with it the login script) waits for the player's saved
// variables: a script run on empty values would have its result saved over
// the loaded ones. A worker that never answers holds the entry 15 s, no more.
TEST_F(PlayManagerTest, TheEntryWaitsForTheSavedVariables) {
  FakeWorldPlayer slow("u1", &sub.log), stuck("u2", &sub.log);
  for (FakeWorldPlayer* p : {&slow, &stuck}) {
    p->envir = map.get();
    p->varsReady = false;
    pm->AddPlayer(p);
  }
  pm->Run();  // notice confirmed
  pm->Run();  // waiting
  clock.Advance(1000);
  pm->Run();
  EXPECT_FALSE(slow.m_boReadyRun);
  EXPECT_FALSE(stuck.m_boReadyRun);
  slow.varsReady = true;
  pm->Run();
  EXPECT_TRUE(slow.m_boReadyRun);
  EXPECT_FALSE(stuck.m_boReadyRun);
  clock.Advance(13999);
  pm->Run();
  EXPECT_FALSE(stuck.m_boReadyRun);
  clock.Advance(1);
  pm->Run();
  EXPECT_TRUE(stuck.m_boReadyRun);
  EXPECT_TRUE(capture.Contains("u2 (u2): saved variables not loaded after 15 s; entering without them"));
  const std::vector<std::string> want{"u2:Init", "u2:RunNotice", "u2:UserLogon"};
  EXPECT_EQ(Of("u2"), want);
}

// A player whose steps take time on the injected clock.
struct SlowPlayer : FakeWorldPlayer {
  SlowPlayer(const std::string& id, CallLog* log, FakeClock& c) : FakeWorldPlayer(id, log), clock(c) {}
  void RunNotice() override {
    FakeWorldPlayer::RunNotice();
    clock.Advance(1);
  }
  void UserLogon() override {
    FakeWorldPlayer::UserLogon();
    clock.Advance(2);
  }
  void Run() override {
    FakeWorldPlayer::Run();
    clock.Advance(3);
  }
  FakeClock& clock;
};

// A newcomer looks around in its entry's own turn. Entries that take long
// (a crowd to describe) end a pass's entries once its time for them is
// spent: the rest enter in the next passes, one at least in each, while the
// players already in run in every pass.
TEST_F(PlayManagerTest, EntriesBeyondAPassTimeWaitForTheNextPassAndThePlayersInRunMeanwhile) {
  FakeWorldPlayer in("u0", &sub.log);
  in.envir = map.get();
  pm->AddPlayer(&in);
  pm->Run();  // notice
  pm->Run();  // entry
  ASSERT_TRUE(in.m_boReadyRun);
  EXPECT_EQ(in.searches, 1);  // its first look around came with the entry
  constexpr int kNew = 3;
  std::vector<std::unique_ptr<FakeWorldPlayer>> crowd;
  for (int i = 1; i <= kNew; ++i) {
    auto p = std::make_unique<FakeWorldPlayer>("u" + std::to_string(i), &sub.log);
    p->envir = map.get();
    p->onLogon = [this] { clock.Advance(1000); };  // far beyond any pass's time for entries
    pm->AddPlayer(p.get());
    crowd.push_back(std::move(p));
  }
  pm->Run();  // the newcomers' notices
  auto entered = [&] {
    int n = 0;
    for (auto& p : crowd) n += p->m_boReadyRun ? 1 : 0;
    return n;
  };
  for (int pass = 1; pass <= kNew; ++pass) {
    SCOPED_TRACE(pass);
    const std::size_t runsBefore = Of("u0").size();
    std::vector<bool> wasIn;
    for (auto& p : crowd) wasIn.push_back(p->m_boReadyRun);
    pm->Run();
    EXPECT_EQ(entered(), pass);
    EXPECT_EQ(pm->EntriesHeld(), kNew - pass);
    EXPECT_EQ(Of("u0").size(), runsBefore + 1);  // the player in ran in this pass too
    for (std::size_t i = 0; i < crowd.size(); ++i)
      if (!wasIn[i]) EXPECT_EQ(crowd[i]->searches, crowd[i]->m_boReadyRun ? 1 : 0);
  }
  for (auto& p : crowd) {
    const std::vector<std::string> calls = Of(p->UserID());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), p->UserID() + ":UserLogon"), 1);
  }
  // Quick entries all go in one pass.
  FakeWorldPlayer a("a1", &sub.log), b("a2", &sub.log);
  for (FakeWorldPlayer* p : {&a, &b}) {
    p->envir = map.get();
    pm->AddPlayer(p);
  }
  pm->Run();  // notices
  pm->Run();
  EXPECT_TRUE(a.m_boReadyRun);
  EXPECT_TRUE(b.m_boReadyRun);
  EXPECT_EQ(pm->EntriesHeld(), 0);
  for (FakeWorldPlayer* p : {&a, &b}) pm->DelPlayer(p);
  for (auto& p : crowd) pm->DelPlayer(p.get());
  pm->DelPlayer(&in);
}

TEST_F(PlayManagerTest, PlayerPassIsProfiledUnderItsSampleAndSpots) {
  TProfilingMgr::ResetForTest();
  TProfilingMgr::InitProfile();
  SlowPlayer p("prof", &sub.log, clock);
  p.confirmNotice = true;
  pm->AddPlayer(&p);
  pm->Run();  // notice
  pm->Run();  // entry
  pm->Run();  // running
  const int slot = TProfilingMgr::SlotOf(CurrentProfileTid());
  EXPECT_EQ(TProfilingMgr::Snapshot(slot, 45).m_nTotalInvocation, 3);
  struct Want {
    const char* spot;
  } wants[] = {{"ID=45_1 RunNotice "}, {"ID=45_2 UserLogon "}, {"ID=45_6 PlayObject.Run "}};
  for (const Want& w : wants) EXPECT_TRUE(capture.Contains(w.spot, TLogChannel::Data)) << w.spot;
  // Stretches that took no time stay below the limit and write nothing.
  EXPECT_FALSE(capture.Contains("ID=45_3 ", TLogChannel::Data));
  TProfilingMgr::ResetForTest();
}

TEST_F(PlayManagerTest, ServerRoleDecidesWhatHappensToAGhost) {
  struct Case {
    int kuafu;
    int quitSaves;
    int left;
  };
  for (const Case c : {Case{0, 1, 0}, Case{1, 0, 0}, Case{2, 0, 1}}) {
    SCOPED_TRACE(c.kuafu);
    state.Kuafu(c.kuafu);
    sub.log.Clear();
    FakeWorldPlayer p("g", &sub.log);
    p.ghost = true;
    pm->AddPlayer(&p);
    pm->Run();
    EXPECT_EQ(sub.log.Count("Save:g:quit"), c.quitSaves);
    EXPECT_EQ(pm->PlayerCount(), c.left);
    pm->DelPlayer(&p);
  }
}

TEST_F(PlayManagerTest, CrossServerEntryInitialisesInsteadOfLogon) {
  state.Kuafu(1);
  FakeWorldPlayer p("k", &sub.log);
  p.m_boLoginNoticeOK = true;
  pm->AddPlayer(&p);
  pm->Run();
  const std::vector<std::string> want{"k:Init", "k:Initialize", "k:RefShowName"};
  EXPECT_EQ(Of("k"), want);
}

TEST_F(PlayManagerTest, SecondObjectWithTheSameIdGhostsTheFirst) {
  FakeWorldPlayer first("same", &sub.log), second("same", &sub.log);
  pm->AddPlayer(&first);
  pm->AddPlayer(&second);
  EXPECT_TRUE(first.ghost);
  EXPECT_TRUE(first.m_boGhostSave);
  EXPECT_EQ(pm->PlayerCount(), 1);
  EXPECT_EQ(pm->GetPlayObject("same"), &second);
  pm->DelPlayer(&first);  // the old object's removal leaves the new one listed
  EXPECT_EQ(pm->GetPlayObject("same"), &second);
}

TEST_F(PlayManagerTest, SaveOnEveryPassWhenTheIntervalIsNegative) {
  // The settings store keeps the interval at 60 s or more when it loads;
  // a negative value set in memory still means every pass.
  g_DataConfig.Modify([](TGameConfig& c) { c.dwSaveHumanRcdTime = -1; });
  FakeWorldPlayer p("s", &sub.log);
  p.m_boLoginNoticeOK = p.m_boReadyRun = true;
  pm->AddPlayer(&p);
  pm->Run();
  pm->Run();
  EXPECT_EQ(sub.log.Count("Save:s:run"), 2);
}

TEST_F(PlayManagerTest, RunGateSkipsPlayersThatAreNotDue) {
  FakeWorldPlayer p("r", &sub.log);
  p.m_boLoginNoticeOK = p.m_boReadyRun = true;
  p.m_nRunTime = 200;
  pm->AddPlayer(&p);
  pm->Run();
  pm->Run();
  clock.Advance(201);
  pm->Run();
  EXPECT_EQ(sub.log.Count("r:Run"), 2);
}

TEST_F(PlayManagerTest, LineNotices) {
  sub.notices = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"<moving>", "plain"});
  g_DataConfig.Modify([](TGameConfig& c) { c.dwShowLineNoticeTime = 0; });
  FakeWorldPlayer p("n");
  p.m_boLoginNoticeOK = p.m_boReadyRun = true;
  pm->AddPlayer(&p);
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1);
    pm->Run();
  }
  EXPECT_EQ(p.moveMsgs, (std::vector<std::string>{"<moving>", "<moving>"}));
  EXPECT_EQ(p.sysMsgs, (std::vector<std::string>{"plain"}));
  EXPECT_EQ(p.sysTypes, std::vector<int>{t_Notice});  // a notice, not a system line

  sub.notices = std::make_shared<const std::vector<std::string>>();
  const int idx = p.m_nShowLineNoticeIdx;
  clock.Advance(1);
  pm->Run();
  EXPECT_EQ(p.m_nShowLineNoticeIdx, idx);
  EXPECT_EQ(p.moveMsgs.size() + p.sysMsgs.size(), 3u);
}

TEST_F(PlayManagerTest, AFailingStepIsLoggedAndThePlayerStays) {
  FakeWorldPlayer p("f", &sub.log);
  p.envir = map.get();
  p.m_boLoginNoticeOK = p.m_boReadyRun = true;
  p.throwInRun = true;
  pm->AddPlayer(&p);
  pm->Run();
  EXPECT_TRUE(capture.Contains("4:[Exception] TUserEngine::ProcessHumans RunNotice"));
  EXPECT_EQ(pm->PlayerCount(), 1);
  EXPECT_EQ(p.searches, 2);  // both view searches still ran
}

TEST_F(PlayManagerTest, DummyPlayersAreNeverSaved) {
  FakeWorldPlayer d("d", &sub.log);
  d.dummy = true;
  TPlayManager::SaveHumanRcd(&d, true);
  EXPECT_EQ(sub.log.Count("Save:d:quit"), 0);
}

TEST_F(PlayManagerTest, SaveMemoryDataSavesAndGhostsEveryone) {
  FakeWorldPlayer a("a", &sub.log), b("b", &sub.log), hero("h", &sub.log);
  b.ghost = true;  // leaving, its pass has not saved it yet: nobody else would
  hero.hero = true;
  pm->AddPlayer(&a);
  pm->AddPlayer(&b);
  pm->AddPlayer(&hero);
  EXPECT_EQ(pm->HeroCount(), 1);
  pm->SaveMemoryData();
  EXPECT_EQ(sub.log.Count("Save:a:quit"), 1);
  EXPECT_EQ(sub.log.Count("Save:b:quit"), 1);
  EXPECT_TRUE(a.ghost && a.m_boGhostSave);
  EXPECT_TRUE(b.m_boGhostSave);
  EXPECT_EQ(pm->PlayerCount(), 0);
  EXPECT_EQ(pm->HeroCount(), 0);
}

TEST_F(PlayManagerTest, HeroGhostIsSavedThenDropped) {
  FakeWorldPlayer h("h", &sub.log);
  h.hero = true;
  pm->AddPlayer(&h);
  pm->Run();
  EXPECT_EQ(sub.log.Count("h:Run"), 1);
  h.ghost = true;
  pm->Run();
  EXPECT_EQ(pm->HeroCount(), 0);
}

TEST_F(PlayManagerTest, ServerExitOnTheMapRunSavesAndGhostsPlayers) {
  g_boExitServer = true;
  FakeWorldPlayer p("x", &sub.log);
  pm->AddPlayer(&p);
  t.OnRun();
  EXPECT_TRUE(sub.log.Has("x:SetExitServer2"));
  EXPECT_EQ(sub.log.Count("Save:x:quit"), 1);
  EXPECT_TRUE(pm->CallServerExitDone());
  EXPECT_EQ(pm->PlayerCount(), 0);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

TEST_F(PlayManagerTest, MapPlayerCountFollowsTheListWithoutItsLock) {
  FakeWorldPlayer a("a", &sub.log), b("b", &sub.log), hero("h", &sub.log);
  a.envir = b.envir = hero.envir = map.get();
  hero.hero = true;
  pm->AddPlayer(&a);
  pm->AddPlayer(&b);
  pm->AddPlayer(&hero);  // heroes are not counted
  EXPECT_EQ(map->GetHumCount(), 2);
  pm->DelPlayer(&a);
  EXPECT_EQ(map->GetHumCount(), 1);
  pm->SaveMemoryData();
  EXPECT_EQ(map->GetHumCount(), 0);
}

}  // namespace
}  // namespace quarn::test
