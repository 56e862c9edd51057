// Error lines that outside parties cause, throttled per kind and peer:
// a burst per window, a cap per kind over all peers, the count of the
// lines left out in the next line or in a report once the window passed.
#include <gtest/gtest.h>

#include <string>

#include "foundation/LogThrottle.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

std::size_t CountOf(const test::CaptureLog& log, const std::string& fragment) {
  std::size_t n = 0;
  for (const auto& l : log.Lines()) n += l.channel == TLogChannel::Error && l.text.find(fragment) != std::string::npos;
  return n;
}

TEST(LogThrottle, APeerGetsABurstAWindowAndTheNextLineCountsWhatWasLeftOut) {
  test::FakeClock clock;
  test::CaptureLog log;
  for (int i = 0; i < 20; ++i) OutErrorLogFrom("bad login", "10.0.0.1", "bad login from 10.0.0.1");
  EXPECT_EQ(CountOf(log, "bad login from 10.0.0.1"), kLogThrottleBurst);
  // Another peer, and another kind of the same peer, have their own.
  OutErrorLogFrom("bad login", "10.0.0.2", "bad login from 10.0.0.2");
  OutErrorLogFromF("bad message", "10.0.0.1", "bad message %d from %s", 7, "10.0.0.1");
  EXPECT_EQ(CountOf(log, "bad login from 10.0.0.2"), 1u);
  EXPECT_EQ(CountOf(log, "bad message 7 from 10.0.0.1"), 1u);
  // The real error of the server is never held back.
  OutErrorLog("the database server is gone");
  EXPECT_EQ(CountOf(log, "the database server is gone"), 1u);
  clock.Advance(kLogThrottleWindowMs);
  OutErrorLogFrom("bad login", "10.0.0.1", "bad login from 10.0.0.1");
  EXPECT_EQ(CountOf(log, "bad login from 10.0.0.1 (15 more like it since the last line)"), 1u);
}

TEST(LogThrottle, OneKindOverAllPeersIsCappedAndLeftOutLinesAreReportedOnceTheWindowPassed) {
  test::FakeClock clock;
  test::CaptureLog log;
  for (int peer = 0; peer < 100; ++peer)
    for (int i = 0; i < 2; ++i) OutErrorLogFrom("bad login", "peer" + std::to_string(peer), "bad login");
  EXPECT_EQ(CountOf(log, "bad login"), kLogThrottleKindBurst);
  ReportThrottledLogLines(GetTickCount64());  // the window has not passed
  EXPECT_EQ(CountOf(log, "were not written"), 0u);
  clock.Advance(kLogThrottleWindowMs);
  ReportThrottledLogLines(GetTickCount64());
  EXPECT_EQ(CountOf(log, "2 more error lines \"bad login\" caused by peer99 were not written"), 1u);
  EXPECT_EQ(CountOf(log, "2 more error lines \"bad login\" caused by peer25 were not written"), 1u);
  EXPECT_EQ(CountOf(log, "caused by peer24 were not written"), 0u);  // the first 25 peers wrote theirs
  // Reported once.
  ReportThrottledLogLines(GetTickCount64());
  EXPECT_EQ(CountOf(log, "caused by peer99 were not written"), 1u);
}

}  // namespace
}  // namespace quarn
