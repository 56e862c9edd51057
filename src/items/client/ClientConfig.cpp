/*
 * Keeps named texts in a list in which names match without regard to ASCII letter case. SetValue,
 * GetValue and Has search it from the front under the object's own mutex, and Names gives the
 * names in stored order. Because that mutex is recursive, a caller can hold a list through Guard
 * and still call its methods.
 */
#include "items/client/ClientConfig.h"

namespace quarn {

namespace {
// Table labels compare without regard to ASCII letter case.
bool SameLabel(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

TClientConfigList g_ClientConfig;
TClientConfigList g_ClientConfigValue;

// A replaced entry keeps its place and its first spelling: setting "Ver" and then "VER" leaves one
// entry named "Ver".
void TClientConfigList::SetValue(std::string_view name, std::string value) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (auto& kv : m_items)
    if (SameLabel(kv.first, name)) {
      kv.second = std::move(value);
      return;
    }
  m_items.emplace_back(std::string(name), std::move(value));
}

std::string TClientConfigList::GetValue(std::string_view name) const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (const auto& kv : m_items)
    if (SameLabel(kv.first, name)) return kv.second;
  return {};
}

bool TClientConfigList::Has(std::string_view name) const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (const auto& kv : m_items)
    if (SameLabel(kv.first, name)) return true;
  return false;
}

std::vector<std::string> TClientConfigList::Names() const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  std::vector<std::string> out;
  for (const auto& kv : m_items) out.push_back(kv.first);
  return out;
}

void TClientConfigList::Clear() {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  m_items.clear();
}

}  // namespace quarn
