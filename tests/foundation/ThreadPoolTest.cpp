#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/ThreadName.h"
#include "foundation/ThreadPool.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

// Records what the hooks saw, in order.
class RecordingPool : public TThreadPool {
 public:
  RecordingPool(std::uint32_t sleep, std::uint32_t threads = 1) : TThreadPool(sleep, threads) {}
  ~RecordingPool() override { Stop(); }

  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(mu);
    return events;
  }
  std::vector<std::uint32_t> Msgs() {
    std::lock_guard<std::mutex> g(mu);
    return msgs;
  }
  std::vector<std::uint32_t> Dropped() {
    std::lock_guard<std::mutex> g(mu);
    return dropped;
  }
  int Runs() { return runs.load(); }
  // Blocks until OnRun ran at least n times (no time limit: the suite's
  // own timeout catches a hang).
  void WaitRuns(int n) {
    std::unique_lock<std::mutex> lk(mu);
    cv.wait(lk, [&] { return runs.load() >= n; });
  }
  void WaitMsgs(std::size_t n) {
    std::unique_lock<std::mutex> lk(mu);
    cv.wait(lk, [&] { return msgs.size() >= n; });
  }

  std::vector<std::string> ThreadNames() {
    std::lock_guard<std::mutex> g(mu);
    return names;
  }

  // Rest between ticks unless `work` is set (OnRun clears it).
  std::atomic<bool> rest{false};
  std::atomic<bool> work{false};
  std::atomic<bool> throwInMsg{false};
  std::atomic<bool> throwInRun{false};

 protected:
  void OnBegin() override {
    Add("begin");
    std::lock_guard<std::mutex> g(mu);
    names.push_back(CurrentThreadName());
  }
  std::int64_t RunDueIn() override { return rest && !work ? kNoRunDue : 0; }
  void OnEnd() override { Add("end"); }
  void OnRun() override {
    {
      std::lock_guard<std::mutex> g(mu);
      ++runs;
      work = false;
    }
    cv.notify_all();
    if (throwInRun) throw std::runtime_error("run failed");
  }
  void OnMsg(std::uint32_t n, std::uint64_t l, void* p) override {
    EXPECT_EQ(l, n * 10ull);
    EXPECT_EQ(p, reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)));
    if (throwInMsg && n == 2) throw std::runtime_error("msg failed");
    {
      std::lock_guard<std::mutex> g(mu);
      msgs.push_back(n);
      if (events.empty() || events.back() != "msg") events.push_back("msg");
    }
    cv.notify_all();
  }
  void OnDropped(std::uint32_t n, std::uint64_t l, void* p) override {
    EXPECT_EQ(l, n * 10ull);
    EXPECT_EQ(p, reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)));
    std::lock_guard<std::mutex> g(mu);
    dropped.push_back(n);
  }

 private:
  void Add(const char* e) {
    std::lock_guard<std::mutex> g(mu);
    events.push_back(e);
  }
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> events;
  std::vector<std::uint32_t> msgs;
  std::vector<std::uint32_t> dropped;
  std::vector<std::string> names;
  std::atomic<int> runs{0};
};

void Post(TThreadPool& p, std::uint32_t n) {
  p.PostMsg(n, n * 10ull, reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)));
}

constexpr std::uint32_t kNeverIdle = 3'600'000;  // one hour: OnRun never fires

TEST(ThreadPool, MessagesPostedBeforeStartAreHandledInOrderThenStopJoins) {
  RecordingPool pool(kNeverIdle);
  for (std::uint32_t n = 1; n <= 100; ++n) Post(pool, n);
  EXPECT_EQ(pool.MsgCount(), 100);
  EXPECT_TRUE(pool.Msgs().empty());  // held until StartRun
  pool.StartRun();
  pool.Stop();  // handles all that was queued first, then joins
  std::vector<std::uint32_t> want;
  for (std::uint32_t n = 1; n <= 100; ++n) want.push_back(n);
  EXPECT_EQ(pool.Msgs(), want);
  EXPECT_EQ(pool.Events(), (std::vector<std::string>{"begin", "msg", "end"}));
  EXPECT_EQ(pool.Runs(), 0);  // never idle for an hour
  EXPECT_EQ(pool.MsgCount(), 0);
  EXPECT_EQ(pool.ActiveThreadCount(), 0);
}

