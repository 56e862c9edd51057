/*
 * Holds the process's one set of side tables, built on first use, searches boxes linearly and
 * passes replaced tables on for delayed freeing.
 */
#include "foundation/records/ItemSideTables.h"

#include "foundation/globals/DelayFree.h"

namespace quarn {

void DelayReleaseSideTable(std::shared_ptr<const void> old) { AddDelayFreeObject(std::move(old)); }

const TBoxConfig* FindBoxConfig(const TBoxList& list, const std::string& sBoxNum) {
  for (const auto& [key, box] : list)
    if (key == sBoxNum) return &box;
  return nullptr;
}

TItemSideTables& ItemSideTables() {
  static TItemSideTables t;
  return t;
}

}  // namespace quarn
