// Variables in TBL_VAR through the SQL worker on a real SQLite file: merged
// saves and batches, batches across a lost connection and a refused row,
// clears, loads, the ranking cache, and the recovery file at the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>

#include "support/DbStartWait.h"
#include "database/DbTestSupport.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/ProgramDir.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The type is fixed at 2, which reappears as the third field of each line in the recovery file.
// Rows() does not read the type, so the other tests do not see it.
TVarInfo Var(const std::string& owner, const std::string& name, const std::string& value, std::uint8_t join = 0,
             const std::string& userName = "", double time = 46000.5) {
  TVarInfo v;
  v.sUserID = owner;
  v.sUserName = userName;
  v.sName = name;
  v.sValue = value;
  v.btType = 2;
  v.nJoinType = join;
  v.tUpdateTime = time;
  return v;
}

// Runs each test once per back end against a file in a fresh directory. Saves collect in vars, and
// each call that needs SQL is handed the worker db. The cut flag and the hook sit between the
// worker and the file, so a test can drop the line or answer a statement itself.
class DbVarsFixture : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void SetUp() override {
    TDbThread::TOptions o;
    const std::string file = (dir.path() / kGameDbFileName).string();
    o.connect = [this, file] {
      // The connection sees later changes to cut, and the lambda looks up hook on each call, so a
      // test can set either after SetUp has finished. An empty hook gives nullopt, which lets the
      // statement through to the database.
      return std::make_unique<test::CuttableConnection>(
          test::MakeTestDbConnection(GetParam(), file), cut,
          [this](std::string_view sql, std::span<const TSqlValue> p) { return hook ? hook(sql, p) : std::nullopt; },
          true);
    };
    db = std::make_unique<TDbThread>(std::move(o));
    db->StartRun();
    // A failed assertion in SetUp skips the test body, but TearDown still runs.
    ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
    ASSERT_TRUE(db->DBConnect());
  }
  void TearDown() override { db->Stop(); }
  // owner/name -> value|join, straight from the file.
  std::map<std::string, std::string> Rows() {
    // Reads over a connection of its own, which neither cut nor hook touches, so a test can look
    // at the file while the worker's line is down. Only saves already written by a batch show up
    // here; pending ones do not.
    std::map<std::string, std::string> out;
    auto c = MakeSqliteConnection((dir.path() / kGameDbFileName).string());
    EXPECT_TRUE(c->Open());
    c->Exec("SELECT FLD_USERID, FLD_VAR_NAME, FLD_VAR_VALUE, FLD_JOINTYPE FROM TBL_VAR", {}, [&](const TSqlRow& r) {
      out[r.Text(0) + "/" + r.Text(1)] = r.Text(2) + "|" + r.Text(3);
      return true;
    });
    return out;
  }
  // The assertion returns from this helper only. The calling test goes on after a failed insert,
  // though it is marked as failed.
  void Character(const std::string& id, const std::string& name) {
    ASSERT_EQ(db->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER) VALUES(?, ?)",
                       {SqlText(id), SqlText(name)}),
              TSqlStatus::Ok);
  }

  test::TempDir dir;
  test::CaptureLog log;
  // Members are destroyed in reverse order, so db goes before the hook and cut that its connection
  // uses, and the directory goes last. Keep db declared after them.
  std::atomic<bool> cut{false};
  std::function<std::optional<TSqlStatus>(std::string_view, std::span<const TSqlValue>)> hook;
  std::unique_ptr<TDbThread> db;
  TDbVars vars;
};

// Join types 7 and 5 come back as 0 for u1 and guild-1, while system keeps its 3. Four saves leave
// three pending, because the second u1/Gold replaces the first.
TEST_P(DbVarsFixture, SavesMergePerOwnerAndNameAndJoinTypeIsKeptForTheServerOnly) {
  vars.UpdateVar(0, Var("u1", "Gold", "1", 7));
  vars.UpdateVar(0, Var("u1", "Gold", "2", 7));
  vars.UpdateVar(0, Var("system", "Open", "yes", 3));
  vars.UpdateVar(0, Var("guild-1", "Gold", "9", 5));
  EXPECT_EQ(vars.PendingCount(), 3u);
  ASSERT_TRUE(vars.UpdateBatchVar(*db));
  EXPECT_EQ(vars.PendingCount(), 0u);
  EXPECT_EQ(Rows(), (std::map<std::string, std::string>{
                        {"u1/Gold", "2|0"}, {"system/Open", "yes|3"}, {"guild-1/Gold", "9|0"}}));
  // A save of a row already in the table replaces it.
  vars.UpdateVar(0, Var("u1", "Gold", "it's 3"));
  ASSERT_TRUE(vars.UpdateBatchVar(*db));
  // The apostrophe must arrive as part of the value and not end a text in the SQL.
  EXPECT_EQ(Rows()["u1/Gold"], "it's 3|0");
  // Kind 1 blanks the pending server values only.
  vars.UpdateVar(0, Var("system", "Open", "again", 3));
  vars.UpdateVar(0, Var("u1", "Gold", "4"));
  vars.UpdateVar(1, Var("system", "", ""));
  ASSERT_TRUE(vars.UpdateBatchVar(*db));
  // The pending "again" was blanked and then written over "yes" with its join type 3 intact. The
  // row itself stays in the table.
  EXPECT_EQ(Rows()["system/Open"], "|3");
  EXPECT_EQ(Rows()["u1/Gold"], "4|0");
}

