// The game database's side of the moves across two stores (TBL_MOVE): a
// step keyed by its move runs once however often it is asked; a side left
// open for a record is not the step's key; a move's rows go once each
// record dropped it; without the table (the operator's SQL Server, which
// this server never alters) a step runs unkeyed, said once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

// A step that writes one variable row of the user (its effect, counted).
std::unique_ptr<TMoveStep> CountingStep(const std::string& id, const std::string& user, std::atomic<int>& ran,
                                        std::atomic<int>& done) {
  auto s = std::make_unique<TMoveStep>();
  s->sId = id;
  s->sUserID = user;
  s->sKind = "test";
  s->run = [](TDbThread& db, TMoveStep& st) {
    return db.Exec("INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES (?, ?, 0, 'x')",
                   {SqlText(st.sUserID), SqlText("v" + st.sId)});
  };
  s->done = [&ran, &done](TMoveStep&, bool r, bool) {
    if (r) ++ran;
    ++done;
  };
  return s;
}

bool WaitFor(const std::function<bool()>& f) {
  for (int i = 0; i < 2000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return f();
}

class DbMoves : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void SetUp() override {
    db = test::StartTestDb(GetParam(), (dir.path() / kGameDbFileName).string(), [](TDbThread& t) { InstallMoveStore(t); });
  }
  test::TempDir dir;
  std::unique_ptr<TDbThread> db;
};

TEST_P(DbMoves, AStepAskedAgainRunsOnce) {
  ASSERT_TRUE(MoveTableReady());
  std::atomic<int> ran{0}, done{0};
  db->PostMsg(kMoveStepRequest, 0, CountingStep("m1.1", "u1", ran, done).release());
  db->PostMsg(kMoveStepRequest, 0, CountingStep("m1.1", "u1", ran, done).release());
  ASSERT_TRUE(WaitFor([&] { return done.load() == 2; }));
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM TBL_VAR WHERE FLD_USERID = 'u1'"), "1");
  // Another record's key of the same move is its own.
  db->PostMsg(kMoveStepRequest, 0, CountingStep("m1.1", "u2", ran, done).release());
  ASSERT_TRUE(WaitFor([&] { return done.load() == 3; }));
  EXPECT_EQ(ran.load(), 2);
  // Asking only: held, nothing written.
  std::atomic<bool> held{false};
  auto ask = CountingStep("m1.1", "u1", ran, done);
  ask->bCheckOnly = true;
  ask->done = [&held, &done](TMoveStep&, bool, bool h) {
    held = h;
    ++done;
  };
  db->PostMsg(kMoveStepRequest, 0, ask.release());
  ASSERT_TRUE(WaitFor([&] { return done.load() == 4; }));
  EXPECT_TRUE(held.load());
  EXPECT_EQ(ran.load(), 2);
}

TEST_P(DbMoves, AStepTheDatabaseRefusesLeavesNothingAndRunsWhenAskedAgain) {
  test::CaptureLog log;
  std::atomic<int> ran{0}, done{0};
  auto bad = CountingStep("m1.2", "u1", ran, done);
  bad->run = [](TDbThread& d, TMoveStep& st) {
    const TSqlStatus s =
        d.Exec("INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES (?, 'w', 0, 'x')",
               {SqlText(st.sUserID)});
    if (s != TSqlStatus::Ok) return s;
    return d.Exec("INSERT INTO NO_SUCH_TABLE VALUES (1)", {});
  };
  db->PostMsg(kMoveStepRequest, 0, bad.release());
  ASSERT_TRUE(WaitFor([&] { return log.Contains("m1.2 (test) of u1 was refused"); }));
  EXPECT_EQ(done.load(), 0);
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM TBL_VAR WHERE FLD_USERID = 'u1'"), "0");
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM TBL_MOVE"), "0");
  db->PostMsg(kMoveStepRequest, 0, CountingStep("m1.2", "u1", ran, done).release());
  ASSERT_TRUE(WaitFor([&] { return done.load() == 1; }));
  EXPECT_EQ(ran.load(), 1);
}