TEST(ThreadPool, ManyProducersKeepEachProducersOrder) {
  RecordingPool pool(kNeverIdle);
  pool.StartRun();
  constexpr int kProducers = 4, kEach = 2000;
  std::vector<std::thread> ts;
  for (int t = 0; t < kProducers; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) Post(pool, static_cast<std::uint32_t>(t * 100000 + i + 1));
    });
  for (auto& t : ts) t.join();
  pool.Stop();
  auto got = pool.Msgs();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kProducers * kEach));
  std::vector<std::uint32_t> last(kProducers, 0);
  for (auto n : got) {
    int t = static_cast<int>(n / 100000);
    EXPECT_GT(n, last[static_cast<std::size_t>(t)]);
    last[static_cast<std::size_t>(t)] = n;
  }
}

TEST(ThreadPool, IdleTickRunsOnlyWhenTheQueueIsIdle) {
  RecordingPool pool(1);
  pool.StartRun();
  pool.WaitRuns(3);  // idle: the tick comes by itself
  Post(pool, 7);
  pool.WaitMsgs(1);
  pool.Stop();
  EXPECT_EQ(pool.Msgs(), std::vector<std::uint32_t>{7});
}

TEST(ThreadPool, StopMessageEndsTheWorkerAndWhatFollowsIsNotHandled) {
  RecordingPool pool(kNeverIdle);
  Post(pool, 1);
  pool.PostMsg(0);  // stop: never reaches OnMsg
  Post(pool, 2);
  pool.StartRun();
  pool.Stop();
  EXPECT_EQ(pool.Msgs(), std::vector<std::uint32_t>{1});
  EXPECT_EQ(pool.Events().back(), "end");
  // What the worker never took, left behind or posted once it ended, is
  // handed to the pool to free (a message may own what it carries).
  EXPECT_EQ(pool.Dropped(), std::vector<std::uint32_t>{2});
  Post(pool, 3);
  pool.PostMsgDueAt(4, 40, reinterpret_cast<void*>(std::uintptr_t{4}), 0);
  EXPECT_EQ(pool.Dropped(), (std::vector<std::uint32_t>{2, 3, 4}));
  EXPECT_EQ(pool.MsgCount(), 0);
}

// A worker stuck in a call that does not return: the bounded stop gives up
// after its grace and lets it go unjoined (the object is never freed); a
// worker that ends in time is joined as by Stop.
class StuckPool : public TThreadPool {
 public:
  StuckPool() : TThreadPool(kNeverIdle, 1) {}
  ~StuckPool() override { Stop(); }
  std::mutex mu;
  std::condition_variable cv;
  bool inside = false, release = false, ended = false;

 protected:
  void OnMsg(std::uint32_t, std::uint64_t, void*) override {
    std::unique_lock<std::mutex> lk(mu);
    inside = true;
    cv.notify_all();
    cv.wait(lk, [&] { return release; });
  }
  void OnEnd() override {
    std::lock_guard<std::mutex> g(mu);
    ended = true;
    cv.notify_all();
  }
};

