#include "foundation/ThreadPool.h"

#include <cxxabi.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/ThreadName.h"

namespace quarn {
namespace {

thread_local TThreadPool* t_pool = nullptr;
thread_local std::shared_ptr<TTaskPort> t_port;

std::uint32_t OsThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

}  // namespace

TThreadPool::TThreadPool(std::uint32_t SleepTime, std::uint32_t ThreadNumber)
    : FThreadNumber(ThreadNumber), FSleepTime(SleepTime) {
  if (FThreadNumber == 0) {
    FThreadNumber = std::thread::hardware_concurrency();
    if (FThreadNumber == 0) FThreadNumber = 1;
  }
  m_threads.reserve(FThreadNumber);
  for (std::uint32_t i = 0; i < FThreadNumber; ++i) {
    auto port = std::make_shared<TTaskPort>();
    port->owner = this;
    m_ThreadEvent = port;
    NoteThreadStart();
    m_threads.emplace_back([this, port, i] {
      t_pool = this;
      t_port = port;
      ThreadProc(i);
      t_port.reset();
      t_pool = nullptr;
    });
  }
}

TThreadPool::~TThreadPool() { Stop(); }

TThreadPool* TThreadPool::CurrentPool() { return t_pool; }

void TThreadPool::StartRun() {
  {
    std::lock_guard<std::mutex> g(m_mu);
    FisRun = true;
  }
  m_cv.notify_all();
}

void TThreadPool::Stop() {
  std::lock_guard<std::mutex> sg(m_stopMu);
  if (m_stopped) return;
  if (t_pool == this) {
    OutErrorLog("TThreadPool.Stop called on its own worker thread; not joined");
    return;
  }
  {
    std::lock_guard<std::mutex> g(m_mu);
    for (std::uint32_t i = 0; i < FThreadNumber; ++i) m_queue.push_back(TMsg{0, 0, nullptr});
    FisRun = true;  // a pool never started still winds down
    m_stopping = true;
  }
  m_cv.notify_all();
  for (auto& t : m_threads)
    if (t.joinable()) t.join();
  m_stopped = true;
  DropLeftovers();
}

void TThreadPool::DropLeftovers() {
  std::vector<TMsg> left;
  {
    std::lock_guard<std::mutex> g(m_mu);
    m_closed = true;
    for (std::size_t i = m_head; i < m_queue.size(); ++i)
      if (m_queue[i].nIdent != 0 || m_queue[i].pParam != nullptr) left.push_back(m_queue[i]);
    m_queue.clear();
    m_head = 0;
  }
  for (const TMsg& m : left) {
    if (m.nIdent != 0) FMsgCount.fetch_sub(1, std::memory_order_relaxed);
    OnDropped(m.nIdent, m.lParam, m.pParam);
  }
}

bool TThreadPool::StopWithin(std::int64_t graceMs) {
  std::lock_guard<std::mutex> sg(m_stopMu);
  if (m_stopped) return !m_abandoned;
  if (t_pool == this) {
    OutErrorLog("TThreadPool.StopWithin called on its own worker thread; not joined");
    return false;
  }
  bool ended = false;
  {
    std::unique_lock<std::mutex> g(m_mu);
    for (std::uint32_t i = 0; i < FThreadNumber; ++i) m_queue.push_back(TMsg{0, 0, nullptr});
    FisRun = true;
    m_stopping = true;
    m_cv.notify_all();
    const auto started = static_cast<std::uint32_t>(m_threads.size());
    ended = m_cv.wait_for(g, std::chrono::milliseconds(graceMs),
                          [&] { return static_cast<std::uint32_t>(m_ended) >= started; });
  }
  for (auto& t : m_threads) {
    if (!t.joinable()) continue;
    if (ended)
      t.join();
    else
      t.detach();  // the worker keeps this object: it is never freed
  }
  m_abandoned = !ended;
  m_stopped = true;
  if (ended) DropLeftovers();
  return ended;
}

void TThreadPool::Wake() {
  {
    std::lock_guard<std::mutex> g(m_mu);
    m_wakeGen.fetch_add(1, std::memory_order_release);
    if (m_waiting == 0) return;
  }
  m_wakeUps.fetch_add(1, std::memory_order_relaxed);
  m_cv.notify_all();
}

void TThreadPool::SetThreadName(std::string name) {
  std::lock_guard<std::mutex> g(m_mu);
  m_threadName = std::move(name);
}

void TThreadPool::Post(TMsg msg, TPostWake rule, std::chrono::steady_clock::time_point wanted) {
  if (msg.nIdent != 0) {
    FMsgCount.fetch_add(1, std::memory_order_relaxed);
    msg.party = CurrentLogParty();
  }
  bool wake;
  bool dropped = false;
  {
    std::lock_guard<std::mutex> g(m_mu);
    dropped = m_closed;
    if (!dropped) {
      m_queue.push_back(std::move(msg));
      if (msg.nIdent != 0) m_postedMsgs.fetch_add(1);
    }
    // A single worker whose rest ends soon enough takes a message that
    // allows it when the rest ends; message 0 (a stop) always wakes.
    const bool restServes = FThreadNumber == 1 && msg.nIdent != 0;
    switch (rule) {
      case TPostWake::Always:
        wake = m_waiting > 0;
        break;
      case TPostWake::UnlessRestIsShort:
        wake = m_waiting > 0 && !(restServes && m_waitBounded);
        break;
      case TPostWake::UnlessRestEndsInTime:
        wake = m_waiting > 0 && !(restServes && m_restTimed && m_restEnd <= wanted);
        break;
      case TPostWake::Never:
        wake = m_waiting > 0 && msg.nIdent == 0;
        break;
    }
  }
  if (dropped) {
    if (msg.nIdent != 0) FMsgCount.fetch_sub(1, std::memory_order_relaxed);
    OnDropped(msg.nIdent, msg.lParam, msg.pParam);
    return;
  }
  if (wake) {
    m_wakeUps.fetch_add(1, std::memory_order_relaxed);
    m_cv.notify_one();
  }
}

void TThreadPool::PostMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  Post(TMsg{wParam1, lParam2, pParam}, TPostWake::Always);
}

