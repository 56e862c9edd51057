#pragma once
// One item definition: a row of the equipment sheet (cfg_equip.xls) or of
// the item sheet (cfg_item.xls). Definitions do not change once loaded;
// instances (TUserItem) name theirs by index and look it up on every use.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/records/SharedRecords.h"

namespace quarn {

class TUserItem;
struct TAddAbility;
struct TGoodAttInfo;

inline constexpr std::size_t kItemNameBytes = 32;  // names are cut to 32 GBK bytes

class TItem {
 public:
  std::int32_t nIdx = 0;
  std::uint8_t ItemType = 0;  // 0 weapon/other equip, 1 dress, 2 jewellery, 3 item sheet, 4 StdMode 28/48
  std::string Name;           // UTF-8, at most 32 GBK bytes
  std::uint16_t StdMode = 0;
  std::uint32_t Shape = 0;
  std::uint8_t Weight = 0;
  std::int32_t AniCount = 0;
  std::int8_t Source = 0;
  std::uint16_t Reserved = 0;
  std::uint8_t NeedIdentify = 0;
  std::uint32_t Looks = 0;
  std::uint32_t DuraMax = 0;
  std::uint32_t Need = 0;
  std::uint32_t NeedLevel = 0;
  std::vector<std::uint32_t> Needs;
  std::vector<std::uint32_t> NeedLevels;
  std::uint32_t Price = 0;
  std::uint32_t stock = 0;
  std::int32_t Color = 0;
  std::string Desc;
  std::string effectParam;
  std::uint8_t btbatch = 0, nAutoUse = 0, Undead = 0, Light = 0, Unique = 0;
  std::vector<TAddAbilInfo> ValueList;
  std::uint8_t btDiaoluo = 0, btNotice = 0;
  std::int32_t nSuitID = 0, nProtectedTime = 0, nOwnerTime = 0, nDisappearTime = 0, nBindIdx = 0;
  std::int32_t nQuality = 0;
  std::int32_t nMaxStar = 0;
  std::string sEffect;
  std::string shonourSell, shonourBuy;
  std::uint8_t btJob = 0;
  std::int32_t nHP = 0, nMP = 0;
  std::int32_t nOverLap = 0;
  std::string pickset;
  std::int32_t Level = 0;
  std::uint8_t btIsshow = 0;
  std::string Article;
  bool boArticle = false;
  std::string sInitAddAttribute;
  std::uint8_t btRecordLog = 0;
  std::uint8_t btLuck = 0;
  std::uint8_t ItemValue = 0;
  bool boAutoEat = false;
  std::string bEffect;
  std::vector<std::string> sSuitID;
  std::uint8_t nMcType = 0;
  std::int32_t nMacValue = 0;
  std::uint16_t nUpgradeLv = 0;
  bool bAbilGroup = false;
  std::int32_t nEquipStep = 0;
  std::int32_t nGoodAttID = 0;
  std::int32_t nWeaponLZCnt = 0;
  std::int32_t JpColor = 0;
  std::int32_t nGuildContri = 0;
  std::int32_t InsureGold = 0, InsureType = 0;
  std::uint8_t iMainProType = 0;
  std::uint8_t nStrengthenjob = 0;
  bool bColorMask = false;
  std::string ShowName;
  std::uint8_t nAtkMacType = 0;
  std::int32_t nAtkMacValue = 0;

  // ---- attribute list ----
  // btJob#btID#nValue per entry, entries joined by "|".
  std::string GetAttribute() const;
  std::string GetSuitID() const;  // suit numbers joined by ","
  // nValue of the first entry with that id, whatever its job; 0 when none.
  std::int64_t GetItemAddValue(std::int32_t nID) const;
  // "|" + Article + "|" contains "|" + id + "|".
  bool IsContainProp(std::int32_t nProp) const;

  // ---- attributes applied to abilities ----
  // Applies every entry whose job is 3 or btJob to both records (some ids
  // only to the first); nWeaponMacId is the worn weapon's element or 0.
  void ApplyItemParameters(std::uint8_t btJobOf, TAddAbility& AddAbility, TAddAbility& temAbil,
                           std::uint8_t nWeaponMacId) const;

  // ---- random attributes and upgrades ----
  void RandomUpgradeItem(TUserItem* UserItem, std::int32_t nGoodId) const;
  void NewRandomUpgradeItem(TUserItem* UserItem, bool bCanLink, std::int32_t nLinkID, std::int32_t nGoodId,
                            const std::string& sOwnerId, const std::string& sOwnerName) const;
  void SetNewAttValue(TUserItem* UserItem, const TGoodAttInfo* Rule, std::int32_t nValue,
                      const std::string& sOwnerId, const std::string& sOwnerName) const;
  void RandomUpgradeItemEx(TUserItem* UserItem, std::int32_t ItemMakeType) const;
  void InitSpItemAttr(TUserItem* UserItem) const;
  std::int32_t CalcStepGroup(std::int32_t nStep, bool IsMon) const;
  std::int32_t GetDropRate(std::int32_t avFlag, bool avRed) const;
  static std::int32_t GetRandomRange(std::int32_t nCount, std::int32_t nRate);
  static bool IsCanRandomUpgrade(std::int32_t nValue);
};

}  // namespace quarn
