// The world thread's tick: stage order, fencing of failures, the thread-0
// stages, the heartbeat before start-up, the run report's monster count, the
// retirement of mirror maps, the profiler's frames and the thread's entry in
// the stall dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "world/thread/NpcTimers.h"
#include "foundation/Profiler.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/thread/TickStages.h"
#include "world/thread/WorldDoubles.h"

namespace quarn::test {
namespace {

std::vector<std::string> Stages(const CallLog& log) {
  std::vector<std::string> v;
  for (auto& c : log.Calls())
    if (c.rfind("Save:", 0) != 0 && c.rfind("Npc", 0) != 0) v.push_back(c);
  return v;
}

class EnvirTickTest : public ::testing::Test {
 protected:
  FakeClock clock;
  ScopedWorldState state;
  RecordingSubsystems sub;
  CaptureLog capture;
};

TEST_F(EnvirTickTest, ThreadZeroRunsEveryStageInOrder) {
  auto a = MakeOpenEnvir("A"), b = MakeOpenEnvir("B");
  TestEnvirThread t(0);
  t.OnBegin();
  t.AddMap(a.get());
  t.AddMap(b.get());
  t.ManageNPC = new FakeNpc("manage", &sub.log);
  sub.castleMap = a.get();
  a->m_ehr = &t;  // the castle map runs here
  TNpcTimer timer;
  timer.btID = 7;
  timer.nRunTick = 0;
  NpcTimers().Set(timer);
  t.OnMsg(TM_NOSenderSENDSOCK, 1, nullptr);  // a 1129 without a record is dropped
  auto ref = std::make_unique<TMapRefMsg>();
  ref->wIdent = 77;
  t.OnMsg(TM_NOSenderSENDSOCK, 1, ref.release());
  clock.Advance(20000);  // robots start 10 s after the thread began

  t.OnRun();
  NpcTimers().Clear();

  const std::vector<std::string> want{"Robot",   "Guild",  "manage:@OnTimerEx7", "Castle", "Envir:B", "Envir:A",
                                      "RefMsg:77", "Assist", "Marray",             "Divorce", "Group",   "Notice",
                                      "PileStone"};
  EXPECT_EQ(Stages(sub.log), want);
  EXPECT_EQ(t.m_nGrobalFlag.load(), 5);
  EXPECT_EQ(t.g_dwRunThreadTick.load(), GetTickCount64());
  a->m_ehr = nullptr;
  t.OnEnd();
}

TEST_F(EnvirTickTest, OtherThreadsSkipRobotsGuildsAndTimers) {
  auto a = MakeOpenEnvir("A");
  TestEnvirThread t(3);
  t.OnBegin();
  t.AddMap(a.get());
  clock.Advance(20000);
  t.OnRun();
  for (const char* s : {"Robot", "Guild"}) EXPECT_FALSE(sub.log.Has(s)) << s;
  EXPECT_FALSE(sub.log.Has("Castle"));  // no castle map
  EXPECT_TRUE(sub.log.Has("Envir:A"));
  EXPECT_TRUE(sub.log.Has("PileStone"));
  t.OnEnd();
}

// A stage watch installed on the thread hears each stage the tick enters,
// in order: the server-wide stages, each map's player pass and the rest of
// its run, and last the time up to the next tick. Without one, nothing.
TEST_F(EnvirTickTest, AStageWatchHearsEachStageTheTickEnters) {
  struct Watch final : ITickStageWatch {
    std::vector<TTickStage> seen;
    void StageMark(TTickStage next) override { seen.push_back(next); }
  } watch;
  auto a = MakeOpenEnvir("A"), b = MakeOpenEnvir("B");
  TestEnvirThread t(3);
  t.OnBegin();
  t.AddMap(a.get());
  t.AddMap(b.get());
  SetTickStageWatch(&watch);
  t.OnRun();
  SetTickStageWatch(nullptr);
  using S = TTickStage;
  const std::vector<TTickStage> want{S::Other,      S::PlayerLook, S::MapRest, S::Other,
                                     S::PlayerLook, S::MapRest,    S::Other,   S::Between};
  EXPECT_EQ(watch.seen, want);
  watch.seen.clear();
  t.OnRun();
  EXPECT_TRUE(watch.seen.empty());
  t.OnEnd();
}

TEST_F(EnvirTickTest, AStageThatThrowsDoesNotStopTheOthers) {
  struct Case {
    const char* stage;
    const char* logText;
  };
  const Case cases[] = {
      {"Robot", "RobotManage.run Error"}, {"Castle", "g_castle.run Error"},
      {"Envir:A", "MonManage.Run Error"},  {"RefMsg:5", "TMsgThread.OnRun Error"},
      {"Assist", "AssistThread"},         {"Marray", "G_MarrayMgr.Execute Error"},
      {"Group", "G_GroupMgr.Execute Error"}, {"Notice", "m_noticeList Run Error"},
      {"PileStone", "G_PileStoneMgr.run Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    sub.log.Clear();
    sub.throwIn = {c.stage};
    auto a = MakeOpenEnvir("A"), b = MakeOpenEnvir("B");
    TestEnvirThread t(0);
    t.OnBegin();
    t.AddMap(b.get());
    t.AddMap(a.get());  // A runs first (last to first)
    sub.castleMap = a.get();
    a->m_ehr = &t;
    auto ref = std::make_unique<TMapRefMsg>();
    ref->wIdent = 5;
    t.OnMsg(TM_NOSenderSENDSOCK, 1, ref.release());
    clock.Advance(20000);
    t.OnRun();
    for (const char* s : {"Robot", "Guild", "Castle", "Envir:A", "Envir:B", "RefMsg:5", "Assist", "Marray",
                          "Divorce", "Group", "Notice", "PileStone"})
      EXPECT_TRUE(sub.log.Has(s)) << s;
    EXPECT_TRUE(capture.Contains(c.logText)) << c.logText;
    EXPECT_EQ(t.m_nGrobalFlag.load(), 5);
    a->m_ehr = nullptr;
    t.OnEnd();
  }
}

TEST_F(EnvirTickTest, BeforeStartReadyOnlyTheHeartbeatMoves) {
  boStartReady = false;
  auto a = MakeOpenEnvir("A");
  TestEnvirThread t(0);
  t.OnBegin();
  t.AddMap(a.get());
  clock.Advance(30000);
  t.OnRun();
  EXPECT_TRUE(sub.log.Calls().empty());
  EXPECT_EQ(t.g_dwRunThreadTick.load(), GetTickCount64());
  t.OnEnd();
}

TEST_F(EnvirTickTest, ScriptTimerFiresWhenItsIntervalPassed) {
  TestEnvirThread t(0);
  t.OnBegin();
  t.ManageNPC = new FakeNpc("m", &sub.log);
  TNpcTimer fast, slow, ahead;
  fast.btID = 1;
  fast.nRunTick = 0;
  slow.btID = 2;
  slow.nRunTick = 5000;
  slow.nStartTime = GetTickCount64();
  // Started by a script after the tick read its clock: a start ahead of
  // the tick's time is not yet due (never a wrapped, huge age).
  ahead.btID = 3;
  ahead.nRunTick = 5000;
  ahead.nStartTime = GetTickCount64() + 10;
  NpcTimers().Set(fast);
  NpcTimers().Set(slow);
  NpcTimers().Set(ahead);
  t.OnRun();
  t.OnRun();  // the clock has not moved: the 0 ms timer waits
  clock.Advance(1);
  t.OnRun();
  EXPECT_EQ(sub.log.Count("m:@OnTimerEx1"), 2);
  EXPECT_EQ(sub.log.Count("m:@OnTimerEx2"), 0);
  EXPECT_EQ(sub.log.Count("m:@OnTimerEx3"), 0);
  clock.Advance(5000);
  t.OnRun();
  EXPECT_EQ(sub.log.Count("m:@OnTimerEx2"), 1);
  EXPECT_EQ(sub.log.Count("m:@OnTimerEx3"), 0) << "4,991 ms since its start";
  clock.Advance(10);
  t.OnRun();
  EXPECT_EQ(sub.log.Count("m:@OnTimerEx3"), 1);
  NpcTimers().Clear();
  t.OnEnd();
}

TEST_F(EnvirTickTest, RunReportIsWrittenOnFirstTickThenEveryTenSeconds) {
  TestEnvirThread t(0);
  t.OnBegin();
  auto reports = [&] {
    size_t n = 0;
    for (auto& l : capture.Lines()) n += l.text.find("EnvirThread:0-") != std::string::npos;
    return n;
  };
  t.OnRun();
  EXPECT_EQ(reports(), 1u);
  clock.Advance(9000);
  t.OnRun();
  EXPECT_EQ(reports(), 1u);
  clock.Advance(1001);
  t.OnRun();
  EXPECT_EQ(reports(), 2u);
  t.OnEnd();
}

// With profiling on, every tick counts a frame of the thread and is one
// measurement of the tick's own sample (24), so the profile report shows it.
TEST_F(EnvirTickTest, EveryTickIsAProfiledFrame) {
  TProfilingMgr::ResetForTest();
  TProfilingMgr::InitProfile();
  TestEnvirThread t(0);
  t.OnBegin();
  t.OnRun();
  t.OnRun();
  const int slot = TProfilingMgr::SlotOf(CurrentProfileTid());
  EXPECT_EQ(TProfilingMgr::FrameCount(slot), 2);
  EXPECT_EQ(TProfilingMgr::Snapshot(slot, 24).m_nTotalInvocation, 2);
  TProfilingMgr::OutContext();
  EXPECT_TRUE(capture.Contains(" ID=24 帧=2 总次数=2 ", TLogChannel::Data));
  t.OnEnd();
  TProfilingMgr::ResetForTest();
}

// A world thread that stops ticking is named in the log writer's stall dump
// by its number.
TEST_F(EnvirTickTest, AStalledThreadIsDumpedUnderItsNumber) {
  TestEnvirThread t(7);
  t.OnBegin();
  clock.Advance(2500);
  std::atomic<std::int64_t> mainTick{static_cast<std::int64_t>(GetTickCount64())};
  std::atomic<int> mainStage{0};
  const int hMain = RegisterThreadWatch({TWatchKind::MainRun, "", &mainTick, &mainStage, 0, 0});
  std::int64_t last = 0;
  EXPECT_TRUE(CheckThreadStalls(GetTickCount64(), 100, true, last));
  UnregisterThreadWatch(hMain);
  // Its index depends on the world threads registered; its number does not.
  EXPECT_TRUE(capture.Contains("/7(2500) m_nGrobalFlag = 0-----"));
  t.OnEnd();
}

// The run report's monster total: the sum of every map's monsters, each map
// counted once per report. Between two reports a tick counts at most one
// map (a tick never walks the monsters of every map); a map no tick reached
// before the report is counted by the report itself.
class CountingSubsystems : public RecordingSubsystems {
 public:
  std::map<std::string, std::int32_t> monsters;
  std::map<std::string, int> counted;
  std::int32_t EnvirMonsterCount(TEnvirnoment* e) override {
    ++counted[e->sMapName];
    return monsters[e->sMapName];
  }
};

class MonsterReportTest : public ::testing::Test {
 protected:
  FakeClock clock;
  ScopedWorldState state;
  CountingSubsystems sub;
  CaptureLog capture;
  int Counts() {
    int n = 0;
    for (auto& [name, c] : sub.counted) n += c;
    return n;
  }
  std::vector<std::string> Reports() {
    std::vector<std::string> v;
    for (auto& l : capture.Lines())
      if (l.text.find("EnvirThread:0-") != std::string::npos) v.push_back(l.text);
    return v;
  }
};

TEST_F(MonsterReportTest, EachMapIsCountedOncePerReportAtMostOneMapATick) {
  auto a = MakeOpenEnvir("A"), b = MakeOpenEnvir("B"), c = MakeOpenEnvir("C");
  sub.monsters = {{"A", 5}, {"B", 7}, {"C", 11}};
  TestEnvirThread t(0);
  t.OnBegin();
  t.AddMap(a.get());
  t.AddMap(b.get());
  t.AddMap(c.get());
  // The first tick reports: no map was counted before, the report counts all.
  t.OnRun();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("怪物[23]"), std::string::npos) << Reports()[0];
  EXPECT_EQ(sub.counted, (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 1}}));
  // Then one map a tick until each was counted once, then none.
  for (int tick = 1; tick <= 5; ++tick) {
    clock.Advance(1000);
    t.OnRun();
    EXPECT_EQ(Counts(), 3 + std::min(tick, 3)) << "tick " << tick;
  }
  EXPECT_EQ(sub.counted, (std::map<std::string, int>{{"A", 2}, {"B", 2}, {"C", 2}}));
  // The next report sums those counts without walking any map again.
  clock.Advance(5001);
  t.OnRun();
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_NE(Reports()[1].find("怪物[23]"), std::string::npos) << Reports()[1];
  EXPECT_EQ(Counts(), 6);
  // A report that comes before every map was counted again counts the rest.
  sub.monsters["C"] = 1;
  clock.Advance(1000);
  t.OnRun();  // counts one map
  EXPECT_EQ(Counts(), 7);
  clock.Advance(9001);
  t.OnRun();
  ASSERT_EQ(Reports().size(), 3u);
  EXPECT_NE(Reports()[2].find("怪物[13]"), std::string::npos) << Reports()[2];
  EXPECT_EQ(sub.counted, (std::map<std::string, int>{{"A", 3}, {"B", 3}, {"C", 3}}));
  t.OnEnd();
}

