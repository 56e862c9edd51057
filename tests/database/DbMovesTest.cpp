// The game database as the ledger of the moves (TBL_MOVE_LEDGER): a move is
// one transaction of its own statements and its sides' rows; asked again
// (a replay, a repeated request) it finds its key and writes nothing; a
// declined or refused move writes nothing at all; a character's rows come
// in commit order beyond a mark; rows a stored record holds go after their
// keeping time; a database where the table cannot be made refuses every
// move, said once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

struct TOutcomes {
  std::mutex mu;
  std::vector<TMoveOutcome> seen;
  std::vector<std::vector<std::int64_t>> seqs;
  std::vector<std::vector<std::string>> texts;  // the sides' texts as the outcome carries them
  std::vector<std::vector<std::string>> earlier;  // Before: the move's rows, "user:side"
  void Add(const TMoveStep& s, TMoveOutcome o) {
    std::lock_guard<std::mutex> g(mu);
    seen.push_back(o);
    std::vector<std::int64_t> n;
    std::vector<std::string> t, e;
    for (const TLedgerSide& side : s.sides) {
      n.push_back(side.nSeq);
      t.push_back(side.sSide);
    }
    for (const TLedgerRow& r : s.earlier) e.push_back(r.sUserID + ":" + r.sSide);
    seqs.push_back(std::move(n));
    texts.push_back(std::move(t));
    earlier.push_back(std::move(e));
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> g(mu);
    return seen.size();
  }
};

// A step that writes one variable row of the payer (its own side of the
// game database) and the sides given; `decline` makes its run decline.
std::unique_ptr<TMoveStep> Step(const std::string& id, std::vector<TLedgerSide> sides, TOutcomes& out,
                                bool decline = false, bool fail = false) {
  auto s = std::make_unique<TMoveStep>();
  s->sId = id;
  s->sUserID = sides.empty() ? std::string() : sides.front().sUserID;
  s->sKind = "test";
  s->sides = std::move(sides);
  s->run = [decline, fail](TDbThread& db, TMoveStep& st) {
    const TSqlStatus w =
        db.Exec("INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_TYPE, FLD_VAR_VALUE) VALUES (?, ?, 0, 'x')",
                {SqlText("var"), SqlText("v" + st.sId)});
    if (w != TSqlStatus::Ok) return w;
    if (decline) st.bDeclined = true;
    if (fail) return db.Exec("INSERT INTO NO_SUCH_TABLE VALUES (1)", {});
    return TSqlStatus::Ok;
  };
  s->done = [&out](TMoveStep& st, TMoveOutcome o) { out.Add(st, o); };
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
  void TearDown() override { db->Stop(); }
  std::string One(const std::string& sql) { return test::DbOneText(*db, sql); }
  test::TempDir dir;
  std::unique_ptr<TDbThread> db;
};

// Committed once: its rows and its own write are there; asked again (the
// same id: a replay, a repeated request) nothing more is written and the
// sides come back as they were committed (numbers and texts, whatever the
// repeat carried), with every row of the move; a side of a character the
// move was not of comes back without a number.
TEST_P(DbMoves, AMoveCommitsOnceWithItsSidesAndAskedAgainFindsThem) {
  ASSERT_TRUE(MoveLedgerReady());
  TOutcomes out;
  db->PostMsg(kMoveStepRequest, 0,
              Step("m1.1", {{"u1", R"({"money":[[1,-300]]})", 0}, {"u2", R"({"money":[[1,300]]})", 0}}, out).release());
  db->PostMsg(kMoveStepRequest, 0, Step("m1.1", {{"u1", "{}", 0}, {"u2", "{}", 0}}, out).release());
  db->PostMsg(kMoveStepRequest, 0, Step("m1.1", {{"u3", "{}", 0}}, out).release());
  ASSERT_TRUE(WaitFor([&] { return out.Count() == 3; }));
  EXPECT_EQ(out.seen,
            (std::vector<TMoveOutcome>{TMoveOutcome::Committed, TMoveOutcome::Before, TMoveOutcome::Before}));
  EXPECT_EQ(out.seqs[0], out.seqs[1]);
  EXPECT_EQ(out.texts[1], (std::vector<std::string>{R"({"money":[[1,-300]]})", R"({"money":[[1,300]]})"}));
  EXPECT_EQ(out.earlier[1],
            (std::vector<std::string>{R"(u1:{"money":[[1,-300]]})", R"(u2:{"money":[[1,300]]})"}));
  EXPECT_TRUE(out.earlier[0].empty());
  EXPECT_EQ(out.seqs[2], std::vector<std::int64_t>{0});
  EXPECT_EQ(out.earlier[2].size(), 2u);
  EXPECT_GT(out.seqs[0][1], out.seqs[0][0]);
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'm1.1'"), "2");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_VAR WHERE FLD_VAR_NAME = 'vm1.1'"), "1");
  EXPECT_EQ(One("SELECT FLD_SIDE FROM TBL_MOVE_LEDGER WHERE FLD_USERID = 'u1'"), R"({"money":[[1,-300]]})");
}