TEST_P(DbVarsFixture, BatchesTakeAHundredRowsAtATime) {
  // Every owner is different, so nothing merges and 250 rows are really pending. The batches then
  // take 100, 100 and the last 50.
  for (int i = 0; i < 250; ++i) vars.UpdateVar(0, Var("u" + std::to_string(i), "V", std::to_string(i)));
  for (std::size_t left : {150u, 50u, 0u}) {
    ASSERT_TRUE(vars.UpdateBatchVar(*db));
    EXPECT_EQ(vars.PendingCount(), left);
  }
  EXPECT_EQ(Rows().size(), 250u);
}

TEST_P(DbVarsFixture, ExtendedAbilitiesMergeByMakeIndexAndGoFiftyAtATime) {
  vars.WriteExAbilInfo(7, "old");
  vars.WriteExAbilInfo(7, "new");
  // Indexes 100 to 218 make 119 rows, and the two saves for index 7 merge into one more. That
  // gives 120, so batches of fifty leave 70, 20 and 0.
  for (int i = 100; i < 219; ++i) vars.WriteExAbilInfo(i, "a" + std::to_string(i));
  for (std::size_t left : {70u, 20u, 0u}) {
    ASSERT_TRUE(vars.UpdateBatchAbli(*db));
    EXPECT_EQ(vars.PendingAbilCount(), left);
  }
  std::string text;
  db->Exec("SELECT FLD_EX_ABIL FROM TBL_ITEM_EX_ABIL WHERE FLD_MAKEINDEX = 7", {}, [&](const TSqlRow& r) {
    text = r.Text(0);
    return false;
  });
  EXPECT_EQ(text, "new");
  // A lost line keeps the rows for the next batch.
  vars.WriteExAbilInfo(8, "x");
  cut = true;
  EXPECT_FALSE(vars.UpdateBatchAbli(*db));
  EXPECT_EQ(vars.PendingAbilCount(), 1u);
}

TEST_P(DbVarsFixture, ALostBatchComesBackAndANewerSaveWins) {
  vars.UpdateVar(0, Var("u1", "A", "old"));
  vars.UpdateVar(0, Var("u2", "B", "kept"));
  // The line drops while the batch is written; meanwhile u1 saves again.
  hook = [this](std::string_view, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    hook = nullptr;
    // This save comes from inside the batch's own statement, so UpdateBatchVar must leave
    // UpdateVar usable while SQL is running.
    vars.UpdateVar(0, Var("u1", "A", "new"));
    cut = true;
    return TSqlStatus::Lost;
  };
  EXPECT_FALSE(vars.UpdateBatchVar(*db));
  // The unwritten batch is put back under the newer saves: u1/A stays "new" and u2/B returns as
  // "kept". Putting "old" back over "new" would also give a count of two, so the rows compared at
  // the end decide it.
  EXPECT_EQ(vars.PendingCount(), 2u);
  EXPECT_TRUE(Rows().empty());
  cut = false;
  // The worker's tick reconnects; here the test does it by hand.
  ASSERT_TRUE(db->DBConnect());
  ASSERT_TRUE(vars.UpdateBatchVar(*db));
  EXPECT_EQ(Rows(), (std::map<std::string, std::string>{{"u1/A", "new|0"}, {"u2/B", "kept|0"}}));
}

