// Mail on the SQL worker: 5,000 queued mails written into a SQLite file by
// the worker's mail step, and the list of a player with 100 mails that
// carry attachments.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "database/GameSchema.h"
#include "database/worker/DbMails.h"
#include "database/worker/DbThread.h"
#include "social/mail/MailStore.h"

namespace {

using namespace quarn;

constexpr int kMailBatch = 5000;

struct TMailBenchDb {
  std::filesystem::path dir;
  std::unique_ptr<TDbThread> db;
  TDbMails mails;
  TMailBenchDb() {
    dir = std::filesystem::temp_directory_path() / ("quarn-mailbench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TDbThread::TOptions o;
    const std::string file = (dir / kGameDbFileName).string();
    o.connect = [file] { return MakeSqliteConnection(file); };
    db = std::make_unique<TDbThread>(std::move(o));
    mails.Install(*db);
    InstallMailStore(*db, mails, {});
    db->StartRun();
    db->WaitInit(30000);
    db->DBConnect();
  }
  ~TMailBenchDb() {
    db->Stop();
    db.reset();
    std::filesystem::remove_all(dir);
  }
};

std::unique_ptr<TMailInfo> BenchMail(int n) {
  auto m = std::make_unique<TMailInfo>();
  m->btType = 1;
  m->sUserID = "user" + std::to_string(n % 500);
  m->sSendName = "系统";
  m->sLable = "title";
  m->sMemo = "a mail body of some length";
  m->sItem = R"([{"Index":3001,"Count":2,"State":"|0|"}])";
  return m;
}

// Items per second: mails written.
void BM_MailWrite5000(benchmark::State& state) {
  TMailBenchDb b;
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMailBatch; ++i) b.mails.Add(BenchMail(n++));
    b.mails.WriteQueued(*b.db);
  }
  state.SetItemsProcessed(state.iterations() * kMailBatch);
}
BENCHMARK(BM_MailWrite5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MailList100(benchmark::State& state) {
  TMailBenchDb b;
  for (int i = 0; i < 100; ++i) {
    auto m = BenchMail(0);
    m->sUserID = "reader";
    b.mails.Add(std::move(m));
  }
  b.mails.WriteQueued(*b.db);
  TMailStoreHooks h;
  std::size_t bytes = 0;
  h.send = [&](const std::string&, std::int32_t, std::int64_t, std::int64_t, const std::string& body) {
    bytes = body.size();
    return true;
  };
  const TMailRequest r{"reader", "Reader", 0};
  for (auto _ : state) MailStoreQuery(*b.db, h, r, false);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_MailList100)->Unit(benchmark::kMicrosecond);

}  // namespace
