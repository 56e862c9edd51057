#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/IniDoc.h"
#include "foundation/TextCoding.h"
#include "foundation/files/IniFileItem.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

std::string ReadIni(const fs::path& p, const char* sec, const char* key) {
  TIniDoc d;
  d.LoadFile(p.string());
  return d.ReadString(sec, key, "<absent>");
}

// Both fixtures hold the same text, one in GBK, one in UTF-8 with a mark;
// both read modes must give the profile-string answers.
TEST(IniFileItem, ReadsFixturesInBothModesAndEncodings) {
  struct Case {
    const char* sec;
    const char* key;
    const char* want;
  } cases[] = {
      {"Player", "Name", "战士"},  {"PLAYER", "level", "12"},  // first duplicate, trimmed
      {"Player", "Quoted", "a b"}, {"Player", "Hidden", ""},   // second [player] is not read
      {"Player", "Missing", ""},   {"Nope", "Name", ""},       {"其他", "Key", "值"},
      {"Player", "; comment", ""}, {"", "Name", ""},           {"Player", "", ""},
  };
  for (const char* file : {"script_gbk.ini", "script_utf8bom.ini"}) {
    test::TempDir dir;
    dir.Write("Market/" + std::string(file), test::FixtureFile(file));
    TIniFileItemConfig ini(dir.path().string());
    std::string name = std::string("Market\\") + file;
    for (auto& c : cases) {
      // The default argument is never used: absent values read as empty.
      EXPECT_EQ(ini.ReadConfigFileItem(name, c.sec, c.key, "def"), c.want) << file << " " << c.sec << "/" << c.key;
      EXPECT_EQ(ini.ReadCacheConfigFileItem(name, c.sec, c.key, "def"), c.want) << file << " " << c.sec << "/" << c.key;
    }
    // Letter case of the name is ignored when the file is found.
    EXPECT_EQ(ini.ReadConfigFileItem(std::string("market/") + file, "Player", "Name"), "战士");
  }
}

TEST(IniFileItem, DirectWritesKeepEncodingAndLayout) {
  test::TempDir dir;
  dir.Write("g.ini", test::FixtureFile("script_gbk.ini"));
  dir.Write("u.ini", test::FixtureFile("script_utf8bom.ini"));
  TIniFileItemConfig ini(dir.path().string());
  ASSERT_TRUE(ini.WriteConfigFileItem("g.ini", "player", "Name", "法师"));
  ASSERT_TRUE(ini.WriteConfigFileItem("u.ini", "Player", "New", "道士"));
  std::string g = dir.Read("g.ini"), u = dir.Read("u.ini");
  EXPECT_NE(g.find(Utf8ToGbk("Name=法师\r\n")), std::string::npos);
  EXPECT_NE(g.find(Utf8ToGbk("; 脚本变量\r\n")), std::string::npos);  // comment kept, still GBK
  EXPECT_EQ(u.rfind("\xEF\xBB\xBF", 0), 0u);                         // mark kept
  EXPECT_NE(u.find("New=道士\r\n"), std::string::npos);
  EXPECT_EQ(ini.ReadConfigFileItem("u.ini", "Player", "New"), "道士");
}

