// The SQL layer on both back ends: SQLite directly, and ODBC through the
// SQLite ODBC driver (the path production takes to SQL Server); the T-SQL
// texts of the dialect are checked as written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "database/sql/SqlConnection.h"
#include "database/sql/SqlStatementCache.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Holds one set of connection tests against both back ends and then looks at parts on their own. A
// SqlLayer test gets its connection from Connect(), which picks the back end by GetParam(), opens
// it itself and, where it needs TBL_VAR, calls Schema() first; Rows() reads back what it wrote.
// The plain tests further down take SQLite for locks, scripts and a full disk, and check the
// dialect's texts and the row readers without the parameter. Refused is about the statement, Lost
// about the database behind it.
enum class Backend { Sqlite, Odbc };

std::string SqlTestOdbcDriver() {
  // The Debian package registers "SQLite3"; the library path serves where it did not.
  const char* lib = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  // The path is for x86-64; elsewhere it does not exist and the driver's registered name is used.
  // An ODBC Driver= entry takes either.
  return std::filesystem::exists(lib) ? std::string(lib) : std::string("SQLite3");
}

class SqlLayer : public ::testing::TestWithParam<Backend> {
 protected:
  std::unique_ptr<ISqlConnection> Connect(const std::string& name = "game.db") {
    const std::string file = (dir.path() / name).string();
    if (GetParam() == Backend::Sqlite) return MakeSqliteConnection(file);
    // The kind is Sqlite although the way goes through ODBC: the dialect has to fit the engine
    // that parses the text, not the driver.
    return MakeOdbcConnection("Driver=" + SqlTestOdbcDriver() + ";Database=" + file + ";Timeout=5000;",
                              TSqlKind::Sqlite);
  }
  void Schema(ISqlConnection& c) {
    // NOCASE on FLD_NAME makes "A" and "a" one primary key, which the upsert test relies on;
    // FLD_USERID compares with case.
    ASSERT_EQ(c.Exec("CREATE TABLE TBL_VAR (FLD_NAME TEXT NOT NULL COLLATE NOCASE, FLD_USERID TEXT NOT NULL, "
                     "FLD_VALUE TEXT, FLD_TYPE INTEGER, PRIMARY KEY (FLD_NAME, FLD_USERID))",
                     {}),
              TSqlStatus::Ok)
        << c.LastError();
  }
  // Copies each row, so the result may be used after the run. It returns a value and so cannot use
  // ASSERT; callers that read with at(0) get an exception on an empty result, where [0] would be
  // undefined.
  std::vector<TSqlRow> Rows(ISqlConnection& c, const std::string& sql, std::initializer_list<TSqlValue> params = {}) {
    std::vector<TSqlRow> rows;
    EXPECT_EQ(c.Exec(sql, params, [&](const TSqlRow& r) {
      rows.push_back(r);
      return true;
    }),
              TSqlStatus::Ok)
        << c.LastError();
    return rows;
  }
  test::TempDir dir;
  test::CaptureLog log;
};

