#pragma once
// The flattened list of every registered key, in load order, and the keys
// of each save group in save order. Built once from the static key tables.
#include <string>
#include <vector>

#include "config/ConfigKey.h"

namespace quarn {

// One key of the files: a descriptor and, for arrays, the element.
struct TCfgKeyRef {
  const TCfgKey* desc;
  int i;  // 0 for single keys; the position within the descriptor's range
  std::string name;
  void* Field(TGameConfig& c) const { return desc->field(c, desc->IsArray() ? desc->elemFirst + i : 0); }
  const void* Field(const TGameConfig& c) const { return Field(const_cast<TGameConfig&>(c)); }
};

struct TCfgSaveRef {
  TCfgKeyRef ref;
  const TCfgSave* save;
};

// Save order of the red-point list within group nOther.
inline constexpr int kSaveOrderRedVar = 9000;

class TConfigRegistry {
 public:
  static const TConfigRegistry& Instance();

  const std::vector<TCfgKeyRef>& All() const { return m_all; }
  const std::vector<TCfgSaveRef>& Group(TConfigType g) const { return m_groups[g]; }
  const std::vector<TCfgFixupFn>& Fixups(TConfigType g) const { return m_fixups[g]; }
  // Problems found in the tables (duplicate keys, bad ranges); empty when sound.
  const std::vector<std::string>& Problems() const { return m_problems; }

  // Builds a registry from given tables (tests).
  explicit TConfigRegistry(const std::vector<TCfgKeyTable>& tables);

 private:
  std::vector<TCfgKeyRef> m_all;
  std::vector<TCfgSaveRef> m_groups[kConfigTypeCount];
  std::vector<TCfgFixupFn> m_fixups[kConfigTypeCount];
  std::vector<std::string> m_problems;
};

std::vector<TCfgKeyTable> ConfigKeyTables();

}  // namespace quarn
