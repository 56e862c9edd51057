#pragma once
// Small shared routines on items: bind and suit checks, pending weapon
// upgrades, weapon levels, currency and accessory tests, names, disposal
// and the make-index JSON of client messages.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class TUserItem;

// What these routines read of an item definition.
struct TStdItemFacts {
  std::string Name;
  std::int32_t ItemType = 0;  // 2: accessory
  std::int32_t Shape = 0;     // currencies: the money type
  std::int32_t nEquipStep = 0;
  std::vector<std::string> sSuitID;
};

// A weapon level row (g_WeaponLvList, key "level-step").
struct TWeaponLv {
  std::int32_t nLv = 0;
  std::int32_t nExp = 0;
  std::uint16_t nAddValue = 0;
  std::int32_t nMacRate = 0;
  std::uint16_t nMacAddValue = 0;
  std::uint64_t nPrice = 0;
  std::int32_t nAddLowValue = 0;
  std::int32_t nQuality = 0;
  std::int32_t nMoneyType = 0;
};

// The item tables, settings and registries these routines consult. The
// item subsystem installs the real one; without one every look-up fails.
class IItemHelperHost {
 public:
  virtual ~IItemHelperHost() = default;
  virtual bool GetStdItem(std::int32_t wIndex, TStdItemFacts& out) const = 0;
  virtual std::string GetCustomItemName(const TUserItem& item) const = 0;
  virtual void ReturnMakeIndex(const TUserItem& item) = 0;          // for reuse
  virtual bool FindWeaponLv(const std::string& key, TWeaponLv& out) const = 0;
};
void SetItemHelperHost(IItemHelperHost* host);

// Bits 0 to 11 of additional value 1 mark the kinds of binding.
bool CheckIsBindItemByNUm(std::int64_t nBindNum);
bool CheckIsBindItem(const TUserItem* item);
// The custom name when value 19 is 1 and one is kept, else the standard name.
std::string GetItemName(const TUserItem& item);
// Hands the make index back for reuse when asked, then frees the item.
void DisPoseUserItem(std::unique_ptr<TUserItem>& item, bool avNeedMakeIndex);
// Row "level-step" of the weapon level table, else "level-0".
bool GetWeaponLv(std::int32_t avItemId, std::int32_t avLevelIdx, TWeaponLv& out);
// Applies a pending upgrade held in value 15 and clears it; false when
// value 15 is exactly 1 (nothing applied).
bool CheckWeaponUpgradeStatus(TUserItem& item);

// The "SMakeIndex" of a client's JSON text; a blank text comes back as it
// is. A text that is not a JSON object is logged and gives an empty text.
std::string JsonGetsMakeIndex(std::string_view avJsonStr);
// {"SMakeIndex":"..."}.
std::string sMakeIndexToJsonStr(std::string_view sMakeIndex);

}  // namespace quarn