TEST_P(SqlLayer, BoundValuesRoundTripIncludingTextThatLooksLikeSql) {
  auto c = Connect();
  ASSERT_TRUE(c->Open()) << c->LastError();
  Schema(*c);
  const std::string hostile = "x'); DROP TABLE TBL_VAR; --";
  const std::string chinese = "金刚之躯 一区";
  // The placeholders follow the columns: keys first, then values. The lists passed to Exec() below
  // have to keep that order.
  const std::string upsert = c->Dialect().Upsert("TBL_VAR", {"FLD_NAME", "FLD_USERID"}, {"FLD_VALUE", "FLD_TYPE"});
  std::int64_t changed = 0;
  ASSERT_EQ(c->Exec(upsert, {SqlText("A"), SqlText("u1"), SqlText(hostile), SqlInt(1)}, {}, &changed), TSqlStatus::Ok)
      << c->LastError();
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(c->Exec(upsert, {SqlText("B"), SqlText("u1"), SqlText(chinese), SqlNull()}), TSqlStatus::Ok);
  // The same key again updates the row; names compare without case.
  ASSERT_EQ(c->Exec(upsert, {SqlText("a"), SqlText("u1"), SqlText("9"), SqlInt(2)}), TSqlStatus::Ok);
  auto rows = Rows(*c, "SELECT FLD_NAME, FLD_VALUE, FLD_TYPE FROM TBL_VAR WHERE FLD_USERID = ? ORDER BY FLD_NAME",
                   {SqlText("u1")});
  ASSERT_EQ(rows.size(), 2u);
  // The row keeps the name "A" from the first insert: the update sets the value columns, not the
  // key.
  EXPECT_EQ(rows[0].Text(0), "A");
  EXPECT_EQ(rows[0].Int(1), 9);
  EXPECT_EQ(rows[0].Int(2), 2);
  EXPECT_EQ(rows[1].Text(1), chinese);
  EXPECT_TRUE(rows[1].IsNull(2));
  // The hostile text went in as a value: the table is still there.
  ASSERT_EQ(c->Exec(upsert, {SqlText("C"), SqlText("u2"), SqlText(hostile), SqlInt(0)}), TSqlStatus::Ok);
  EXPECT_EQ(Rows(*c, "SELECT FLD_VALUE FROM TBL_VAR WHERE FLD_USERID = ?", {SqlText("u2")}).at(0).Text(0), hostile);
  // Whole numbers, reals and bytes keep their kind.
  ASSERT_EQ(c->Exec("CREATE TABLE T2 (N INTEGER, D REAL, B BLOB)", {}), TSqlStatus::Ok);
  // The literal is split because a, b and c are hex digits and would join the \xff escape; the
  // length 6 is given because the first byte is zero and would end the string.
  const std::string bytes("\x00\x01\xff" "abc", 6);
  ASSERT_EQ(c->Exec("INSERT INTO T2 VALUES (?, ?, ?)", {SqlInt(-9'000'000'000'000LL), 2.5, TSqlBytes{bytes}}),
            TSqlStatus::Ok)
      << c->LastError();
  auto r2 = Rows(*c, "SELECT N, D, B FROM T2");
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(r2[0].Int(0), -9'000'000'000'000LL);
  EXPECT_DOUBLE_EQ(r2[0].Real(1), 2.5);
  ASSERT_TRUE(std::holds_alternative<TSqlBytes>(r2[0].cols[2]));
  EXPECT_EQ(std::get<TSqlBytes>(r2[0].cols[2]).data, bytes);
}

TEST_P(SqlLayer, TransactionsCommitOrRollBackWhole) {
  auto c = Connect();
  ASSERT_TRUE(c->Open());
  Schema(*c);
  const std::string ins = "INSERT INTO TBL_VAR (FLD_NAME, FLD_USERID, FLD_VALUE) VALUES (?, ?, ?)";
  {
    // t is left without Commit(), and its destructor rolls back. Row A went in before the refusal,
    // so an empty table shows that the good statement was undone too.
    TSqlTransaction t(*c);
    ASSERT_EQ(t.Status(), TSqlStatus::Ok) << c->LastError();
    ASSERT_EQ(c->Exec(ins, {SqlText("A"), SqlText("u"), SqlText("1")}), TSqlStatus::Ok);
    // A refused statement inside: the caller leaves without committing.
    EXPECT_EQ(c->Exec(ins, {SqlText("A"), SqlText("u"), SqlText("2")}), TSqlStatus::Refused);
  }
  EXPECT_TRUE(Rows(*c, "SELECT * FROM TBL_VAR").empty());
  {
    TSqlTransaction t(*c);
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(c->Exec(ins, {SqlText("V" + std::to_string(i)), SqlText("u"), SqlText("x")}), TSqlStatus::Ok);
    ASSERT_EQ(t.Commit(), TSqlStatus::Ok) << c->LastError();
  }
  EXPECT_EQ(Rows(*c, "SELECT COUNT(*) FROM TBL_VAR").at(0).Int(0), 100);
  std::int64_t changed = 0;
  // V1 and V10 to V19 match: 1 + 10 = 11 rows.
  ASSERT_EQ(c->Exec("DELETE FROM TBL_VAR WHERE FLD_NAME LIKE ?", {SqlText("V1%")}, {}, &changed), TSqlStatus::Ok);
  EXPECT_EQ(changed, 11);
  // A reader may stop early.
  int seen = 0;
  // Returns true for rows 1 and 2 and false at row 3. Stopping a run this way is still Ok, not an
  // error.
  ASSERT_EQ(c->Exec("SELECT FLD_NAME FROM TBL_VAR", {}, [&](const TSqlRow&) { return ++seen < 3; }), TSqlStatus::Ok);
  EXPECT_EQ(seen, 3);
}

