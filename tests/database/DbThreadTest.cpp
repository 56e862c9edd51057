// The SQL worker's frame on a real SQLite file: requests by number in
// posting order, who frees each record on every path, the connection lost
// and back (held writes arrive once, in order), the ranking schedule, and
// the two ways another thread waits for an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "support/DbStartWait.h"
#include "database/GameSchema.h"
#include "database/worker/DbMails.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "database/DbTestSupport.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::CuttableConnection;

// A record that counts its living instances.
struct Counted {
  static inline std::atomic<int> alive{0};
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++alive; }
  ~Counted() { --alive; }
};

constexpr std::uint32_t kWrite = 50001;
constexpr std::uint32_t kThrow = 50002;
constexpr std::uint32_t kKept = 50003;

template <class F>
bool WaitUntil(F f, int ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!f()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class DbWorker : public ::testing::Test {
 protected:
  void SetUp() override { Counted::alive = 0; }
  void TearDown() override {
    if (db) db->Stop();
    db.reset();
  }
  void Start() {
    TDbThread::TOptions o;
    const std::string file = (dir.path() / kGameDbFileName).string();
    o.connect = [this, file] { return std::make_unique<CuttableConnection>(MakeSqliteConnection(file, 200), cut); };
    db = std::make_unique<TDbThread>(std::move(o));
    // A write of one line row; a Lost statement keeps the request.
    db->Register(kWrite, {[](TDbThread& t, std::uint64_t l, void* p) {
                            auto* r = static_cast<Counted*>(p);
                            const TSqlStatus st = t.Exec("INSERT INTO TBL_LINE(Time, Num) VALUES(?, ?)",
                                                         {SqlInt(static_cast<std::int64_t>(l)), SqlText(r->text)});
                            return st == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done;
                          },
                          TDbRecord::Worker, &DbFreeRecord<Counted>});
    db->Register(kThrow, {[](TDbThread&, std::uint64_t, void*) -> TDbResult { throw std::runtime_error("boom"); },
                          TDbRecord::Worker, &DbFreeRecord<Counted>});
    db->Register(kKept, {[](TDbThread&, std::uint64_t, void*) { return TDbResult::Done; }, TDbRecord::Sender, nullptr});
    db->StartRun();
    ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
    ASSERT_TRUE(db->DBConnect());
  }
  std::vector<std::int64_t> Times() {
    std::vector<std::int64_t> out;
    auto c = MakeSqliteConnection((dir.path() / kGameDbFileName).string());
    EXPECT_TRUE(c->Open());
    c->Exec("SELECT Time FROM TBL_LINE ORDER BY rowid", {}, [&](const TSqlRow& r) {
      out.push_back(r.Int(0));
      return true;
    });
    return out;
  }
  // Waits until the worker has handled everything posted so far.
  void Drain() {
    std::atomic<bool> seen{false};
    db->Async([&] { seen = true; });
    ASSERT_TRUE(WaitUntil([&] { return seen.load(); }));
  }

  test::TempDir dir;
  test::CaptureLog log;
  std::atomic<bool> cut{false};
  // A test's clock, when it runs on one: installed before the worker starts
  // and gone only after the worker has stopped (the worker reads the clock
  // on every turn; a clock of the test's body died while it still ran).
  std::optional<test::FakeClock> clock;
  std::unique_ptr<TDbThread> db;
};

TEST_F(DbWorker, RequestsRunInOrderAndEachRecordIsFreedByItsOwner) {
  Start();
  for (int i = 1; i <= 3; ++i) db->PostMsg(kWrite, i, new Counted("w"));
  db->PostMsg(kThrow, 0, new Counted("t"));
  Counted kept("kept");
  db->PostMsg(kKept, 0, &kept);
  auto* stray = new Counted("stray");
  db->PostMsg(60000, 0, stray);
  db->PostMsg(60000, 0, stray);
  Drain();
  EXPECT_EQ(Times(), (std::vector<std::int64_t>{1, 2, 3}));
  // The written and the throwing records are freed; the sender's record
  // and the one of an unknown number are not touched.
  EXPECT_EQ(Counted::alive.load(), 2);
  EXPECT_TRUE(log.Contains(">>>>>>TDbThread.OnMsg Err"));
  int unknown = 0;
  for (auto& l : log.Lines()) unknown += l.text.find("request 60000 has no handler") != std::string::npos;
  EXPECT_EQ(unknown, 1);
  delete stray;
}

TEST_F(DbWorker, WritesDuringAnOutageArriveOnceInOrderAfterReconnect) {
  clock.emplace();
  Start();
  db->PostMsg(kWrite, 1, new Counted("a"));
  Drain();
  cut = true;
  for (int i = 2; i <= 4; ++i) db->PostMsg(kWrite, i, new Counted("b"));
  Drain();
  EXPECT_EQ(db->HeldCount(), 3u);
  EXPECT_TRUE(log.Contains("connection is lost"));
  // Back on the line, but no reconnect before 5 s have passed.
  cut = false;
  db->PostMsg(kWrite, 5, new Counted("c"));
  Drain();
  EXPECT_EQ(db->HeldCount(), 4u);
  clock->Advance(TDbThread::kReconnectMs + 1);
  db->Wake();
  ASSERT_TRUE(WaitUntil([&] { return db->HeldCount() == 0; }));
  Drain();
  EXPECT_EQ(Times(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Counted::alive.load(), 0);
  // Nothing of the connection's details reaches the log.
  for (auto& l : log.Lines()) EXPECT_EQ(l.text.find(dir.path().string()), std::string::npos) << l.text;
}

// A full disk: the file opens again at every try, but each write fails.
// The worker says so once, however many tries fail, and once that it is
// back when the writes went through; the held writes arrive once, in order.
TEST_F(DbWorker, AFullDiskIsLoggedOnceAndItsEndOnceAndTheHeldWritesFollow) {
  clock.emplace();
  std::atomic<bool> full{false};
  std::atomic<int> refused{0};
  TDbThread::TOptions o;
  const std::string file = (dir.path() / kGameDbFileName).string();
  o.connect = [&, file] {
    return std::make_unique<CuttableConnection>(
        MakeSqliteConnection(file, 200), cut, [&](std::string_view sql, std::span<const TSqlValue>) {
          std::optional<TSqlStatus> st;
          if (full.load() && sql.rfind("INSERT", 0) == 0) {
            ++refused;
            st = TSqlStatus::Lost;
          }
          return st;
        });
  };
  db = std::make_unique<TDbThread>(std::move(o));
  db->Register(kWrite, {[](TDbThread& t, std::uint64_t l, void*) {
                          const TSqlStatus st =
                              t.Exec("INSERT INTO TBL_LINE(Time, Num) VALUES(?, ?)", {SqlInt(static_cast<std::int64_t>(l)), SqlText("w")});
                          return st == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done;
                        },
                        TDbRecord::Sender, nullptr});
  db->StartRun();
  ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
  ASSERT_TRUE(db->DBConnect());
  const auto count = [&](const char* what) {
    int n = 0;
    for (auto& l : log.Lines()) n += l.text.find(what) != std::string::npos;
    return n;
  };
  full = true;
  db->PostMsg(kWrite, 1);
  db->PostMsg(kWrite, 2);
  Drain();
  ASSERT_EQ(refused.load(), 1);
  for (int tries = 2; tries <= 4; ++tries) {  // each reconnect opens, and its first write fails
    clock->Advance(TDbThread::kReconnectMs + 1);
    db->Wake();
    ASSERT_TRUE(WaitUntil([&] { return refused.load() == tries; }));
    Drain();
  }
  EXPECT_EQ(db->HeldCount(), 2u);
  EXPECT_EQ(count("connection is lost"), 1);
  EXPECT_EQ(count("connection is back"), 0);

  full = false;  // space returns
  clock->Advance(TDbThread::kReconnectMs + 1);
  db->Wake();
  ASSERT_TRUE(WaitUntil([&] { return db->HeldCount() == 0; }));
  clock->Advance(TDbThread::kReconnectMs + 1);
  db->Wake();
  ASSERT_TRUE(WaitUntil([&] { return count("connection is back") == 1; }));
  EXPECT_EQ(count("connection is lost"), 1);
  EXPECT_EQ(Times(), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(DbWorker, AFailedConnectIsLoggedAndAnswersFalse) {
  TDbThread::TOptions o;
  // A directory cannot be opened as a database file.
  o.connect = [this] { return MakeSqliteConnection(dir.path().string(), 50); };
  db = std::make_unique<TDbThread>(std::move(o));
  db->StartRun();
  ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
  EXPECT_FALSE(db->DBConnect());
  EXPECT_FALSE(db->Connected());
  EXPECT_TRUE(log.Contains("DBConnect 加载Quarn数据库异常"));
}

// The log writer's stall watch covers the SQL worker: a request that holds
// it past the stall limit is dumped with the worker's lag and the request's
// number as its stage; once the worker has ended it is no longer watched.
TEST_F(DbWorker, AStuckRequestIsReportedByTheStallWatch) {
  constexpr std::uint32_t kStuck = 50004;
  clock.emplace();
  db = std::make_unique<TDbThread>(TDbThread::TOptions{});
  std::atomic<bool> inside{false}, release{false};
  db->Register(kStuck, {[&](TDbThread&, std::uint64_t, void*) {
                          inside = true;
                          inside.notify_all();
                          release.wait(false);
                          return TDbResult::Done;
                        },
                        TDbRecord::Sender, nullptr});
  db->StartRun();
  ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
  auto watched = [] {
    for (const TThreadWatchInfo& w : ThreadWatchList())
      if (w.sName == "DbThread") return true;
    return false;
  };
  EXPECT_TRUE(watched());

  db->PostMsg(kStuck, 0, nullptr);
  inside.wait(false);
  clock->Advance(2500);
  std::atomic<std::int64_t> mainTick{static_cast<std::int64_t>(GetTickCount64())};
  std::atomic<int> mainStage{0};
  const int hMain = RegisterThreadWatch({TWatchKind::MainRun, "", &mainTick, &mainStage, 0, 0});
  std::int64_t last = 0;
  EXPECT_TRUE(CheckThreadStalls(GetTickCount64(), 100, true, last));
  UnregisterThreadWatch(hMain);
  EXPECT_TRUE(log.Contains(StrFormat("DbThread(2500,%u)-----------------------------------", kStuck)));

  release = true;
  release.notify_all();
  db->Stop();
  EXPECT_FALSE(watched());
}

TEST_F(DbWorker, TheTickRunsEachStepInOrderAndTheFirstRankingOnceAfterGuildsLoaded) {
  clock.emplace();
  TDbThread::TOptions o;
  o.connect = [this] {
    return std::make_unique<test::OperatorCheckedConnection>(
        MakeSqliteConnection((dir.path() / kGameDbFileName).string()));
  };
  db = std::make_unique<TDbThread>(std::move(o));
  std::vector<std::string> seen;
  std::mutex mu;
  auto note = [&](const char* s) {
    return [&, s](TDbThread&) {
      std::lock_guard<std::mutex> g(mu);
      seen.push_back(s);
    };
  };
  db->SetTickWork(TDbThread::TTickStep::IniSort, note("sort"));
  std::atomic<int> pending{0};
  db->SetTickWork(TDbThread::TTickStep::VarBatch, note("vars"), [&] { return pending.load(); });
  db->StartRun();
  ASSERT_TRUE(db->WaitInit(test::kDbStartWaitMs));
  // The first tick already writes a batch (its timer starts at 0).
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> g(mu);
    return !seen.empty();
  }));
  db->PostMsg(TM_LOADGUILDOK);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> g(mu);
    return std::count(seen.begin(), seen.end(), "sort") == 1;
  }));
  // More than 100 pending start a batch before 3 s have passed.
  {
    std::lock_guard<std::mutex> g(mu);
    seen.clear();
  }
  pending = 101;
  db->Wake();
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> g(mu);
    return std::count(seen.begin(), seen.end(), "vars") >= 1;
  }));
  db->Stop();
  std::lock_guard<std::mutex> g(mu);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "sort"), 0);
}

