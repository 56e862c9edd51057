/*
 * Queues release callbacks on delay-free lists and checks when, in what order and how often they
 * run. Most steps move a fake clock by hand, since an entry is released by a pass that comes after
 * its due time, while a stop pass takes entries whatever their time. The later tests go through
 * the global list, which must be created before queueing and destroyed once no other thread uses
 * it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/globals/DelayFree.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

struct Tracked {
  explicit Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
  // Logging the id on destruction makes the release order visible, so the log must outlive the
  // list's entries.
  ~Tracked() { log->push_back(id); }
  std::vector<int>* log;
  int id;
};

TEST(DelayFree, ReleasesOnlyWhenDueAndEverythingAtStop) {
  test::FakeClock clock;
  std::vector<int> freed;
  TDelayFreeList list;
  auto add = [&](int id, int secs) {
    list.Add(new Tracked(&freed, id), [](void* p) { delete static_cast<Tracked*>(p); }, secs);
  };
  add(1, 0);
  add(2, 30);
  add(3, 30);
  add(4, 60);
  EXPECT_EQ(list.FreeDue(false), 0u);  // a 0-second entry waits for a later tick
  clock.Advance(1);
  EXPECT_EQ(list.FreeDue(false), 1u);
  EXPECT_EQ(freed, std::vector<int>({1}));
  // The clock now stands at exactly 30000 ms, the due time of entries 2 and 3. Due means strictly
  // later, so one more millisecond is needed.
  clock.Advance(30'000 - 1);  // exactly due: still waits
  EXPECT_EQ(list.FreeDue(false), 0u);
  clock.Advance(1);
  EXPECT_EQ(list.FreeDue(false), 2u);
  EXPECT_EQ(freed, std::vector<int>({1, 3, 2}));  // the last queued first
  add(5, 600);
  EXPECT_EQ(list.FreeDue(true), 2u);  // stop: all, whatever their due time
  EXPECT_EQ(freed, std::vector<int>({1, 3, 2, 5, 4}));
  EXPECT_EQ(list.Count(), 0u);
}

TEST(DelayFree, FailingReleaseIsLoggedAndDoesNotStopThePass) {
  test::FakeClock clock;
  test::CaptureLog log;
  TDelayFreeList list;
  int released = 0;
  list.Add(nullptr, [&](void*) { ++released; }, 0);
  // The throwing entry sits between two good ones, so it is met mid-pass in either direction. It
  // still counts as freed: 3 entries leave the list although 2 callbacks finish.
  list.Add(nullptr, [](void*) { throw std::runtime_error("boom"); }, 0);
  list.Add(nullptr, [&](void*) { ++released; }, 0);
  clock.Advance(1);
  EXPECT_EQ(list.FreeDue(false), 3u);
  EXPECT_EQ(released, 2);
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_EQ(list.Count(), 0u);
}

TEST(DelayFree, ReleaseMayQueueMoreAndStopDrainsIt) {
  test::FakeClock clock;
  CreateDelayFreeList();
  int done = 0;
  AddDelayFreeObject(nullptr, [&](void*) {
    // A released table that hands back one more object.
    AddDelayFreeObject(nullptr, [&](void*) { ++done; }, 30);
    ++done;
  }, 30);
  EXPECT_EQ(DelayFreeList()->Count(), 1u);
  // Destroying the list runs the outer callback, which queues another entry while the drain is
  // under way; done reaches 2 only if that one is drained too.
  DestroyDelayFreeList();
  EXPECT_EQ(done, 2);
  EXPECT_EQ(DelayFreeList(), nullptr);
  // Without a list (after the stop) a release happens at once.
  AddDelayFreeObject(std::make_unique<int>(5), 30);
}

TEST(DelayFree, ManyThreadsQueueWhileTheMainLoopReleases) {
  CreateDelayFreeList();
  std::atomic<int> released{0};
  std::atomic<bool> stop{false};
  std::thread mainLoop([&] {
    while (!stop.load()) FreeDelayObject(false);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        auto shared = std::make_shared<int>(i);
        AddDelayFreeObject(nullptr, [&released, shared](void*) { released.fetch_add(1); }, 0);
      }
    });
  for (auto& th : threads) th.join();
  // The loop stops after the queueing threads are done and is joined before the list goes away, as
  // it would otherwise use a destroyed list. Entries it did not reach are released by the destroy,
  // which makes the total 4000.
  stop.store(true);
  mainLoop.join();
  DestroyDelayFreeList();
  EXPECT_EQ(released.load(), 8 * 500);
}

}  // namespace
}  // namespace quarn
