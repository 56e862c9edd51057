#pragma once
// TThreadPool: the base of every worker of the server.
//
// A worker class derives from it and overrides the hooks:
//   OnMsg(n, l, p)  a numbered message posted with PostMsg (FIFO);
//   OnRun()         the tick, after the queue has been idle for SleepTime ms;
//   OnBegin/OnEnd   on the worker thread when it starts / stops.
// Message number 0 stops one worker; it never reaches OnMsg.
//
// Life cycle: construct -> StartRun() (once the object is fully built) ->
// Stop() -> destroy. A derived class MUST call Stop() in its own destructor
// (or its owner must before deleting it): the hooks are virtual, and once the
// derived part is gone they can no longer run. The base destructor calls
// Stop() as a last resort only. Stop() handles every message queued before
// it, then joins the workers; it returns after every OnEnd has run.
//
// OnBegin runs once StartRun() (or Stop()) has been called, so it never
// sees a half-built object. Exceptions from OnMsg, OnRun and tasks are
// logged to the error channel and the worker goes on.
//
// Resting: before each wait for a message the worker asks RunDueIn() how
// soon its OnRun has work. The wait lasts the sleep time when work is due
// (or a task is queued), longer when the next duty lies further ahead, and
// without a time limit when nothing is due at all; a posted message, a task
// or Wake() ends it early. OnRun still runs only after the queue has been
// idle for at least the sleep time; after it, the idle tick runs the tasks
// then queued, at most kMaxTasksPerIdleTick of them (tasks that other
// threads post in a burst, one for each viewer of a crowd, would otherwise
// wait a tick each and pile up without end).
// A tick that leaves work over on purpose (it keeps itself short) calls
// RunAgainAtOnce(): the next tick then follows without the rest, after the
// messages queued meanwhile.
// A worker that takes work by another way than PostMsg (a locked list, a
// flag) calls Wake() after handing it over.
//
// A message or task posted while the posting thread writes its lines for
// a party (a throttled log scope: one client's message, one peer's frame)
// is handled in that party's scope: the worker's lines for it are
// throttled as that party's (LogThrottle.h).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarn {

struct TLogParty;

// Tasks an idle tick runs at most (those queued when it begins).
inline constexpr std::size_t kMaxTasksPerIdleTick = 256;

class TThreadPool {
 public:
  using TTaskFunc = std::function<void()>;

  TThreadPool(std::uint32_t SleepTime, std::uint32_t ThreadNumber);
  virtual ~TThreadPool();
  TThreadPool(const TThreadPool&) = delete;
  TThreadPool& operator=(const TThreadPool&) = delete;

  // Lets the workers take messages. Call once the object is fully built.
  void StartRun();
  // Posts one stop message per worker behind everything queued, waits until
  // the workers have handled it all and ended. Idempotent.
  void Stop();
  // As Stop, but waits at most graceMs for the workers to end. False when
  // one did not (it is stuck in a call that does not return): the workers
  // are let go unjoined and the object must never be freed (Abandoned()).
  bool StopWithin(std::int64_t graceMs);
  bool Abandoned() const { return m_abandoned; }

  // Queues a message; callable from any thread, never waits on the worker.
  // The pool never reads or frees what pParam points to.
  void PostMsg(std::uint32_t wParam1, std::uint64_t lParam2 = 0, void* pParam = nullptr);

  // As PostMsg, for a message the worker only collects until its idle tick:
  // a single worker resting until a time within its sleep time takes it
  // when that rest ends, without a wake-up of its own; any other resting
  // worker is woken as by PostMsg.
  void PostMsgLazy(std::uint32_t wParam1, std::uint64_t lParam2 = 0, void* pParam = nullptr);

  // As PostMsg, for a message the worker need not handle before the tick
  // dueTick (of the clock module: GetTickCount64): a single worker whose
  // current rest ends no later than that takes it when the rest ends,
  // without a wake-up of its own (a delayed message meant for later than
  // the one the worker already waits for). Any other resting worker is
  // woken as by PostMsg, and so is every worker under an injected clock.
  void PostMsgDueAt(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam, std::int64_t dueTick);

  // As PostMsg, without waking the worker: it takes the message when its
  // rest ends or at the poster's later Wake(), which the poster sees to
  // (a thread posting many messages to many workers wakes each once, or
  // has another thread do it).
  void PostMsgQuiet(std::uint32_t wParam1, std::uint64_t lParam2 = 0, void* pParam = nullptr);

