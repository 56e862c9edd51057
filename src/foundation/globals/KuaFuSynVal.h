#pragma once
// The cross-server synchronised variables (`g_KuaFuSynVal`), keyed by `nIdx`.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarn {

// One synchronised variable (the fields of the 524-byte record).
struct TKfSynVarEntry {
  std::int32_t nServerId = 0;
  std::uint8_t nType = 0;
  std::string sKfVar;  // at most 255 bytes on the wire
  std::string sVar;    // at most 255 bytes on the wire
  std::int32_t nIdx = 0;
};

class TKuaFuSynValList {
 public:
  // Overwrites the entry with the same nIdx (false) or appends a copy (true).
  bool Add(const TKfSynVarEntry& v);
  // A copy of the entry with that nIdx (the last, should there be several).
  // Entries are returned by value: the list may change right after.
  std::optional<TKfSynVarEntry> Get(std::int32_t nIdx) const;
  std::size_t Count() const;

 private:
  mutable std::mutex m_mu;
  std::vector<TKfSynVarEntry> m_list;
};

extern TKuaFuSynValList* g_KuaFuSynVal;  // unit lifetime (ProcessGlobals.h)

// On the process's list; false / nothing while the list does not exist.
bool AddKuaFuSynVal(const TKfSynVarEntry& v);
std::optional<TKfSynVarEntry> GetKuaFuSynVal(std::int32_t nIdx);

}  // namespace quarn
