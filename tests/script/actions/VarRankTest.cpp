// Rankings (online players, guilds, every character on SQLite), sorted
// lists, 32-bit numbers, formulas, script flags and the red-point check.
#include "VarActionTestKit.h"

#include <algorithm>

#include "../../database/DbTestSupport.h"
#include "../../support/FakeClock.h"
#include "database/worker/DbVars.h"
#include "foundation/Clock.h"
#include "player/PlayOperate.h"

namespace quarn::test {
namespace {

using VarRankTest = VarActionsTest;

// Puts an integer straight into the player's store, so a ranking test can give each player a value
// without running VAR and CALCVAR lines.
void SetSaved(TPlayObject* p, const std::string& name, const std::string& value) {
  p->Vart().SetSaveVar(name, value, false, VInteger, true);
}

TEST_F(VarRankTest, OnlinePlayersRankedWithTheTopCountPaddedOrAll) {
  TPlayObject* a = Player("Ann");
  TPlayObject* b = Player("Ben");
  SetSaved(a, "LEVELVAR", "5");
  SetSaved(b, "LEVELVAR", "9");
  // The arguments are the variable, the prefixes for names and values, the source (1 for online
  // players), the order (1 for largest first) and the top count. Positions are appended to the
  // prefixes from 1.
  Do(a, {L(kSortHumVar, {"levelvar", "S$N", "N$V", "1", "1", "3"})});
  EXPECT_EQ(Val(a, "S$N1"), "Ben");
  EXPECT_EQ(Val(a, "N$V1"), "9");
  EXPECT_EQ(Val(a, "S$N2"), "Ann");
  EXPECT_EQ(Val(a, "N$V2"), "5");
  // Two players hold the variable but three places were asked for, so the third is written as an
  // empty name and "0".
  EXPECT_EQ(Val(a, "S$N3"), "");
  EXPECT_EQ(Val(a, "N$V3"), "0");
  // Five players, top 0: five ascending pairs.
  for (const char* n : {"Cid", "Dan", "Eve"}) SetSaved(Player(n), "X", std::to_string(std::string(n).size() * 10 + n[0]));
  // Cid, Dan and Eve hold 97, 98 and 99, their first letter's code plus 30. With 1 and 1000 beside
  // them the order must be numeric: as text, "1000" would come before "97".
  SetSaved(a, "X", "1");
  SetSaved(b, "X", "1000");
  Do(a, {L(kSortHumVar, {"X", "S$R", "N$R", "1", "0", "0"})});
  std::vector<int> values;
  for (int i = 1; i <= 5; ++i) values.push_back(std::stoi(Val(a, "N$R" + std::to_string(i))));
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(Val(a, "S$R1"), "Ann");
  EXPECT_EQ(Val(a, "S$R5"), "Ben");
  EXPECT_EQ(Val(a, "S$R6"), "");  // never written
}

TEST_F(VarRankTest, EqualValuesKeepTheOrderOfTheShellSort) {
  // 5, 5, 9, 5, 1 in list order: the shell sort puts the second 5 first,
  // both ways (a stable sort would keep Ann before Ben).
  const std::pair<const char*, const char*> rows[] = {{"Ann", "5"}, {"Ben", "5"}, {"Cid", "9"}, {"Dan", "5"}, {"Eve", "1"}};
  TPlayObject* a = nullptr;
  for (auto [name, value] : rows) {
    TPlayObject* q = Player(name);
    // The first player made is the one that runs the script and receives the result.
    if (!a) a = q;
    SetSaved(q, "TIE", value);
  }
  // A first pass with gap 2 explains the expected order: Cid's 9 swaps with Ann's 5 two places
  // ahead, which carries Ann behind Ben. The pass with gap 1 then finds nothing to move.
  Do(a, {L(kSortHumVar, {"TIE", "S$D", "N$D", "1", "1", "0"})});
  std::string desc;
  for (int i = 1; i <= 5; ++i) desc += Val(a, "S$D" + std::to_string(i)) + " ";
  EXPECT_EQ(desc, "Cid Ben Ann Dan Eve ");
  // Here Eve's 1 moves up by twos, past Cid and then past Ann, to the front. That leaves Ann in
  // third place, again behind Ben.
  Do(a, {L(kSortHumVar, {"TIE", "S$A", "N$A", "1", "0", "0"})});
  std::string asc;
  for (int i = 1; i <= 5; ++i) asc += Val(a, "S$A" + std::to_string(i)) + " ";
  EXPECT_EQ(asc, "Eve Ben Ann Dan Cid ");
}

TEST_F(VarRankTest, GuildSourceRanksOnlyGuildsHoldingTheVariable) {
  TPlayObject* p = Player("Ann");
  for (auto [name, value] : {std::pair{"Low", "3"}, std::pair{"High", "30"}, std::pair{"Mid", "12"}}) {
    VarTestGuild* g = Guild(name);
    g->SetSaveVar("POWER", value, false);
    g->vars["POWER"].bUse = false;  // found whether in use or not
  }
  Guild("Without");
  // Marks the places just past the expected results. "unset" tells a place that was never written
  // from one written as empty.
  Do(p, {L(kSetHumVar, {"Ann", "S$G4", "unset"}), L(kSetHumVar, {"Ann", "S$H3", "unset"})});
  Do(p, {L(kSortHumVar, {"power", "S$G", "N$G", "2", "1", "0"})});
  EXPECT_EQ(Val(p, "S$G1"), "High");
  EXPECT_EQ(Val(p, "S$G2"), "Mid");
  EXPECT_EQ(Val(p, "S$G3"), "Low");
  EXPECT_EQ(Val(p, "S$G4"), "unset");  // no fourth position: "Without" does not take part
  // With guilds a top count below the number of holders cuts the list: Low and Mid are written,
  // and High, third in this order, is not. The database source behaves differently.
  Do(p, {L(kSortHumVar, {"power", "S$H", "N$H", "2", "0", "2"})});
  EXPECT_EQ(Val(p, "S$H1"), "Low");
  EXPECT_EQ(Val(p, "S$H2"), "Mid");
  EXPECT_EQ(Val(p, "S$H3"), "unset");
}

// Every character, ranked by the game database's own SortHumVar on a real
// SQLite file: at least one position per holder, padded with empty names and
// "0" to a larger top count, and the worker's "SortHumVar:" debug line.
TEST_F(VarRankTest, AllCharactersFromTheGameDatabaseWriteEveryHolderAndPadToTheTopCount) {
  TempDir dbDir;
  std::unique_ptr<TDbThread> db = StartTestDb(DbBackend::Sqlite, (dbDir / kGameDbFileName).string(), [](TDbThread&) {});
  ASSERT_TRUE(db->Connected());
  // The scores sit in TBL_VAR under the user ids, while the ranking returns character names, so
  // both tables need rows for the same ids.
  ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER) VALUES('u1', 'Ann'), ('u2', 'Ben'), "
                     "('u3', 'Cid')",
                     {}),
            TSqlStatus::Ok);
  ASSERT_EQ(db->Exec("INSERT INTO TBL_VAR(FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES('u1', 'SCORE', 1, "
                     "'20'), ('u2', 'SCORE', 1, '50'), ('u3', 'SCORE', 1, '10')",
                     {}),
            TSqlStatus::Ok);
  TDbVars vars;
  TVarDbLink link;
  // Runs the query at once on the thread that asks. The lambda refers to the local database and
  // vars, so it must be unlinked before either goes away.
  link.SortHumVar = [&](const std::string& sName, const std::string& sKey, const std::string& sValue,
                        std::int32_t iTop, std::int32_t iSort, std::vector<std::pair<std::string, std::string>>& sets) {
    sets = vars.SortHumVar(*db, sName, sKey, sValue, iTop, iSort);
    return true;
  };
  SetVarDbLink(link);
  TPlayObject* p = Player("Ann");
  struct Case {
    const char* order;
    const char* top;
    std::vector<std::string> names;
  };
  // The scores are Ben 50, Ann 20 and Cid 10. Three holders always give three places here, and
  // only the top count of 5 adds two empty ones.
  const Case cases[] = {
      {"1", "2", {"Ben", "Ann", "Cid"}},  // the holders, though the top count is smaller
      {"0", "2", {"Cid", "Ann", "Ben"}},
      {"1", "0", {"Ben", "Ann", "Cid"}},
      {"2", "1", {"Cid", "Ann", "Ben"}},  // only 1 is the larger first
      {"0", "5", {"Cid", "Ann", "Ben", "", ""}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " top " + c.top);
    // A new prefix each round, S$A0_, S$A1_ and so on, so names left by an earlier round cannot
    // satisfy a later check.
    const std::string pfx = "S$A" + std::to_string(round++) + "_";
    // The place after the last expected one, for example S$A0_4 with three holders. It is marked
    // before the command and must come through untouched.
    const std::string past = pfx + std::to_string(c.names.size() + 1);
    Do(p, {L(kSetHumVar, {"Ann", past, "unset"})});
    log.Clear();
    Do(p, {L(kSortHumVar, {"score", pfx, "N$" + pfx, "0", c.order, c.top})});
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(Val(p, pfx + std::to_string(i + 1)), c.names[i]) << i;
    EXPECT_EQ(Val(p, past), "unset");
    EXPECT_TRUE(log.Contains("SortHumVar:", TLogChannel::Debug));
  }
  // The value prefix is "N$" put before the name prefix, hence N$S$A0_1 for Ben's 50 in the first
  // round. N$S$A4_4 is the first padded place of the last round.
  EXPECT_EQ(Val(p, "N$S$A0_1"), "50");
  EXPECT_EQ(Val(p, "N$S$A4_4"), "0");
  // Nobody holds it: nothing is written.
  Do(p, {L(kSetHumVar, {"Ann", "S$Z1", "unset"}), L(kSortHumVar, {"NOBODYVAR", "S$Z", "N$Z", "0", "1", "3"})});
  EXPECT_EQ(Val(p, "S$Z1"), "unset");
  // Unlinks before the database stops, so that no later command can reach the stopped worker or
  // the locals behind the lambda.
  SetVarDbLink({});
  db->Stop();
}

