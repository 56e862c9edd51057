#pragma once
// Small records held by every creature.
#include <array>
#include <cstdint>

#include "foundation/Locks.h"  // TTimeDef
#include "world/creature/CreatureConsts.h"

namespace quarn {

// One temporary state (m_wStatusTempTimeArr).
struct TStatusTempInfo {
  std::int32_t nID = 0;     // buff id
  std::int64_t nTime = 0;   // end tick; 0 or below: off
  std::int64_t nValue = 0;
  std::int64_t nParam = 0;
  double dValue = 0;
  bool boCustom = false;
  bool boNoRate = false;
  std::int32_t nCusParam1 = 0, nCusParam2 = 0, nCusParam3 = 0;
};

// One change mode (m_wStatusArrValue3).
struct TChangeMode {
  std::int32_t nTime = 0, nValue = 0, nRate = 0, nParam = 0;
};

// HP or MP changing over time.
struct TCreatureHpMpEx {
  bool boDec = false;         // drain when set
  std::int64_t nInterval = 0; // ms
  std::int32_t nTimes = 0;    // steps left
  std::int64_t nValue = 0;    // per step
  std::int32_t nDamNumber = 0;  // low byte: the effect number shown
  TTimeDef HpMpTick;
};

struct TMagicState {
  bool boThrunderThonsState = false;
  std::int64_t dwThrunderThonsTick = 0;  // tick of the last thunderbolt
  bool boFlowTranWoodState = false;
  bool boSteelBody = false;
};

struct TCretPoint {
  std::int32_t X = 0, Y = 0;
};

// A head icon slot; its fields belong to the icon code, the creature only
// keeps the bytes (every byte 0xFF while the slot is empty).
using TIconBytes = std::array<std::uint8_t, kIconBytes>;

// An area harm request (script action RANGEHARM, Lua RangeHarm), in the
// order the callers fill it from their parameters.
struct TRangeHarmData {
  std::int32_t DestX = 0, DestY = 0;
  std::int32_t DestRange = 0;   // 0: the creature of the running script hook
  std::int32_t Damage = 0;      // 0 or less: no hit
  std::int32_t AddType = 0;     // the extra effect
  std::int32_t TypeValue = 0;
  bool CheckTypeState = false;  // immunities and resistances apply to the poisons
  std::int32_t TargetType = 0;  // 0 all, 1 players and heroes, 2 monsters
  std::int32_t ModelEffectId = 0;
  std::int32_t MonNum = 0;      // push only: how many are pushed; 0 all
};

}  // namespace quarn
