// HUMVARRANK and SORTHUMVAR lines hand their variable to the database
// worker's preload on a home server only, and refuse names that are not
// variable names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/QuestLine.h"

namespace quarn {
namespace {

// Stands in for the database worker and keeps the names in call order, so a test can see exactly
// what was handed over.
struct TRecordingPreloader : IVarPreloader {
  std::vector<std::string> names;
  void LoadVarFormDB(const std::string& sVarName) override { names.push_back(sVarName); }
};

// The probe is a plain function pointer and cannot carry state, so the answer lives in this
// global. Both fixtures set it back to false before each test.
bool g_kuafu = false;
bool KuafuProbe() { return g_kuafu; }

struct Preload : ::testing::Test {
  TRecordingPreloader rec;
  void SetUp() override {
    SetVarPreloader(&rec);
    SetKuafuServerProbe(&KuafuProbe);
    g_kuafu = false;
  }
  // The registered pointer refers to a member of this fixture, so it must be withdrawn before the
  // fixture is destroyed.
  void TearDown() override {
    SetVarPreloader(nullptr);
    SetKuafuServerProbe(nullptr);
  }
};

// The command word matches in either letter case, and the two commands keep separate codes, 382
// and 381.
TEST_F(Preload, HomeServerHandsTheVariableOver) {
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANKVAR 10", a));
  EXPECT_EQ(a.nCMDCode, 382);
  ASSERT_TRUE(QuestAction("sorthumvar OTHER 1", a));
  EXPECT_EQ(a.nCMDCode, 381);
  EXPECT_EQ(rec.names, (std::vector<std::string>{"RANKVAR", "OTHER"}));
}

TEST_F(Preload, CrossServerLoadsNothing) {
  g_kuafu = true;
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANKVAR 10", a));
  EXPECT_TRUE(rec.names.empty());
}

// Refusal concerns only the preload: QuestAction still returns true for both lines, yet no name
// reaches the recorder.
TEST_F(Preload, NameWithAQuoteIsRefusedAndTheLineStillCompiles) {
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANK'VAR 10", a));
  EXPECT_EQ(a.nCMDCode, 382);
  ASSERT_TRUE(QuestAction("HUMVARRANK \"A;DROP\" 10", a));
  EXPECT_TRUE(rec.names.empty());
}

}  // namespace
}  // namespace quarn

// With real SQLite behind the preload.
#include <filesystem>

#include "SqliteVarWorker.h"

namespace quarn {
namespace {

struct SqlitePreload : ::testing::Test {
  std::filesystem::path file;
  std::unique_ptr<test::TSqliteVarWorker> db;
  void SetUp() override {
    // Seed and test name in the file name keep the tests of this fixture from sharing a database.
    file = std::filesystem::temp_directory_path() /
           ("quarn_preload_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    // A file left by an aborted run would add its rows to the ones inserted below.
    std::filesystem::remove(file);
    db = std::make_unique<test::TSqliteVarWorker>(file.string());
    db->Exec("INSERT INTO TBL_CHARACTER VALUES('u1','Alice'),('u2','Bob'),('system','system')");
    // Four rows in all, the number the last test expects to find again.
    db->Exec("INSERT INTO TBL_HUMVAR VALUES('u1','RANKVAR',5),('u2','RANKVAR',9),('system','RANKVAR',99),"
             "('u1','OTHER',1)");
    SetVarPreloader(db.get());
    SetKuafuServerProbe(&KuafuProbe);
    g_kuafu = false;
  }
  // Order matters: the preloader is unregistered while the worker still exists, and the worker is
  // destroyed before its file is removed, since Windows does not delete an open database.
  void TearDown() override {
    SetVarPreloader(nullptr);
    SetKuafuServerProbe(nullptr);
    db.reset();
    std::filesystem::remove(file);
  }
};

TEST_F(SqlitePreload, HomeServerLoadsItsVariableOnce) {
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANKVAR 10", a));
  ASSERT_TRUE(QuestAction("SORTHUMVAR RANKVAR 10", a));
  // The query runs on the worker, so counters and rows are read only once it is idle. Two lines
  // naming the same variable must cost one query.
  ASSERT_TRUE(db->WaitIdle());
  EXPECT_EQ(db->QueriesRun(), 1);
  auto rows = db->Sorted("RANKVAR");
  ASSERT_EQ(rows.size(), 2u);  // the "system" entry is not a player
  // Highest value first; the system row with 99 would lead the list if it were not left out.
  EXPECT_EQ(rows[0], (std::pair<std::string, long long>{"Bob", 9}));
  EXPECT_EQ(rows[1], (std::pair<std::string, long long>{"Alice", 5}));
}

TEST_F(SqlitePreload, CrossServerLoadsNothing) {
  g_kuafu = true;
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANKVAR 10", a));
  // Waiting here as well gives a wrongly queued query time to show up in the count.
  ASSERT_TRUE(db->WaitIdle());
  EXPECT_EQ(db->QueriesRun(), 0);
}

TEST_F(SqlitePreload, QuotedNameIsRefusedAndTheTableStaysIntact) {
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("HUMVARRANK RANKVAR');DELETE/**/FROM/**/TBL_HUMVAR;-- 10", a));
  ASSERT_TRUE(db->WaitIdle());
  EXPECT_EQ(db->QueriesRun(), 0);
  EXPECT_EQ(db->CountRows("TBL_HUMVAR"), 4);
}

}  // namespace
}  // namespace quarn
