#pragma once
// The ability block every creature owns (uAbil): the base and working
// ability records, the derived attributes and rates, and the passes that
// recalculate them. It runs on the thread of its creature's map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/MirroredValue.h"
#include "foundation/records/AbilityRecords.h"
#include "foundation/records/SharedRecords.h"
#include "world/abil/AbilExtra.h"
#include "world/abil/AbilSources.h"

namespace quarn {

struct TAbilNet;
struct TAddAbility;

// Decodes the coded text of one ability record; false (logged) when it
// does not hold exactly one record.
bool DecodeAbilNet(std::string_view coded, TAbilNet& net);

class MyAbil;

// PK points make one PK level per this many.
inline constexpr std::int32_t kPkPointsPerLevel = 100;

struct TAbilPkHook {
  template <class T>
  static void Changed(TMirroredValue<T, TAbilPkHook>* field, T v);
};

// The owner and the PK points of an ability block: a plain base, so that
// a write to the PK points finds its block and tells the owner (the
// creature mirrors them into its scan record).
struct TAbilOwnerPart {
  explicit TAbilOwnerPart(IAbilOwner* owner) : m_Owner(owner) {}
  TAbilOwnerPart(const TAbilOwnerPart& o) : m_Owner(o.m_Owner), m_nPkPoint(o.m_nPkPoint.Get()) {}
  TAbilOwnerPart& operator=(const TAbilOwnerPart& o) {
    m_Owner = o.m_Owner;
    m_nPkPoint = o.m_nPkPoint.Get();
    return *this;
  }

  IAbilOwner* m_Owner;
  // Kept across initAbil.
  TMirroredValue<std::int32_t, TAbilPkHook> m_nPkPoint{0};
};

static_assert(std::is_standard_layout_v<TAbilOwnerPart>);

class MyAbil : public TAbilOwnerPart, public TAbilExtra {
 public:
  explicit MyAbil(IAbilOwner* owner = nullptr) : TAbilOwnerPart(owner) {}

  TAbility m_Abil{};   // base abilities (saved with the character)
  TAbility m_WAbil{};  // working abilities

  // Kept across initAbil (and m_nPkPoint, TAbilOwnerPart).
  std::uint32_t m_nLvMaxHP = 0;  // maximum HP and MP the level gives
  std::uint32_t m_nLvMaxMP = 0;
  double m_rExpItem = 0;
  double m_rPowerItem = 0;
  // (attribute id, value) pairs of the platform; replaced whole on the
  // owner's thread (the console posts the new list there).
  std::vector<TAddExInfo> m_arrWendrixAbil;

  IAbilOwner* Owner() const { return m_Owner; }
  void SetOwner(IAbilOwner* owner) {
    m_Owner = owner;
    if (owner) owner->AbilPkPointChanged(*this);
  }

  // Working values, read and written without checks.
  std::uint16_t GetLevel() const { return m_Abil.Level; }
  void SetLevel(std::uint16_t v) { m_Abil.Level = v; }
  std::int64_t GetHP() const { return m_WAbil.HP; }
  void SetHp(std::int64_t v) { m_WAbil.HP = v; }
  std::int64_t GetMP() const { return m_WAbil.MP; }
  void SetMp(std::int64_t v) { m_WAbil.MP = v; }
  std::int64_t GetMaxHP() const { return m_WAbil.MaxHP; }
  void SetMaxHp(std::int64_t v) { m_WAbil.MaxHP = v; }
  std::int64_t GetMaxMP() const { return m_WAbil.MaxMP; }
  void SetMaxMp(std::int64_t v) { m_WAbil.MaxMP = v; }
  std::int64_t GetAc1() const { return m_WAbil.AC1; }
  void SetAc1(std::int64_t v) { m_WAbil.AC1 = v; }
  std::int64_t GetAc2() const { return m_WAbil.AC2; }
  void SetAc2(std::int64_t v) { m_WAbil.AC2 = v; }
  std::int64_t GetMAc1() const { return m_WAbil.MAC1; }
  void SetMAc1(std::int64_t v) { m_WAbil.MAC1 = v; }
  std::int64_t GetMAc2() const { return m_WAbil.MAC2; }
  void SetMAc2(std::int64_t v) { m_WAbil.MAC2 = v; }
  std::int64_t GetDc1() const { return m_WAbil.DC1; }
  void SetDc1(std::int64_t v) { m_WAbil.DC1 = v; }
  std::int64_t GetDc2() const { return m_WAbil.DC2; }
  void SetDc2(std::int64_t v) { m_WAbil.DC2 = v; }
  std::int64_t GetMc1() const { return m_WAbil.MC1; }
  void SetMc1(std::int64_t v) { m_WAbil.MC1 = v; }
  std::int64_t GetMc2() const { return m_WAbil.MC2; }
  void SetMc2(std::int64_t v) { m_WAbil.MC2 = v; }
  std::int64_t GetSc1() const { return m_WAbil.SC1; }
  void SetSc1(std::int64_t v) { m_WAbil.SC1 = v; }
  std::int64_t GetSc2() const { return m_WAbil.SC2; }
  void SetSc2(std::int64_t v) { m_WAbil.SC2 = v; }

