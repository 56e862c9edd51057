// The game database as the server opens it: the schema script on a new
// SQLite file (and never on SQL Server), the choice of back end by the
// settings, and the keys the upserts and name look-ups rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/GameConfig.h"
#include "config/SetupJson.h"
#include "database/GameSchema.h"
#include "database/sql/SqlDialect.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Gives the first column of the first row as a number, so it also serves to read a single value.
// The callback returns false to stop after that row. A result of -1 means that no row came back,
// which differs from a count of 0.
std::int64_t CountRows(ISqlConnection& c, const std::string& sql, std::initializer_list<TSqlValue> params = {}) {
  std::int64_t n = -1;
  EXPECT_EQ(c.Exec(sql, params, [&](const TSqlRow& r) {
    n = r.Int(0);
    return false;
  }),
            TSqlStatus::Ok)
      << c.LastError();
  return n;
}

// Each test gets an empty directory of its own, so the database file is new every time and no rows
// carry over. The tests make a connection from a configuration, open it, and only then prepare it.
class GameDb : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::CaptureLog log;
};

TEST_F(GameDb, NewFileGetsEveryTableOnceAndKeepsRowsOnTheNextStart) {
  TGameConfig cfg;
  auto c = MakeGameDbConnection(cfg, dir.path());
  ASSERT_EQ(c->Dialect().Kind(), TSqlKind::Sqlite);
  ASSERT_TRUE(c->Open()) << c->LastError();
  ASSERT_TRUE(PrepareGameDb(*c));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / kGameDbFileName));
  for (const char* table : {"TBL_VAR", "TBL_ITEM_EX_ABIL", "TBL_CHARACTER", "TBL_HERO", "TBL_LINE", "pay",
                            "TBL_CONFIG", "Qrn_Disble_List", "Qrn_Disble_Chat"})
    EXPECT_EQ(CountRows(*c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {SqlText(table)}),
              1)
        << table;
  // This row is the marker for the second start: a script that dropped or rebuilt the table would
  // lose it.
  ASSERT_EQ(c->Exec("INSERT INTO TBL_LINE(Time, Num) VALUES(?, ?)", {SqlInt(1), SqlInt(7)}), TSqlStatus::Ok);
  c->Close();

  auto again = MakeGameDbConnection(cfg, dir.path());
  ASSERT_TRUE(again->Open());
  ASSERT_TRUE(PrepareGameDb(*again));
  // Preparing an existing file must succeed and leave its tables alone, since it runs at every
  // start.
  EXPECT_EQ(CountRows(*again, "SELECT COUNT(*) FROM TBL_LINE"), 1);
}

TEST_F(GameDb, UpsertKeysHoldOneRowAndNamesIgnoreCase) {
  auto c = MakeGameDbConnection(TGameConfig{}, dir.path());
  ASSERT_TRUE(c->Open());
  ASSERT_TRUE(PrepareGameDb(*c));
  // Parameters follow the two column lists, keys first: owner, name, type, then value and join
  // type. The statement works as an update only if the table has a unique key over those three
  // columns.
  const std::string upsert = c->Dialect().Upsert("TBL_VAR", {"FLD_USERID", "FLD_VAR_NAME", "FLD_TYPE"},
                                                 {"FLD_VAR_VALUE", "FLD_JOINTYPE"});
  for (const char* value : {"1", "2"})
    ASSERT_EQ(c->Exec(upsert, {SqlText("u1"), SqlText("Score"), SqlInt(1), SqlText(value), SqlInt(0)}),
              TSqlStatus::Ok)
        << c->LastError();
  // The same variable named in another case is the same row.
  ASSERT_EQ(c->Exec(upsert, {SqlText("u1"), SqlText("SCORE"), SqlInt(1), SqlText("3"), SqlInt(0)}), TSqlStatus::Ok);
  EXPECT_EQ(CountRows(*c, "SELECT COUNT(*) FROM TBL_VAR"), 1);
  // The third save, under "SCORE", replaced the "2", and the look-up by "score" still finds it.
  // The stored text "3" is read as the number 3.
  EXPECT_EQ(CountRows(*c, "SELECT FLD_VAR_VALUE FROM TBL_VAR WHERE FLD_VAR_NAME = ?", {SqlText("score")}), 3);

  ASSERT_EQ(c->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER) VALUES(?, ?)",
                    {SqlText("u1"), SqlText("Hero")}),
            TSqlStatus::Ok);
  // Character names are matched without regard to case as well, so "hERO" finds "Hero".
  EXPECT_EQ(CountRows(*c, "SELECT COUNT(*) FROM TBL_CHARACTER WHERE FLD_CHARACTER = ?", {SqlText("hERO")}), 1);
  // Two characters may not share a key.
  EXPECT_EQ(c->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER) VALUES(?, ?)",
                    {SqlText("u1"), SqlText("Other")}),
            TSqlStatus::Refused);
}