// A mail queued while requests keep coming is written: with a request
// every 200 ms (under the tick's one-second look), and with a request that
// posts the next one itself, so that the queue is never empty between them.
TEST(DbWorkerStream, AQueuedMailIsWrittenUnderASteadyRequestStream) {
  static constexpr std::uint32_t kNoop = 50004;
  static constexpr std::uint32_t kChain = 50005;
  for (const bool chained : {false, true}) {
    SCOPED_TRACE(chained ? "requests back to back" : "a request every 200 ms");
    test::TempDir dir;
    TDbMails mails;
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};
    auto db = test::StartTestDb(test::DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(), [&](TDbThread& t) {
      mails.Install(t);
      t.Register(kNoop, {[](TDbThread&, std::uint64_t, void*) { return TDbResult::Done; }, TDbRecord::None, nullptr});
      t.Register(kChain, {[&stop](TDbThread& w, std::uint64_t, void*) {
                            if (!stop.load()) w.PostMsg(kChain);
                            return TDbResult::Done;
                          },
                          TDbRecord::None, nullptr});
    });
    mails.SetWriter([&](TDbThread&, const TMailInfo&) {
      ++written;
      return TSqlStatus::Ok;
    });
    // The first ticks after the start have run: from here on the stream
    // never leaves the worker a quiet second.
    for (int i = 0; i < 20; ++i) {
      db->PostMsg(kNoop);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (chained) db->PostMsg(kChain);
    auto* m = new TMailInfo;
    m->sUserID = "u1";
    db->PostMsg(TM_ADDMAIL, 0, m);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (written.load() == 0 && std::chrono::steady_clock::now() < end) {
      if (!chained) db->PostMsg(kNoop);
      std::this_thread::sleep_for(std::chrono::milliseconds(chained ? 5 : 200));
    }
    stop = true;
    EXPECT_EQ(written.load(), 1);
    db->Stop();
  }
}

