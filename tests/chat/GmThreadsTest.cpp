// The game master's commands across threads: the monsters' gathering point
// read whole while written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/globals/ProcessGlobals.h"

namespace quarn::test {
namespace {

TEST(GmMission, ReadWholeWhileWritten) {
  const TMissionTarget a{true, "MapA", 10, 10};
  const TMissionTarget b{true, "LongerMapB", 200, 200};
  SetMission(a);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 16; ++i)
    readers.emplace_back([&] {
      while (!stop.load()) {
        const TMissionTarget m = GetMission();
        const bool isA = m.sMissionMap == a.sMissionMap && m.nMissionX == a.nMissionX && m.nMissionY == a.nMissionY;
        const bool isB = m.sMissionMap == b.sMissionMap && m.nMissionX == b.nMissionX && m.nMissionY == b.nMissionY;
        if (!isA && !isB) ++torn;
      }
    });
  for (int i = 0; i < 20000; ++i) SetMission(i % 2 ? a : b);
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
  SetMission({});
}

}  // namespace
}  // namespace quarn::test
