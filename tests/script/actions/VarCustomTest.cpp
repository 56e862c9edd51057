// Custom variables: declaring, calculating, saving and clearing them in
// the three scopes, with real players and the process's INI access.
#include "VarActionTestKit.h"

#include "foundation/globals/GlobalVals.h"

namespace quarn::test {
namespace {

using VarCustomTest = VarActionsTest;

// One name goes through all three scopes, so the test also shows that their stores are separate:
// were GUILD to share HUMAN's, its first VAR would already be a repeat and the round would log two
// errors instead of one.
TEST_F(VarCustomTest, DeclaringTwiceAndUsingUndeclaredLogTheirTextsInEveryScope) {
  TPlayObject* p = Player("Hero1");
  // Membership has to exist before the GUILD round. Without a guild those commands stay silent,
  // and the error count below would be 0.
  memberOf["Hero1"] = Guild("Dragons");
  struct Case {
    const char* scope;
  };
  for (const Case& c : {Case{"HUMAN"}, Case{"GUILD"}, Case{"GLOBAL"}}) {
    SCOPED_TRACE(c.scope);
    log.Clear();
    Do(p, {L(kVar, {"Integer", c.scope, "GOLDCOUNT"}), L(kCalcVar, {c.scope, "GOLDCOUNT", "+", "5"}),
           L(kVar, {"Integer", c.scope, "GOLDCOUNT"})});
    auto errors = Errors();
    // ASSERT rather than EXPECT, because the next lines index the list and must not run on an
    // empty one.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("变量GOLDCOUNT已存在，变量类型:") + c.scope), std::string::npos);
    EXPECT_NE(errors[0].find("脚本命令:VAR"), std::string::npos);
    // The value stays.
    log.Clear();
    // The errors come in the order of the script lines, CALCVAR first and SAVEVAR second, which is
    // what lets the checks below use fixed indexes.
    Do(p, {L(kCalcVar, {c.scope, "NOSUCH", "+", "1"}), L(kSaveVar, {c.scope, "nosuch"})});
    errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(std::string("变量NOSUCH不存在，变量类型:") + c.scope), std::string::npos);
    EXPECT_NE(errors[1].find("脚本命令:SAVEVAR"), std::string::npos);
  }
  // The refused second VAR must not reset the variable. Each store still holds 0 + 5 = 5 from the
  // only calculation that found its variable.
  EXPECT_EQ(Saved(p, "GOLDCOUNT"), "5");
  EXPECT_EQ(guilds[0]->vars["GOLDCOUNT"].sValue, "5");
  EXPECT_EQ(GetSysvar("GOLDCOUNT")->sValue, "5");
}

TEST_F(VarCustomTest, UnknownTypeIsAnErrorUnknownScopeOrNoGuildIsSilent) {
  TPlayObject* p = Player("Hero1");
  Do(p, {L(kVar, {"Number", "HUMAN", "X"})});
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("[脚本错误]  脚本命令:VAR"), std::string::npos);
  // Drops the error of the unknown type, so that the emptiness check below speaks for the second
  // batch alone.
  log.Clear();
  Do(p, {L(kVar, {"Integer", "PLAYER", "X"}), L(kVar, {"Integer", "GUILD", "X"}),
         L(kCalcVar, {"GUILD", "X", "+", "1"}), L(kCalcVar, {"PLAYER", "X", "+", "1"})});
  EXPECT_TRUE(Errors().empty());
  // Covers both batches: neither the refused type nor the unknown scope may leave a half-made X on
  // the player.
  EXPECT_EQ(Saved(p, "X"), "<none>");
}

