// The trading worker on a real game database file, over SQLite and through
// the SQLite ODBC driver: platform request ids (once only, also across a
// restart; 64 bits whole), the gold locks against the stored balance and
// the open offers, withdrawals, purchases (never of a withdrawn offer),
// failures with their status 7, failure report and reconnect; and the
// state report's shape.
#include <gtest/gtest.h>

#include <map>

#include "support/DbStartWait.h"
#include "services/posts/NewHttpPostThread.h"
#include "services/trading/TradingTestKit.h"
#include "services/web/HttpEx.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/HttpTestServer.h"

namespace quarn::test {
namespace {

class TradingWorker : public ::testing::TestWithParam<DbBackend> {
 protected:
  TradingWorker() : db(GetParam()) {}
  TradingDb db;
};

TEST_P(TradingWorker, RequestIdsRunOnceAcrossARestartAndStayWhole) {
  CaptureLog log;
  const std::int64_t big = 4'294'967'296LL;  // 2^32: its low 32 bits are 0
  int itemCalls = 0;
  const auto items = [&](TWendrixSellDbThread& w) {
    w.Register(static_cast<std::uint32_t>(TM_WENDRIX_SELLWENDRIXITEMS),
               [&](TWendrixSellDbThread&, const TThreadWendrixMsg&) { ++itemCalls; });
  };
  db.StartWorker({}, items);
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", "o-big", 2, 10, 1, big));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", "o-one", 2, 10, 1, 1));
  // Without an id a request always runs and is reported; a second lock of
  // the order is answered with its open sale and writes nothing.
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", "o-none", 2, 10, 1, 0));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", "o-none", 2, 10, 1, 0));
  TThreadWendrixMsg odd;
  odd.nParam = 5;
  odd.nParam4 = 9;
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, odd);
  db.StopWorker();
  EXPECT_EQ(db.Quest(big), "6 成功");
  EXPECT_EQ(db.Quest(1), "6 成功");
  EXPECT_EQ(db.Quest(9), "4 ");  // the item request of kind 5 does nothing
  EXPECT_EQ(itemCalls, 1);
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "o-none").size(), 1u);
  EXPECT_EQ(db.ReportsOf("o-none"), (std::vector<std::string>{"1/1/", "1/1/"}));
  // A request with an id is answered through its row only.
  EXPECT_TRUE(db.ReportsOf("o-big").empty());
  EXPECT_TRUE(db.ReportsOf("o-one").empty());

  // After a restart the same id is a repeat: dropped, nothing written.
  db.StartWorker({}, items);
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", "o-again", 2, 10, 1, big));
  db.Post(TM_WENDRIX_SELLWENDRIXITEMS, odd);
  db.StopWorker();
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "o-again").empty());
  EXPECT_EQ(itemCalls, 1);
  EXPECT_TRUE(log.Contains("--------g_QuestIdList 2 4294967296", TLogChannel::Debug));
}

TEST_P(TradingWorker, OfflineLocksCheckTheStoredBalanceLessOpenOffers) {
  db.Character("rich", 2, 100);
  db.Character("k99", 99, 500);
  db.Character("short", 2, 100, 799);
  db.Character("zero", 2, 0);
  db.Character("kind0", 1, 500);
  // Open offers of "rich": only state 1 of kind 2 counts, whatever its
  // deduction state.
  for (const char* row : {"('rich', 2, 30, 'r-a', 1, 0)", "('rich', 2, 30, 'r-b', 1, 1)", "('rich', 2, 50, 'r-c', 3, 1)",
                          "('rich', 3, 90, 'r-d', 1, 0)"})
    ASSERT_EQ(db.direct->Exec(std::string("INSERT INTO TBL_WENDRIX_SELL (FLD_USERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, "
                                          "FLD_STATE, FLD_DECSTATE) VALUES ") + row, {}),
              TSqlStatus::Ok);
  db.StartWorker();
  struct Case {
    const char* seller;
    const char* order;
    int kind, amount;
    std::int64_t quest;
    const char* rows;   // rows of the order afterwards
    const char* quest_; // status afterwards
  };
  const Case cases[] = {
      {"rich", "c-fits", 2, 40, 11, "1", "6 成功"},        // 100 - 60 open >= 40
      {"rich", "c-over", 2, 41, 12, "0", "7 执行失败：数据更新失败"},  // 100 - 60 - 40 < 41
      {"k99", "c-99", 99, 500, 13, "1", "6 成功"},
      {"k99", "c-100", 100, 1, 14, "0", "4 "},            // the guard: nothing at all
      {"kind0", "c-0", 0, 1, 15, "0", "7 执行失败：数据更新失败"},  // kind 0 has no balance
      {"short", "c-799", 2, 1, 16, "0", "7 执行失败：数据更新失败"},
      {"zero", "c-zero", 2, 1, 17, "0", "7 执行失败：数据更新失败"},
      {"nobody", "c-none", 2, 1, 18, "0", "7 执行失败：数据更新失败"},
  };
  for (const Case& c : cases) db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock(c.seller, c.order, c.kind, c.amount, 0, c.quest));
  // The same without request ids: reported to the callback.
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("zero", "c-zero-cb", 2, 1, 0));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("k99", "c-100-cb", 100, 1, 0));
  db.StopWorker();
  for (const Case& c : cases) {
    EXPECT_EQ(std::to_string(db.Rows("TBL_WENDRIX_SELL", c.order).size()), c.rows) << c.order;
    EXPECT_EQ(db.Quest(c.quest), c.quest_) << c.order;
  }
  EXPECT_EQ(db.ReportsOf("c-zero-cb"), (std::vector<std::string>{"1/-1/"}));
  EXPECT_TRUE(db.ReportsOf("c-100-cb").empty());
  // An accepted offline lock waits in the sale list for the seller's log-on.
  bool found = false;
  for (const TWendrix_SellInfo& e : db.list.Snapshot())
    if (e.sOrder == "c-fits") {
      found = true;
      EXPECT_EQ(e.nState, 1);
      EXPECT_EQ(e.nDecState, 0);
      EXPECT_EQ(e.nMoney, 40);
    }
  EXPECT_TRUE(found);
}

