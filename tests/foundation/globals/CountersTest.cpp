/*
 * Draws from the global number counters and checks that no number comes twice, that the wrapping
 * ones restart at 1, and that a registered number wins over a fresh one. The counters outlive a
 * test, so the tests store their own start value or compare results with one another. Hooks and
 * directories set on the way are put back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "foundation/globals/Counters.h"
#include "foundation/globals/NeverRepeat.h"
#include "foundation/globals/ProgramDir.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Draws `perThread` numbers on each of 8 threads and checks they are all different.
template <class F>
void ExpectUniqueUnderThreads(F draw, int perThread = 2000) {
  constexpr int kThreads = 8;
  std::vector<std::vector<std::int64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // No lock is needed: the outer vector has its full size before the threads start, a thread
      // touches just its own slot, and the slots are read after the joins.
      got[t].reserve(perThread);
      for (int i = 0; i < perThread; ++i) got[t].push_back(draw());
    });
  for (auto& th : threads) th.join();
  std::set<std::int64_t> all;
  for (auto& v : got) all.insert(v.begin(), v.end());
  // The set drops duplicates, so with the default 2000 draws a single shared number would leave
  // 15999 instead of 16000.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * perThread));
}

TEST(Counters, UniqueUnderEightThreads) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  OpenNumberMarks();  // item and token numbers reserve through the mark file meanwhile
  ExpectUniqueUnderThreads([] { return static_cast<std::int64_t>(GetItemNumber()); });
  ExpectUniqueUnderThreads([] { return static_cast<std::int64_t>(GetUserID()); });
  ExpectUniqueUnderThreads([] { return static_cast<std::int64_t>(GetOtherItemNumber()); });
  ExpectUniqueUnderThreads([] { return GetMapItemNumber(); });
  ExpectUniqueUnderThreads([] { return static_cast<std::int64_t>(GetVirtualItemNumber()); });
  ExpectUniqueUnderThreads([] { return static_cast<std::int64_t>(GetCopyEnvirId()); });
  SaveNumberMarks();
  CloseNumberMarks();
  SetProgramDir({});
}

TEST(Counters, WrappingCountersRestartAtOneAtomically) {
  // The counter holds the last number given out: from one below the top the next draw is the top
  // itself, then 1, so 0 is skipped.
  g_VirItemNumber.store(kVirItemNumberMax - 1);
  EXPECT_EQ(GetVirtualItemNumber(), kVirItemNumberMax);
  EXPECT_EQ(GetVirtualItemNumber(), 1);
  EXPECT_EQ(GetVirtualItemNumber(), 2);

  g_copy_envir_id.store(2147483644);
  EXPECT_EQ(GetCopyEnvirId(), 2147483645);
  EXPECT_EQ(GetCopyEnvirId(), 1);

  // Around the wrap, 8 threads still never share a number.
  g_VirItemNumber.store(kVirItemNumberMax - 4000);
  ExpectUniqueUnderThreads([] { return static_cast<std::int64_t>(GetVirtualItemNumber()); }, 400);
}

TEST(Counters, FirstIdentityFollowsTheStartValue) {
  const auto saved = g_nOnlyID.load();
  g_nOnlyID.store(10000);
  EXPECT_EQ(GetUserID(), 10001);
  g_nOnlyID.store(saved);
}

TEST(Counters, ItemNumberExPrefersTheRegistry) {
  // A lookup result of 0 means not registered, and a fresh number is drawn. The +1 check below
  // holds because nothing else draws in between.
  SetMakeIndexLookup([](std::string_view acc) -> std::int64_t { return acc == "kept" ? 777 : 0; });
  EXPECT_EQ(GetItemNumberEx("kept"), 777);
  const std::int64_t fresh = GetItemNumberEx("other");
  EXPECT_NE(fresh, 777);
  EXPECT_EQ(GetItemNumberEx("other2"), fresh + 1);
  SetMakeIndexLookup(nullptr);
}

}  // namespace
}  // namespace quarn
