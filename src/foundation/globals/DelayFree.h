#pragma once
// Delayed release. Objects that other threads may still hold (replaced
// tables, dismissed pets, removed guild members...) leave the world first and
// are released here later: each entry waits its delay, then its release
// procedure runs on the main-loop thread. The stop sequence releases all.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quarn {

using TFreeProc = std::function<void(void* mObject)>;

// One delayed release.
struct TFreeObject {
  void* mObject = nullptr;
  std::uint64_t nTick = 0;  // due tick: queued tick + delay
  TFreeProc proc;           // the release procedure (as a rule it frees the object)
};

class TDelayFreeList {
 public:
  TDelayFreeList() = default;
  ~TDelayFreeList();  // releases whatever is still queued
  TDelayFreeList(const TDelayFreeList&) = delete;
  TDelayFreeList& operator=(const TDelayFreeList&) = delete;

  // Queues `mObject` for release by `proc` after `nTimes` seconds. Any thread.
  void Add(void* mObject, TFreeProc proc, int nTimes);
  // Releases the entries that are due (tick strictly earlier than now), or all
  // of them, the last queued first. The procedures run outside the list's lock
  // (a procedure may queue further objects). A procedure that throws is logged
  // and its entry dropped; the pass goes on. Returns the number released.
  std::size_t FreeDue(bool bAll);
  std::size_t Count() const;

 private:
  mutable std::mutex m_mu;
  std::vector<TFreeObject> m_list;
};

// The process's list (`g_DelayFreeObject`): created by the service start,
// released completely and freed by the stop sequence.
void CreateDelayFreeList();
void DestroyDelayFreeList();  // FreeDelayObject(true), then frees the list
TDelayFreeList* DelayFreeList();

// Queues a release on the process's list. With no list (before the service
// start or after the stop, when no other thread runs) the object is released
// at once.
void AddDelayFreeObject(void* mObject, TFreeProc proc, int nTimes);
std::size_t FreeDelayObject(bool bAll);

// Convenience: deletes the object when due.
template <class T>
void AddDelayFreeObject(std::unique_ptr<T> obj, int nTimes = 30) {
  T* raw = obj.release();
  AddDelayFreeObject(raw, [](void* p) { delete static_cast<T*>(p); }, nTimes);
}
// Convenience: drops this reference when due (a replaced shared table).
template <class T>
void AddDelayFreeObject(std::shared_ptr<T> obj, int nTimes = 30) {
  auto* holder = new std::shared_ptr<T>(std::move(obj));
  AddDelayFreeObject(holder, [](void* p) { delete static_cast<std::shared_ptr<T>*>(p); }, nTimes);
}

}  // namespace quarn
