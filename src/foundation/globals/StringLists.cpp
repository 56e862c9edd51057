/*
 * Guards one vector of lines with one mutex that each method holds for its whole body; Lines hands
 * out a copy, while Edit and FindLocked run the caller's function inside the lock.
 */
#include "foundation/globals/StringLists.h"

#include <strings.h>

namespace quarn {

void TLockedStringList::Assign(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> g(m_mu);
  m_lines = std::move(lines);
}
void TLockedStringList::Edit(const std::function<void(std::vector<std::string>&)>& fn) {
  std::lock_guard<std::mutex> g(m_mu);
  // The mutex is not recursive, so fn must not call back into this same list.
  fn(m_lines);
}
std::vector<std::string> TLockedStringList::Lines() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_lines;
}
void TLockedStringList::Add(std::string line) {
  std::lock_guard<std::mutex> g(m_mu);
  m_lines.push_back(std::move(line));
}
void TLockedStringList::Clear() {
  std::lock_guard<std::mutex> g(m_mu);
  m_lines.clear();
}
std::size_t TLockedStringList::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_lines.size();
}

bool TLockedStringList::FindLocked(const std::function<bool(const std::string&)>& fn) const {
  std::lock_guard<std::mutex> g(m_mu);
  for (const std::string& l : m_lines)
    if (fn(l)) return true;
  return false;
}

}  // namespace quarn