TEST(IniFileItem, DirectWriteRefusals) {
  test::TempDir dir;
  test::CaptureLog log;
  TIniFileItemConfig ini(dir.path().string());
  struct Case {
    const char* file;
    const char* sec;
    const char* key;
    bool ok;
    bool logged;
  } cases[] = {
      {"a/b/c/new.ini", "S", "k", true, false},  // missing folders are created
      {"bad?.ini", "S", "k", false, false},      // invalid name part
      {"x|y.ini", "S", "k", false, false},
      {"ok.ini", "", "k", false, false},
      {"ok.ini", "S", "", false, false},
      {"..\\outside.ini", "S", "k", false, true},  // leaves the root
      {"a/../../outside.ini", "S", "k", false, true},
      {"/etc/quarn.ini", "S", "k", false, true},
      {"", "S", "k", false, false},
      {"inj.ini", "S]\r\n[T", "k", false, true},  // texts that would add lines or sections
      {"inj.ini", "S", "k=1", false, true},
      {"inj.ini", "S", " [T]", false, true},
      {"inj.ini", "S", ";k", false, true},
  };
  for (auto& c : cases) {
    log.Clear();
    EXPECT_EQ(ini.WriteConfigFileItem(c.file, c.sec, c.key, "v"), c.ok) << c.file;
    EXPECT_EQ(ini.WriteCacheConfigFileItem(c.file, c.sec, c.key, "v"), c.ok) << c.file;
    EXPECT_EQ(log.Count() > 0, c.logged) << c.file;
  }
  EXPECT_FALSE(ini.WriteConfigFileItem("inj.ini", "S", "k", "v\r\n[Admin]\r\nflag=1"));
  EXPECT_FALSE(ini.WriteCacheConfigFileItem("inj.ini", "S", "k", "v\nflag=1"));
  EXPECT_FALSE(fs::exists(dir / "inj.ini"));
  EXPECT_EQ(ReadIni(dir / "a/b/c/new.ini", "S", "k"), "v");
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "outside.ini"));
  EXPECT_EQ(ini.CachedCount(), 1u);  // only the valid name entered the cache
}

