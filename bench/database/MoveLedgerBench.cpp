// The move ledger on a SQLite file: moves of two sides each committed by
// the SQL worker (one transaction per move: its key, its own write, its
// rows), and a log-on's read of one character's rows beyond its mark among
// 100,000 rows of 1,000 characters.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "database/GameSchema.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"

namespace {

using namespace quarn;

constexpr int kLedgerBenchMoves = 2000;
constexpr int kLedgerBenchRows = 100000;
constexpr int kLedgerBenchUsers = 1000;

struct TLedgerBenchDb {
  std::filesystem::path dir;
  std::unique_ptr<TDbThread> db;
  explicit TLedgerBenchDb(const char* tag) {
    dir = std::filesystem::temp_directory_path() / ("quarn-ledgerbench-" + std::string(tag) + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / kGameDbFileName).string();
    TDbThread::TOptions o;
    o.connect = [file] { return MakeSqliteConnection(file); };
    db = std::make_unique<TDbThread>(std::move(o));
    InstallMoveStore(*db);
    db->StartRun();
    db->WaitInit(30000);
    db->DBConnect();
  }
  ~TLedgerBenchDb() {
    db->Stop();
    db.reset();
    std::filesystem::remove_all(dir);
  }
  // Posts `n` moves of two sides and waits until the worker answered all.
  void Moves(int n, int& next) {
    std::atomic<int> done{0};
    for (int i = 0; i < n; ++i, ++next) {
      auto s = std::make_unique<TMoveStep>();
      s->sId = "b" + std::to_string(next);
      s->sUserID = "u" + std::to_string(next % kLedgerBenchUsers);
      s->sKind = "bench";
      s->sides.push_back({s->sUserID, R"({"money":[[1,-300]],"out":[],"in":[]})", 0});
      s->sides.push_back({"u" + std::to_string((next + 1) % kLedgerBenchUsers), R"({"money":[[1,300]],"out":[],"in":[]})", 0});
      s->done = [&done](TMoveStep&, TMoveOutcome) { ++done; };
      db->PostMsg(kMoveStepRequest, 0, s.release());
    }
    while (done.load() < n) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
};

void BM_LedgerMoveCommit(benchmark::State& state) {
  TLedgerBenchDb d("commit");
  int next = 0;
  for (auto _ : state) d.Moves(kLedgerBenchMoves, next);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLedgerBenchMoves);
}
BENCHMARK(BM_LedgerMoveCommit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LedgerRowsAtLogOn(benchmark::State& state) {
  TLedgerBenchDb d("logon");
  int next = 0;
  d.Moves(kLedgerBenchRows / 2, next);
  std::vector<TLedgerRow> rows;
  std::int64_t found = 0;
  int user = 0;
  for (auto _ : state) {
    LedgerRowsAfter(*d.db, "u" + std::to_string(user), 0, rows);
    found += static_cast<std::int64_t>(rows.size());
    user = (user + 7) % kLedgerBenchUsers;
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_LedgerRowsAtLogOn)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
