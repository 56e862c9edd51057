// Character queries on the SQL worker over a real SQLite file: the name
// check, renames as one transaction, the console's queries through the
// reply slot, and the online-count samples.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbChars.h"
#include "database/worker/DbThread.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Checks the name lookup, renames, the console's level and money queries and the online samples
// against a few seeded rows. Name checks, renames and samples are called directly on the worker
// object, while console queries are posted as messages and their replies fetched by ident and user
// id. Each test gets its own temporary file and seeding, so it can change rows without affecting
// another.
class DbCharsFixture : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void SetUp() override {
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(),
                           [](TDbThread& t) { InstallCharQueries(t); });
    ASSERT_TRUE(db->Connected());
    // The rows refer to each other by name, so a rename has to reach beyond its own row. "Hero" is
    // an ordinary character here, the partner of "Wife"; the row in TBL_HERO is "Pet", whose
    // master is "Hero".
    Run("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_CHARACTER, FLD_LEVEL, FLD_DEARNAME, FLD_HERONAME, FLD_HEROUSERID) "
        "VALUES('u1', 'Hero', 57, 'Wife', 'Pet', 'h1'), ('u2', 'Wife', 3, 'Hero', '', '')");
    Run("INSERT INTO TBL_HERO(FLD_USERID, FLD_CHARACTER, FLD_MASTERNAME, FLD_HEROMASTERUSERID) "
        "VALUES('h1', 'Pet', 'Hero', 'u1')");
  }
  void TearDown() override { db->Stop(); }
  void Run(const std::string& sql, std::initializer_list<TSqlValue> params = {}) {
    // A failed ASSERT returns from this helper only; the calling test records the failure but runs
    // on.
    ASSERT_EQ(db->Exec(sql, params), TSqlStatus::Ok);
  }
  std::string One(const std::string& sql) { return test::DbOneText(*db, sql); }
  bool Ask(std::uint32_t ident, std::uint64_t kind, const std::string& user, std::int64_t& value) {
    auto* m = new TThreadMsg;
    m->sParam = user;
    db->PostMsg(ident, kind, m);
    // The reply is looked up by the same ident and user id as the post. The result is false when
    // the worker has no value to give, as for an unknown user.
    return db->GetDBRetMsg(ident, user, value, 20000);
  }

  test::TempDir dir;
  test::CaptureLog log;
  std::unique_ptr<TDbThread> db;
};

TEST_P(DbCharsFixture, NameCheck) {
  struct Case {
    std::string name;
    std::uint8_t code;
  };
  // A name may take 3 to 30 bytes. The check ignores case and the blanks around a name, and looks
  // at heroes as well as characters. 王 is 2 bytes and too short, 王a is 3 and fits; 15 Chinese
  // characters make exactly 30, and one more letter makes 31.
  const Case cases[] = {
      {"ab", kNameBadLength},           {std::string(31, 'x'), kNameBadLength}, {std::string(30, 'x'), kNameFree},
      {"abc", kNameFree},               {"Hero", kNameTaken},                   {"hERO", kNameTaken},
      {" Hero ", kNameTaken},           {"Pet", kNameTaken},                    {"x' OR '1'='1", kNameFree},
      {"金刚之躯", kNameFree},
      // The limits count GBK bytes (two per Chinese character), not UTF-8.
      {"王", kNameBadLength},           {"王a", kNameFree},
      {"一二三四五六七八九十一", kNameFree},  // 11 characters, 22 bytes
      {"一二三四五六七八九十一二三四五", kNameFree},  // 15 characters, 30 bytes
      {"一二三四五六七八九十一二三四五a", kNameBadLength},
  };
  for (const Case& c : cases) EXPECT_EQ(QueryHumName(*db, c.name), c.code) << c.name;
}

