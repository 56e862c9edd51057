// The lock-free set of live addresses: growth through rebuilds, removal
// marks, and readers that run while a writer changes the set.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/LiveSet.h"

namespace quarn {
namespace {

// Addresses spaced like objects of a few hundred bytes; never read.
const void* Addr(std::size_t n) { return reinterpret_cast<const void*>(0x10000 + n * 0x1c0); }

TEST(LiveSet, GrowsKeepsAndForgetsAddresses) {
  TLiveSet s;
  s.Prefetch(Addr(0));  // a cache hint on a set without tables
  EXPECT_FALSE(s.Has(Addr(0)));
  constexpr std::size_t kMany = 40000;  // far beyond one table per shard: several rebuilds
  for (std::size_t i = 0; i < kMany; ++i) s.Insert(Addr(i));
  s.Insert(Addr(5));  // already in: counted once
  EXPECT_EQ(s.Count(), kMany);
  for (std::size_t i = 0; i < kMany; i += 2) s.Erase(Addr(i));
  s.Erase(Addr(0));       // already out
  s.Erase(Addr(kMany));   // never in
  EXPECT_EQ(s.Count(), kMany / 2);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < kMany; ++i) {
    s.Prefetch(Addr(i));  // hints change no answer
    wrong += s.Has(Addr(i)) != (i % 2 == 1);
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_FALSE(s.Has(Addr(kMany)));
  // Removal marks are reused and passed over: everything comes back.
  for (std::size_t i = 0; i < kMany; i += 2) s.Insert(Addr(i));
  wrong = 0;
  for (std::size_t i = 0; i < kMany; ++i) wrong += !s.Has(Addr(i));
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(s.Count(), kMany);
}

TEST(LiveSet, ReadersSeeSteadyAddressesWhileAWriterChurns) {
  TLiveSet s;
  constexpr std::size_t kSteady = 200, kChurn = 20000;
  for (std::size_t i = 0; i < kSteady; ++i) s.Insert(Addr(i));
  std::atomic<bool> done{false};
  std::atomic<std::size_t> misses{0}, ghosts{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      do {
        for (std::size_t i = 0; i < kSteady; ++i) {
          if (!s.Has(Addr(i))) ++misses;
          if (s.Has(Addr(kSteady + kChurn + i))) ++ghosts;  // never inserted
        }
      } while (!done.load());
    });
  }
  // Inserts grow every shard's table (rebuilds published under the readers);
  // erases leave removal marks that the readers probe past.
  for (std::size_t i = kSteady; i < kSteady + kChurn; ++i) s.Insert(Addr(i));
  for (std::size_t i = kSteady; i < kSteady + kChurn; ++i) s.Erase(Addr(i));
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(misses.load(), 0u);
  EXPECT_EQ(ghosts.load(), 0u);
  EXPECT_EQ(s.Count(), kSteady);
}

}  // namespace
}  // namespace quarn
