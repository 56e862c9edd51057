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

#include "magic/spell/MagicManager.h"

namespace quarn {

class TBaseObject;
struct TUserMagic;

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

// The manager also casts: it is the spell engine's custom magic caster.
// Casting runs on the caster's world thread and reads the table without a
// lock (CustomCast.cpp, CustomShapes.cpp, CustomItems.cpp,
// CustomEffects.cpp, CustomGround.cpp, CustomWarrior.cpp).
class TCustomMagicManager final : public ICustomMagicCaster {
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
  const TCustomMagic* GetCustomMagic(std::int32_t nMagicID) const { return Find(nMagicID); }

  // ---- casting ----------------------------------------------------------------
  bool DoSpellCustomMagic(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nTargetX, std::int32_t nTargetY,
                          TBaseObject* target, std::uint8_t btReleaseMagic) override;
  // Works out every item entry first; spends only when all are there.
  bool CheckMagicItem(TBaseObject* caster, const TCustomMagic& rec);
  bool DamageOne(TBaseObject* caster, TUserMagic* UserMagic, const TCustomMagic& rec, TBaseObject* target,
                 std::int64_t nPower);
  bool DoSpellOfSingle(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY,
                       TBaseObject* target, const TCustomMagic& rec, std::int64_t nPower);
  bool DoSpellOfRange(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY,
                      TBaseObject* target, const TCustomMagic& rec, std::int64_t nPower);
  bool DoSpellOfLine(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY,
                     const TCustomMagic& rec, std::int64_t nPower);
  bool DoSpellOfArc(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY,
                    TBaseObject* target, const TCustomMagic& rec, std::int64_t nPower);
  // Lane o of a line cast in direction nDir from (x, y).
  static void GetOffsetXY(std::int32_t nDir, std::int32_t& x, std::int32_t& y, std::int32_t o);
  void SendTips(TBaseObject* caster, const TCustomMagic& rec, std::int32_t nIndex);
  std::int64_t GetPowerCustom(TBaseObject* caster, std::int64_t nBase, const TUserMagic* UserMagic);

  // ---- warrior magics -------------------------------------------------------------
  // nState: -1 toggle, 0 off, 1 on; true when switched.
  bool SetWarriorMagic(TBaseObject* player, const TUserMagic* UserMagic, std::int8_t nState);
  bool SetWarriorMagicAuto(TBaseObject* player, std::int32_t nMagicID, bool boAuto);

  // ---- side effects, ground events and summons -----------------------------------
  void DoAddEffect(const TCustomMagic& rec, TBaseObject* caster, TBaseObject* target, std::int32_t nLevel,
                   bool boFromEvent, std::int32_t nX, std::int32_t nY, std::int64_t nPower);
  void AddMapEffect(TBaseObject* caster, const TUserMagic* UserMagic, const TCustomMagic& rec, std::int32_t nX,
                    std::int32_t nY, std::int64_t nPower, std::int32_t nTime, std::int32_t nInterval, bool boShow);
  // A ground event's tick reached target.
  void MapEventEffect(TBaseObject* caster, std::int32_t nMagicID, TBaseObject* target);
  bool RecallMonster(TBaseObject* caster, const TUserMagic* UserMagic, const TCustomMagic& rec);

  // Logs bad data of a magic once per magic id and kind of fault.
  static void BadDataOnce(std::int32_t nMagicID, const std::string& what);

 private:
  mutable std::mutex m_mu;
  std::shared_ptr<const TCustomMagicTable> m_table = std::make_shared<const TCustomMagicTable>();
};

// The process's manager (UserEngine.m_CustomMagicManager).
TCustomMagicManager& CustomMagicManager();

}  // namespace quarn