void TThreadPool::PostMsgLazy(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  Post(TMsg{wParam1, lParam2, pParam}, TPostWake::UnlessRestIsShort);
}

void TThreadPool::PostMsgQuiet(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  Post(TMsg{wParam1, lParam2, pParam}, TPostWake::Never);
}

void TThreadPool::PostMsgDueAt(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam, std::int64_t dueTick) {
  // The ticks and the rests read the same clock (CLOCK_MONOTONIC, which is
  // what the steady clock reads on Linux); a message for the tick dueTick
  // is wanted once the tick is past it. Under a test's clock (injected)
  // real rests say nothing of due ticks: every resting worker is woken, as
  // is one for a message without a due tick.
  if (ClockInjected() || dueTick < 0) {
    Post(TMsg{wParam1, lParam2, pParam}, TPostWake::Always);
    return;
  }
  const auto wanted = std::chrono::steady_clock::time_point(std::chrono::milliseconds(dueTick + 1));
  Post(TMsg{wParam1, lParam2, pParam}, TPostWake::UnlessRestEndsInTime, wanted);
}

bool TThreadPool::MsgsWaiting() {
  std::lock_guard<std::mutex> g(m_mu);
  return m_head < m_queue.size();
}

int TThreadPool::RestingWorkers() {
  std::lock_guard<std::mutex> g(m_mu);
  return m_waiting;
}

void TThreadPool::Async(TTaskFunc ExecFunc, TTaskFunc SyncFunc) {
  if (SyncFunc && !t_port)
    throw std::runtime_error(StrFormat("当前线程不支持异步回调操作:%u", OsThreadId()));
  auto rec = std::make_unique<TTaskRec>();
  rec->ExecFunc = std::move(ExecFunc);
  rec->SyncFunc = std::move(SyncFunc);
  rec->FromThread = t_port;
  rec->party = CurrentLogParty();
  if (FThreadNumber == 1) rec->afterMsg = m_postedMsgs.load();
  std::lock_guard<std::mutex> g(m_ThreadEvent->mu);
  if (m_ThreadEvent->closed) return;
  m_ThreadEvent->tasks.push_back(std::move(rec));
  Wake();
}

