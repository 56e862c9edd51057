// Log lines that outside parties cause, throttled by kind and source: a
// burst per source and window, a source's first line its own, the further
// lines of a kind shared, every kind together bounded; what was left out
// summed in one line a kind once the window passed. Lines written inside a
// party's scope are throttled by their place in the code.
#include <gtest/gtest.h>

#include <string>

#include "foundation/LogThrottle.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

std::size_t CountOf(const test::CaptureLog& log, const std::string& fragment, TLogChannel ch = TLogChannel::Error) {
  std::size_t n = 0;
  for (const auto& l : log.Lines()) n += l.channel == ch && l.text.find(fragment) != std::string::npos;
  return n;
}

TEST(LogThrottle, ASourceGetsABurstAWindowAndWhatWasLeftOutIsSummedOnceTheWindowPassed) {
  test::FakeClock clock;
  test::CaptureLog log;
  for (int i = 0; i < 20; ++i) OutErrorLogFrom("bad login", "10.0.0.1", "bad login from 10.0.0.1");
  EXPECT_EQ(CountOf(log, "bad login from 10.0.0.1"), kLogThrottleBurst);
  // Another source, and another kind of the same source, have their own.
  OutErrorLogFrom("bad login", "10.0.0.2", "bad login from 10.0.0.2");
  OutErrorLogFromF("bad message", "10.0.0.1", "bad message %d from %s", 7, "10.0.0.1");
  EXPECT_EQ(CountOf(log, "bad login from 10.0.0.2"), 1u);
  EXPECT_EQ(CountOf(log, "bad message 7 from 10.0.0.1"), 1u);
  // The real error of the server is never held back.
  OutErrorLog("the database server is gone");
  EXPECT_EQ(CountOf(log, "the database server is gone"), 1u);
  ReportThrottledLogLines(GetTickCount64());  // the window has not passed
  EXPECT_EQ(CountOf(log, "were not written"), 0u);
  clock.Advance(kLogThrottleWindowMs);
  ReportThrottledLogLines(GetTickCount64());
  EXPECT_EQ(CountOf(log, "15 more lines like \"bad login from 10.0.0.1\" were not written in the last 60 s (from 1 "
                         "sources; most from 10.0.0.1 (15); a source writes at most 5 such lines a minute)"),
            1u);
  EXPECT_EQ(CountOf(log, "were not written"), 1u);  // the kinds that left nothing out say nothing
  ReportThrottledLogLines(GetTickCount64());
  EXPECT_EQ(CountOf(log, "were not written"), 1u);  // reported once
  // A new window: the source writes again.
  OutErrorLogFrom("bad login", "10.0.0.1", "bad login from 10.0.0.1");
  EXPECT_EQ(CountOf(log, "bad login from 10.0.0.1"), kLogThrottleBurst + 2);
}

// Twenty sources that repeat their fault spend the kind's shared lines; a
// victim's first line is its own and is written, with its address.
TEST(LogThrottle, SourcesThatRepeatCannotSpendAnothersFirstLine) {
  test::FakeClock clock;
  test::CaptureLog log;
  for (int peer = 0; peer < 20; ++peer)
    for (int i = 0; i < 20; ++i) OutErrorLogFrom("failed login", "10.0.0." + std::to_string(peer), "failed login");
  EXPECT_EQ(CountOf(log, "failed login"), 20 + kLogThrottleKindBurst);
  OutErrorLogFrom("failed login", "10.9.9.9", "failed login of victim from 10.9.9.9");
  EXPECT_EQ(CountOf(log, "failed login of victim from 10.9.9.9"), 1u);
  // Its further lines share the kind's rest, which the others spent.
  OutErrorLogFrom("failed login", "10.9.9.9", "failed login of victim from 10.9.9.9");
  EXPECT_EQ(CountOf(log, "failed login of victim from 10.9.9.9"), 1u);
}

// Thousands of sources: the first lines of a kind are bounded, the
// sources past those remembered are counted without their name, and once
// the window has passed one line sums it all (thousands of lines of one
// a source would push others' lines out of the log writer).
TEST(LogThrottle, AFloodOfSourcesIsBoundedAndSummedInOneLine) {
  test::FakeClock clock;
  test::CaptureLog log;
  const std::size_t sources = kLogThrottleMaxPeers + 100;
  for (std::size_t peer = 0; peer < sources; ++peer) OutErrorLogFrom("refused", "p" + std::to_string(peer), "refused");
  EXPECT_EQ(CountOf(log, "refused"), kLogThrottleKindSources);
  clock.Advance(kLogThrottleWindowMs);
  ReportThrottledLogLines(GetTickCount64());
  EXPECT_EQ(CountOf(log, "were not written"), 1u);
  EXPECT_EQ(CountOf(log, StrFormat("%zu more lines like \"refused\"", sources - kLogThrottleKindSources)), 1u);
  EXPECT_EQ(CountOf(log, StrFormat("; 100 from sources past the %zu remembered", kLogThrottleMaxPeers)), 1u);
}

