// The console forms' costs: one change request of the skill form on the
// admin strand (the model, the live write and its answer), and a page
// save's batch of 51 skill values into a store of 1,000 records.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"
#include "magic/skillcfg/SkillCfgManager.h"

namespace quarn {
namespace {

// Times form requests and batch writes against stores whose files lie in a temporary directory
// named after the process id. The form benchmark swaps a local store into g_SkillCfgManager, opens
// a lease, sends changes under it, then closes the form and puts the former pointer back before
// the local store dies. The batch benchmark calls its own store directly. Both remove the
// directory when done.
std::filesystem::path AdminBenchDir() {
  auto dir = std::filesystem::temp_directory_path() / ("quarn-admin-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

void BM_SkillFormChangeRoundTrip(benchmark::State& state) {
  const auto dir = AdminBenchDir();
  g_DataConfig.Create(dir.string());
  g_DataConfig.SetRetireGrace(0);
  TSkillCfgManager store((dir / "SkillConfig.conf").string());
  TSkillCfgManager* before = g_SkillCfgManager.exchange(&store);
  RegisterAdminForm({"skill-bench", "技能设置", "选项",
                     [] { return MakeSkillConfigForm(TAmuletRefreshSeams{}); }, true});
  TAdminReply open = AdminFormRequest("open", R"({"form":"skill-bench"})", "bench");
  // The searched text is nine characters long, so adding 9 lands on the first character of the id;
  // the next line cuts it at the closing quote.
  const std::string lease = open.body.substr(open.body.find("\"lease\":\"") + 9, std::string::npos);
  const std::string id = lease.substr(0, lease.find('"'));
  const std::string bodies[2] = {
      R"({"form":"skill-bench","lease":")" + id + R"(","control":"seEditMagicAttackRage","value":9})",
      R"({"form":"skill-bench","lease":")" + id + R"(","control":"seEditMagicAttackRage","value":10})"};
  std::size_t i = 0;
  for (auto _ : state) {
    TAdminReply r = AdminFormRequest("change", bodies[i++ & 1], "bench");
    if (r.status != 200) state.SkipWithError("change refused");
    benchmark::DoNotOptimize(r.body.data());
    // i has already been advanced, so this runs after requests 1024, 2048 and so on, inside the
    // timed loop.
    if ((i & 1023) == 0) g_DataConfig.ReclaimRetired(0);
  }
  AdminFormRequest("close", R"({"form":"skill-bench","lease":")" + id + "\"}", "bench");
  g_DataConfig.ReclaimRetired(0);
  g_SkillCfgManager.store(before);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SkillFormChangeRoundTrip);

void BM_SkillBatchWrite51Into1000Records(benchmark::State& state) {
  const auto dir = AdminBenchDir();
  TSkillCfgManager store((dir / "SkillConfig.conf").string());
  std::vector<TSkillCfgWrite> fill;
  // Each r gets its own pair of SkillId (1 to 250) and SCId (1 to 4): r = 251 gives 2 and 2, r =
  // 999 gives 250 and 4.
  for (int r = 0; r < 1000; ++r)
    fill.push_back({.SkillId = static_cast<std::uint16_t>(r % 250 + 1), .SCId = static_cast<std::uint16_t>(r / 250 + 1),
                    .Level = 0, .Value = r});
  store.SetValues(fill);
  std::vector<TSkillCfgWrite> batch;
  // Eleven levels, 0 to 10, per skill: k = 10 is skill 1 level 10, k = 11 is skill 2 level 0, and
  // k = 50 ends at skill 5 level 6.
  for (int k = 0; k < 51; ++k)
    batch.push_back({.SkillId = static_cast<std::uint16_t>(k / 11 + 1), .SCId = 1, .Level = k % 11, .Value = k});
  for (auto _ : state) benchmark::DoNotOptimize(store.SetValues(batch));
  state.counters["records"] = static_cast<double>(store.RecordCount());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SkillBatchWrite51Into1000Records);

}  // namespace
}  // namespace quarn