std::string TThreadPool::ClassName() const {
  const char* raw = typeid(*this).name();
  int status = 0;
  char* dem = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string s = (status == 0 && dem) ? dem : raw;
  std::free(dem);
  return s;
}

void TThreadPool::ThreadProc(std::uint32_t index) {
  FThreadId.store(OsThreadId());
  std::string threadName;
  {
    std::unique_lock<std::mutex> lk(m_mu);
    m_cv.wait(lk, [this] { return FisRun; });
    threadName = m_threadName;
  }
  const std::string name = ClassName();
  if (threadName.empty()) threadName = name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
  if (FThreadNumber > 1) {
    const std::string suffix = "-" + std::to_string(index);
    threadName = threadName.substr(0, kThreadNameMax - std::min(kThreadNameMax, suffix.size())) + suffix;
  }
  SetCurrentThreadName(threadName);
  bool begun = false;
  try {
    OnBegin();
    begun = true;
  } catch (const std::exception& e) {
    OutErrorLog(name + "Error" + e.what());
  } catch (...) {
    OutErrorLog(name + "Error");
  }
  if (begun) {
    FActiveThreadCount.fetch_add(1);
    RunLoop();
    try {
      OnEnd();
    } catch (const std::exception& e) {
      OutErrorLog(name + "Error" + e.what());
    } catch (...) {
      OutErrorLog(name + "Error");
    }
    FActiveThreadCount.fetch_sub(1);
  }
  {
    std::lock_guard<std::mutex> g(t_port->mu);
    t_port->closed = true;
    t_port->tasks.clear();
  }
  std::lock_guard<std::mutex> g(m_mu);
  ++m_ended;
  m_cv.notify_all();
}

std::int64_t TThreadPool::AskRunDue() {
  try {
    return RunDueIn();
  } catch (const std::exception& e) {
    if (!m_dueFailed.exchange(true)) OutErrorLog(ClassName() + ".RunDueIn", e);
  } catch (...) {
    if (!m_dueFailed.exchange(true)) OutErrorLog(ClassName() + ".RunDueIn: unknown exception");
  }
  return 0;  // the classic tick
}

bool TThreadPool::TasksQueued() const {
  std::lock_guard<std::mutex> g(t_port->mu);
  return !t_port->tasks.empty();
}

void TThreadPool::RunLoop() {
  using Clock = std::chrono::steady_clock;
  const std::int64_t sleepMs = FSleepTime;
  const auto sleep = std::chrono::milliseconds(sleepMs);
  std::vector<TMsg> batch;
  // Start of the current quiet spell: the last message handled or the last
  // idle tick. A Wake() does not start a new one, so a stream of wakes can
  // never hold OnRun back.
  Clock::time_point idleSince = Clock::now();
  for (;;) {
    {
      std::unique_lock<std::mutex> lk(m_mu);
      if (m_head >= m_queue.size() && m_runAgain.exchange(false, std::memory_order_relaxed)) {
        // The last tick left work over: the next one follows without a rest.
        lk.unlock();
        RunIdleTick();
        idleSince = Clock::now();
        continue;
      }
      if (m_head >= m_queue.size()) {
        // Nothing queued: ask the worker how long it may rest. The wake
        // count is read first, so a Wake() after the answer ends the wait.
        const std::uint64_t gen = m_wakeGen.load(std::memory_order_acquire);
        lk.unlock();
        std::int64_t due = AskRunDue();
        if (due < 0 && TasksQueued()) due = 0;
        // Under a test's clock, real time says nothing about due ticks.
        if (due > sleepMs && ClockInjected()) due = 0;
        lk.lock();
        auto woken = [this, gen] {
          return m_head < m_queue.size() || m_wakeGen.load(std::memory_order_relaxed) != gen;
        };
        ++m_waiting;
        bool got;
        if (due < 0) {
          m_cv.wait(lk, woken);
          got = true;
        } else {
          const Clock::time_point deadline =
              std::max(idleSince + sleep, Clock::now() + std::chrono::milliseconds(due));
          // A rest that ends within the sleep time takes lazy posts with it;
          // one that ends in time for a message takes it (PostMsgDueAt).
          m_waitBounded = due <= sleepMs;
          m_restTimed = true;
          m_restEnd = deadline;
          got = m_cv.wait_until(lk, deadline, woken);
          m_waitBounded = false;
          m_restTimed = false;
        }
        --m_waiting;
        if (got && m_head >= m_queue.size()) continue;  // woken: ask again
        if (!got) {
          lk.unlock();
          RunIdleTick();
          idleSince = Clock::now();
          continue;
        }
      }
      if (FThreadNumber == 1) {
        // One reader: take everything queued in one go.
        if (m_head == 0) {
          batch.swap(m_queue);
        } else {
          batch.assign(m_queue.begin() + static_cast<std::ptrdiff_t>(m_head), m_queue.end());
          m_queue.clear();
        }
      } else {
        batch.push_back(m_queue[m_head++]);
        if (m_head == m_queue.size()) m_queue.clear();
      }
      if (m_queue.empty()) m_head = 0;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const TMsg& m = batch[i];
      if (m.nIdent == 0) {
        // Stop: whatever came after it goes back for the other workers (or
        // vanishes with the pool when this was the last one).
        if (i + 1 < batch.size()) {
          std::lock_guard<std::mutex> g(m_mu);
          m_queue.insert(m_queue.begin() + static_cast<std::ptrdiff_t>(m_head),
                         batch.begin() + static_cast<std::ptrdiff_t>(i + 1), batch.end());
        }
        if (FThreadNumber > 1) m_cv.notify_all();
        return;
      }
      {
        const TLogSourceScope party(m.party.get());
        try {
          OnMsg(m.nIdent, m.lParam, m.pParam);
        } catch (const std::exception& e) {
          OutErrorLogF("%s.OnMsg(%u)%s", ClassName().c_str(), m.nIdent, ExceptionSuffix(e).c_str());
        } catch (...) {
          OutErrorLogF("%s.OnMsg(%u): unknown exception", ClassName().c_str(), m.nIdent);
        }
      }
      FMsgCount.fetch_sub(1, std::memory_order_relaxed);
      m_handledMsgs.fetch_add(1);
    }
    batch.clear();
    idleSince = Clock::now();
  }
}

