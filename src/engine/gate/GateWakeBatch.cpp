/*
 * Chains the open batches of a thread through m_outer, with a thread-local pointer to the
 * innermost, so the lists need no lock. Defer fills a list; the destructor wakes its slots or
 * passes recently woken ones outward through Hold. Batches must therefore end in reverse order, on
 * the thread that opened them.
 */
#include "engine/gate/GateWakeBatch.h"

#include <algorithm>

#include "engine/MsgWorkers.h"
#include "engine/gate/SocketThread.h"
#include "foundation/Clock.h"

namespace quarn {

namespace {
thread_local TGateWakeBatch* t_GateWakeBatch = nullptr;
}  // namespace

TGateWakeBatch::TGateWakeBatch() : m_outer(t_GateWakeBatch) { t_GateWakeBatch = this; }

TGateWakeBatch::~TGateWakeBatch() {
  t_GateWakeBatch = m_outer;
  WakeRefLeadAtBatchEnd(m_outer == nullptr);
  if (m_outer == nullptr) {
    for (const TPending& p : m_pending) p.slot->WakeDeferred();
    return;
  }
  if (m_pending.empty() && m_outer->m_pending.empty()) return;
  const std::int64_t now = GetTickNs();
  for (const TPending& p : m_pending) {
    // At 200000 ns spacing, a slot woken 150000 ns ago is held, one woken 250000 ns ago is woken
    // now.
    if (now - p.slot->LastWakeNs() < kGateWakeSpacingNs)
      m_outer->Hold(p.slot, p.heldSinceNs != 0 ? p.heldSinceNs : now);
    else
      p.slot->WakeDeferred();
  }
  m_outer->WakeHeldSince(now - kGateWakeSpacingNs);
}

TGateWakeBatch* TGateWakeBatch::Current() { return t_GateWakeBatch; }

void TGateWakeBatch::Defer(TSocketThread* slot) {
  if (std::none_of(m_pending.begin(), m_pending.end(), [slot](const TPending& p) { return p.slot == slot; }))
    m_pending.push_back({slot, 0});
}

void TGateWakeBatch::Hold(TSocketThread* slot, std::int64_t sinceNs) {
  for (TPending& p : m_pending)
    if (p.slot == slot) {
      if (p.heldSinceNs == 0 || sinceNs < p.heldSinceNs) p.heldSinceNs = sinceNs;
      return;
    }
  m_pending.push_back({slot, sinceNs});
}

void TGateWakeBatch::WakeHeldSince(std::int64_t cutoffNs) {
  std::erase_if(m_pending, [cutoffNs](const TPending& p) {
    // Entries with 0 were noted by this batch itself and stay until its own end.
    if (p.heldSinceNs == 0 || p.heldSinceNs > cutoffNs) return false;
    p.slot->WakeDeferred();
    return true;
  });
}

}  // namespace quarn
