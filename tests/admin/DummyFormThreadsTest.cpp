// The dummy player form's edits run on the console's thread while the dummy
// service's pass runs on the main run thread and reads its settings at every
// pass: the form hands its settings over, the pass takes them in, and the
// last edit is the one in force once the pass has run after it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/user/UserDummies.h"
#include "foundation/globals/ProcessGlobals.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

constexpr int kDummyEdits = 100;

TEST(DummyFormThreadsTest, EditsDuringTheServicesPassesReachItWhole) {
  test::TempDir dir;
  g_DataConfig.Create(dir.path().string());
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) { c.sDummyMapName = "0"; }));
  g_DummyAutoLogOn = false;

  std::atomic<Tick> now{100000};
  TDummyLinks links;
  links.IDSocketConnected = [] { return true; };
  links.Now = [&now] { return now.fetch_add(5000); };  // every pass is due
  links.DummyNameList = [] { return std::vector<std::string>{}; };
  TDummySettings first;
  first.nDummyLoginRand = 9;  // the service's own spread, kept by the form's edits
  TDummyService service{nullptr, std::move(links), first};

  TDummyFormSeams s;
  s.service = [&service] { return &service; };
  s.online = [](std::string_view) { return false; };
  s.mapExists = [](std::string_view n) { return n == "0"; };
  s.names = [] { return std::vector<std::string>{}; };
  std::unique_ptr<IAdminForm> made = MakeDummyForm(std::move(s));
  std::unique_ptr<TParamForm> form(dynamic_cast<TParamForm*>(made.release()));
  ASSERT_NE(form, nullptr);
  form->Open();

  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread mainRun([&] {
    while (!stop.load()) {
      service.ProcessDummy();
      passes.fetch_add(1);
    }
  });
  // Each edit is followed by whole passes of the service before the next,
  // so the two threads always meet on the settings.
  for (int i = 1; i <= kDummyEdits; ++i) {
    form->Form().SetValue("SpinMapX", i);
    const int seen = passes.load();
    while (passes.load() < seen + 2) std::this_thread::yield();
  }
  stop = true;
  mainRun.join();
  service.ProcessDummy();  // the pass after the last edit
  EXPECT_EQ(service.Settings().nDummyMapX, kDummyEdits);
  EXPECT_EQ(service.Settings().nDummyLoginRand, 9);
}

}  // namespace
}  // namespace quarn
