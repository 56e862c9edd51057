// The friend, black and revenge rows on a real game database file (SQLite
// and the SQLite ODBC driver): writes, deletes and the log-on's loads.
#include <gtest/gtest.h>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "social/lists/ListStore.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Runs the list store against a real database, once for each backend. SetUp starts the database
// thread on a file in a temporary directory, installs the store and adds three characters; Change
// and Load then work as the owner "me" and expect each call to succeed. Change leaves the name
// empty and the level at 0, so the names and levels that come back are read from the character
// table, while the job is the one written.
class ListStoreDb : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void SetUp() override {
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(),
                           [](TDbThread& t) { InstallSocialListStore(t, {}); });
    for (const char* row : {"('f1', 'Fay', 31)", "('f2', 'Gus', 12)", "('me', 'Me', 5)"})
      db->Exec(std::string("INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_LEVEL) VALUES ") + row, {});
  }
  void TearDown() override { db->Stop(); }
  void Change(bool add, TSocialListKind k, const std::string& other, const std::string& job = {}) {
    TSocialListRequest r{k, {"me", other, {}, job, 0}};
    EXPECT_EQ(add ? SocialListAdd(*db, r) : SocialListDel(*db, r), TSqlStatus::Ok);
  }
  std::vector<TSocialListRow> Load(TSocialListKind k, const std::string& owner = "me") {
    std::vector<TSocialListRow> rows;
    EXPECT_EQ(SocialListLoad(*db, k, owner, rows), TSqlStatus::Ok);
    return rows;
  }

  // Declared before the database so that it is destroyed after it, when nothing uses the file any
  // more.
  test::TempDir dir;
  std::unique_ptr<TDbThread> db;
};

TEST_P(ListStoreDb, RowsComeBackWithTheirCharactersAndDeletedCharactersStayOut) {
  // Friend and black rows follow the same rules in separate tables, so each kind runs the same
  // steps.
  for (TSocialListKind k : {TSocialListKind::Friend, TSocialListKind::Black}) {
    SCOPED_TRACE(static_cast<int>(k));
    Change(true, k, "f1", "法师");
    Change(true, k, "f2", "");
    Change(true, k, "gone", "战士");  // its character row was deleted
    const auto rows = Load(k);
    // Three rows were written, but "gone" has no character row to take a name and level from.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sOtherID, "f1");
    EXPECT_EQ(rows[0].sName, "Fay");
    EXPECT_EQ(rows[0].sJob, "法师");
    EXPECT_EQ(rows[0].nLvl, 31);
    EXPECT_EQ(rows[1].sName, "Gus");
    // Rows work one way: being on somebody's list gives "f1" no list of his own.
    EXPECT_TRUE(Load(k, "f1").empty());
    Change(false, k, "f1");
    // Loading shows only Gus, while the count below finds two rows, his and the one of "gone".
    ASSERT_EQ(Load(k).size(), 1u);
    EXPECT_EQ(test::DbOneText(*db, std::string("SELECT COUNT(*) FROM ") +
                                       (k == TSocialListKind::Friend ? "TBL_FRIEND" : "TBL_BLACK")),
              "2");  // the deleted character's row stays
  }
  Change(true, TSocialListKind::Revenge, "gone");
  Change(true, TSocialListKind::Revenge, "f2");
  // The same "gone" that friend and black loads leave out must come back here, as this load does
  // not ask for a character.
  auto rev = Load(TSocialListKind::Revenge);
  ASSERT_EQ(rev.size(), 2u);  // enemies need no character row
  Change(false, TSocialListKind::Revenge, "gone");
  rev = Load(TSocialListKind::Revenge);
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_EQ(rev[0].sOtherID, "f2");
}

// Values on both sides of the range give an empty name, so a job without a name is stored as empty
// text.
TEST(ListStore, JobNamesOfTheThreeJobsOnly) {
  EXPECT_EQ(SocialListJobName(0), "战士");
  EXPECT_EQ(SocialListJobName(2), "道士");
  EXPECT_EQ(SocialListJobName(3), "");
  EXPECT_EQ(SocialListJobName(-1), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, ListStoreDb, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
