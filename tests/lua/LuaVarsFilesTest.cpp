// Script variables and files from Lua on real players of the world thread:
// the numbered globals' names and 32-bit boundary, the named saved globals
// and their save flag, player and guild variables, quest flags, the clears
// (the game database's 1048 through a double), text-variable tags, INI
// files on disk and through the cache, CSV tables and the file list of a
// temporary environment folder.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/ScriptFiles.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "items/sheet/KRExcel.h"
#include "items/sheet/XlsSheet.h"
#include "lua/LuaWorldKit.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/VariablesList.h"
#include "script/loaders/LoaderTables.h"
#include "script/textvars/ParamSources.h"
#include "lua/world/LuaRankSource.h"
#include "script/actions/VarActions.h"
#include "script/npc/ScriptFileService.h"
#include "script/npc/ScriptPlayer.h"
#include "script/textvars/TextVars.h"

namespace quarn::test {
namespace {

class LvGuild final : public IScriptGuildVars {
 public:
  explicit LvGuild(std::string name) : m_name(std::move(name)) {}
  std::string GuildName() override { return m_name; }
  // Hands out a copy, so a caller cannot change the stored variable through the result. find is
  // used instead of operator[] because a mere read must not create the name.
  std::optional<TVarInfo> Getvar(std::string_view n) override {
    auto it = vars.find(std::string(n));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  void SetVarValue(std::string_view n, std::string_view v) override { SetSaveVar(n, v, true); }
  IScriptKeyValueStore* ScripKeyValue() override { return &kv; }
  // bUse tells a variable already defined from the entry that operator[] has just made. A second
  // definition returns false and leaves the type and value as they were.
  bool DefSysVarList(std::string_view n, TVarType t) override {
    TVarInfo& v = vars[std::string(n)];
    if (v.bUse) return false;
    v.sName = std::string(n);
    v.btType = static_cast<std::uint8_t>(t);
    v.sValue = t == VInteger ? "0" : "";
    v.bUse = true;
    return true;
  }
  // Creates the entry when the name is unknown, but sets neither sName nor btType. Callers that
  // need a typed variable run DefSysVarList first, and a write to an undefined name has to be
  // stopped by the caller.
  void SetSaveVar(std::string_view n, std::string_view value, bool boSave) override {
    TVarInfo& v = vars[std::string(n)];
    v.sValue = std::string(value);
    v.bUse = true;
    if (boSave) ++saves;
  }
  // Definitions survive a clear: integers go back to "0" and the rest to empty text. A clear that
  // saves counts as one save, however many variables it touched.
  void ClearSysVar(bool boSave) override {
    for (auto& [k, v] : vars) v.sValue = v.btType == VInteger ? "0" : "";
    if (boSave) ++saves;
  }
  std::map<std::string, TVarInfo> vars;
  TScriptKeyValueStore kv;
  // Counts the writes and clears that asked to be saved; defining a variable adds nothing.
  int saves = 0;

 private:
  std::string m_name;
};

// Turns each posted save into a line such as "0:MOTTO=hi", mode first. The record passed in is
// owned by the call and freed when it returns, so the text is copied out.
class LvSaver final : public ISysVarSaver {
 public:
  void PostUpdateVar(int mode, std::unique_ptr<TVarInfo> info) override {
    posts.push_back(std::to_string(mode) + ":" + info->sName + "=" + info->sValue);
  }
  std::vector<std::string> posts;
};

// Runs scripts against a temporary environment folder and two guilds. Much of what SetUp installs
// is process-wide and points back into this object, so whatever is added there needs its
// counterpart in TearDown.
class LuaVarsFiles : public LuaWorldTest {
 protected:
  void SetUp() override {
    LuaWorldTest::SetUp();
    // Cleared here as well as in TearDown, so values left behind by a test outside this fixture
    // cannot reach these checks.
    ClearAllSysVarsForTest();
    SetSysVarSaver(&saver);
    envir = kit.Envir();
    g_DataConfig.Modify([this](TGameConfig& c) { c.sEnvirDir = envir; });
    std::filesystem::create_directories(envir);
    // INI and spreadsheet names in the scripts start from this folder: 'q.ini' is Market_Def/q.ini
    // under the environment folder. CSV names start from the environment folder itself.
    npc->m_sPath = "Market_Def";
    ini = std::make_unique<TIniFileItemConfig>(envir);
    // The global is a plain pointer and ini keeps ownership, so TearDown sets the global to null
    // before it resets ini.
    IniFileItem = ini.get();
    SetScriptFileStore(std::make_shared<TScriptFileStore>(envir));
    TVarGuildLink link;
    // Ann is the one player with a guild. Bob gets null, which the scripts see as nil for his
    // guild variables and as rank 0 in the guild ranking.
    link.OfPlayer = [this](IScriptPlayer* p) -> IScriptGuildVars* {
      return p && p->Name() == "Ann" ? &red : nullptr;
    };
    // Ignores ASCII case, so 'red' finds Red; an unknown name gives null.
    link.FindByName = [this](const std::string& n) -> IScriptGuildVars* {
      if (SameTextAscii(n, "Red")) return &red;
      if (SameTextAscii(n, "Blue")) return &blue;
      return nullptr;
    };
    link.All = [this](std::vector<IScriptGuildVars*>& out) { out = {&red, &blue}; };
    SetVarGuildLink(std::move(link));
    TVarDbLink db;
    // Records each database clear as "kind:name" in call order, so a test sees both how many calls
    // were made and the spelling passed on.
    db.ClearVar = [this](int kind, const std::string& name) { cleared.push_back(std::to_string(kind) + ":" + name); };
    SetVarDbLink(std::move(db));
  }
  // The links hold lambdas that capture this fixture, and the INI global points at a member. They
  // are taken down while those members still exist, and the base class, which owns the Lua state,
  // goes last.
  void TearDown() override {
    SetVarDbLink({});
    SetVarGuildLink({});
    SetScriptFileStore(nullptr);
    IniFileItem = nullptr;
    ini.reset();
    SetSysVarSaver(nullptr);
    ClearAllSysVarsForTest();
    GlobalValues().Clear();
    // The configuration outlives the test, so it must not keep the path of this test's temporary
    // folder.
    g_DataConfig.Modify([](TGameConfig& c) { c.sEnvirDir = ".\\Envir\\"; });
    LuaWorldTest::TearDown();
  }
  // The value of one Lua expression, through tostring.
  std::string Eval(const std::string& expr) {
    // The inner parentheses cut the expression to exactly one value. A function that returns
    // nothing then reads as "nil"; without them tostring would be called with no argument and
    // raise an error.
    Run("r = tostring((" + expr + "))");
    return Global("r");
  }
  // Writes in binary mode so that line ends reach the disk as given. An existing file is replaced
  // whole, which the CSV reload test relies on.
  void Put(const std::string& rel, const std::string& text) {
    const std::filesystem::path p = std::filesystem::path(envir) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  std::string envir;
  LvSaver saver;
  std::unique_ptr<TIniFileItemConfig> ini;
  LvGuild red{"Red"}, blue{"Blue"};
  std::vector<std::string> cleared;
};

TEST_F(LuaVarsFiles, NumberedGlobalsByNameAtThe32BitBoundary) {
  // A name is a letter and a number, and numbers above the first block of a letter land in a
  // second one. 'P1' and 'nothing' are written too, to show that a name outside the scheme does
  // not stop the chunk.
  Run("setsysvar('G5', 11) setsysvar('G105', 12) setsysvar('I7', 13) setsysvar('A5', 'five')"
      " setsysvar('A105', 'a105') setsysvar('G1', 4294967297) setsysvar('G2', -1) setsysvar('P1', 9)"
      " setsysvar('nothing', 9)");
  // The slots follow from the name: G5 is 100 + 5 = 105, while G105 lies in the later block at
  // 1500 + 105 = 1605. In the same way I7 is 407, A5 is 705 and A105 is 1900 + 105 = 2005.
  EXPECT_EQ(GetGlobalValByNo(105), 11);
  EXPECT_EQ(GetGlobalValByNo(1605), 12);
  EXPECT_EQ(GetGlobalValByNo(407), 13);
  EXPECT_EQ(GetGlobalAValByNo(705), "five");
  EXPECT_EQ(GetGlobalAValByNo(2005), "a105");
  EXPECT_EQ(GetGlobalValByNo(101), 1);   // 2^32 + 1 keeps its low 32 bits
  EXPECT_EQ(GetGlobalValByNo(102), -1);  // stored sign-extended
  // Written past Lua with more than 32 bits, to show that the read cuts as well: getsysvar('G3')
  // gives 5.
  SetGlobalValByNo(103, (std::int64_t{1} << 32) + 5);
  // A leading zero is accepted, so G05 and G5 are one variable. P1 reads nil although the chunk
  // above assigned it 9.
  const std::pair<const char*, const char*> reads[] = {
      {"getsysvar('G05')", "11"}, {"getsysvar('G5')", "11"}, {"getsysvar('G105')", "12"},
      {"getsysvar('G3')", "5"},   {"getsysvar('A5')", "five"}, {"getsysvar('P1')", "nil"},
      {"getsysvar('zz')", "nil"}, {"getsysvar('I7')", "13"},
  };
  for (const auto& [expr, want] : reads) EXPECT_EQ(Eval(expr), want) << expr;
}

TEST_F(LuaVarsFiles, NamedGlobalsDefineWriteSaveAndClear) {
  // The type word is matched without regard to case. Gold then reads "0", the starting value of an
  // integer, which shows that the odd spelling was understood.
  Run("inisysvar('iNtEgEr', 'Gold') inisysvar('string', 'Motto')");
  EXPECT_EQ(Eval("getsysvarex('Gold')"), "0");
  EXPECT_EQ(Eval("getsysvarex('missing')"), "nil");
  // The three writes differ in the last argument and in the name: gold passes 2 and is stored
  // without a save, Motto passes 1 and is saved, and 'missing' was not defined, so nothing is
  // created for it.
  Run("setsysvarex('gold', 4294967297, 2) setsysvarex('Motto', 'hi', 1) setsysvarex('missing', 1, 1)");
  // Integers are kept whole as text; the read gives a 32-bit number (0 when
  // it is not one), the save flag saves only when it is 1.
  EXPECT_EQ(GetSysvar("GOLD")->sValue, "4294967297");
  // The numbered globals cut this same value to 1. Here the stored text is converted as a whole
  // and does not fit 32 bits, so the result is 0.
  EXPECT_EQ(Eval("getsysvarex('GOLD')"), "0");
  EXPECT_EQ(Eval("getsysvarex('Motto')"), "hi");
  // A comparison of the whole list: it also shows that the two definitions and the write to gold
  // posted no save.
  EXPECT_EQ(saver.posts, (std::vector<std::string>{"0:MOTTO=hi"}));
  EXPECT_FALSE(GetSysvar("MISSING"));

  // Sixty names: only the first 51 are cleared.
  std::string names;
  for (int i = 0; i < 60; ++i) {
    DefSysVarList("V" + std::to_string(i), VString, 0);
    SaveSysVarList("V" + std::to_string(i), "x", false);
    names += (i ? "|" : "") + std::string("V") + std::to_string(i);
  }
  // Drops whatever the preparation posted, so the size checked below counts the clear alone.
  saver.posts.clear();
  Run("clearglobalcustvar('" + names + "')");
  // V50 is the 51st name because counting starts at V0. The limit falls between V50 and V51, and
  // each cleared name is saved, which makes 51 posts.
  EXPECT_EQ(GetSysvar("V50")->sValue, "");
  EXPECT_EQ(GetSysvar("V51")->sValue, "x");
  EXPECT_EQ(saver.posts.size(), 51u);
}

TEST_F(LuaVarsFiles, PlayerAndGuildVariables) {
  // One call can define several variables, separated by '|'. The type and scope words are accepted
  // in mixed case. Bob has no guild, so his last definition has nowhere to go.
  Run("iniplayvar(ann, 'INTEGER', 'human', 'Kills|Wins') iniplayvar(ann, 'String', 'HUMAN', 'Note')"
      " iniplayvar(ann, 'integer', 'GUILD', 'Fame') iniplayvar(bob, 'integer', 'GUILD', 'Fame')");
  EXPECT_EQ(Eval("getplayvar(ann, 'HUMAN', 'Kills')"), "0");
  EXPECT_EQ(Eval("getplayvar(ann, 'Wins')"), "0");  // the two-argument form
  EXPECT_EQ(Eval("getplayvar(ann, 'GUILD', 'Fame')"), "0");
  EXPECT_EQ(Eval("getplayvar(bob, 'GUILD', 'Fame')"), "nil");  // no guild
  // A definition belongs to the player it was made for: Ann's Kills does not exist for Bob.
  EXPECT_EQ(Eval("getplayvar(bob, 'HUMAN', 'Kills')"), "nil");
  // The last argument is the save flag. 'Never' and 'Other' are names that nobody defined, one for
  // each scope.
  Run("setplayvar(ann, 'HUMAN', 'Kills', 4294967297, 0) setplayvar(ann, 'HUMAN', 'Note', 'n1', 0)"
      " setplayvar(ann, 'HUMAN', 'Never', 5, 1) setplayvar(ann, 'GUILD', 'Fame', 9, 1)"
      " setplayvar(ann, 'GUILD', 'Other', 9, 1)");
  EXPECT_EQ(Eval("getplayvar(ann, 'HUMAN', 'Kills')"), "1");  // cut to 32 bits
  EXPECT_EQ(Eval("getplayvar(ann, 'HUMAN', 'Note')"), "n1");
  EXPECT_EQ(Eval("getplayvar(ann, 'HUMAN', 'Never')"), "nil");  // never defined: unchanged
  EXPECT_EQ(red.vars.at("FAME").sValue, "9");
  // One save, from Fame. Defining it did not count, and the refused write to Other did not get as
  // far as a save.
  EXPECT_EQ(red.saves, 1);
  // SetSaveVar in LvGuild would have created OTHER, so its absence shows that the host looks a
  // guild variable up before writing it.
  EXPECT_FALSE(red.Getvar("OTHER"));

  // The clears: the guilds by name or all; the player's own variables;
  // without a live player the database clears each name (1048), "*" nothing.
  red.vars["FAME"].sValue = "9";
  // Each list holds one unknown entry, 'nosuch' and 'x'. They are passed over and the rest is
  // still cleared.
  Run("clearguildcustvar('red|nosuch', 'FAME|x')");
  // Empty text, not "0": clearing by name does not go through LvGuild::ClearSysVar, which would
  // have put "0" into this integer.
  EXPECT_EQ(red.vars.at("FAME").sValue, "");
  Run("clearhumcustvar(ann, 'Kills')");
  EXPECT_EQ(Eval("getplayvar(ann, 'Kills')"), "0");
  EXPECT_EQ(Eval("getplayvar(ann, 'Note')"), "n1");
  // '77-77' is an ident that matches no player; the tests here use it for the case of a missing
  // player.
  Run("clearhumcustvar('77-77', '*')");
  EXPECT_TRUE(cleared.empty());
  Run("clearhumcustvar('77-77', 'Kills|Wins')");
  // One call for each name, in list order and spelled as the script wrote it. The player and guild
  // variables, by contrast, are looked up without regard to case.
  EXPECT_EQ(cleared, (std::vector<std::string>{"1:Kills", "1:Wins"}));
}

TEST_F(LuaVarsFiles, QuestFlagsAndTags) {
  InitVariablesList();
  InstallTextVars();
  // Flags run from 1 to 1024, so 0 and 1025 are the first numbers outside on each side. The 7 is
  // stored as a plain "set" and reads back as 1.
  Run("setflagstatus(ann, 5, 7) setflagstatus(ann, 0, 1) setflagstatus(ann, 1025, 1)");
  // Three different answers for "no": 0 is a flag that is not set, -1 a number out of range, nil a
  // player who is not there. getconst has no nil and gives "0" for an empty tag or a missing
  // player.
  const std::pair<const char*, const char*> rows[] = {
      {"getflagstatus(ann, 5)", "1"},     {"getflagstatus(ann, 6)", "0"},
      {"getflagstatus(ann, 1024)", "0"},  {"getflagstatus(ann, 1025)", "-1"},
      {"getflagstatus(ann, 0)", "-1"},    {"getflagstatus('77-77', 5)", "nil"},
      {"getconst(ann, '')", "0"},         {"getconst('77-77', '$USERNAME')", "0"},
      {"getconst(ann, '$USERNAME')", "Ann"}, {"getconst(ann, '<$USERNAME>')", "Ann"},
  };
  for (const auto& [expr, want] : rows) EXPECT_EQ(Eval(expr), want) << expr;
  Run("setflagstatus(ann, 5, 0)");
  EXPECT_EQ(Eval("getflagstatus(ann, 5)"), "0");
}

// A symbolic link placed under the environment folder leads the host's file
// functions nowhere outside it: INI files (on disk and through the cache)
// and include see nothing there.
TEST_F(LuaVarsFiles, FileFunctionsDoNotFollowLinksOutOfTheFolder) {
  const std::filesystem::path outside = kit.dir.path() / "outside";  // beside the environment folder
  std::filesystem::create_directories(outside);
  // The value is a marker that exists only outside the environment folder, so finding it in a
  // result means that the link was followed.
  std::ofstream(outside / "q.ini") << "[S]\nk=leaked\n";
  std::ofstream(outside / "x.lua") << "leaked = 'include'\n";
  // Written only to bring Market_Def into being; a link cannot be created in a folder that does
  // not exist.
  Put("Market_Def/placeholder.txt", "");
  // The link is placed twice, in the NPC's own folder and in the environment folder, so 'out/...'
  // meets one from whichever of the two a function starts.
  std::filesystem::create_directory_symlink(outside, std::filesystem::path(envir) / "Market_Def" / "out");
  std::filesystem::create_directory_symlink(outside, std::filesystem::path(envir) / "out");
  for (const char* expr : {"readini('out/q.ini', 'S', 'k')", "readinibycache('out/q.ini', 'S', 'k')",
                           "tostring(select('#', include('out/x.lua'))) .. tostring(leaked)"}) {
    SCOPED_TRACE(expr);
    EXPECT_EQ(Eval(expr).find("leaked"), std::string::npos) << Eval(expr);
  }
}

TEST_F(LuaVarsFiles, IniFilesOnDiskAndThroughTheCache) {
  Put("Market_Def/q.ini", "[S]\nk=disk\n");
  // A missing key and a missing file both read as empty text, not nil. Section and key names
  // ignore case in the cached read. Deleting what is not there is reported differently: false from
  // the disk function, true from the cached one.
  const std::pair<const char*, const char*> rows[] = {
      {"readini('q.ini', 'S', 'k')", "disk"},
      {"readini('q.ini', 'S', 'none')", ""},
      {"readini('missing.ini', 'S', 'k')", ""},
      {"deliniitem('q.ini', 'NoSection', 'k')", "false"},
      {"readinibycache('q.ini', 's', 'K')", "disk"},
      {"delinisectionbycache('q.ini', 'NoSection')", "true"},
  };
  for (const auto& [expr, want] : rows) EXPECT_EQ(Eval(expr), want) << expr;
  // new/n.ini does not exist yet, nor does its folder: a cached write can start a file from
  // nothing, and the cached read below sees it at once.
  Run("writeinibycache('q.ini', 'S', 'k', 'cached') writeinibycache('new/n.ini', 'A', 'b', 'c')");
  EXPECT_EQ(Eval("readinibycache('q.ini', 'S', 'k')"), "cached");
  EXPECT_EQ(Eval("readinibycache('new/n.ini', 'A', 'b')"), "c");
  // Texts that would change the file's layout are refused.
  Run("writeini('q.ini', 'S]x', 'k2', 'v') writeini('q.ini', 'S', 'k3', 'a\\nb')");
  EXPECT_EQ(Eval("readini('q.ini', 'S', 'k3')"), "");
  // Names that leave the environment folder are refused with the error line.
  Run("writeini('..\\\\..\\\\x.ini', 'S', 'k', 'v')");
  EXPECT_TRUE(LogHas("Lua Err:"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(envir).parent_path().parent_path() / "x.ini"));
  // Stopping the cache puts its waiting changes on disk, which is why the file can be opened right
  // after. From here on the test uses only the functions that work on the disk.
  ini->Stop();
  std::ifstream f(std::filesystem::path(envir) / "Market_Def/new/n.ini");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("b=c"), std::string::npos) << text;
  Run("writeini('q.ini', 'S', 'k4', 'v4')");
  EXPECT_EQ(Eval("readini('q.ini', 'S', 'k4')"), "v4");
  // True this time because the item was there; the missing section above gave false.
  EXPECT_EQ(Eval("deliniitem('q.ini', 'S', 'k4')"), "true");
  EXPECT_EQ(Eval("delinisection('q.ini', 'S')"), "true");
  EXPECT_EQ(Eval("readini('q.ini', 'S', 'k')"), "");
}

TEST_F(LuaVarsFiles, CsvTables) {
  // The note line is not counted, so row 0 is the heading and the table has 4 rows and 2 columns.
  // Rows and columns are counted from 0: row 2, column 1 is b.
  Put("t/x.csv", "// note\nid,name\n1,a\n2,b\n3,a\n");
  Put("a/y.csv", "one\n");
  Put("b/y.csv", "two\n");
  // Numbers may be given as text. A row past the end gives empty text, a negative or unreadable
  // index false. In getgjcsv '0~0' spans the whole table, the next argument is the column searched
  // and the last one says which match is wanted: 'a' stands in rows 1 and 3, so 0 gives 1, 1 gives
  // 3 and 2 gives nothing.
  const std::pair<const char*, const char*> rows[] = {
      {"newdqcsv('t/x.csv', 0, 0)", "id"},
      {"newdqcsv('t/x.csv', '2', '1')", "b"},
      {"newdqcsv('t/x.csv', 9, 0)", ""},
      {"newdqcsv('t/x.csv', -1, 0)", "false"},
      {"newdqcsv('t/x.csv', 0, 'zz')", "false"},
      {"newdqcsv('t/none.csv', 0, 0)", "false"},
      {"gethlcsv('t/x.csv', 0)", "4"},
      {"gethlcsv('t/x.csv', 1)", "2"},
      {"gethlcsv('t/x.csv', 5)", ""},
      {"getgjcsv('t/x.csv', 'a', '0~0', 1, 0)", "1"},
      {"getgjcsv('t/x.csv', 'a', '0~0', 1, 1)", "3"},
      {"getgjcsv('t/x.csv', 'a', '2~3', 1, 0)", "3"},
      {"getgjcsv('t/x.csv', 'a', '2~0', 1, 0)", "false"},
      {"getgjcsv('t/x.csv', 'a', '0~9', 1, 0)", "false"},
      {"getgjcsv('t/x.csv', 'q', '0~0', 1, 0)", ""},
      {"getgjcsv('t/x.csv', 'a', '0~0', 1, 2)", ""},
      {"newdqcsv('a/y.csv', 0, 0)", "one"},
      {"newdqcsv('b/y.csv', 0, 0)", "two"},  // another folder, another table
      {"getcsvbyhl('X', 1, 2)", "b"},        // loaded on the fly: published under its key
      {"getcsvbyhl('Y', 0, 0)", "two"},      // the last of one key's files
  };
  for (const auto& [expr, want] : rows) EXPECT_EQ(Eval(expr), want) << expr;
  Run("newreadcsv('t/x.csv')");
  EXPECT_EQ(Eval("getcsvbyhl('X', 1, 2)"), "b");
  // The key is the file name in upper case without folder and ending, and it is compared exactly,
  // so 'x' finds nothing.
  EXPECT_EQ(Eval("getcsvbyhl('x', 1, 2)"), "");
  // A reload through newreadcsv is what the cell reads see next.
  Put("t/x.csv", "id,name\n1,z\n");
  Run("newreadcsv('t/x.csv')");
  EXPECT_EQ(Eval("newdqcsv('t/x.csv', 1, 1)"), "z");
  // A name that climbs out of the folder gets the same false as a file that does not exist.
  EXPECT_EQ(Eval("newdqcsv('..\\\\..\\\\x.csv', 0, 0)"), "false");
}

TEST_F(LuaVarsFiles, TheEnvironmentFileListSkipsHiddenEntriesAndLinks) {
  Put("a.txt", "");
  Put("sub/b.txt", "");
  // Both forms of hiding are covered: a visible file in a hidden folder here, a hidden file in a
  // visible folder on the next line.
  Put(".hidden/c.txt", "");
  Put("sub/.d.txt", "");
  const std::filesystem::path outside = std::filesystem::path(envir).parent_path().parent_path() / "outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "s";
  std::filesystem::create_directory_symlink(outside, std::filesystem::path(envir) / "link");
  Run("local t = getenvirfilelist() r = table.concat(t, ',')");
  // Names are relative to the environment folder and use a backslash, whatever the separator of
  // the platform.
  EXPECT_EQ(Global("r"), "a.txt,sub\\b.txt");
}

// The number after the variable's name picks the source: 0 the database, 1 the players online, 2
// the guilds. An order of 1 puts the highest first, 0 the lowest, and a limit of 0 means no limit.
// sorthumvar returns names and values in turn; humvarrank counts from 1 and gives 0 for no place.
TEST_F(LuaVarsFiles, RankingsBySourceOrderAndLimit) {
  // The list is empty until a test fills it; without this line the online ranking would have
  // nobody in it.
  online = {ann, bob, cid};
  Run("iniplayvar(ann, 'Integer', 'HUMAN', 'Kills') iniplayvar(bob, 'Integer', 'HUMAN', 'Kills')"
      " setplayvar(ann, 'HUMAN', 'Kills', 5, 0) setplayvar(bob, 'HUMAN', 'Kills', 9, 0)");
  // Cid has no such variable: it takes part with 0.
  const std::pair<const char*, const char*> online_[] = {
      {"table.concat(sorthumvar('kills', 1, 1, 0), ',')", "Bob,9,Ann,5,Cid,0"},
      {"table.concat(sorthumvar('Kills', 1, 0, 0), ',')", "Cid,0,Ann,5,Bob,9"},
      {"table.concat(sorthumvar('Kills', 1, 1, 2), ',')", "Bob,9,Ann,5"},
      {"humvarrank(ann, 'Kills', 1, 1)", "2"},
      {"humvarrank(ann, 'Kills', 1, 0)", "2"},
      {"humvarrank(bob, 'Kills', 1, 0)", "3"},
      {"humvarrank(ann, 'Kills', 7, 1)", "0"},
      {"sorthumvar('Kills', 7, 1, 0)", "nil"},
  };
  for (const auto& [expr, want] : online_) EXPECT_EQ(Eval(expr), want) << expr;

  // The guilds that have the variable; Ann is in Red, Bob in none.
  red.DefSysVarList("FAME", VInteger);
  // Blue is not given the variable and is left out of the guild list, unlike Cid, who takes part
  // in the player list with 0.
  red.SetSaveVar("FAME", "3", false);
  // A guild ranking looks up the player's guild, so Ann holds Red's place. A variable no guild has
  // gives an empty table, while an unknown source gave nil.
  const std::pair<const char*, const char*> guilds[] = {
      {"table.concat(sorthumvar('Fame', 2, 1, 0), ',')", "Red,3"},
      {"#sorthumvar('None', 2, 1, 0)", "0"},
      {"humvarrank(ann, 'Fame', 2, 1)", "1"},
      {"humvarrank(bob, 'Fame', 2, 1)", "0"},
  };
  for (const auto& [expr, want] : guilds) EXPECT_EQ(Eval(expr), want) << expr;

  // The database's list comes in order; limits 0 and 3 of five.
  TVarDbLink db;
  // The name arrives in upper case although the script wrote 'Kills'. Returning false stands for a
  // variable that the database does not know, which the script sees as nil.
  db.Ranked = [](const std::string& n, bool desc, std::vector<std::pair<std::string, std::string>>& rows) {
    if (n != "KILLS") return false;
    rows = {{"E", "50"}, {"D", "40"}, {"Bob", "30"}, {"B", "20"}, {"A", "10"}};
    // The link hands over all five rows and the host applies the limit: 3 leaves E, D and Bob, and
    // 0 gives 5 names and 5 values, so 10 entries. An order of 2 comes out lowest first, like 0.
    if (!desc) std::reverse(rows.begin(), rows.end());
    return true;
  };
  SetVarDbLink(std::move(db));
  const std::pair<const char*, const char*> dbRows[] = {
      {"#sorthumvar('Kills', 0, 1, 0)", "10"},
      {"table.concat(sorthumvar('Kills', 0, 1, 3), ',')", "E,50,D,40,Bob,30"},
      {"table.concat(sorthumvar('Kills', 0, 2, 1), ',')", "A,10"},
      {"humvarrank(bob, 'Kills', 0, 1)", "3"},
      {"humvarrank(ann, 'Kills', 0, 1)", "0"},
      {"sorthumvar('Other', 0, 1, 0)", "nil"},
  };
  for (const auto& [expr, want] : dbRows) EXPECT_EQ(Eval(expr), want) << expr;
}

TEST_F(LuaVarsFiles, PreparedRankingsAndTheRebuildRequest) {
  // Only ranking 1 is configured. That separates empty text for a list without data from nil for a
  // list that does not exist.
  LoaderTables().SortConfig.Swap(std::make_shared<const TSortConfigList>(TSortConfigList{{1, 3, 2, ""}}));
  PublishSortRanks(MakeSortRankSnapshot(
      {{1, R"([{"Name":"Zed","Level":9,"ReLevel":0,"GuildName":""},{"Name":"Ann","Level":8,"ReLevel":0,"GuildName":""}])"}}));
  // The order is the position in the published list, counted from 1, so Ann after Zed is 2.
  // Unknown names and lists give 0, and the type row shows that it can be a string.
  const std::pair<const char*, const char*> rows[] = {
      {"getsortdata(1)", ""},  // configured, not built yet
      {"getsortdata(9)", "nil"},
      {"getrankorder(ann, 1, 'Ann', 'x')", "2"},
      {"getrankorder(ann, 1, 'Nobody', 'x')", "0"},
      {"getrankorder(ann, 1, '', 'x')", "0"},
      {"getrankorder(ann, -3, 'Ann', 'x')", "0"},
      {"type(getrankorder(ann, -3, 'Ann', 'x'))", "string"},
      {"getrankorder(ann, 9, 'Ann', 'x')", "0"},
      {"getrankorder('77-77', 1, 'Ann', 'x')", "nil"},
  };
  for (const auto& [expr, want] : rows) EXPECT_EQ(Eval(expr), want) << expr;
  SetLuaSortData([](std::int32_t id) -> std::optional<std::string> {
    if (id == 1) return std::string("[1]");
    return std::nullopt;
  });
  EXPECT_EQ(Eval("getsortdata(1)"), "[1]");
  // Set to 0 first, so the 1 found below can only come from refreshrank, which leaves a request
  // instead of rebuilding the list itself.
  g_DataConfig->Runtime().iSortNow = 0;
  Run("refreshrank()");
  EXPECT_EQ(g_DataConfig->Runtime().iSortNow.load(), 1);
  g_DataConfig->Runtime().iSortNow = 0;
  // These three settings are process-wide and the TearDown of this fixture does not touch them, so
  // the test drops them itself.
  SetLuaSortData(nullptr);
  PublishSortRanks(nullptr);
  LoaderTables().SortConfig.Swap(nullptr);
}

// A sheet written with python3-xlwt (or the server's own writer) whose last used cell is row 9, column 3.
TEST_F(LuaVarsFiles, TheFirstSheetOfASpreadsheet) {
  const std::filesystem::path xls = std::filesystem::path(envir) / "Market_Def" / "t.xls";
  std::filesystem::create_directories(xls.parent_path());
  const std::filesystem::path py = std::filesystem::path(envir).parent_path() / "mk.py";
  // The second sheet reaches row 20. If it were read as well, the row count below would be 21
  // instead of 10.
  std::ofstream(py) << "import xlwt\nb = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('Sheet1')\n"
                       "s.write(0, 0, 'head')\ns.write(2, 1, 12)\ns.write(9, 3, 'last')\n"
                       "b.add_sheet('Other').write(20, 20, 'x')\nb.save('" + xls.string() + "')\n";
  if (std::system(("python3 " + py.string() + " >/dev/null 2>&1").c_str()) != 0) {
    // Without python3-xlwt: the server's own BIFF8 writer makes the file.
    TKRExcel book;
    book.Filename = xls.string();
    // The cell calls here take the column first and then the row, the reverse of the script above:
    // SetAsInteger(1, 2, 12) fills the same cell as s.write(2, 1, 12).
    TXlsSheet& s = book.Sheets(0);
    s.SetAsString(0, 0, "head");
    s.SetAsInteger(1, 2, 12);
    s.SetAsString(3, 9, "last");
    book.AddSheet("Other").SetAsString(20, 20, "x");
    ASSERT_EQ(book.Save(), 1);
  }
  // The last used cell (9, 3) gives a full block of 10 rows and 4 columns. Cells without content
  // hold empty text; if t[5][2] were nil, joining it would raise an error.
  Run("local t = readexcel('t.xls') local n, m = 0, 0"
      " for r = 0, 20 do if t[r] then n = n + 1 end end"
      " for c = 0, 20 do if t[9][c] then m = m + 1 end end"
      " r = n .. ',' .. m .. ',' .. t[0][0] .. ',' .. t[2][1] .. ',' .. t[9][3] .. ',[' .. t[5][2] .. ']'");
  EXPECT_EQ(Global("r"), "10,4,head,12,last,[]");
  EXPECT_EQ(Eval("readexcel('none.xls')"), "nil");
  EXPECT_EQ(Eval("readexcel('..\\\\..\\\\t.xls')"), "nil");
}

}  // namespace
}  // namespace quarn::test