TEST_P(SqlLayer, RefusedStatementsAreLoggedWithCodesOnly) {
  auto c = Connect();
  ASSERT_TRUE(c->Open());
  log.Clear();
  EXPECT_EQ(c->Exec("SELECT * FROM NO_SUCH_TABLE WHERE X = ?", {SqlText("secret-value")}), TSqlStatus::Refused);
  EXPECT_NE(c->LastError().find("NO_SUCH_TABLE"), std::string::npos) << c->LastError();  // the statement's head
  EXPECT_TRUE(log.Contains("[SQL] "));
  for (auto& l : log.Lines()) EXPECT_EQ(l.text.find("secret-value"), std::string::npos) << l.text;
  // The connection still serves.
  EXPECT_EQ(Rows(*c, "SELECT 1").at(0).Int(0), 1);
  if (GetParam() == Backend::Sqlite) {
    // Parameters must match the placeholders; two statements are refused.
    EXPECT_EQ(c->Exec("SELECT ?", {}), TSqlStatus::Refused);
    EXPECT_EQ(c->Exec("SELECT 1; SELECT 2", {}), TSqlStatus::Refused);
  }
}

TEST_P(SqlLayer, StatementsArePreparedOnceBoundAfreshAndKeptWithinTheBound) {
  auto c = Connect();
  ASSERT_TRUE(c->Open());
  Schema(*c);
  const std::string ins = "INSERT INTO TBL_VAR (FLD_NAME, FLD_USERID, FLD_VALUE, FLD_TYPE) VALUES (?, ?, ?, ?)";
  const auto before = c->StatementStats();
  // Each run binds its own values: a null after a text, a text after a null.
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(c->Exec(ins, {SqlText("N" + std::to_string(i)), SqlText("u"), i % 2 ? SqlNull() : SqlText("t" + std::to_string(i)),
                            i % 2 ? SqlInt(i) : SqlNull()}),
              TSqlStatus::Ok)
        << c->LastError();
  auto after = c->StatementStats();
  EXPECT_EQ(after.prepared - before.prepared, 1u);
  EXPECT_EQ(after.reused - before.reused, 39u);
  auto rows = Rows(*c, "SELECT FLD_VALUE, FLD_TYPE FROM TBL_VAR WHERE FLD_NAME IN (?, ?)", {SqlText("N38"), SqlText("N39")});
  ASSERT_EQ(rows.size(), 2u);
  // There is no ORDER BY, so the rows are told apart by the null. i = 38 bound "t38" and a null
  // type, i = 39 a null text and 39; a value left over from the run before would show here.
  for (const TSqlRow& r : rows) {
    if (r.IsNull(0)) {
      EXPECT_EQ(r.Int(1), 39);
    } else {
      EXPECT_EQ(r.Text(0), "t38");
      EXPECT_TRUE(r.IsNull(1));
    }
  }
  // A refused run leaves the kept statement usable.
  EXPECT_EQ(c->Exec(ins, {SqlText("N1"), SqlText("u"), SqlNull(), SqlNull()}), TSqlStatus::Refused);
  // N1 is taken since the loop above, so that insert breaks the key. If the kept statement were
  // not reset after the failure, this next run with it would fail too.
  EXPECT_EQ(c->Exec(ins, {SqlText("N40"), SqlText("u"), SqlNull(), SqlNull()}), TSqlStatus::Ok) << c->LastError();
  // More texts than the bound: the least recently used go, the recent stay.
  const auto sel = [](std::size_t n) { return "SELECT ? + " + std::to_string(n); };
  // Runs n = 0 up to the bound + 9, each a text of its own; with 1 bound the result is n + 1. The
  // surplus texts push out the ones used longest ago, text 0 among them.
  for (std::size_t n = 0; n < kSqlStatementCacheMax + 10; ++n)
    ASSERT_EQ(Rows(*c, sel(n), {SqlInt(1)}).at(0).Int(0), static_cast<std::int64_t>(n + 1));
  EXPECT_EQ(c->StatementStats().kept, kSqlStatementCacheMax);
  after = c->StatementStats();
  EXPECT_EQ(Rows(*c, sel(kSqlStatementCacheMax + 9), {SqlInt(2)}).at(0).Int(0),
            static_cast<std::int64_t>(kSqlStatementCacheMax + 11));
  EXPECT_EQ(c->StatementStats().prepared, after.prepared) << "the most recent is kept";
  EXPECT_EQ(Rows(*c, sel(0), {SqlInt(5)}).at(0).Int(0), 5);
  EXPECT_EQ(c->StatementStats().prepared, after.prepared + 1) << "the oldest was dropped";
}

