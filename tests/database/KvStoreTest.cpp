// The two key/value stores on a real SQLite file (and over the SQLite ODBC
// driver): what reaches the table, the load at start with its expiry, the
// writer's retries, give-ups, drain at stop and dump file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/kv/KvTable.h"
#include "database/kv/O2OStore.h"
#include "database/kv/StrO2OStore.h"
#include "foundation/FileUtil.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::DbBackend;

// Runs its tests once per backend, each on a fresh SQLite file in a temporary directory. Stores
// under test reach that file through the factory from Connect, whose connections can be cut or
// have statements answered by a hook. The checks in Count and the raw writes in Run open a plain
// SQLite connection of their own, so they see what really reached the table, not what a store
// holds in memory. Stores are locals of the test bodies and so are gone before dir and cut.
class KvStoreFixture : public ::testing::TestWithParam<DbBackend> {
 protected:
  std::string File() const { return (dir.path() / kGameDbFileName).string(); }
  // A connection factory; `hook` may answer for a statement first.
  std::function<std::unique_ptr<ISqlConnection>()> Connect(test::CuttableConnection::THook hook = {}) {
    const DbBackend b = GetParam();
    const std::string f = File();
    // The returned connection is dropped; the call matters for the tables it makes. A bare
    // Connect() is therefore enough to prepare the file before rows are inserted by hand.
    test::MakeTestDbConnection(b, f);  // tables made once
    // Backend, path and hook are copied because the factory is called after Connect has returned.
    // It reaches cut through this, so it must not outlive the fixture.
    return [this, b, f, hook] {
      return std::make_unique<test::CuttableConnection>(b == DbBackend::Sqlite
                                                            ? MakeSqliteConnection(f, 200)
                                                            : MakeOdbcConnection("Driver=" + test::DbTestOdbcDriver() +
                                                                                     ";Database=" + f + ";Timeout=200;",
                                                                                 TSqlKind::Sqlite),
                                                        cut, hook, true);
    };
  }
  std::int64_t Count(const std::string& table, const std::string& where = "1=1") {
    auto c = MakeSqliteConnection(File());
    EXPECT_TRUE(c->Open());
    // Stays -1 when the query yields no row, so a failed statement can't pass for an empty table.
    std::int64_t n = -1;
    c->Exec("SELECT COUNT(*) FROM " + table + " WHERE " + where, {}, [&](const TSqlRow& r) {
      n = r.Int(0);
      return false;
    });
    return n;
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
  // as failed.
  void Run(const std::string& sql) {
    auto c = MakeSqliteConnection(File());
    ASSERT_TRUE(c->Open());
    ASSERT_EQ(c->Exec(sql, {}), TSqlStatus::Ok) << c->LastError();
  }
  // Polls for up to 2000 sleeps of 5 ms, about ten seconds. True means nothing is waiting any
  // more, not that everything was written: a write that was given up also leaves the count, so
  // callers check the table as well.
  static bool Drained(TKvWriter& w) {
    for (int i = 0; i < 2000 && w.Pending() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return w.Pending() == 0;
  }
  // The 5 ms retry pause keeps the failure tests short. Every call goes through Connect again,
  // also on a file already in use, and the tests that reopen a store rely on the rows surviving
  // that.
  TO2OMgr::TOptions IntOpts(test::CuttableConnection::THook hook = {}) {
    TO2OMgr::TOptions o;
    o.connect = Connect(std::move(hook));
    o.dumpDir = dir.path();
    o.retryMs = 5;
    o.drainMs = 3000;
    return o;
  }
  TStrO2OMgr::TOptions StrOpts(test::CuttableConnection::THook hook = {}) {
    TStrO2OMgr::TOptions o;
    o.connect = Connect(std::move(hook));
    o.programDir = dir.path();
    o.retryMs = 5;
    o.drainMs = 3000;
    return o;
  }
  test::TempDir dir;
  // Atomic because the test thread flips it while a store's writer thread is running.
  std::atomic<bool> cut{false};
};

// Uses two store lifetimes: the inner block ends the first store, then the table is counted and a
// second store loads what was left.
TEST_P(KvStoreFixture, IntegerStoreWritesOnlySavedValuesAndAnUnsavedOneOnceSaved) {
  {
    TO2OMgr s(IntOpts());
    ASSERT_TRUE(s.LoadOk());
    s.Start();
    s.SetKValue(3, 8, 7, 1, false);
    s.SetKValuePS(3, 8, 9, 1, "map", false);
    s.SetKValue(2, 4, 100, 55, true);
    ASSERT_TRUE(Drained(s.Writer()));
    // Three sets, one row: only the set with the save flag reached the table.
    EXPECT_EQ(Count("O2OTb"), 1);
    // Kept unsaved, now saved: the update that finds no row inserts it.
    s.SetKValue(3, 8, 7, 2, true);
    s.SetKValue(2, 4, 100, 56, true);
    ASSERT_TRUE(Drained(s.Writer()));
    EXPECT_EQ(Count("O2OTb", "Appid = 3 AND Objid = 8 AND SKey = 7 AND SValue = 2"), 1);
    EXPECT_EQ(Count("O2OTb", "Appid = 2 AND SKey = 100 AND SValue = 56"), 1);
    // A taken address: -1, nothing changes.
    TO2ORec r;
    r.Appid = 2;
    r.Objid = 4;
    r.nKey = 100;
    r.Value = 1;
    r.SaveDB = true;
    EXPECT_EQ(s.AddKv(r), -1);
    EXPECT_EQ(s.GetKv(2, 4, 100).value_or(-1), 56);
    // A missing address leaves the outs untouched.
    std::int64_t v = 77;
    std::string ps = "x";
    EXPECT_FALSE(std::as_const(s).GetKValuePs(9, std::int64_t{9}, 9, v, ps));
    EXPECT_EQ(v, 77);
    EXPECT_EQ(ps, "x");
    s.DeleteKv(2, 4, 100);
    ASSERT_TRUE(Drained(s.Writer()));
  }
  EXPECT_EQ(Count("O2OTb", "Appid = 2"), 0);
  // Never started, yet it answers look-ups: loading belongs to construction, and Start is needed
  // only for writing.
  TO2OMgr again(IntOpts());
  std::int64_t v = 0;
  std::string ps;
  EXPECT_TRUE(std::as_const(again).GetKValuePs(3, std::int64_t{8}, 7, v, ps));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(again.GetKv(3, 8, 9).has_value()) << "an unsaved value does not outlive the run";
}

// Covers both ways a value can come to have a row: key 1 is saved by the running store, key 2 is
// loaded by the next one. In each case an unsaved set comes between the row and the delete, and
// the delete must still reach the table instead of trusting the latest save flag.
TEST_P(KvStoreFixture, DeletingAValueSetUnsavedSinceStillRemovesItsRow) {
  {
    TO2OMgr s(IntOpts());
    ASSERT_TRUE(s.LoadOk());
    s.Start();
    s.SetKValue(5, 1, 1, 10, true);  // saved in this run
    s.SetKValue(5, 1, 2, 20, true);  // saved, then loaded by the next run
    ASSERT_TRUE(Drained(s.Writer()));
    s.SetKValue(5, 1, 1, 11, false);
    s.DeleteKv(5, 1, 1);
    ASSERT_TRUE(Drained(s.Writer()));
  }
  EXPECT_EQ(Count("O2OTb", "Appid = 5 AND SKey = 1"), 0);
  {
    TO2OMgr s(IntOpts());
    s.Start();
    EXPECT_FALSE(s.GetKv(5, 1, 1).has_value()) << "a deleted value came back";
    ASSERT_EQ(s.GetKv(5, 1, 2).value_or(-1), 20);
    s.SetKValue(5, 1, 2, 21, false);
    // Only the address is filled in and the save flag is off, so the store has to find out by
    // itself that a row exists.
    TO2ORec r;
    r.Appid = 5;
    r.Objid = 1;
    r.nKey = 2;
    r.SaveDB = false;
    EXPECT_EQ(s.DeleteKv(r), 0);
    ASSERT_TRUE(Drained(s.Writer()));
  }
  EXPECT_EQ(Count("O2OTb", "Appid = 5"), 0);
  // The string store: a saved value set unsaved, then deleted by a record
  // that carries neither the save flag nor the row id.
  {
    TStrO2OMgr s(StrOpts());
    s.Start();
    s.SetKValue(5, 1, "Gone", 10, 0, true);
    ASSERT_TRUE(Drained(s.Writer()));
    s.SetKValue(5, 1, "Gone", 11, 0, false);
    TStrO2ORec r;
    r.Appid = 5;
    r.Objid = 1;
    r.sKey = "Gone";
    r.SaveDB = false;
    EXPECT_EQ(s.DeleteKv(r), 0);
    ASSERT_TRUE(Drained(s.Writer()));
  }
  EXPECT_EQ(Count("O2OStrTb", "Appid = 5"), 0);
  TStrO2OMgr again(StrOpts());
  EXPECT_FALSE(again.GetKvRec(5, 1, "Gone").has_value()) << "a deleted value came back";
}

TEST_P(KvStoreFixture, LoadKeepsLiveRowsDeletesOldOnesAndContinuesIds) {
  // Called only to make the tables; the rows below must be in place before the stores are
  // constructed, since that is when they load and expire.
  Connect();
  const std::int32_t today = KvCurrDay();
  // The id also serves as the key, so one number finds a row in memory and in the table. `loaded`
  // is what the store must answer, `kept` whether the row must still be in the table after the
  // load.
  struct Row {
    int id;
    std::int32_t day;
    bool loaded;
    bool kept;
  } rows[] = {
      {4, 0, true, true},                    // never expires
      {9, today, true, true},                // valid today
      {12, today - 1, false, true},          // yesterday: not loaded, kept
      {20, today - 9, false, true},          // nine days: kept
      {31, today - kKvKeepDays, false, false},  // ten days: deleted
  };
  for (const Row& r : rows) {
    for (const char* t : {"O2OTb", "O2OStrTb"})
      Run("INSERT INTO " + std::string(t) + " (id, Appid, Objid, DayTimeTo, SKey, SValue, PS) VALUES (" +
          std::to_string(r.id) + ", 1, 2, " + std::to_string(r.day) + ", '" + std::to_string(r.id) + "', 5, 'p')");
  }
  TO2OMgr s(IntOpts());
  TStrO2OMgr ss(StrOpts());
  for (const Row& r : rows) {
    EXPECT_EQ(s.GetKv(1, 2, r.id).has_value(), r.loaded) << r.id;
    EXPECT_EQ(ss.GetKvRec(1, 2, std::to_string(r.id)).has_value(), r.loaded) << r.id;
    EXPECT_EQ(Count("O2OTb", "id = " + std::to_string(r.id)), r.kept ? 1 : 0) << r.id;
    EXPECT_EQ(Count("O2OStrTb", "id = " + std::to_string(r.id)), r.kept ? 1 : 0) << r.id;
  }
  // Ids continue after the highest loaded (expired rows keep theirs, as the table does).
  EXPECT_EQ(s.MaxId(), 9);
  // Loaded ids are 4 and 9, so the next is 10, even though rows 12 and 20 are still in the table.
  // The set is unsaved, so the id is checked in memory and no insert is queued.
  s.SetKValue(5, 5, 5, 5, false);
  EXPECT_EQ(s.GetKvRec(5, 5, 5)->id, 10);
}

TEST_P(KvStoreFixture, EmptyTableStartsAtIdOne) {
  TO2OMgr s(IntOpts());
  s.SetKValue(1, 1, 1, 1, false);
  EXPECT_EQ(s.GetKvRec(1, 1, 1)->id, 1);
}

TEST_P(KvStoreFixture, RefusedStatementIsRetriedThenGivenUpWithOneLogFile) {
  test::CaptureLog log;
  // Atomic because the hook runs on the writer's thread while the test reads and resets the
  // counter.
  std::atomic<int> refusals{2};
  auto hook = [&](std::string_view sql, std::span<const TSqlValue>) -> std::optional<TSqlStatus> {
    // The prefix matches inserts into both O2OTb and O2OStrTb, so one hook serves both stores.
    // Returning nullopt lets the statement go on to the real database.
    if (sql.find("INSERT INTO O2O") == 0 && refusals.load() > 0) {
      --refusals;
      return TSqlStatus::Refused;
    }
    return std::nullopt;
  };
  {
    TO2OMgr s(IntOpts(hook));
    s.Start();
    s.SetKValue(2, 4, 1, 11, true);
    ASSERT_TRUE(Drained(s.Writer()));
  }
  EXPECT_EQ(Count("O2OTb", "SKey = 1 AND SValue = 11"), 1) << "third try written";
  // Far more refusals than the writer has tries, so every attempt fails. What is left of the 100
  // afterwards tells exactly how many attempts were made: 96 after 4 tries.
  refusals = 100;
  TStrO2OMgr ss(StrOpts(hook));
  ss.Start();
  ss.SetKValuePS(1, 2, "u1", 1, "text", true);
  // Succeeds although nothing was written, because giving up takes the write out of the pending
  // count.
  ASSERT_TRUE(Drained(ss.Writer()));
  EXPECT_EQ(refusals.load(), 100 - kKvMaxTries);
  EXPECT_EQ(Count("O2OStrTb"), 0);
  const auto logs = ss.OpLogFiles();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].parent_path().filename(), "dbopeTStrO2OMgr");
  std::string body;
  ASSERT_TRUE(ReadFileBytes(logs[0].string(), body));
  EXPECT_NE(body.find("INSERT INTO O2OStrTb"), std::string::npos);
  EXPECT_NE(body.find("u1"), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 2), "\r\n");
  EXPECT_TRUE(log.Contains("given up after 4 tries"));
}

