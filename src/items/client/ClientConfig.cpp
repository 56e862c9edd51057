#include "items/client/ClientConfig.h"

namespace quarn {

TClientConfigList g_ClientConfig;
TClientConfigList g_ClientConfigValue;

void TClientConfigList::SetValue(std::string_view name, std::string value) {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (auto& kv : m_items)
    if (kv.first == name) {
      kv.second = std::move(value);
      return;
    }
  m_items.emplace_back(std::string(name), std::move(value));
}

std::string TClientConfigList::GetValue(std::string_view name) const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (const auto& kv : m_items)
    if (kv.first == name) return kv.second;
  return {};
}

bool TClientConfigList::Has(std::string_view name) const {
  std::lock_guard<std::recursive_mutex> g(m_mu);
  for (const auto& kv : m_items)
    if (kv.first == name) return true;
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