TEST_F(VarRankTest, SortVarStrMakeLongNumAndFormulation) {
  TPlayObject* p = Player("Ann");
  // Entries are ordered by the number after "=", largest first, and cut to two: b=9, then a=5. The
  // variable is overwritten with the result.
  Do(p, {L(kMovVarCache, {"S$L", ""}), L(kSetHumVar, {"Ann", "S$L", "a=5,b=9,c=1"}),
         L(kSortVarStr, {"S$L", "2", "1", "0"})});
  EXPECT_EQ(Val(p, "S$L"), "b=9,a=5");
  Do(p, {L(kSortVarStr, {"", "2", "1", "0"})});
  EXPECT_EQ(Errors().size(), 1u);
  log.Clear();

  struct LongCase {
    std::string hi, lo;
    const char* expect;
    std::size_t errors;
  };
  // Only the low 16 bits of each half count: 2 * 65536 + 3 = 131075, and 65537 in the high half is
  // cut to 1, giving 65536 + 1. Two halves of -1 set all 32 bits, and the result is written
  // unsigned as 4294967295.
  const LongCase longs[] = {{"2", "3", "131075", 0}, {"65537", "1", "65537", 0}, {"-1", "-1", "4294967295", 0}};
  for (const LongCase& c : longs) {
    Do(p, {L(kSetHumVar, {"Ann", "N$HI", c.hi}), L(kSetHumVar, {"Ann", "N$LO", c.lo}),
           L(kMakeLongNum, {"S$LONG", "N$HI", "N$LO"})});
    EXPECT_EQ(Val(p, "S$LONG"), c.expect) << c.hi << " " << c.lo;
  }
  EXPECT_TRUE(Errors().empty());
  // Plain numbers in place of variable names are still used for the result but log one error each,
  // hence two. S$LONG held 4294967295 before, so 131075 must be newly written.
  Do(p, {L(kMakeLongNum, {"S$LONG", "2", "3"})});
  EXPECT_EQ(Val(p, "S$LONG"), "131075");
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_NE(Errors()[0].find("脚本命令:ActionOfMAKELONGNUM出错"), std::string::npos);

  struct FormCase {
    std::string formula;
    const char* mode;
    const char* expect;
  };
  // Mode 0 rounds to the nearest with halves away from zero: 2.25 gives 2, 2.5 gives 3 and -2.5
  // gives -3. Mode 1 drops the fraction, so -2.5 gives -2. A formula that cannot be worked out
  // gives -1: cut short, divided by zero, too large for a double, or nested 100,000 brackets deep,
  // which must end normally too.
  const FormCase forms[] = {
      {"(7+2)/4", "0", "2"}, {"(7+2)/4", "1", "2"}, {"-5/2", "0", "-3"}, {"-5/2", "1", "-2"},
      {"2*", "0", "-1"},     {"1/0", "0", "-1"},    {"10/4", "0", "3"},  {std::string(100000, '('), "0", "-1"},
      {"1e300*1e300", "0", "-1"},
  };
  for (const FormCase& c : forms) {
    Do(p, {L(kFormulation, {c.formula, "S$F", c.mode})});
    EXPECT_EQ(Val(p, "S$F"), c.expect) << c.formula.substr(0, 20) << " mode " << c.mode;
  }
}

