#pragma once
// A table that a loader builds aside and publishes whole; a replaced table
// goes to the delayed release (30 s), so a reader on any thread keeps the
// copy it took for its step.
#include <memory>
#include <mutex>

namespace quarn {

// A table published whole. Get never returns null (an empty table first).
template <class T>
class TSideTable {
 public:
  std::shared_ptr<const T> Get() const {
    std::lock_guard<std::mutex> g(m_mu);
    return m_cur;
  }
  // Puts `next` in place; the replaced table goes to the delayed release.
  void Set(std::shared_ptr<const T> next);

 private:
  mutable std::mutex m_mu;
  std::shared_ptr<const T> m_cur = std::make_shared<const T>();
};
// Hands a replaced table to the delayed release (30 s).
void DelayReleaseSideTable(std::shared_ptr<const void> old);
template <class T>
void TSideTable<T>::Set(std::shared_ptr<const T> next) {
  if (!next) next = std::make_shared<const T>();
  std::shared_ptr<const T> old;
  {
    std::lock_guard<std::mutex> g(m_mu);
    old = std::move(m_cur);
    m_cur = std::move(next);
  }
  if (old) DelayReleaseSideTable(std::move(old));
}

}  // namespace quarn
