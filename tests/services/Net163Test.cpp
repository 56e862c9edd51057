// The anti-cheat data worker's joining of pieces, called directly (no
// thread): slots in turn, pieces in and out of order, the length checks,
// the upload of a whole set and the holder's slot.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "services/anticheat/Net163Thread.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// Players are plain markers; a player is valid while it is in `live`.
struct Net163Fixture : ::testing::Test {
  Net163Fixture()
      : worker([this] {
          T163Thread::THooks h;
          h.UserIdOf = [this](void* p, std::string& s) {
            auto it = live.find(p);
            if (it == live.end()) return false;
            s = it->second;
            return true;
          };
          h.DropSlot = [this](void* p) { dropped.push_back(p); };
          h.Upload = [this](const std::string& data) {
            uploads.push_back(data);
            return true;
          };
          return h;
        }()) {
    live[a] = "ua";
    live[b] = "ub";
  }
  void* a = reinterpret_cast<void*>(0x1000);
  void* b = reinterpret_cast<void*>(0x2000);
  std::map<void*, std::string> live;
  std::vector<void*> dropped;
  std::vector<std::string> uploads;
  T163Thread worker;
};

TEST_F(Net163Fixture, PiecesInOrderUploadTheWholeSetOnceAndFreeTheSlot) {
  const std::uint16_t slot = worker.GetNet163Index("ua");
  EXPECT_EQ(slot, 0);
  worker.SendNet163Key(a, 1, 6, 0, slot, "abc");
  EXPECT_EQ(worker.HeldSlots(), 1u);
  worker.SendNet163Key(a, 2, 6, 1, slot, "def");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], "abcdef");
  EXPECT_EQ(worker.HeldSlots(), 0u);
  EXPECT_EQ(dropped, std::vector<void*>{a});
}

TEST_F(Net163Fixture, AFirstPieceNumberedTwoIsIgnoredAndSoAreTheRestOfItsSet) {
  const std::uint16_t slot = worker.GetNet163Index("ua");
  worker.SendNet163Key(a, 2, 6, 0, slot, "def");
  EXPECT_EQ(worker.HeldSlots(), 0u);
  worker.SendNet163Key(a, 3, 6, 1, slot, "ghi");
  EXPECT_TRUE(uploads.empty());
}

TEST_F(Net163Fixture, ALastPieceThatLeavesTheBufferShortUploadsTheTotalWithZeros) {
  const std::uint16_t slot = worker.GetNet163Index("ua");
  worker.SendNet163Key(a, 1, 5, 1, slot, "ab");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], std::string("ab\0\0\0", 5));
}

TEST_F(Net163Fixture, BadLengthsAndSlotsAreIgnored) {
  const std::uint16_t slot = worker.GetNet163Index("ua");
  struct Case {
    std::int32_t idx, total, lst;
    const char* piece;
  };
  const Case cases[] = {
      {1, 100'001, slot, "x"},  // over the bound
      {1, 2, slot, "xyz"},      // a total below the piece
      {1, 0, slot, "x"},
      {0, 5, slot, "x"},        // pieces count from 1
      {1, 5, slot, ""},
      {1, 5, 1, "x"},           // no such slot yet
      {1, 5, -1, "x"},
  };
  for (const Case& c : cases) worker.SendNet163Key(a, c.idx, c.total, 1, c.lst, c.piece);
  EXPECT_EQ(worker.HeldSlots(), 0u);
  EXPECT_TRUE(uploads.empty());
  worker.SendNet163Key(a, 1, 100'000, 0, slot, "x");
  EXPECT_EQ(worker.HeldSlots(), 1u);
}

TEST_F(Net163Fixture, PiecesBeyondTheTotalFreeTheBufferAndLeaveThePlayerWithoutSlot) {
  CaptureLog log;
  const std::uint16_t slot = worker.GetNet163Index("ua");
  worker.SendNet163Key(a, 1, 4, 0, slot, "abc");
  worker.SendNet163Key(a, 2, 4, 1, slot, "de");
  EXPECT_EQ(worker.HeldSlots(), 0u);
  EXPECT_TRUE(uploads.empty());
  EXPECT_EQ(dropped, std::vector<void*>{a});
  EXPECT_TRUE(log.Contains("释放内存_长度异常"));
}

TEST_F(Net163Fixture, AnotherPlayersPiecesForASlotAreIgnored) {
  const std::uint16_t slot = worker.GetNet163Index("ua");
  worker.SendNet163Key(b, 1, 3, 1, slot, "bbb");
  EXPECT_TRUE(uploads.empty());
  worker.SendNet163Key(a, 1, 3, 0, slot, "a");
  worker.SendNet163Key(b, 2, 3, 0, slot, "b");  // would overflow the holder's set
  worker.SendNet163Key(a, 2, 3, 1, slot, "aa");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], "aaa");
  // A player no longer valid sends nothing.
  const std::uint16_t slotB = worker.GetNet163Index("ub");
  live.erase(b);
  worker.SendNet163Key(b, 1, 1, 1, slotB, "z");
  EXPECT_EQ(uploads.size(), 1u);
}

TEST_F(Net163Fixture, SlotsGoOutInTurnAndThe1001stLoginReusesSlotZeroDroppingItsData) {
  ASSERT_EQ(worker.GetNet163Index("ua"), 0);
  worker.SendNet163Key(a, 1, 10, 0, 0, "part");
  EXPECT_EQ(worker.HeldSlots(), 1u);
  for (std::uint16_t i = 1; i < T163Thread::kSlots; ++i) ASSERT_EQ(worker.GetNet163Index("u" + std::to_string(i)), i);
  EXPECT_EQ(worker.SlotCount(), T163Thread::kSlots);
  EXPECT_EQ(worker.GetNet163Index("ub"), 0);
  EXPECT_EQ(worker.HeldSlots(), 0u);
  EXPECT_EQ(worker.SlotCount(), T163Thread::kSlots);
  // Slot 0 is b's now: a's later pieces are ignored, b's are joined.
  worker.SendNet163Key(a, 2, 10, 1, 0, "rest");
  EXPECT_TRUE(uploads.empty());
  worker.SendNet163Key(b, 1, 2, 1, 0, "ok");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], "ok");
}

}  // namespace
}  // namespace quarn::test
