#pragma once
// TDelayMsgThread: holds delayed messages (TMsgManage::SendDelayMsg) until
// they are due, then posts each to the world thread its receiver publishes
// as its own, as TM_DELAYMSG2 (lParam2 the receiver, pParam the entry);
// that thread appends it to the receiver's queue while the receiver stands
// on a map (DeliverDelayedMsg), and hands it on when the receiver has
// changed threads meanwhile. A run of messages (TDelayMsgRun) is held,
// posted and delivered as one entry.
//
// Entries wait in a heap ordered by due time (ties in the order posted), so
// a tick looks only at the entries that are due.
#include <atomic>
#include <cstdint>
#include <queue>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/ThreadPool.h"

namespace quarn {

struct TSendMessage;
class TBaseObject;

// TM_DELAYMSG2 on the world thread it was posted to: into the receiver's
// queue while it lives and, asked on its own thread, stands on a map (a
// receiver that has changed threads meanwhile gets it all the same: the
// queue takes messages from any thread). Takes ownership of msg.
void DeliverDelayedMsg(TBaseObject* receiver, TSendMessage* msg);

class TDelayMsgThread : public TThreadPool {
 public:
  TDelayMsgThread();
  ~TDelayMsgThread() override;

  int Pending() const { return m_Pending.load(std::memory_order_relaxed); }

 protected:
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;
  void OnRun() override;
  // Rests until the first entry is due.
  std::int64_t RunDueIn() override;
  void OnEnd() override;
  // A delayed message posted while the worker stops: freed here.
  void OnDropped(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;

 private:
  struct TEntry {
    std::int64_t due;
    std::uint64_t seq;
    TSendMessage* msg;
  };
  struct TLater {
    bool operator()(const TEntry& a, const TEntry& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  void DeliverDue(Tick now);
  std::priority_queue<TEntry, std::vector<TEntry>, TLater> m_MsgList;
  std::uint64_t m_Seq = 0;
  std::atomic<int> m_Pending{0};
};

}  // namespace quarn