TEST_P(SqlLayer, KeptStatementsRestartAfterAnEarlyStopServeNestedRunsAndGoWithReconnectOrSchemaChange) {
  auto c = Connect();
  ASSERT_TRUE(c->Open());
  ASSERT_EQ(c->Exec("CREATE TABLE T (A INTEGER)", {}), TSqlStatus::Ok);
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(c->Exec("INSERT INTO T (A) VALUES (?)", {SqlInt(i)}), TSqlStatus::Ok);
  const std::string all = "SELECT * FROM T ORDER BY A";
  // A reader stopped after one row: the next run starts from the first row.
  int seen = 0;
  // False at the first row. If the kept statement were not reset, the next run would go on at row
  // 2.
  ASSERT_EQ(c->Exec(all, {}, [&](const TSqlRow&) { return ++seen < 1; }), TSqlStatus::Ok);
  auto rows = Rows(*c, all);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Int(0), 1);
  // The same text run again from inside its own reader gets all rows,
  // and the outer run goes on where it was.
  std::vector<std::int64_t> outer;
  std::size_t innerRows = 0;
  ASSERT_EQ(c->Exec(all, {}, [&](const TSqlRow& r) {
    outer.push_back(r.Int(0));
    // Runs the inner query once, at the first outer row. One statement cannot hold two positions,
    // so the inner run needs another than the outer one; sharing it would lose the outer's place.
    if (outer.size() == 1) innerRows = Rows(*c, all).size();
    return true;
  }),
            TSqlStatus::Ok)
      << c->LastError();
  EXPECT_EQ(outer, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(innerRows, 3u);
  // A change of the schema drops what was kept: "*" now has two columns.
  ASSERT_EQ(Rows(*c, all).at(0).Size(), 1u);
  ASSERT_EQ(c->Exec("ALTER TABLE T ADD COLUMN B TEXT", {}), TSqlStatus::Ok) << c->LastError();
  EXPECT_EQ(c->StatementStats().kept, 0u);
  EXPECT_EQ(Rows(*c, all).at(0).Size(), 2u);
  // A reconnect drops them too; the same texts run on the new connection.
  c->Close();
  EXPECT_EQ(c->StatementStats().kept, 0u);
  ASSERT_TRUE(c->Open());
  const auto before = c->StatementStats();
  EXPECT_EQ(Rows(*c, all).size(), 3u);
  ASSERT_EQ(c->Exec("INSERT INTO T (A, B) VALUES (?, ?)", {SqlInt(4), SqlText("b")}), TSqlStatus::Ok) << c->LastError();
  EXPECT_EQ(Rows(*c, all).size(), 4u);
  // Two texts on the new connection: the SELECT, whose second run reuses it, and the INSERT.
  EXPECT_EQ(c->StatementStats().prepared - before.prepared, 2u);
}

