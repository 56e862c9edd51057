#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Logger.h"
#include "foundation/ThreadMonitor.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace quarn {
namespace {

// Runs a test in UTC so that stamps and file dates are fixed.
class UtcZone {
 public:
  UtcZone() {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_saved = old;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcZone() {
    if (m_had)
      setenv("TZ", m_saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_saved;
};

// 2023-11-14 22:13:20.000 UTC
constexpr std::int64_t kUnixMs = 1'700'000'000'000LL;

// A logger in a temp dir, installed as the sink without its thread, so the
// test drives each pass by hand.
struct LoggerFixture : ::testing::Test {
  UtcZone zone;
  test::FakeClock clock{1'000'000, kUnixMs};
  test::TempDir dir;
  std::unique_ptr<TLogger> logger;
  ILogSink* prevSink = GetLogSink();

  void Make() {
    logger = std::make_unique<TLogger>();
    logger->Initialize((dir.path() / "Log").string() + "/", (dir.path() / "lognpcgive").string() + "/");
    SetLogSink(logger.get());
  }
  void SetUp() override { Make(); }
  void TearDown() override {
    SetLogSink(prevSink);
    logger.reset();
  }
  void NextPeriod() {
    clock.Advance(5000);
    logger->Pass();
  }
  std::string Read(const std::string& rel) { return dir.Read(rel); }
};

TEST_F(LoggerFixture, LinesAreStampedKeptApartPerChannelAndEndWithAnEmptyLine) {
  OutErrorLog("boom");
  OutDebugLog("dbg");
  OutDataLogF("n=%d", 5);
  OutScriptLog("scr");
  OutNpcGiveLog("gave 1 item");
  OutErrorLog("   ");  // blank: nothing
  logger->Pass();      // period not over: nothing written yet
  EXPECT_FALSE(fs::exists(dir / "Log/error_20231114_001.txt"));
  NextPeriod();
  EXPECT_EQ(Read("Log/error_20231114_001.txt"), "[2023-11-14 22:13:20:000] boom\r\n\r\n");
  EXPECT_EQ(Read("Log/debug_20231114_001.txt"), "[2023-11-14 22:13:20:000] dbg\r\n\r\n");
  EXPECT_EQ(Read("Log/data_20231114_001.txt"), "[2023-11-14 22:13:20:000] n=5\r\n\r\n");
  EXPECT_EQ(Read("Log/script_20231114_001.txt"), "[2023-11-14 22:13:20:000] scr\r\n\r\n");
  EXPECT_EQ(Read("lognpcgive/npcgive_20231114_001.txt"), "gave 1 item\r\n\r\n");
  EXPECT_FALSE(fs::exists(dir / "Log/save_20231114_001.txt"));  // no lines, no file

  clock.Advance(1234);
  OutErrorLog("second 中文");
  NextPeriod();
  EXPECT_EQ(Read("Log/error_20231114_001.txt"),
            "[2023-11-14 22:13:20:000] boom\r\n\r\n[2023-11-14 22:13:26:234] second 中文\r\n\r\n");
}

// The stamp of a line: the second part is kept per thread while the
// second lasts, so a clock that goes back or jumps must still give each
// line its own time, and every millisecond count its three digits.
TEST_F(LoggerFixture, StampsFollowTheClockBothWays) {
  const struct {
    std::int64_t unixMs;
    const char* want;
  } cases[] = {
      {1'700'000'000'000LL, "[2023-11-14 22:13:20:000] x"},
      {1'700'000'000'007LL, "[2023-11-14 22:13:20:007] x"},
      {1'700'000'000'090LL, "[2023-11-14 22:13:20:090] x"},
      {1'700'000'000'999LL, "[2023-11-14 22:13:20:999] x"},
      {1'700'000'001'000LL, "[2023-11-14 22:13:21:000] x"},
      {1'699'999'999'999LL, "[2023-11-14 22:13:19:999] x"},  // back a second
      {1'700'086'400'450LL, "[2023-11-15 22:13:20:450] x"},  // a day on
      {1'700'000'000'100LL, "[2023-11-14 22:13:20:100] x"},  // back to the first second
  };
  for (const auto& c : cases) {
    clock.SetUnixMs(c.unixMs);
    EXPECT_EQ(StampLogLine("x"), c.want) << c.unixMs;
  }
  // Another zone within the same second: that zone's time at once.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  EXPECT_EQ(StampLogLine("x"), "[2023-11-15 06:13:20:100] x");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(StampLogLine("x"), "[2023-11-14 22:13:20:100] x");
}

// Log files hold accounts, orders and payment references: only the
// server's user may read them, new files and those an earlier run left
// open to others alike, whatever the umask.
TEST_F(LoggerFixture, LogFilesAreReadableByTheServersUserOnly) {
  fs::create_directories(dir / "Log");
  dir.Write("Log/data_20231114_001.txt", "old\r\n");
  fs::permissions(dir / "Log/data_20231114_001.txt", fs::perms(0644));
  const mode_t oldMask = ::umask(0);
  OutErrorLog("e");
  OutDataLog("d");
  OutNpcGiveLog("n");
  NextPeriod();
  ::umask(oldMask);
  for (const char* f : {"Log/error_20231114_001.txt", "Log/data_20231114_001.txt", "lognpcgive/npcgive_20231114_001.txt"}) {
    ASSERT_TRUE(fs::exists(dir / f)) << f;
    EXPECT_EQ(fs::status(dir / f).permissions(), fs::perms(0600)) << f;
  }
  EXPECT_EQ(Read("Log/data_20231114_001.txt").rfind("old\r\n", 0), 0u);  // appended to, not replaced
}

TEST_F(LoggerFixture, ControlCharactersAreEscapedSoALineStaysOneLine) {
  OutErrorLog("said: hi\r\n[2023-11-14 22:13:20:000] forged\x01\x7F\ttab");
  logger->WriteNpcgive("a\nb");
  NextPeriod();
  EXPECT_EQ(Read("Log/error_20231114_001.txt"),
            "[2023-11-14 22:13:20:000] said: hi\\r\\n[2023-11-14 22:13:20:000] forged\\x01\\x7F\ttab\r\n\r\n");
  EXPECT_EQ(Read("lognpcgive/npcgive_20231114_001.txt"), "a\\nb\r\n\r\n");
  EXPECT_EQ(EscapeLogText("plain 中文 \\ text"), "plain 中文 \\ text");
}

TEST_F(LoggerFixture, PendingCapDropsOnlyTheFullChannel) {
  for (int i = 0; i < 2001; ++i) logger->WriteError("e" + std::to_string(i));
  logger->WriteDebug("d");
  EXPECT_EQ(logger->PendingCount(TLogChannel::Error), 2000u);
  EXPECT_EQ(logger->PendingCount(TLogChannel::Debug), 1u);
  NextPeriod();
  std::string text = Read("Log/error_20231114_001.txt");
  EXPECT_NE(text.find("e1999\r\n"), std::string::npos);
  EXPECT_EQ(text.find("e2000"), std::string::npos);
  // The lines past the cap are said, where they would have stood.
  EXPECT_NE(text.find("1 lines of this log were not written: more than 2000 came within 5 s\r\n"), std::string::npos);
  EXPECT_EQ(Read("Log/debug_20231114_001.txt").find("not written"), std::string::npos);
  EXPECT_EQ(logger->PendingCount(TLogChannel::Error), 0u);
}

TEST_F(LoggerFixture, RollsPastTheSizeLimitButNotAtMidnight) {
  logger->SetRollSize(100);
  logger->WriteError(std::string(120, 'x'));
  NextPeriod();  // 120 + 2 bytes written: over the limit, next file chosen
  EXPECT_EQ(logger->CurrentFile(TLogChannel::Error), (dir / "Log/").string() + "error_20231114_002.txt");
  logger->WriteError("small");
  NextPeriod();
  EXPECT_EQ(Read("Log/error_20231114_002.txt"), "small\r\n\r\n");
  clock.Advance(24 * 3600 * 1000);  // a day later: same file while under the limit
  logger->WriteError("next day");
  NextPeriod();
  EXPECT_EQ(Read("Log/error_20231114_002.txt"), "small\r\n\r\nnext day\r\n\r\n");
}

TEST_F(LoggerFixture, StartAppendsToTodaysFileWithinTheLimitAndSkipsAFullOne) {
  dir.Write("Log/error_20231114_001.txt", "old\r\n");
  dir.Write("Log/debug_20231114_001.txt", std::string(200, 'y'));
  SetLogSink(prevSink);
  logger = std::make_unique<TLogger>();
  logger->SetRollSize(100);
  logger->Initialize((dir / "Log").string(), (dir / "npc").string());
  EXPECT_EQ(logger->CurrentFile(TLogChannel::Error), (dir / "Log/error_20231114_001.txt").string());
  EXPECT_EQ(logger->CurrentFile(TLogChannel::Debug), (dir / "Log/debug_20231114_002.txt").string());
  logger->WriteError("new");
  logger->FlushAll();
  EXPECT_EQ(Read("Log/error_20231114_001.txt"), "old\r\nnew\r\n\r\n");
}

TEST_F(LoggerFixture, AFailedWriteKeepsTheBatchAndWritesItFirstLater) {
  test::CaptureLog capture;  // the failure report goes here
  std::string file = logger->CurrentFile(TLogChannel::Data);
  fs::create_directories(file);  // a directory where the file should be
  logger->WriteData("one");
  NextPeriod();
  EXPECT_TRUE(capture.Contains("TLogger.Execute Stop Error"));
  fs::remove(file);
  logger->WriteData("two");
  NextPeriod();
  EXPECT_EQ(Read("Log/data_20231114_001.txt"), "one\r\ntwo\r\n\r\n");
}

// A full disk: the failure is reported once per channel, with the reason
// the write failed, and once more when the channel is written again; the
// lines held meanwhile follow in their order.
TEST_F(LoggerFixture, AFullDiskIsReportedOnceWithItsReasonAndTheLinesFollowWhenSpaceReturns) {
  test::CaptureLog capture;
  const std::string file = logger->CurrentFile(TLogChannel::Data);
  fs::create_directories(fs::path(file).parent_path());
  fs::create_symlink("/dev/full", file);  // every write: "No space left on device"
  for (int period = 0; period < 3; ++period) {
    logger->WriteData("line " + std::to_string(period));
    NextPeriod();
  }
  std::vector<std::string> reports;
  for (auto& l : capture.Lines())
    if (l.text.find("data") != std::string::npos) reports.push_back(l.text);
  ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
  EXPECT_NE(reports[0].find(std::strerror(ENOSPC)), std::string::npos) << reports[0];
  EXPECT_EQ(reports[0].find(std::strerror(0)), std::string::npos) << reports[0];

  fs::remove(file);  // space again
  capture.Clear();
  NextPeriod();
  NextPeriod();
  EXPECT_EQ(Read("Log/data_20231114_001.txt"), "line 0\r\nline 1\r\nline 2\r\n\r\n");
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(capture.Contains("written again"));
}

// A file-size limit (as a nearly full disk) cuts a batch in the middle: the
// part that got in is taken back, so the retried batch is in the file once.
// In a child process: the limit holds for the whole process.
TEST_F(LoggerFixture, ABatchCutByAFileSizeLimitIsTakenBackAndWrittenWholeOnce) {
  const std::string file = logger->CurrentFile(TLogChannel::Data);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 20;
    ::setrlimit(RLIMIT_FSIZE, &small);
    logger->WriteData(std::string(15, 'a'));
    logger->WriteData(std::string(15, 'b'));
    logger->FlushAll();  // 20 of 34 bytes fit
    if (TLogger::GetFSize(file) > 0) code |= 1;
    ::setrlimit(RLIMIT_FSIZE, &old);
    logger->FlushAll();
    if (dir.Read("Log/data_20231114_001.txt") != std::string(15, 'a') + "\r\n" + std::string(15, 'b') + "\r\n\r\n")
      code |= 2;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the cut batch stayed in the file";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the batch is not in the file once";
}

TEST_F(LoggerFixture, StopWritesEverythingStillPendingAndUnregisters) {
  SetLogSink(prevSink);
  logger->Start();
  EXPECT_EQ(GetLogSink(), logger.get());
  for (int i = 0; i < 50; ++i) OutScriptLogF("line %d", i);
  logger->Stop();  // well within the 5 s period: only the stop writes them
  EXPECT_NE(GetLogSink(), logger.get());
  std::string text = Read("Log/script_20231114_001.txt");
  EXPECT_NE(text.find("line 0\r\n"), std::string::npos);
  EXPECT_NE(text.find("line 49\r\n\r\n"), std::string::npos);
}

TEST(MainOutMessage, FiltersAndRoutes) {
  UtcZone zone;
  test::FakeClock clock(1'000, kUnixMs);
  test::CaptureLog capture;
  std::atomic<bool> exiting{false}, serverRun{false};
  static std::atomic<bool> show{false};
  SetMainLogHooks({&exiting, &serverRun, [] { return show.load(); }});
  DrainMainLogMsgList();

  struct Case {
    const char* msg;
    bool shown;
  } cases[] = {{"AB", true}, {"ABC", false}, {"xEz", false}, {"xyz", true}, {"Ab中", false}, {"中E文", false},
               {"中文字", true}};
  for (auto& c : cases) {
    MainOutMessage(c.msg);
    auto got = DrainMainLogMsgList();
    EXPECT_EQ(got.size(), c.shown ? 1u : 0u) << c.msg;
    if (c.shown && !got.empty()) {
      EXPECT_EQ(got[0], std::string("[2023-11-14 22:13:20] ") + c.msg);
    }
  }
  show = true;
  MainOutMessage("ABC");
  EXPECT_EQ(DrainMainLogMsgList().size(), 1u);

  serverRun = true;  // script channel only
  capture.Clear();
  MainOutMessage("to script");
  EXPECT_TRUE(DrainMainLogMsgList().empty());
  EXPECT_TRUE(capture.Contains("to script", TLogChannel::Script));

  exiting = true;  // nothing at all
  capture.Clear();
  MainOutMessage("gone");
  EXPECT_EQ(capture.Count(TLogChannel::Script), 0u);
  SetMainLogHooks({});
}

TEST(ThreadMonitor, DumpsSlowThreadsOnceEveryFewSeconds) {
  test::CaptureLog capture;
  std::atomic<std::int64_t> mainTick{10'000}, envTick{10'000}, dbTick{12'000};
  std::atomic<int> mainStage{7}, envStage{3}, dbStage{1};
  std::int64_t last = 0;
  // No main-loop worker registered: the monitor is idle.
  EXPECT_FALSE(CheckThreadStalls(20'000, 100, true, last));

  int hMain = RegisterThreadWatch({TWatchKind::MainRun, "", &mainTick, &mainStage, 0, 0});
  int hEnv = RegisterThreadWatch({TWatchKind::Envir, "", &envTick, &envStage, 4242, 3});
  int hDb = RegisterThreadWatch({TWatchKind::Worker, "DbThread", &dbTick, &dbStage, 0, 0});
  int hSell = RegisterThreadWatch({TWatchKind::Worker, "WendrixSellDbThread", &dbTick, nullptr, 0, 0});

  EXPECT_FALSE(CheckThreadStalls(11'000, 100, true, last));   // nobody over 2 s
  EXPECT_FALSE(CheckThreadStalls(12'500, 100, false, last));  // start-up not finished
  EXPECT_TRUE(CheckThreadStalls(12'500, 100, true, last));
  EXPECT_EQ(last, 100);
  EXPECT_TRUE(capture.Contains("---------------------线程耗时监控"));
  EXPECT_TRUE(capture.Contains("MainRunThread(2500,7)-----------------------------------\r\n"));
  EXPECT_TRUE(capture.Contains("EnvirThread 0/3(2500) m_nGrobalFlag = 3-----------------------------------"));
  EXPECT_TRUE(capture.Contains("DbThread(500,1)-----------------------------------"));
  EXPECT_TRUE(capture.Contains("WendrixSellDbThread(500)-----------------------------------"));
  EXPECT_TRUE(capture.Contains("stack not available"));
  EXPECT_FALSE(CheckThreadStalls(12'600, 102, true, last));  // within the gap
  EXPECT_TRUE(CheckThreadStalls(12'600, 103, true, last));

  // The list the console's stack request writes: every entry, named.
  const std::vector<TThreadWatchInfo> list = ThreadWatchList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].sName, "main-run");
  EXPECT_EQ(list[0].nTick, 10'000);
  EXPECT_EQ(list[0].nStage, 7);
  EXPECT_EQ(list[1].sName, "envir-0");
  EXPECT_EQ(list[1].nTid, 4242u);
  EXPECT_EQ(list[2].sName, "DbThread");
  EXPECT_EQ(list[3].sName, "WendrixSellDbThread");
  EXPECT_EQ(list[3].nStage, 0);

  for (int h : {hMain, hEnv, hDb, hSell}) UnregisterThreadWatch(h);
  EXPECT_TRUE(ThreadWatchList().empty());
}

// A sink is freed by its owner right after it is replaced: lines other
// threads are writing at that moment must have left it by then.
TEST(LogSink, AReplacedSinkIsNoLongerInUseWhenSetLogSinkReturns) {
  ILogSink* before = GetLogSink();
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t)
    writers.emplace_back([&stop, t] {
      while (!stop.load(std::memory_order_relaxed)) OutDebugLogF("writer %d line", t);
    });
  for (int i = 0; i < 300; ++i) {
    auto sink = std::make_unique<test::CaptureLog>();  // installs itself
    std::this_thread::yield();
    SetLogSink(before);  // what the destructor does; then the sink is freed
    sink.reset();
  }
  stop = true;
  for (auto& w : writers) w.join();
  SetLogSink(before);
}

}  // namespace
}  // namespace quarn
