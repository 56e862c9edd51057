// File, INI, table and spreadsheet actions of the scripts: names stay under
// the environment folder, text lists, folders, INI files direct and cached,
// CSV tables, spreadsheets and the worn-item price list.
#include <sys/stat.h>

#include <algorithm>

#include "EnvActionTestKit.h"
#include "foundation/globals/SysVarList.h"
#include "player/NpcDialogParams.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/TextVars.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

TEST_F(EnvActionTest, FileNamesStayUnderTheEnvironmentFolder) {
  TPlayObject* p = Player();
  TempDir outside;
  std::filesystem::create_directories(dir / "Envir/QuestDiary");
  std::filesystem::create_symlink(outside.path(), dir / "Envir/QuestDiary/out");
  Line(p, 346, {"..\\QuestDiary\\a.txt"});
  EXPECT_TRUE(Exists("QuestDiary/a.txt"));
  struct Case {
    std::string name;
  };
  for (const Case& c : {Case{"..\\..\\x.txt"}, Case{"C:\\x.txt"}, Case{"/tmp/x.txt"}, Case{"..\\QuestDiary\\out\\x.txt"}}) {
    CaptureLog log;
    Line(p, 346, {c.name});
    EXPECT_TRUE(log.Contains("[脚本错误]", TLogChannel::Script)) << c.name;
    EXPECT_TRUE(log.Contains("CREATEFILE", TLogChannel::Script)) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
  EXPECT_FALSE(std::filesystem::exists(outside / "x.txt"));
  // GETLISTSTRING's flag names the file from the environment folder.
  Write("Lists/l.txt", "one\r\ntwo\r\n");
  Line(p, 330, {"Lists\\l.txt", "1", "S1", "1"});
  EXPECT_EQ(Text(p, "S1"), "two");
  SetText(p, "S1", "kept");
  Line(p, 330, {"/etc/passwd", "0", "S1", "1"});
  EXPECT_EQ(Text(p, "S1"), "kept");
}

// A file name that substituted tags built (a submitted form's text here):
// the player's text cannot lead out of the folder the script names, and
// no such name reaches a script file, whatever folder the script is in.
TEST_F(EnvActionTest, NamesBuiltFromPlayerTextNeverReachAnotherScript) {
  InstallTextVars();
  InstallParamForms();
  TPlayObject* p = Player();
  const std::string guide = "[@main]\r\n#SAY\r\nHello\r\n";
  Write("Market_Def/Guide-0.txt", guide);
  Write("Market_Def/Shop.lua", "-- script\n");
  auto typed = [&](const std::string& text) {
    auto j = std::make_shared<TNpcParamsJson>();
    j->commonInput = text;
    p->m_NPCParamsJson = j;
  };
  auto line = [&](std::int32_t code, std::vector<std::string> params) {
    TQuestActionInfo a = DispatchLine(code, std::move(params));
    a.iNeedCalc = 1;  // parameter 1 holds a tag
    Run(p, {a});
  };
  const struct {
    const char* folder;  // the NPC's script folder
    const char* text;    // what the player typed
  } cases[] = {
      {"Npc_def", "..\\Market_Def\\Guide-0.txt"},
      {"Npc_def", "../Market_Def/Guide-0.txt"},
      {"Market_Def", "Guide-0.txt"},
      {"Market_Def", "Shop.lua"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.text);
    npc.m_sPath = c.folder;
    typed(c.text);
    line(340, {"<$NPCPARAMS(1)>", "appended"});  // ADDTEXTLIST
    line(346, {"<$NPCPARAMS(1)>"});              // CREATEFILE
    line(350, {"<$NPCPARAMS(1)>"});              // DELTEXT
    EXPECT_EQ(Read("Market_Def/Guide-0.txt"), guide);
    EXPECT_EQ(Read("Market_Def/Shop.lua"), "-- script\n");
  }
  npc.m_sPath = "Npc_def";
  // A list named by the player's text in the script's own folder still works.
  typed("visitors.txt");
  line(340, {"<$NPCPARAMS(1)>", "Hero"});
  EXPECT_NE(Read("Npc_def/visitors.txt").find("Hero"), std::string::npos);
}

TEST_F(EnvActionTest, TextFilesAndFolders) {
  TPlayObject* p = Player();
  // FORCEDIRECTORIES and CREATEFILE; an existing file is left untouched.
  Line(p, 347, {"..\\QuestDiary\\deep\\er"});
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Envir/QuestDiary/deep/er"));
  Write("QuestDiary/keep.txt", "x\r\n");
  Line(p, 346, {"..\\QuestDiary\\keep.txt"});
  EXPECT_EQ(Read("QuestDiary/keep.txt"), "x\r\n");
  // CLEARNAMELIST empties or creates.
  Line(p, 236, {"..\\QuestDiary\\keep.txt"});
  EXPECT_TRUE(Exists("QuestDiary/keep.txt"));
  EXPECT_EQ(Read("QuestDiary/keep.txt"), "");

  struct Case {
    std::string before, line, mode, after;
  };
  for (const Case& c : {Case{"a\r\nb\r\nc\r\n", "1", "0", "a\r\nc\r\n"}, Case{"a\r\nb\r\nc\r\n", "1", "1", "a\r\n\r\nc\r\n"},
                        Case{"only\r\n", "0", "2", ""}, Case{"a\r\nb\r\n", "2", "0", "a\r\nb\r\n"},
                        Case{"a\r\nb\r\n", "-1", "0", "a\r\nb\r\n"}, Case{"a\r\nb\r\n", "0", "7", "a\r\nb\r\n"}}) {
    Write("QuestDiary/d.txt", c.before);
    Line(p, 350, {"..\\QuestDiary\\d.txt", c.line, c.mode});
    EXPECT_EQ(Read("QuestDiary/d.txt"), c.after) << c.line << " mode " << c.mode;
  }
  Write("QuestDiary/d.txt", "a\r\nb\r\nc\r\n");
  Line(p, 350, {"..\\QuestDiary\\d.txt", "0", "2"});
  const std::string left = Read("QuestDiary/d.txt");
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 2);
}