// Declined by its run, or refused by the database: nothing of the move is
// written, neither its own rows nor its sides; a move with no side still
// writes its key.
TEST_P(DbMoves, ADeclinedOrRefusedMoveWritesNothingAndAKeyOnlyMoveIsKeyed) {
  TOutcomes out;
  test::CaptureLog log;
  db->PostMsg(kMoveStepRequest, 0, Step("m1.2", {{"u1", "{}", 0}}, out, true).release());
  db->PostMsg(kMoveStepRequest, 0, Step("m1.3", {{"u1", "{}", 0}}, out, false, true).release());
  db->PostMsg(kMoveStepRequest, 0, Step("m1.4", {}, out).release());
  db->PostMsg(kMoveStepRequest, 0, Step("m1.4", {}, out).release());
  ASSERT_TRUE(WaitFor([&] { return out.Count() == 4; }));
  EXPECT_EQ(out.seen, (std::vector<TMoveOutcome>{TMoveOutcome::Declined, TMoveOutcome::Refused,
                                                 TMoveOutcome::Committed, TMoveOutcome::Before}));
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID IN ('m1.2', 'm1.3')"), "0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_VAR WHERE FLD_VAR_NAME IN ('vm1.2', 'vm1.3')"), "0");
  EXPECT_EQ(One("SELECT FLD_USERID FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'm1.4'"), "");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_VAR WHERE FLD_VAR_NAME = 'vm1.4'"), "1");
}

// A character's rows beyond a mark, in commit order; the rows up to a
// stored record's mark go once older than their keeping time.
TEST_P(DbMoves, ACharactersRowsComeInOrderBeyondItsMarkAndOldHeldRowsGo) {
  TOutcomes out;
  for (int i = 1; i <= 3; ++i)
    db->PostMsg(kMoveStepRequest, 0, Step("m2." + std::to_string(i), {{"u1", "{}", 0}}, out).release());
  ASSERT_TRUE(WaitFor([&] { return out.Count() == 3; }));
  std::vector<TLedgerRow> rows;
  ASSERT_EQ(LedgerRowsAfter(*db, "u1", 0, rows), TSqlStatus::Ok);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].sId, "m2.1");
  EXPECT_EQ(rows[2].sId, "m2.3");
  ASSERT_EQ(LedgerRowsAfter(*db, "u1", rows[0].nSeq, rows), TSqlStatus::Ok);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].sId, "m2.2");
  const std::int64_t second = rows[0].nSeq;
  // Young rows stay whatever the mark; old ones up to the mark go.
  db->PostMsg(kMovePruneRequest, 0, new TMovePrune{"u1", second});
  ASSERT_EQ(db->Exec("UPDATE TBL_MOVE_LEDGER SET FLD_CREATEDATE = '2000-01-01 00:00:00'", {}), TSqlStatus::Ok);
  db->PostMsg(kMovePruneRequest, 0, new TMovePrune{"u1", second});
  std::atomic<bool> seen{false};
  db->Async([&] { seen = true; });
  ASSERT_TRUE(WaitFor([&] { return seen.load(); }));
  ASSERT_EQ(LedgerRowsAfter(*db, "u1", 0, rows), TSqlStatus::Ok);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sId, "m2.3");
}

INSTANTIATE_TEST_SUITE_P(Backends, DbMoves, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

// A database where the ledger cannot be made (here T-SQL on a file that
// takes none of it): its lack is said, and every move is refused with
// nothing of it written.
TEST(DbMovesWithoutTable, MovesAreRefusedAndTheLackIsSaid) {
  test::TempDir dir;
  test::CaptureLog log;
  const std::string file = (dir.path() / kGameDbFileName).string();
  {
    auto c = MakeSqliteConnection(file);
    ASSERT_TRUE(c->Open() && PrepareGameDb(*c));
  }
  // T-SQL (dbo.TBL_MOVE_LEDGER, IF OBJECT_ID) that the file does not take.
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
  EXPECT_FALSE(MoveLedgerReady());
  EXPECT_FALSE(EnsureMoveLedger(db));
  EXPECT_TRUE(log.Contains("the move ledger dbo.TBL_MOVE_LEDGER is missing and cannot be made"));
  TOutcomes out;
  db.PostMsg(kMoveStepRequest, 0, Step("m1.4", {{"u1", "{}", 0}}, out).release());
  ASSERT_TRUE(WaitFor([&] { return out.Count() == 1; }));
  EXPECT_EQ(out.seen[0], TMoveOutcome::Refused);
  db.Stop();
}

}  // namespace
}  // namespace quarn