class MirrorTest : public EnvirTickTest {};

TEST_F(MirrorTest, RetiredThenFreedOnlyAfterItsObjectsLeft) {
  auto mirror = MakeOpenEnvir("Copy1");
  mirror->m_boMirror = true;
  mirror->m_nEndTime = 1000;
  mirror->m_StartTick.nTime = static_cast<std::int64_t>(GetTickCount64());
  TestEnvirThread t(0);
  t.OnBegin();
  t.AddMap(mirror.get());
  TPlayManager* pm = t.PlayManageOf(mirror.get());
  ASSERT_NE(pm, nullptr);
  FakeWorldPlayer p("u1", &sub.log);
  p.envir = mirror.get();
  pm->AddPlayer(&p);
  int monsters = 1;
  sub.objectCount = [&](TEnvirnoment*) { return monsters; };

  t.OnRun();
  EXPECT_FALSE(mirror->m_boEnd);
  clock.Advance(1001);
  t.OnRun();  // lifetime over: retired, renamed, still running
  EXPECT_TRUE(mirror->m_boEnd);
  EXPECT_EQ(mirror->sMapName.rfind("COPY1@", 0), 0u) << mirror->sMapName;
  EXPECT_EQ(t.MapCount(), 1);
  sub.log.Clear();
  clock.Advance(15001);
  t.OnRun();  // 15 s later, but a player and a monster are still there
  EXPECT_EQ(t.MapCount(), 1);
  EXPECT_TRUE(sub.log.Has("Envir:" + mirror->sMapName));
  p.ghost = true;  // the player leaves (saved and dropped by the pass)
  t.OnRun();
  EXPECT_EQ(sub.log.Count("Save:u1:quit"), 1);
  EXPECT_EQ(pm->PlayerCount(), 0);
  EXPECT_EQ(t.MapCount(), 1);  // the monster is still there
  monsters = 0;
  t.OnRun();
  EXPECT_EQ(t.MapCount(), 0);
  EXPECT_TRUE(capture.Contains("副本回收：", TLogChannel::Debug));
  mirror.release();  // freed by the thread
  t.OnEnd();
}

}  // namespace
}  // namespace quarn::test