  // Any thread: whether messages wait in the queue for a worker to take
  // them (read under the queue's lock: a post that came before is seen).
  bool MsgsWaiting();

  // Any thread: ends the worker's current wait so that it asks RunDueIn()
  // again. Cheap; never waits on the worker.
  void Wake();

  // The name the worker threads carry (cut to 15 bytes; with several
  // workers each gets "-<n>" appended). Set before StartRun(); without one
  // the class name serves.
  void SetThreadName(std::string name);

  // RunDueIn(): nothing due until a message, a task or Wake() arrives.
  static constexpr std::int64_t kNoRunDue = -1;

  // Runs ExecFunc on this pool's worker at an idle tick, then SyncFunc back
  // on the worker that asked. A thread that is no pool worker may not ask
  // for a SyncFunc (std::runtime_error, nothing queued). On a one-worker
  // pool the task runs after every message posted before it (a message
  // that arrives while the worker is inside its idle tick included).
  void Async(TTaskFunc ExecFunc, TTaskFunc SyncFunc = nullptr);

  int MsgCount() const { return FMsgCount.load(std::memory_order_relaxed); }
  // Workers resting (waiting for a message or their tick) now.
  int RestingWorkers();
  // Wake-ups of resting workers that posts and Wake() have given so far
  // (tests and benchmarks: what a post cost its poster).
  std::uint64_t WakeUps() const { return m_wakeUps.load(std::memory_order_relaxed); }
  int ActiveThreadCount() const { return FActiveThreadCount.load(); }
  std::uint32_t ThreadNumber() const { return FThreadNumber; }
  std::uint32_t SleepTime() const { return FSleepTime; }
  // OS thread id of the worker (the last one started when several).
  std::uint32_t ThreadId() const { return FThreadId.load(); }
  // Tick of the worker's last run; written by subclasses that keep a
  // watchdog time, never by the pool itself.
  std::int64_t ThreadRunTime() const { return FRunTime.load(std::memory_order_relaxed); }
  void SetThreadRunTime(std::int64_t t) { FRunTime.store(t, std::memory_order_relaxed); }
  // The field itself, for the thread-time monitor.
  const std::atomic<std::int64_t>& RunTimeField() const { return FRunTime; }

  // The pool the calling thread works for; nullptr on other threads.
  static TThreadPool* CurrentPool();

