#include "engine/MsgWorkers.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/DelayMsgThread.h"
#include "engine/MsgManage.h"
#include "engine/MsgThread.h"
#include "engine/RefMsg.h"
#include "engine/gate/GateWakeBatch.h"
#include "foundation/Clock.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

// Every area message and delayed message of every world thread is posted
// here: a post takes no lock. It counts itself in, and posts only while
// the workers are open; a stop closes them and waits until the posts
// already in have left before it stops and frees the workers.
struct TWorkers {
  std::mutex mu;  // start and stop
  std::atomic<bool> open{false};
  std::atomic<int> posting{0};
  std::array<std::atomic<TMsgThread*>, kMsgThreadCount> ref{};
  std::array<std::atomic<TDelayMsgThread*>, kDelayMsgThreadCount> delay{};
  // The lead rests no longer than its sleep time: it makes its next round
  // by then without a wake.
  std::atomic<bool> leadLingers{false};
  std::atomic<std::uint64_t> leadRounds{0};  // RefLeadRounds()
  std::array<std::unique_ptr<TMsgThread>, kMsgThreadCount> ownRef;
  std::array<std::unique_ptr<TDelayMsgThread>, kDelayMsgThreadCount> ownDelay;
};
TWorkers& W() {
  static TWorkers w;
  return w;
}
// This thread posted records without a wake-up since it last woke the
// lead, and when that was.
thread_local bool t_leadOwed = false;
thread_local std::int64_t t_leadWokenNs = 0;

// A post in progress: the workers it saw open stay alive until it ends.
class TPostGate {
 public:
  TPostGate() : m_open(Enter()) {}
  ~TPostGate() { W().posting.fetch_sub(1, std::memory_order_release); }
  TPostGate(const TPostGate&) = delete;
  TPostGate& operator=(const TPostGate&) = delete;
  bool Open() const { return m_open; }

 private:
  static bool Enter() {
    // Counted in before the look at the flag; the stop clears the flag
    // before it looks at the count (both in one total order): either the
    // post sees the workers closed, or the stop waits for the post.
    W().posting.fetch_add(1, std::memory_order_seq_cst);
    return W().open.load(std::memory_order_seq_cst);
  }
  bool m_open;
};

}  // namespace

void StartMsgWorkers() {
  std::lock_guard<std::mutex> g(W().mu);
  if (W().open.load()) return;
  for (std::size_t i = 0; i < W().ownRef.size(); ++i) {
    auto& t = W().ownRef[i];
    t = std::make_unique<TMsgThread>(i == 0);
    t->SetThreadName("refresh-" + std::to_string(i));
    t->StartRun();
    W().ref[i].store(t.get(), std::memory_order_release);
  }
  for (std::size_t i = 0; i < W().ownDelay.size(); ++i) {
    auto& t = W().ownDelay[i];
    t = std::make_unique<TDelayMsgThread>();
    t->SetThreadName("delay-" + std::to_string(i));
    t->StartRun();
    W().delay[i].store(t.get(), std::memory_order_release);
  }
  W().leadLingers.store(false);
  W().open.store(true, std::memory_order_seq_cst);
}

void StopMsgWorkers() {
  std::array<std::unique_ptr<TMsgThread>, kMsgThreadCount> ref;
  std::array<std::unique_ptr<TDelayMsgThread>, kDelayMsgThreadCount> delay;
  {
    std::lock_guard<std::mutex> g(W().mu);
    if (!W().open.load()) return;
    W().open.store(false, std::memory_order_seq_cst);
    // The posts that saw the workers open finish their post (a queue
    // append, never a wait on the worker).
    while (W().posting.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    for (auto& p : W().ref) p.store(nullptr, std::memory_order_relaxed);
    for (auto& p : W().delay) p.store(nullptr, std::memory_order_relaxed);
    ref.swap(W().ownRef);
    delay.swap(W().ownDelay);
  }
  for (auto& t : ref) t->Stop();
  for (auto& t : delay) t->Stop();
}

TMsgThread* MsgThreadAt(std::size_t idx) { return W().ref[idx % kMsgThreadCount].load(std::memory_order_acquire); }

TDelayMsgThread* DelayMsgThreadAt(std::size_t idx) {
  return W().delay[idx % kDelayMsgThreadCount].load(std::memory_order_acquire);
}

void PostRefMsg(std::size_t refIndex, std::uint64_t lParam2, TRefMsg* rec) {
  const TPostGate gate;
  TMsgThread* t = gate.Open() ? W().ref[refIndex % kMsgThreadCount].load(std::memory_order_acquire) : nullptr;
  if (t == nullptr) {
    delete rec;
    return;
  }
  if (lParam2 != 1) {
    t->PostMsg(static_cast<std::uint32_t>(TM_SENDSOCK), lParam2, rec);
    return;
  }
  if (TGateWakeBatch::Current() != nullptr) {
    t->PostMsgQuiet(static_cast<std::uint32_t>(TM_SENDSOCK), lParam2, rec);
    t_leadOwed = true;
    return;
  }
  // Area records wait for the worker's idle tick anyway: a worker about to
  // have it takes them then, without a wake-up per record.
  t->PostMsgLazy(static_cast<std::uint32_t>(TM_SENDSOCK), lParam2, rec);
}

void WakeRefLeadAtBatchEnd(bool outermost) {
  if (!t_leadOwed) return;
  const std::int64_t now = GetTickNs();
  if (!outermost && now - t_leadWokenNs < kRefLeadWakeSpacingNs) return;
  t_leadOwed = false;
  t_leadWokenNs = now;
  // A lead in a short rest makes its round by then. One about to rest
  // longer clears the flag and then reads the queues under their locks;
  // this thread's posts took those locks before it reads the flag: either
  // it sees the flag cleared and wakes the lead, or the lead sees the posts.
  if (W().leadLingers.load(std::memory_order_seq_cst)) return;
  const TPostGate gate;
  if (!gate.Open()) return;  // stopping: the workers take what they were given
  if (TMsgThread* lead = W().ref[0].load(std::memory_order_acquire)) lead->Wake();
}

bool WakeRefWorkersWithWork(bool sure) {
  const TPostGate gate;
  if (!gate.Open()) return false;  // stopping: the workers take what they were given
  std::array<TMsgThread*, kMsgThreadCount> with{};
  std::size_t n = 0;
  for (std::size_t i = 1; i < kMsgThreadCount; ++i) {  // the lead itself is up
    TMsgThread* t = W().ref[i].load(std::memory_order_acquire);
    if (t != nullptr && (sure ? t->MsgsWaiting() : t->MsgCount() > 0)) with[n++] = t;
  }
  if (n == 0) return false;
  W().leadRounds.fetch_add(1, std::memory_order_seq_cst);  // counted before its wakes
  for (std::size_t i = 0; i < n; ++i) with[i]->Wake();
  return true;
}

void SetRefLeadLingers(bool lingers) { W().leadLingers.store(lingers, std::memory_order_seq_cst); }

std::uint64_t RefLeadRounds() { return W().leadRounds.load(std::memory_order_relaxed); }

void PostDelayMsg(std::size_t delayIndex, TSendMessage* entry) {
  const TPostGate gate;
  TDelayMsgThread* t =
      gate.Open() ? W().delay[delayIndex % kDelayMsgThreadCount].load(std::memory_order_acquire) : nullptr;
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