TEST_P(DbCharsFixture, RenameChangesEveryRowOfTheNameTogether) {
  EXPECT_EQ(ChangeHumname(*db, "Hero", "Knight", "u1", true), kNameFree);
  // Three places must change: the character's own row, the partner's FLD_DEARNAME and the hero's
  // FLD_MASTERNAME.
  EXPECT_EQ(One("SELECT FLD_CHARACTER FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "Knight");
  EXPECT_EQ(One("SELECT FLD_DEARNAME FROM TBL_CHARACTER WHERE FLD_USERID = 'u2'"), "Knight");
  EXPECT_EQ(One("SELECT FLD_MASTERNAME FROM TBL_HERO WHERE FLD_USERID = 'h1'"), "Knight");

  // The id is the hero's own, h1, not the master's; with u1 the same rename is refused in the next
  // test.
  EXPECT_EQ(ChangeHeroName(*db, "Pet", "Dragon", "h1"), kNameFree);
  EXPECT_EQ(One("SELECT FLD_CHARACTER FROM TBL_HERO WHERE FLD_USERID = 'h1'"), "Dragon");
  EXPECT_EQ(One("SELECT FLD_HERONAME FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "Dragon");
}

TEST_P(DbCharsFixture, ARenameThatChangesNoCharacterRowAnswersTakenAndChangesNothing) {
  // The old name no longer matches (a rename that lost a race, or a stale
  // caller): nothing else may be renamed either.
  EXPECT_EQ(ChangeHumname(*db, "Someone", "Knight", "u1", true), kNameTaken);
  // The name exists but belongs to u1, so old name and user id must match in the same row.
  EXPECT_EQ(ChangeHumname(*db, "Hero", "Knight", "u2", true), kNameTaken);
  EXPECT_EQ(One("SELECT FLD_DEARNAME FROM TBL_CHARACTER WHERE FLD_USERID = 'u2'"), "Hero");
  EXPECT_EQ(One("SELECT FLD_MASTERNAME FROM TBL_HERO WHERE FLD_USERID = 'h1'"), "Hero");
  EXPECT_EQ(ChangeHeroName(*db, "Pet", "Dragon", "u1"), kNameTaken);
  EXPECT_EQ(One("SELECT FLD_HERONAME FROM TBL_CHARACTER WHERE FLD_USERID = 'u1'"), "Pet");
  // A taken name is refused before anything is tried.
  EXPECT_EQ(ChangeHumname(*db, "Hero", "wife", "u1", false), kNameTaken);
}

TEST_P(DbCharsFixture, ConsoleQueriesAnswerThroughTheReplySlot) {
  std::string sysvar(400, '\0'), money(800, '\0');
  const std::uint32_t online = 3600;
  // A negative amount and one beyond 32 bits show that balances are read as signed 64-bit values.
  const std::int64_t gold = -5, bound = 1234567890123;
  // FLD_SYSVAR is 100 slots of 4 bytes; slot 45, at byte 180, is what a level query of kind 2
  // returns.
  std::memcpy(sysvar.data() + 45 * 4, &online, 4);
  std::memcpy(money.data() + 0 * 8, &gold, 8);
  // Money types count from 1, so type 99 is slot 98, at byte 784 of 800.
  std::memcpy(money.data() + 98 * 8, &bound, 8);
  Run("UPDATE TBL_CHARACTER SET FLD_SYSVAR = ?, FLD_MONEY = ? WHERE FLD_USERID = 'u1'",
      {TSqlBytes{sysvar}, TSqlBytes{money}});
  // Both values of u2 are too short. Type 1 would fit in the first 8 of its 16 money bytes, yet
  // the query must still fail: the whole size is checked, not just the slot asked for.
  Run("UPDATE TBL_CHARACTER SET FLD_SYSVAR = ?, FLD_MONEY = ? WHERE FLD_USERID = 'u2'",
      {TSqlBytes{std::string(10, '\0')}, TSqlBytes{std::string(16, '\0')}});
  struct Case {
    std::uint32_t ident;
    std::uint64_t kind;
    const char* user;
    bool ok;
    std::int64_t value;
  };
  // Money types 0 and 100 lie just outside the range 1 to 99 and must give no value, as must an
  // empty user id.
  const Case cases[] = {
      {TM_QuerUserLevel, 1, "u1", true, 57},   {TM_QuerUserLevel, 2, "u1", true, 3600},
      {TM_QuerUserLevel, 2, "u2", false, 0},   {TM_QuerUserLevel, 1, "nobody", false, 0},
      {TM_QuerUserLevel, 1, "", false, 0},     {TM_QuerUserMoney, 1, "u1", true, -5},
      {TM_QuerUserMoney, 99, "u1", true, bound}, {TM_QuerUserMoney, 0, "u1", false, 0},
      {TM_QuerUserMoney, 100, "u1", false, 0}, {TM_QuerUserMoney, 1, "u2", false, 0},
  };
  for (const Case& c : cases) {
    std::int64_t v = 0;
    EXPECT_EQ(Ask(c.ident, c.kind, c.user, v), c.ok) << c.ident << " " << c.kind << " " << c.user;
    if (c.ok) EXPECT_EQ(v, c.value) << c.ident << " " << c.kind;
  }
}

TEST_P(DbCharsFixture, OnlineSamplesAreStoredWhileConnected) {
  AddLineNum(*db, 1700000100, 17);
  AddLineNum(*db, 1700000400, 0);
  // A sample of 0 players is stored like any other; if it were dropped, the text would read
  // "1:17".
  EXPECT_EQ(One("SELECT COUNT(*) || ':' || SUM(Num) FROM TBL_LINE"), "2:17");
}

INSTANTIATE_TEST_SUITE_P(Backends, DbCharsFixture, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