 protected:
  virtual void OnBegin() {}
  virtual void OnEnd() {}
  virtual void OnRun() {}
  // Milliseconds until OnRun next has work (0: at the next idle tick), or
  // kNoRunDue. Asked on the worker before each wait for a message, so it
  // may read the worker's own state unlocked. The base answers 0: the
  // classic tick every sleep time.
  virtual std::int64_t RunDueIn() { return 0; }
  virtual void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
    (void)wParam1, (void)lParam2, (void)pParam;
  }
  // A message the worker will never take: one left in the queue when the
  // workers ended, or posted after that. Called on the stopping or the
  // posting thread; a pool whose messages own what they carry frees it.
  virtual void OnDropped(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
    (void)wParam1, (void)lParam2, (void)pParam;
  }
  // Runs the tasks of one idle tick (`run` runs them all; it is called
  // only when a task is queued). A worker whose tasks share a set-up (the
  // gate wakes of a world thread) gives it here once for the whole run;
  // the base runs them as they are.
  virtual void RunTaskBatch(const std::function<void()>& run) { run(); }
  // From OnRun on the worker: the next idle tick comes without a rest.
  void RunAgainAtOnce() { m_runAgain.store(true, std::memory_order_relaxed); }

  std::atomic<std::int64_t> FRunTime{0};

 public:
  struct TMsg {
    std::uint32_t nIdent;
    std::uint64_t lParam;
    void* pParam;
    std::shared_ptr<const TLogParty> party = nullptr;  // the poster's (null: none)
  };
  void DropLeftovers();
  struct TTaskRec {
    TTaskFunc ExecFunc;
    TTaskFunc SyncFunc;
    std::shared_ptr<struct TTaskPort> FromThread;
    std::uint64_t afterMsg = 0;  // messages posted to the pool before the task
    std::shared_ptr<const TLogParty> party;  // the asker's (null: none)
  };

 private:
  // When a post wakes a resting worker (the posts above).
  enum class TPostWake { Always, UnlessRestIsShort, UnlessRestEndsInTime, Never };
  void Post(TMsg msg, TPostWake rule, std::chrono::steady_clock::time_point wanted = {});
  void ThreadProc(std::uint32_t index);
  void RunLoop();
  bool RunOneTask();
  // OnRun (guarded), then the tasks queued.
  void RunIdleTick();
  void RunIdleTasks();
  bool TasksQueued() const;
  std::int64_t AskRunDue();
  std::string ClassName() const;

  std::uint32_t FThreadNumber;
  std::uint32_t FSleepTime;
  std::atomic<int> FActiveThreadCount{0};
  std::atomic<int> FMsgCount{0};
  // Messages posted and handled so far (a task waits for those before it).
  std::atomic<std::uint64_t> m_postedMsgs{0}, m_handledMsgs{0};
  std::atomic<std::uint32_t> FThreadId{0};

  // The message port: a FIFO shared by the workers.
  std::mutex m_mu;
  std::condition_variable m_cv;
  std::vector<TMsg> m_queue;
  std::size_t m_head = 0;  // first unread entry of m_queue
  int m_waiting = 0;       // workers blocked on m_cv
  bool m_waitBounded = false;  // the one worker rests until a time within its sleep time
  bool m_restTimed = false;    // the one worker rests until m_restEnd
  std::chrono::steady_clock::time_point m_restEnd{};
  bool FisRun = false;
  bool m_stopping = false;
  // Bumped (under m_mu) by Wake(); a worker read it before asking RunDueIn
  // and ends its wait when it has moved.
  std::atomic<std::uint64_t> m_wakeGen{0};
  std::string m_threadName;  // under m_mu
  std::atomic<bool> m_dueFailed{false};  // RunDueIn threw (logged once)
  std::atomic<bool> m_runAgain{false};   // RunAgainAtOnce() since the last tick
  std::atomic<std::uint64_t> m_wakeUps{0};  // WakeUps()

  std::shared_ptr<TTaskPort> m_ThreadEvent;  // task port of the last worker started
  std::mutex m_stopMu;
  bool m_stopped = false;
  bool m_closed = false;  // under m_mu: the workers ended, posts are dropped
  bool m_abandoned = false;  // under m_stopMu; read after the stop
  int m_ended = 0;           // workers whose ThreadProc is done (under m_mu)
  std::vector<std::thread> m_threads;
};

// A task port: the tasks waiting for one worker thread. `owner` is the
// pool of that worker; it is woken while `mu` is held and the port is not
// closed, which is while the worker and its pool still live.
struct TTaskPort {
  std::mutex mu;
  std::deque<std::unique_ptr<TThreadPool::TTaskRec>> tasks;
  bool closed = false;
  TThreadPool* owner = nullptr;
};

// The worker to wake when work for its tick is handed over outside its
// queue. The owner sets it once the worker runs and clears it before the
// worker goes; Wake() may be called from any thread meanwhile.
class TWakeTarget {
 public:
  void Set(TThreadPool* pool) {
    std::lock_guard<std::mutex> g(m_mu);
    m_pool = pool;
  }
  void Wake() {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_pool) m_pool->Wake();
  }

 private:
  std::mutex m_mu;
  TThreadPool* m_pool = nullptr;
};

// The earliest of a worker's duties, for RunDueIn():
//   TRunDue due(now); due.At(tick); due.Every(last, period); return due.In();
// Every(last, period) is a duty that runs once more than `period` ms have
// passed since `last` (the "now - last > period" rule).
class TRunDue {
 public:
  explicit TRunDue(std::uint64_t now) : m_now(now) {}
  void Now() { m_due = m_now; }
  void At(std::uint64_t tick) {
    if (tick < m_due) m_due = tick;
  }
  void Every(std::uint64_t last, std::uint64_t period) { At(last + period + 1); }
  bool Any() const { return m_due != kNever; }
  // Milliseconds until the earliest duty, 0 when it is due, or
  // TThreadPool::kNoRunDue.
  std::int64_t In() const {
    if (m_due == kNever) return TThreadPool::kNoRunDue;
    return m_due > m_now ? static_cast<std::int64_t>(m_due - m_now) : 0;
  }

 private:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t m_now;
  std::uint64_t m_due = kNever;
};

}  // namespace quarn
