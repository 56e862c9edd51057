/*
 * Keeps the chat bans in one vector searched from the front, with each method holding the same
 * mutex for its whole run, so chat commands and the main loop's sweep may overlap.
 */
#include "engine/startup/DenySayList.h"

namespace quarn {

TDenySayMsgList* g_DenySayMsgList = nullptr;

void TDenySayMsgList::Add(const std::string& name, std::int64_t expiry) {
  std::lock_guard<std::mutex> lk(m_mu);
  for (auto& e : m_list)
    if (e.first == name) {
      // A second ban for a name replaces its expiry in place, so a name has at most one entry and
      // keeps its position.
      e.second = expiry;
      return;
    }
  m_list.emplace_back(name, expiry);
}

bool TDenySayMsgList::Remove(const std::string& name) {
  std::lock_guard<std::mutex> lk(m_mu);
  for (std::size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i].first == name) {
      m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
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

std::vector<std::pair<std::string, std::int64_t>> TDenySayMsgList::Entries() const {
  std::lock_guard<std::mutex> lk(m_mu);
  return m_list;
}

std::size_t TDenySayMsgList::SweepExpired(std::int64_t nowUnix) {
  std::lock_guard<std::mutex> lk(m_mu);
  const std::size_t before = m_list.size();
  // With nowUnix 1000 an expiry of 999 goes, while 1000 and 0 stay.
  std::erase_if(m_list, [nowUnix](const auto& e) { return e.second != 0 && e.second < nowUnix; });
  return before - m_list.size();
}

}  // namespace quarn
