#pragma once
// The main thread's message loop, in place of a window's: tasks posted from
// any thread and a few named timers, all run on the thread that calls Run.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace quarn {

class TMainWindowLoop {
 public:
  using TTask = std::function<void()>;

  // Queues a task for the main thread; any thread. False once the loop
  // quit: the task is dropped (it would never run).
  bool Post(TTask task);
  // Arms (or re-arms) a timer: `fn` runs every `intervalMs` while enabled.
  // Main thread only (or before Run).
  void SetTimer(const std::string& name, std::uint64_t intervalMs, TTask fn);
  void Enable(const std::string& name, bool on);
  bool Enabled(const std::string& name) const;
  // Runs until Quit; returns the exit code given to Quit. Tasks still
  // queued then are dropped (their captures freed on this thread).
  int Run();
  void Quit(int code = 0);  // any thread

 private:
  struct TTimer {
    std::uint64_t interval = 0;
    std::uint64_t due = 0;
    bool enabled = false;
    TTask fn;
  };
  mutable std::mutex m_mu;
  std::condition_variable m_cv;
  std::deque<TTask> m_tasks;
  std::map<std::string, TTimer> m_timers;
  bool m_quit = false;
  int m_code = 0;
};

}  // namespace quarn
