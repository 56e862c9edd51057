#include "foundation/globals/StringLists.h"

#include <strings.h>

namespace quarn {

void TLockedStringList::Assign(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> g(m_mu);
  m_lines = std::move(lines);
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
bool TLockedStringList::ContainsNoCase(std::string_view text) const {
  std::lock_guard<std::mutex> g(m_mu);
  for (const std::string& l : m_lines)
    if (l.size() == text.size() && strncasecmp(l.data(), text.data(), l.size()) == 0) return true;
  return false;
}

bool TLockedStringList::FindLocked(const std::function<bool(const std::string&)>& fn) const {
  std::lock_guard<std::mutex> g(m_mu);
  for (const std::string& l : m_lines)
    if (fn(l)) return true;
  return false;
}

bool TKuaFuVal::AddVal(std::string_view sName, std::uint8_t btType) {
  auto lower = [](std::string_view v) {
    std::string o(v);
    for (char& c : o)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return o;
  };
  std::string key = lower(sName);
  std::lock_guard<std::mutex> g(m_Lock);
  for (const auto& n : m_Names)
    if (lower(n.first) == key) return false;
  m_Names.emplace_back(std::string(sName), btType);
  return true;
}

std::size_t TKuaFuVal::NameCount() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Names.size();
}

}  // namespace quarn
