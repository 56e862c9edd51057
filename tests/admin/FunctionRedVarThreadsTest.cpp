// The pushed-variable list is read by world threads from the published
// settings while the console's form adds to it: each reader sees a whole
// list (every entry it holds is one the form added, in order) and the
// lists only grow.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

constexpr int kAdds = 100;

TEST(FunctionRedVarThreadsTest, AWorldThreadReadsTheListDuringOneHundredAdds) {
  test::TempDir dir;
  g_DataConfig.Create(dir.path().string());
  auto f = std::make_unique<TFunctionConfigForm>();
  f->BeginRequest("tester");
  f->Open();

  std::atomic<bool> bad{false};
  std::atomic<bool> stop{false};
  std::thread world([&] {
    std::size_t seen = 0;
    while (!stop.load()) {
      const auto cfg = g_DataConfig.Pin();  // held for the whole read
      if (!cfg) continue;
      const auto& list = cfg->RedVarList;
      if (list.size() < seen) bad = true;
      seen = list.size();
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] != "[" + std::to_string(i) + "]") bad = true;
    }
  });
  for (int i = 0; i < kAdds; ++i) {
    f->Form().SetText("edtNewRedVar", "[" + std::to_string(i) + "]");
    f->Form().At("btnAddRedVar").onClick();
  }
  stop = true;
  world.join();
  EXPECT_FALSE(bad.load());
  EXPECT_EQ(g_DataConfig->RedVarList.size(), static_cast<std::size_t>(kAdds));
}

}  // namespace
}  // namespace quarn