TEST_P(KvStoreFixture, StringKeysIgnoreCaseAndLongKeysAreFoundByTheirFullText) {
  TStrO2OMgr s(StrOpts());
  s.Start();
  s.SetKValuePS(1, 2, "UserAbc", 1, "first", true);
  s.SetKValuePS(1, 2, "USERABC", 1, "second", true);
  std::int64_t v = 0;
  std::string ps;
  ASSERT_TRUE(s.GetKValuePs(1, 2, "userabc", v, ps));
  EXPECT_EQ(ps, "second");
  // Longer than kStrO2OMaxKey, so the stored key is shorter than the one asked for; the look-up
  // finds it only by cutting its argument the same way.
  const std::string longKey(51, 'K');
  s.SetKValuePS(1, 1, longKey, 1, "uid", true);
  ASSERT_TRUE(s.GetKValuePs(1, 1, longKey, v, ps)) << "a look-up cuts the key as the store does";
  EXPECT_EQ(ps, "uid");
  EXPECT_EQ(s.GetKvRec(1, 1, longKey)->sKey.size(), kStrO2OMaxKey);
  ASSERT_TRUE(Drained(s.Writer()));
  // Three saved sets but two rows, as the two spellings of the first key share one.
  EXPECT_EQ(Count("O2OStrTb"), 2);
  EXPECT_EQ(Count("O2OStrTb", "SKey = 'USERABC' AND PS = 'second'"), 1);
  std::vector<TStrO2ORec> list;
  EXPECT_TRUE(s.GetKValueList(1, 2, list));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(s.GetKValueList(7, 7, list));
}

