#include "engine/MsgWorkers.h"

#include <array>
#include <memory>
#include <shared_mutex>

#include "engine/DelayMsgThread.h"
#include "engine/MsgManage.h"
#include "engine/MsgThread.h"
#include "engine/RefMsg.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

struct TWorkers {
  std::shared_mutex mu;
  std::array<std::unique_ptr<TMsgThread>, kMsgThreadCount> ref;
  std::array<std::unique_ptr<TDelayMsgThread>, kDelayMsgThreadCount> delay;
  bool running = false;
};
TWorkers& W() {
  static TWorkers w;
  return w;
}

}  // namespace

void StartMsgWorkers() {
  std::unique_lock<std::shared_mutex> g(W().mu);
  if (W().running) return;
  for (std::size_t i = 0; i < W().ref.size(); ++i) {
    auto& t = W().ref[i];
    t = std::make_unique<TMsgThread>();
    t->SetThreadName("refresh-" + std::to_string(i));
    t->StartRun();
  }
  for (std::size_t i = 0; i < W().delay.size(); ++i) {
    auto& t = W().delay[i];
    t = std::make_unique<TDelayMsgThread>();
    t->SetThreadName("delay-" + std::to_string(i));
    t->StartRun();
  }
  W().running = true;
}

void StopMsgWorkers() {
  std::array<std::unique_ptr<TMsgThread>, kMsgThreadCount> ref;
  std::array<std::unique_ptr<TDelayMsgThread>, kDelayMsgThreadCount> delay;
  {
    std::unique_lock<std::shared_mutex> g(W().mu);
    if (!W().running) return;
    ref.swap(W().ref);
    delay.swap(W().delay);
    W().running = false;
  }
  for (auto& t : ref) t->Stop();
  for (auto& t : delay) t->Stop();
}

TMsgThread* MsgThreadAt(std::size_t idx) {
  std::shared_lock<std::shared_mutex> g(W().mu);
  return W().ref[idx % kMsgThreadCount].get();
}

TDelayMsgThread* DelayMsgThreadAt(std::size_t idx) {
  std::shared_lock<std::shared_mutex> g(W().mu);
  return W().delay[idx % kDelayMsgThreadCount].get();
}

void PostRefMsg(std::size_t refIndex, std::uint64_t lParam2, TRefMsg* rec) {
  std::shared_lock<std::shared_mutex> g(W().mu);
  TMsgThread* t = W().ref[refIndex % kMsgThreadCount].get();
  if (t == nullptr) {
    delete rec;
    return;
  }
  // Area records wait for the worker's idle tick anyway: a worker about to
  // have it takes them then, without a wake-up per record.
  if (lParam2 == 1)
    t->PostMsgLazy(static_cast<std::uint32_t>(TM_SENDSOCK), lParam2, rec);
  else
    t->PostMsg(static_cast<std::uint32_t>(TM_SENDSOCK), lParam2, rec);
}

void PostDelayMsg(std::size_t delayIndex, TSendMessage* entry) {
  std::shared_lock<std::shared_mutex> g(W().mu);
  TDelayMsgThread* t = W().delay[delayIndex % kDelayMsgThreadCount].get();
  if (t == nullptr) {
    FreeQueuedMessage(entry);
    return;
  }
  // A worker resting until an earlier due time takes the entry then: no
  // wake-up (a system call) per delayed message, many of which a spell
  // queues at once.
  if (entry->dwDeliveryTime >= 0)
    t->PostMsgDueAt(static_cast<std::uint32_t>(TM_DELAYMSG), 0, entry, entry->dwDeliveryTime);
  else
    t->PostMsg(static_cast<std::uint32_t>(TM_DELAYMSG), 0, entry);
}

}  // namespace quarn
