// The trading worker on a SQLite game database whose request table holds
// 100,000 platform request ids: one gold lock with a new id (the repeat
// check, the id's row, the order check, the sale row and the status rows)
// per iteration, waited for. The target: under 5 ms each (200 locks a
// second and more).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/trading/WendrixSellDbThread.h"
#include "services/trading/WendrixSellList.h"
#include "support/TempDir.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {
namespace {

constexpr std::int64_t kTradingBenchIds = 100'000;

void BM_TradingGoldLockWithRequestId(benchmark::State& state) {
  test::TempDir dir;
  const std::string file = (dir / kGameDbFileName).string();
  {
    auto c = MakeSqliteConnection(file);
    if (!c->Open() || !PrepareGameDb(*c)) {
      state.SkipWithError("no database");
      return;
    }
    TSqlTransaction tx(*c);
    for (std::int64_t id = 1; id <= kTradingBenchIds; ++id)
      c->Exec("INSERT INTO TBL_QUESTINFO (questid, questStatus, questMsg) VALUES (?, 6, '')", {SqlInt(id)});
    tx.Commit();
  }
  TWendrix_SellList list;
  std::mutex mu;
  std::condition_variable cv;
  std::int64_t done = 0;
  TWendrixSellDbThread::TOptions o;
  o.connect = [file] { return MakeSqliteConnection(file); };
  o.report = [](std::unique_ptr<TPostMsg>) {};
  o.sellList = &list;
  TWendrixSellDbThread w(std::move(o));
  // The barrier behind each lock: the item check has no work of its own here.
  w.Register(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS),
             [&](TWendrixSellDbThread&, const TThreadWendrixMsg&) {
               std::lock_guard<std::mutex> g(mu);
               ++done;
               cv.notify_all();
             });
  w.StartRun();
  if (!w.WaitInit(20000) || !w.DBConnect()) {
    state.SkipWithError("no connection");
    return;
  }
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOADQUESTID));
  // The start's load of the 100,000 ids is not what is measured.
  w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS), 0, new TThreadWendrixMsg);
  std::int64_t next = kTradingBenchIds + 1, want = 1;
  {
    std::unique_lock<std::mutex> g(mu);
    cv.wait(g, [&] { return done >= want; });
  }
  for (auto _ : state) {
    auto* m = new TThreadWendrixMsg;
    m->sParam = "bench-" + std::to_string(next);
    m->sParam2 = "seller";
    m->nParam = 10;
    m->nParam1 = 2;
    m->nParam2 = 1;
    m->nParam4 = next++;
    w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_LOCKMONEY), 0, m);
    w.PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_CHECKWENDRIXITEMS), 0, new TThreadWendrixMsg);
    ++want;
    std::unique_lock<std::mutex> g(mu);
    cv.wait(g, [&] { return done >= want; });
  }
  w.Stop();
  state.counters["ids"] = static_cast<double>(w.QuestCount());
}
BENCHMARK(BM_TradingGoldLockWithRequestId)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn
