#pragma once
// TMsgThread: an area-refresh worker. Turns each area message into one
// GM_SENDREFMSG frame per gate that carries the viewers' sockets, or lets
// each viewer build its own answer for the per-viewer kinds.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "foundation/ThreadPool.h"

namespace quarn {

struct TRefMsg;

class TMsgThread : public TThreadPool {
 public:
  // lead: this worker wakes the others given records without a wake-up
  // (MsgWorkers.h); one of the workers is the lead.
  explicit TMsgThread(bool lead = false);
  ~TMsgThread() override;

  // Records waiting in the work queue (for the status line).
  int Pending() const { return m_Pending.load(std::memory_order_relaxed); }

  // Sends one record now (the worker's step, usable by tests and bench).
  static void SendRefRecord(const TRefMsg& rec);

 protected:
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;
  void OnRun() override;
  // Rests until an area message is queued or a wake comes; the lead at
  // most kRefLeadLookMs, and no longer than the sleep time while it has
  // workers to wake (MsgThread.cpp).
  std::int64_t RunDueIn() override;
  void OnEnd() override;

 private:
  void WorkOff();
  std::deque<TRefMsg*> m_Refmsglist;
  std::deque<TRefMsg*> m_MsgList;
  std::deque<TRefMsg*> m_NoSenderRefmsglist;
  std::atomic<int> m_Pending{0};
  const bool m_lead;
  std::uint64_t m_FirstQueued = 0;  // tick at which the oldest waiting record came
  std::uint64_t m_LastRound = 0;  // the lead: tick of its last round that found workers with work (0: none)
};

}  // namespace quarn