TEST(DbSortClock, DailyAndIntervalSchedules) {
  const std::int64_t at0430 = LocalToUnix(2026, 12, 14, 4, 30, 0);
  struct Tick {
    std::int64_t at;
    int askNow;  // iSortNow before the tick
    bool runs;
  };
  struct Case {
    const char* name;
    TDbSortSchedule s;
    std::vector<Tick> ticks;
  };
  const Case cases[] = {
      {"daily at 04:30 runs once in the minute",
       {0, 4, 30, 1},
       {{at0430 - 1, 0, false},
        {at0430, 0, true},
        {at0430 + 1, 0, false},
        {at0430 + 59, 0, false},
        {at0430 + 60, 0, false},
        {at0430 + 86400 + 10, 0, true}}},
      {"an ask runs at the next tick, also inside the minute already served",
       {0, 4, 30, 1},
       {{at0430 - 600, 1, true}, {at0430, 0, true}, {at0430 + 30, 1, true}, {at0430 + 40, 0, false},
        {at0430 + 100, 0, false}, {at0430 + 86400, 0, true}}},
      {"interval of 0 hours runs only when asked",
       {1, 0, 0, 0},
       {{at0430 + 7200, 0, false}, {at0430 + 7201, 1, true}, {at0430 + 99999, 0, false}}},
      {"interval of 2 hours",
       {1, 0, 0, 2},
       {{at0430 + 7199, 0, false}, {at0430 + 7200, 0, true}, {at0430 + 7300, 0, false}, {at0430 + 14400, 0, true}}},
      {"any other type never runs", {2, 4, 30, 1}, {{at0430, 1, false}}},
  };
  for (const Case& c : cases) {
    TDbSortClock clock(at0430);
    std::atomic<std::int32_t> now{0};
    for (const Tick& t : c.ticks) {
      if (t.askNow) now = t.askNow;
      EXPECT_EQ(clock.Due(c.s, t.at, now), t.runs) << c.name << " at +" << (t.at - at0430);
      if (t.runs) EXPECT_EQ(now.load(), 0) << c.name;
    }
  }
}

TEST(DbWaits, CompletionFlagAndReplySlot) {
  TDbThread db({});
  EXPECT_TRUE(db.WaitFlag(60000));  // nothing outstanding: at once
  db.StartFlag();
  EXPECT_FALSE(db.WaitFlag(20));
  db.EndFlag();
  EXPECT_TRUE(db.WaitFlag(0));

  struct Case {
    const char* slot;
    bool ok;
    std::int64_t value;
  };
  const Case cases[] = {
      {"3508;u1;250", true, 250}, {"3508;u1;x", true, 0},  {"-1", false, 0},
      {"3508;u2;250", false, 0},  {"1111;u1;250", false, 0}, {"3508;u1;250;9", false, 0},
  };
  for (const Case& c : cases) {
    db.PutMoneyMsg(c.slot);
    std::int64_t v = -7;
    // A long time-out: a failure that waited for it would show as a hang.
    EXPECT_EQ(db.GetDBRetMsg(3508, "u1", v, 60000), c.ok) << c.slot;
    if (c.ok) EXPECT_EQ(v, c.value) << c.slot;
    EXPECT_EQ(db.TakeMoneyMsg(), "") << "the slot is emptied by the take";
  }
}

}  // namespace
}  // namespace quarn
