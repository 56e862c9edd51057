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
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarn {

class TThreadPool {
 public:
  using TTaskFunc = std::function<void()>;

  TThreadPool(std::uint32_t SleepTime, std::uint32_t ThreadNumber);
  virtual ~TThreadPool();
  TThreadPool(const TThreadPool&) = delete;
  TThreadPool& operator=(const TThreadPool&) = delete;

  // Lets the workers take messages. Call once the object is fully built.
  virtual void StartRun();
  // Posts one stop message per worker behind everything queued, waits until
  // the workers have handled it all and ended. Idempotent.
  void Stop();

  // Queues a message; callable from any thread, never waits on the worker.
  // The pool never reads or frees what pParam points to.
  void PostMsg(std::uint32_t wParam1, std::uint64_t lParam2 = 0, void* pParam = nullptr);

  // Runs ExecFunc on this pool's worker at an idle tick, then SyncFunc back
  // on the worker that asked. A thread that is no pool worker may not ask
  // for a SyncFunc (std::runtime_error, nothing queued).
  void Async(TTaskFunc ExecFunc, TTaskFunc SyncFunc = nullptr);

  int MsgCount() const { return FMsgCount.load(std::memory_order_relaxed); }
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
  virtual void OnMsgExcept() {}
  virtual void OnRunExcept() {}
  virtual void OnTaskExcept() {}
  virtual void OnBegin() {}
  virtual void OnEnd() {}
  virtual void OnRun() {}
  virtual void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
    (void)wParam1, (void)lParam2, (void)pParam;
  }

  std::atomic<std::int64_t> FRunTime{0};

 public:
  struct TMsg {
    std::uint32_t nIdent;
    std::uint64_t lParam;
    void* pParam;
  };
  struct TTaskRec {
    TTaskFunc ExecFunc;
    TTaskFunc SyncFunc;
    std::shared_ptr<struct TTaskPort> FromThread;
  };

 private:
  void ThreadProc();
  void RunLoop();
  bool RunOneTask();
  std::string ClassName() const;

  std::uint32_t FThreadNumber;
  std::uint32_t FSleepTime;
  std::atomic<int> FActiveThreadCount{0};
  std::atomic<int> FMsgCount{0};
  std::atomic<std::uint32_t> FThreadId{0};

  // The message port: a FIFO shared by the workers.
  std::mutex m_mu;
  std::condition_variable m_cv;
  std::vector<TMsg> m_queue;
  std::size_t m_head = 0;  // first unread entry of m_queue
  int m_waiting = 0;       // workers blocked on m_cv
  bool FisRun = false;
  bool m_stopping = false;

  std::shared_ptr<TTaskPort> m_ThreadEvent;  // task port of the last worker started
  std::mutex m_stopMu;
  bool m_stopped = false;
  std::vector<std::thread> m_threads;
};

// A task port: the tasks waiting for one worker thread.
struct TTaskPort {
  std::mutex mu;
  std::vector<std::unique_ptr<TThreadPool::TTaskRec>> tasks;
  bool closed = false;
};

}  // namespace quarn