TEST(ThreadPool, ABoundedStopLetsAStuckWorkerGo) {
  // Reachable for good: the unjoined worker may use it after the stop.
  static StuckPool* stuck = new StuckPool;
  stuck->StartRun();
  stuck->PostMsg(1);
  {
    std::unique_lock<std::mutex> lk(stuck->mu);
    stuck->cv.wait(lk, [&] { return stuck->inside; });
  }
  EXPECT_FALSE(stuck->StopWithin(50));
  EXPECT_TRUE(stuck->Abandoned());
  EXPECT_FALSE(stuck->StopWithin(50));  // asked again: still let go, at once
  // The call returns after all: the worker ends on its own.
  {
    std::unique_lock<std::mutex> lk(stuck->mu);
    stuck->release = true;
    stuck->cv.notify_all();
    stuck->cv.wait(lk, [&] { return stuck->ended; });
  }
  // A worker that is free ends within the grace and is joined.
  RecordingPool pool(kNeverIdle);
  pool.StartRun();
  Post(pool, 1);
  EXPECT_TRUE(pool.StopWithin(60'000));
  EXPECT_FALSE(pool.Abandoned());
  EXPECT_EQ(pool.Msgs(), std::vector<std::uint32_t>{1});
  EXPECT_EQ(pool.Events().back(), "end");
}

TEST(ThreadPool, ExceptionsAreLoggedAndTheWorkerGoesOn) {
  test::CaptureLog log;
  RecordingPool pool(kNeverIdle);
  pool.throwInMsg = true;
  Post(pool, 1);
  Post(pool, 2);
  Post(pool, 3);
  pool.StartRun();
  pool.Stop();
  EXPECT_EQ(pool.Msgs(), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_TRUE(log.Contains("msg failed"));
  EXPECT_EQ(pool.MsgCount(), 0);

  RecordingPool idle(1);
  idle.throwInRun = true;
  idle.StartRun();
  idle.WaitRuns(2);  // the second tick proves the worker survived the first
  idle.Stop();
  EXPECT_TRUE(log.Contains("run failed"));
}

TEST(ThreadPool, SeveralWorkersHandleEverythingAndZeroMeansOnePerProcessor) {
  {
    RecordingPool pool(kNeverIdle, 3);
    for (std::uint32_t n = 1; n <= 300; ++n) Post(pool, n);
    pool.StartRun();
    pool.Stop();
    EXPECT_EQ(pool.Msgs().size(), 300u);
    auto ev = pool.Events();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "end"), 3);
  }
  RecordingPool all(kNeverIdle, 0);
  EXPECT_EQ(all.ThreadNumber(), std::max(1u, std::thread::hardware_concurrency()));
  all.StartRun();
}

TEST(ThreadPool, AsyncRunsOnTheWorkerAndCallsBackOnTheAskingWorker) {
  RecordingPool pool(1);
  pool.StartRun();
  // A non-worker thread may not ask for a callback.
  EXPECT_THROW(pool.Async([] {}, [] {}), std::runtime_error);

  std::mutex mu;
  std::condition_variable cv;
  TThreadPool* ranOn = nullptr;
  TThreadPool* backOn = nullptr;
  bool done = false;

  RecordingPool asker(1);
  asker.StartRun();
  // Ask from the asker's worker: post a task to it that calls pool.Async.
  asker.Async([&] {
    pool.Async([&] { ranOn = TThreadPool::CurrentPool(); },
               [&] {
                 std::lock_guard<std::mutex> g(mu);
                 backOn = TThreadPool::CurrentPool();
                 done = true;
                 cv.notify_all();
               });
  });
  std::unique_lock<std::mutex> lk(mu);
  cv.wait(lk, [&] { return done; });
  lk.unlock();
  EXPECT_EQ(ranOn, &pool);
  EXPECT_EQ(backOn, &asker);
  asker.Stop();
  pool.Stop();
}

// Holds the worker inside its first idle tick until released.
class HeldTickPool : public TThreadPool {
 public:
  HeldTickPool() : TThreadPool(1, 1) {}
  ~HeldTickPool() override { Stop(); }
  std::mutex mu;
  std::condition_variable cv;
  bool inTick = false, release = false;
  std::vector<std::uint32_t> msgs;

 protected:
  void OnRun() override {
    std::unique_lock<std::mutex> lk(mu);
    if (inTick) return;
    inTick = true;
    cv.notify_all();
    cv.wait(lk, [&] { return release; });
  }
  void OnMsg(std::uint32_t n, std::uint64_t, void*) override {
    std::lock_guard<std::mutex> g(mu);
    msgs.push_back(n);
  }
};

// Callers drain a worker by queueing a task behind their messages: a task
// never overtakes a message posted before it, even one that arrived while
// the worker was inside its idle tick (where the tasks run).
TEST(ThreadPool, ATaskNeverOvertakesAMessagePostedBeforeIt) {
  HeldTickPool pool;
  pool.StartRun();
  std::unique_lock<std::mutex> lk(pool.mu);
  pool.cv.wait(lk, [&] { return pool.inTick; });
  lk.unlock();
  pool.PostMsg(7, 0, nullptr);
  std::vector<std::uint32_t> seen;
  bool ran = false;
  pool.Async([&] {
    std::lock_guard<std::mutex> g(pool.mu);
    seen = pool.msgs;
    ran = true;
    pool.cv.notify_all();
  });
  lk.lock();
  pool.release = true;
  pool.cv.notify_all();
  pool.cv.wait(lk, [&] { return ran; });
  lk.unlock();
  EXPECT_EQ(seen, std::vector<std::uint32_t>{7});
  pool.Stop();
}

// A window in which a resting worker must not tick. Only a fault can make
// the checks after it fail, never a slow machine.
constexpr auto kRestWindow = std::chrono::milliseconds(60);

TEST(ThreadPool, ARestingWorkerTicksOnlyForAMessageAWakeOrATask) {
  RecordingPool pool(1);
  pool.rest = true;
  pool.StartRun();
  Post(pool, 5);  // handled at once, though no tick is due
  pool.WaitMsgs(1);
  std::this_thread::sleep_for(kRestWindow);
  EXPECT_EQ(pool.Runs(), 0);

  pool.work = true;  // work handed over outside the queue
  pool.Wake();
  pool.WaitRuns(1);
  std::this_thread::sleep_for(kRestWindow);
  EXPECT_EQ(pool.Runs(), 1);  // rests again once the work is done

  std::mutex mu;
  std::condition_variable cv;
  bool ran = false;
  pool.Async([&] {
    std::lock_guard<std::mutex> g(mu);
    ran = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lk(mu);
  cv.wait(lk, [&] { return ran; });
  lk.unlock();
  EXPECT_EQ(pool.Runs(), 2);  // a task runs at an idle tick
  pool.Stop();
  EXPECT_EQ(pool.Events().back(), "end");
}

// A burst of tasks (one for each viewer of a crowd, from another thread)
// runs within a few idle ticks, not one tick per task.
TEST(ThreadPool, ABurstOfTasksRunsWithinAFewIdleTicks) {
  RecordingPool pool(1);
  pool.rest = true;
  pool.StartRun();
  std::mutex mu;
  std::condition_variable cv;
  bool inFirst = false, release = false;
  int done = 0;
  // The worker is held inside a first task while the burst is queued.
  pool.Async([&] {
    std::unique_lock<std::mutex> lk(mu);
    inFirst = true;
    cv.notify_all();
    cv.wait(lk, [&] { return release; });
  });
  std::unique_lock<std::mutex> lk(mu);
  cv.wait(lk, [&] { return inFirst; });
  constexpr int kBurst = 1000;
  for (int i = 0; i < kBurst; ++i)
    pool.Async([&] {
      std::lock_guard<std::mutex> g(mu);
      if (++done == kBurst) cv.notify_all();
    });
  const int ticksBefore = pool.Runs();
  release = true;
  cv.notify_all();
  cv.wait(lk, [&] { return done == kBurst; });
  lk.unlock();
  // Each tick runs the tasks queued when it began, up to the bound.
  const int bound = static_cast<int>(kMaxTasksPerIdleTick);
  EXPECT_EQ(pool.Runs() - ticksBefore, (kBurst + bound - 1) / bound);
  pool.Stop();
}

// Numbers each run of idle-tick tasks it wraps; a task reads the number of
// the run it is inside (0: outside any).
class BatchingPool : public TThreadPool {
 public:
  BatchingPool() : TThreadPool(1, 1) {}
  ~BatchingPool() override { Stop(); }
  int Inside() const { return inside; }
  int Batches() const { return batches.load(); }

 protected:
  void RunTaskBatch(const std::function<void()>& run) override {
    inside = batches.fetch_add(1) + 1;
    run();
    inside = 0;
  }

 private:
  int inside = 0;  // the worker's own
  std::atomic<int> batches{0};
};

TEST(ThreadPool, TheTasksOfOneIdleTickRunInsideOneWrappedBatch) {
  BatchingPool pool;
  pool.StartRun();
  std::mutex mu;
  std::condition_variable cv;
  bool inFirst = false, release = false;
  int firstBatch = -1;
  std::vector<int> seen;
  pool.Async([&] {
    std::unique_lock<std::mutex> lk(mu);
    firstBatch = pool.Inside();
    inFirst = true;
    cv.notify_all();
    cv.wait(lk, [&] { return release; });
  });
  std::unique_lock<std::mutex> lk(mu);
  cv.wait(lk, [&] { return inFirst; });
  constexpr int kQueued = 10;
  for (int i = 0; i < kQueued; ++i)
    pool.Async([&] {
      std::lock_guard<std::mutex> g(mu);
      seen.push_back(pool.Inside());
      if (seen.size() == kQueued) cv.notify_all();
    });
  release = true;
  cv.notify_all();
  cv.wait(lk, [&] { return seen.size() == kQueued; });
  lk.unlock();
  EXPECT_GT(firstBatch, 0);
  // Queued while the worker was busy: all in the next tick's one batch.
  EXPECT_EQ(seen, std::vector<int>(kQueued, firstBatch + 1));
  pool.Stop();
  // Ticks without a task never open a batch.
  EXPECT_EQ(pool.Batches(), firstBatch + 1);
}

// Its first ticks leave work over; the rest asks are recorded between ticks.
class RunAgainPool : public TThreadPool {
 public:
  static constexpr int kAgain = 3;
  RunAgainPool() : TThreadPool(1, 1) {}
  ~RunAgainPool() override { Stop(); }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(mu);
    return events;
  }
  void WaitRuns(int n) {
    std::unique_lock<std::mutex> lk(mu);
    cv.wait(lk, [&] { return runs >= n; });
  }

 protected:
  void OnRun() override {
    std::lock_guard<std::mutex> g(mu);
    events.push_back("run");
    if (++runs <= kAgain) RunAgainAtOnce();
    cv.notify_all();
  }
  std::int64_t RunDueIn() override {
    std::lock_guard<std::mutex> g(mu);
    events.push_back("rest?");
    return 0;
  }

 private:
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> events;
  int runs = 0;
};

TEST(ThreadPool, ATickThatLeavesWorkOverIsFollowedAtOnceWithoutARest) {
  RunAgainPool pool;
  pool.StartRun();
  pool.WaitRuns(RunAgainPool::kAgain + 2);
  pool.Stop();
  const std::vector<std::string> ev = pool.Events();
  const auto first = std::find(ev.begin(), ev.end(), "run");
  ASSERT_NE(first, ev.end());
  const auto at = static_cast<std::size_t>(first - ev.begin());
  ASSERT_GT(ev.size(), at + RunAgainPool::kAgain + 1);
  // Each tick that asked is followed by the next without a rest between.
  for (std::size_t i = at; i <= at + RunAgainPool::kAgain; ++i) EXPECT_EQ(ev[i], "run") << i;
  // The one that did not ask rests first.
  EXPECT_EQ(ev[at + RunAgainPool::kAgain + 1], "rest?");
}

// Wants its tick at a set moment, then rests.
class DuePool : public TThreadPool {
 public:
  using Clock = std::chrono::steady_clock;
  explicit DuePool(Clock::time_point due) : TThreadPool(1, 1), m_due(due) {}
  ~DuePool() override { Stop(); }
  Clock::time_point WaitRun() {
    std::unique_lock<std::mutex> lk(m_mu);
    m_cv.wait(lk, [&] { return m_ran; });
    return m_ranAt;
  }

 protected:
  std::int64_t RunDueIn() override {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_ran) return kNoRunDue;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(m_due - Clock::now()).count();
    return left > 0 ? left : 0;
  }
  void OnRun() override {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_ran) return;
    m_ran = true;
    m_ranAt = Clock::now();
    m_cv.notify_all();
  }

 private:
  std::mutex m_mu;
  std::condition_variable m_cv;
  Clock::time_point m_due;
  Clock::time_point m_ranAt;
  bool m_ran = false;
};