TEST_P(DbVarsFixture, ARefusedRowCostsOnlyItself) {
  // The hook finds the value as the fourth parameter. The size and type checks come first because
  // other statements may carry fewer parameters or another type there.
  hook = [](std::string_view, std::span<const TSqlValue> p) -> std::optional<TSqlStatus> {
    if (p.size() > 3 && std::get_if<std::string>(&p[3]) && std::get<std::string>(p[3]) == "bad")
      return TSqlStatus::Refused;
    return std::nullopt;
  };
  vars.UpdateVar(0, Var("u1", "A", "1"));
  vars.UpdateVar(0, Var("u2", "A", "bad"));
  vars.UpdateVar(0, Var("u3", "A", "3"));
  ASSERT_TRUE(vars.UpdateBatchVar(*db));
  EXPECT_EQ(Rows(), (std::map<std::string, std::string>{{"u1/A", "1|0"}, {"u3/A", "3|0"}}));
  EXPECT_TRUE(log.Contains("UpdateBatchVar refused and dropped: owner u2"));
  // A refused row is not kept for another try, unlike the rows of a lost line, and the batch still
  // reports success.
  EXPECT_EQ(vars.PendingCount(), 0u);
}

TEST_P(DbVarsFixture, ClearKindsDeleteTheirOwnersRowsAndPendingSaves) {
  struct Case {
    int kind;
    std::map<std::string, std::string> left;
  };
  // Kind 1 removes the variable from owners with a character, kind 2 from system, and kind 3 from
  // the remaining owners, such as g1. An unknown kind such as 9 removes nothing. The clear asks
  // for "x" and still hits "X", while u1/Y survives each time because only the named variable
  // goes.
  const Case cases[] = {
      {1, {{"system/X", "s|0"}, {"g1/X", "g|0"}, {"u1/Y", "y|0"}}},
      {2, {{"u1/X", "c|0"}, {"g1/X", "g|0"}, {"u1/Y", "y|0"}}},
      {3, {{"u1/X", "c|0"}, {"system/X", "s|0"}, {"u1/Y", "y|0"}}},
      {9, {{"u1/X", "c|0"}, {"system/X", "s|0"}, {"g1/X", "g|0"}, {"u1/Y", "y|0"}}},
  };
  // This row is what makes u1 a player here; g1 gets neither a character nor a user name.
  Character("u1", "Hero");
  for (const Case& c : cases) {
    ASSERT_EQ(db->Exec("DELETE FROM TBL_VAR", {}), TSqlStatus::Ok);
    for (const TVarInfo& v : {Var("u1", "X", "c", 0, "Hero"), Var("system", "X", "s"), Var("g1", "X", "g"),
                              Var("u1", "Y", "y", 0, "Hero")})
      vars.UpdateVar(0, v);
    ASSERT_TRUE(vars.UpdateBatchVar(*db));
    // Saved again just before the clear: the clear must win.
    for (const TVarInfo& v : {Var("u1", "X", "c", 0, "Hero"), Var("system", "X", "s"), Var("g1", "X", "g")})
      vars.UpdateVar(0, v);
    ASSERT_TRUE(vars.ClearVar(*db, c.kind, "x"));
    // If the clear left its pending saves behind, this batch would write the deleted rows again.
    ASSERT_TRUE(vars.UpdateBatchVar(*db));
    EXPECT_EQ(Rows(), c.left) << "kind " << c.kind;
  }
  log.Clear();
  // An empty name is answered with true and a line in the script log, not with a failure.
  EXPECT_TRUE(vars.ClearVar(*db, 1, ""));
  EXPECT_TRUE(log.Contains(">>>不允许 空变量 来清理", TLogChannel::Script));
}

TEST_P(DbVarsFixture, LoadsGiveBackWhatWasSaved) {
  vars.UpdateVar(0, Var("system", "Open", "yes", 3));
  vars.UpdateVar(0, Var("u1", "Gold", "12"));
  vars.UpdateVar(0, Var("u1", "名字", "金刚"));
  ASSERT_TRUE(vars.UpdateBatchVar(*db));
  std::map<std::string, std::string> sys, mine;
  ASSERT_TRUE(vars.LoadSysvar(*db, [&](const TVarInfo& v) { sys[v.sName] = v.sValue + "|" + std::to_string(v.nJoinType); }));
  EXPECT_EQ(sys, (std::map<std::string, std::string>{{"Open", "yes|3"}}));
  // The variables were saved without a user name, so the "Hero" seen in the callback comes from
  // the argument of this call.
  ASSERT_TRUE(vars.LoadPlayerVarList(*db, "u1", "Hero", [&](const TVarInfo& v) {
    EXPECT_EQ(v.sUserName, "Hero");
    EXPECT_GT(v.tUpdateTime, 0);
    mine[v.sName] = v.sValue;
  }));
  EXPECT_EQ(mine, (std::map<std::string, std::string>{{"Gold", "12"}, {"名字", "金刚"}}));
}