// Each row declares a variable, sets it to start with "=", applies op and compares the text that
// is stored. The rows run once against the player and once against the global table, which must
// agree.
TEST_F(VarCustomTest, CalcVarOperatorsOnIntegerAndTextVariables) {
  TPlayObject* p = Player("Hero1");
  struct Case {
    const char* type;
    const char* start;
    const char* op;
    const char* operand;
    const char* expect;
  };
  // Integer division rounds halves to the even neighbour: 5 / 2 = 2.5 gives 2, while 7 / 2 = 3.5
  // gives 4. Divisors 0 and -1 leave the value alone. Results are held to the 32-bit range, so
  // 65536 * 65536 = 4294967296 ends as 2147483647. "12abc" counts as 0, not 12. On text, "-"
  // removes each occurrence with matching case (banana minus a is bnn), and "*" changes nothing.
  const Case cases[] = {
      {"Integer", "5", "/", "0", "5"},           {"Integer", "5", "/", "2", "2"},
      {"Integer", "7", "/", "2", "4"},           {"Integer", "5", "/", "-1", "5"},
      {"Integer", "7", "=", "12abc", "0"},       {"Integer", "7", "+", "x", "7"},
      {"Integer", "9", "-", "10", "-1"},         {"Integer", "6", "*", "7", "42"},
      {"Integer", "6", "%", "7", "6"},           {"Integer", "2147483647", "+", "1", "2147483647"},
      {"Integer", "-2147483648", "-", "1", "-2147483648"}, {"Integer", "65536", "*", "65536", "2147483647"},
      {"String", "x", "+", "abc", "xabc"},       {"String", "banana", "-", "a", "bnn"},
      {"String", "Banana", "-", "b", "Banana"},  {"String", "x", "=", "new", "new"},
      {"String", "x", "*", "2", "x"},            {"String", "abc", "-", "", "abc"},
  };
  for (const char* scope : {"HUMAN", "GLOBAL"}) {
    int i = 0;
    for (const Case& c : cases) {
      // A fresh name per row, V0 to V17. A reused one would make VAR log that the variable exists
      // and break the final check for no errors.
      const std::string name = "V" + std::to_string(i++);
      SCOPED_TRACE(std::string(scope) + " " + c.start + " " + c.op + " " + c.operand);
      Do(p, {L(kVar, {c.type, scope, name}), L(kCalcVar, {scope, name, "=", c.start}),
             L(kCalcVar, {scope, name, c.op, c.operand})});
      EXPECT_EQ(std::string(scope) == "HUMAN" ? Saved(p, name) : GetSysvar(name)->sValue, c.expect);
    }
    ClearAllSysVarsForTest();
  }
  // Odd operands are settled quietly: dividing by zero, adding "x" to a number and multiplying a
  // text all keep the value without an error line.
  EXPECT_TRUE(Errors().empty());
}

// A row that came from storage is not usable until a script declares it. The first CALCVAR must
// fail on it, and the VAR that follows must switch it on without resetting its value.
TEST_F(VarCustomTest, LoadedButUndeclaredVariableCountsAsMissing) {
  TPlayObject* p = Player("Hero1");
  TVarInfo row;
  row.sName = "LOADED";
  row.btType = VInteger;
  row.sValue = "9";
  // This flag alone makes the row count as undeclared; name, type and value are already those of a
  // normal variable.
  row.bUse = false;
  p->Vart().AddVar(row);
  Do(p, {L(kCalcVar, {"HUMAN", "LOADED", "+", "1"})});
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("变量LOADED不存在，变量类型:HUMAN"), std::string::npos);
  log.Clear();
  // Declared in this run it keeps the loaded value.
  Do(p, {L(kVar, {"Integer", "HUMAN", "LOADED"}), L(kCalcVar, {"HUMAN", "LOADED", "+", "1"})});
  EXPECT_TRUE(Errors().empty());
  // 9 + 1 = 10. A declaration that started the variable afresh would give 1.
  EXPECT_EQ(Saved(p, "LOADED"), "10");
}

