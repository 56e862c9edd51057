#include "engine/DelayMsgThread.h"

#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

TDelayMsgThread::TDelayMsgThread() : TThreadPool(1, 1) {}
TDelayMsgThread::~TDelayMsgThread() { Stop(); }

void TDelayMsgThread::OnMsg(std::uint32_t wParam1, std::uint64_t /*lParam2*/, void* pParam) {
  if (static_cast<std::int32_t>(wParam1) != TM_DELAYMSG || pParam == nullptr) return;
  auto* m = static_cast<TSendMessage*>(pParam);
  // A negative due time is due at once: keep it first. A run (its
  // messages due at the same tick) is held as one entry.
  m_MsgList.push({m->dwDeliveryTime < 0 ? -1 : m->dwDeliveryTime, m_Seq++, m});
  int n = 0;
  for (const TSendMessage* r = m; r != nullptr; r = r->pNextInRun) ++n;
  m_Pending.fetch_add(n, std::memory_order_relaxed);
  // Messages may keep arriving faster than the idle tick comes; looking at
  // the first entry costs nothing.
  DeliverDue(GetTickCount64());
}

void TDelayMsgThread::OnRun() { DeliverDue(GetTickCount64()); }

std::int64_t TDelayMsgThread::RunDueIn() {
  if (m_MsgList.empty()) return kNoRunDue;
  const TEntry& e = m_MsgList.top();
  if (e.due < 0) return 0;
  TRunDue due(GetTickCount64());
  due.At(static_cast<Tick>(e.due) + 1);  // due once the tick is past its due time
  return due.In();
}

void TDelayMsgThread::DeliverDue(Tick now) {
  while (!m_MsgList.empty()) {
    const TEntry e = m_MsgList.top();
    // Due when the tick is past the due time (a due time of now waits one
    // more millisecond).
    if (e.due >= 0 && static_cast<std::int64_t>(now) <= e.due) break;
    m_MsgList.pop();
    TSendMessage* m = e.msg;
    int n = 0;
    for (TSendMessage* r = m; r != nullptr; r = r->pNextInRun) {
      r->dwDeliveryTime = 0;
      ++n;
    }
    m_Pending.fetch_sub(n, std::memory_order_relaxed);
    IMsgObject* receiver = ValidMsgObject(m->SendObject);
    // Only the thread the receiver publishes as its own is asked here: its
    // map is looked at by that thread when the message arrives.
    TThreadPool* home = receiver ? receiver->MsgEnvirThread() : nullptr;
    if (home == nullptr) {
      FreeQueuedMessage(m);
      continue;
    }
    home->PostMsg(static_cast<std::uint32_t>(TM_DELAYMSG2),
                  static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(m->SendObject)), m);
  }
}

void DeliverDelayedMsg(TBaseObject* receiver, TSendMessage* msg) {
  if (msg == nullptr) return;
  IMsgObject* target = ValidMsgObject(receiver);
  // Its map is read only where it may be: on its own thread (which names
  // no thread when the receiver stands on no map).
  TThreadPool* home = target ? target->MsgEnvirThread() : nullptr;
  const bool own = home == nullptr || home == TThreadPool::CurrentPool();
  if (target == nullptr || (own && target->MsgEnvir() == nullptr)) {
    FreeQueuedMessage(msg);
    return;
  }
  target->MsgQueue().PutMessage(msg);
}

void TDelayMsgThread::OnDropped(std::uint32_t wParam1, std::uint64_t /*lParam2*/, void* pParam) {
  if (static_cast<std::int32_t>(wParam1) == TM_DELAYMSG && pParam != nullptr)
    FreeQueuedMessage(static_cast<TSendMessage*>(pParam));
}

void TDelayMsgThread::OnEnd() {
  while (!m_MsgList.empty()) {
    FreeQueuedMessage(m_MsgList.top().msg);
    m_MsgList.pop();
  }
  m_Pending.store(0);
}

}  // namespace quarn