TEST(ThreadPool, ADueTimeWakesTheWorkerNotBefore) {
  const auto due = DuePool::Clock::now() + std::chrono::milliseconds(40);
  DuePool pool(due);
  pool.StartRun();
  pool.Wake();  // a wake before the due time only makes it ask again
  EXPECT_GE(pool.WaitRun(), due);
}

// Lazy posts: a worker resting without a time limit is woken; one about to
// tick takes them with its tick. Either way none is lost and the order holds.
TEST(ThreadPool, LazyPostsWakeAWorkerRestingForGoodAndKeepTheirOrder) {
  RecordingPool pool(1);
  pool.rest = true;
  pool.StartRun();
  pool.PostMsgLazy(7, 70, reinterpret_cast<void*>(std::uintptr_t{7}));
  pool.WaitMsgs(1);  // no time limit: a lazy post that never woke it hangs here
  pool.rest = false;  // ticking from now on: its rests end within the sleep time
  pool.Wake();
  pool.WaitRuns(1);
  for (std::uint32_t n = 1; n <= 500; ++n) {
    pool.PostMsgLazy(n, n * 10ull, reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)));
    if (n % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pool.WaitMsgs(501);
  std::vector<std::uint32_t> got = pool.Msgs();
  ASSERT_EQ(got.size(), 501u);
  for (std::uint32_t n = 1; n <= 500; ++n) EXPECT_EQ(got[n], n);
}

