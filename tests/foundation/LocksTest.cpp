/*
 * Checks the locking and timing helpers: a list lock that one thread may take repeatedly, a
 * pointer list that tolerates bad indexes, and timers that read a fake clock. The clock must be in
 * place before the timers are updated, since they take their start from it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "foundation/Locks.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

TEST(Locks, ListLockIsRecursiveAndBlocksOtherThreadsUntilFullyLeft) {
  TGList<int> list;
  list.Lock();
  list.Lock();  // same thread: no wait
  list.Add(1);
  std::atomic<bool> entered{false};
  std::thread other([&] {
    list.Lock();
    entered = true;
    list.Add(2);
    list.UnLock();
  });
  list.UnLock();
  // Cannot fail through timing: the other thread stays in Lock until the second UnLock.
  EXPECT_FALSE(entered.load());                               // one level still held
  list.UnLock();
  other.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(list.Count(), 2);

  TMyLock named("log_errlock");
  EXPECT_EQ(named.Id(), "log_errlock");
  // The second guard would hang if the lock were not recursive.
  std::lock_guard<TMyLock> g1(named);
  std::lock_guard<TMyLock> g2(named);
}

TEST(Locks, ListContainerIgnoresOutOfRange) {
  int a = 1, b = 2, c = 3;
  TListContainer<int> lc;
  EXPECT_EQ(lc.RemoveLast(), nullptr);
  lc.Add(&a);
  lc.Add(&b);
  lc.Add(&c);
  EXPECT_EQ(lc.Get(-1), nullptr);
  EXPECT_EQ(lc.Get(3), nullptr);
  EXPECT_EQ(lc.Remove(3), nullptr);
  lc.Delete(-1);
  // Index 7 neither stores the item nor grows the list.
  lc.SetItems(7, &a);
  EXPECT_EQ(lc.Count(), 3);
  EXPECT_EQ(lc.IndexOf(&c), 2);
  lc.DeleteObj(&b);
  EXPECT_FALSE(lc.Find(&b));
  EXPECT_EQ(lc.Remove(0), &a);
  EXPECT_EQ(lc.RemoveLast(), &c);
  EXPECT_EQ(lc.Count(), 0);
}

TEST(Locks, TimersCountFromTheInjectedClock) {
  test::FakeClock clock(10'000, 1'700'000'000'000LL);
  TTimeDef d;
  d.Update(123);
  EXPECT_EQ(d.nTime, 10'000);
  clock.Advance(250);
  EXPECT_EQ(d.CurrDiff(), 250);
  d.nTime = 20'000;  // ahead: not yet due, never an error
  EXPECT_EQ(d.CurrDiff(), 0);
  EXPECT_EQ(d.AddTime(500).nAddTime, 500u);
  d.init();
  EXPECT_EQ(d.nTime, 0);

  TTimeSec s;
  s.Update();
  clock.Advance(3000);
  EXPECT_EQ(s.CurrDiff(), 3);
  // Unlike TTimeDef, which gives 0 for a start ahead of the clock, TTimeSec answers -1.
  clock.SetUnixMs(1'600'000'000'000LL);  // clock set back
  EXPECT_EQ(s.CurrDiff(), -1);
}

}  // namespace
}  // namespace quarn
