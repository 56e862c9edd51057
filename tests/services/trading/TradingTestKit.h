#pragma once
// The trading worker on a real game database file (over SQLite or through
// the SQLite ODBC driver), its reports captured, the sale list beside it;
// and helpers that seed character balances and read the sale tables.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/DbStartWait.h"
#include "database/DbTestSupport.h"
#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/trading/WendrixSellDbThread.h"
#include "services/trading/WendrixSellList.h"
#include "support/TempDir.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {

// A state report as the post worker got it.
struct TradeReport {
  std::string url;
  nlohmann::ordered_json body;
  std::string Get(const char* k) const { return body.contains(k) ? body.at(k).get<std::string>() : "<none>"; }
};

class TradingDb {
 public:
  explicit TradingDb(DbBackend b) : backend(b), file((dir / "QuarnDB.sqlite").string()) {
    direct = MakeSqliteConnection(file);
    EXPECT_TRUE(direct->Open() && PrepareGameDb(*direct));
  }
  ~TradingDb() { StopWorker(); }

  // A new worker on the file (a restart when one ran before).
  void StartWorker(CuttableConnection::THook hook = {},
                   const std::function<void(TWendrixSellDbThread&)>& install = {}) {
    StopWorker();
    TWendrixSellDbThread::TOptions o;
    const DbBackend b = backend;
    const std::string f = file;
    o.connect = [this, b, f, hook]() -> std::unique_ptr<ISqlConnection> {
      auto c = std::make_unique<CuttableConnection>(MakeTestDbConnection(b, f), cut, hook, true);
      if (afterCommit) c->AfterCommit(afterCommit);
      return c;
    };
    o.report = [this](std::unique_ptr<TPostMsg> m) {
      {
        std::lock_guard<std::mutex> g(mu);
        reports.push_back({m->sUrl, nlohmann::ordered_json::parse(m->sParam1)});
      }
      reported.notify_all();
    };
    o.sellList = &list;
    o.settle = [this](const std::string& uid) {
      std::lock_guard<std::mutex> g(mu);
      settles.push_back(uid);
    };
    worker = std::make_unique<TWendrixSellDbThread>(std::move(o));
    if (install) install(*worker);
    worker->StartRun();
    ASSERT_TRUE(worker->WaitInit(test::kDbStartWaitMs));
    ASSERT_TRUE(worker->DBConnect());
    worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOADQUESTID));
  }
  // Everything posted so far is handled (the worker ends).
  void StopWorker() {
    if (worker) worker->Stop();
    worker.reset();
  }
  void Post(std::int32_t ident, const TThreadWendrixMsg& m) {
    worker->PostMsg(static_cast<std::uint32_t>(ident), 0, new TThreadWendrixMsg(m));
  }
  // 3502: seller, order, kind, amount, deduction state, url, request id.
  static TThreadWendrixMsg Lock(const std::string& seller, const std::string& order, int kind, int amount, int dec,
                                std::int64_t quest = 0, const std::string& url = "https://p.example/cb") {
    TThreadWendrixMsg m;
    m.sParam = order;
    m.sParam2 = seller;
    m.nParam = amount;
    m.nParam1 = kind;
    m.nParam2 = dec;
    m.nParam4 = quest;
    m.sParam6 = url;
    return m;
  }
  // 3503: online (1) or offline (0) seller.
  static TThreadWendrixMsg Unlock(const std::string& seller, const std::string& order, int online,
                                  std::int64_t quest = 0) {
    TThreadWendrixMsg m;
    m.sParam = order;
    m.sParam2 = seller;
    m.nParam = online;
    m.nParam4 = quest;
    m.sParam6 = "https://p.example/cb";
    return m;
  }
  // 3504: online (1) or offline (0) buyer.
  static TThreadWendrixMsg Give(const std::string& seller, const std::string& buyer, const std::string& order,
                                int kind, int amount, int online, std::int64_t quest = 0) {
    TThreadWendrixMsg m;
    m.sParam = order;
    m.sParam2 = seller;
    m.sParam3 = buyer;
    m.sParam4 = "pay-" + order;
    m.nParam = amount;
    m.nParam1 = kind;
    m.nParam2 = online;
    m.nParam4 = quest;
    m.sParam6 = "https://p.example/cb";
    return m;
  }

  // A character row with its 800-byte money (or `bytes` bytes), balance of kind at slot kind.
  void Character(const std::string& uid, int kind, std::uint64_t balance, std::size_t bytes = 800) {
    std::string money(bytes, '\0');
    if (kind >= 1 && static_cast<std::size_t>(8 * kind) <= bytes)
      std::memcpy(money.data() + 8 * (kind - 1), &balance, 8);
    ASSERT_EQ(direct->Exec("INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_MONEY) VALUES (?, ?, ?)",
                           {SqlText(uid), SqlText("C_" + uid), TSqlBytes{money}}),
              TSqlStatus::Ok);
  }
  std::string One(const std::string& sql) {
    std::string v = "<none>";
    direct->Exec(sql, {}, [&](const TSqlRow& r) {
      v = r.Text(0);
      return false;
    });
    return v;
  }
  // "state/dec/get/status" of the order's rows in a table, in insertion order.
  std::vector<std::string> Rows(const char* table, const std::string& order) {
    std::vector<std::string> out;
    direct->Exec(std::string("SELECT FLD_STATE, FLD_DECSTATE, FLD_GETSTATE, FLD_STATUS, FLD_BUYUSERID, FLD_PAYORDER "
                             "FROM ") + table + " WHERE FLD_ORDER = ? ORDER BY rowid",
                 {SqlText(order)}, [&](const TSqlRow& r) {
                   out.push_back(r.Text(0) + "/" + r.Text(1) + "/" + r.Text(2) + "/" + r.Text(3) + "/" + r.Text(4) +
                                 "/" + r.Text(5));
                   return true;
                 });
    return out;
  }
  std::string Quest(std::int64_t id) {
    std::string v = "<none>";
    direct->Exec("SELECT questStatus, questMsg FROM TBL_QUESTINFO WHERE questid = ?", {SqlInt(id)},
                 [&](const TSqlRow& r) {
                   v = r.Text(0) + " " + r.Text(1);
                   return false;
                 });
    return v;
  }
  std::vector<TradeReport> Reports() {
    std::lock_guard<std::mutex> g(mu);
    return reports;
  }
  // Waits until the order has a report (false after 20 s: the test fails
  // on the count, never on the time).
  bool WaitReport(const std::string& order) {
    std::unique_lock<std::mutex> g(mu);
    return reported.wait_for(g, std::chrono::seconds(20), [&] {
      for (const TradeReport& r : reports)
        if (r.Get("commodity_id") == order) return true;
      return false;
    });
  }
  // Everything posted before is handled: a withdrawal of no sale, posted
  // last, is reported (false after 20 s: the test fails on the rows).
  bool Sync() {
    const std::string order = "sync-" + std::to_string(++syncs);
    Post(TM_WENDRIX_UNLOCKMONEY, Unlock("nobody", order, 0));
    return WaitReport(order);
  }
  // The settlements the worker asked for so far (taken).
  std::vector<std::string> TakeSettles() {
    std::lock_guard<std::mutex> g(mu);
    return std::exchange(settles, {});
  }
  // "type/state/sPayOrder" of each report of an order.
  std::vector<std::string> ReportsOf(const std::string& order) {
    std::vector<std::string> out;
    for (const TradeReport& r : Reports())
      if (r.Get("commodity_id") == order) out.push_back(r.Get("type") + "/" + r.Get("state") + "/" + r.Get("sPayOrder"));
    return out;
  }

  DbBackend backend;
  TempDir dir;
  std::string file;
  std::unique_ptr<ISqlConnection> direct;
  std::atomic<bool> cut{false};
  // Given to the next worker's connection: runs after each of its commits.
  std::function<void()> afterCommit;
  std::mutex mu;
  std::condition_variable reported;
  std::vector<TradeReport> reports;
  std::vector<std::string> settles;
  int syncs = 0;
  TWendrix_SellList list;
  std::unique_ptr<TWendrixSellDbThread> worker;
};

}  // namespace quarn::test