  // Takes a saved record as the base abilities, then initAbil().
  void initAbil(const TAbility& Abil);
  // Working record := base record; every derived attribute and rate back
  // to its start value (drop points 10,000). Keeps the base record, the PK
  // points, the level maxima, the item multipliers and the console list.
  void initAbil();
  // A new character: level 1, no experience, the level's abilities, full
  // HP and MP.
  void NewAbil();
  // After a login: the level's abilities, HP and MP as saved.
  void NewHumRecalcAbils();
  // The level-derived base values (MaxExp, level attributes, weight limits).
  void RecalcLevelAbilitys();

  // PK points div 100.
  std::int32_t PKLevel() const { return m_nPkPoint / kPkPointsPerLevel; }
  // round(antiMagic / 10 * base + magicParry / 10000 * base), halves to even.
  std::int32_t MagicParry(std::int32_t nBase) const;
  // round(antiPoison / 10 * base + (poisonParry + decSDS) / 10000 * base),
  // halves to even, never below 0.
  std::int32_t PoisonParry(std::int32_t nBase) const;
  // Poison recovery in 1/10000.
  std::int32_t GetPoisonRecover() const;

  // Applies one attribute by id to `ability` (record fields) or to this
  // block (other fields). bEqual: the field takes the value instead of
  // adding it; bPercent: the value is a percentage of the field's current
  // value. Sums saturate at the field's width. False for an id that names
  // nothing.
  bool AddAbilFromID(std::int32_t nID, std::int64_t nValue, bool bEqual, TAbility& ability,
                     bool bPercent);
  bool AddAbilFromID(std::int32_t nID, std::int64_t nValue) {
    return AddAbilFromID(nID, nValue, false, m_WAbil, false);
  }
  // One working value by attribute id (0 for ids that name nothing).
  std::int64_t GetAbilValue(std::int32_t nID) const;

  // Adds a bonus block to the working abilities through the attribute table;
  // fields of set mode take the block's value only when it is not 0.
  void AddAbil(const TAddAbility& block);
  // The main sum of a recalculation: console list, buffs, suits, item
  // extras, script pass 0, boosts, level extras, percentages, timed slots
  // and the rate bonuses.
  void AddAbil();

  // The passes AddAbil() runs, callable one by one.
  void RecalWendrixAbil();
  void RecalSuitAbil();
  void RecalItemExAbil();
  void RecalPreAbil();
  void RecalScritpAbil(int nType);
  void RecalTempAbil();
  void RecalTimedAbil();
  void RecalRateAbil();

  // The ability record for clients and the cross server.
  void FillAbilNet(TAbilNet& net, bool boKuaFu, const std::string& sUserID) const;
  // The same, in the client coding.
  std::string GetAbil(bool boKuaFu, const std::string& sUserID) const;
  // Takes every ability value of a record from the other server into the
  // field GetAbil reads it from (owner values are left to the caller).
  void ApplyAbilNet(const TAbilNet& net);
  // The same from the coded text; false (logged, nothing changed) when the
  // text does not decode to one whole record.
  bool ApplyAbilText(std::string_view coded);

 private:
  std::vector<TAddAbilInfo> m_LevelExtra;  // level attributes outside the record
};

template <class T>
void TAbilPkHook::Changed(TMirroredValue<T, TAbilPkHook>* field, T /*v*/) {
  auto* part = reinterpret_cast<TAbilOwnerPart*>(reinterpret_cast<char*>(field) - offsetof(TAbilOwnerPart, m_nPkPoint));
  if (part->m_Owner) part->m_Owner->AbilPkPointChanged(*static_cast<MyAbil*>(part));
}

}  // namespace quarn