TEST_P(DbMoves, AnOpenSideIsNoKeyAndTheMoveGoesOnceEveryRecordDroppedIt) {
  // One record's half waits open for it; its own step then runs.
  ASSERT_EQ(db->InTransaction([](TDbThread& t) {
    return MoveRowWrite(t, TMoveRow{"m1.3", "u2", "deal", "{\"side\":1}", TMoveState::Open});
  }), TSqlStatus::Ok);
  std::vector<TMoveRow> rows;
  ASSERT_EQ(db->InTransaction([&](TDbThread& t) { return MoveRowsOf(t, "u2", rows); }), TSqlStatus::Ok);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].nState, TMoveState::Open);
  EXPECT_EQ(rows[0].sBody, "{\"side\":1}");
  std::atomic<int> ran{0}, done{0};
  db->PostMsg(kMoveStepRequest, 0, CountingStep("m1.3", "u2", ran, done).release());
  db->PostMsg(kMoveStepRequest, 0, CountingStep("m1.3", "u1", ran, done).release());
  ASSERT_TRUE(WaitFor([&] { return done.load() == 2; }));
  EXPECT_EQ(ran.load(), 2);
  EXPECT_EQ(test::DbOneText(*db, "SELECT FLD_STATE FROM TBL_MOVE WHERE FLD_MOVEID = 'm1.3' AND FLD_USERID = 'u2'"),
            "1");
  // The rows go once both records dropped the move.
  std::atomic<int> set{0};
  auto drop = [&](const char* user) {
    auto* s = new TMoveStateSet();
    s->sId = "m1.3";
    s->sUserID = user;
    s->nState = TMoveState::Dropped;
    s->done = [&set] { ++set; };
    db->PostMsg(kMoveStateRequest, 0, s);
  };
  drop("u1");
  ASSERT_TRUE(WaitFor([&] { return set.load() == 1; }));
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM TBL_MOVE WHERE FLD_MOVEID = 'm1.3'"), "2");
  drop("u2");
  ASSERT_TRUE(WaitFor([&] { return set.load() == 2; }));
  EXPECT_EQ(test::DbOneText(*db, "SELECT COUNT(*) FROM TBL_MOVE WHERE FLD_MOVEID = 'm1.3'"), "0");
  // The rows of a record, asked by the load.
  std::atomic<bool> got{false};
  auto* ask = new TMoveRowsAsk();
  ask->sUserID = "u2";
  ask->deliver = [&got](std::vector<TMoveRow> r) { got = r.empty(); };
  db->PostMsg(kMoveRowsRequest, 0, ask);
  ASSERT_TRUE(WaitFor([&] { return got.load(); }));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbMoves, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

// A database without the table (the operator's SQL Server, which this
// server never alters): each step runs as asked (unkeyed), and the first
// connection says so once.
TEST(DbMovesWithoutTable, StepsRunUnkeyedAndTheLackIsSaid) {
  test::TempDir dir;
  test::CaptureLog log;
  const std::string file = (dir.path() / kGameDbFileName).string();
  {
    auto c = MakeSqliteConnection(file);
    ASSERT_TRUE(c->Open() && PrepareGameDb(*c));
  }
  // T-SQL names (dbo.TBL_MOVE) that the file does not have.
  TDbThread::TOptions o;
  o.connect = [file] {
    return MakeOdbcConnection("Driver=" + test::DbTestOdbcDriver() + ";Database=" + file + ";Timeout=200;",
                              TSqlKind::SqlServer);
  };
  TDbThread db(std::move(o));
  InstallMoveStore(db);
  db.StartRun();
  ASSERT_TRUE(db.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(db.DBConnect());
  EXPECT_FALSE(MoveTableReady());
  EXPECT_TRUE(log.Contains("the table TBL_MOVE is missing"));
  std::atomic<int> ran{0}, done{0};
  db.PostMsg(kMoveStepRequest, 0, CountingStep("m1.4", "u1", ran, done).release());
  db.PostMsg(kMoveStepRequest, 0, CountingStep("m1.5", "u1", ran, done).release());
  ASSERT_TRUE(WaitFor([&] { return done.load() == 2; }));
  EXPECT_EQ(ran.load(), 2);
  db.Stop();
}

}  // namespace
}  // namespace quarn