TEST_P(KvStoreFixture, StopDrainsQueuedWrites) {
  {
    TStrO2OMgr s(StrOpts());
    TO2OMgr i(IntOpts());
    // Everything is queued before either writer runs, so each store starts with 50 waiting writes
    // and is destroyed right after Start.
    for (int k = 0; k < 50; ++k) {
      s.SetKValuePS(1, 2, "k" + std::to_string(k), k, "v", true);
      i.SetKValue(2, 4, k, k, true);
    }
    s.Start();
    i.Start();
  }  // destroyed at once: stop drains
  EXPECT_EQ(Count("O2OStrTb"), 50);
  EXPECT_EQ(Count("O2OTb"), 50);
  // A dump file would mean the drain ran out of time and left writes behind.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".Dat"), std::string::npos) << e.path();
}

TEST(KvOpQueue, KeepsOrderAcrossBlocksFrontPushesPrependsAndReusedBlocks) {
  // Each op is tagged by its row.Value, so reading the tags in ForEach order shows the queue's
  // order.
  const auto values = [](TKvOpQueue& q) {
    std::vector<std::int64_t> out;
    q.ForEach([&](TKvOp& op) { out.push_back(op.row.Value); });
    return out;
  };
  const auto range = [](std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> out;
    for (std::int64_t v = from; v < to; ++v) out.push_back(v);
    return out;
  };
  TKvOpQueue::TSpare spare, drop;
  TKvOpQueue q;
  // Fills three blocks and starts a fourth with 7 ops, so the order is checked across block
  // borders and in a partly filled block.
  constexpr std::int64_t kOps = 3 * static_cast<std::int64_t>(kKvBlockOps) + 7;
  for (std::int64_t i = 0; i < kOps; ++i) q.Append(spare).row.Value = i;
  TKvOp front;
  front.row.Value = -1;
  // Each push goes before the earlier one: -1, then -2, gives -2, -1, 0, 1 and so on.
  q.PushFront(front);
  front.row.Value = -2;
  q.PushFront(front);
  auto want = range(0, kOps);
  want.insert(want.begin(), {-2, -1});
  EXPECT_EQ(values(q), want);
  // The batch taken, new copies queued, the batch put back before them.
  TKvOpQueue batch;
  // Swapping with an empty queue takes the whole batch at once and leaves q ready for new ops.
  batch.Swap(q);
  EXPECT_TRUE(q.empty());
  for (std::int64_t i = 0; i < 5; ++i) q.Append(spare).row.Value = 1000 + i;
  q.Prepend(batch);
  EXPECT_TRUE(batch.empty());
  auto more = range(1000, 1005);
  want.insert(want.end(), more.begin(), more.end());
  EXPECT_EQ(values(q), want);
  EXPECT_EQ(q.size(), want.size());
  // Emptied blocks are kept (within the bound) and filled again in order.
  q.Clear(spare, drop);
  EXPECT_TRUE(q.empty());
  // Six blocks: four from the first appends, one for the two front pushes and one for the five ops
  // added after the swap. Each must end up in spare or drop, so none is lost.
  EXPECT_EQ(spare.size() + drop.size(), 6u);
  EXPECT_LE(spare.size(), kKvKeptBlocks);
  const std::size_t kept = spare.size();
  for (std::int64_t i = 0; i < 300; ++i) q.Append(spare).row.Value = i;
  // The 300 ops need two blocks, and both come from the kept ones.
  EXPECT_EQ(spare.size(), kept - 2);
  const std::vector<TKvOp> taken = q.Take();
  ASSERT_EQ(taken.size(), 300u);
  for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i].row.Value, static_cast<std::int64_t>(i));
  EXPECT_TRUE(q.empty());
}

