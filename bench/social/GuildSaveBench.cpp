// Guild saves on the SQL worker: 200 guilds gaining experience, each gain
// followed by the guild's save (as the guild's level code does), into a
// SQLite file. A save waiting in the queue takes the newer state, so the
// worker absorbs what the world posts; the final rows must equal the last
// state of every guild.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "database/GameSchema.h"
#include "database/worker/DbGuilds.h"
#include "database/worker/DbThread.h"
#include "social/guild/Guild.h"

namespace {

using namespace quarn;

constexpr int kBenchGuilds = 200;

void BM_GuildSaves_200Guilds(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quarn-guildbench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / kGameDbFileName).string();
  {
    auto c = MakeSqliteConnection(file);
    if (!c->Open() || !PrepareGameDb(*c)) {
      state.SkipWithError("no database");
      return;
    }
  }
  TDbThread::TOptions o;
  o.connect = [file] { return MakeSqliteConnection(file); };
  auto db = std::make_unique<TDbThread>(std::move(o));
  TDbGuilds rows(*db);
  rows.Install();
  db->StartRun();
  db->WaitInit(30000);
  db->DBConnect();
  std::vector<std::unique_ptr<TGUild>> guilds;
  for (int i = 0; i < kBenchGuilds; ++i) {
    guilds.push_back(std::make_unique<TGUild>("G" + std::to_string(i)));
    guilds.back()->InitRank();
    guilds.back()->SetMemberMax(50);
  }
  std::int64_t saves = 0;
  for (auto _ : state) {
    for (auto& g : guilds) {
      g->nExp += 7;
      rows.PostSave(g->MakeGuildInfo());
      ++saves;
    }
  }
  // Drain, then compare the rows with the last state.
  std::atomic<bool> done{false};
  db->Async([&] { done = true; });
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::string text;
  rows.LoadGuildInfo(text);
  const nlohmann::json loaded = nlohmann::json::parse(text);
  int equal = 0;
  for (const auto& r : loaded)
    for (const auto& g : guilds)
      if (r["GuildID"] == g->sGuildID && r["Exp"].get<std::int64_t>() == g->nExp) ++equal;
  if (equal != kBenchGuilds && saves > kBenchGuilds) state.SkipWithError("the final rows differ from the last state");
  state.SetItemsProcessed(saves);
  db->Stop();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GuildSaves_200Guilds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
