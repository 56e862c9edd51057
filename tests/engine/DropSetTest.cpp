// Drop sets: group times restored from the key/value store (and moved from
// the older key layout), the waiting period after a drop on the group's
// grid, reloads that swap the whole table, and the memory-only mode when no
// store is installed.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/drops/DropSets.h"
#include "engine/kv/KeyValueStore.h"
#include "foundation/records/SmallRoutines.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

// The key/value store as a map, with its writes and deletions noted.
struct KvDouble final : IKeyValueStore {
  using Key = std::tuple<std::int32_t, std::int32_t, std::int64_t>;
  std::map<Key, std::int64_t> values;
  std::vector<std::pair<std::int64_t, bool>> writes;  // key, save
  std::vector<std::int64_t> deletes;
  std::mutex mu;
  std::optional<std::int64_t> GetKv(std::int32_t a, std::int32_t o, std::int64_t k) override {
    std::lock_guard<std::mutex> g(mu);
    auto it = values.find({a, o, k});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void SetKValue(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, bool save) override {
    std::lock_guard<std::mutex> g(mu);
    values[{a, o, k}] = v;
    writes.emplace_back(k, save);
  }
  void SetKValuePS(std::int32_t a, std::int32_t o, std::int64_t k, std::int64_t v, const std::string&,
                   bool save) override {
    SetKValue(a, o, k, v, save);
  }
  void DeleteKv(std::int32_t a, std::int32_t o, std::int64_t k) override {
    std::lock_guard<std::mutex> g(mu);
    values.erase({a, o, k});
    deletes.push_back(k);
  }
  std::int64_t At(std::int64_t k) {
    auto it = values.find({2, 4, k});
    return it == values.end() ? -1 : it->second;
  }
};

constexpr std::int32_t kServer = 7;

TDropSet Row(std::int32_t idx, std::int32_t group, std::int32_t minutes) {
  TDropSet d;
  d.nIdx = idx;
  d.sName = "item" + std::to_string(idx);
  d.nGroupID = group;
  d.nGroup = minutes;
  return d;
}

struct DropSetRig {
  test::FakeClock clock;
  KvDouble kv;
  IKeyValueStore* store = &kv;
  TDropSetMgr mgr{TDropSetMgr::TLinks{[this] { return store; }, [] { return kServer; }}};
  static std::int64_t Key(std::int32_t group) { return TDropSetMgr::GroupKey(kServer, group); }
  std::int64_t Now() const { return SecondOfNowFromTimeBegin(); }
  std::uint32_t TimeOf(std::int32_t idx) {
    TDropSet s;
    return mgr.GetDropSet(idx, s) ? s.nCurTime : 0;
  }
};

TEST(DropSets, GroupKeyPutsTheServerHighAndTheGroupLow) {
  EXPECT_EQ(TDropSetMgr::GroupKey(7, 5), (std::int64_t{7} << 32) | 5);
  EXPECT_EQ(TDropSetMgr::GroupKey(0, 5), 5);
  // Only the group id's own 32 bits: a negative id does not spill into the server's.
  EXPECT_EQ(TDropSetMgr::GroupKey(7, -1), (std::int64_t{7} << 32) | 0xFFFFFFFFLL);
}

TEST(DropSets, LoadRestoresEachGroupsTimeFromTheStore) {
  DropSetRig r;
  const std::int64_t now = r.Now();
  r.kv.values[{2, 4, DropSetRig::Key(1)}] = now + 100;  // current layout
  r.kv.values[{2, 4, 2}] = now + 200;                   // older layout: the bare group id
  r.kv.values[{2, 4, 3}] = now + 300;                   // older key of another server's group 3...
  r.kv.values[{2, 4, DropSetRig::Key(3)}] = now + 50;   // ...but this server's own key wins
  ASSERT_EQ(r.mgr.LoadRows({Row(10, 1, 60), Row(11, 1, 60), Row(20, 2, 60), Row(30, 3, 5), Row(40, 4, 5)}), 5);

  EXPECT_EQ(r.TimeOf(10), now + 100);
  EXPECT_EQ(r.TimeOf(11), now + 100);
  EXPECT_EQ(r.TimeOf(20), now + 200);
  EXPECT_EQ(r.TimeOf(30), now + 50);
  EXPECT_EQ(r.TimeOf(40), now);  // nothing stored: now
  // The older key was moved to the group's key; a missing one was written; both saved.
  EXPECT_EQ(r.kv.At(DropSetRig::Key(2)), now + 200);
  EXPECT_EQ(r.kv.At(2), -1);
  EXPECT_EQ(r.kv.deletes, std::vector<std::int64_t>{2});
  EXPECT_EQ(r.kv.At(3), now + 300);  // untouched
  EXPECT_EQ(r.kv.At(DropSetRig::Key(4)), now);
  for (auto [key, save] : r.kv.writes) EXPECT_TRUE(save) << key;
  EXPECT_EQ(r.kv.writes.size(), 2u);  // group 2 moved, group 4 new
}

TEST(DropSets, ADropMakesTheWholeGroupWaitForTheNextMarkOfItsGrid) {
  DropSetRig r;
  const std::int64_t now = r.Now();
  // Hour marks at stored + k hours: ..., now - 600, now + 3000.
  r.kv.values[{2, 4, DropSetRig::Key(1)}] = now - 3 * 3600 - 600;
  r.mgr.LoadRows({Row(10, 1, 60), Row(11, 1, 60), Row(20, 2, 60)});
  EXPECT_TRUE(r.mgr.CanDrop(10));  // the stored time is past
  EXPECT_TRUE(r.mgr.CanDrop(99));  // in no set: always

  r.mgr.SetDropSet(10);
  EXPECT_EQ(r.TimeOf(10), now + 3000);
  EXPECT_EQ(r.TimeOf(11), now + 3000);
  EXPECT_EQ(r.kv.At(DropSetRig::Key(1)), now + 3000);
  EXPECT_TRUE(r.kv.writes.back().second);
  EXPECT_FALSE(r.mgr.CanDrop(10));
  EXPECT_FALSE(r.mgr.CanDrop(11));  // the other item of the group waits too
  EXPECT_TRUE(r.mgr.CanDrop(20));   // another group does not
  EXPECT_TRUE(r.mgr.CanDrop(99));

  r.clock.Advance(2999 * 1000);
  EXPECT_FALSE(r.mgr.CanDrop(11));
  r.clock.Advance(1000);
  EXPECT_TRUE(r.mgr.CanDrop(10));
  EXPECT_TRUE(r.mgr.CanDrop(11));

  // A drop in the very second of the mark leaves the time there; one after
  // it moves the group a whole period on, and a drop while the group waits
  // changes nothing.
  r.mgr.SetDropSet(11);
  EXPECT_EQ(r.TimeOf(10), now + 3000);
  r.clock.Advance(1000);
  r.mgr.SetDropSet(11);
  EXPECT_EQ(r.TimeOf(10), now + 3000 + 3600);
  r.mgr.SetDropSet(10);
  EXPECT_EQ(r.TimeOf(11), now + 3000 + 3600);
}

TEST(DropSets, NextGroupTimeSteps) {
  struct Case {
    const char* what;
    std::uint32_t cur;
    std::int32_t minutes;
    std::int64_t now;
    std::uint32_t next;
  } cases[] = {
      {"three hours and a bit behind", 1000, 60, 1000 + 3 * 3600 + 1, 1000 + 4 * 3600},
      {"a mark equal to now lets the next drop through", 1000, 60, 1000 + 2 * 3600, 1000 + 2 * 3600},
      {"not yet due: unchanged", 5000, 60, 4000, 5000},
      {"no period: unchanged", 1000, 0, 90000, 1000},
      {"negative period: unchanged", 1000, -5, 90000, 1000},
      {"one minute over years", 0, 1, 600'000'001, 600'000'060},
      {"a period past the last second stops there", 100, 0x7FFFFFFF, 200, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(TDropSetMgr::NextGroupTime(c.cur, c.minutes, c.now), c.next) << c.what;
}

TEST(DropSets, AnItemWithoutPeriodStartsNoWaitButItsTimeStillCounts) {
  DropSetRig r;
  const std::int64_t now = r.Now();
  r.kv.values[{2, 4, DropSetRig::Key(5)}] = now + 60;  // restored, in the future
  r.mgr.LoadRows({Row(50, 5, 0), Row(60, 6, 0)});
  r.kv.writes.clear();
  EXPECT_FALSE(r.mgr.CanDrop(50));
  EXPECT_TRUE(r.mgr.CanDrop(60));  // its time is now
  r.mgr.SetDropSet(60);
  r.mgr.SetDropSet(50);
  EXPECT_TRUE(r.mgr.CanDrop(60));
  EXPECT_EQ(r.TimeOf(50), now + 60);
  EXPECT_TRUE(r.kv.writes.empty());
}

TEST(DropSets, TimesSurviveARestartAndAReload) {
  test::FakeClock clock;
  KvDouble kv;
  const std::int64_t now = SecondOfNowFromTimeBegin();
  auto links = [&kv] { return TDropSetMgr::TLinks{[&kv] { return &kv; }, [] { return kServer; }}; };
  {
    TDropSetMgr first(links());
    first.LoadRows({Row(10, 1, 30), Row(11, 1, 30)});
    first.SetDropSet(10);  // its time was now: stays now
    clock.Advance(1000);
    first.SetDropSet(11);  // now + 1799
    EXPECT_FALSE(first.CanDrop(10));
    // A reload of the same manager keeps the time.
    first.LoadRows({Row(10, 1, 30), Row(11, 1, 30), Row(12, 1, 30)});
    EXPECT_FALSE(first.CanDrop(12));
  }
  TDropSetMgr second(links());
  second.LoadRows({Row(11, 1, 30)});
  TDropSet s;
  ASSERT_TRUE(second.GetDropSet(11, s));
  EXPECT_EQ(s.nCurTime, now + 1800);
  EXPECT_FALSE(second.CanDrop(11));
}

TEST(DropSets, ARepeatedIndexStopsTheLoadAfterTheRowsBeforeIt) {
  DropSetRig r;
  r.mgr.LoadRows({Row(1, 1, 1), Row(2, 1, 1), Row(3, 1, 1), Row(4, 1, 1)});
  try {
    r.mgr.LoadRows({Row(7, 1, 1), Row(8, 2, 1), Row(7, 3, 1), Row(9, 3, 1)});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Key重复");
  }
  EXPECT_EQ(r.mgr.Count(), 2);
  TDropSet s;
  EXPECT_TRUE(r.mgr.GetDropSet(8, s));
  EXPECT_EQ(s.nGroupID, 2);
  EXPECT_FALSE(r.mgr.GetDropSet(9, s));
  EXPECT_FALSE(r.mgr.GetDropSet(1, s));  // the old table is gone
}

TEST(DropSets, WithoutAStoreTimesAreKeptInMemoryAcrossReloads) {
  DropSetRig r;
  r.store = nullptr;
  const std::int64_t now = r.Now();
  r.mgr.LoadRows({Row(10, 1, 10)});
  r.clock.Advance(1000);
  r.mgr.SetDropSet(10);
  EXPECT_EQ(r.TimeOf(10), now + 600);
  r.mgr.LoadRows({Row(10, 1, 10), Row(11, 1, 10)});
  EXPECT_EQ(r.TimeOf(11), now + 600);
  EXPECT_FALSE(r.mgr.CanDrop(11));
  EXPECT_TRUE(r.kv.values.empty());
}

TEST(DropSets, ReloadsNeverMeetLookupsOnOtherThreads) {
  DropSetRig r;
  std::vector<TDropSet> rows;
  for (int i = 0; i < 200; ++i) rows.push_back(Row(i, i % 7, 1 + i % 3));
  r.mgr.LoadRows(rows);
  std::atomic<bool> stop{false};
  std::atomic<int> lookups{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&, t] {
      for (int i = 0; !stop.load(); i = (i + 1) % 220) {
        if (r.mgr.CanDrop(i)) r.mgr.SetDropSet(i);
        if ((i + t) % 5 == 0) r.mgr.SetGroupCurTime(i % 7, 0);
        lookups.fetch_add(1);
      }
    });
  const std::vector<TDropSet> fewer(rows.begin(), rows.begin() + 150);
  for (int n = 0; n < 50; ++n) r.mgr.LoadRows(n % 2 ? rows : fewer);
  // Bounded wait for the readers to have done some work alongside.
  for (int spin = 0; lookups.load() < 1000 && spin < 2'000'000; ++spin) std::this_thread::yield();
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_GE(lookups.load(), 1000);
  EXPECT_EQ(r.mgr.Count(), 200);
}

}  // namespace
}  // namespace quarn
