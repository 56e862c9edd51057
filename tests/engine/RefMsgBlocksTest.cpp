// Area records in the test builds as in the release build: a record freed
// on the refresh worker's thread goes home to the thread that made it, its
// text's buffer with it, and the maker's next record takes both. With the
// AddressSanitizer a kept block waits poisoned, so a use of a freed record
// is still reported.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/RefMsg.h"
#include "foundation/Poison.h"

namespace quarn {
namespace {

TEST(RefMsgBlocks, ARecordFreedOnTheWorkerGoesHomeWithItsTextBuffer) {
#ifdef QUARN_TSAN_BUILD
  GTEST_SKIP() << "the ThreadSanitizer build hands area records to the C library";
#endif
  std::thread maker([] {
    auto* rec = new TRefMsg;
    EXPECT_TRUE(TakeRefMsgSpareText().empty());  // the thread's first record: nothing came home yet
    rec->DefMsg.sMsg.assign(200, 'x');            // a text longer than the string holds in itself
    const void* block = rec;
    const char* text = rec->DefMsg.sMsg.data();
    std::thread worker([rec] { delete rec; });
    worker.join();
    auto* next = new TRefMsg;
    const std::string spare = TakeRefMsgSpareText();
    EXPECT_EQ(static_cast<const void*>(next), block);
    EXPECT_EQ(spare.data(), text);
    EXPECT_GE(spare.capacity(), 200u);
    EXPECT_TRUE(spare.empty());
    EXPECT_TRUE(next->DefMsg.sMsg.empty());  // a new record, whatever the block held
    // Freed on its own thread, the block is kept there for the next one.
    delete next;
    auto* third = new TRefMsg;
    EXPECT_EQ(static_cast<const void*>(third), block);
    delete third;
  });
  maker.join();
}

#ifdef QUARN_ASAN
TEST(RefMsgBlocksDeathTest, AUseOfAFreedRecordIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* rec = new TRefMsg;
        delete rec;  // kept at home for the thread's next record
        TRefMsg* volatile freed = rec;
        freed->DefMsg.wIdent = 1;
      },
      "use-after-poison");
}
#endif

}  // namespace
}  // namespace quarn