TEST_P(TradingWorker, WithdrawalsPurchasesAndOneOpenSalePerOrder) {
  db.StartWorker();
  // A second lock of an order on sale writes no second row.
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "twice", 2, 5, 1));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "twice", 2, 5, 1));
  // Offline withdrawal: state 3, refund at log-on; online: finished.
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "w-off", 2, 5, 1));
  db.Post(TM_WENDRIX_UNLOCKMONEY, TradingDb::Unlock("s", "w-off", 0));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "w-on", 2, 5, 1));
  db.Post(TM_WENDRIX_UNLOCKMONEY, TradingDb::Unlock("s", "w-on", 1));
  // A withdrawn offer cannot be sold.
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("s", "b", "w-off", 2, 5, 0, 31));
  // An online buyer: finished at once, with the payment order.
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("s", "b", "twice", 2, 5, 1));
  // An offline buyer: sold, collected at log-on.
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "b-off", 2, 5, 1));
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("s", "b", "b-off", 2, 5, 0));
  // A lock of an order whose sale is finished (withdrawn or sold; a late
  // duplicate, also of an online seller) opens no new sale: no money is
  // taken a second time.
  TThreadWendrixMsg late = TradingDb::Lock("s", "w-on", 2, 5, 0);
  late.bSellerOnline = true;
  db.Post(TM_WENDRIX_LOCKMONEY, late);
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "twice", 2, 5, 0, 32));
  db.StopWorker();
  EXPECT_EQ(db.Quest(32), "7 执行失败：数据更新失败");
  for (const TWendrix_SellInfo& e : db.list.Snapshot()) EXPECT_NE(e.sOrder, "w-on");
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "twice").empty());
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "twice"),
            (std::vector<std::string>{"4/1/1/3/b/pay-twice"}));
  EXPECT_EQ(db.ReportsOf("twice"), (std::vector<std::string>{"1/1/", "1/1/", "3/1/pay-twice"}));
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "w-off"), (std::vector<std::string>{"3/1/0/1//"}));
  EXPECT_EQ(db.ReportsOf("w-off"), (std::vector<std::string>{"1/1/", "2/1/"}));
  EXPECT_EQ(db.Quest(31), "7 执行失败：数据更新失败");
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "w-on").empty());
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "w-on"), (std::vector<std::string>{"4/1/0/1//"}));
  EXPECT_EQ(db.ReportsOf("w-on"), (std::vector<std::string>{"1/1/", "3/1/", "1/-1/"}));
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "b-off"), (std::vector<std::string>{"2/1/0/3/b/pay-b-off"}));
  EXPECT_EQ(db.ReportsOf("b-off"), (std::vector<std::string>{"1/1/", "3/1/pay-b-off"}));
}

