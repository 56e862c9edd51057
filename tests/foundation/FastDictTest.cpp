/*
 * Pins down how TFastDict keeps its pairs in a dense array with a key index beside it. Pairs take
 * slots in order of insertion, and a removal moves the last pair into the gap, so a slot number
 * can go stale at the next removal. The tests check that array and index agree through growth,
 * shrinking, renaming and removal during a walk. Two of them log the key and value callbacks into
 * a vector and compare the whole sequence, so the order of the calls there matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/FastDict.h"

namespace quarn {
namespace {

using Dict = TFastDict<std::string, int>;

// Without a filter KeysToArray gives the keys in slot order, so the result shows which pair sits
// where.
std::vector<std::string> SlotKeys(Dict& d) { return d.KeysToArray(); }

TEST(FastDict, CapacityGrowsAndShrinksAsStated) {
  TFastDict<int, int> d;
  struct Step {
    int count;
    int capacity;
  } grow[] = {{1, 10}, {10, 10}, {11, 20}, {21, 30}, {31, 40}, {41, 50}, {51, 62}, {63, 77}, {78, 96}, {97, 120}};
  int n = 0;
  // n carries over, so one dictionary grows through the whole table. Up to 50 a step adds 10
  // slots; from there it adds a quarter, rounded down: 50 + 12 = 62, 62 + 15 = 77.
  for (auto& s : grow) {
    while (n < s.count) d.Add(n, n), ++n;
    EXPECT_EQ(d.Capacity(), s.capacity) << "count " << s.count;
  }
  // Filled with 1,103 pairs the capacity is 1,103; removing keeps it while
  // fewer than 1,000 slots are spare, then half of the spare is given back.
  TFastDict<int, int> big;
  for (int i = 0; i < 1103; ++i) big.Add(i, i);
  EXPECT_EQ(big.Capacity(), 1103);
  struct Shrink {
    int countAfter;
    int capacity;
  } shrink[] = {{1000, 1103}, {104, 1103}, {103, 603}, {102, 603}, {0, 603}};
  int next = 1102;
  // With 104 pairs left 999 slots are spare and nothing happens; at 103 the spare reaches 1,000,
  // so 500 go and 1,103 becomes 603. After that the spare can't reach 1,000 again, even at count
  // 0.
  for (auto& s : shrink) {
    while (big.Count() > s.countAfter) big.Remove(next--);
    EXPECT_EQ(big.Capacity(), s.capacity) << "count " << s.countAfter;
  }
}

TEST(FastDict, RemovalFillsTheHoleWithTheLastPair) {
  Dict d;
  d.Add("a", 1);
  d.Add("b", 2);
  d.Add("c", 3);
  d.Remove("a");
  // c moved from slot 2 to slot 0 while b kept slot 1; the index has to follow, or the lookups of
  // c below would fail.
  EXPECT_EQ(SlotKeys(d), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(d.IndexOfKey("c"), 0);
  EXPECT_EQ(d.GetValue("c"), 3);
  d.Remove("b");  // the last slot: nothing moves
  EXPECT_EQ(SlotKeys(d), (std::vector<std::string>{"c"}));
  // Slot 1 is past the live pairs but still allocated; the removal reset it to an empty key and 0.
  EXPECT_EQ(d.PairList()[1].Key, "");
  EXPECT_EQ(d.PairList()[1].Value, 0);
  d.Remove("zzz");
  EXPECT_EQ(d.Count(), 1);
  d.Clear();
  EXPECT_EQ(d.Capacity(), 0);
  d.Add("x", 1);
  EXPECT_EQ(d.Capacity(), 10);
}

TEST(FastDict, DuplicateKeyAndOutOfRangeRaise) {
  Dict d;
  d.Add("a", 1);
  d.Add("b", 2);
  d.Add("c", 3);
  try {
    d.TryAdd("b", 9);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Key重复");
  }
  EXPECT_THROW(d.Add("a", 9), std::runtime_error);
  // The refused adds changed nothing: b still holds 2, not 9.
  EXPECT_EQ(d.Count(), 3);
  EXPECT_EQ(d.GetValue("b"), 2);
  try {
    d.GetK(-1);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "行号溢出:Count:3 CurIdx:-1");
  }
  // Index 3 equals Count: the bound is the number of live pairs, not the 10 allocated slots.
  EXPECT_THROW(d.GetV(3), std::out_of_range);
  EXPECT_THROW(d.GetItem(3), std::out_of_range);
}

TEST(FastDict, LookupsUpdatesAndNotifications) {
  std::vector<std::string> ev;
  Dict d;
  d.SetValueNotify([&](Dict&, const int& v, TCollectionNotification a) {
    ev.push_back((a == cnAdded ? "+" : "-") + std::to_string(v));
  });
  d.SetKeyNotify([&](const std::string& k, TCollectionNotification a) { ev.push_back((a == cnAdded ? "k+" : "k-") + k); });
  d.Add("a", 1);
  d.AddOrSetValue("a", 2);   // replace: -1 +2
  d.AddOrSetValue("b", 5);   // add
  EXPECT_FALSE(d.UpdateVal("zz", 1));
  d.SetValue("zz", 1);       // absent: nothing
  int out = 0;
  EXPECT_FALSE(d.TryGetValue("zz", out));
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(d.TryGetValue("b", out));
  EXPECT_EQ(out, 5);
  // Writing through the reference bypasses the callbacks, so the log below has +0 for c and no +7.
  int& slot = d.Access("c");  // absent: added with 0
  slot = 7;
  EXPECT_EQ(d.GetValue("c"), 7);
  int v = 9;
  EXPECT_FALSE(d.AccessValue("d", v));  // added with 9
  v = 0;
  EXPECT_TRUE(d.AccessValue("d", v));
  EXPECT_EQ(v, 9);
  EXPECT_FALSE(d.OverrideKey("a", "a"));
  EXPECT_FALSE(d.OverrideKey("nope", "x"));
  EXPECT_TRUE(d.OverrideKey("a", "A"));
  EXPECT_EQ(SlotKeys(d), (std::vector<std::string>{"A", "b", "c", "d"}));  // same slot
  EXPECT_EQ(d.GetValue("A"), 2);
  EXPECT_FALSE(d.ContainsKey("a"));
  d.Remove("b");
  // The key callback comes before the value callback on both add and remove. Replacing a value
  // reports the old one, then the new, with no key event; renaming a reports k-a and k+A with no
  // value event. Calls that missed add nothing.
  EXPECT_EQ(ev, (std::vector<std::string>{"k+a", "+1", "-1", "+2", "k+b", "+5", "k+c", "+0", "k+d", "+9", "k-a", "k+A",
                                          "k-b", "-5"}));
  ev.clear();
  d.Clear();
  EXPECT_EQ(ev.size(), 6u);  // three keys and three values removed
}

// The single-lookup forms act as the two-lookup forms they stand for:
// FindOrAdd as IndexOfKey then Add, SetValueAt as SetValue, RemoveSlotOf as
// IndexOfKey then Remove; with the same notifications.
TEST(FastDict, FindOrAddSetValueAtAndRemoveSlotOfMatchTheTwoLookupForms) {
  std::vector<std::string> ev;
  Dict d;
  d.SetValueNotify([&](Dict&, const int& v, TCollectionNotification a) {
    ev.push_back((a == cnAdded ? "+" : "-") + std::to_string(v));
  });
  d.SetKeyNotify([&](const std::string& k, TCollectionNotification a) { ev.push_back((a == cnAdded ? "k+" : "k-") + k); });
  bool inserted = false;
  EXPECT_EQ(d.FindOrAdd("a", 1, inserted), 0);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(d.FindOrAdd("b", 2, inserted), 1);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(d.FindOrAdd("a", 9, inserted), 0) << "present: its slot";
  EXPECT_FALSE(inserted);
  EXPECT_EQ(d.GetValue("a"), 1) << "present: the value stays";
  d.SetValueAt(0, 3);
  EXPECT_EQ(d.GetValue("a"), 3);
  // Two pairs are live, so slot 2 is refused although the array has room for it.
  EXPECT_THROW(d.SetValueAt(2, 4), std::exception) << "past the live slots";
  EXPECT_EQ(d.FindOrAdd("c", 5, inserted), 2);
  EXPECT_EQ(d.RemoveSlotOf("zz"), -1);
  EXPECT_EQ(d.RemoveSlotOf("a"), 0) << "the slot a held";
  EXPECT_EQ(SlotKeys(d), (std::vector<std::string>{"c", "b"})) << "the last pair moved into it";
  EXPECT_EQ(d.IndexOfKey("c"), 0);
  EXPECT_EQ(d.RemoveSlotOf("b"), 1);
  EXPECT_EQ(d.RemoveSlotOf("b"), -1);
  EXPECT_EQ(ev, (std::vector<std::string>{"k+a", "+1", "k+b", "+2", "-1", "+3", "k+c", "+5", "k-a", "-3", "k-b",
                                          "-2"}));
  // Through growth and index rehashes, found slots stay those of the keys.
  Dict big;
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(big.FindOrAdd("k" + std::to_string(i), i, inserted), i);
    ASSERT_TRUE(inserted);
  }
  for (int i = 0; i < 5000; i += 7) {
    // The -1 would show up in GetV if finding a present key overwrote its value.
    const int slot = big.FindOrAdd("k" + std::to_string(i), -1, inserted);
    ASSERT_FALSE(inserted);
    EXPECT_EQ(big.GetK(slot), "k" + std::to_string(i));
    EXPECT_EQ(big.GetV(slot), i);
  }
  EXPECT_EQ(big.Count(), 5000);
}

TEST(FastDict, ReverseWalkRemovingEveryEntryVisitsEachOnce) {
  Dict d;
  for (int i = 0; i < 25; ++i) d.Add("k" + std::to_string(i), i);
  std::vector<int> seen;
  // The walk starts at the last slot, so each removal here takes the tail pair and nothing moves;
  // the values come as 24 down to 0.
  for (auto& p : d) {
    seen.push_back(p.Value);
    // A copy, so that the key outlives the removal of its own entry.
    std::string k = p.Key;
    d.Remove(k);
  }
  EXPECT_EQ(d.Count(), 0);
  ASSERT_EQ(seen.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], 24 - i);

  // Removing some current entries with the explicit enumerator.
  for (int i = 0; i < 10; ++i) d.Add("k" + std::to_string(i), i);
  auto e = d.GetEnumerator();
  int visited = 0;
  while (e.MoveNext()) {
    ++visited;
    // Removing k8 moves k9 into slot 8, but k9 was visited already and the walk goes on to slot 7.
    // So no entry is skipped or seen twice.
    if (e.Current().Value % 2 == 0) d.Remove(e.Current().Key);
  }
  EXPECT_EQ(visited, 10);
  EXPECT_EQ(d.Count(), 5);
}

TEST(FastDict, ToArrayOrderAndFilteredDeletion) {
  Dict d;
  for (const char* k : {"a", "b", "c", "d"}) d.Add(k, static_cast<int>(k[0]));
  EXPECT_EQ(d.KeysToArray(), (std::vector<std::string>{"a", "b", "c", "d"}));
  auto all = d.KeysToArray([](const std::string&, bool& del) {
    del = false;
    return true;
  });
  // With a filter the walk runs from the last slot down, hence the reversed order. The return
  // value picks an entry for the result; del decides separately whether it is removed.
  EXPECT_EQ(all, (std::vector<std::string>{"d", "c", "b", "a"}));
  auto taken = d.ValuesToArray([](const int& v, bool& del) {
    del = v == 'b' || v == 'd';
    return del;
  });
  EXPECT_EQ(taken, (std::vector<int>{'d', 'b'}));
  EXPECT_EQ(d.Count(), 2);
  EXPECT_TRUE(d.ContainsKey("a"));
  EXPECT_TRUE(d.ContainsKey("c"));
}

TEST(FastDict, PointerValuesAndIntegerKeysAtScale) {
  TFastDict<int, void*> p;
  void*& ref = p.Access(42);
  EXPECT_EQ(ref, nullptr);
  int x = 0;
  ref = &x;
  EXPECT_EQ(p.GetValue(42), &x);

  // Many inserts and removals keep the index and the array in step.
  TFastDict<long long, long long> m;
  // The keys are multiples of 1024 and so share their low ten bits; an index using just those bits
  // would put them all in one place.
  for (long long i = 0; i < 20000; ++i) m.Add(i * 1024, i);
  for (long long i = 0; i < 20000; i += 3) m.Remove(i * 1024);
  for (long long i = 0; i < 20000; ++i) {
    long long v = -1;
    bool has = m.TryGetValue(i * 1024, v);
    ASSERT_EQ(has, i % 3 != 0) << i;
    if (has) {
      ASSERT_EQ(v, i);
    }
  }
  // Slot to key and back must give the same slot; a moved pair whose index entry still named its
  // old slot would fail here.
  for (int s = 0; s < m.Count(); ++s) ASSERT_EQ(m.IndexOfKey(m.GetK(s)), s);
}

}  // namespace
}  // namespace quarn
