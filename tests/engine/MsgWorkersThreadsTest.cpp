// Posting to the message workers from several threads while they stop and
// start again: a post sees the workers either running (and the worker it
// posts to stays alive until the post is done) or stopped (the record is
// freed at once). The sanitizer passes catch a post into a freed worker
// and a record neither taken nor freed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "engine/MsgThread.h"
#include "engine/MsgWorkers.h"
#include "engine/RefMsg.h"
#include "foundation/records/MsgQueueRecords.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

TEST(MsgWorkersThreads, PostsRacingStopsAndStartsAreTakenOrFreed) {
  StartMsgWorkers();
  constexpr int kPosters = 3, kRounds = 40;
  std::atomic<bool> done{false};
  std::atomic<int> posted{0};
  std::promise<void> go;
  std::shared_future<void> goF = go.get_future().share();
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p)
    posters.emplace_back([&, p] {
      goF.wait();
      for (std::size_t i = 0; !done.load(std::memory_order_relaxed); ++i) {
        PostRefMsg(i + static_cast<std::size_t>(p), (i & 1) != 0 ? 1 : 2, new TRefMsg);  // no viewers
        auto* m = new TSendMessage;  // due at once, to nobody
        m->dwDeliveryTime = -1;
        PostDelayMsg(i, m);
        posted.fetch_add(1, std::memory_order_relaxed);
      }
    });
  go.set_value();
  for (int r = 0; r < kRounds; ++r) {
    // Each round waits for a few posts before it stops the workers.
    const int seen = posted.load();
    while (posted.load() < seen + kPosters) std::this_thread::yield();
    StopMsgWorkers();
    EXPECT_EQ(MsgThreadAt(r), nullptr);
    EXPECT_EQ(DelayMsgThreadAt(r), nullptr);
    StartMsgWorkers();
    EXPECT_NE(MsgThreadAt(r), nullptr);
    EXPECT_NE(DelayMsgThreadAt(r), nullptr);
  }
  done = true;
  for (auto& t : posters) t.join();
  StopMsgWorkers();
  StopMsgWorkers();  // a second stop is nothing
  // Stopped: posts free their records.
  PostRefMsg(0, 1, new TRefMsg);
  auto* m = new TSendMessage;
  m->dwDeliveryTime = -1;
  PostDelayMsg(0, m);
  EXPECT_EQ(MsgThreadAt(0), nullptr);
}

// Until the worker has taken every area record posted to it (false after
// a wait no record needs: one was lost).
bool TakenAll(TMsgThread& t) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (t.Pending() > 0 || t.MsgCount() > 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// An area worker whose records come close after each other is not woken
// for each one: it rests no longer than its sleep time and takes them at
// the rest's end. Once records have stopped coming for a while (the test's
// clock moves on) it rests until the next one, which wakes it, and so does
// the one after it if it comes as late. No record is lost either way.
TEST(MsgWorkersThreads, RecordsComingCloseTogetherWakeTheAreaWorkerOnlyAtFirst) {
  test::FakeClock clock;  // stands still unless moved: records come at once
  StartMsgWorkers();
  // The workers stop before the clock goes, whatever fails on the way.
  struct StopWorkers {
    ~StopWorkers() { StopMsgWorkers(); }
  } stop;
  TMsgThread* t = MsgThreadAt(0);
  ASSERT_NE(t, nullptr);
  const std::uint64_t before = t->WakeUps();
  constexpr int kRecords = 20;
  for (int i = 0; i < kRecords; ++i) {
    PostRefMsg(0, 1, new TRefMsg);  // no sender: taken and dropped
    ASSERT_TRUE(TakenAll(*t)) << "record " << i;
    // Time for the worker to go back to its rest: resting for good, it
    // would be woken by the next post.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  // The first record wakes a worker that had none before, the second one
  // too (it rested for good after a first record on its own).
  EXPECT_LE(t->WakeUps() - before, 2u);

  clock.Advance(60'000);  // long past any record
  for (int i = 0; i < 3; ++i) {
    // Time for the worker's rest to end and the next to be for good.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const std::uint64_t woken = t->WakeUps();
    PostRefMsg(0, 1, new TRefMsg);
    EXPECT_TRUE(TakenAll(*t)) << "record after the pause " << i;
    EXPECT_LE(t->WakeUps() - woken, 1u);
    clock.Advance(60'000);
  }
}

}  // namespace
}  // namespace quarn
