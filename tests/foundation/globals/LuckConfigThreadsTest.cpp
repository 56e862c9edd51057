// The luck rules as each thread sees them: a thread keeps its own
// reference to the copy in use, and a reload made on another thread is
// what its next look finds; a copy taken before the reload stays whole.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "foundation/globals/CombatHelpers.h"

namespace quarn {
namespace {

std::shared_ptr<TLuckConfig> LuckRules(std::int32_t maxLuck) {
  auto cfg = std::make_shared<TLuckConfig>();
  cfg->nMaxLuckValue = maxLuck;
  return cfg;
}

TEST(LuckConfigThreads, AReloadOnOneThreadIsSeenByTheNextLookOfAnother) {
  SetLuckConfig(LuckRules(3));
  std::promise<void> firstSeen, reloaded;
  std::future<void> reloadedF = reloaded.get_future();
  std::int32_t before = -1, after = -1, kept = -1;
  std::int64_t keptUses = 0;
  std::thread reader([&] {
    std::shared_ptr<const TLuckConfig> copy = GetLuckConfig();  // taken before the reload
    before = GetLuckConfig() ? GetLuckConfig()->nMaxLuckValue : -1;
    firstSeen.set_value();
    reloadedF.wait();
    after = GetLuckConfig() ? GetLuckConfig()->nMaxLuckValue : -1;
    kept = copy ? copy->nMaxLuckValue : -1;
    keptUses = copy.use_count();
  });
  firstSeen.get_future().wait();
  SetLuckConfig(LuckRules(7));
  reloaded.set_value();
  reader.join();
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 7);
  EXPECT_EQ(kept, 3);       // the old rules live on in the reader's copy
  EXPECT_EQ(keptUses, 1);   // and in nothing else: neither the store nor the thread's own look keep them
  SetLuckConfig(nullptr);
  EXPECT_EQ(GetLuckConfig(), nullptr);  // this thread's next look after a reload to none
}

TEST(LuckConfigThreads, ReadersAndReloadsRunTogether) {
  SetLuckConfig(LuckRules(1));
  constexpr int kReloads = 200, kReaders = 3, kLooks = 2000;
  std::promise<void> go;
  std::shared_future<void> goF = go.get_future().share();
  std::thread readers[kReaders];
  int bad[kReaders] = {};
  for (int r = 0; r < kReaders; ++r)
    readers[r] = std::thread([&, r] {
      goF.wait();
      for (int i = 0; i < kLooks; ++i) {
        const TLuckConfig* cfg = GetLuckConfig().get();
        if (cfg == nullptr || cfg->nMaxLuckValue < 1 || cfg->nMaxLuckValue > kReloads + 1) ++bad[r];
      }
    });
  go.set_value();
  for (int i = 2; i <= kReloads + 1; ++i) SetLuckConfig(LuckRules(i));
  for (auto& t : readers) t.join();
  for (int r = 0; r < kReaders; ++r) EXPECT_EQ(bad[r], 0) << r;
  EXPECT_EQ(GetLuckConfig()->nMaxLuckValue, kReloads + 1);
  SetLuckConfig(nullptr);
}

}  // namespace
}  // namespace quarn
