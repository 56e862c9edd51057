#include "engine/startup/DenySayList.h"

namespace quarn {

TDenySayMsgList* g_DenySayMsgList = nullptr;

void TDenySayMsgList::Add(const std::string& name, std::int64_t expiry) {
  std::lock_guard<std::mutex> lk(m_mu);
  for (auto& e : m_list)
    if (e.first == name) {
      e.second = expiry;
      return;
    }
  m_list.emplace_back(name, expiry);
}

bool TDenySayMsgList::Remove(const std::string& name) {
  std::lock_guard<std::mutex> lk(m_mu);
  for (std::size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i].first == name) {
      m_list[i] = std::move(m_list.back());  // the last entry fills the hole
      m_list.pop_back();
      return true;
    }
  return false;
}

bool TDenySayMsgList::Contains(const std::string& name) const {
  std::lock_guard<std::mutex> lk(m_mu);
  for (auto& e : m_list)
    if (e.first == name) return true;
  return false;
}

std::size_t TDenySayMsgList::Count() const {
  std::lock_guard<std::mutex> lk(m_mu);
  return m_list.size();
}

std::size_t TDenySayMsgList::SweepExpired(std::int64_t nowUnix) {
  std::lock_guard<std::mutex> lk(m_mu);
  std::size_t removed = 0;
  // Last to first, so that the entry moved into a hole was already looked at.
  for (std::size_t i = m_list.size(); i-- > 0;) {
    if (m_list[i].second != 0 && m_list[i].second < nowUnix) {
      m_list[i] = std::move(m_list.back());
      m_list.pop_back();
      ++removed;
    }
  }
  return removed;
}

}  // namespace quarn
