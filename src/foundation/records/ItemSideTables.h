#pragma once
// The item side tables and the suit tables that the data loader fills:
// treasure boxes (g_BoxList), unpacking items (g_UnbindList), the weapon
// levels (g_WeaponLvList), the item store (g_Shoplist), the suits by name
// (g_SuitList, g_SuitItemList) and by number (g_SuitEXList). Each is built
// aside and published whole; a replaced table stays whole for 30 s, so a
// reader on any thread keeps the copy it took for its step.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/records/ItemHelpers.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/SideTable.h"

namespace quarn {

// ---- "cfg_Box.xls": entries are TAddAbilInfo {btID item index, btJob rate 0..100, nValue count} ----
struct TBoxConfig {
  std::int32_t nID = 0;
  std::string sName;
  std::vector<TAddAbilInfo> CanItems, DefItems, JiaItems;
};
// Keyed by the box number as text; a repeated number adds a second entry.
using TBoxList = std::vector<std::pair<std::string, TBoxConfig>>;
// The first box of that number (as text), or nullptr.
const TBoxConfig* FindBoxConfig(const TBoxList& list, const std::string& sBoxNum);

// ---- "UnbindList.txt" ----
struct TUnbindInfo {
  std::int32_t nUnbindCode = 0;
  std::string sItemName;  // at most 50 one-byte characters
  std::int32_t nUnPackCount = 0;
  std::int32_t nItemMode = 0;
};
// Keyed by the code's text as written, in file order.
using TUnbindList = std::vector<std::pair<std::string, TUnbindInfo>>;

// ---- "cfg_weaponlv.xls": key level + "-" + quality ----
using TWeaponLvTable = std::unordered_map<std::string, TWeaponLv>;

// ---- "cfg_store.xls" ----
struct TShopItem {
  std::int32_t nID = 0;
  std::int32_t nItemId = 0;
  std::string sName;
  std::int32_t nCostType = 0;
  std::vector<std::uint8_t> ArrCostType;
  std::int32_t nPrice = 0, nNowPrice = 0;
  std::uint8_t btLimitType = 0;
  std::int32_t nLimitCount = 0;
  std::int32_t nIndex = 0;
  std::string sBuyScriptId;
  std::int32_t btLeafType = 0;
  std::uint8_t btShowLable = 0;
  std::uint8_t btIsAutoUse = 0;
  std::int32_t nLook = 0;
  std::string sShowScriptId;
  std::int32_t nCountMin = 1, nCountMax = 0;
  std::int32_t nBindRules = 0;
  std::string StartDate, EndDate, StartTime, EndTime;  // at most 20 characters each
};
using TShopList = std::vector<TShopItem>;

// ---- "cfg_suit.xls": suits by item name ----
// The record is suitrec::TSuit: quarn::TSuit is the body's suit calculator.
namespace suitrec {
struct TSuit {
  std::int32_t Idx = 0;
  std::int32_t Number = 0;
  std::vector<std::string> itemsList;
  std::vector<TAddAbilInfo> Attribute;
  std::vector<TAddAbilInfo> Percent;
  std::vector<std::int32_t> Special;
  std::string Prompt;
};
}  // namespace suitrec
using TSuitList = std::vector<suitrec::TSuit>;

// ---- "cfg_suitEX.xls": suits by number ----
inline constexpr int kSuitEquipSlots = 150;
struct TSuitinfo {
  std::string sSuitName;
  std::int32_t nSuitID = 0;
  std::uint8_t btSuitType = 0;
  std::int32_t nSuitNum = 0;
  std::int32_t nSuitLv = 0;
  std::array<bool, kSuitEquipSlots> arrEquip{};
  std::vector<TAddAbilInfo> AttList;
  std::vector<TAddAbilInfo> AttPencentList;
  std::vector<std::int32_t> Special;
  std::string sCost;
  bool bDistinct = false;
  std::string Prompt;
};
using TSuitEXList = std::vector<TSuitinfo>;

// The item names of every suit of "cfg_suit.xls" (names are only added).
using TSuitItemNames = std::set<std::string>;

struct TItemSideTables {
  TSideTable<TBoxList> BoxList;
  TSideTable<TUnbindList> UnbindList;
  TSideTable<TWeaponLvTable> WeaponLvList;
  TSideTable<TShopList> Shoplist;
  TSideTable<TSuitList> SuitList;
  TSideTable<TSuitEXList> SuitEXList;
  TSideTable<TSuitItemNames> SuitItemList;
};

// The process's tables.
TItemSideTables& ItemSideTables();

}  // namespace quarn
