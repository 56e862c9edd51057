#pragma once
// A table that is built aside and published whole through an atomic
// pointer. Tables replaced stay alive until Free (the service stop), since
// readers on other threads may still hold them.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace quarn {

template <class T, class TSlot = T>
class TPublished {
 public:
  explicit TPublished(std::atomic<TSlot*>& slot) : m_slot(slot) {}
  void Publish(std::unique_ptr<T> table) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_slot.store(table.get(), std::memory_order_release);
    m_owned.push_back(std::move(table));
  }
  void Free() {
    std::lock_guard<std::mutex> lk(m_lock);
    m_slot.store(nullptr, std::memory_order_release);
    m_owned.clear();
  }

 private:
  std::atomic<TSlot*>& m_slot;
  std::mutex m_lock;
  std::vector<std::unique_ptr<T>> m_owned;
};

}  // namespace quarn
