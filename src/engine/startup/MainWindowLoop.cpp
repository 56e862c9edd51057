#include "engine/startup/MainWindowLoop.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"

namespace quarn {

namespace {
// Longest wait of the loop when no timer is on (a safety net only).
constexpr std::uint64_t kNoTimerWaitMs = 60'000;
// Longest wait under a test's clock: the old polling pace.
constexpr std::uint64_t kInjectedClockWaitMs = 50;
}  // namespace

bool TMainWindowLoop::Post(TTask task) {
  {
    std::lock_guard<std::mutex> lk(m_mu);
    if (m_quit) return false;
    m_tasks.push_back(std::move(task));
  }
  m_cv.notify_one();
  return true;
}

void TMainWindowLoop::SetTimer(const std::string& name, std::uint64_t intervalMs, TTask fn) {
  {
    std::lock_guard<std::mutex> lk(m_mu);
    TTimer& t = m_timers[name];
    t.interval = intervalMs;
    t.fn = std::move(fn);
    t.due = GetTickCount64() + intervalMs;
  }
  m_cv.notify_one();
}

void TMainWindowLoop::Enable(const std::string& name, bool on) {
  {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_timers.find(name);
    if (it == m_timers.end()) return;
    if (on && !it->second.enabled) it->second.due = GetTickCount64() + it->second.interval;
    it->second.enabled = on;
  }
  m_cv.notify_one();
}

bool TMainWindowLoop::Enabled(const std::string& name) const {
  std::lock_guard<std::mutex> lk(m_mu);
  auto it = m_timers.find(name);
  return it != m_timers.end() && it->second.enabled;
}

void TMainWindowLoop::Quit(int code) {
  {
    std::lock_guard<std::mutex> lk(m_mu);
    m_quit = true;
    m_code = code;
  }
  m_cv.notify_one();
}

int TMainWindowLoop::Run() {
  std::unique_lock<std::mutex> lk(m_mu);
  while (!m_quit) {
    TTask next;
    if (!m_tasks.empty()) {
      next = std::move(m_tasks.front());
      m_tasks.pop_front();
    } else {
      std::uint64_t now = GetTickCount64();
      // Rest until the next timer is due; posts, quits and timer changes
      // wake the loop (with no timer on it still looks once a minute).
      std::uint64_t wait = kNoTimerWaitMs;
      for (auto& [name, t] : m_timers) {
        if (!t.enabled) continue;
        if (now >= t.due) {
          t.due = now + t.interval;
          next = t.fn;
          break;
        }
        wait = std::min<std::uint64_t>(wait, t.due - now);
      }
      // Under a test's clock real time says nothing about due timers.
      if (ClockInjected()) wait = std::min<std::uint64_t>(wait, kInjectedClockWaitMs);
      if (!next) {
        m_cv.wait_for(lk, std::chrono::milliseconds(wait));
        continue;
      }
    }
    lk.unlock();
    try {
      next();
    } catch (const std::exception& e) {
      // The application's handler of exceptions that reach the loop.
      if (!g_boExitServer.load()) OutErrorLog("ProgramException", e);
    }
    lk.lock();
  }
  // Nothing runs them any more: whoever waits on one (a console request)
  // is told at once instead of at its deadline.
  std::deque<TTask> dropped;
  dropped.swap(m_tasks);
  const int code = m_code;
  lk.unlock();
  dropped.clear();
  return code;
}

}  // namespace quarn