// Every kind of a channel together writes a bounded number of lines in a
// short window: the log writer keeps room for the server's own.
TEST(LogThrottle, EveryKindTogetherIsBoundedInAShortWindow) {
  test::FakeClock clock;
  test::CaptureLog log;
  for (int kind = 0; kind < 40; ++kind)
    for (int peer = 0; peer < 100; ++peer)
      OutErrorLogFrom("kind" + std::to_string(kind), "p" + std::to_string(peer), "flooded");
  EXPECT_EQ(CountOf(log, "flooded"), kLogThrottleTotalBurst);
  OutErrorLog("the server's own line");
  EXPECT_EQ(CountOf(log, "the server's own line"), 1u);
  {
    // Another channel has its own room.
    TLogSourceScope source("p1");
    OutDebugLog("a trace of the same party");
  }
  EXPECT_EQ(CountOf(log, "a trace of the same party", TLogChannel::Debug), 1u);
  clock.Advance(kLogThrottleTotalWindowMs);
  OutErrorLogFrom("kind0", "fresh", "flooded again");
  EXPECT_EQ(CountOf(log, "flooded again"), 1u);
}

void LineAtOnePlace(const std::string& text) { OutErrorLog(text); }
void DebugAtOnePlace(const std::string& text) { OutDebugLog(text); }

// Inside a party's scope the lines of one place in the code are one kind,
// the scope's source their source; outside any scope and in an unthrottled
// one nothing is held back; a peer's scope holds back its error lines only.
TEST(LogThrottle, LinesInAScopeAreThrottledByTheirPlaceAndTheScopesSource) {
  test::FakeClock clock;
  test::CaptureLog log;
  {
    TLogSourceScope source("Hero");
    for (int i = 0; i < 20; ++i) LineAtOnePlace("chat of Hero refused");
    for (int i = 0; i < 20; ++i) OutErrorLogF("format of %s", "Hero");
    for (int i = 0; i < 20; ++i) DebugAtOnePlace("trace of Hero");
    {
      TLogSourceScope gm(kLogUnthrottled);
      for (int i = 0; i < 20; ++i) LineAtOnePlace("command of the game master");
    }
  }
  {
    TLogSourceScope other("Mate");
    LineAtOnePlace("chat of Mate refused");
  }
  for (int i = 0; i < 20; ++i) LineAtOnePlace("the server's own");
  {
    TLogSourceScope peer("database server", kLogErrorsOnly);
    for (int i = 0; i < 20; ++i) LineAtOnePlace("refused by the peer");
    for (int i = 0; i < 20; ++i) DebugAtOnePlace("login trace");
  }
  EXPECT_EQ(CountOf(log, "chat of Hero refused"), kLogThrottleBurst);
  EXPECT_EQ(CountOf(log, "format of Hero"), kLogThrottleBurst);
  EXPECT_EQ(CountOf(log, "trace of Hero", TLogChannel::Debug), kLogThrottleBurst);
  EXPECT_EQ(CountOf(log, "command of the game master"), 20u);
  EXPECT_EQ(CountOf(log, "chat of Mate refused"), 1u);
  EXPECT_EQ(CountOf(log, "the server's own"), 20u);
  EXPECT_EQ(CountOf(log, "refused by the peer"), kLogThrottleBurst);
  EXPECT_EQ(CountOf(log, "login trace", TLogChannel::Debug), 20u);
  // Each kind's sum goes to its own channel.
  clock.Advance(kLogThrottleWindowMs);
  ReportThrottledLogLines(GetTickCount64());
  EXPECT_EQ(CountOf(log, "15 more lines like \"trace of Hero\"", TLogChannel::Debug), 1u);
  EXPECT_EQ(CountOf(log, "30 more lines like \"chat of Hero refused\" were not written in the last 60 s (from 2 "
                         "sources; most from Hero (15), database server (15);"),
            1u);
}

}  // namespace
}  // namespace quarn
