// The ranking lists the worker rebuilds (the golden JSON of each kind of
// definition, the filter file, definitions that keep their data) and the
// script's ranking copy into player variables, over a real SQLite file and
// over ODBC.
#include <gtest/gtest.h>

#include <fstream>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbSort.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Runs the ranking code on the test's own thread against a small seeded database, once for each
// back end. The worker registers no requests here; it only supplies the connection. A test sets
// defs and filter, calls IniSort, and reads the lists from results and the number of refreshes
// from refreshed.
class DbSortFixture : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void SetUp() override {
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(), [](TDbThread&) {});
    ASSERT_TRUE(db->Connected());
    // u1..u4 characters (u4 deleted), one hero.
    Run("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_SEX, FLD_JOB, FLD_LEVEL, FLD_RELEVEL, FLD_EXP, "
        "FLD_DELETED) VALUES('u1', 'Ann', 1, 0, 50, 0, 10, 0), ('u2', 'Bob', 0, 1, 60, 1, 5, 0), "
        "('u3', 'Cid', 0, 0, 50, 0, 20, 0), ('u4', 'Dee', 1, 0, 99, 9, 0, 1)");
    // The hero is the only row the hero list can rank, and it has its own user id apart from its
    // master's.
    Run("INSERT INTO TBL_HERO(FLD_USERID, FLD_CHARACTER, FLD_JOB, FLD_LEVEL, FLD_HEROMASTERUSERID) "
        "VALUES('h1', 'Pet', 2, 40, 'u1')");
    // The values are text, and 7 against 12 tells the orders apart: by number u3 leads with 12, by
    // text '7' would come first.
    Run("INSERT INTO TBL_VAR(FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES('u1', 'Kills', 1, '7'), "
        "('u2', 'Kills', 1, 'x'), ('u3', 'Kills', 1, '12')");
    // The hooks read the members at each call, so a test may change defs or filter between two
    // IniSort calls without setting the hooks again.
    hooks.defs = [this] { return defs; };
    hooks.filterFile = [this] { return filter; };
    hooks.guildName = [](const std::string& u) { return u == "u3" ? std::string("Wolves") : std::string(); };
    hooks.refreshed = [this] { ++refreshed; };
  }
  void TearDown() override { db->Stop(); }
  void Run(const std::string& sql) { ASSERT_EQ(db->Exec(sql, {}), TSqlStatus::Ok); }

  // Members are destroyed in reverse order, so the worker is gone before the directory that holds
  // its file.
  test::TempDir dir;
  test::CaptureLog log;
  std::unique_ptr<TDbThread> db;
  // Without a value there are no definitions at all, and IniSort then succeeds without a refresh.
  std::optional<std::vector<TSortDef>> defs;
  std::string filter;
  int refreshed = 0;
  TIniSortHooks hooks;
  TSortResults results;
};

