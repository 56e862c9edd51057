#pragma once
// The suit tables as the data loaders deliver them: the name-based table
// (cfg_suit: g_SuitList with the kit-name dictionary g_SuitItemList) and the
// tiered table (cfg_suitEX: g_SuitEXList). A load builds a whole
// TSuitTables aside and publishes it with SetSuitTables; readers pin the
// copy they use (GetSuitTables), so a reload never changes a table that a
// body is reading.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/records/ItemSideTables.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

struct TSuitTables {
  std::vector<suitrec::TSuit> g_SuitList;
  std::unordered_set<std::string> g_SuitItemList;  // every kit item name
  TSuitEXList g_SuitEXList;
  // Fills g_SuitItemList from the kits of g_SuitList.
  void IndexKitNames();
};

void SetSuitTables(std::shared_ptr<const TSuitTables> tables);
// The tables in use; an empty copy before the first load.
std::shared_ptr<const TSuitTables> GetSuitTables();
// A kit of g_SuitList names this definition (CheckCalSuit's name test).
bool IsSuitItemName(const std::string& name);

}  // namespace quarn