// Rests until a set moment (or for good) and records when each message
// was handled.
class RestingPool : public TThreadPool {
 public:
  using Clock = std::chrono::steady_clock;
  RestingPool() : TThreadPool(1, 1) {}
  ~RestingPool() override { Stop(); }
  // Rest until `end` from now on (Clock::time_point::max(): for good);
  // returns once the worker rests so.
  void RestUntil(Clock::time_point end) {
    int asked;
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_restEnd = end;
      asked = m_asked;
    }
    Wake();
    WaitResting(asked);
  }
  // Waits until the worker asked how long to rest after `asked` questions
  // and then began its rest.
  void WaitResting(int asked) {
    for (;;) {
      {
        std::lock_guard<std::mutex> g(m_mu);
        if (m_asked > asked && RestingWorkers() == 1) return;
      }
      std::this_thread::yield();
    }
  }
  Clock::time_point WaitMsg(std::uint32_t n) {
    std::unique_lock<std::mutex> lk(m_mu);
    m_cv.wait(lk, [&] { return m_handled.size() > n; });
    return m_handled[n];
  }

 protected:
  std::int64_t RunDueIn() override {
    std::lock_guard<std::mutex> g(m_mu);
    ++m_asked;
    if (m_restEnd == Clock::time_point::max()) return kNoRunDue;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(m_restEnd - Clock::now()).count();
    return left > 0 ? left : 0;
  }
  void OnMsg(std::uint32_t, std::uint64_t, void*) override {
    std::lock_guard<std::mutex> g(m_mu);
    m_handled.push_back(Clock::now());
    m_cv.notify_all();
  }

 private:
  std::mutex m_mu;
  std::condition_variable m_cv;
  Clock::time_point m_restEnd = Clock::time_point::max();
  int m_asked = 0;  // RunDueIn calls
  std::vector<Clock::time_point> m_handled;
};