// HUMAN variables declared before the player's saved variables arrived:
// saving one that holds only its declaration is refused (it would write
// "0" or an empty text over the stored value, to the database or the
// file); a variable written meanwhile is saved and stays the newer value;
// when the rows come the stored values take the declarations' places, and
// the scripts go on with them.
TEST_F(VarCustomTest, HumanDeclarationsBeforeTheSavedVariablesLoseNoStoredValue) {
  // Holds back the answer to the load until Arrive is called, which opens the gap between
  // declaring and loading that the test needs.
  HeldVarDb db;
  TPlayObject* p = Player("Hero1");
  worker.Sync([&] { p->LoadVarList(); });
  // Only kills gets a value here, 0 + 1 = 1. gold and motto hold nothing but their declarations,
  // so their saves are the two to be refused, one bound for the database and one for a file.
  Do(p, {L(kVar, {"Integer", "HUMAN", "gold"}), L(kVar, {"String", "HUMAN", "motto"}),
         L(kVar, {"Integer", "HUMAN", "kills"}), L(kCalcVar, {"HUMAN", "kills", "+", "1"}),
         L(kSaveVar, {"HUMAN", "gold"}), L(kSaveVar, {"HUMAN", "motto", "Data\\save.ini"}),
         L(kSaveVar, {"HUMAN", "kills"})});
  std::size_t held = 0;
  // Each matching log line adds 1, since the comparison converts to 0 or 1.
  for (const auto& l : log.Lines()) held += l.text.find("have not arrived") != std::string::npos;
  EXPECT_EQ(held, 2u);
  EXPECT_TRUE(log.Contains("SAVEVAR GOLD: the saved variables of Hero1"));
  EXPECT_TRUE(log.Contains("SAVEVAR MOTTO: the saved variables of Hero1"));
  EXPECT_TRUE(db.Written("GOLD").empty());
  // The calculated value may go out before the rows arrive, as it came from a script and not from
  // a bare declaration.
  EXPECT_EQ(db.Written("KILLS"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(env.Read("Market_Def/Data/save.ini").find("MOTTO"), std::string::npos);

  // Three outcomes from one delivery: gold changes from its declared 0 to 100, motto from empty to
  // "up", and the 50 for kills is dropped in favour of the 1 already calculated.
  db.Arrive({{"GOLD", "100"}, {"MOTTO", "up"}, {"KILLS", "50"}});
  log.Clear();
  Do(p, {L(kCalcVar, {"HUMAN", "gold", "+", "1"}), L(kSaveVar, {"HUMAN", "gold"}),
         L(kSaveVar, {"HUMAN", "motto", "Data\\save.ini"}), L(kSaveVar, {"HUMAN", "motto"})});
  EXPECT_FALSE(log.Contains("have not arrived"));
  // 100 + 1. Had the stored row turned the variable into text, "+" would have joined the two into
  // "1001".
  EXPECT_EQ(Saved(p, "GOLD"), "101");  // an integer still, as declared
  EXPECT_EQ(Saved(p, "KILLS"), "1");
  EXPECT_EQ(db.Written("GOLD"), (std::vector<std::string>{"101"}));
  // Two SAVEVAR lines ran for motto but only one value reached the database: a save that names a
  // file goes to that file instead.
  EXPECT_EQ(db.Written("MOTTO"), (std::vector<std::string>{"up"}));
  EXPECT_EQ(db.Written("KILLS"), (std::vector<std::string>{"1"}));
  EXPECT_NE(env.Read("Market_Def/Data/save.ini").find("MOTTO=up"), std::string::npos);
  EXPECT_TRUE(Errors().empty());
}

// The section is the player's name for HUMAN, the guild's name for GUILD and the word GLOBAL for
// GLOBAL. Keys are written in upper case however the script spells them. File names start from
// Market_Def, and one ".." may step to a sibling folder such as QuestDiary.
TEST_F(VarCustomTest, SaveVarWritesTheIniSectionOfItsScopeUnderTheNpcFolder) {
  TPlayObject* p = Player("Hero1");
  memberOf["Hero1"] = Guild("Dragons");
  Do(p, {L(kVar, {"Integer", "HUMAN", "gold"}), L(kCalcVar, {"HUMAN", "gold", "=", "70"}),
         L(kSaveVar, {"HUMAN", "gold", "Data\\save.ini"}), L(kVar, {"String", "GUILD", "motto"}),
         L(kCalcVar, {"GUILD", "motto", "=", "up"}), L(kSaveVar, {"GUILD", "motto", "Data\\save.ini"}),
         L(kVar, {"Integer", "GLOBAL", "g1"}), L(kSaveVar, {"GLOBAL", "g1", "..\\QuestDiary\\g.ini"})});
  EXPECT_TRUE(Errors().empty());
  const std::string text = env.Read("Market_Def/Data/save.ini");
  EXPECT_NE(text.find("[Hero1]"), std::string::npos) << text;
  EXPECT_NE(text.find("GOLD=70"), std::string::npos) << text;
  EXPECT_NE(text.find("[Dragons]"), std::string::npos) << text;
  EXPECT_NE(text.find("MOTTO=up"), std::string::npos) << text;
  EXPECT_NE(env.Read("QuestDiary/g.ini").find("[GLOBAL]"), std::string::npos);
}

TEST_F(VarCustomTest, FileNamesLeavingTheEnvironmentFolderAreRefusedWithAnErrorLine) {
  TPlayObject* p = Player("Hero1");
  // gold must exist, or SAVEVAR would fail on the missing variable and its error would say nothing
  // about the path.
  Do(p, {L(kVar, {"Integer", "HUMAN", "gold"})});
  // Paths start in Market_Def, so one ".." is still inside the environment and two are outside.
  // The last name looks harmless at its start but climbs out as well: a, back to Market_Def, up to
  // the environment folder, then above it.
  for (const char* bad : {"..\\..\\x.ini", "C:\\x.ini", "/tmp/x.ini", "\\x.ini", "a\\..\\..\\..\\x.ini"}) {
    SCOPED_TRACE(bad);
    log.Clear();
    Do(p, {L(kSaveVar, {"HUMAN", "gold", bad}), L(kWriteIni, {bad, "S", "k", "1"}),
           L(kAddTextListEx, {bad, "t", "1"})});
    // One line each from SAVEVAR, WRITEINI and ADDTEXTLISTEX, so all three have to apply the path
    // rule.
    EXPECT_EQ(Errors().size(), 3u);
  }
  std::error_code ec;
  // The folder above the environment is where both climbing names would have put x.ini.
  EXPECT_FALSE(std::filesystem::exists(env.path().parent_path() / "x.ini", ec));
}

TEST_F(VarCustomTest, SetHumVarWritesOnTheNamedPlayerOnly) {
  TPlayObject* a = Player("Alice");
  TPlayObject* b = Player("Bob");
  Do(a, {L(kSetHumVar, {"Bob", "S$MARK", "hello"}), L(kSetHumVar, {"bob", "S$OTHER", "x"}),
         L(kSetHumVar, {"Nobody", "S$MARK", "y"})});
  EXPECT_EQ(Val(b, "S$MARK"), "hello");
  EXPECT_EQ(Val(b, "S$OTHER"), "");  // the name must match exactly
  // Alice runs the script, so this shows that the line for the unknown player does not fall back
  // on the caller.
  EXPECT_EQ(Val(a, "S$MARK"), "");
}

TEST_F(VarCustomTest, GuildVariablesByNameAndSysVarJoin) {
  TPlayObject* p = Player("Hero1");
  VarTestGuild* g = Guild("Dragons");
  g->DefSysVarList("POWER", VInteger);
  // Guild names match in any case, unlike the player names of SETHUMVAR. The guild that does not
  // exist is passed over without an error.
  Do(p, {L(kRevGuildVar, {"dragons", "power", "+", "7"}), L(kRevGuildVar, {"Nobody", "power", "+", "1"}),
         L(kSaveGuildVar, {"DRAGONS", "power"})});
  EXPECT_EQ(g->vars["POWER"].sValue, "7");
  EXPECT_EQ(g->saves, 2);
  Do(p, {L(kRevGuildVar, {"Dragons", "none", "+", "7"}), L(kSysVarJoin, {"NOSUCHSYS", "2"})});
  auto errors = Errors();
  // The log was not cleared since the start, so exactly two errors also means that the first batch
  // logged none.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("变量none不存在，变量类型: 脚本命令:REVGUILDVAR"), std::string::npos);
  EXPECT_NE(errors[1].find("变量NOSUCHSYS不存在，变量类型: 脚本命令:SYSVARJOIN"), std::string::npos);
  Do(p, {L(kVar, {"Integer", "GLOBAL", "J1"}), L(kSysVarJoin, {"J1", "3"})});
  EXPECT_EQ(GetSysvar("J1")->nJoinType, 3);
}

TEST_F(VarCustomTest, ClearsOfGlobalHumanAndGuildVariables) {
  TPlayObject* p = Player("Hero1");
  // 60 names: only the first 51 are cleared.
  std::string names;
  for (int i = 0; i < 60; ++i) {
    const std::string n = "C" + std::to_string(i);
    DefSysVarList(n, VString, 0);
    SaveSysVarList(n, "v", false);
    names += (i ? "|" : "") + n;
  }
  Do(p, {L(kClearGlobalCustVar, {names})});
  // C0 to C50 are emptied and C51 to C59 keep "v".
  for (int i = 0; i < 60; ++i) EXPECT_EQ(GetSysvar("C" + std::to_string(i))->sValue, i < 51 ? "" : "v") << i;
  // Named alone, C55 is cleared, so the limit counts places in the list and has nothing to do with
  // the name.
  Do(p, {L(kClearGlobalCustVar, {"C55"})});
  EXPECT_EQ(GetSysvar("C55")->sValue, "");

  // "*" for every player does nothing; "*" for this player clears all.
  Do(p, {L(kVar, {"Integer", "HUMAN", "H1"}), L(kCalcVar, {"HUMAN", "H1", "=", "4"}),
         L(kVar, {"String", "HUMAN", "H2"}), L(kCalcVar, {"HUMAN", "H2", "=", "t"})});
  std::vector<std::pair<int, std::string>> dbClears;
  TVarDbLink db;
  db.ClearVar = [&](int kind, const std::string& n) { dbClears.emplace_back(kind, n); };
  SetVarDbLink(db);
  Do(p, {L(kClearHumCustVar, {"*", "0"})});
  EXPECT_EQ(Saved(p, "H1"), "4");
  EXPECT_TRUE(dbClears.empty());
  Do(p, {L(kClearHumCustVar, {"H2", "0"})});
  // The single clear by name is passed on to the database once, whereas the "*" line before it
  // sent nothing.
  ASSERT_EQ(dbClears.size(), 1u);
  EXPECT_EQ(dbClears[0], std::make_pair(1, std::string("H2")));
  Do(p, {L(kClearHumCustVar, {"*", "1"})});
  // A cleared integer becomes "0" and a cleared text becomes empty. The guild checks below follow
  // the same rule.
  EXPECT_EQ(Saved(p, "H1"), "0");
  EXPECT_EQ(Saved(p, "H2"), "");

  // Guilds: "*" "*" every guild; a list clears only the named ones.
  VarTestGuild* g1 = Guild("G1");
  VarTestGuild* g2 = Guild("G2");
  for (VarTestGuild* g : {g1, g2}) {
    g->DefSysVarList("A", VInteger);
    g->SetSaveVar("A", "5", false);
    g->DefSysVarList("B", VString);
    g->SetSaveVar("B", "b", false);
  }
  // Both lists ignore case, and the unknown "nobody" is skipped without stopping the work on G2.
  // Variable B is not named and has to survive.
  Do(p, {L(kClearGuildCustVar, {"g2|nobody", "a"})});
  EXPECT_EQ(g1->vars["A"].sValue, "5");
  EXPECT_EQ(g2->vars["A"].sValue, "0");
  EXPECT_EQ(g2->vars["B"].sValue, "b");
  Do(p, {L(kClearGuildCustVar, {"*", "*"})});
  EXPECT_EQ(g1->vars["A"].sValue, "0");
  EXPECT_EQ(g1->vars["B"].sValue, "");
}

TEST_F(VarCustomTest, ClearGlobalVarKeepsTheDynamicTable) {
  TPlayObject* p = Player("Hero1");
  TGlobalValues& g = GlobalValues();
  g.SetGlobalVal(0, 5);
  g.SetGlobalVal(499, 6);
  g.SetGlobalAVal(499, "z");
  g.SetGlobaDyMval(3, 77);
  Do(p, {L(kClearGlobalVar, {})});
  EXPECT_EQ(g.GetGlobalVal(0), 0);
  EXPECT_EQ(g.GetGlobalVal(499), 0);
  EXPECT_EQ(g.GetGlobalAVal(499), "");
  EXPECT_EQ(g.GetGlobaDyMval(3), 77);
  // The table belongs to the process and the command left 77 in it, so the test puts the entry
  // back to 0 for whatever runs next.
  g.SetGlobaDyMval(3, 0);
}

}  // namespace
}  // namespace quarn::test
