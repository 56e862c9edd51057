// Posting to the message workers from several threads while they stop and
// start again: a post sees the workers either running (and the worker it
// posts to stays alive until the post is done) or stopped (the record is
// freed at once). The sanitizer passes catch a post into a freed worker
// and a record neither taken nor freed.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "engine/MsgWorkers.h"
#include "engine/RefMsg.h"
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

}  // namespace
}  // namespace quarn