// A post for a later tick wakes a worker that rests for good or until
// after that tick (no time limit on the waits: a post that left such a
// worker asleep hangs here); one that rests until before the tick takes
// the post at the latest when its rest ends: none is left behind.
TEST(ThreadPool, PostsForALaterTickAreNeverLeftWithARestingWorker) {
  using Clock = RestingPool::Clock;
  RestingPool pool;
  pool.StartRun();
  pool.WaitResting(0);
  const std::int64_t hour = 3'600'000;
  pool.PostMsgDueAt(1, 0, nullptr, static_cast<std::int64_t>(GetTickCount64()) + hour);
  pool.WaitMsg(0);  // resting for good

  pool.RestUntil(Clock::now() + std::chrono::hours(2));
  pool.PostMsgDueAt(2, 0, nullptr, static_cast<std::int64_t>(GetTickCount64()));
  pool.WaitMsg(1);  // resting past the tick

  const Clock::time_point restEnd = Clock::now() + std::chrono::milliseconds(40);
  pool.RestUntil(restEnd);
  pool.PostMsgDueAt(3, 0, nullptr, static_cast<std::int64_t>(GetTickCount64()) + hour);
  pool.WaitMsg(2);
  pool.RestUntil(Clock::time_point::max());
  for (std::uint32_t n = 4; n < 200; ++n)  // mixed with plain posts, whatever the worker does
    if (n % 3 == 0)
      pool.PostMsg(n);
    else
      pool.PostMsgDueAt(n, 0, nullptr, static_cast<std::int64_t>(GetTickCount64()) + (n % 2 ? hour : 0));
  pool.WaitMsg(195);
}

