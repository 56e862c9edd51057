/*
 * Checks script data kept on disk: list files and CSV tables asked for by path, and the ini file
 * with the dummy users' counter and ids. A list is one shared object per name that is refreshed in
 * place, while a reloaded CSV table becomes a new object and leaves earlier handles as they were.
 * Paths that leave the root folder are refused and logged. The ini tests read the file back
 * through TIniDoc to see what was really stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/IniDoc.h"
#include "foundation/files/CsvReader.h"
#include "foundation/files/DummyUser.h"
#include "foundation/files/ScriptFiles.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(ScriptFiles, ListFilesAreRereadOnEveryRequest) {
  test::TempDir dir;
  test::CaptureLog log;
  TScriptFileStore store(dir.path().string());
  // A missing file gives an empty list, not null; null is kept for refused paths, so a caller can
  // tell the two apart.
  auto empty = store.GetNpcIoList("Market_Def\\list.txt");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  dir.Write("Market_Def/List.txt", "a\r\nb\r\n");  // found ignoring letter case
  auto l = store.GetNpcIoList("Market_Def\\list.txt");
  EXPECT_EQ(l.get(), empty.get());  // one shared list per name
  EXPECT_EQ(static_cast<const Lines&>(*l), (Lines{"a", "b"}));
  fs::remove(dir / "Market_Def/List.txt");
  EXPECT_TRUE(store.GetNpcIoList("Market_Def\\list.txt")->empty());

  for (const char* bad : {"..\\..\\etc\\passwd", "/etc/passwd", "a/../../x.txt"}) {
    log.Clear();
    EXPECT_EQ(store.GetNpcIoList(bad), nullptr) << bad;
    EXPECT_TRUE(log.Contains(bad)) << bad;
  }
}

TEST(ScriptFiles, AnUnchangedListFileIsNotReadAgain) {
  test::TempDir dir;
  TScriptFileStore store(dir.path().string());
  dir.Write("l.txt", "a\r\n");
  auto l = store.GetNpcIoList("l.txt");
  // A mark only a reread would wipe out.
  l->push_back("kept");
  EXPECT_EQ(static_cast<const Lines&>(*store.GetNpcIoList("l.txt")), (Lines{"a", "kept"}));
  // Same size, newer time: read again.
  const auto p = dir / "l.txt";
  // The time is moved by hand because both writes may fall within one tick of the file system's
  // clock, and with the size equal as well the change could not be noticed.
  const auto t = fs::last_write_time(p);
  dir.Write("l.txt", "b\r\n");
  fs::last_write_time(p, t + std::chrono::seconds(3));
  EXPECT_EQ(static_cast<const Lines&>(*store.GetNpcIoList("l.txt")), (Lines{"b"}));
}

TEST(ScriptFiles, CsvFilesAreKeyedByUpperBaseName) {
  test::TempDir dir;
  test::CaptureLog log;
  TScriptFileStore store(dir.path().string());
  // The folder and the last extension are dropped and the rest is put in upper case, so "a.b.csv"
  // keeps its inner dot.
  EXPECT_EQ(ScriptTableKey("Data\\Items.csv"), "ITEMS");
  EXPECT_EQ(ScriptTableKey("a.b.csv"), "A.B");
  EXPECT_EQ(ScriptTableKey("noext"), "NOEXT");

  dir.Write("One/Items.csv", "a,1\r\n");
  dir.Write("Two/items.CSV", "b,2\r\n");
  EXPECT_FALSE(store.LoadCsvFileToHash("One/None.csv"));
  EXPECT_EQ(store.CsvCount(), 0u);
  ASSERT_TRUE(store.LoadCsvFileToHash("One\\Items.csv"));
  auto first = store.FindCsv("items");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetAsString(0, 0), "a");
  // Both paths reduce to the key ITEMS, so this load replaces the first table and the count stays
  // at 1.
  ASSERT_TRUE(store.LoadCsvFileToHash("Two/items.CSV"));
  EXPECT_EQ(store.CsvCount(), 1u);
  EXPECT_EQ(store.FindCsv("ITEMS")->GetAsString(0, 0), "b");
  EXPECT_EQ(first->GetAsString(0, 0), "a");  // a reader already handed out stays valid
  EXPECT_FALSE(store.LoadCsvFileToHash("../Items.csv"));
  EXPECT_TRUE(log.Contains("../Items.csv"));
}

TEST(DummyUser, CounterAndIdentities) {
  test::TempDir dir;
  test::CaptureLog log;
  TDummyUserIni ini(dir.path().string());
  struct Case {
    const char* fileText;  // nullptr: no file
    int current;
    int want;         // nDummyNumber afterwards
    const char* stored;  // DummyNumber in the file afterwards
  } cases[] = {
      {nullptr, 300000, 300000, "300000"},                           // missing: current stored
      {"[Setup]\r\nDummyNumber=500000\r\n", 300000, 500000, "500000"},  // above the floor: taken
      {"[Setup]\r\nDummyNumber=288888\r\n", 300000, 300000, "300000"},  // at the floor: replaced
      {"[Setup]\r\nDummyNumber=junk\r\n", 290000, 290000, "290000"},
  };
  for (auto& c : cases) {
    // Removing the file first keeps the number stored by one case from reaching the next.
    fs::remove(ini.Path());
    if (c.fileText) dir.Write("DummyUser.ini", c.fileText);
    std::int32_t n = c.current;
    // n goes in as the fallback and comes out as the result. Text that is not a number, such as
    // "junk", counts like a missing entry: 290000 stays and is written back.
    ini.LoadDummyUidNum(n);
    EXPECT_EQ(n, c.want) << (c.fileText ? c.fileText : "(none)");
    TIniDoc d;
    d.LoadFile(ini.Path());
    EXPECT_EQ(d.ReadString("Setup", "DummyNumber", ""), c.stored);
  }
  ASSERT_TRUE(ini.SaveDummyUidNum(777777));
  std::int32_t n = 0;
  ini.LoadDummyUidNum(n);
  EXPECT_EQ(n, 777777);

  struct Next {
    std::int32_t from, want;
  } nexts[] = {{288888, 288889}, {1073741821, 1073741822}, {1073741822, 1073741823}, {1073741823, 288889}};
  // 1073741823 is the highest number handed out; the step after it starts again at 288889, one
  // above the floor. The new number is both returned and left in the argument.
  for (auto& x : nexts) {
    std::int32_t v = x.from;
    EXPECT_EQ(TDummyUserIni::GetDummyUidNum(v), x.want) << x.from;
    EXPECT_EQ(v, x.want);
  }

  // An empty name gets an empty id, not the one offered.
  EXPECT_EQ(ini.LoadDummyUid("", "1"), "");
  EXPECT_EQ(ini.LoadDummyUid("木偶", "300001"), "300001");
  EXPECT_EQ(ini.LoadDummyUid("木偶", "300002"), "300001");  // the stored id wins
  TIniDoc d;
  d.LoadFile(ini.Path());
  EXPECT_EQ(d.ReadString("木偶", "sUserID", ""), "300001");
  // Storing a user's id must leave the counter in its own section untouched.
  EXPECT_EQ(d.ReadString("Setup", "DummyNumber", ""), "777777");
  // A "]" inside the name would end a section header early, so the name is logged and the caller
  // simply gets the offered id back.
  EXPECT_EQ(ini.LoadDummyUid("bad]name", "9"), "9");
  EXPECT_TRUE(log.Contains("bad]name"));
  EXPECT_FALSE(TIniDoc(d).HasSection("bad"));
}

}  // namespace
}  // namespace quarn
