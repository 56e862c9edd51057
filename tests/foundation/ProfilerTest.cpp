/*
 * Drives the profiler through its static calls and checks both the counts it keeps and the lines
 * it writes to the data channel. InitProfile turns measuring on, Acc begins a thread's next frame,
 * and an AutoPerform object measures until its block ends, so the blocks are closed before a
 * Snapshot is taken. The last test covers the separate sums per period, fed by AddTime and printed
 * by PrintMonLog.
 */
#include <gtest/gtest.h>

#include "foundation/Profiler.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

// The records are static and outlive a test, so they are cleared before and after each one.
struct ProfilerFixture : ::testing::Test {
  void SetUp() override { TProfilingMgr::ResetForTest(); }
  void TearDown() override { TProfilingMgr::ResetForTest(); }
};

TEST_F(ProfilerFixture, OffMeansNoRecord) {
  test::CaptureLog log;
  {
    AutoPerform p(5, 1234, 0, true);
    EXPECT_FALSE(p.HasContext());
  }
  TProfilingMgr::Acc(1234);
  EXPECT_EQ(TProfilingMgr::Snapshot(0, 5).m_nTotalInvocation, 0);
  TProfilingMgr::OutContext();
  EXPECT_EQ(log.Count(TLogChannel::Data), 0u);
}

TEST_F(ProfilerFixture, MeasuresPerSlotAndSpotAndPrintsMeasuredRecordsOnly) {
  test::FakeClock clock;  // ns = ms * 1e6
  test::CaptureLog log;
  TProfilingMgr::InitProfile();
  EXPECT_TRUE(log.Contains("Prof: F_1000000000 T_3 P_200", TLogChannel::Data));
  TProfilingMgr::Acc(77);  // thread 77: slot 0, frame 1
  {
    AutoPerform p(5, 77, 0, false);
    clock.Advance(3);
  }
  {
    AutoPerform p(206, 77, 0, false);  // 206 mod 201 = 5: the same record
    clock.Advance(2);
  }
  // 3 ms and 2 ms make 5,000,000 ns over two calls; within the first frame the totals and the
  // per-frame values agree.
  TProfiling r = TProfilingMgr::Snapshot(0, 5);
  EXPECT_EQ(r.m_nTotalInvocation, 2);
  EXPECT_EQ(r.m_nInvocation, 2);
  EXPECT_EQ(r.m_nTotalCounter, 5'000'000);
  EXPECT_EQ(r.m_nSaveCounter, 5'000'000);
  EXPECT_EQ(r.m_nFrameCount, 1);
  EXPECT_EQ(TProfilingMgr::SlotOf(88), 1);  // the second thread seen
  EXPECT_EQ(TProfilingMgr::SlotOf(99), 2);
  EXPECT_EQ(TProfilingMgr::SlotOf(111), 0);  // the fourth shares slot 0

  log.Clear();
  TProfilingMgr::OutContext();
  EXPECT_EQ(log.Count(TLogChannel::Data), 1u);  // only spot 5 was measured
  EXPECT_TRUE(log.Contains("Prof: 线程[77_0] ID=5 帧=1 总次数=2 总计数=5000000 帧次数=2 帧计数=5000000",
                           TLogChannel::Data));

  // A new frame restarts the per-frame counts.
  TProfilingMgr::Acc(77);
  {
    AutoPerform p(5, 77, 0, false);
    clock.Advance(1);
    // Logged while the block is still open, yet the running call is already counted: two earlier
    // calls and this one give 3.
    p.SpotAndLog(3, "step", 0, 1, 2, 3, "a", "b");
  }
  r = TProfilingMgr::Snapshot(0, 5);
  EXPECT_EQ(r.m_nInvocation, 1);
  EXPECT_EQ(r.m_nSaveCounter, 1'000'000);
  EXPECT_TRUE(log.Contains("Spot: 线程[77_0] ID=5_3 step 帧=2 总次数=3 帧次数=1 Diff[1000000/0] 1 2 3 a b",
                           TLogChannel::Data));
}

TEST_F(ProfilerFixture, NewMaximumAfterFrame5000IsKeptForPrinting) {
  test::FakeClock clock;
  test::CaptureLog log;
  TProfilingMgr::InitProfile();
  // Brings the thread to frame 5001, the first in which this test expects a maximum to be kept.
  for (int i = 0; i < 5001; ++i) TProfilingMgr::Acc(1);
  {
    AutoPerform p(9, 1, 0, true);
    clock.Advance(4);
  }
  TProfiling r = TProfilingMgr::Snapshot(0, 9);
  EXPECT_EQ(r.m_nMaxCounter, 4'000'000);
  EXPECT_EQ(r.m_bLogReady & 2, 2);
  EXPECT_NE(r.m_sLogInfo.find("最大栈次=1 帧=5001"), std::string::npos);
  log.Clear();
  TProfilingMgr::OutContext();
  EXPECT_TRUE(log.Contains("最大栈次=1", TLogChannel::Data));
  // Printing clears the bit, so a maximum is not printed again.
  EXPECT_EQ(TProfilingMgr::Snapshot(0, 9).m_bLogReady & 2, 0);
}

TEST_F(ProfilerFixture, MoniterSumsPerPeriod) {
  test::CaptureLog log;
  AddTime(3, 50'000);  // first sample of the period is not counted
  AddTime(3, 30'000);
  AddTime(3, 30'000);
  AddTime(4, 1);
  AddTime(4, 9'999);  // below 10,000: not printed
  PrintMonLog();
  // 30,000 + 30,000 = 60,000, printed in units of 10,000 as 6.
  EXPECT_TRUE(log.Contains(" moniter 3 , 6 ", TLogChannel::Data));
  EXPECT_EQ(log.Count(TLogChannel::Data), 1u);
  MonNewPeriod();
  log.Clear();
  PrintMonLog();  // nothing recorded in the new period
  EXPECT_EQ(log.Count(TLogChannel::Data), 0u);
}

}  // namespace
}  // namespace quarn
