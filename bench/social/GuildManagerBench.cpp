// The guild manager with 5,000 guilds of 20 members each: look-ups by id
// and by name, the client guild list (100 entries of the sorted list) and
// the once-a-second tick with two wars running.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "database/worker/DbGuilds.h"
#include "social/guild/GuildManager.h"

namespace {

using namespace quarn;

constexpr int kBenchGuildCount = 5000;
constexpr int kBenchGuildMembers = 20;

// The manager filled once for every benchmark of this file.
TGuildManager& BenchGuildManager() {
  static TGuildManager* m = [] {
    auto* mgr = new TGuildManager();
    for (int i = 0; i < kBenchGuildCount; ++i) {
      auto g = std::make_unique<TGUild>("Guild" + std::to_string(i));
      g->btGuildLevel = static_cast<std::uint8_t>(1 + i % 9);
      g->m_nWarMaxCount = 5;
      g->m_GuildJoinConfig = std::make_unique<TGuildJoinConfig>();
      for (int k = 0; k < kBenchGuildMembers; ++k) {
        TGuildMemRow r;
        r.sUserID = "u" + std::to_string(i) + "_" + std::to_string(k);
        r.sName = "Name" + std::to_string(i) + "_" + std::to_string(k);
        r.btRank = k == 0 ? 1 : 4;
        r.btJoin = 1;
        g->LoadMemberRow(r);
      }
      mgr->Adopt(std::move(g));
    }
    SetGuildManager(mgr);
    // Two wars: the first guild against the second and the third.
    TGUild* a = mgr->FindGuildByIndex(0);
    for (int i : {1, 2}) {
      TGUild* b = mgr->FindGuildByIndex(i);
      a->GuildWarList.emplace_back(b->sGuildName, std::make_unique<TWarAllyGuild>());
      a->GuildWarList.back().second->Guild = b;
      a->GuildWarList.back().second->dwWarAllyTime = 0xFFFFFFFFu;  // never ends here
    }
    return mgr;
  }();
  return *m;
}

void BM_GuildFindById_5000(benchmark::State& state) {
  TGuildManager& m = BenchGuildManager();
  std::vector<std::string> ids;
  for (int i = 0; i < kBenchGuildCount; i += 97) ids.push_back(m.FindGuildByIndex(i)->sGuildID);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.FindGuildById(ids[k]));
    k = (k + 1) % ids.size();
  }
}
BENCHMARK(BM_GuildFindById_5000);

void BM_GuildFindFromName_5000(benchmark::State& state) {
  TGuildManager& m = BenchGuildManager();
  std::vector<std::string> names;
  for (int i = 0; i < kBenchGuildCount; i += 97) names.push_back("GUILD" + std::to_string(i));  // case differs
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.FindGuildFromName(names[k]));
    k = (k + 1) % names.size();
  }
}
BENCHMARK(BM_GuildFindFromName_5000);

void BM_GuildListToClient_5000(benchmark::State& state) {
  TGuildManager& m = BenchGuildManager();
  TGUild* asking = m.FindGuildByIndex(0);
  for (auto _ : state) benchmark::DoNotOptimize(m.GuildListToClient(asking));
}
BENCHMARK(BM_GuildListToClient_5000)->Unit(benchmark::kMicrosecond);

void BM_GuildManagerRun_5000TwoWars(benchmark::State& state) {
  TGuildManager& m = BenchGuildManager();
  for (auto _ : state) m.Run();
}
BENCHMARK(BM_GuildManagerRun_5000TwoWars)->Unit(benchmark::kMicrosecond);

}  // namespace
