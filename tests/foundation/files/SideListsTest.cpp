/*
 * Checks the small lists kept in text files: drop limits, items that cannot be taken off, player
 * names, line notices and dummy names. The two constructor arguments are the data folder and the
 * notice folder. The tests load a list, query or change it in memory and, where the list can be
 * saved, compare the written file byte for byte. The lists treat blank lines, unread lines and
 * repeated loads differently, so a rule seen in one test must not be carried over to another list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/TextCoding.h"
#include "foundation/files/SideLists.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The name ends at a blank, tab, comma or slash, and a run of these counts as one separator, as in
// "Sword // 5". Text after the number is ignored. Zero is a valid number, but a negative one drops
// the line.
TEST(SideLists, NameNumberLineRules) {
  struct Case {
    const char* line;
    const char* name;  // nullptr: dropped
    int n;
  } cases[] = {
      {"Sword/5", "Sword", 5},   {"Sword 5", "Sword", 5},   {"  Sword\t5  ", "Sword", 5},
      {"Sword,5", "Sword", 5},   {"Sword // 5", "Sword", 5}, {"Sword 0", "Sword", 0},
      {"Sword 5 extra", "Sword", 5},
      {"Sword", nullptr, 0},     {"Sword -1", nullptr, 0},  {"Sword abc", nullptr, 0},
      {";Sword 5", nullptr, 0},  {"  ;Sword 5", nullptr, 0}, {"", nullptr, 0},
      {"/ 5", nullptr, 0},
  };
  for (auto& c : cases) {
    std::string name;
    // No case wants -99, so a parser that reports success without writing n is caught.
    std::int32_t n = -99;
    bool ok = ParseNameNumberLine(c.line, name, n);
    EXPECT_EQ(ok, c.name != nullptr) << c.line;
    if (ok && c.name) {
      EXPECT_EQ(name, c.name) << c.line;
      EXPECT_EQ(n, c.n) << c.line;
    }
  }
}

// 1 means blank, 2 means the line starts with "//", and 0 is anything else. The slashes must be
// the first two characters, so a blank before them makes an ordinary line.
TEST(SideLists, IsValidLineClassifies) {
  struct Case {
    const char* s;
    int want;
  } cases[] = {{"", 1}, {"  ", 1}, {"\t", 1}, {"/", 0}, {"x", 0}, {"//text", 2}, {"//", 2}, {" //text", 0}, {"a//", 0}};
  for (auto& c : cases) EXPECT_EQ(IsValidLine(c.s), c.want) << "[" << c.s << "]";
}

TEST(SideLists, DropLimitsLoadCutAndSave) {
  test::TempDir dir;
  TSideLists lists((dir / "Envir").string(), (dir / "Notice").string());
  // Missing file: created empty, list kept.
  lists.SetMonDropLimitList({{"Kept", TMonDrop{}}});
  EXPECT_FALSE(lists.LoadMonDropLimitList());
  EXPECT_TRUE(fs::exists(dir / "Envir/MonDropLimitList.txt"));
  EXPECT_EQ(lists.MonDropLimitList().size(), 1u);

  const std::string longName = "屠龙宝刀之无敌版本";  // 18 GBK bytes
  // Of the six lines three become entries: the comment, the empty line and the negative number are
  // dropped, which puts the long name at index 1.
  dir.Write("Envir/MonDropLimitList.txt",
            Utf8ToGbk("; comment\r\nSword/5\r\n\r\nAxe -1\r\n" + longName + "\t3\r\nShield,0\r\n"));
  ASSERT_TRUE(lists.LoadMonDropLimitList());
  auto l = lists.MonDropLimitList();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].first, "Sword");
  EXPECT_EQ(l[0].second.nCountLimit, 5);
  EXPECT_EQ(l[1].first, longName);                      // the list keeps the whole name
  // Each of these characters takes two bytes in GBK, so 14 bytes hold seven of the nine and the
  // cut falls between characters.
  EXPECT_EQ(l[1].second.sItemName, "屠龙宝刀之无敌");      // the record is cut to 14 bytes
  EXPECT_EQ(l[2].second.nCountLimit, 0);
  EXPECT_EQ(l[0].second.nDropCount, 0);

  EXPECT_TRUE(lists.WithMonDrop("SWORD", [](TMonDrop& d) { ++d.nDropCount; }));
  EXPECT_FALSE(lists.WithMonDrop("Bow", [](TMonDrop&) {}));
  // The list is fetched again because l is a copy taken before the count changed.
  EXPECT_EQ(lists.MonDropLimitList()[0].second.nDropCount, 1);

  ASSERT_TRUE(lists.SaveMonDropLimitList());
  // This file is rebuilt from the entries alone: the comment and "Axe -1" are gone, and every
  // separator has become a tab. The name comes from the list and not from the cut record,
  // otherwise one save and load would shorten it for good.
  EXPECT_EQ(dir.Read("Envir/MonDropLimitList.txt"), Utf8ToGbk("Sword\t5\r\n" + longName + "\t3\r\nShield\t0\r\n"));
  ASSERT_TRUE(lists.LoadMonDropLimitList());
  EXPECT_EQ(lists.MonDropLimitList()[1].first, longName);  // survives a save
}

TEST(SideLists, TakeOffListKeepsIndexZero) {
  test::TempDir dir;
  TSideLists lists(dir.path().string(), dir.path().string());
  dir.Write("DisableTakeOffList.txt", "Ring 0\r\nHelmet/12\r\nBad\r\n");
  ASSERT_TRUE(lists.LoadDisableTakeOffList());
  // Index 0 is a real entry and must not be taken for "none".
  EXPECT_TRUE(lists.InDisableTakeOffList(0));
  EXPECT_TRUE(lists.InDisableTakeOffList(12));
  EXPECT_FALSE(lists.InDisableTakeOffList(-1));
  // The save writes the entries in the file's own form; a line no entry
  // reads from stays as it is, where it is.
  ASSERT_TRUE(lists.SaveDisableTakeOffList());
  EXPECT_EQ(dir.Read("DisableTakeOffList.txt"), "Ring\t0\r\nHelmet\t12\r\nBad\r\n");
}

TEST(SideLists, NameListsKeepLinesAndDenyMarks) {
  test::TempDir dir;
  TSideLists lists(dir.path().string(), dir.path().string());
  EXPECT_FALSE(lists.LoadUnMasterList());
  EXPECT_TRUE(fs::exists(dir / "UnMaster.txt"));
  dir.Write("UnMaster.txt", "  Alice \r\n\r\nBob\r\n");
  ASSERT_TRUE(lists.LoadUnMasterList());
  // Names are trimmed, but the empty line stays as an entry of its own, so the save below puts it
  // back in the same place.
  EXPECT_EQ(lists.UnMasterList().Entries(),
            (std::vector<std::pair<std::string, int>>{{"Alice", 1}, {"", 1}, {"Bob", 1}}));
  lists.UnMasterList().Add("Carol");
  ASSERT_TRUE(lists.SaveUnMasterList());
  EXPECT_EQ(dir.Read("UnMaster.txt"), "Alice\r\n\r\nBob\r\nCarol\r\n");

  dir.Write("DenyChrNameList.txt", "GM\r\n");
  ASSERT_TRUE(lists.LoadDenyChrNameList());
  // Mark 0 makes the name temporary: it is denied like the others until the next load, because the
  // save leaves it out.
  lists.DenyChrNameList().Add("Temp", 0);
  EXPECT_TRUE(lists.GetDenyChrNameList("gm"));
  EXPECT_TRUE(lists.GetDenyChrNameList("TEMP"));
  EXPECT_FALSE(lists.GetDenyChrNameList("Other"));
  ASSERT_TRUE(lists.SaveDenyChrNameList());
  EXPECT_EQ(dir.Read("DenyChrNameList.txt"), "GM\r\n");  // temporary names are not saved
  ASSERT_TRUE(lists.LoadDenyChrNameList());
  EXPECT_FALSE(lists.GetDenyChrNameList("Temp"));
  EXPECT_TRUE(lists.DenyChrNameList().Delete("gm"));
  EXPECT_FALSE(lists.GetDenyChrNameList("GM"));
}

TEST(SideLists, LineNoticesReplaceWhole) {
  test::TempDir dir;
  TSideLists lists(dir.path().string(), (dir / "Notice").string());
  std::string file = lists.NoticeFile("LineNotice.txt");
  EXPECT_FALSE(lists.LoadLineNotice(file));
  EXPECT_TRUE(lists.LineNoticeList()->empty());
  dir.Write("Notice/LineNotice.txt", Utf8ToGbk("  欢迎 \r\n\r\n   \r\n<move>\r\n"));
  ASSERT_TRUE(lists.LoadLineNotice(file));
  auto held = lists.LineNoticeList();
  // Lines that are empty or hold only blanks are dropped here, unlike in the name lists.
  EXPECT_EQ(*held, (Lines{"欢迎", "<move>"}));
  dir.Write("Notice/LineNotice.txt", "second\n");
  ASSERT_TRUE(lists.LoadLineNotice(file));
  EXPECT_EQ(*lists.LineNoticeList(), (Lines{"second"}));
  EXPECT_EQ(*held, (Lines{"欢迎", "<move>"}));  // a reader's copy is never changed in place
  fs::remove(dir / "Notice/LineNotice.txt");
  EXPECT_FALSE(lists.LoadLineNotice(file));
  // A failed load leaves the published lines in place, so readers do not lose the notices when the
  // file disappears.
  EXPECT_EQ(*lists.LineNoticeList(), (Lines{"second"}));
}

TEST(SideLists, DummyNamesAppendOnEveryLoad) {
  test::TempDir dir;
  TSideLists lists(dir.path().string(), dir.path().string());
  EXPECT_EQ(lists.LoadDummyName(), 0);
  EXPECT_FALSE(fs::exists(dir / "DummyNameList.txt"));  // this one is not created
  dir.Write("DummyNameList.txt", ";comment\r\n\r\n Ann \r\nBen\r\n");
  EXPECT_EQ(lists.LoadDummyName(), 2);
  // The result is the number of names added by this load, not the size of the list: it is 2 again
  // although the list now holds four.
  EXPECT_EQ(lists.LoadDummyName(), 2);
  EXPECT_EQ(lists.DummyNameList(), (Lines{" Ann ", "Ben", " Ann ", "Ben"}));  // untrimmed
}

// Folders from Windows-era settings use "\\"; files may be spelled in
// another letter case on disk.
TEST(SideLists, FoldersAndFileNamesFromSettings) {
  test::TempDir dir;
  dir.Write("Envir/mondroplimitlist.txt", "Sword 5\r\n");
  dir.Write("Envir/unmaster.TXT", "Alice\r\n");
  // The folder texts mix both separators and end in one, and must still lead to the files written
  // above.
  TSideLists lists(dir.path().string() + "\\Envir\\", dir.path().string() + "\\Notice\\");
  ASSERT_TRUE(lists.LoadMonDropLimitList());
  EXPECT_EQ(lists.MonDropLimitList().size(), 1u);
  ASSERT_TRUE(lists.LoadUnMasterList());
  lists.UnMasterList().Add("Bob");
  // Where file names are case-sensitive, saving under the built-in spelling would leave two lists
  // side by side, so the save has to look up the existing file first.
  ASSERT_TRUE(lists.SaveUnMasterList());
  EXPECT_EQ(dir.Read("Envir/unmaster.TXT"), "Alice\r\nBob\r\n");  // the existing file, not a second one
  EXPECT_FALSE(fs::exists(dir / "Envir/UnMaster.txt"));
}

}  // namespace
}  // namespace quarn
