// The timed notices on an injected clock: when a notice is taken, when it
// is sent and repeated, when it is dropped, how each kind is shown, and
// the console request that adds or deletes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/records/ChatRecords.h"
#include "services/notice/NoticeList.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

constexpr std::int64_t kNoticeTestUnix = 1'700'000'000;

class NoticeListTest : public ::testing::Test {
 protected:
  NoticeListTest()
      : list([this] {
          TNoticeSends s;
          s.broadcast = [this](const std::string& t) { sent.push_back("notice " + t); };
          s.system = [this](const TChatMsg& m) {
            sent.push_back("system " + m.sMsg + " ch" + std::to_string(m.nChannel) + " f" + std::to_string(m.nFColor) +
                           " type" + std::to_string(m.nClientType) + " y" + std::to_string(m.nY));
          };
          return s;
        }()) {}

  static std::string Request(std::int64_t type, std::int64_t begin, std::int64_t lineMinutes, std::int64_t interval,
                             const std::string& text = "hello") {
    return nlohmann::json{{"type", type},         {"begin_time", begin}, {"line_time", lineMinutes},
                          {"interval_time", interval}, {"color", 7},     {"text", text},
                          {"ny", 3}}
        .dump();
  }
  // Moves the clock on by whole seconds and runs the list.
  std::size_t RunAt(std::int64_t secondsOn) {
    clock.SetUnixMs((kNoticeTestUnix + secondsOn) * 1000);
    clock.Advance(kNoticeRunMs + 1);  // the tick moves past the run spacing (and 101 ms of wall clock)
    const std::size_t before = sent.size();
    list.Run();
    return sent.size() - before;
  }

  test::FakeClock clock{1'000'000, kNoticeTestUnix * 1000};
  test::CaptureLog log;
  std::vector<std::string> sent;
  TNoticeList list;
};

// Intervals of 10 seconds or less are read as 10: the repeat comes once
// more than 10 seconds have passed, 11 seconds on a clock of whole seconds.
TEST_F(NoticeListTest, ShortIntervalsRepeatAfterMoreThanTenSeconds) {
  for (std::int64_t interval : {0, 5}) {
    SCOPED_TRACE(interval);
    sent.clear();
    ASSERT_TRUE(list.Add(Request(1, kNoticeTestUnix, 5, interval, "i" + std::to_string(interval))));
    EXPECT_EQ(list.Notices().back().intervalTime, kNoticeMinInterval);
    EXPECT_EQ(RunAt(0), 1u);
    EXPECT_EQ(RunAt(10), 0u);
    EXPECT_EQ(RunAt(11), 1u);
    EXPECT_EQ(sent, (std::vector<std::string>{"notice i" + std::to_string(interval), "notice i" + std::to_string(interval)}));
    list.Del(list.Notices().back().beginTime);
    clock.SetUnixMs(kNoticeTestUnix * 1000);
  }
}

