// The player pass's due gate, on the manager's side: a ready player with
// nothing due is left out until its due tick, its line notice, its save or
// the longest gap; wake signs bring it back on the next pass; the first run
// after a gap is told the previous pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/thread/WorldDoubles.h"

namespace quarn::test {
namespace {

// A player whose due tick and wake sign the test sets.
struct PassDuePlayer : FakeWorldPlayer {
  using FakeWorldPlayer::FakeWorldPlayer;
  Tick NextRunDue(Tick) override { return due; }
  bool RunWanted() const override { return wanted; }
  void CatchUpSkippedPasses(Tick lastPass) override { catchUps.push_back(lastPass); }
  void PrefetchRunSigns() const override { ++prefetches; }
  void Run() override { ++runs; }
  Tick due = 0;
  bool wanted = false;
  int runs = 0;
  mutable int prefetches = 0;
  std::vector<Tick> catchUps;
};

class PlayPassDue : public ::testing::Test {
 protected:
  void SetUp() override {
    t.OnBegin();
    t.AddMap(map.get());
    pm = t.PlayManageOf(map.get());
    p.envir = map.get();
    p.m_dwSaveRcdTick = GetTickCount64();
    p.m_dwShowLineNoticeTick = GetTickCount64();
    pm->AddPlayer(&p);
    pm->Run();  // login notice
    pm->Run();  // entry
    ASSERT_TRUE(p.m_boReadyRun);
  }
  void TearDown() override { t.OnEnd(); }
  // Passes every `step` ms until `until` ms from now; the ticks of the runs.
  std::vector<Tick> PassesFor(Tick until, Tick step = 10) {
    std::vector<Tick> at;
    const Tick end = GetTickCount64() + until;
    while (GetTickCount64() < end) {
      clock.Advance(step);
      const int before = p.runs;
      pm->Run();
      if (p.runs != before) at.push_back(GetTickCount64());
    }
    return at;
  }

