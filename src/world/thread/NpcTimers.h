#pragma once
// The script timers (g_TTimerArr): timer number -> timer. Script and Lua
// actions add and remove timers from any thread; the world thread numbered 0
// walks them every tick. Every access holds the table's lock.
#include <cstdint>
#include <mutex>

#include "foundation/FastDict.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

class TNpcTimerTable {
 public:
  // Adds or replaces the timer of t.btID.
  void Set(const TNpcTimer& t) {
    std::lock_guard<std::recursive_mutex> g(m_mu);
    m_Timers.AddOrSetValue(t.btID, t);
  }
  // Restarts timer `id` at `now` with a new period, or adds it with the
  // other fields empty; one step under the lock.
  void Restart(std::int32_t id, std::uint64_t now, std::uint32_t runTick) {
    std::lock_guard<std::recursive_mutex> g(m_mu);
    TNpcTimer cur;
    if (m_Timers.TryGetValue(id, cur)) {
      cur.nStartTime = now;
      cur.nRunTick = runTick;
      m_Timers.UpdateVal(id, cur);
      return;
    }
    TNpcTimer t;
    t.btID = id;
    t.nStartTime = now;
    t.nRunTick = runTick;
    m_Timers.AddOrSetValue(id, t);
  }
  bool Find(std::int32_t id, TNpcTimer& out) {
    std::lock_guard<std::recursive_mutex> g(m_mu);
    return m_Timers.TryGetValue(id, out);
  }
  void Remove(std::int32_t id) {
    std::lock_guard<std::recursive_mutex> g(m_mu);
    m_Timers.Remove(id);
  }
  int Count() {
    std::lock_guard<std::recursive_mutex> g(m_mu);
    return m_Timers.Count();
  }
  void Clear() {
    std::lock_guard<std::recursive_mutex> g(m_mu);
    m_Timers.Clear();
  }
  // Walks the timers from the last to the first under the lock; f may
  // change the timer it is given.
  template <class F>
  void Walk(F f) {
    std::lock_guard<std::recursive_mutex> g(m_mu);
    for (auto& d : m_Timers) f(d.Value);
  }

 private:
  std::recursive_mutex m_mu;
  TFastDict<std::int32_t, TNpcTimer> m_Timers;
};

TNpcTimerTable& NpcTimers();  // g_TTimerArr

}  // namespace quarn
