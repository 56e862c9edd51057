#pragma once
// TMsgThread: an area-refresh worker. Turns each area message into one
// GM_SENDREFMSG frame per gate that carries the viewers' sockets, or lets
// each viewer build its own answer for the per-viewer kinds.
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>

#include "foundation/ThreadPool.h"

namespace quarn {

struct TRefMsg;

class TMsgThread : public TThreadPool {
 public:
  TMsgThread();
  ~TMsgThread() override;

  // Records waiting in the work queue (for the status line).
  int Pending() const { return m_Pending.load(std::memory_order_relaxed); }

  // Sends one record now (the worker's step, usable by tests and bench).
  static void SendRefRecord(const TRefMsg& rec);

 protected:
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;
  void OnRun() override;
  // Rests until an area message is queued; for a while after one came, no
  // longer than the sleep time (MsgThread.cpp).
  std::int64_t RunDueIn() override;
  void OnEnd() override;

 private:
  void WorkOff();
  std::deque<TRefMsg*> m_Refmsglist;
  std::deque<TRefMsg*> m_MsgList;
  std::deque<TRefMsg*> m_NoSenderRefmsglist;
  std::atomic<int> m_Pending{0};
  std::uint64_t m_FirstQueued = 0;  // tick at which the oldest waiting record came
  std::uint64_t m_LastCame = 0;     // tick at which the last area record came (0: none yet)
  // Ticks between the last two area records (none: the largest value).
  std::uint64_t m_LastGap = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace quarn