  FakeClock clock;
  ScopedWorldState state;
  RecordingSubsystems sub;
  CaptureLog capture;
  std::unique_ptr<TEnvirnoment> map = MakeOpenEnvir("M");
  TestEnvirThread t{0};
  TPlayManager* pm = nullptr;
  PassDuePlayer p{"u1"};
};

TEST_F(PlayPassDue, APlayerIsLeftOutUntilItsDueTickAndToldThePassBeforeOnItsReturn) {
  const Tick start = GetTickCount64();
  p.due = start + 300;
  pm->Run();  // runs: entry left no due tick
  ASSERT_EQ(p.runs, 1);
  p.catchUps.clear();
  EXPECT_TRUE(PassesFor(290).empty());
  EXPECT_EQ(pm->PlayersLeftOut(), 1);
  EXPECT_TRUE(p.catchUps.empty());
  EXPECT_EQ(PassesFor(10), std::vector<Tick>{start + 300});
  EXPECT_EQ(p.catchUps, std::vector<Tick>{start + 290});  // the last pass it was left out of
  // Run on the very next pass, nothing was skipped: no catch-up.
  p.due = 0;
  PassesFor(10);
  EXPECT_EQ(p.catchUps.size(), 1u);
  EXPECT_EQ(pm->PlayersLeftOut(), 0);
}

TEST_F(PlayPassDue, WakeSignsBringAPlayerBackOnTheNextPass) {
  p.due = GetTickCount64() + 100000;
  PassesFor(20);  // runs once, then is left out
  const int runs = p.runs;
  PassesFor(50);
  ASSERT_EQ(p.runs, runs);
  p.wanted = true;  // e.g. a queued message
  PassesFor(10);
  EXPECT_EQ(p.runs, runs + 1);
  p.wanted = false;
  PassesFor(50);
  EXPECT_EQ(p.runs, runs + 1);
  p.WakeRun();  // another thread's hand-over
  PassesFor(10);
  EXPECT_EQ(p.runs, runs + 2);
  PassesFor(10);
  EXPECT_EQ(p.runs, runs + 2);  // the wake is spent
  p.ghost = true;               // a ghost is saved and removed whatever its due tick
  pm->Run();
  EXPECT_EQ(pm->PlayerCount(), 0);
}

TEST_F(PlayPassDue, TheManagersOwnStepsAndTheLongestGapBoundTheDueTick) {
  struct Row {
    const char* what;
    std::uint32_t lineNotice;
    std::int32_t save;
    Tick gap;
  };
  const Row rows[] = {
      {"nothing due: the longest gap", 300000, 600000, 500},
      {"the line notice", 200, 600000, 210},  // "more than 200 ms": the 210-ms pass
      {"the periodic save", 300000, 120, 130},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_DataConfig.Modify([&](TGameConfig& c) {
      c.dwShowLineNoticeTime = r.lineNotice;
      c.dwSaveHumanRcdTime = r.save;
    });
    p.due = GetTickCount64() + 1000000;
    p.m_dwShowLineNoticeTick = p.m_dwSaveRcdTick = GetTickCount64();
    p.WakeRun();
    PassesFor(10);  // runs and takes the new settings into its due tick
    const std::vector<Tick> at = PassesFor(3 * r.gap);
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[1] - at[0], r.gap);
  }
}

TEST_F(PlayPassDue, ThePassAsksOnlyLivePlayersAheadForTheirRunSignsAndDecidesAsBefore) {
  // A crowd with nothing due, one of them no longer live (still listed:
  // the pass finds it invalid and leaves it alone), one with work wanted.
  std::vector<std::unique_ptr<PassDuePlayer>> crowd;
  for (int i = 0; i < 8; ++i) {
    crowd.push_back(std::make_unique<PassDuePlayer>("c" + std::to_string(i)));
    PassDuePlayer& c = *crowd.back();
    c.envir = map.get();
    c.m_dwSaveRcdTick = c.m_dwShowLineNoticeTick = GetTickCount64();
    pm->AddPlayer(&c);
  }
  p.due = GetTickCount64() + 100000;
  for (auto& c : crowd) c->due = p.due;
  PassesFor(30);  // notices, entries, first runs
  for (auto& c : crowd) ASSERT_TRUE(c->m_boReadyRun);
  PassDuePlayer& gone = *crowd[3];
  PassDuePlayer& busy = *crowd[5];
  gone.m_dwObjFlag = 0;
  busy.wanted = true;
  int runs[8], asked[8];
  for (int i = 0; i < 8; ++i) runs[i] = crowd[static_cast<std::size_t>(i)]->runs;
  for (int i = 0; i < 8; ++i) asked[i] = crowd[static_cast<std::size_t>(i)]->prefetches;
  const int pRuns = p.runs;
  const int passes = 5;
  PassesFor(10 * passes);

  EXPECT_EQ(gone.prefetches, asked[3]);  // never asked once it was not live
  EXPECT_EQ(gone.runs, runs[3]);
  EXPECT_EQ(busy.runs, runs[5] + passes);
  EXPECT_EQ(p.runs, pRuns);
  int askedNow = 0;
  for (int i = 0; i < 8; ++i) {
    const PassDuePlayer& c = *crowd[static_cast<std::size_t>(i)];
    if (&c != &busy && &c != &gone) EXPECT_EQ(c.runs, runs[i]) << c.UserID();
    EXPECT_LE(c.prefetches - asked[i], passes) << c.UserID();  // at most once a pass
    askedNow += c.prefetches - asked[i];
  }
  EXPECT_GT(askedNow, 0);
  EXPECT_EQ(pm->PlayersLeftOut(), 7);  // p and six of the crowd; the gone one is not counted
  gone.m_dwObjFlag = IWorldPlayer::kLiveMarker;  // live again for the manager's clean-up
}

}  // namespace
}  // namespace quarn::test