// Another server on the same tables opens a sale of the order between this
// worker's look and its insert: the insert itself keeps that sale the only
// open one (no second row, the lock refused, no money taken).
TEST_P(TradingWorker, AnOpenSaleOfTheOrderMadeMeanwhileStaysTheOnlyOne) {
  const std::string f = db.file;
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The other server's row comes after this worker's order check, just
  // before its insert (inside the insert's transaction it would wait).
  db.StartWorker([f, done](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (sql.find("WHERE FLD_PAYORDER = ?") != std::string_view::npos && !done->exchange(true)) {
      auto other = MakeSqliteConnection(f);
      if (other->Open())
        other->Exec("INSERT INTO TBL_WENDRIX_SELL (FLD_USERID, FLD_ORDER, FLD_STATE, FLD_MONEYID, FLD_MONEY) VALUES "
                    "('other', 'race', 1, 2, 5)",
                    {});
    }
    return std::nullopt;
  });
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "race", 2, 5, 1));
  db.StopWorker();
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "race").size(), 1u);
  EXPECT_EQ(db.One("SELECT FLD_USERID FROM TBL_WENDRIX_SELL WHERE FLD_ORDER = 'race'"), "other");
  EXPECT_EQ(db.ReportsOf("race"), (std::vector<std::string>{"1/-1/"}));
  for (const TWendrix_SellInfo& e : db.list.Snapshot()) EXPECT_NE(e.sOrder, "race");
}

// Two servers on the same tables lock one order at the same time, on
// tables without a unique order index (the operator's): one sale row per
// order, and only its lock is reported done.
TEST_P(TradingWorker, TwoServersLockingTheSameOrdersOpenOneSaleEach) {
  db.StartWorker();
  std::mutex mu;
  std::vector<TradeReport> others;
  TWendrixSellDbThread::TOptions o;
  const DbBackend b = db.backend;
  const std::string f = db.file;
  o.connect = [b, f] { return MakeTestDbConnection(b, f); };
  o.report = [&](std::unique_ptr<TPostMsg> m) {
    std::lock_guard<std::mutex> g(mu);
    others.push_back({m->sUrl, nlohmann::ordered_json::parse(m->sParam1)});
  };
  TWendrix_SellList otherList;
  o.sellList = &otherList;
  TWendrixSellDbThread other(std::move(o));
  other.StartRun();
  ASSERT_TRUE(other.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(other.DBConnect());
  ASSERT_EQ(db.direct->Exec("DROP INDEX UX_TBL_WENDRIX_SELL_FLD_ORDER", {}), TSqlStatus::Ok);
  constexpr int kOrders = 40;
  for (int i = 0; i < kOrders; ++i) {
    const std::string order = "both-" + std::to_string(i);
    db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s1", order, 2, 10, 1));
    other.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOCKMONEY), 0,
                  new TThreadWendrixMsg(TradingDb::Lock("s2", order, 2, 10, 1)));
  }
  db.StopWorker();
  other.Stop();
  int opened = 0;
  for (int i = 0; i < kOrders; ++i) {
    const std::string order = "both-" + std::to_string(i);
    SCOPED_TRACE(order);
    const std::size_t rows = db.Rows("TBL_WENDRIX_SELL", order).size();
    EXPECT_LE(rows, 1u);
    std::size_t done = 0;
    for (const std::string& r : db.ReportsOf(order)) done += r == "1/1/";
    for (const TradeReport& r : others) done += r.Get("commodity_id") == order && r.Get("state") == "1";
    EXPECT_EQ(done, rows);
    opened += static_cast<int>(rows);
  }
  EXPECT_GT(opened, 0);
}

// The file's open sales keep one row per order; a file that holds two
// rows of one order already still opens (logged), without the index.
TEST(TradingSchema, OneOpenSaleRowPerOrder) {
  TempDir dir;
  auto c = MakeSqliteConnection((dir / "g.sqlite").string());
  ASSERT_TRUE(c->Open());
  ASSERT_TRUE(PrepareGameDb(*c));
  const std::string row = "INSERT INTO TBL_WENDRIX_SELL (FLD_USERID, FLD_ORDER) VALUES ('s', 'o1')";
  ASSERT_EQ(c->Exec(row, {}), TSqlStatus::Ok);
  EXPECT_NE(c->Exec(row, {}), TSqlStatus::Ok);
  ASSERT_EQ(c->Exec("DROP INDEX UX_TBL_WENDRIX_SELL_FLD_ORDER", {}), TSqlStatus::Ok);
  ASSERT_EQ(c->Exec(row, {}), TSqlStatus::Ok);
  CaptureLog log;
  EXPECT_TRUE(PrepareGameDb(*c));
  EXPECT_TRUE(log.Contains("TBL_WENDRIX_SELL holds two rows of one order number (FLD_ORDER)"));
}

