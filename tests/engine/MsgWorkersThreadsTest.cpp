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
#include "engine/gate/GateWakeBatch.h"
#include "foundation/records/MsgQueueRecords.h"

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

// Records a thread posts inside a gate wake batch (a world thread's tick)
// wake no worker while the batch is open: they wait in the workers'
// queues until the batch's end wakes the lead, which wakes the others.
// Every record is taken. (The lead also makes rounds now and then on its
// own; the check of the queues holds when it has made none meanwhile.)
TEST(MsgWorkersThreads, RecordsPostedInABatchWakeTheirWorkersThroughTheLeadAtItsEnd) {
  StartMsgWorkers();
  struct StopWorkers {
    ~StopWorkers() { StopMsgWorkers(); }
  } stop;
  // Each worker is resting: one still starting would take what is queued
  // for it as it starts.
  for (std::size_t i = 0; i < kMsgThreadCount; ++i)
    while (MsgThreadAt(i)->RestingWorkers() != 1) std::this_thread::yield();
  constexpr int kPerWorker = 3;
  {
    TGateWakeBatch batch;
    const std::uint64_t rounds = RefLeadRounds();
    for (std::size_t i = 0; i < kMsgThreadCount; ++i)
      for (int k = 0; k < kPerWorker; ++k) PostRefMsg(i, 1, new TRefMsg);  // no sender: taken and dropped
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<int> queued;
    for (std::size_t i = 1; i < kMsgThreadCount; ++i) queued.push_back(MsgThreadAt(i)->MsgCount());
    if (RefLeadRounds() == rounds) {  // a round counts itself before it wakes anyone
      for (int q : queued) EXPECT_EQ(q, kPerWorker);
    }
  }
  for (std::size_t i = 0; i < kMsgThreadCount; ++i) EXPECT_TRUE(TakenAll(*MsgThreadAt(i))) << i;

  // Posted outside a batch, a record wakes its resting worker itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  PostRefMsg(7, 1, new TRefMsg);
  EXPECT_TRUE(TakenAll(*MsgThreadAt(7)));
}

// A batch whose thread never gets to its end (a call that does not return)
// does not hold its records for good: the lead finds them on its own.
TEST(MsgWorkersThreads, RecordsOfABatchThatStaysOpenAreTakenAllTheSame) {
  StartMsgWorkers();
  struct StopWorkers {
    ~StopWorkers() { StopMsgWorkers(); }
  } stop;
  TGateWakeBatch batch;
  PostRefMsg(9, 1, new TRefMsg);
  PostRefMsg(0, 1, new TRefMsg);
  EXPECT_TRUE(TakenAll(*MsgThreadAt(9)));
  EXPECT_TRUE(TakenAll(*MsgThreadAt(0)));
}

}  // namespace
}  // namespace quarn