TEST_P(KvStoreFixture, SleepingWriterWakesForEachRoundAndTheLastValuesLand) {
  // Rounds of saved sets from two threads while the writer runs, with
  // pauses that let it fall asleep between rounds: each round must wake it
  // and the table must end with the last value of every key (the queue's
  // room is traded between queue and batch, values edited in place).
  constexpr int kKeys = 300, kRounds = 4;
  TO2OMgr s(IntOpts());
  ASSERT_TRUE(s.LoadOk());
  s.Start();
  for (int round = 1; round <= kRounds; ++round) {
    std::thread other([&] {
      // This thread takes keys 150 to 299 and the main one 0 to 149, so no key has two writers and
      // its last value is certain.
      for (int k = kKeys / 2; k < kKeys; ++k) s.SetKValue(2, 4, k, round * 1000 + k, true);
    });
    for (int k = 0; k < kKeys / 2; ++k) s.SetKValue(2, 4, k, round * 1000 + k, true);
    // Joined before the wait: otherwise the count could touch zero while the other thread still
    // has values to set.
    other.join();
    ASSERT_TRUE(Drained(s.Writer())) << "round " << round;
    // The text becomes, for round 2, SValue = 2000 + SKey, so a key still holding a value of an
    // earlier round isn't counted.
    EXPECT_EQ(Count("O2OTb", "SValue = " + std::to_string(round) + "000 + SKey"), kKeys) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Count("O2OTb"), kKeys);
  // A text edited in place is cut as a new one is (255 bytes), in memory and in the table.
  s.SetKValuePS(2, 4, 1, 7, std::string(300, 'p'), true);
  ASSERT_TRUE(Drained(s.Writer()));
  std::int64_t v = 0;
  std::string ps;
  ASSERT_TRUE(std::as_const(s).GetKValuePs(2, std::int64_t{4}, 1, v, ps));
  EXPECT_EQ(v, 7);
  EXPECT_EQ(ps.size(), kO2OMaxPs);
  EXPECT_EQ(Count("O2OTb", "SKey = 1 AND LENGTH(PS) = 255 AND SValue = 7"), 1);
}