TEST_P(TradingWorker, AFailedStatementSetsSevenReportsAndTheLineIsTriedAgain) {
  CaptureLog log;
  FakeClock clock;
  std::atomic<bool> refuseSale{false}, refuseQuest{false};
  db.StartWorker([&](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (refuseSale.load() && sql.find("INSERT INTO TBL_WENDRIX_SELL") != std::string_view::npos)
      return TSqlStatus::Refused;
    if (refuseQuest.exchange(false) && sql.find("INSERT INTO TBL_QUESTINFO") != std::string_view::npos)
      return TSqlStatus::Refused;
    return std::nullopt;
  });
  refuseSale = true;
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "f-ins", 2, 5, 1, 41));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "f-ins-cb", 2, 5, 1));
  db.StopWorker();
  EXPECT_EQ(db.Quest(41), "7 执行失败：数据更新失败");
  EXPECT_EQ(db.ReportsOf("f-ins-cb"), (std::vector<std::string>{"1/-1/"}));
  EXPECT_TRUE(log.Contains("LockMoney of order f-ins failed"));

  // An id whose row cannot be written is not carried out and stays free.
  refuseSale = false;
  refuseQuest = true;
  db.StartWorker([&](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    if (refuseQuest.exchange(false) && sql.find("INSERT INTO TBL_QUESTINFO") != std::string_view::npos)
      return TSqlStatus::Refused;
    return std::nullopt;
  });
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "f-id", 2, 5, 1, 42));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "f-id", 2, 5, 1, 42));
  // A lost line: the request fails (reported), the line is tried again
  // once its wait has passed.
  db.StopWorker();
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "f-id").size(), 1u);
  EXPECT_EQ(db.Quest(42), "6 成功");

  db.StartWorker();
  db.cut = true;
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "f-lost", 2, 5, 1));
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "f-early", 2, 5, 1));
  db.worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), 0, nullptr);  // no record: ignored
  db.StopWorker();
  EXPECT_EQ(db.ReportsOf("f-lost"), (std::vector<std::string>{"1/-1/"}));
  EXPECT_EQ(db.ReportsOf("f-early"), (std::vector<std::string>{"1/-1/"}));
  EXPECT_TRUE(log.Contains("connection is lost"));
}

INSTANTIATE_TEST_SUITE_P(Backends, TradingWorker, ::testing::Values(DbBackend::Sqlite, DbBackend::Odbc),
                         DbBackendName);

// The reconnect within one worker's life: the line is cut, a request
// fails, the line comes back and once kReconnectMs have passed the next
// request runs.
TEST(TradingWorkerLine, ComesBackAfterTheReconnectWait) {
  CaptureLog log;
  FakeClock clock;
  TradingDb db(DbBackend::Sqlite);
  db.StartWorker();
  db.cut = true;
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "l-1", 2, 5, 1));
  // The worker has handled it once the order's failure report is there.
  ASSERT_TRUE(db.WaitReport("l-1"));
  db.cut = false;
  clock.Advance(TWendrixSellDbThread::kReconnectMs);
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("s", "l-2", 2, 5, 1, 52));
  db.StopWorker();
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "l-2").size(), 1u);
  EXPECT_EQ(db.Quest(52), "6 成功");
  EXPECT_TRUE(log.Contains("connection is back"));
}

// A lock's report through the real post worker to the platform's callback
// on a loopback HTTPS server: the trade state form of the order.
TEST(TradingWorkerReport, ReachesTheCallbackOverHttps) {
  THttpTestServer tls(THttpTestTls::CaSigned);
  SetHttpCaFile(tls.CaFile());
  tls.On("/cb", THttpTestReply{200, "ok"});
  TNewHttpPostThread::TOptions po;
  po.keys = [] {
    TWebKeys k;
    k.sCallbackKey = "TradeCallbackKey0123456789abcdef";
    return k;
  };
  TNewHttpPostThread post(std::move(po));
  post.StartRun();
  TradingDb db(DbBackend::Sqlite);
  TWendrixSellDbThread::TOptions o;
  TWendrix_SellList list;
  o.connect = [&db] { return MakeTestDbConnection(DbBackend::Sqlite, db.file); };
  o.report = [&post](std::unique_ptr<TPostMsg> m) { post.PostRecord(TM_SENDWENDRIXSELL, std::move(m)); };
  o.sellList = &list;
  TWendrixSellDbThread w(std::move(o));
  w.StartRun();
  ASSERT_TRUE(w.WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(w.DBConnect());
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOCKMONEY), 0,
            new TThreadWendrixMsg(TradingDb::Lock("s9", "https-1", 2, 5, 1, 0, tls.BaseUrl() + "/cb")));
  ASSERT_TRUE(tls.WaitRequests(1));
  w.Stop();
  post.Stop();
  SetHttpCaFile({});
  const auto reqs = tls.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  std::map<std::string, std::string> form;
  for (const auto& [k, v] : reqs[0].Form()) form[k] = v;
  EXPECT_EQ(form["commodity_id"], "https-1");
  EXPECT_EQ(form["type"], "1");
  EXPECT_EQ(form["state"], "1");
  EXPECT_FALSE(form["sign"].empty());
}

