#pragma once
// Custom magics (ids above CUSTOMMAGIC_BASEID): how the spell code casts a
// magic of the custom magic sheet — its mode, target shape, item cost,
// tips, added effects, summon, map effect and buffs. The basic definition
// (name, costs, cool-down, formula) is the magic table's.
//
// The manager's table is built aside by the loader and published whole;
// the spell code looks records up without a lock, and a replaced table
// stays whole for 30 s.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

inline constexpr std::int32_t CUSTOMMAGIC_BASEID = 1200;

// Effect kinds of TCMagicEffect::nTypeID.
enum : std::int32_t {
  CME_GreenPoison = 0, CME_RedPoison, CME_Paralysis, CME_Ice, CME_Spiderweb, CME_ZeroAC, CME_ZeroMAC,
  CME_SuckHP, CME_SuckMP, CME_Revival, CME_BlueBlood, CME_MagicShield, CME_Durance, CME_Push,
  CME_SpaceMove, CME_Attr, CME_Buff
};
// Parameter counts of the kinds 0 to 15.
inline constexpr std::array<int, 16> CME_ParamCount = {7, 7, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 5, 6, 8};

struct TCMagicItem {
  std::uint8_t nPosition = 0;  // 1: a worn item
  std::int32_t nItemId = 0;    // item definition index
  std::int32_t nCount = 0;
  std::int32_t nUseType = 0;   // 1: taken, 2: durability lowered
  std::int32_t nDuraDec = 0;   // durability taken when nUseType is 2
};

struct TCMagicTip {
  std::string sTip;
  bool bEnable = false;
};

struct TCMagicEffect {
  std::int32_t nTypeID = 0;
  std::vector<std::int32_t> nParam;  // CME_ParamCount[nTypeID] entries
};

struct TCMagicRecall {
  std::string sMonName;
  std::int32_t nLevelBase = 0;
  std::int32_t nLevelExt = 0;
};

struct TCMagicMapEffect {
  bool bEnable = false;
  std::int32_t nEffectId = 0, nEffectMode = 0, nIntervalBase = 0, nIntervalLevelDec = 0;
  std::int32_t nRunTimeBase = 0, nRunTimeLevelAdd = 0, nRunTimeMax = 0;
  bool bCreateInSafe = false, bCreateInCityWar = false;
};

struct TCustomMagic {
  std::int32_t nMagicID = 0;
  std::uint8_t nMode = 0;  // 1..7
  bool boUseInSafe = false;
  bool boUseInCityWar = false;
  std::uint8_t nPowerAttr = 0;
  std::uint8_t nTargetType = 0;  // 0 single, 1 range, 2 line, 3 arc
  std::uint8_t nRealHarm = 0;
  bool boEveryEffect = false;
  std::optional<std::vector<TCMagicItem>> MagicItem;
  std::string sItemDetail;
  std::array<TCMagicTip, 3> MagicTip;
  std::array<std::int32_t, 6> TargetParam{};
  std::optional<std::vector<TCMagicEffect>> AddEffect;
  std::optional<TCMagicRecall> cmRecall;
  std::optional<TCMagicMapEffect> cmMapEffect;
  std::optional<std::vector<std::int32_t>> cmBuffID;
  bool boWarriorMagic = false;
  std::int32_t nAttRangeID = 0;
  std::string sAddAttrHint;
};

using TCustomMagicTable = std::unordered_map<std::int32_t, TCustomMagic>;

class TCustomMagicManager {
 public:
  // The table in use (never null).
  std::shared_ptr<const TCustomMagicTable> CustomMagicList() const;
  // Puts a new table in place; the old one goes to the delayed release.
  void SetCustomMagicList(std::shared_ptr<const TCustomMagicTable> table);
  // The record of an id in the table in use (stays whole 30 s after a reload).
  const TCustomMagic* Find(std::int32_t nMagicID) const;
  bool IsWarriorMagic(std::int32_t nMagicID) const;
  // Adds a record to a table being built; throws "Key重复" when present.
  static void AddCustomMagic(TCustomMagicTable& table, TCustomMagic rec);

 private:
  mutable std::mutex m_mu;
  std::shared_ptr<const TCustomMagicTable> m_table = std::make_shared<const TCustomMagicTable>();
};

// The process's manager (UserEngine.m_CustomMagicManager).
TCustomMagicManager& CustomMagicManager();

}  // namespace quarn
