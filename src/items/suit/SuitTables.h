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

#include "foundation/records/SharedRecords.h"

namespace quarn {

namespace suitrec {
// One row of the name-based table (the shared record named TSuit; the
// body's suit calculator is quarn::TSuit).
struct TSuit {
  std::int32_t Idx = 0;                 // suit id
  std::int32_t Number = 0;              // pieces needed
  std::vector<std::string> itemsList;   // the kit: definition names
  std::vector<TAddAbilInfo> Attribute;  // flat bonuses
  std::vector<TAddAbilInfo> Percent;    // percentage bonuses
  std::vector<std::int32_t> Special;    // special power numbers
  std::string Prompt;
};
}  // namespace suitrec

// One row of the tiered table.
struct TSuitinfo {
  std::string sSuitName;
  std::int32_t nSuitID = 0;  // type * 1000 + tier
  std::uint8_t btSuitType = 0;
  std::int32_t nSuitNum = 0;  // pieces needed
  std::int32_t nSuitLv = 0;
  std::array<bool, 151> arrEquip{};  // one flag per slot
  std::vector<TAddAbilInfo> AttList;
  std::vector<TAddAbilInfo> AttPencentList;
  std::vector<std::int32_t> Special;
  std::string sCost;
  bool bDistinct = false;  // a definition counts once
  std::string Prompt;
};

struct TSuitTables {
  std::vector<suitrec::TSuit> g_SuitList;
  std::unordered_set<std::string> g_SuitItemList;  // every kit item name
  std::vector<TSuitinfo> g_SuitEXList;
  // Fills g_SuitItemList from the kits of g_SuitList.
  void IndexKitNames();
};

void SetSuitTables(std::shared_ptr<const TSuitTables> tables);
// The tables in use; an empty copy before the first load.
std::shared_ptr<const TSuitTables> GetSuitTables();
// A kit of g_SuitList names this definition (CheckCalSuit's name test).
bool IsSuitItemName(const std::string& name);

}  // namespace quarn
