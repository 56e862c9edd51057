// Blocks that go back to the thread that made them: reuse on the maker's
// thread, the keep limit, blocks freed on other threads coming home, and
// makers that end while their blocks are still out (the test build's leak
// check sees a home or a block that is never freed).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "foundation/HomeBlocks.h"

namespace quarn {
namespace {

thread_local THomeBlockSlot t_TestBlocks;
constexpr std::size_t kTestBlockSize = 96;

void* Alloc(std::size_t kept = 8) { return HomeBlockAlloc(t_TestBlocks, kTestBlockSize, kept); }
void Free(void* p) { HomeBlockFree(t_TestBlocks, p); }

TEST(HomeBlocks, FreedBlocksAreReusedOnTheirThreadUpToTheLimit) {
  std::thread t([] {
    void* a = Alloc();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    std::memset(a, 0xAB, kTestBlockSize);
    Free(a);
    EXPECT_EQ(HomeBlocksKept(t_TestBlocks), 1u);
    EXPECT_EQ(Alloc(), a);
    EXPECT_EQ(HomeBlocksKept(t_TestBlocks), 0u);
    std::vector<void*> many;
    for (int i = 0; i < 20; ++i) many.push_back(Alloc());
    many.push_back(a);
    for (void* p : many) Free(p);
    EXPECT_EQ(HomeBlocksKept(t_TestBlocks), 8u);  // the rest went back to the C library
    // A block of another size is never kept.
    void* other = HomeBlockAlloc(t_TestBlocks, kTestBlockSize + 16, 8);
    Free(other);
    EXPECT_EQ(HomeBlocksKept(t_TestBlocks), 8u);  // freed at the thread's end
  });
  t.join();
}

TEST(HomeBlocks, BlocksFreedOnAnotherThreadComeHome) {
  std::vector<void*> made;
  std::atomic<int> stage{0};
  std::set<void*> reused;
  std::thread maker([&] {
    for (int i = 0; i < 50; ++i) made.push_back(Alloc());
    stage.store(1);
    stage.notify_one();
    stage.wait(1);  // the other thread frees them
    EXPECT_EQ(HomeBlocksKept(t_TestBlocks), 0u);  // not yet taken
    for (int i = 0; i < 50; ++i) reused.insert(Alloc());
    for (void* p : reused) Free(p);
  });
  stage.wait(0);
  for (void* p : made) Free(p);
  stage.store(2);
  stage.notify_one();
  maker.join();
  EXPECT_EQ(reused, std::set<void*>(made.begin(), made.end()));
}

TEST(HomeBlocks, MakersThatEndWhileTheirBlocksAreOutLeaveNothingBehind) {
  // Blocks freed before, while and after their maker ends.
  for (int round = 0; round < 200; ++round) {
    std::vector<void*> made(64);
    std::atomic<bool> handed{false};
    std::thread maker([&] {
      for (void*& p : made) p = Alloc(4);
      Free(Alloc(4));  // one kept at hand as well
      handed.store(true);
      handed.notify_one();
    });
    handed.wait(false);
    for (std::size_t i = 0; i < made.size() / 2; ++i) Free(made[i]);
    maker.join();
    for (std::size_t i = made.size() / 2; i < made.size(); ++i) Free(made[i]);
  }
}

TEST(HomeBlocks, AThreadEndingFreesItsOwnBlocksLate) {
  // A block freed on its own thread after the thread's slot has ended (by
  // another thread-local's destructor) and one made then.
  struct TLate {
    void* p = nullptr;
    ~TLate() {
      Free(p);
      Free(Alloc());
    }
  };
  std::thread t([] {
    thread_local TLate late;
    late.p = Alloc();
    (void)t_TestBlocks.home;  // the slot is made after `late`: it ends first
  });
  t.join();
}

}  // namespace
}  // namespace quarn