// A quiet post leaves a worker resting for good asleep (no wake-up is
// counted and the message waits) until the poster's Wake(); one resting
// until a set time takes it when that rest ends.
TEST(ThreadPool, AQuietPostWaitsForTheWakeOrTheRestsEnd) {
  using Clock = RestingPool::Clock;
  RestingPool pool;
  pool.StartRun();
  pool.WaitResting(0);
  const std::uint64_t woken = pool.WakeUps();
  pool.PostMsgQuiet(1);
  pool.PostMsgQuiet(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(pool.MsgCount(), 2);  // both still queued
  EXPECT_EQ(pool.WakeUps(), woken);
  pool.Wake();
  pool.WaitMsg(1);

  const Clock::time_point restEnd = Clock::now() + std::chrono::milliseconds(30);
  pool.RestUntil(restEnd);
  const std::uint64_t woken2 = pool.WakeUps();
  pool.PostMsgQuiet(3);
  EXPECT_GE(pool.WaitMsg(2), restEnd);  // no time limit: a message left behind hangs here
  EXPECT_EQ(pool.WakeUps(), woken2);
}

TEST(ThreadPool, AStreamOfWakesNeverHoldsTheIdleTickBack) {
  RecordingPool pool(5);
  pool.StartRun();
  std::atomic<bool> stop{false};
  std::thread waker([&] {
    while (!stop) pool.Wake();
  });
  pool.WaitRuns(3);
  stop = true;
  waker.join();
}

TEST(ThreadPool, ACallbackWakesTheRestingWorkerThatAsked) {
  RecordingPool pool(1), asker(1);
  pool.rest = true;
  asker.rest = true;
  pool.StartRun();
  asker.StartRun();
  std::mutex mu;
  std::condition_variable cv;
  TThreadPool* backOn = nullptr;
  asker.Async([&] {
    pool.Async([] {},
               [&] {
                 std::lock_guard<std::mutex> g(mu);
                 backOn = TThreadPool::CurrentPool();
                 cv.notify_all();
               });
  });
  std::unique_lock<std::mutex> lk(mu);
  cv.wait(lk, [&] { return backOn != nullptr; });
  EXPECT_EQ(backOn, &asker);
}

// A worker that writes a line for each message (its number in the line).
class LinePool final : public TThreadPool {
 public:
  LinePool() : TThreadPool(1, 1) {}
  ~LinePool() override { Stop(); }
  std::atomic<int> tasks{0};

 protected:
  void OnMsg(std::uint32_t n, std::uint64_t l, void*) override {
    if (n == 1) OutErrorLog("message line of " + std::to_string(l));
  }
};

std::size_t LinesWith(const test::CaptureLog& log, const std::string& text) {
  std::size_t n = 0;
  for (const auto& l : log.Lines()) n += l.text.find(text) != std::string::npos;
  return n;
}

// Work a thread hands to a worker while it handles one client's message
// carries the client as its party: the worker's lines for it are throttled
// as that party's, whether it came as a message or as a task. Work handed
// on from a peer's frame (which answers many parties), from a scope that
// hands nothing on, from an unthrottled one or from none is not held back.
TEST(ThreadPool, LinesOfWorkAClientsMessageHandsOnAreThrottledAsTheClients) {
  test::CaptureLog log;
  LinePool pool;
  pool.StartRun();
  constexpr int kRepeats = 20;
  {
    TLogSourceScope hero("Hero", kLogHandedOn);
    for (int i = 0; i < kRepeats; ++i) pool.PostMsg(1, 1);
    for (int i = 0; i < kRepeats; ++i)
      pool.Async([&pool] {
        OutErrorLog("task line of Hero");
        ++pool.tasks;
      });
  }
  {
    TLogSourceScope mate("Mate", kLogHandedOn);
    pool.PostMsg(1, 2);
  }
  {
    TLogSourceScope peer("database server", kLogErrorsOnly);
    for (int i = 0; i < kRepeats; ++i) pool.PostMsg(1, 3);
  }
  {
    TLogSourceScope gate("gate 1");
    for (int i = 0; i < kRepeats; ++i) pool.PostMsg(1, 4);
  }
  {
    TLogSourceScope hero("Hero", kLogHandedOn);
    TLogSourceScope gm(kLogUnthrottled);
    for (int i = 0; i < kRepeats; ++i) pool.PostMsg(1, 5);
  }
  for (int i = 0; i < kRepeats; ++i) pool.PostMsg(1, 6);
  while (pool.tasks.load() < kRepeats) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pool.Stop();
  EXPECT_EQ(LinesWith(log, "message line of 1"), kLogThrottleBurst);
  EXPECT_EQ(LinesWith(log, "task line of Hero"), kLogThrottleBurst);
  EXPECT_EQ(LinesWith(log, "message line of 2"), 1u);
  for (const char* line : {"message line of 3", "message line of 4", "message line of 5", "message line of 6"})
    EXPECT_EQ(LinesWith(log, line), static_cast<std::size_t>(kRepeats)) << line;
}

TEST(ThreadPool, WorkersCarryTheirNames) {
  struct Case {
    std::string set;
    std::uint32_t threads;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"gate-3", 1, {"gate-3"}},
      {"", 1, {"RecordingPool"}},                      // the class name serves
      {"a-very-long-thread-name", 1, {"a-very-long-thr"}},  // 15 bytes kept
      {"pool", 2, {"pool-0", "pool-1"}},
  };
  for (const Case& c : cases) {
    RecordingPool pool(kNeverIdle, c.threads);
    if (!c.set.empty()) pool.SetThreadName(c.set);
    pool.StartRun();
    pool.Stop();
    auto names = pool.ThreadNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.want) << c.set;
  }
}

TEST(ThreadPool, RunDueGivesTheEarliestDuty) {
  TRunDue none(1000);
  EXPECT_FALSE(none.Any());
  EXPECT_EQ(none.In(), TThreadPool::kNoRunDue);

  TRunDue due(1000);
  due.At(1500);
  due.Every(900, 200);  // "now - 900 > 200": from tick 1101
  EXPECT_EQ(due.In(), 101);
  due.At(10);  // overdue: at once
  EXPECT_EQ(due.In(), 0);
  TRunDue now(5);
  now.Now();
  EXPECT_EQ(now.In(), 0);
}

}  // namespace
}  // namespace quarn