TEST_F(VarRankTest, ScriptFlags) {
  TPlayObject* p = Player("Ann");
  Do(p, {L(kSetScriptFlag, {"0", "1"}), L(kSetScriptFlag, {"1", "1"})});
  EXPECT_TRUE(p->m_boSendMsgFlag);
  EXPECT_TRUE(p->m_boChangeItemNameFlag);
  // Clears flag 0 in the same batch as two bad flag numbers, 2 and "x". Each bad one logs an error
  // and neither stops the other lines.
  Do(p, {L(kSetScriptFlag, {"0", "0"}), L(kSetScriptFlag, {"2", "1"}), L(kSetScriptFlag, {"x", "1"})});
  EXPECT_FALSE(p->m_boSendMsgFlag);
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(VarRankTest, RedPointChangesAreSentAtOnceAfterTheRequest) {
  // Set before the player exists and the steps run. The entries mix script and global variables
  // with forms that may have no value, and each one still counts in the first report.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.RedVarList = {"$HUMAN(RP)", "$GLOBAL(GRP)", "[3]", "$NATION(X)", "S$RED"};
    c.nRedVarCheckTime = 3600;  // the periodic check is far away
  });
  TPlayObject* p = Player("Ann");
  RegisterVarActions();
  Do(p, {L(kVar, {"Integer", "HUMAN", "RP"}), L(kVar, {"String", "GLOBAL", "GRP"})});
  worker.Sync([&] { RunPlaySteps(TPlayStepKind::Run, *p); });  // the first check reports every entry
  auto first = Of(SM_VARCHANGE);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].head.Param, 5);
  // Forgets the first message, so that what is found later can only come from the steps that
  // follow.
  gate.Clear();
  p->m_boRedPointSendNow = false;
  Do(p, {L(kCalcVar, {"HUMAN", "RP", "+", "3"})});
  p->m_boRedPointSendNow = false;  // the run's page would set it; here only the action does
  // RP has changed to 3 by now, but the next periodic check is 3600 away and nothing has asked for
  // an early one, so the change has to wait.
  worker.Sync([&] { RunPlaySteps(TPlayStepKind::Run, *p); });
  EXPECT_TRUE(Of(SM_VARCHANGE).empty());  // not due and not asked for
  Do(p, {L(kSendRedVar, {})});
  worker.Sync([&] { RunPlaySteps(TPlayStepKind::Run, *p); });
  auto sent = Of(SM_VARCHANGE);
  ASSERT_EQ(sent.size(), 1u);
  // Param carries the number of entries sent: 5 in the first report, and now 1, since only RP
  // differs from what was last reported.
  EXPECT_EQ(sent[0].head.Param, 1);
  auto body = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(body[0]["Name"], "$HUMAN(RP)");
  EXPECT_EQ(body[0]["Value"], "3");
}

