// Orders to open (or end) the siege come from scripts or a game master on
// other world threads while the castle's own thread ticks it: each is taken
// by a following tick, and the threads never race on it.
#include <atomic>
#include <thread>

#include "social/CastleKit.h"

namespace quarn::test {
namespace {

using CastleOrderThreads = CastleTest;

TEST_F(CastleOrderThreads, OrdersFromAnotherThreadAreTakenByTheCastlesTick) {
  Guild("Wolves");
  At(12, 0);
  auto c = NewCastle();
  c->Initialize();
  // Scripts on another world thread give orders while this thread (the
  // castle's) ticks: each tick takes what was ordered before it.
  // They take turns (the turns themselves order nothing between them).
  std::atomic<int> ticks{0}, orders{0};
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) {
      while (ticks.load(std::memory_order_relaxed) < i) std::this_thread::yield();
      c->GMOrderWar();
      orders.store(i + 1, std::memory_order_relaxed);
    }
  });
  for (int i = 0; i < 100; ++i) {
    while (orders.load(std::memory_order_relaxed) < i) std::this_thread::yield();
    Tick(*c);
    ticks.store(i + 1, std::memory_order_relaxed);
  }
  other.join();
  Tick(*c);
  EXPECT_FALSE(c->m_boGMOrder);  // every order taken
  // One more order from another thread turns the siege over at the next tick.
  const bool under = c->m_boUnderWar;
  std::thread again([&] { c->GMOrderWar(); });
  again.join();
  Tick(*c);
  EXPECT_NE(c->m_boUnderWar, under);
  EXPECT_FALSE(c->m_boGMOrder);
}

}  // namespace
}  // namespace quarn::test