TEST_P(SqlLayer, AFileThatCannotBeOpenedIsLost) {
  auto c = Connect("no/such/dir/game.db");
  log.Clear();
  EXPECT_FALSE(c->Open());
  EXPECT_EQ(c->Exec("SELECT 1", {}), TSqlStatus::Lost);
  EXPECT_FALSE(c->LastError().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlLayer, ::testing::Values(Backend::Sqlite, Backend::Odbc),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Odbc"; });

TEST(SqlLayerSqlite, LockedFileIsLostAndTheSchemaScriptRuns) {
  test::TempDir dir;
  test::CaptureLog log;
  const std::string file = (dir.path() / "game.db").string();
  auto a = MakeSqliteConnection(file, 50);
  auto b = MakeSqliteConnection(file, 50);
  ASSERT_TRUE(a->Open());
  ASSERT_TRUE(RunSqliteScript(*a, "CREATE TABLE A (X INTEGER); CREATE TABLE B (Y TEXT);"));
  ASSERT_TRUE(b->Open());
  TSqlTransaction hold(*a);
  ASSERT_EQ(a->Exec("INSERT INTO A VALUES (?)", {SqlInt(1)}), TSqlStatus::Ok);
  // SQLite has one writer at a time, and a holds the lock until its transaction ends. Lost tells
  // the caller that the same statement may succeed later, as it does after the commit.
  EXPECT_EQ(b->Exec("INSERT INTO A VALUES (?)", {SqlInt(2)}), TSqlStatus::Lost);  // writes wait, then give up
  ASSERT_EQ(hold.Commit(), TSqlStatus::Ok);
  EXPECT_EQ(b->Exec("INSERT INTO A VALUES (?)", {SqlInt(2)}), TSqlStatus::Ok) << b->LastError();
  EXPECT_FALSE(RunSqliteScript(*a, "CREATE TABLE A (X INTEGER);"));
  // A script that fails half-way leaves nothing of itself behind, and the
  // connection takes the next statement outside any transaction.
  EXPECT_FALSE(RunSqliteScript(*a, "CREATE TABLE C (Z INTEGER); CREATE TABLE A (X INTEGER);"));
  // Refused because C does not exist: its CREATE ran before the script failed and was undone with
  // it.
  EXPECT_EQ(a->Exec("SELECT COUNT(*) FROM C", {}), TSqlStatus::Refused);
  EXPECT_EQ(a->Exec("INSERT INTO A VALUES (?)", {SqlInt(3)}), TSqlStatus::Ok);
  EXPECT_EQ(b->Exec("INSERT INTO A VALUES (?)", {SqlInt(4)}), TSqlStatus::Ok) << b->LastError();
  // Inside a caller's transaction the script is part of it.
  {
    TSqlTransaction outer(*a);
    // In SQLite a CREATE TABLE can be rolled back like a row. The script must not commit by itself
    // here, or D would outlive the rollback of outer.
    ASSERT_TRUE(RunSqliteScript(*a, "CREATE TABLE D (W INTEGER);"));
  }  // rolled back
  EXPECT_EQ(a->Exec("SELECT COUNT(*) FROM D", {}), TSqlStatus::Refused);
}

// A full disk (here a file-size limit of 0 bytes, in a child process: the
// limit holds for the whole process) fails every write, reopen after
// reopen: the connection says so once, and again only after a write has
// gone through in between.
TEST(SqlLayerSqlite, AFullDiskIsLoggedOnceUntilAWriteSucceeds) {
  test::TempDir dir;
  const std::string file = (dir.path() / "game.db").string();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child reports through its exit code, as a failed EXPECT in it would not reach the
    // parent's test: 1, 4, 8 and 16 each stand for one check and may add up, at most to 29. 100
    // means the set-up failed.
    int code = 0;
    {
      test::CaptureLog log;
      ::signal(SIGXFSZ, SIG_IGN);
      auto c = MakeSqliteConnection(file, 50);
      // _exit() ends the child at once, without the exit handlers and buffered output it inherited
      // from the test program.
      if (!c->Open() || c->Exec("CREATE TABLE A (X BLOB)", {}) != TSqlStatus::Ok) ::_exit(100);
      // Another connection keeps the file open, as the server's other
      // workers do: the failing one reopens at each try.
      auto other = MakeSqliteConnection(file, 50);
      if (other->Exec("SELECT COUNT(*) FROM A", {}) != TSqlStatus::Ok) ::_exit(100);
      rlimit room{};
      ::getrlimit(RLIMIT_FSIZE, &room);
      rlimit full = room;
      // Only the soft limit drops to 0; the hard limit stays, so the process may raise it again
      // when space returns. With SIGXFSZ ignored a write past the limit fails with an error, where
      // the signal would end the process.
      full.rlim_cur = 0;
      const auto said = [&] {
        int n = 0;
        for (auto& l : log.Lines()) n += l.text.find("[SQL] ") != std::string::npos;
        return n;
      };
      const TSqlValue blob = TSqlBytes{std::string(20000, 'x')};
      ::setrlimit(RLIMIT_FSIZE, &full);
      for (int i = 0; i < 3; ++i)
        if (c->Exec("INSERT INTO A VALUES (?)", {blob}) != TSqlStatus::Lost) code |= 1;
      if (said() != 1) code |= 4;
      ::setrlimit(RLIMIT_FSIZE, &room);  // space returns
      if (c->Exec("INSERT INTO A VALUES (?)", {blob}) != TSqlStatus::Ok) code |= 8;
      ::setrlimit(RLIMIT_FSIZE, &full);  // and runs out again: a new outage
      // The log is not cleared between outages, so the count goes from 1 to 2: the write that
      // succeeded is what lets the next failure speak again.
      for (int i = 0; i < 2; ++i) c->Exec("INSERT INTO A VALUES (?)", {blob});
      if (said() != 2) code |= 16;
      ::setrlimit(RLIMIT_FSIZE, &room);
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  const int code = WEXITSTATUS(status);
  // Tested first: 100 has the bit of value 4 set, so the checks below would misread it.
  ASSERT_NE(code, 100) << "the file could not be set up";
  EXPECT_EQ(code & 1, 0) << "a write on the full disk was not lost";
  EXPECT_EQ(code & 4, 0) << "three failed writes were not logged once";
  EXPECT_EQ(code & 8, 0) << "the write after space returned failed";
  EXPECT_EQ(code & 16, 0) << "the second outage was not logged once more";
}

TEST(SqlDialect, TSqlAndSqliteTexts) {
  const TSqlDialect ms(TSqlKind::SqlServer), lite(TSqlKind::Sqlite);
  EXPECT_EQ(ms.Table("TBL_VAR"), "dbo.TBL_VAR");
  EXPECT_EQ(ms.ReadTable("TBL_VAR"), "dbo.TBL_VAR WITH(NOLOCK)");
  EXPECT_EQ(lite.ReadTable("TBL_VAR"), "TBL_VAR");
  // A caller writes both Top() and Limit() and each dialect fills in one: T-SQL limits before the
  // columns, SQLite at the end.
  EXPECT_EQ("SELECT " + ms.Top(10) + "A FROM T" + ms.Limit(10), "SELECT TOP 10 A FROM T");
  EXPECT_EQ("SELECT " + lite.Top(10) + "A FROM T" + lite.Limit(10), "SELECT A FROM T LIMIT 10");
  EXPECT_EQ(ms.IsNull("A", "0"), "ISNULL(A, 0)");
  EXPECT_EQ(lite.IsNull("A", "0"), "IFNULL(A, 0)");
  EXPECT_EQ(ms.TryCastInt("FLD_VALUE"), "TRY_CAST(FLD_VALUE AS BIGINT)");
  EXPECT_EQ(ms.Upsert("TBL_VAR", {"FLD_NAME", "FLD_USERID"}, {"FLD_VALUE"}),
            "MERGE dbo.TBL_VAR WITH (HOLDLOCK) AS t USING (SELECT ? AS FLD_NAME, ? AS FLD_USERID, ? AS FLD_VALUE) AS s "
            "ON t.FLD_NAME = s.FLD_NAME AND t.FLD_USERID = s.FLD_USERID WHEN MATCHED THEN UPDATE SET FLD_VALUE = "
            "s.FLD_VALUE WHEN NOT MATCHED THEN INSERT (FLD_NAME, FLD_USERID, FLD_VALUE) VALUES (s.FLD_NAME, "
            "s.FLD_USERID, s.FLD_VALUE);");
  EXPECT_EQ(lite.Upsert("TBL_VAR", {"FLD_NAME", "FLD_USERID"}, {"FLD_VALUE"}),
            "INSERT INTO TBL_VAR (FLD_NAME, FLD_USERID, FLD_VALUE) VALUES (?, ?, ?) ON CONFLICT(FLD_NAME, FLD_USERID) "
            "DO UPDATE SET FLD_VALUE = excluded.FLD_VALUE");
  EXPECT_EQ(ms.DeleteJoin("TBL_FRIEND", "TBL_CHARACTER", "t.FLD_FRIEND = s.FLD_USERID", "s.FLD_DELETED = 1"),
            "DELETE t FROM dbo.TBL_FRIEND t JOIN dbo.TBL_CHARACTER s ON t.FLD_FRIEND = s.FLD_USERID WHERE "
            "s.FLD_DELETED = 1");
  // Values stand in braces and a closing brace inside one is doubled, so the semicolon and UID
  // after it stay part of the password and do not become an entry of their own.
  EXPECT_EQ(OdbcConnectionString({kSqlServerOdbcDriver, "10.0.0.5", 1433, "game", "sa", "p};UID=x"}),
            "Driver={ODBC Driver 18 for SQL Server};Server={10.0.0.5,1433};Database={game};UID={sa};PWD={p}};UID=x};");
  EXPECT_EQ(OdbcConnectionString({kSqlServerOdbcDriver, "db", 0, "g", "u", "p"}),
            "Driver={ODBC Driver 18 for SQL Server};Server={db};Database={g};UID={u};PWD={p};");
}

TEST(SqlDialect, SqliteFormsRunAndMatchTheirMeaning) {
  test::TempDir dir;
  auto c = MakeSqliteConnection((dir.path() / "d.db").string());
  ASSERT_TRUE(c->Open());
  const TSqlDialect& d = c->Dialect();
  // SQLite has no TRY_CAST, and its CAST would give 0 for "abc" and 9 for "9x". The dialect's form
  // has to give null for text that is not a whole number, "1.5" included; spaces around it and a
  // sign are taken.
  struct Case {
    const char* text;
    bool isNull;
    std::int64_t value;
  } cases[] = {{"12", false, 12}, {" -7 ", false, -7}, {"+3", false, 3}, {"1.5", true, 0},
               {"abc", true, 0},  {"", true, 0},       {"-", true, 0},   {"9x", true, 0}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.text);
    TSqlRow got;
    ASSERT_EQ(c->Exec("SELECT " + d.TryCastInt("v") + " FROM (SELECT ? AS v)", {SqlText(tc.text)},
                      [&](const TSqlRow& r) {
                        got = r;
                        return true;
                      }),
              TSqlStatus::Ok)
        << c->LastError();
    EXPECT_EQ(got.IsNull(0), tc.isNull);
    if (!tc.isNull) EXPECT_EQ(got.Int(0), tc.value);
  }
  ASSERT_EQ(c->Exec("CREATE TABLE F (FLD_FRIEND TEXT)", {}), TSqlStatus::Ok);
  ASSERT_EQ(c->Exec("CREATE TABLE C (FLD_USERID TEXT, FLD_DELETED INTEGER)", {}), TSqlStatus::Ok);
  ASSERT_EQ(c->Exec("INSERT INTO F VALUES ('a'), ('b'), ('c')", {}), TSqlStatus::Ok);
  ASSERT_EQ(c->Exec("INSERT INTO C VALUES ('a', 1), ('b', 0)", {}), TSqlStatus::Ok);
  std::int64_t changed = 0;
  // a has a deleted match, b a match that is not deleted, c none: one row goes.
  ASSERT_EQ(c->Exec(d.DeleteJoin("F", "C", "t.FLD_FRIEND = s.FLD_USERID", "s.FLD_DELETED = ?"), {SqlInt(1)}, {},
                    &changed),
            TSqlStatus::Ok)
      << c->LastError();
  EXPECT_EQ(changed, 1);
}

TEST(SqlValues, RowReadersConvertAndDefault) {
  TSqlRow r;
  r.cols = {std::monostate{}, std::int64_t{5}, 2.9, std::string(" 42 "), std::string("x"), TSqlBytes{"ab"}, 1e300};
  EXPECT_TRUE(r.IsNull(0));
  // A column past the end reads as null, not out of bounds.
  EXPECT_TRUE(r.IsNull(99));
  EXPECT_EQ(r.Int(0, -1), -1);
  EXPECT_EQ(r.Int(1), 5);
  EXPECT_EQ(r.Int(2), 2);
  EXPECT_EQ(r.Int(3), 42);
  EXPECT_EQ(r.Int(4, -1), -1);
  // 1e300 does not fit in 64 bits; converting it straight would be undefined in C++, so the reader
  // stops at the largest value.
  EXPECT_EQ(r.Int(6), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(r.Text(1), "5");
  // Bytes are not text: the reader gives an empty string instead of "ab".
  EXPECT_EQ(r.Text(5), "");
  EXPECT_EQ(SqlPlaceholders(3), "?, ?, ?");
  EXPECT_EQ(SqlPlaceholders(0), "");
}

}  // namespace
}  // namespace quarn
