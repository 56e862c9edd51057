/*
 * Checks that a number once handed out does not come back, even when the process dies without a
 * stop. The counter draws in memory while the mark file holds a value at or above the numbers
 * given out, moved ahead a block at a time; a restart goes on from the higher of that mark and the
 * database's value. The restart tests build a second counter on the same file and compare its
 * numbers with the earlier ones. When the mark cannot be written, numbers are still handed out and
 * the failure is counted and logged.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include "foundation/globals/NeverRepeat.h"
#include "foundation/IniDoc.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Reads the file itself, not the marks held in memory. A missing file or key gives -1, which is
// below any number drawn here.
std::int64_t MarkOnDisk(const std::filesystem::path& file, const char* name) {
  TIniDoc ini;
  ini.LoadFile(file.string());
  auto v = ini.Get("Reserved", name);
  return v ? std::stoll(*v) : -1;
}

TEST(NeverRepeat, MarkIsOnDiskBeforeANumberIsHandedOut) {
  test::TempDir dir;
  TCounterMarkFile marks(dir / "NumberMark.ini");
  marks.Load();
  TNeverRepeatCounter c("ItemNumber", 2000000, 10);
  c.Attach(&marks);
  // 35 draws in blocks of 10 cross several block ends, where the mark has to move before the
  // number is returned.
  for (int i = 0; i < 35; ++i) {
    std::int64_t n = c.Next();
    ASSERT_LE(n, MarkOnDisk(marks.Path(), "ItemNumber")) << "number " << n << " not covered";
  }
}

TEST(NeverRepeat, RestartAfterUncleanStopNeverRepeats) {
  test::TempDir dir;
  std::set<std::int64_t> seen;
  std::int64_t dbSaved = 0;
  // Three lives: the first two end without a stop (a crash), the database
  // kept only an old value each time.
  for (int life = 0; life < 3; ++life) {
    TCounterMarkFile marks(dir / "NumberMark.ini");
    marks.Load();
    TNeverRepeatCounter c("ItemNumber", 0, 200);
    c.RaiseTo(dbSaved);  // what the database still had
    c.Attach(&marks);
    std::vector<std::thread> th;
    std::mutex mu;
    for (int t = 0; t < 8; ++t)
      th.emplace_back([&] {
        for (int i = 0; i < 100; ++i) {
          // Drawn outside the lock so that the eight threads compete inside Next; the lock guards
          // only the set.
          std::int64_t n = c.Next();
          std::lock_guard<std::mutex> g(mu);
          EXPECT_TRUE(seen.insert(n).second) << "repeated " << n << " in life " << life;
        }
      });
    for (auto& x : th) x.join();
    // With 800 draws from 0 this leaves 100, so a life that trusted the database alone would hand
    // out 101 to 800 again.
    if (life == 0) dbSaved = c.Current() - 700;  // stale save from a while ago
    if (life == 2) {
      // A proper stop lowers the mark from the block's end to the last number used.
      EXPECT_TRUE(c.PersistAtStop());
      EXPECT_EQ(MarkOnDisk(marks.Path(), "ItemNumber"), c.Current());
    }
  }
  EXPECT_EQ(seen.size(), 3u * 800u);
}

TEST(NeverRepeat, ProcessKilledMidBlockNeverRepeatsAfterRestart) {
  test::TempDir dir;
  const auto file = dir / "NumberMark.ini";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    TCounterMarkFile marks(file);
    marks.Load();
    TNeverRepeatCounter c("ItemNumber", 2000000, 100);
    c.Attach(&marks);
    // 250 draws in blocks of 100 end midway through a block, with no stop to write the exact
    // value.
    for (int i = 0; i < 250; ++i) {
      std::int64_t n = c.Next();
      if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(3);
    }
    ::raise(SIGKILL);  // no stop path runs
    ::_exit(4);
  }
  ::close(fds[1]);
  // The parent's write end is closed by now, so the read ends once the child is dead. What the
  // child wrote stays in the pipe after the kill.
  std::set<std::int64_t> handedOut;
  std::int64_t n;
  while (::read(fds[0], &n, sizeof n) == sizeof n) handedOut.insert(n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Tells the kill from an exit with code 3 or 4.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(handedOut.size(), 250u);

  TCounterMarkFile marks(file);
  marks.Load();
  TNeverRepeatCounter c("ItemNumber", 0, 100);
  c.RaiseTo(2000000);  // the database's last save knew nothing newer
  c.Attach(&marks);
  const std::int64_t first = c.Next();
  // Only greater, not the next number: the unused rest of the block may be skipped after a kill.
  EXPECT_GT(first, *handedOut.rbegin());
}

TEST(NeverRepeat, StopWritesTheExactValueAndTheNextLifeContinues) {
  test::TempDir dir;
  std::int64_t last;
  {
    TCounterMarkFile marks(dir / "m.ini");
    TNeverRepeatCounter c("TokenNumber", 10000, 100);
    c.Attach(&marks);
    for (int i = 0; i < 5; ++i) last = c.Next();
    // Five draws from 10000 end at 10005; the stop writes that, so the next life starts at 10006
    // without a gap.
    EXPECT_TRUE(c.PersistAtStop());
  }
  TCounterMarkFile marks(dir / "m.ini");
  marks.Load();
  TNeverRepeatCounter c("TokenNumber", 10000, 100);
  c.Attach(&marks);
  EXPECT_EQ(c.Next(), last + 1);
}

TEST(NeverRepeat, DatabaseValueAboveTheMarkWins) {
  test::TempDir dir;
  TCounterMarkFile marks(dir / "m.ini");
  ASSERT_TRUE(marks.Persist("ItemNumber", 500));
  marks.Load();
  TNeverRepeatCounter c("ItemNumber", 0, 10);
  c.Attach(&marks);
  c.RaiseTo(2000001);
  EXPECT_EQ(c.Next(), 2000002);
  // The raise jumped far past the mark of 500, so the mark had to follow before 2000002 was
  // returned.
  EXPECT_GE(MarkOnDisk(marks.Path(), "ItemNumber"), 2000002);
}

// A mark file that cannot be written (a full disk) fails every draw past
// the reserve and every stop-time save: the failure is logged once, and
// again only after a write went through in between.
TEST(NeverRepeat, AMarkFileThatCannotBeWrittenIsLoggedOncePerOutage) {
  test::TempDir dir;
  test::FakeClock clock;
  test::CaptureLog log;
  const auto file = dir / "m.ini";
  TCounterMarkFile marks(file);
  // With a block of 1, practically every draw needs a write and so meets the failure.
  TNeverRepeatCounter c("ItemNumber", 100, 1);
  c.Attach(&marks);
  std::filesystem::create_directories(file);  // a directory where the file goes: every write fails
  for (int i = 0; i < 3; ++i) {
    c.Next();
    clock.Advance(1001);  // the retry is due
  }
  EXPECT_FALSE(c.PersistAtStop());
  // Three draws and the save at the stop.
  EXPECT_GE(c.PersistFailures(), 4u);
  EXPECT_EQ(log.Count(), 2u) << "the mark file's line and the counter's";
  std::filesystem::remove(file);
  c.Next();  // written again
  EXPECT_EQ(log.Count(), 2u);
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  c.Next();
  c.Next();  // past the block written last
  EXPECT_EQ(log.Count(), 4u) << "a new outage is logged again";
}

TEST(NeverRepeat, MalformedMarkIsLoggedAndIgnored) {
  test::TempDir dir;
  dir.Write("m.ini", "[Reserved]\r\nItemNumber=12x\r\n");
  test::CaptureLog log;
  TCounterMarkFile marks(dir / "m.ini");
  marks.Load();
  // The leading 12 is not taken from 12x; the mark counts as absent.
  EXPECT_EQ(marks.Mark("ItemNumber"), -1);
  EXPECT_TRUE(log.Contains("ItemNumber"));
}

TEST(NeverRepeat, UnwritableMarkStillHandsOutNumbersAndCountsTheFailure) {
  test::TempDir dir;
  // A regular file in place of the folder makes the write fail even for root, whom permissions
  // would not stop.
  dir.Write("blocker", "a file where the folder should be");
  test::CaptureLog log;
  TCounterMarkFile marks(dir / "blocker" / "m.ini");
  TNeverRepeatCounter c("ItemNumber", 100, 10);
  c.Attach(&marks);
  EXPECT_EQ(c.Next(), 101);
  EXPECT_EQ(c.Next(), 102);
  EXPECT_GE(c.PersistFailures(), 1u);
  EXPECT_TRUE(log.Contains("not yet safe"));
}

}  // namespace
}  // namespace quarn
