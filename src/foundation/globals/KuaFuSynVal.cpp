/*
 * Keeps the synchronised variables in one locked vector, and the free functions forward to the
 * process's list while its pointer is set.
 */
#include "foundation/globals/KuaFuSynVal.h"

namespace quarn {

TKuaFuSynValList* g_KuaFuSynVal = nullptr;

bool TKuaFuSynValList::Add(const TKfSynVar& v) {
  std::lock_guard<std::mutex> g(m_mu);
  // Searches from the back like Get, so both settle on the same entry.
  for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
    if (it->nIdx == v.nIdx) {
      *it = v;
      return false;
    }
  m_list.push_back(v);
  return true;
}

std::optional<TKfSynVar> TKuaFuSynValList::Get(std::int32_t nIdx) const {
  std::lock_guard<std::mutex> g(m_mu);
  for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
    if (it->nIdx == nIdx) return *it;
  return std::nullopt;
}

std::size_t TKuaFuSynValList::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_list.size();
}

// The pointer itself is read without a lock, so the list must outlive the calls.
bool AddKuaFuSynVal(const TKfSynVar& v) { return g_KuaFuSynVal ? g_KuaFuSynVal->Add(v) : false; }

std::optional<TKfSynVar> GetKuaFuSynVal(std::int32_t nIdx) {
  return g_KuaFuSynVal ? g_KuaFuSynVal->Get(nIdx) : std::nullopt;
}

}  // namespace quarn
