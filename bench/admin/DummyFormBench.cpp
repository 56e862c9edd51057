// The dummy player form's "开始登陆" on the main loop: 2,000 names, 1,000 of
// them online and 500 already queued, against a real dummy service.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/user/UserDummies.h"

namespace quarn {
namespace {

// Times a click of Button1, with a new service, queue and form built for each pass while the clock
// is stopped. The names, the online set and the settings are made once and shared by the passes.
// The form reaches them and the service through seams that capture locals by reference, so it is
// declared last in the pass and destroyed before the service.
void BM_DummyFormStartLogons(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("quarn-dummy-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  g_DataConfig.Create(dir.string());
  g_DataConfig.SetRetireGrace(0);
  constexpr int kNames = 2000, kOnline = 1000, kQueued = 500;
  std::vector<std::string> names;
  std::unordered_set<std::string> online;
  for (int i = 0; i < kNames; ++i) {
    names.push_back("Dummy" + std::to_string(i));
    if (i < kOnline) online.insert(names.back());
  }
  g_DataConfig.Modify([](TGameConfig& c) {
    c.sDummyMapName = "0";
    c.nDummyLoginCount = kNames;
  });
  for (auto _ : state) {
    state.PauseTiming();
    TDummyService service(nullptr, {}, {});
    TDummyLogon logon;
    // Indexes 1000 to 1499 follow the online ones, 0 to 999, so the two groups do not overlap;
    // Dummy1500 to Dummy1999 are neither online nor queued.
    for (int i = kOnline; i < kOnline + kQueued; ++i) {
      logon.sCharName = names[static_cast<std::size_t>(i)];
      service.AddDummyLogon(logon);
    }
    TDummyFormSeams seams;
    seams.service = [&service] { return &service; };
    seams.online = [&online](std::string_view n) { return online.count(std::string(n)) != 0; };
    // Accepts just the map name that the settings above give as sDummyMapName.
    seams.mapExists = [](std::string_view n) { return n == "0"; };
    seams.names = [&names] { return names; };
    std::unique_ptr<IAdminForm> form = MakeDummyForm(std::move(seams));
    form->Open();
    state.ResumeTiming();
    form->Form().At("Button1").onClick();
    benchmark::DoNotOptimize(service.PendingCount());
  }
  g_DataConfig.ReclaimRetired(0);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DummyFormStartLogons)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