TEST_P(DbSortFixture, EachDefinitionGivesItsGoldenJson) {
  // One definition of each kind; the filter drops u2 from the character lists.
  filter = (dir.path() / "SortFilter.txt").string();
  // The temporary stream closes at the end of the statement, so the file is complete before
  // IniSort reads it. The blank line and the id with quotes must not change the match: u1 and u3
  // still have to appear.
  std::ofstream(filter) << "u2\r\n\r\nx' OR '1'='1\r\n";
  defs = std::vector<TSortDef>{{1, 3, 2, ""}, {2, 3, 3, "Kills"}, {3, 13, 2, ""}, {4, 0, 1, ""}, {5, 3, 9, ""}};
  results.Set(5, {"old", {"keep"}});
  ASSERT_TRUE(IniSort(*db, hooks, results));
  // One refresh for the whole pass, not one for each of the five definitions.
  EXPECT_EQ(refreshed, 1);
  // Ann and Cid tie on level 50, and Cid with 20 experience stands before Ann with 10. Dee at
  // level 99 would lead but is deleted.
  const char* golden[] = {
      R"([{"UserID":"u3","Name":"Cid","Sex":0,"ReLevel":0,"Level":50,"VarValue":50,"GuildName":"Wolves","Job":0},)"
      R"({"UserID":"u1","Name":"Ann","Sex":1,"ReLevel":0,"Level":50,"VarValue":50,"GuildName":"","Job":0}])",
      R"([{"UserID":"u3","Name":"Cid","Sex":0,"ReLevel":0,"Level":50,"VarValue":12,"GuildName":"Wolves","Job":0},)"
      R"({"UserID":"u1","Name":"Ann","Sex":1,"ReLevel":0,"Level":50,"VarValue":7,"GuildName":"","Job":0}])",
      R"([{"UserID":"h1","Name":"Pet","Sex":0,"ReLevel":0,"Level":40,"VarValue":40,"GuildName":"","Job":2}])",
      R"([{"UserID":"u3","Name":"Cid","Sex":0,"ReLevel":0,"Level":50,"VarValue":0,"GuildName":"Wolves","Job":0},)"
      R"({"UserID":"u1","Name":"Ann","Sex":1,"ReLevel":0,"Level":50,"VarValue":0,"GuildName":"","Job":0}])",
  };
  // Ids 1 to 4 follow the order of golden, so id 3 is compared with golden[2].
  for (int id = 1; id <= 4; ++id) {
    auto r = results.Get(id);
    ASSERT_TRUE(r) << id;
    EXPECT_EQ(r->sSortData, golden[id - 1]) << id;
  }
  EXPECT_EQ(results.Get(1)->arrSortName[0], "Cid");
  EXPECT_EQ(results.Get(1)->arrSortName[1], "Ann");
  // Only two characters are ranked, so the third name slot reads as empty.
  EXPECT_EQ(results.Get(1)->arrSortName[2], "");
  // A definition of an unknown kind keeps its data.
  EXPECT_EQ(results.Get(5)->sSortData, "old");
  EXPECT_EQ(results.Get(5)->arrSortName[0], "keep");

  // Without the filter and with level bounds, job 1 (Bob) is ranked.
  filter.clear();
  // Both bounds count as inside: Bob at 60 is ranked, while Ann and Cid at 50 fall below 55 and
  // leave the job 0 list as an empty array.
  hooks.lowLevel = [] { return 55; };
  hooks.highLevel = [] { return 60; };
  defs = std::vector<TSortDef>{{6, 1, 2, ""}, {7, 0, 2, ""}};
  ASSERT_TRUE(IniSort(*db, hooks, results));
  EXPECT_EQ(results.Get(6)->arrSortName[0], "Bob");
  EXPECT_EQ(results.Get(7)->sSortData, "[]");
}

TEST_P(DbSortFixture, NoDefinitionsNoRefreshAndAFailureKeepsTheOldData) {
  ASSERT_TRUE(IniSort(*db, hooks, results));
  EXPECT_EQ(refreshed, 0);
  defs = std::vector<TSortDef>{{1, 3, 2, ""}};
  results.Set(1, {"old", {}});
  // The definition itself is valid; the missing table makes its query fail. The file belongs to
  // this test alone.
  Run("DROP TABLE TBL_CHARACTER");
  EXPECT_FALSE(IniSort(*db, hooks, results));
  EXPECT_EQ(refreshed, 0);
  EXPECT_EQ(results.Get(1)->sSortData, "old");
  EXPECT_TRUE(log.Contains(">>TDbThread.IniSort"));
}

TEST_P(DbSortFixture, SortHumVarWritesAtLeastTheTopCount) {
  TDbVars vars;
  struct Case {
    int holders;
    int top;
    std::size_t pairs;
  };
  // Each rank gives two pairs. 3 holders with top 5 are padded to 5 ranks, 10 pairs; 8 holders are
  // not cut to 5 and give 16; with no holder there is no padding either.
  const Case cases[] = {{3, 5, 10}, {8, 5, 16}, {0, 5, 0}};
  for (const Case& c : cases) {
    // Clears the fixture's rows and those of the case before, since the ids p1, p2 and so on are
    // used again.
    Run("DELETE FROM TBL_VAR");
    Run("DELETE FROM TBL_CHARACTER");
    for (int i = 1; i <= c.holders; ++i) {
      const std::string id = "p" + std::to_string(i);
      Run("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER) VALUES('" + id + "', 'N" + std::to_string(i) + "')");
      Run("INSERT INTO TBL_VAR(FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES('" + id + "', 'Gold" +
          std::to_string(c.holders) + "', 1, '" + std::to_string(i * 10) + "')");
    }
    const auto out = vars.SortHumVar(*db, "Gold" + std::to_string(c.holders), "K", "V", c.top, 1);
    ASSERT_EQ(out.size(), c.pairs) << c.holders;
    if (c.holders == 3) {
      // The values are 10, 20 and 30, so N3 comes first. The padded ranks 4 and 5 carry an empty
      // name and the value 0.
      const std::vector<std::pair<std::string, std::string>> want = {
          {"K1", "N3"}, {"V1", "30"}, {"K2", "N2"}, {"V2", "20"}, {"K3", "N1"},
          {"V3", "10"}, {"K4", ""},   {"V4", "0"},  {"K5", ""},   {"V5", "0"}};
      EXPECT_EQ(out, want);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, DbSortFixture, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