TEST_P(KvStoreFixture, SavesWaitingForTheWriterCarryTheLatestValuesOnce) {
  TO2OMgr s(IntOpts());
  ASSERT_TRUE(s.LoadOk());
  // Before the writer runs: a new value (insert) and an older one (update)
  // saved many times wait as one copy each, with their latest values.
  s.SetKValue(2, 4, 1, 1, true);
  s.Start();
  ASSERT_TRUE(Drained(s.Writer()));
  // s lives until the end of the test, so its writer is stopped here before a second store works
  // on the same file.
  s.Stop();
  TO2OMgr t(IntOpts());
  for (int round = 1; round <= 50; ++round) {
    t.SetKValue(2, 4, 1, 100 + round, true);  // stored: updates
    t.SetKValue(2, 4, 2, 200 + round, true);  // new: an insert, then updates
  }
  t.SetKValue(2, 4, 2, 999, false);  // kept unsaved: the waiting copy keeps 250
  // 101 sets have been made, 100 of them saved, but only one copy per key is waiting.
  EXPECT_EQ(t.Writer().Pending(), 2u);
  t.Start();
  ASSERT_TRUE(Drained(t.Writer()));
  EXPECT_EQ(Count("O2OTb", "SKey = 1 AND SValue = 150"), 1);
  EXPECT_EQ(Count("O2OTb", "SKey = 2 AND SValue = 250"), 1);
  // Once the writer took a copy, a later save is a copy of its own.
  t.SetKValue(2, 4, 1, 7, true);
  // Waiting here makes the writer take the 7 first, so the 8 can't be merged into the same waiting
  // copy.
  ASSERT_TRUE(Drained(t.Writer()));
  t.SetKValue(2, 4, 1, 8, true);
  ASSERT_TRUE(Drained(t.Writer()));
  EXPECT_EQ(Count("O2OTb", "SKey = 1 AND SValue = 8"), 1);
  EXPECT_EQ(Count("O2OTb"), 2);
}

