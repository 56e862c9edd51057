#pragma once
// The cross-server synchronised variables (`g_KuaFuSynVal`), keyed by `nIdx`.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/records/SharedRecords.h"

namespace quarn {

class TKuaFuSynValList {
 public:
  // Overwrites the entry with the same nIdx (false) or appends a copy (true).
  bool Add(const TKfSynVar& v);
  // A copy of the entry with that nIdx (the last, should there be several).
  // Entries are returned by value: the list may change right after.
  std::optional<TKfSynVar> Get(std::int32_t nIdx) const;
  std::size_t Count() const;

 private:
  mutable std::mutex m_mu;
  std::vector<TKfSynVar> m_list;
};

extern TKuaFuSynValList* g_KuaFuSynVal;  // unit lifetime (ProcessGlobals.h)

// On the process's list; false / nothing while the list does not exist.
bool AddKuaFuSynVal(const TKfSynVar& v);
std::optional<TKfSynVar> GetKuaFuSynVal(std::int32_t nIdx);

}  // namespace quarn
