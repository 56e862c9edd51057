// Variable saves on the SQL worker: 5,000 players saving 10 variables with
// 10,000 saves pending, batches into a SQLite file, and a variable rank
// among 50,000 holders.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"

namespace {

using namespace quarn;

// Times TDbVars in three ways: updates to a long pending list in memory, batches flushed through a
// real SQL worker, and rank queries on one variable. The last two use a worker on a SQLite file in
// a scratch directory, which is started and connected before the benchmark body goes on. Saves are
// built by one helper from a player, a variable and a value.
constexpr int kPlayers = 5000;
constexpr int kVarsEach = 10;
constexpr int kHolders = 50000;

struct TBenchDb {
  std::filesystem::path dir;
  std::unique_ptr<TDbThread> db;
  TBenchDb() {
    dir = std::filesystem::temp_directory_path() / ("quarn-dbbench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TDbThread::TOptions o;
    const std::string file = (dir / kGameDbFileName).string();
    // The path is captured by value because the callback is moved into the worker and outlives
    // this constructor's locals.
    o.connect = [file] { return MakeSqliteConnection(file); };
    db = std::make_unique<TDbThread>(std::move(o));
    db->StartRun();
    db->WaitInit(30000);
    db->DBConnect();
  }
  ~TBenchDb() {
    // The worker is stopped and freed before its database file is deleted with the directory.
    db->Stop();
    db.reset();
    std::filesystem::remove_all(dir);
  }
};

TVarInfo Save(int player, int var, int value) {
  TVarInfo v;
  v.sUserID = "user" + std::to_string(player);
  v.sUserName = "name" + std::to_string(player);
  v.sName = "Var" + std::to_string(var);
  v.sValue = std::to_string(value);
  v.btType = 1;
  v.tUpdateTime = 46000.5;
  return v;
}

void BM_UpdateVar_10kPending(benchmark::State& state) {
  TDbVars vars;
  // i / kPlayers is 0 or 1, so each of the 5,000 players gets Var0 and Var1, which makes 10,000
  // different pairs.
  for (int i = 0; i < 10000; ++i) vars.UpdateVar(0, Save(i % kPlayers, i / kPlayers, i));
  std::vector<TVarInfo> saves;
  // Saves of variables already pending: the list stays at 10,000.
  for (int i = 0; i < 4096; ++i) saves.push_back(Save((i * 7919) % kPlayers, i % 2, i));
  std::size_t n = 0;
  // The mask wraps the index over the 4,096 prepared saves: n = 4096 reads entry 0 again.
  for (auto _ : state) vars.UpdateVar(0, saves[n++ & 4095]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateVar_10kPending);

void BM_BatchIntoSqlite(benchmark::State& state) {
  TBenchDb b;
  TDbVars vars;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // One save per player: i = 13 gives Var3 of user13. Later rounds repeat the same pairs with a
    // new value.
    for (int i = 0; i < 5000; ++i) vars.UpdateVar(0, Save(i % kPlayers, i % kVarsEach, round));
    ++round;
    state.ResumeTiming();
    while (vars.PendingCount()) vars.UpdateBatchVar(*b.db);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_BatchIntoSqlite)->Unit(benchmark::kMillisecond);

void BM_HumVarRank_50kHolders(benchmark::State& state) {
  TBenchDb b;
  TDbVars vars;
  vars.LoadVarFormDB(*b.db, "Score");  // an empty list, kept current by saves
  for (int i = 0; i < kHolders; ++i) {
    // Scores lie in 1 to 100,000 and none repeats, as 7919 shares no factor with 100,000: i = 13
    // gives 102,947, hence 2,948.
    TVarInfo v = Save(i, 0, (i * 7919) % 100000 + 1);
    v.sName = "Score";
    vars.UpdateVar(0, v);
  }
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vars.HumVarRank(*b.db, "user" + std::to_string(i++ % kHolders), "Score", 1));
}
BENCHMARK(BM_HumVarRank_50kHolders)->Unit(benchmark::kMicrosecond);

}  // namespace