TEST_F(VarRankTest, CachedVariablesReachThePlayersStoreAfterLogIn) {
  g_DataConfig.Modify([](TGameConfig& c) { c.HumCacheVarList = {"ZBAG", "S$ZS"}; });
  TPlayObject* p = Player("Ann");
  p->Vart().SetSaveVar("ZBAG", "k1=1,\"k 2=two words\"", false, VString, true);
  // The step copies the variables into the player's lists once loading is marked as finished, so
  // this has to come before it runs.
  p->Vart().SetLoadFinished();
  RegisterVarActions();
  worker.Sync([&] { RunPlaySteps(TPlayStepKind::Run, *p); });
  EXPECT_TRUE(p->m_boVarCacheLoaded);
  std::vector<std::string> lines;
  p->Vart().ScripKeyValue()->Read("ZBAG", [&](const TScriptKvList& l) { lines = l.Lines(); });
  // The text is split at commas, and quotes keep an entry with spaces together as one line without
  // the quotes.
  EXPECT_EQ(lines, (std::vector<std::string>{"k1=1", "k 2=two words"}));
}

TEST_F(VarRankTest, CachedZVariablesAreCopiedAgainAtLocalMidnightOnly) {
  g_DataConfig.Modify([](TGameConfig& c) { c.HumCacheVarList = {"ZBAG", "Z001", "TBAG"}; });
  // Ten seconds before a local midnight (in the process's zone).
  const std::int64_t evening = LocalToUnix(2026, 3, 10, 23, 59, 50);
  // The first number is the tick count and the second the wall clock, both in milliseconds.
  // Advance moves them together, so the due time and the calendar day stay in step.
  FakeClock clock(5'000'000, evening * 1000);
  TPlayObject* p = Player("Ann");
  const auto setVar = [&](const std::string& name, const std::string& value) {
    worker.Sync([&] { SetValueOfName(name, value, p->VarActor(), false); });
  };
  const auto lines = [&](const std::string& name) {
    // This text survives if Read never calls back, which tells a list that does not exist from one
    // that exists and is empty.
    std::vector<std::string> out = {"<no list>"};
    p->Vart().ScripKeyValue()->Read(name, [&](const TScriptKvList& l) { out = l.Lines(); });
    return out;
  };
  const auto step = [&] { worker.Sync([&] { RunPlaySteps(TPlayStepKind::Run, *p); }); };
  p->Vart().SetSaveVar("ZBAG", "a=1", false, VString, true);
  p->Vart().SetSaveVar("TBAG", "t=1", false, VString, true);
  // Z001 is set by name through the player's actor and ZBAG in the saved variables, so both kinds
  // of source are copied.
  setVar("Z001", "z=1");
  p->Vart().SetLoadFinished();
  RegisterVarActions();
  step();
  ASSERT_EQ(lines("ZBAG"), (std::vector<std::string>{"a=1"}));
  ASSERT_EQ(lines("Z001"), (std::vector<std::string>{"z=1"}));
  // The variables change behind the lists; the pass asks for a run by midnight.
  p->Vart().SetSaveVar("ZBAG", "a=2,b=3", false, VString, true);
  p->Vart().SetSaveVar("TBAG", "t=2", false, VString, true);
  setVar("Z001", "");
  Tick due = 0;
  worker.Sync([&] { due = p->NextRunDue(GetTickCount64()); });
  // Midnight is 10 seconds off, so the next run may be no later than 10,000 ms from now. Otherwise
  // an idle player would pass midnight without the copy.
  EXPECT_LE(due, GetTickCount64() + 10'000u);
  clock.Advance(9'000);  // 23:59:59: the same day
  step();
  EXPECT_EQ(lines("ZBAG"), (std::vector<std::string>{"a=1"}));
  clock.Advance(2'000);  // 00:00:01
  step();
  EXPECT_EQ(lines("ZBAG"), (std::vector<std::string>{"a=2", "b=3"}));
  EXPECT_TRUE(lines("Z001").empty()) << "an emptied variable empties its list";
  EXPECT_EQ(lines("TBAG"), (std::vector<std::string>{"t=1"})) << "only names beginning with Z";
  // Once a day: a change later that day waits for the next midnight.
  p->Vart().SetSaveVar("ZBAG", "c=4", false, VString, true);
  // Now 01:00:01 on the same new day, whose copy has already been made.
  clock.Advance(3'600'000);
  step();
  EXPECT_EQ(lines("ZBAG"), (std::vector<std::string>{"a=2", "b=3"}));
  // One day later, again at 01:00:01. The step need not fall on midnight itself; the change of
  // date since the last copy is enough.
  clock.Advance(24 * 3'600'000);
  step();
  EXPECT_EQ(lines("ZBAG"), (std::vector<std::string>{"c=4"}));
}

}  // namespace
}  // namespace quarn::test
