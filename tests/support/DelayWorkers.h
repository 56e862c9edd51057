#pragma once
// Waiting for the delayed-message workers in tests. A worker counts an entry
// as pending only once it has taken it from its inbox; an entry posted for a
// later due time can sit in the inbox until the worker next runs (under load,
// long after the poster went on). So a test that waits for "nothing pending"
// first lets every worker take what was posted to it before.
#include <chrono>
#include <cstddef>
#include <future>
#include <thread>

#include "engine/DelayMsgThread.h"
#include "engine/MsgWorkers.h"

namespace quarn::test {

// The entries the delayed-message workers have taken and still hold.
inline int DelayWorkersPending() {
  int n = 0;
  for (std::size_t i = 0; i < kDelayMsgThreadCount; ++i)
    if (TDelayMsgThread* w = DelayMsgThreadAt(i)) n += w->Pending();
  return n;
}

// Every worker has taken all that was posted to it before the call (a task
// on a one-worker pool runs after every message posted before it), then the
// workers are woken and given up to waitMs to hand on what they hold. True
// when nothing is left.
inline bool SettleDelayWorkers(int waitMs = 30000) {
  for (std::size_t i = 0; i < kDelayMsgThreadCount; ++i) {
    TDelayMsgThread* w = DelayMsgThreadAt(i);
    if (w == nullptr) continue;
    std::promise<void> taken;
    w->Async([&taken] { taken.set_value(); });
    taken.get_future().wait();
    w->Wake();
  }
  for (int i = 0; i < waitMs && DelayWorkersPending() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return DelayWorkersPending() == 0;
}

}  // namespace quarn::test
