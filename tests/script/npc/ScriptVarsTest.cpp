// Script variables by name: numbers and kinds, the readers, the result
// writer, MOV/MOVEX and the operands of the comparison conditions.
#include <gtest/gtest.h>

#include "foundation/globals/PlayerVarTemp.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptVars.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

TEST(ScriptVars, NamesGiveNumberAndKind) {
  NpcTestPlayer p;
  struct Case {
    const char* name;
    int kind;  // GetValNameValue: 1 integer, 0 text, -1 none
  };
  // The rows sit on the edges of each letter's range: P ends at 99, G at 499, U and T at 254. A
  // leading zero changes the answer: G050 names nothing although G0 and G99 do, and A099 is an
  // integer while A0 and A100 are texts.
  const Case cases[] = {
      {"P0", 1},    {"p99", 1},   {"P100", -1}, {"G0", 1},     {"G99", 1},   {"G050", -1}, {"G100", 1},
      {"G499", 1},  {"G500", -1}, {"D5", 1},    {"M5", 1},     {"I5", 1},    {"N99", 1},   {"N$GOLD", 1},
      {"S0", 0},    {"S99", 0},   {"S$NAME", 0}, {"A0", 0},    {"A099", 1},  {"A100", 0},  {"A499", 0},
      {"U254", 1},  {"U255", -1}, {"T0", 0},     {"T254", 0},  {"T255", -1}, {"B99", 1},   {"J499", 1},
      {"Z499", 0},  {"Z500", -1}, {"X1", -1},    {"P", -1},    {"", -1},     {"PX", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s;
    std::int64_t n = 0;
    // 99 is none of the three kinds, so the check below proves that the call wrote the kind, also
    // when it returned false.
    int kind = 99;
    EXPECT_EQ(GetValNameValue(&p, c.name, s, n, kind), c.kind >= 0);
    EXPECT_EQ(kind, c.kind);
    if (c.kind < 0) {
      EXPECT_EQ(n, -1);
    }
  }
}

TEST(ScriptVars, ReadersAndTheResultWriter) {
  NpcTestPlayer p;
  // S variables start at text number 600, so S5 is 605 here and S01 is read back from 601 below.
  p.vars.SetStringVal(605, "12", {});
  std::int64_t v = 0;
  EXPECT_TRUE(GetValValue(&p, "S5", v));
  EXPECT_EQ(v, 12);
  // A text that is no number still counts as read: the result is true with -1. An unknown name
  // such as G050 gives false with 0, so the return value tells the two apart.
  p.vars.SetStringVal(605, "abc", {});
  EXPECT_TRUE(GetValValue(&p, "S5", v));
  EXPECT_EQ(v, -1);
  EXPECT_FALSE(GetValValue(&p, "G050", v));
  EXPECT_EQ(v, 0);
  // G variables start at global number 100, which makes G5 number 105.
  SetGlobalValByNo(105, 33);
  EXPECT_TRUE(GetValValue(&p, "G5", v));
  EXPECT_EQ(v, 33);

  // The 32-bit reader keeps the low bits; a reader of the other kind leaves its output.
  p.vars.SetVar(1, 0x100000005LL, {});
  // The stored value is 2^32 + 5, whose low 32 bits are 5. The -7 is a marker that shows whether a
  // reader wrote its output.
  std::int32_t n32 = -7;
  EXPECT_TRUE(ConditionOfGetValValue(&p, "P1", n32));
  EXPECT_EQ(n32, 5);
  std::string text = "kept";
  EXPECT_FALSE(ConditionOfGetValValue(&p, "P1", text));
  EXPECT_EQ(text, "kept");
  std::int64_t n64 = -7;
  EXPECT_FALSE(ConditionOfGetValValue(&p, "S5", n64));
  EXPECT_EQ(n64, -7);
  EXPECT_TRUE(ConditionOfGetValValue(&p, "S5", text));
  EXPECT_EQ(text, "abc");

  // The writer gets both a number and a text, and the variable's kind picks one: P01 takes 9, S01
  // takes "nine". P00 and G01 must stay untouched.
  SetScriptVarRet(&p, "P00", 9, "nine");
  SetScriptVarRet(&p, "P01", 9, "nine");
  SetScriptVarRet(&p, "S01", 9, "nine");
  // Globals belong to no player and can hold a value from another test, so 101 is zeroed before
  // the writer is tried on it.
  SetGlobalValByNo(101, 0);
  SetScriptVarRet(&p, "G01", 9, "nine");
  SetScriptVarRet(&p, "N$KILLS", 4, "four");
  EXPECT_EQ(p.vars.GetVar(0, {}), 0);
  EXPECT_EQ(p.vars.GetVar(1, {}), 9);
  EXPECT_EQ(p.vars.GetStringVal(601, {}), "nine");
  EXPECT_EQ(GetGlobalValByNo(101), 0);
  // Named variables share their key with the by-name readers of page tags.
  EXPECT_EQ(GetValueOfName("N$KILLS", p.VarActor()), "");  // no actor: nothing read
  // Written as N$KILLS and read as N$kills: the case of a variable's own name does not matter.
  EXPECT_TRUE(ConditionOfGetValValue(&p, "N$kills", n64));
  EXPECT_EQ(n64, 4);
}

TEST(ScriptVars, ClearPlayerVarEmptiesTheNamedSavedVariables) {
  NpcTestPlayer p;
  p.vars.AddVar({"", "", "GOLDQ", "5", VInteger, true, 0, 0});
  p.vars.AddVar({"", "", "NOTE", "hi", VString, true, 0, 0});
  // The names differ in case from the stored ones and still match. An integer is reset to "0" and
  // a text to "", while an unknown name must not create a variable.
  ClearPlayerVar(&p, {"goldq", "Note", "absent"});
  ASSERT_TRUE(p.vars.GetSaveVar("GOLDQ"));
  EXPECT_EQ(p.vars.GetSaveVar("GOLDQ")->sValue, "0");
  EXPECT_EQ(p.vars.GetSaveVar("NOTE")->sValue, "");
  EXPECT_FALSE(p.vars.GetSaveVar("ABSENT"));
}

// Records the rows handed to the database worker.
struct RecordingVarDb final : IPlayerVarDb {
  // The object registers itself for its own lifetime, so a test only has to declare it. Declared
  // before the player, it is destroyed after it.
  RecordingVarDb() { SetPlayerVarDb(this); }
  ~RecordingVarDb() override { SetPlayerVarDb(nullptr); }
  void UpdateVar(const TVarInfo& row) override { rows.push_back(row); }
  void LoadPlayerVar(const std::string&, std::function<void(const TVarInfo&)>, std::function<void()>) override {}
  std::vector<TVarInfo> rows;
};

TEST(ScriptVars, ClearPlayerVarWithoutNamesResetsAndSavesEverySavedVariable) {
  RecordingVarDb db;
  NpcTestPlayer p;
  p.vars.AddVar({"", "", "GOLDQ", "5", VInteger, true, 0, 0});
  p.vars.AddVar({"", "", "NOTE", "hi", VString, true, 0, 0});
  p.vars.AddVar({"", "", "T3", "page", VString, true, 0, 0});  // also the numbered text T3
  // T texts start at number 1300, so T3 is 1303. Checking "page" first shows that AddVar filled
  // the numbered text too, which gives the empty result after the clear its meaning.
  ASSERT_EQ(p.vars.GetStringVal(1303, ""), "page");
  ClearPlayerVar(&p, {});
  EXPECT_EQ(p.vars.GetSaveVar("GOLDQ")->sValue, "0");
  EXPECT_EQ(p.vars.GetSaveVar("NOTE")->sValue, "");
  EXPECT_EQ(p.vars.GetStringVal(1303, ""), "");
  // One row per saved variable must reach the database, each already carrying its reset value.
  ASSERT_EQ(db.rows.size(), 3u);
  for (const TVarInfo& r : db.rows) EXPECT_EQ(r.sValue, r.sName == "GOLDQ" ? "0" : "") << r.sName;
}

TEST(ScriptVars, ClearTempResetsTheNamedVariablesOfEveryCachedPlayer) {
  TAllPlayerVarTemp& cache = AllPlayerVarTemp();
  // The cache is shared by the whole process, so it is emptied before the test and again at its
  // end.
  cache.Clear();
  cache.Put("alice", {{"GOLDQ", {"", "", "GOLDQ", "5", VInteger, true, 0, 0}},
                      {"NOTE", {"", "", "NOTE", "hi", VString, true, 0, 0}},
                      {"KEEP", {"", "", "KEEP", "7", VInteger, true, 0, 0}}});
  // Bob's entry has the lower-case key "note" but the name NOTE, so the reset and the later lookup
  // must both cope with keys of another case.
  cache.Put("bob", {{"note", {"", "", "NOTE", "yo", VString, true, 0, 0}}});
  cache.Put("carol", {{"OTHER", {"", "", "OTHER", "x", VString, true, 0, 0}}});
  ClearTemp({"goldq", "Note", "absent"});
  const struct {
    const char* key;
    const char* name;
    const char* want;
  } cases[] = {{"alice", "GOLDQ", "0"}, {"alice", "NOTE", ""}, {"alice", "KEEP", "7"},
               {"bob", "NOTE", ""},     {"carol", "OTHER", "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.name);
    TVarInfo v;
    ASSERT_TRUE(cache.Find(c.key, c.name, v));
    EXPECT_EQ(v.sValue, c.want);
  }
  TVarInfo none;
  EXPECT_FALSE(cache.Find("alice", "ABSENT", none));  // nothing is added
  cache.Clear();
}

TEST(ScriptVars, MovAndMovexForms) {
  CaptureLog log;
  auto npc = MakeNpc();
  SaveSysVarList("MOVD", "42", false);
  struct Case {
    bool movex;
    const char* p1;
    const char* p2;
    std::int64_t n2;
    const char* check;  // variable to read afterwards (empty: none)
    const char* want;   // its value as text
    bool error;
  };
  // The rows share one player and run in order: MOVEX P4 P1 reads the 123 that the second row
  // stored, and MOVEX S3 S1 reads the one from the first row. Moving those rows changes the
  // expected values.
  const Case cases[] = {
      {false, "S1", "123", 123, "S1", "123", false},
      {false, "P1", "123", 123, "P1", "123", false},
      {false, "P2", "abc", 0, "P2", "0", false},  // the number the loader made of it
      {false, "S2", "<$X>", 0, "S2", "<$X>", false},
      {false, "P3", "<$X>", 0, "P3", "0", true},  // a tag text into an integer
      {true, "P4", "P1", 0, "P4", "123", false},
      {true, "S3", "S1", 0, "S3", "123", false},
      {true, "S4", "P1", 0, "S4", "", true},  // an integer's kind into a text
      {true, "P5", "GLOBAL(MOVD)", 0, "P5", "42", false},
      {true, "S5", "GLOBAL(MOVD)", 0, "S5", "42", false},
      {false, "HUMAN(X)", "5", 5, "", "", false},
      {false, "Q1", "5", 5, "", "", true},
      {false, "", "5", 5, "", "", true},
  };
  NpcTestPlayer p;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movex ? "MOVEX " : "MOV ") + c.p1 + " " + c.p2);
    log.Clear();
    TQuestActionInfo a;
    a.nCMDCode = c.movex ? kCmdMovEx : kCmdMov;
    a.sParam1 = c.p1;
    a.sParam2 = c.p2;
    // The action carries its second parameter as text and as number, and no loader runs here, so
    // each row supplies both.
    a.nParam2 = c.n2;
    a.nScriptLine = 12;
    MovData(*npc, &p, a);
    if (*c.check) {
      std::string s;
      std::int64_t n = 0;
      int kind = -1;
      ASSERT_TRUE(GetValNameValue(&p, c.check, s, n, kind));
      EXPECT_EQ(kind == 1 ? std::to_string(n) : s, c.want);
    }
    // The log is emptied for each row, so a row without an error must leave no such line. The
    // command is shown as MOV for MOVEX too, as the S4 row expects.
    EXPECT_EQ(log.Contains("[脚本错误]  脚本命令:MOV NPC名称:Guide 地图:3(0:0) 参数1:" + std::string(c.p1),
                           TLogChannel::Script),
              c.error);
    if (c.error) {
      EXPECT_TRUE(log.Contains(" 行:12", TLogChannel::Script));
    }
  }
}

