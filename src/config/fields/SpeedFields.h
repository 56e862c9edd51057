#pragma once
// Action pacing and speed-cheat control: operation limits, over-speed
// handling, the struck pose, intervals and cooldowns, exit delays, the
// weight limit, monster pacing, and the combined-action intervals.
#include <cstdint>

namespace quarn {

struct TCfgSpeedFields {
  std::int32_t nMaxHitMsgCount = 1;
  std::int32_t nMaxSpellMsgCount = 1;
  std::int32_t nMaxRunMsgCount = 1;
  std::int32_t nMaxWalkMsgCount = 1;
  std::int32_t nMaxTurnMsgCount = 1;
  std::int32_t nMaxSitDonwMsgCount = 1;
  std::int32_t nMaxDigUpMsgCount = 1;
  bool boSpellSendUpdateMsg = true;
  bool boActionSendActionMsg = true;
  std::int32_t nOverSpeedKickCount = 4;
  std::uint32_t dwDropOverSpeed = 10;
  bool boKickOverSpeed = false;
  std::int32_t btSpeedControlMode = 0;  // 0 hold an early operation back, 1 discard it
  bool boDisableStruck = false;
  bool boMobDisableStruck = false;
  bool boDisableSelfStruck = false;
  std::uint32_t dwStruckTime = 100;
  std::int32_t nLowStruckTime = 800;
  std::int32_t nRandomStruckTime = 1000;
  std::int32_t nRunTime = 510;
  std::int32_t nWalkTime = 490;
  std::int32_t nRunCount = 3;
  std::int32_t nWalkCount = 3;
  std::int32_t nOverWeight = 0;  // 0 all, 1 neither walk nor run, 2 walk only
  bool bNoOverWeight = false;
  std::uint32_t dwHitIntervalTime = 700;
  std::uint32_t dwMagicHitIntervalTime = 680;
  std::uint32_t dwRunIntervalTime = 560;
  std::uint32_t dwWalkIntervalTime = 560;
  std::uint32_t dwTurnIntervalTime = 100;
  std::int32_t nEatItemSpeed = 10;
  std::int32_t nClickNpcSpeed = 100;
  std::int32_t nAttackglobalCD = 1064;
  std::int32_t nMagicglobalCD = 1020;
  std::int32_t nMagicCDLimit = 100;
  std::int32_t iSpeedDecTime = 25;
  std::int32_t iSpeedDecTime1 = 0;
  std::int32_t nGlobalHitDecTime = 38;
  std::int32_t nGlobalHitDecTime1 = 0;
  std::int32_t nExitDelay = 0;  // seconds
  std::int32_t nQuitDelay = 0;  // seconds
  std::int32_t nExitStop = 0;   // bit 1: moving interrupts, bit 2: being struck
  std::int32_t nQuitStop = 0;
  std::int32_t nMonTraceTime = 4;  // seconds
  std::int32_t nMonGoHome = 300;

  // Combined actions.
  bool boControlActionInterval = true;
  bool boControlWalkHit = true;
  bool boControlRunLongHit = true;
  bool boControlRunHit = true;
  bool boControlRunMagic = true;
  std::uint32_t dwActionIntervalTime = 350;
  std::uint32_t dwRunLongHitIntervalTime = 800;
  std::uint32_t dwRunHitIntervalTime = 800;
  std::uint32_t dwWalkHitIntervalTime = 800;
  std::uint32_t dwRunMagicIntervalTime = 900;
};

}  // namespace quarn
