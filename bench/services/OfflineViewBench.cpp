// The offline character view on a SQLite game database of 10,000
// characters (a bag item, a title list and a shown variable each), 90 % of
// them cached: a query answered from the cache (target under 2 ms) and one
// that reads the character (target under 20 ms), each waited for. At 50
// queries a second that is 9 ms of every second at the targets.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/WebPostRecords.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "services/trading/WendrixSaleOps.h"
#include "services/trading/WendrixSellDbThread.h"
#include "services/trading/WendrixSellList.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

constexpr int kViewBenchChars = 10'000;
constexpr int kViewBenchCached = 9'000;

struct ViewBench {
  test::TempDir dir;
  std::string file = (dir / kGameDbFileName).string();
  TWendrix_SellList list;
  std::mutex mu;
  std::condition_variable cv;
  std::int64_t answers = 0;
  std::unique_ptr<TWendrixSellDbThread> w;

  bool Start() {
    auto c = MakeSqliteConnection(file);
    if (!c->Open() || !PrepareGameDb(*c)) return false;
    THumanDBExtObj ext;
    ext.Initiailize();
    auto item = std::make_unique<TUserItem>();
    item->SetwIndex(2);
    item->ResetMakeIndex(1, 1);
    ext.BagItems.Add(std::move(item));
    const std::string append = ext.asstring(true);
    {
      TSqlTransaction tx(*c);
      for (int i = 0; i < kViewBenchChars; ++i) {
        const std::string id = "v" + std::to_string(i);
        c->Exec("INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_ACCOUNT, FLD_LEVEL, FLD_appendstring) "
                "VALUES (?, ?, ?, 30, ?)",
                {SqlText(id), SqlText("N" + id), SqlText("a" + id), SqlText(append)});
        c->Exec("INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_VAR_VALUE) VALUES (?, 'PLAYERTITLES', '3=0,4=0')",
                {SqlText(id)});
        c->Exec("INSERT INTO TBL_VAR (FLD_USERID, FLD_VAR_NAME, FLD_VAR_VALUE) VALUES (?, 'GOLDX', '9')", {SqlText(id)});
      }
      tx.Commit();
    }
    TWendrixSellDbThread::TOptions o;
    o.connect = [f = file] { return MakeSqliteConnection(f); };
    o.report = [](std::unique_ptr<TPostMsg>) {};
    o.sellList = &list;
    w = std::make_unique<TWendrixSellDbThread>(std::move(o));
    TWendrixSaleHooks h;
    auto show = std::make_shared<TWendrixShowMoney>();
    show->keys = {"2", "B5", "U5", "GOLDX"};
    show->varKeys = {"GOLDX"};
    h.showMoney = [show] { return show; };
    h.offlineView = [this](std::uint64_t, const std::string&) {
      std::lock_guard<std::mutex> g(mu);
      ++answers;
      cv.notify_all();
    };
    InstallWendrixSaleOps(*w, std::move(h));
    w->StartRun();
    if (!w->WaitInit(20000) || !w->DBConnect()) return false;
    for (int i = 0; i < kViewBenchCached; ++i) Ask(i);
    return true;
  }
  // One query, waited for.
  void Ask(int i) {
    auto* m = new TThreadMsg;
    m->sParam = "v" + std::to_string(i);
    std::unique_lock<std::mutex> g(mu);
    const std::int64_t want = answers + 1;
    w->PostMsg(static_cast<std::uint32_t>(TM_QUERYUSERAllInfo), 1, m);
    cv.wait(g, [&] { return answers >= want; });
  }
};

void BM_OfflineViewHit(benchmark::State& state) {
  ViewBench b;
  if (!b.Start()) {
    state.SkipWithError("no database");
    return;
  }
  int i = 0;
  for (auto _ : state) b.Ask(i++ % kViewBenchCached);
  b.w->Stop();
}
BENCHMARK(BM_OfflineViewHit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OfflineViewMiss(benchmark::State& state) {
  ViewBench b;
  if (!b.Start()) {
    state.SkipWithError("no database");
    return;
  }
  int i = kViewBenchCached;
  for (auto _ : state) {
    // 500 iterations stay within the 1,000 uncached characters.
    b.Ask(i++);
  }
  b.w->Stop();
}
BENCHMARK(BM_OfflineViewMiss)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(500);

}  // namespace
}  // namespace quarn