TEST_P(KvStoreFixture, UnreachableDatabaseKeepsWritesQueuedAndDumpsThemWithTheirTexts) {
  test::CaptureLog log;
  std::filesystem::path dump;
  {
    auto o = StrOpts();
    // Bounds how long Stop keeps trying, as no write can succeed here.
    o.drainMs = 100;
    TStrO2OMgr s(std::move(o));
    ASSERT_TRUE(s.LoadOk());
    // Cut only after the load, which needs the database.
    cut = true;
    s.Start();
    s.SetKValuePS(1, 2, "uidA", 1, "summary-A", true);
    s.SetKValuePS(1, 1, "4E414D45", 1, "uidA", true);
    // Long enough for many retries at 5 ms each. A refused statement would be given up by then; a
    // lost connection must not use up the tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s.Writer().Pending(), 2u) << "a lost connection keeps the writes";
    s.Stop();
    dump = s.Writer().DumpFile();
  }
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.parent_path(), dir.path());
  EXPECT_EQ(dump.filename().string().rfind("TStrO2OMgr.Dat", 0), 0u);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(dump.string(), bytes));
  // The file holds one fixed-size block per write, each followed directly by its text: block, 9
  // bytes of summary-A, block, 4 bytes of uidA.
  ASSERT_EQ(bytes.size(), 2 * kKvDumpBlock + 9 + 4);
  EXPECT_EQ(bytes.substr(kKvDumpBlock, 9), "summary-A");
  // The key is stored with its length in front: byte 40 holds 4 and bytes 41 to 44 hold uidA.
  EXPECT_EQ(static_cast<unsigned char>(bytes[40]), 4u);
  EXPECT_EQ(bytes.substr(41, 4), "uidA");
  EXPECT_EQ(bytes[136], 1) << "insert";
  EXPECT_EQ(bytes.substr(2 * kKvDumpBlock + 9), "uidA");
  EXPECT_TRUE(log.Contains("could not be written"));
  cut = false;
  EXPECT_EQ(Count("O2OStrTb"), 0);
}

TEST_P(KvStoreFixture, CrossServerStringStoreQueuesNothing) {
  auto o = StrOpts();
  o.isCross = [] { return true; };
  TStrO2OMgr s(std::move(o));
  s.Start();
  // The save flag is set, yet nothing is queued; the value is still readable from memory below.
  s.SetKValuePS(1, 2, "u", 1, "p", true);
  EXPECT_EQ(s.Writer().Pending(), 0u);
  std::int64_t v = 0;
  std::string ps;
  EXPECT_TRUE(s.GetKValuePs(1, 2, "u", v, ps));
}

INSTANTIATE_TEST_SUITE_P(Backends, KvStoreFixture, ::testing::Values(DbBackend::Sqlite, DbBackend::Odbc),
                         test::DbBackendName);

}  // namespace
}  // namespace quarn