TEST(IniFileItem, DirectDeleteAndErase) {
  test::TempDir dir;
  dir.Write("d.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  TIniFileItemConfig ini(dir.path().string());
  EXPECT_FALSE(ini.DeleteKeyConfigFileItem("none.ini", "A", "x"));  // file missing
  EXPECT_FALSE(ini.DeleteKeyConfigFileItem("d.ini", "Q", "x"));     // section missing
  EXPECT_TRUE(ini.DeleteKeyConfigFileItem("d.ini", "A", "nokey"));  // section there: true
  EXPECT_TRUE(ini.DeleteKeyConfigFileItem("d.ini", "a", "X"));
  EXPECT_FALSE(ini.DeleteKeyConfigFileItem("d.ini", "A", ""));
  EXPECT_EQ(ReadIni(dir / "d.ini", "A", "x"), "<absent>");
  EXPECT_EQ(ReadIni(dir / "d.ini", "A", "y"), "2");
  EXPECT_FALSE(ini.EraseSectionConfigFileItem("none.ini", "A"));
  EXPECT_FALSE(ini.EraseSectionConfigFileItem("d.ini", ""));
  EXPECT_TRUE(ini.EraseSectionConfigFileItem("d.ini", "Q"));  // absent section: still true
  EXPECT_TRUE(ini.EraseSectionConfigFileItem("d.ini", "b"));
  EXPECT_EQ(ReadIni(dir / "d.ini", "B", "z"), "<absent>");
  EXPECT_EQ(dir.Read("d.ini"), "[A]\r\ny=2\r\n");
}

TEST(IniFileItem, CacheLifecycle) {
  test::TempDir dir;
  TIniFileItemConfig ini(dir.path().string());
  // A read of a missing file caches nothing; a write does, without touching disk.
  EXPECT_EQ(ini.ReadCacheConfigFileItem("v/new.ini", "S", "k"), "");
  EXPECT_EQ(ini.GetIniFileName("v/new.ini"), -1);
  EXPECT_TRUE(ini.WriteCacheConfigFileItem("v/new.ini", "S", "k", "1"));
  EXPECT_EQ(ini.GetIniFileName("v/new.ini"), 0);
  EXPECT_FALSE(fs::exists(dir / "v/new.ini"));
  EXPECT_EQ(ini.ReadCacheConfigFileItem("v/new.ini", "S", "k"), "1");
  // Delete on a missing section is false, but the copy is created.
  EXPECT_FALSE(ini.DeleteKeyCacheConfigFileItem("other.ini", "S", "k"));
  EXPECT_EQ(ini.GetIniFileName("other.ini"), 1);
  EXPECT_TRUE(ini.DeleteKeyCacheConfigFileItem("v/new.ini", "S", "nokey"));
  EXPECT_TRUE(ini.EraseSectionCacheConfigFileItem("v/new.ini", "Absent"));
  // Two spellings of one name share one copy (they name one file).
  EXPECT_TRUE(ini.WriteCacheConfigFileItem("V\\NEW.INI", "S", "k2", "2"));
  EXPECT_EQ(ini.GetIniFileName("V/NEW.ini"), 0);
  EXPECT_EQ(ini.CachedCount(), 2u);
  ini.Stop();
  EXPECT_EQ(ReadIni(dir / "v/new.ini", "S", "k"), "1");
  EXPECT_EQ(ReadIni(dir / "v/new.ini", "S", "k2"), "2");
  EXPECT_FALSE(fs::exists(dir / "other.ini"));  // unchanged copies are not written
  EXPECT_EQ(ini.CachedCount(), 0u);
}

TEST(IniFileItem, FlushIsPacedByTheClock) {
  test::FakeClock clock;
  test::TempDir dir;
  TIniFileItemConfig ini(dir.path().string(), 10'000);
  ASSERT_TRUE(ini.WriteCacheConfigFileItem("p.ini", "S", "k", "1"));
  EXPECT_EQ(ini.Flush(), 0);
  clock.Advance(9'999);
  EXPECT_EQ(ini.Flush(), 0);
  EXPECT_FALSE(fs::exists(dir / "p.ini"));
  clock.Advance(1);
  EXPECT_EQ(ini.Flush(), 1);
  EXPECT_EQ(ReadIni(dir / "p.ini", "S", "k"), "1");
  // Nothing changed: nothing written at the next due flush.
  clock.Advance(10'000);
  EXPECT_EQ(ini.Flush(), 0);
  ASSERT_TRUE(ini.WriteCacheConfigFileItem("p.ini", "S", "k", "2"));
  EXPECT_EQ(ini.Flush(), 0);  // not due: last flush was just now
  EXPECT_EQ(ini.FlushAll(), 1);
  EXPECT_EQ(ReadIni(dir / "p.ini", "S", "k"), "2");
}

// A direct change to a file that is also cached must survive the cache
// being written, and a direct read sees the cached value.
TEST(IniFileItem, DirectAndCachedStayCoherent) {
  test::TempDir dir;
  dir.Write("c.ini", "[S]\r\nold=0\r\n");
  TIniFileItemConfig ini(dir.path().string());
  ASSERT_TRUE(ini.WriteCacheConfigFileItem("c.ini", "S", "cached", "1"));
  EXPECT_EQ(ini.ReadConfigFileItem("c.ini", "S", "cached"), "1");
  ASSERT_TRUE(ini.WriteConfigFileItem("C.ini", "S", "direct", "2"));
  EXPECT_EQ(ReadIni(dir / "c.ini", "S", "direct"), "2");  // on disk at once
  EXPECT_TRUE(ini.DeleteKeyConfigFileItem("c.ini", "S", "old"));
  ini.Stop();
  EXPECT_EQ(ReadIni(dir / "c.ini", "S", "direct"), "2");
  EXPECT_EQ(ReadIni(dir / "c.ini", "S", "cached"), "1");
  EXPECT_EQ(ReadIni(dir / "c.ini", "S", "old"), "<absent>");
}

TEST(IniFileItem, UnreadableFileIsNeverReplacedByAnEmptyCopy) {
  test::TempDir dir;
  test::CaptureLog log;
  fs::create_directories(dir / "folder.ini");  // exists, but cannot be read as a file
  TIniFileItemConfig ini(dir.path().string());
  EXPECT_FALSE(ini.WriteCacheConfigFileItem("folder.ini", "S", "k", "v"));
  EXPECT_EQ(ini.ReadCacheConfigFileItem("folder.ini", "S", "k"), "");
  EXPECT_FALSE(ini.WriteConfigFileItem("folder.ini", "S", "k", "v"));
  EXPECT_EQ(ini.CachedCount(), 0u);
  EXPECT_TRUE(log.Contains("folder.ini"));
  EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
}

}  // namespace
}  // namespace quarn
