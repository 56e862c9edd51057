#pragma once
// What the ability block asks of its owner (the creature) and of the game
// settings. The creature, the buff table, the suit and item calculators and
// the script attribute lists live in higher layers; they reach the block
// through these narrow interfaces, and tests pass doubles.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/records/SharedRecords.h"

namespace quarn {

// One (attribute id, value) pair handed to the block.
using TAbilPairSink = std::function<void(std::int32_t nID, std::int64_t nValue)>;

// Number of timed ability bonus slots of a creature (m_wStatusArrValue2).
inline constexpr int TIMED_ABIL_SLOTS = 22;

// Values of the owner that the ability record sent to clients carries but
// the block does not hold itself.
struct TAbilNetOwnerInfo {
  std::uint8_t btJob = 0;
  std::uint8_t btGender = 0;
  std::uint16_t wReLevel = 0;
  std::int32_t nSuperExp = 0;
  std::int32_t nMaxSuperExp = 0;
  bool boMagicShield = false;
  bool boPreySuit = false;
  std::uint8_t btHorseState = 0;
  std::int32_t nHeroBagCount = 0;
  std::int32_t nHeroLuck = 0;
  std::uint8_t btMakeHero = 0;
  std::int32_t nAdvBagSize = 0;
  std::uint8_t btMarrayRingBind = 0;
  std::string sInfoEx;  // UTF-8
};

class MyAbil;

// The owner's side of the recalculation passes. Every method has a neutral
// default, so a creature overrides only the sources it has.
class IAbilOwner {
 public:
  virtual ~IAbilOwner() = default;

  // Job number 0..2 (others: no job-specific rows apply).
  virtual std::uint8_t GetAbilJob() const { return 0; }
  // The PK points of abil (a block with this owner) changed.
  virtual void AbilPkPointChanged(const MyAbil& abil) { (void)abil; }
  virtual void GetAbilNetInfo(TAbilNetOwnerInfo& info) const { (void)info; }

  // The buff table adds its abilities for a pass (it calls back into the
  // block's AddAbilFromID).
  virtual void RecalBuffAbil(int nPass) { (void)nPass; }
  // Lines of the script attribute lists whose pass number equals nPass,
  // lists from the last to the first, lines in order.
  virtual void ForEachScriptAttr(int nPass, const TAbilPairSink& sink) const {
    (void)nPass;
    (void)sink;
  }
  // Attribute pairs of the completed suits and of the items' extended
  // abilities, and the percentage pairs of both.
  virtual void ForEachSuitAbil(const TAbilPairSink& sink) const { (void)sink; }
  virtual void ForEachItemExAbil(const TAbilPairSink& sink) const { (void)sink; }
  virtual void ForEachPercentAbil(const TAbilPairSink& sink) const { (void)sink; }
  // The special numbers of the completed suits (1 paralysis ... 14 no
  // worn-item drop) set flags of the owner; called by the suit pass.
  virtual void ApplySuitSpecials() {}
  // Attribute boosts by id that have not run out yet, and the player's
  // custom values by id (m_tempAbilArr, non-zero entries).
  virtual void ForEachTempAbil(const TAbilPairSink& sink) const { (void)sink; }
  virtual void ForEachTempAbilArr(const TAbilPairSink& sink) const { (void)sink; }
  // The timed ability bonuses (m_wStatusArrValue2); false when the owner has none.
  virtual bool GetTimedAbil(std::int64_t (&values)[TIMED_ABIL_SLOTS]) const {
    (void)values;
    return false;
  }
  // Called after the script pass with the five ring flags.
  virtual void OnSpecialRings(std::uint8_t btResurrection, std::uint8_t btParalysis,
                              std::uint8_t btProtection, std::uint8_t btSilence,
                              std::uint8_t btSettleDown) {
    (void)btResurrection;
    (void)btParalysis;
    (void)btProtection;
    (void)btSilence;
    (void)btSettleDown;
  }
};

// One level row as the level recalculation reads it.
struct TAbilLevelRow {
  std::int32_t nLevel = 0;
  std::int64_t nExp = 0;  // experience this level needs for the next one
  std::vector<TAddAbilInfo> attList;  // btJob 3: every job
  std::int32_t Arrweight[3] = {0, 0, 0};  // by job 0..2
  std::int32_t ArrWearWeight[3] = {0, 0, 0};
  std::int32_t ArrHandWeight[3] = {0, 0, 0};
};

// The level table, as the data loader publishes it.
class IAbilLevelTable {
 public:
  virtual ~IAbilLevelTable() = default;
  // The row of a level, or nullptr.
  virtual const TAbilLevelRow* FindLevel(std::int32_t nLevel) const = 0;
};

// The settings the ability block reads.
struct TAbilSettings {
  std::int32_t nMaxLevel = 0;      // 0: no cap; at or above it MaxExp is 0
  std::string sRegionServerName;   // sLocalServer of the record sent cross-server
};

// Process-wide sources, swapped in whole by their owners (nullptr: none).
void SetAbilLevelTable(const IAbilLevelTable* table);
const IAbilLevelTable* GetAbilLevelTable();
void SetAbilSettings(const TAbilSettings* settings);
const TAbilSettings& GetAbilSettings();

}  // namespace quarn
