// Readers on many threads while settings are reloaded and edited: every
// reader sees one whole copy (run under ThreadSanitizer with QUARN_TSAN).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigStore.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

std::string SetupWith(int v) {
  std::string n = std::to_string(v);
  return "[Setup]\r\nGenMonRate=" + n + "\r\n[Server]\r\nSendBlock=" + n + "\r\nCheckBlock=" + n + "\r\n";
}

TEST(ConcurrencyTest, ReadersNeverSeeAHalfReloadedStore) {
  test::TempDir dir;
  test::CaptureLog log;
  dir.Write("Setup.json", "{}");
  dir.Write("!Setup.txt", SetupWith(1));
  TConfigStore store;
  // Replaced copies outlive every reader of this test (the sanitizer build
  // runs far slower than a server tick).
  store.SetRetireGrace(3'600'000);
  store.Create(dir.path().string());
  ASSERT_TRUE(store.Load());

  // Four readers beside the loader: more only queue on the same counters
  // (under ThreadSanitizer sixteen took minutes of CPU) without reading any
  // more copies while a reload runs. They read in bursts of 256 with 1 ms
  // rests: a reload takes tens of milliseconds even unsanitized, so every
  // one still meets many bursts, and the readers no longer spend most of
  // the test's CPU (the readers were two thirds of it with 0.1 ms rests).
  constexpr int kReaders = 4;
  constexpr int kBurstReads = 256;
  constexpr int kReloads = 60;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t) {
    readers.emplace_back([&, t] {
      long n = 0, iter = 0;
      while (!done.load(std::memory_order_acquire) || n == 0) {
        if (t % 2 == 0) {
          // A tick: the pointer is taken once, then fields are plain reads.
          const TGameConfig* c = store.Get();
          if (c->nMonGenRate != c->nSendBlock || c->nSendBlock != c->nCheckBlock) ++torn;
          n += c->sServerName.size() > 0;
        } else {
          auto c = store.Pin();
          if (c->nMonGenRate != c->nSendBlock || c->nSendBlock != c->nCheckBlock) ++torn;
          n += c->RedVarList.size() + 1;
          c->Runtime().GlobalVal[t].fetch_add(1);
        }
        if (++iter % kBurstReads == 0) std::this_thread::sleep_for(std::chrono::microseconds(1000));
      }
      reads += n;
    });
  }
  std::thread editor([&] {
    for (int i = 0; i < kReloads; ++i)
      store.Modify([i](TGameConfig& c) { c.RedVarList.assign(static_cast<size_t>(i % 3), "X"); });
  });
  for (int i = 2; i < kReloads + 2; ++i) {
    dir.Write("!Setup.txt", SetupWith(i));
    ASSERT_TRUE(store.LoadConfig(true));
  }
  editor.join();
  done.store(true, std::memory_order_release);
  for (auto& th : readers) th.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(store->nMonGenRate, kReloads + 1);
  // Replaced copies wait out their grace period, then go.
  EXPECT_GT(store.RetiredCount(), 0u);
  EXPECT_EQ(store.ReclaimRetired(0), 0u);
}

}  // namespace
}  // namespace quarn
