// INI keys, CSV and spreadsheet reloads and text lists named by scripts,
// under a temporary environment folder.
#include "VarActionTestKit.h"

#include "../../support/TestPaths.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include "foundation/files/CsvReader.h"
#include "foundation/files/MemStringList.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/XlsHash.h"
#include "script/npc/ScriptFileService.h"

namespace quarn::test {
namespace {

// Adds the script file store and the spreadsheet table to the base fixture. Both are process-wide,
// so they are set up after the base and released before it, while the environment folder is still
// there.
class VarFilesTest : public VarActionsTest {
 protected:
  void SetUp() override {
    VarActionsTest::SetUp();
    SetScriptFileStore(std::make_shared<TScriptFileStore>(env.path().string()));
    CreateAllXlsHash();
  }
  void TearDown() override {
    FreeAllXlsHash();
    SetScriptFileStore(nullptr);
    VarActionsTest::TearDown();
  }
  std::string Lines(const std::string& rel) { return env.Read(rel); }
};

// Contrasts the direct write, which is on disk when the command returns, with the cached one. An
// empty section or an empty key makes the direct write do nothing: no file appears and no error is
// logged.
TEST_F(VarFilesTest, IniKeysDirectAndCached) {
  TPlayObject* p = Player("Hero1");
  Do(p, {L(kWriteIni, {"data\\a.ini", "Setup", "Key1", "5"}), L(kWriteIni, {"data\\b.ini", "", "Key1", "5"}),
         L(kWriteIni, {"data\\c.ini", "S", "", "5"})});
  EXPECT_NE(env.Read("Market_Def/data/a.ini").find("Key1=5"), std::string::npos);
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(env / "Market_Def/data/b.ini", ec));
  EXPECT_FALSE(std::filesystem::exists(env / "Market_Def/data/c.ini", ec));
  // Cached: seen by cached reads at once, on disk only when flushed.
  Do(p, {L(kWriteCacheIni, {"new\\c.ini", "S", "K", "v"})});
  EXPECT_FALSE(std::filesystem::exists(env / "Market_Def/new/c.ini", ec));
  // The cache is asked with the path below the environment folder and forward slashes, which shows
  // that the script's "new\\c.ini" was resolved to that form before being stored.
  EXPECT_EQ(ini->ReadCacheConfigFileItem("Market_Def/new/c.ini", "S", "K"), "v");
  ini->FlushAll();
  EXPECT_NE(env.Read("Market_Def/new/c.ini").find("K=v"), std::string::npos);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VarFilesTest, CsvLoadedTwiceReplacesTheTableAndMissingFilesChangeNothing) {
  TPlayObject* p = Player("Hero1");
  env.Write("Market_Def/items.csv", "a,b\n1,2\n");
  Do(p, {L(kNewReadCsv, {"items.csv"})});
  // Tables are found by file name in upper case, without folder or extension.
  auto first = ScriptFileStore()->FindCsv("ITEMS");
  ASSERT_TRUE(first);
  env.Write("Market_Def/items.csv", "a,b\n3,4\n5,6\n");
  // The missing none.csv comes after the good reload, so the checks below also show that it
  // neither removes the table nor adds an empty one.
  Do(p, {L(kNewReadCsv, {"items.csv"}), L(kNewReadCsv, {"none.csv"})});
  auto second = ScriptFileStore()->FindCsv("ITEMS");
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  // The heading line counts as a row: "a,b", "3,4" and "5,6" make 3.
  EXPECT_EQ(second->nRowCnt(), 3);
  // Column comes first, then row: column 0 of row 1 is "1", while the other order would give "b".
  EXPECT_EQ(first->GetAsString(0, 1), "1");  // a table already handed out stays whole
  EXPECT_EQ(ScriptFileStore()->CsvCount(), 1u);
}

TEST_F(VarFilesTest, XlsReloadedWhileAnotherThreadReadsIt) {
  TPlayObject* p = Player("Hero1");
  const std::string fixture = (FixturesDir() / "fuzz/sheet_reader/xlwt_table.xls").string();
  std::filesystem::create_directories(env / "QuestDiary");
  std::filesystem::copy_file(fixture, env / "QuestDiary/table.xls");
  // The NPC folder's sibling, reached by "..".
  Do(p, {L(kNewReadXls, {"..\\QuestDiary\\table.xls"})});
  // Keeping this pointer to the end holds the first workbook alive through all the reloads, so it
  // can be compared with its successor and read once more.
  std::shared_ptr<TKRExcel> first = AllXlsHash()->Find("TABLE");
  ASSERT_TRUE(first);
  const std::string cell = first->GetAsString(0, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, mismatches{0};
  // Looks the workbook up again on every turn while the main thread replaces it. Each turn holds
  // its own shared pointer, so a workbook taken out of the table lives until the read is over.
  std::thread reader([&] {
    while (!stop.load()) {
      std::shared_ptr<TKRExcel> book = AllXlsHash()->Find("TABLE");
      if (book && book->GetAsString(0, 0) != cell) ++mismatches;
      ++reads;
    }
  });
  for (int i = 0; i < 20; ++i) Do(p, {L(kNewReadXls, {"..\\QuestDiary\\table.xls"})});
  // The flag has to be set before the join, or the reader would loop for ever. The join has to
  // come before the locals go, because the thread uses them by reference.
  stop = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_NE(AllXlsHash()->Find("TABLE"), first);
  EXPECT_EQ(first->GetAsString(0, 0), cell);
  Do(p, {L(kNewReadXls, {"..\\QuestDiary\\none.xls"})});
  // A reload that finds no file leaves the loaded TABLE in place and adds no entry.
  EXPECT_EQ(AllXlsHash()->Count(), 1u);
}

TEST_F(VarFilesTest, AddTextListExOnMissingEmptyAndLongFiles) {
  TPlayObject* p = Player("Hero1");
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    const char* line;
    const char* after;
  };
  // For a file that exists the number is how many lines stay in front: with 3, l3 gets abc after
  // its third line, and the empty l2 is first filled with three blank lines. For a missing file it
  // is the line abc lands on, so l1 gets only two blanks. Negative numbers count as 0.
  const Case cases[] = {
      {"l1.txt", nullptr, "3", "\r\n\r\nabc\r\n"},
      {"l2.txt", "", "3", "\r\n\r\n\r\nabc\r\n"},
      {"l3.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n", "3", "1\r\n2\r\n3\r\nabc\r\n4\r\n5\r\n"},
      {"l4.txt", "1\r\n2\r\n", "-4", "abc\r\n1\r\n2\r\n"},
      {"l5.txt", nullptr, "0", "abc\r\n"},
      {"sub\\dir\\l6.txt", nullptr, "1", "abc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string rel = std::string("Market_Def/") + c.name;
    // The script uses backslashes, while the test reads and writes the same file through a path
    // with forward slashes.
    for (char& ch : rel)
      if (ch == '\\') ch = '/';
    // An empty text still creates the file, which is a different case from no file at all, as l1
    // and l2 show.
    if (c.before) env.Write(rel, c.before);
    Do(p, {L(kAddTextListEx, {c.name, "abc", c.line})});
    // Must run before the file is read back, since the command only changes the buffered list.
    TMemStringList::Run(true);  // the shared buffer writes changed files
    EXPECT_EQ(env.Read(rel), c.after);
  }
  EXPECT_TRUE(Errors().empty());
  // Above 100,000 lines: refused with a script-error line, nothing written.
  Do(p, {L(kAddTextListEx, {"big.txt", "abc", "100001"})});
  EXPECT_EQ(Errors().size(), 1u);
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(env / "Market_Def/big.txt", ec));
  // A folder in the way: the four error lines, the script goes on.
  std::filesystem::create_directories(env / "Market_Def/afolder");
  // A name that cannot be opened as a file is reported in the log, with the script's own parameter
  // so that its writer can find the line.
  Do(p, {L(kAddTextListEx, {"afolder", "abc", "1"})});
  EXPECT_TRUE(log.Contains("Normnpc.ActionOfCreateFile Error"));
  EXPECT_TRUE(log.Contains("QuestActionInfo.sParam1 (afolder)"));
}

}  // namespace
}  // namespace quarn::test