TEST_F(GameDb, SetupSectionChoosesTheBackEnd) {
  struct Case {
    const char* json;
    TSqlKind kind;
  };
  // The presence of the QuarnDB-Config section decides, not what is in it: even an empty section
  // selects SQL Server.
  const Case cases[] = {
      {R"({"Server": {"ServerName": "x"}})", TSqlKind::Sqlite},
      {R"({"QuarnDB-Config": {"QuarnDBIpaddr": "10.0.0.5", "QuarnDBPort": 1433}})", TSqlKind::SqlServer},
      {R"({"QuarnDB-Config": {}})", TSqlKind::SqlServer},
  };
  for (const Case& k : cases) {
    const auto file = dir.path() / "Setup.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // ReadSetupJson opens the file. Truncating removes the previous case's text.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << k.json;
    TGameConfig cfg;
    ReadSetupJson(file.string(), cfg);
    auto c = MakeGameDbConnection(cfg, dir.path());
    EXPECT_EQ(c->Dialect().Kind(), k.kind) << k.json;
    // Making a connection does not open it, so the SQL Server cases need no server.
    EXPECT_FALSE(c->IsOpen());
  }
  // No Setup.json at all: the embedded file.
  TGameConfig none;
  EXPECT_EQ(ReadSetupJson((dir.path() / "missing.json").string(), none), TSetupJsonResult::Missing);
  EXPECT_EQ(MakeGameDbConnection(none, dir.path())->Dialect().Kind(), TSqlKind::Sqlite);
}

TEST_F(GameDb, ScriptNeverRunsOnSqlServer) {
  // The SQLite ODBC driver standing in for SQL Server: nothing is created.
  const char* lib = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  // Without the library at that path, the driver is looked up by its registered name.
  const std::string driver = std::filesystem::exists(lib) ? std::string(lib) : std::string("SQLite3");
  const std::string file = (dir.path() / "server.db").string();
  // The kind passed here, not the driver behind it, is what makes PrepareGameDb treat this as SQL
  // Server. The file stays plain SQLite, so it can be inspected afterwards.
  auto c = MakeOdbcConnection("Driver=" + driver + ";Database=" + file + ";Timeout=5000;", TSqlKind::SqlServer);
  ASSERT_TRUE(c->Open()) << c->LastError();
  // Skipping the script counts as success, so a start on SQL Server goes on.
  EXPECT_TRUE(PrepareGameDb(*c));
  c->Close();
  auto look = MakeSqliteConnection(file);
  ASSERT_TRUE(look->Open());
  EXPECT_EQ(CountRows(*look, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 0);
}

// The target table is t and the joined one is s. For a variable whose owner has no character, the
// left join fills s with nulls, and the IS NULL condition picks exactly those rows; an inner join
// would find none. SQLite has no join in DELETE, so there the rows are chosen by rowid in a
// subquery.
TEST(GameDbDialect, DeleteWithALeftJoinReachesRowsWithoutAPartner) {
  EXPECT_EQ(TSqlDialect(TSqlKind::SqlServer)
                .DeleteJoin("TBL_VAR", "TBL_CHARACTER", "s.FLD_USERID = t.FLD_USERID", "s.FLD_USERID IS NULL", true),
            "DELETE t FROM dbo.TBL_VAR t LEFT JOIN dbo.TBL_CHARACTER s ON s.FLD_USERID = t.FLD_USERID "
            "WHERE s.FLD_USERID IS NULL");
  EXPECT_EQ(TSqlDialect(TSqlKind::Sqlite)
                .DeleteJoin("TBL_VAR", "TBL_CHARACTER", "s.FLD_USERID = t.FLD_USERID", "s.FLD_USERID IS NULL", true),
            "DELETE FROM TBL_VAR WHERE rowid IN (SELECT t.rowid FROM TBL_VAR t LEFT JOIN TBL_CHARACTER s ON "
            "s.FLD_USERID = t.FLD_USERID WHERE s.FLD_USERID IS NULL)");
}

}  // namespace
}  // namespace quarn