void TThreadPool::RunIdleTick() {
  try {
    OnRun();
  } catch (const std::exception& e) {
    OutErrorLog(ClassName() + ".OnRun", e);
  } catch (...) {
    OutErrorLog(ClassName() + ".OnRun: unknown exception");
  }
  RunIdleTasks();
}

void TThreadPool::RunIdleTasks() {
  std::size_t queued;
  {
    std::lock_guard<std::mutex> g(t_port->mu);
    queued = std::min(t_port->tasks.size(), kMaxTasksPerIdleTick);
  }
  if (queued == 0) return;
  // Tasks that the tasks post wait for the next tick.
  RunTaskBatch([this, queued] {
    for (std::size_t i = 0; i < queued && RunOneTask(); ++i) {
    }
  });
}

bool TThreadPool::RunOneTask() {
  std::unique_ptr<TTaskRec> rec;
  {
    std::lock_guard<std::mutex> g(t_port->mu);
    // A message posted before the front task and still queued goes first.
    if (t_port->tasks.empty() || t_port->tasks.front()->afterMsg > m_handledMsgs.load()) return false;
    rec = std::move(t_port->tasks.front());
    t_port->tasks.pop_front();
  }
  // The party's lines of the task, and of its callback where that runs.
  const std::shared_ptr<const TLogParty> forParty = rec->party;
  const TLogSourceScope party(forParty.get());
  try {
    if (rec->ExecFunc) rec->ExecFunc();
  } catch (const std::exception& e) {
    OutErrorLog(ClassName() + ".Task", e);
    return true;  // dropped: its SyncFunc does not run
  } catch (...) {
    OutErrorLog(ClassName() + ".Task: unknown exception");
    return true;
  }
  if (rec->SyncFunc && rec->FromThread) {
    auto port = rec->FromThread;
    rec->ExecFunc = std::move(rec->SyncFunc);
    rec->SyncFunc = nullptr;
    rec->FromThread.reset();
    rec->afterMsg = 0;  // no message of the asker's pool to wait for
    std::lock_guard<std::mutex> g(port->mu);
    if (!port->closed) {
      port->tasks.push_back(std::move(rec));
      port->owner->Wake();
    }
  }
  return true;
}

}  // namespace quarn