// A file made before the platform trading gains its tables and the
// character rows their account column.
TEST(TradingSchema, OlderFileGainsTheTradingTablesAndTheAccountColumn) {
  TempDir dir;
  auto c = MakeSqliteConnection((dir / "old.sqlite").string());
  ASSERT_TRUE(c->Open());
  ASSERT_TRUE(PrepareGameDb(*c));
  for (const char* sql : {"DROP TABLE TBL_QUESTINFO", "DROP TABLE TBL_WENDRIX_SELL", "DROP TABLE tlog_wendrix_sell",
                          "ALTER TABLE TBL_CHARACTER DROP COLUMN FLD_ACCOUNT"})
    ASSERT_EQ(c->Exec(sql, {}), TSqlStatus::Ok) << sql;
  ASSERT_EQ(c->Exec("INSERT INTO TBL_CHARACTER (FLD_USERID) VALUES ('old')", {}), TSqlStatus::Ok);
  ASSERT_TRUE(PrepareGameDb(*c));
  EXPECT_EQ(c->Exec("SELECT FLD_ACCOUNT FROM TBL_CHARACTER WHERE FLD_USERID = 'old'", {}), TSqlStatus::Ok);
  for (const char* t : {"TBL_QUESTINFO", "TBL_WENDRIX_SELL", "tlog_wendrix_sell"})
    EXPECT_EQ(c->Exec(std::string("SELECT COUNT(*) FROM ") + t, {}), TSqlStatus::Ok) << t;
}

// The state report's members, their order and when none goes out.
TEST(WendrixSellReport, ShapeAndWhenNoneIsMade) {
  CaptureLog log;
  struct Case {
    const char* state;
    const char* url;
    const char* password;
    std::int64_t quest;
    const char* body;  // nullptr: no report
    const char* sentUrl;
  };
  const Case cases[] = {
      {"1", "https://p.ex\\am\\ple/cb", "", 0,
       R"({"UserId":"u","commodity_id":"o","type":"3","state":"1","sPayOrder":"po"})", "https://p.example/cb"},
      {"1", "https://p.example/cb", "pw-9", 0,
       R"({"UserId":"u","commodity_id":"o","type":"3","state":"1","sPayOrder":"po","password":"pw-9"})",
       "https://p.example/cb"},
      {"-1", "https://p.example/cb", "pw-9", 0,
       R"({"UserId":"u","commodity_id":"o","type":"3","state":"-1","sPayOrder":"po"})", "https://p.example/cb"},
      // A password never goes to plain http: the report goes without it.
      {"1", "http://p.example/cb", "pw-9", 0,
       R"({"UserId":"u","commodity_id":"o","type":"3","state":"1","sPayOrder":"po"})", "http://p.example/cb"},
      {"1", "HTTPS://p.example/cb", "pw-9", 0,
       R"({"UserId":"u","commodity_id":"o","type":"3","state":"1","sPayOrder":"po","password":"pw-9"})",
       "HTTPS://p.example/cb"},
      {"1", "", "", 0, nullptr, ""},                        // no address
      {"1", "https://p.example/cb", "", 7, nullptr, ""},    // a request id answers through its row
  };
  for (const Case& c : cases) {
    auto m = MakeWendrixSellReport("u", "o", "3", c.state, c.url, "po", c.password, c.quest);
    if (!c.body) {
      EXPECT_EQ(m, nullptr) << c.url;
      continue;
    }
    ASSERT_NE(m, nullptr) << c.url;
    EXPECT_EQ(m->sParam1, c.body);
    EXPECT_EQ(m->sUrl, c.sentUrl);
    EXPECT_FALSE(m->boJson);
  }
  EXPECT_TRUE(log.Contains("the report is sent without its password"));
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("pw-9"), std::string::npos) << l.text;
}

}  // namespace
}  // namespace quarn::test
