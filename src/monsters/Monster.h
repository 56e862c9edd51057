#pragma once
// TMonster: the base class of every monster, pet and summoned creature that
// is not player-shaped. Its step Run rests, thinks, attacks, chases, walks
// home or follows the owner, and ends with the animal's step; AttackTarget
// is the hook each family overrides. Everything runs on the world thread of
// the monster's map.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/creature/AnimalObject.h"

namespace quarn {

class TPathFind;

// Results of the owner's target rule (SetTargetByMaster).
constexpr std::int32_t NOT_OWNED_PET = 0;
constexpr std::int32_t NOT_SET = 1;
constexpr std::int32_t SET_TARGET = 2;
constexpr std::int32_t AUTO_TARGET = 3;
constexpr std::int32_t NO_TARGET_FOLLOW = 4;
constexpr std::int32_t NO_TARGET_RELAX = 7;

// Debuff bits (HaveDebuff).
constexpr std::int32_t cNOMOVE = 1;
constexpr std::int32_t cNOATTCAK = 2;
constexpr std::int32_t cNOSPELL = 4;

class TMonster : public TAnimalObject {
 public:
  explicit TMonster(std::int32_t nRace = 0);
  ~TMonster() override;

  void Run() override;
  bool IsAttackTarget(TBaseObject* target) override;
  void SetGoingHome() override { m_boGoingHome = true; }
  // Busy with its target (hit it, or stands next to it waiting).
  virtual bool AttackTarget();

  // True when it stepped off a shared cell in this call.
  bool Think();
  // A monster named sMonName on this monster's cell that takes OldMon's
  // owner, abilities and state; nullptr when it cannot be made.
  TBaseObject* MakeClone(const std::string& sMonName, TBaseObject* OldMon);
  // Pet ability scaling by avRate thousandths (nothing for avRate <= 0 or
  // without a live master).
  void SetCalcSlaveMaxHp(std::int64_t avRate);
  void SetCalcSlaveDCEx(std::int64_t avRate);
  void SetCalcSlaveACEx(std::int64_t avRate);
  void SetCalcSlaveMACEx(std::int64_t avRate);

 protected:
  // A summoned slave's share of its master's power, in the recalculation:
  // maximum HP, DC, AC and MAC, each by the summoning skill's rate.
  void MonsterSlaveSkillBonus() override;

 public:

  Tick m_dwThinkTick = 0;
  bool m_boDupMode = false;
  bool m_boWalkWaitLocked = false;
  std::int32_t m_nWalkCount = 0;
  std::int32_t m_nWalkState = 0;
  std::vector<std::int32_t> m_RunPath;  // packed cells (x << 16 | y)
  std::unique_ptr<TPathFind> m_FindPath;
  std::int32_t m_RunPathIndex = 0;
  bool m_boGoingHome = false;
  bool m_boFlashHit = false;

 private:
  bool PetStep(std::int32_t rc, Tick now);   // true: the step ends
  bool WildStep(Tick now);                    // true: the step ends
  void Movement(bool wild, Tick now);
  void ScaleRange(std::int64_t& lo, std::int64_t& hi, std::int64_t addLo, std::int64_t addHi) const;
  // A range of its own scaled by avRate thousandths (pets only).
  void ScaleOwnRange(std::int64_t& lo, std::int64_t& hi, std::int64_t avRate);
};

// The monster's speed percent (element 20 of the second status values).
std::int64_t MonSpeedPercent(const TBaseObject& mon);

}  // namespace quarn