TEST_P(DbVarsFixture, RanksCountCharactersWithPositiveValuesOnly) {
  struct Holder {
    const char* id;
    const char* value;
    double time;
  };
  // Only e, f and a rank: "0", "-3" and "abc" do not count as positive. Descending gives e, f, a
  // and ascending gives f, a, e. Since f (time 1) precedes a (time 2) both ways, one order is not
  // simply the other reversed.
  const Holder holders[] = {{"a", "10", 2}, {"b", "0", 1}, {"c", "-3", 1}, {"d", "abc", 1}, {"e", "20", 3},
                            {"f", "10", 1}};
  for (const Holder& h : holders) {
    Character(h.id, std::string("N") + h.id);
    vars.UpdateVar(0, Var(h.id, "Score", h.value, 0, std::string("N") + h.id, h.time));
  }
  vars.UpdateVar(0, Var("guild", "Score", "99"));  // no character: not ranked
  // The saves must be in the table before the first rank is asked for, because that is when the
  // table is read.
  ASSERT_TRUE(vars.UpdateBatchVar(*db));
  struct Case {
    const char* id;
    int desc, asc;
  };
  // Equal values: the earlier holder first.
  const Case cases[] = {{"e", 1, 3}, {"f", 2, 1}, {"a", 3, 2}, {"b", 0, 0}, {"c", 0, 0}, {"d", 0, 0}, {"guild", 0, 0}};
  for (const Case& c : cases) {
    // The last argument picks the order, 1 for descending and 0 for ascending. Rank 0 means not
    // ranked. The lower-case "score" below must find the same list.
    EXPECT_EQ(vars.HumVarRank(*db, c.id, "Score", 1), c.desc) << c.id;
    EXPECT_EQ(vars.HumVarRank(*db, c.id, "score", 0), c.asc) << c.id;
  }
  // Later saves reach the cache without reading the table again.
  vars.UpdateVar(0, Var("b", "Score", "30", 0, "Nb", 4));
  // No batch has run since the save, so b's 30 can only come from memory. It moves b from unranked
  // to first, ahead of e with 20.
  EXPECT_EQ(vars.HumVarRank(*db, "b", "Score", 1), 1);
  // The list handed out is a copy.
  auto list = vars.GetSortHumVarList(*db, "Score", 1);
  ASSERT_EQ(list.size(), 4u);
  // The whole list in both orders: equal values by time, the holders that
  // rank nowhere left out.
  const auto ids = [](const std::vector<TVarInfo>& l) {
    std::string out;
    for (const TVarInfo& v : l) out += v.sUserID;
    return out;
  };
  EXPECT_EQ(ids(list), "befa");
  EXPECT_EQ(ids(vars.GetSortHumVarList(*db, "Score", 0)), "faeb");
  list[0].sValue = "0";
  // Had the list shared its entries with the cache, the "0" just set would have taken b out of the
  // ranking.
  EXPECT_EQ(vars.HumVarRank(*db, "b", "Score", 1), 1);
  EXPECT_EQ(vars.HumVarRank(*db, "x", "Nothing", 1), 0);
}

TEST_P(DbVarsFixture, AtTheStopWhatCannotBeWrittenGoesToARecoveryFile) {
  const auto before = GetProgramDir();
  // The recovery file is written to Log under the program directory, so that directory is pointed
  // at the temporary one for the flush.
  SetProgramDir(dir.path());
  vars.UpdateVar(0, Var("u1", "A", "line\tone"));
  vars.UpdateVar(0, Var("u2", "B", "2"));
  cut = true;
  // The result counts the saves that did not reach the table, here both.
  EXPECT_EQ(vars.FlushAtEnd(*db, 300), 2);
  // Restored before the assertions below, which can leave the test early and would otherwise leave
  // later tests with a directory that is gone.
  SetProgramDir(before);
  std::string found;
  for (auto& e : std::filesystem::directory_iterator(dir.path() / "Log"))
    if (e.path().filename().string().rfind("unsaved-vars-", 0) == 0) found = e.path().string();
  ASSERT_FALSE(found.empty());
  std::string text, err;
  ASSERT_TRUE(ReadFileBytes(found, text, &err));
  // Each line holds owner, name, type, join type and value, split by tabs. The tab inside the
  // value is written as a backslash and a t, so the line still has five fields.
  EXPECT_EQ(text, "u1\tA\t2\t0\tline\\tone\nu2\tB\t2\t0\t2\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, DbVarsFixture, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
