/*
 * Keeps the suit tables in use behind one atomically swapped shared pointer, so IndexKitNames must
 * fill the name set before SetSuitTables publishes the table as const.
 */
#include "items/suit/SuitTables.h"

#include <atomic>

namespace quarn {

namespace {
std::shared_ptr<const TSuitTables>& SuitTablesSlot() {
  static std::shared_ptr<const TSuitTables> cur = std::make_shared<const TSuitTables>();
  return cur;
}
}  // namespace

void TSuitTables::IndexKitNames() {
  g_SuitItemList.clear();
  for (const suitrec::TSuit& s : g_SuitList)
    for (const std::string& n : s.itemsList) g_SuitItemList.insert(n);
}

void SetSuitTables(std::shared_ptr<const TSuitTables> tables) {
  // Null becomes an empty table, so readers need no null test.
  if (!tables) tables = std::make_shared<const TSuitTables>();
  std::atomic_store(&SuitTablesSlot(), std::move(tables));
}

std::shared_ptr<const TSuitTables> GetSuitTables() { return std::atomic_load(&SuitTablesSlot()); }

bool IsSuitItemName(const std::string& name) {
  std::shared_ptr<const TSuitTables> t = GetSuitTables();
  return t->g_SuitItemList.count(name) > 0;
}

}  // namespace quarn
