#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/IniDoc.h"
#include "foundation/TextCoding.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

TEST(IniDoc, ProfileReadRules) {
  TIniDoc d;
  d.ParseText(
      "; head comment\r\n"
      "[Setup]\r\n"
      "  Name = \"quoted value\" \r\n"
      "Single='x'\r\n"
      "Half=\"open\r\n"
      "dup=first\r\n"
      "DUP=second\r\n"
      "NoEquals line\r\n"
      "Empty=\r\n"
      "[setup]\r\n"
      "Later=1\r\n");
  struct Case {
    const char* sec;
    const char* key;
    std::optional<std::string> want;
  } cases[] = {
      {"SETUP", "name", "quoted value"}, {"Setup", "Single", "x"},     {"Setup", "Half", "\"open"},
      {"Setup", "dup", "first"},         {"Setup", "Empty", ""},       {"Setup", "Missing", std::nullopt},
      {"Nope", "Name", std::nullopt},    {"Setup", "Later", std::nullopt},  // second [setup] is not read
  };
  for (auto& c : cases) EXPECT_EQ(d.Get(c.sec, c.key), c.want) << c.sec << "/" << c.key;
  EXPECT_EQ(d.ReadString("Setup", "Missing", "def"), "def");
}

TEST(IniDoc, WritesKeepLayoutAndOrder) {
  TIniDoc d;
  d.ParseText("; c\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  d.Set("a", "X", "9");   // changed in place, original spelling kept
  d.Set("A", "z", "3");   // appended after the last key, before the blank line
  d.Set("C", "k", "v");   // new section at the end
  EXPECT_TRUE(d.Dirty());
  EXPECT_EQ(d.ToText(), "; c\r\n[A]\r\nx=9\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk=v\r\n");
  EXPECT_TRUE(d.DeleteKey("b", "Y"));
  EXPECT_FALSE(d.DeleteKey("b", "Y"));
  EXPECT_TRUE(d.EraseSection("c"));
  EXPECT_EQ(d.Sections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(d.Keys("A"), (std::vector<std::string>{"x", "z"}));
}

// A write never adds lines or names of its own: a line break or NUL in a
// section, key or value, "=" in a key or "]" in a section is refused and the
// document stays as it was (a written file reads back the same keys).
TEST(IniDoc, WritesThatWouldBreakTheLineStructureAreRefused) {
  const std::string text = "[A]\r\nx=1\r\n";
  struct Case {
    std::string section, key, value;
  };
  const Case cases[] = {
      {"A", "x", "2\r\n[Injected]\r\nKey=1"},
      {"A", "x", "2\n[Injected]"},
      {"A", "x", "2\r3"},
      {"A", "x", std::string("2\0" "3", 3)},
      {"A", "y\r\n[B]\r\nk", "1"},
      {"A", "k=v", "1"},
      {"A]\r\n[B", "k", "1"},
      {"A]B", "k", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + "|" + c.key + "|" + c.value);
    TIniDoc d;
    d.ParseText(text);
    EXPECT_FALSE(d.Set(c.section, c.key, c.value));
    EXPECT_FALSE(d.Dirty());
    EXPECT_EQ(d.ToText(), text);
  }
  TIniDoc d;
  d.ParseText(text);
  EXPECT_TRUE(d.Set("A", "x", "a\tb [c] d=e ;f"));  // one line still
  TIniDoc back;
  back.ParseText(d.ToText());
  EXPECT_EQ(back.Sections(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(back.Get("A", "x").value_or(""), "a\tb [c] d=e ;f");
}

TEST(IniDoc, FileKeepsItsEncoding) {
  test::TempDir dir;
  // GBK file.
  dir.Write("g.ini", Utf8ToGbk("[名字]\r\n键=值\r\n"));
  TIniDoc g;
  ASSERT_TRUE(g.LoadFile((dir / "g.ini").string()));
  EXPECT_EQ(g.Get("名字", "键"), "值");
  g.Set("名字", "新", "二");
  ASSERT_TRUE(g.SaveFile((dir / "g.ini").string()));
  EXPECT_EQ(dir.Read("g.ini"), Utf8ToGbk("[名字]\r\n键=值\r\n新=二\r\n"));
  // UTF-8 file with a byte order mark.
  dir.Write("u.ini", "\xEF\xBB\xBF[S]\r\nk=勇\r\n");
  TIniDoc u;
  ASSERT_TRUE(u.LoadFile((dir / "u.ini").string()));
  EXPECT_EQ(u.Encoding(), TTextEncoding::Utf8Bom);
  ASSERT_TRUE(u.SaveFile((dir / "u.ini").string()));
  EXPECT_EQ(dir.Read("u.ini"), "\xEF\xBB\xBF[S]\r\nk=勇\r\n");
}

TEST(IniDoc, MissingFileAndPrivateMode) {
  test::TempDir dir;
  TIniDoc d;
  std::string err = "x";
  EXPECT_FALSE(d.LoadFile((dir / "none.ini").string(), &err));
  EXPECT_TRUE(err.empty());
  d.Set("S", "Psw", "secret");
  ASSERT_TRUE(d.SaveFile((dir / "sub/p.ini").string(), 0600));
  struct stat st;
  ASSERT_EQ(::stat((dir / "sub/p.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Wide sections are searched through a key index; it must keep the profile
// rules (first duplicate wins, letter case ignored) through edits.
TEST(IniDoc, WideSectionKeepsRulesThroughEdits) {
  TIniDoc d;
  std::string text = "[W]\r\n";
  for (int i = 0; i < 40; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  text += "K5=dup\r\n\r\n";
  d.ParseText(text);
  EXPECT_EQ(d.Get("w", "K5"), "5");
  d.Set("W", "new", "n");  // appended before the trailing blank line
  EXPECT_EQ(d.Get("W", "NEW"), "n");
  EXPECT_EQ(d.Get("W", "k39"), "39");
  EXPECT_TRUE(d.DeleteKey("W", "k5"));  // both duplicates go
  EXPECT_EQ(d.Get("W", "k5"), std::nullopt);
  EXPECT_EQ(d.Get("W", "k6"), "6");
  d.Set("W", "k6", "six");
  EXPECT_EQ(d.Get("W", "K6"), "six");
  d.Set("W", "k5", "back");
  EXPECT_EQ(d.Get("W", "k5"), "back");
  EXPECT_EQ(d.Keys("W").size(), 41u);
  EXPECT_EQ(d.ToText().substr(d.ToText().size() - 11), "k5=back\r\n\r\n");
  // Many new sections: each is found, the first of a name wins.
  for (int i = 0; i < 50; ++i) d.Set("S" + std::to_string(i), "x", std::to_string(i));
  EXPECT_EQ(d.Get("s49", "X"), "49");
  EXPECT_TRUE(d.EraseSection("S10"));
  EXPECT_EQ(d.Get("S11", "x"), "11");
  EXPECT_EQ(d.Get("S10", "x"), std::nullopt);
}

TEST(IniDoc, RecordedChangesApplyToAFresherCopy) {
  TIniDoc mine;
  mine.RecordChanges(true);
  mine.ParseText("[A]\r\nkeep=1\r\ngone=x\r\n[Old]\r\nv=1\r\n");
  mine.Set("A", "added", "2");
  mine.Set("B", "new", "3");
  mine.DeleteKey("A", "gone");
  mine.EraseSection("Old");
  // Someone else edited the file meanwhile.
  TIniDoc theirs;
  theirs.ParseText("[A]\r\nkeep=edited\r\ngone=x\r\nhand=9\r\n[Old]\r\nv=1\r\n");
  mine.ApplyChangesTo(theirs);
  EXPECT_EQ(theirs.Get("A", "keep"), "edited");
  EXPECT_EQ(theirs.Get("A", "hand"), "9");
  EXPECT_EQ(theirs.Get("A", "added"), "2");
  EXPECT_EQ(theirs.Get("B", "new"), "3");
  EXPECT_FALSE(theirs.HasKey("A", "gone"));
  EXPECT_FALSE(theirs.HasSection("Old"));

  // A load and ClearDirty forget what was recorded; without recording
  // nothing is kept (documents that live long never grow a list).
  TIniDoc empty;
  mine.ClearDirty();
  mine.ApplyChangesTo(empty);
  EXPECT_TRUE(empty.Sections().empty());
  TIniDoc plain;
  plain.Set("A", "k", "v");
  plain.ApplyChangesTo(empty);
  EXPECT_TRUE(empty.Sections().empty());
}

}  // namespace
}  // namespace quarn