TEST(ScriptVars, ConditionErrorLine) {
  CaptureLog log;
  auto npc = MakeNpc();
  npc->m_nCurrX = 4;
  npc->m_nCurrY = 5;
  TQuestConditionInfo c;
  c.sParam1 = "a";
  // Only parameters 1 and 5 are filled, so the expected line shows that empty parameters keep
  // their label.
  c.sParam5 = "e";
  c.pScriptFile = std::make_shared<const std::string>("Npc_def/Guide-3.txt");
  c.nScriptLine = 9;
  ScriptConditionError(*npc, nullptr, c, "CHECKLEVEL");
  EXPECT_TRUE(log.Contains("[脚本参数不正确] Cmd:CHECKLEVEL NPC名称:Guide 地图:3 座标:4:5 参数1:a 参数2: 参数3: "
                           "参数4: 参数5:e 脚本:Npc_def/Guide-3.txt 行:9",
                           TLogChannel::Script));
}

TEST(ScriptVars, ComparisonOperands) {
  NpcTestPlayer p;
  p.vars.SetVar(1, 8, {});
  struct Case {
    const char *p1, *p2, *p3;
    std::int64_t n2;
    int type;
    bool result;
    std::int64_t left, right;
  };
  // True means that the operands could be compared or, for texts, that they are equal: 3 against 4
  // is true with both numbers handed back, while "abc" against "abd" is false. Text rows leave
  // both sides at -1. G050 falls to the text type 5 and differs from "5".
  const Case cases[] = {
      {"HUMAN(A)", "x", "P1", 0, 0, false, -1, -1},
      {"GLOBAL(A)", "x", "12", 0, 1, false, -1, -1},
      {"P1", "P2", "", 0, 2, false, -1, -1},
      {"P1", "HUMAN(B)", "x", 0, 3, false, -1, -1},
      {"P1", "5", "", 5, 4, true, 8, 5},
      {"abc", "abc", "", 0, 5, true, -1, -1},
      {"abc", "abd", "", 0, 5, false, -1, -1},
      {"3", "4", "", 4, 6, true, 3, 4},
      {"P1", "", "", 0, -1, false, -1, -1},
      {"G050", "5", "", 5, 5, false, -1, -1},  // G050 names no variable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.p1) + " " + c.p2 + " " + c.p3);
    TQuestConditionInfo info;
    info.sParam1 = c.p1;
    info.sParam2 = c.p2;
    info.sParam3 = c.p3;
    info.nParam2 = c.n2;
    EXPECT_EQ(VarCompareType(info), c.type);
    // Both sides start at 0, so the expected -1 proves that CheckVarNameNo writes them on failure
    // as well.
    std::int64_t l = 0, r = 0;
    EXPECT_EQ(CheckVarNameNo(&p, info, l, r), c.result);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(r, c.right);
  }
}

}  // namespace
}  // namespace quarn::test
