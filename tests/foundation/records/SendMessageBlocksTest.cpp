// The blocks a thread keeps of the queue entries it freed: the keep limit
// follows the entries the thread has out, between a floor and a fixed
// bound, and entries made and freed in bursts larger than both stay sound
// (the test build's allocator checks see a block freed twice or lost).
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/Poison.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/SendMessageBlocks.h"

namespace quarn {
namespace {

TEST(SendMessageBlocks, TheKeepLimitFollowsTheEntriesOutWithinItsBounds) {
  struct TCase {
    std::size_t out;
    std::size_t limit;
  };
  const TCase cases[] = {
      {0, kKeptSendMessages},
      {kKeptSendMessages - 1, kKeptSendMessages},
      {kKeptSendMessages + 1, kKeptSendMessages + 1},
      {20000, 20000},
      {kMostKeptSendMessages, kMostKeptSendMessages},
      {kMostKeptSendMessages + 1, kMostKeptSendMessages},
      {static_cast<std::size_t>(-1), kMostKeptSendMessages},
  };
  for (const TCase& c : cases) EXPECT_EQ(SendMessageKeepLimit(c.out), c.limit) << "out " << c.out;
  static_assert(kKeptSendMessages < kMostKeptSendMessages);
}

TEST(SendMessageBlocks, BurstsBeyondTheBoundsKeepEveryEntryIntact) {
  // A burst of delayed hits queued, then coming back in two halves while
  // new ones are queued: each entry holds what was written into it.
  const std::size_t burst = kMostKeptSendMessages + kKeptSendMessages;
  std::vector<std::unique_ptr<TSendMessage>> out;
  for (int round = 0; round < 3; ++round) {
    while (out.size() < burst) {
      auto m = std::make_unique<TSendMessage>();
      m->wIdent = static_cast<std::int32_t>(out.size());
      m->nParam4 = round;
      m->sMsg.assign(40, static_cast<char>('a' + round));
      out.push_back(std::move(m));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(out[i]->wIdent, static_cast<std::int32_t>(i));
      ASSERT_EQ(out[i]->sMsg.size(), 40u);
      ASSERT_EQ(out[i]->pNextInRun, nullptr);
    }
    out.resize(out.size() / 2);
  }
  out.clear();
  auto again = std::make_unique<TSendMessage>();
  EXPECT_EQ(again->wIdent, 0);
  EXPECT_TRUE(again->sMsg.empty());
}

// The test builds keep blocks as the release build does; with the
// AddressSanitizer a kept block waits poisoned, and a use of a freed entry
// is reported.
TEST(SendMessageBlocks, AFreedEntryIsKeptForTheThreadsNextOne) {
  // Whatever the thread keeps from earlier tests is taken first.
  std::vector<std::unique_ptr<TSendMessage>> held;
  for (std::size_t i = 0; i < kMostKeptSendMessages; ++i) held.push_back(std::make_unique<TSendMessage>());
  auto* m = new TSendMessage;
  const void* block = m;
  delete m;
  auto* next = new TSendMessage;
  EXPECT_EQ(static_cast<const void*>(next), block);
  delete next;
}

#ifdef QUARN_ASAN
TEST(SendMessageBlocksDeathTest, AUseOfAFreedEntryIsReported) {
  EXPECT_DEATH(
      {
        auto* m = new TSendMessage;
        delete m;
        TSendMessage* volatile freed = m;
        freed->nParam1 = 1;
      },
      "use-after-poison");
}
#endif

}  // namespace
}  // namespace quarn