TEST_F(EnvActionTest, EmptyFolderKeepsTheFolderAndFollowsNoLink) {
  TPlayObject* p = Player();
  TempDir outside;
  outside.Write("precious.txt", "p");
  Write("Tmp/a.txt", "a");
  Write("Tmp/sub/b.txt", "b");
  const auto ro = dir / "Envir/Tmp/ro.txt";
  dir.Write("Envir/Tmp/ro.txt", "r");
  ::chmod(ro.c_str(), 0444);
  std::filesystem::create_symlink(outside.path(), dir / "Envir/Tmp/link");
  Line(p, 469, {"Tmp"});
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Envir/Tmp"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "Envir/Tmp"));
  EXPECT_EQ(outside.Read("precious.txt"), "p");
  // ".." anywhere and an empty name are refused with the command word.
  Write("Tmp/z.txt", "z");
  for (const std::string bad : {"..", "Tmp/..", ""}) {
    CaptureLog log;
    Line(p, 469, {bad});
    EXPECT_TRUE(log.Contains("EMPTYFOLDER", TLogChannel::Script)) << bad;
  }
  EXPECT_TRUE(Exists("Tmp/z.txt"));
}

TEST_F(EnvActionTest, IniFilesDirectAndCached) {
  TPlayObject* p = Player();
  Write("QuestDiary/c.ini", "[S]\r\nk=disk\r\nj=1\r\n");
  Line(p, 515, {"..\\QuestDiary\\c.ini", "S", "k", "S1"});
  EXPECT_EQ(Text(p, "S1"), "disk");
  // A missing key stores the empty text over what the variable held.
  Line(p, 515, {"..\\QuestDiary\\c.ini", "S", "none", "S1"});
  EXPECT_EQ(Text(p, "S1"), "");
  // A cached change is seen by a direct read and reaches the disk only
  // when the cache writes it.
  ASSERT_TRUE(ini->WriteCacheConfigFileItem("QuestDiary/c.ini", "S", "k", "cached"));
  Line(p, 519, {"..\\QuestDiary\\c.ini", "S", "k", "S2"});
  EXPECT_EQ(Text(p, "S2"), "cached");
  Line(p, 515, {"..\\QuestDiary\\c.ini", "S", "k", "S3"});
  EXPECT_EQ(Text(p, "S3"), "cached");
  Line(p, 521, {"..\\QuestDiary\\c.ini", "S", "j"});
  EXPECT_NE(Read("QuestDiary/c.ini").find("j=1"), std::string::npos);
  ini->FlushAll();
  EXPECT_EQ(Read("QuestDiary/c.ini").find("j=1"), std::string::npos);
  EXPECT_NE(Read("QuestDiary/c.ini").find("k=cached"), std::string::npos);
  // Direct deletes of a key and a section.
  Write("QuestDiary/d.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  Line(p, 517, {"..\\QuestDiary\\d.ini", "A", "x"});
  Line(p, 516, {"..\\QuestDiary\\d.ini", "B"});
  const std::string d = Read("QuestDiary/d.ini");
  EXPECT_EQ(d.find("x=1"), std::string::npos);
  EXPECT_NE(d.find("y=2"), std::string::npos);
  EXPECT_EQ(d.find("[B]"), std::string::npos);
  // A cached image of a missing file: an empty read, nothing on disk.
  Line(p, 520, {"..\\QuestDiary\\new.ini", "S"});
  Line(p, 519, {"..\\QuestDiary\\new.ini", "S", "k", "S2"});
  EXPECT_EQ(Text(p, "S2"), "");
}

TEST_F(EnvActionTest, LoadVarReadsASystemVariableAndReportsWhatIsMissing) {
  TPlayObject* p = Player();
  struct ClearVars {
    ~ClearVars() { ClearAllSysVarsForTest(); }
  } clear;
  ASSERT_TRUE(DefSysVarList("GOLDPOOL", VInteger, 0));
  Write("QuestDiary/v.ini", "[GLOBAL]\r\nGOLDPOOL=77\r\n");
  Line(p, 75, {"GLOBAL", "goldpool", "..\\QuestDiary\\v.ini"});
  ASSERT_TRUE(GetSysvar("GOLDPOOL"));
  EXPECT_EQ(GetSysvar("GOLDPOOL")->sValue, "77");
  CaptureLog log;
  Line(p, 75, {"GLOBAL", "NOSUCH", "..\\QuestDiary\\v.ini"});
  EXPECT_TRUE(log.Contains("变量NOSUCH不存在，变量类型:GLOBAL", TLogChannel::Script));
  Line(p, 75, {"GLOBAL", "GOLDPOOL", "..\\QuestDiary\\missing.ini"});
  EXPECT_TRUE(log.Contains("LOADVAR", TLogChannel::Script));
}

TEST_F(EnvActionTest, CsvTables) {
  TPlayObject* p = Player();
  Write("QuestDiary/t.csv", "// a comment\r\n\r\nid,name\r\n1,\"Sword, long\"\r\n2,Shield\r\n1,Again\r\n");
  Line(p, 735, {"..\\QuestDiary\\t.csv", "1", "1", "S1"});
  EXPECT_EQ(Text(p, "S1"), "Sword, long");
  Line(p, 735, {"..\\QuestDiary\\t.csv", "9", "0", "S1"});
  EXPECT_EQ(Text(p, "S1"), "");
  Line(p, 737, {"..\\QuestDiary\\t.csv", "0", "S2"});
  EXPECT_EQ(Text(p, "S2"), "4");
  Line(p, 737, {"..\\QuestDiary\\t.csv", "1", "S2"});
  EXPECT_EQ(Text(p, "S2"), "2");
  struct Case {
    std::string value, range, col, dir, want;
  };
  for (const Case& c : {Case{"1", "0~0", "0", "0", "1"}, Case{"1", "0~0", "0", "1", "3"}, Case{"1", "2~3", "0", "0", "3"},
                        Case{"Shield", "0~0", "1", "0", "2"}, Case{"1", "0~0", "0", "2", ""},
                        Case{"1", "0~0", "5", "0", ""}, Case{"shield", "0~0", "1", "0", ""}}) {
    SetText(p, "S3", "old");
    Line(p, 736, {"..\\QuestDiary\\t.csv", c.value, c.range, c.col, c.dir, "S3"});
    EXPECT_EQ(Text(p, "S3"), c.want) << c.value << " " << c.range << " dir " << c.dir;
  }
  struct Bad {
    std::string range, text;
  };
  for (const Bad& b : {Bad{"3~0", "ActionOfGetGJCSV出错:结束行大于起始行"}, Bad{"0~4", "ActionOfGetGJCSV出错:起始行列超出范围"},
                       Bad{"-1~2", "ActionOfGetGJCSV出错:起始行列超出范围"}}) {
    SetText(p, "S3", "old");
    CaptureLog log;
    Line(p, 736, {"..\\QuestDiary\\t.csv", "1", b.range, "0", "0", "S3"});
    EXPECT_TRUE(log.Contains(b.text, TLogChannel::Script)) << b.range;
    EXPECT_EQ(Text(p, "S3"), "old");
  }
  // The table is cached: a later change of the file is not seen.
  Write("QuestDiary/t.csv", "x\r\n");
  Line(p, 737, {"..\\QuestDiary\\t.csv", "0", "S2"});
  EXPECT_EQ(Text(p, "S2"), "4");
  // One base name in two folders gives two tables.
  Write("Other/t.csv", "only\r\n");
  Line(p, 737, {"..\\Other\\t.csv", "0", "S2"});
  EXPECT_EQ(Text(p, "S2"), "1");
  // An empty table; a missing one.
  Write("QuestDiary/e.csv", "");
  Line(p, 737, {"..\\QuestDiary\\e.csv", "0", "S2"});
  EXPECT_EQ(Text(p, "S2"), "0");
  Line(p, 737, {"..\\QuestDiary\\e.csv", "1", "S2"});
  EXPECT_EQ(Text(p, "S2"), "");
  CaptureLog log;
  Line(p, 737, {"..\\QuestDiary\\none.csv", "0", "S2"});
  EXPECT_TRUE(log.Contains("ActionOfGetHLCSV出错:表格不存在", TLogChannel::Script));
}

TEST_F(EnvActionTest, SpreadsheetsFillSystemVariables) {
  struct ClearVars {
    ~ClearVars() { ClearAllSysVarsForTest(); }
  } clear;
  TPlayObject* p = Player();
  Write("QuestDiary/Prices.xls", FixtureFile("Prices.xls"));
  Line(p, 406, {"..\\QuestDiary\\Prices.xls", "0"});  // row 0: nothing
  EXPECT_FALSE(GetSysvar("EXCEL0"));
  Line(p, 406, {"..\\QuestDiary\\Prices.xls", "3"});
  ASSERT_TRUE(GetSysvar("EXCEL0"));
  EXPECT_EQ(GetSysvar("EXCEL0")->sValue, "Shield");
  EXPECT_EQ(GetSysvar("EXCEL1")->sValue, "80");
  EXPECT_EQ(GetSysvar("EXCEL2")->sValue, "rare");
  Line(p, 491, {"..\\QuestDiary\\Prices.xls"});
  ASSERT_TRUE(GetSysvar("PRICES_2_1"));
  EXPECT_EQ(GetSysvar("PRICES_2_1")->sValue, "Sword");
  EXPECT_EQ(GetSysvar("PRICES_2_3")->sValue, "");
  EXPECT_EQ(GetSysvar("PRICES_COLCOUNT")->sValue, "3");
  EXPECT_EQ(GetSysvar("PRICES_ROWCOUNT")->sValue, "3");
}

TEST_F(EnvActionTest, IncFileListSumsTheValuesOfWornItems) {
  Def(7001, "Blade", 5);
  Def(7002, "Helm", 15);
  Def(7003, "LastOne", 19);
  Publish();
  TPlayObject* p = Player();
  Wear(p, 1, 7001);
  Wear(p, 3, 7003);
  Wear(p, 4, 7002);
  Write("QuestDiary/v.txt", "blade\r\n100\r\nHelm\r\n20\r\nLastOne\r\n");
  struct Case {
    std::string list, want;
  };
  for (const Case& c : {Case{"1,4", "120"}, Case{"1", "100"}, Case{"1,3", "100"}, Case{"2,200", "0"}}) {
    Line(p, 559, {c.list, "S1", "..\\QuestDiary\\v.txt"});
    EXPECT_EQ(Text(p, "S1"), c.want) << c.list;
  }
}

}  // namespace
}  // namespace quarn::test
