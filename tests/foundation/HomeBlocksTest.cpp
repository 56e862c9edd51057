// Blocks that go back to the thread that made them: reuse on the maker's
// thread, the keep limit, blocks freed on other threads coming home, and
// makers that end while their blocks are still out (the test build's leak
// check sees a home or a block that is never freed).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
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

// A block handed to another thread and freed there with a text: returns
// what the maker's next allocation found as its spare, the block reused.
struct TTextTrip {
  bool reused = false;
  bool bufferCameHome = false;
  std::string spare;
};
TTextTrip FreeTextElsewhere(std::string text, bool freeOnMaker) {
  TTextTrip trip;
  std::thread maker([&] {
    void* p = Alloc();
    const char* buffer = text.data();
    if (freeOnMaker) {
      HomeBlockFreeText(t_TestBlocks, p, std::move(text));
    } else {
      std::thread other([&] { HomeBlockFreeText(t_TestBlocks, p, std::move(text)); });
      other.join();
    }
    trip.spare = "untouched";
    void* q = HomeBlockAlloc(t_TestBlocks, kTestBlockSize, 8, &trip.spare);
    trip.reused = q == p;
    trip.bufferCameHome = trip.spare.data() == buffer;
    Free(q);
  });
  maker.join();
  return trip;
}

TEST(HomeBlocks, ATextFreedOnAnotherThreadComesHomeWithItsBlock) {
  struct TCase {
    const char* what;
    std::size_t length;
    bool freeOnMaker;
    bool comesHome;
  };
  const TCase cases[] = {
      {"a text freed on another thread", 100, false, true},
      {"the longest text taken home", kMostHomeTextBytes, false, true},
      {"a text longer than that", kMostHomeTextBytes + 1, false, false},
      {"a text within the string itself", 5, false, false},
      {"a text freed on the maker's thread", 100, true, false},
  };
  for (const TCase& c : cases) {
    std::string text(c.length, 'x');
    text.shrink_to_fit();
    const TTextTrip trip = FreeTextElsewhere(std::move(text), c.freeOnMaker);
    EXPECT_TRUE(trip.reused) << c.what;
    EXPECT_EQ(trip.bufferCameHome, c.comesHome) << c.what;
    if (c.comesHome) {
      EXPECT_EQ(trip.spare, std::string(c.length, 'x')) << c.what;
    } else {
      EXPECT_EQ(trip.spare, "untouched") << c.what;
    }
  }
}

TEST(HomeBlocks, TextsOnTheirWayHomeAreFreedWhenTheMakerEnds) {
  // Texts freed before, while and after their maker ends, some taken back
  // by it and left unused (the test build's leak check sees a text lost).
  for (int round = 0; round < 100; ++round) {
    std::vector<void*> made(32);
    std::atomic<int> stage{0};
    std::thread maker([&] {
      for (void*& p : made) p = Alloc(4);
      stage.store(1);
      stage.notify_one();
      stage.wait(1);
      // Takes the first returned list back and keeps most of it.
      std::string spare;
      Free(HomeBlockAlloc(t_TestBlocks, kTestBlockSize, 4, &spare));
    });
    stage.wait(0);
    const std::size_t third = made.size() / 3;
    for (std::size_t i = 0; i < third; ++i) HomeBlockFreeText(t_TestBlocks, made[i], std::string(64, 'a'));
    stage.store(2);
    stage.notify_one();
    for (std::size_t i = third; i < 2 * third; ++i) HomeBlockFreeText(t_TestBlocks, made[i], std::string(64, 'b'));
    maker.join();
    for (std::size_t i = 2 * third; i < made.size(); ++i)
      HomeBlockFreeText(t_TestBlocks, made[i], std::string(64, 'c'));
  }
}

}  // namespace
}  // namespace quarn
