#pragma once
// One configurable monster attack of the attack table (cfg_monattack.xls),
// found by id through TEngineRegistries::GetCMAttack.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

// An added effect or a buff of an attack.
struct TCMAttEffect {
  bool boEffect = false;
  std::int32_t nParam1 = 0, nParam2 = 0, nParam3 = 0, nParam4 = 0;
};

// A monster an attack of kind 4 summons.
struct TCMRecallMon {
  std::string sMon;
  std::int32_t iCount = 0;
};

// Attack kinds (nFlag).
constexpr std::uint8_t kCMAttackHeals = 3;
constexpr std::uint8_t kCMAttackSummons = 4;
// Added-effect slots 1..14 (index 0 unused).
constexpr int kCMAttEffectSlots = 14;

struct TCustomMonAttack {
  std::int32_t nID = 0;
  std::int32_t nEffGroupID = 0;
  std::int32_t nAttackRate = 0;
  std::int32_t nHPLimit = 0;
  std::int32_t nCDTime = 0;
  std::int32_t nMaxTimes = 0;
  std::int64_t nResumeTime = 0;  // ms
  std::uint8_t nType = 0;
  std::uint8_t nFlag = 0;
  std::uint8_t nTargetType = 0;
  bool boMutilEff = false;
  std::int64_t nBasePower = 0;
  std::int32_t nPowerRate = 0;
  std::uint8_t nJob = 0;
  bool boRealHarm = false;
  std::int32_t nDistance = 0;
  std::int32_t nRange = 0;
  std::int32_t nTargetLimit = 0;
  std::array<TCMAttEffect, kCMAttEffectSlots + 1> aAddEffect{};
  std::vector<TCMAttEffect> AddBuffList;
  std::vector<TCMRecallMon> aRecall;
  std::int32_t nRecallCount = 0;
  std::int32_t nRecallSumLimit = 0;
  std::int32_t nAtom = 0, nCnt = 0, nCenterPoint = 0, nDuration = 0;
  std::uint8_t nHitType = 0;
  bool boMonEffect = false;
};

// The creatures one summoning attack of a monster called (identity texts;
// each is resolved and checked before use).
struct TCustomMonRecall {
  std::vector<std::string> lstChild;
};

}  // namespace quarn
