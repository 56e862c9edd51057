// A player's balance read from another thread while the player's own
// thread changes it (the console's gold checks do this): each read sees a
// whole value and the ThreadSanitizer pass sees no race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "player/PlayObject.h"
#include "player/items/ItemHandKit.h"

namespace quarn::test {
namespace {

class PlayMoneyThreads : public ItemHandTest {};

TEST_F(PlayMoneyThreads, ABalanceReadFromAnotherThreadWhileItChangesIsWhole) {
  TPlayObject* p = Player("rich");
  ASSERT_TRUE(p->ChangeMoney(kGoldIdx, '+', 1000, 0, "test", false));
  constexpr int kRounds = 2000;
  std::atomic<bool> done{false};
  std::thread owner([&] {
    for (int i = 0; i < kRounds; ++i) {
      p->ChangeMoney(kGoldIdx, '+', 7, 0, "test", false);
      p->ChangeMoney(kGoldIdx, '-', 7, 0, "test", false);
    }
    done = true;
  });
  int bad = 0;
  while (!done) {
    const std::int64_t v = p->QueryMoney(kGoldIdx);
    if (v != 1000 && v != 1007) ++bad;
    if (p->GetMoneyList(kGoldIdx) > 1007) ++bad;
  }
  owner.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(p->QueryMoney(kGoldIdx), 1000);
}

}  // namespace
}  // namespace quarn::test