TEST_F(NoticeListTest, WhenNoticesAreTakenSentAndDropped) {
  struct Case {
    const char* what;
    std::int64_t beginOn;  // seconds from now
    std::int64_t lineMinutes;
    std::vector<std::int64_t> runs;  // seconds from now
    std::vector<std::size_t> sends;   // at each run
    std::size_t left;                 // notices kept after the runs
  } cases[] = {
      {"begun, period running: sent at the first run", -60, 5, {0, 1}, {1, 0}, 1},
      {"future: waits for its begin", 30, 5, {0, 29, 30}, {0, 0, 1}, 1},
      {"line_time 0: once at its begin, dropped the second after", 5, 0, {5, 6, 20}, {1, 0, 0}, 0},
      {"negative line_time: sent once at its begin and dropped in that run", 5, -1, {5}, {1}, 0},
      {"period over before a run: still sent once", 0, 0, {3}, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.SetUnixMs(kNoticeTestUnix * 1000);
    ASSERT_TRUE(list.Add(Request(1, kNoticeTestUnix + c.beginOn, c.lineMinutes, 60)));
    for (std::size_t i = 0; i < c.runs.size(); ++i) EXPECT_EQ(RunAt(c.runs[i]), c.sends[i]) << "run at " << c.runs[i];
    EXPECT_EQ(list.Notices().size(), c.left);
    for (const TNoticeInfo& n : list.Notices()) list.Del(n.beginTime);
  }
  // Not taken: no text, or the period already over.
  clock.SetUnixMs(kNoticeTestUnix * 1000);
  EXPECT_FALSE(list.Add(Request(1, kNoticeTestUnix, 5, 60, "")));
  EXPECT_FALSE(list.Add(Request(1, kNoticeTestUnix - 600, 5, 60)));
  EXPECT_FALSE(list.Add("[1, 2]"));
  EXPECT_TRUE(list.Notices().empty());
}

TEST_F(NoticeListTest, EachKindIsShownItsWayAndKindFourShowsNothing) {
  for (std::int64_t type : {1, 2, 3, 4}) ASSERT_TRUE(list.Add(Request(type, kNoticeTestUnix, 5, 20, "k" + std::to_string(type))));
  EXPECT_EQ(RunAt(0), 3u);
  // The list is walked from its end: the last added first. Kind 3 takes
  // the shout colour of the settings.
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::string shout = std::to_string(cfg ? cfg->btQLCYMsgFColor : 255);
  EXPECT_EQ(sent, (std::vector<std::string>{"system k3 ch2 f" + shout + " type0 y0", "system k2 ch0 f7 type4 y3",
                                            "notice k1"}));
  // Kind 4 is kept and keeps its schedule.
  EXPECT_EQ(list.Notices().size(), 4u);
  EXPECT_EQ(list.Notices()[3].Update.nTime, NoticeScaleOf(kNoticeTestUnix));
  EXPECT_EQ(RunAt(21), 3u);
  EXPECT_EQ(list.Notices()[3].Update.nTime, NoticeScaleOf(kNoticeTestUnix + 21));
}

TEST_F(NoticeListTest, TheListIsWalkedAtMostOnceInARunSpacing) {
  ASSERT_TRUE(list.Add(Request(1, kNoticeTestUnix, 5, 0)));
  EXPECT_EQ(RunAt(0), 1u);
  ASSERT_TRUE(list.Add(Request(1, kNoticeTestUnix, 5, 0, "second")));
  list.Run();  // no time has passed
  EXPECT_EQ(sent.size(), 1u);
  clock.Advance(kNoticeRunMs);  // exactly the spacing: still too early
  list.Run();
  EXPECT_EQ(sent.size(), 1u);
  clock.Advance(1);
  list.Run();
  EXPECT_EQ(sent.back(), "notice second");
}

// The console's request: a type -1 deletes every notice of that begin
// time, whatever its kind; others add; a text that is no JSON object gets
// no answer.
TEST_F(NoticeListTest, TheConsoleRequestAddsAndDeletes) {
  auto post = [this](std::int32_t kind, const std::string& text, std::int32_t begin) {
    if (kind == 1) list.Add(text);
    if (kind == 2) list.Del(begin);
    return true;
  };
  EXPECT_EQ(OnSystemNotice(Request(1, kNoticeTestUnix + 60, 5, 30, "a"), post), R"({"state":1})");
  EXPECT_EQ(OnSystemNotice(Request(2, kNoticeTestUnix + 60, 9, 30, "b"), post), R"({"state":1})");
  EXPECT_EQ(OnSystemNotice(Request(1, kNoticeTestUnix + 120, 5, 30, "c"), post), R"({"state":1})");
  // Empty text: dropped, still answered.
  EXPECT_EQ(OnSystemNotice(Request(1, kNoticeTestUnix + 60, 5, 30, ""), post), R"({"state":1})");
  ASSERT_EQ(list.Notices().size(), 3u);
  EXPECT_EQ(OnSystemNotice(R"({"type":-1,"begin_time":)" + std::to_string(kNoticeTestUnix + 60) + "}", post),
            R"({"state":1})");
  ASSERT_EQ(list.Notices().size(), 1u);
  EXPECT_EQ(list.Notices()[0].sMsgText, "c");
  EXPECT_EQ(OnSystemNotice("not json", post), "");
  // Without a main loop the request is still answered; the loss is logged,
  // never with the console's secret that the request carries.
  nlohmann::json withSecret = nlohmann::json::parse(Request(1, kNoticeTestUnix, 5, 30));
  withSecret["secret"] = "S3CRET-NOTICE";
  EXPECT_EQ(OnSystemNotice(withSecret.dump(), {}), R"({"state":1})");
  EXPECT_TRUE(log.Contains("not handed to the main loop"));
  EXPECT_FALSE(log.Contains("S3CRET-NOTICE"));
}

// Values may come as texts holding numbers.
TEST_F(NoticeListTest, NumbersGivenAsTextsAreRead) {
  ASSERT_TRUE(list.Add(R"({"type":"2","begin_time":")" + std::to_string(kNoticeTestUnix) +
                       R"(","line_time":"1","interval_time":"30","color":"9","text":"t","ny":"4"})"));
  const TNoticeInfo n = list.Notices().at(0);
  EXPECT_EQ(n.nType, 2);
  EXPECT_EQ(n.lineTime, 60);
  EXPECT_EQ(n.intervalTime, 30);
  EXPECT_EQ(n.nColor, 9);
  EXPECT_EQ(n.nY, 4);
  EXPECT_EQ(n.beginTime, NoticeScaleOf(kNoticeTestUnix));
}

}  // namespace
}  // namespace quarn
