/*
 * Checks string lists that load and save through a shared store of file copies. A path registered
 * with AddBuf is served from memory: the first load fills the copy, a save changes and marks it,
 * and Run or SaveModified later brings it to disk. Other paths go straight to the file. The lists
 * keep a pointer to the store, so the store is declared first and outlives them. A fake clock
 * moves time forward, which tests the pacing without waiting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/TextCoding.h"
#include "foundation/files/MemStringList.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using Lines = std::vector<std::string>;

TEST(MemStringList, UnregisteredFilesGoStraightToDisk) {
  test::TempDir dir;
  TMemBufStore store;
  std::string path = (dir / "plain.txt").string();
  TMemStringList l(&store);
  EXPECT_FALSE(l.LoadFromFile(path));  // missing
  l.Strings = {"一", "", "three"};
  ASSERT_TRUE(l.SaveToFile(path));
  EXPECT_EQ(dir.Read("plain.txt"), Utf8ToGbk("一\r\n\r\nthree\r\n"));
  TMemStringList m(&store);
  ASSERT_TRUE(m.LoadFromFile(path));
  // The CR LF after "three" ends that line and does not open a fourth, empty one.
  EXPECT_EQ(m.Strings, (Lines{"一", "", "three"}));
  // Even save-all has nothing to write, since an unregistered path leaves no copy in the store.
  EXPECT_EQ(store.Run(true), 0);
}

TEST(MemStringList, RegisteredCopyIsReadOnceAndWrittenByRun) {
  test::FakeClock clock;
  test::TempDir dir;
  TMemBufStore store;
  std::string path = (dir / "List.txt").string();
  // The literal is split after the mark because "a" is a hex digit and would be read as part of
  // the escape before it.
  dir.Write("List.txt", "\xEF\xBB\xBF" "a\nb\n");
  ASSERT_TRUE(store.AddBuf((dir / "LIST.TXT").string(), true));  // names ignore letter case
  EXPECT_FALSE(store.AddBuf(path, false));                        // first registration stays
  TMemStringList l(&store);
  ASSERT_TRUE(l.LoadFromFile(path));
  EXPECT_EQ(l.Strings, (Lines{"a", "b"}));
  dir.Write("List.txt", "changed on disk\n");
  ASSERT_TRUE(l.LoadFromFile(path));  // served from memory
  EXPECT_EQ(l.Strings, (Lines{"a", "b"}));

  l.Strings.push_back("勇");
  ASSERT_TRUE(l.SaveToFile(path));
  EXPECT_EQ(dir.Read("List.txt"), "changed on disk\n");  // save only marks the copy
  TMemStringList other(&store);
  ASSERT_TRUE(other.LoadFromFile(path));
  EXPECT_EQ(other.Strings, (Lines{"a", "b", "勇"}));

  EXPECT_EQ(store.Run(false), 1);  // never written before: due at once
  EXPECT_EQ(dir.Read("List.txt"), "\xEF\xBB\xBF" "a\r\nb\r\n勇\r\n");  // kept its encoding

  // Two saves inside ten seconds are written once, after more than 10,000 ms.
  l.Strings = {"x"};
  ASSERT_TRUE(l.SaveToFile(path));
  // The second save does not restart the wait: when the write happens at 10,001 ms, only 5,001
  // have passed since that save.
  clock.Advance(5'000);
  l.Strings = {"y"};
  ASSERT_TRUE(l.SaveToFile(path));
  EXPECT_EQ(store.Run(false), 0);
  clock.Advance(5'000);  // exactly 10,000: not yet
  EXPECT_EQ(store.Run(false), 0);
  clock.Advance(1);
  EXPECT_EQ(store.Run(false), 1);
  EXPECT_EQ(dir.Read("List.txt"), "\xEF\xBB\xBF" "y\r\n");
  clock.Advance(60'000);
  EXPECT_EQ(store.Run(false), 0);  // nothing changed
  EXPECT_EQ(store.Run(true), 1);   // save-all writes loaded copies, changed or not
}

TEST(MemStringList, CopiesWithoutAutoSaveAndUnloadedCopiesAreNeverWritten) {
  test::FakeClock clock;
  test::TempDir dir;
  TMemBufStore store;
  std::string mem = (dir / "mem.txt").string(), unloaded = (dir / "unloaded.txt").string();
  // The first copy lacks auto-save; the second has it but is never loaded or filled, so writing it
  // would replace a file with text that was never read.
  store.AddBuf(mem, false);
  store.AddBuf(unloaded, true);
  TMemStringList l(&store);
  EXPECT_FALSE(l.LoadFromFile(mem));  // registered but missing on disk
  l.Strings = {"only in memory"};
  ASSERT_TRUE(l.SaveToFile(mem));
  clock.Advance(20'000);
  EXPECT_EQ(store.Run(false), 0);
  EXPECT_EQ(store.Run(true), 0);
  EXPECT_TRUE(dir.Read("mem.txt").empty());
  TMemStringList back(&store);
  // This load failed at the start of the test. It succeeds now because the save filled the copy,
  // still with no file on disk.
  ASSERT_TRUE(back.LoadFromFile(mem));
  EXPECT_EQ(back.Strings, (Lines{"only in memory"}));
}

TEST(MemStringList, FailedWriteStaysModifiedForTheNextRun) {
  test::FakeClock clock;
  test::TempDir dir;
  test::CaptureLog log;
  TMemBufStore store;
  // A plain file stands where the path needs a folder, so the write must fail.
  dir.Write("blocker", "a file, not a folder");
  std::string path = (dir / "blocker/sub.txt").string();
  store.AddBuf(path, true);
  TMemStringList l(&store);
  l.Strings = {"data"};
  ASSERT_TRUE(l.SaveToFile(path));
  EXPECT_EQ(store.Run(false), 0);
  EXPECT_TRUE(log.Contains("blocker"));
  TBufStringList snap;
  ASSERT_TRUE(store.Snapshot(path, snap));
  EXPECT_TRUE(snap.boModified);
  EXPECT_EQ(snap.Text, "data\r\n");
  EXPECT_EQ(store.ModifiedFiles(), (Lines{path}));

  // The stop's second try writes what is still changed, due or not.
  std::filesystem::remove(dir / "blocker");
  // With the blocking file gone there is no folder either, so this write has to create it first.
  EXPECT_EQ(store.SaveModified(), 1);
  EXPECT_EQ(dir.Read("blocker/sub.txt"), "data\r\n");
  EXPECT_TRUE(store.ModifiedFiles().empty());
  EXPECT_EQ(store.SaveModified(), 0);
}

}  // namespace
}  // namespace quarn
