#include "engine/gate/GateWakeBatch.h"

#include <algorithm>

#include "engine/gate/SocketThread.h"

namespace quarn {

namespace {
thread_local TGateWakeBatch* t_GateWakeBatch = nullptr;
}  // namespace

TGateWakeBatch::TGateWakeBatch() : m_outer(t_GateWakeBatch) { t_GateWakeBatch = this; }

TGateWakeBatch::~TGateWakeBatch() {
  t_GateWakeBatch = m_outer;
  for (TSocketThread* slot : m_pending) slot->WakeDeferred();
}

TGateWakeBatch* TGateWakeBatch::Current() { return t_GateWakeBatch; }

void TGateWakeBatch::Defer(TSocketThread* slot) {
  if (std::find(m_pending.begin(), m_pending.end(), slot) == m_pending.end()) m_pending.push_back(slot);
}

}  // namespace quarn
