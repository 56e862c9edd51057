#pragma once
// The time-control page: character saving and release, corpses and ground
// items, pick-up protection, revival, pet pull-back and the castle-war
// schedule; and the two [Custom] values of the equipment-effect refresh.
#include <cstdint>

namespace quarn {

struct TCfgTimeFields {
  std::uint32_t dwRevivalTime = 60000;           // ms between two revivals by a ring
  std::int32_t nRevivalMoveTime = 1000;          // ms after a revival before teleporting
  std::int32_t dwSaveHumanRcdTime = 600000;      // ms; never below 60000 after a load
  std::int32_t dwHumanFreeDelayTime = 300000;    // ms
  std::int32_t dwMakeGhostTime = 180000;         // ms a corpse stays
  std::int32_t dwClearDropOnFloorItemTime = 3600000;
  std::int32_t dwFloorItemCanPickUpTime = 120000;
  std::int32_t dwItemLineEffTime = 120;          // seconds
  std::int32_t nStartCastleWarDays = 4;
  std::int32_t nStartCastlewarTime = 20;         // hour of the day
  std::int32_t dwShowCastleWarEndMsgTime = 600000;
  std::int32_t dwCastleWarTime = 10800000;
  std::int32_t dwCastleEndWarTime = 1800000;
  std::int32_t nBBGoMasterTime = 0;              // seconds
  std::int32_t nBBGoMasterTime1 = 5;             // seconds
  std::int32_t dwFreeFightFlagTime = 180000;
  std::int32_t nCaptureDuration = 0;             // seconds
  std::int32_t dwCasualCastleTime = 600000;      // key GetCastleTime
  std::int32_t dwNoOwnerPickUpTime = 0;
  bool boPickTimeHint = true;
  std::int32_t nREFRESHEQEFFX = 0;               // [Custom]
  std::int32_t nREFRESHEQEFFY = 0;
};

// The floor of the character save interval.
inline constexpr std::int32_t kMinSaveHumanRcdTime = 60000;

}  // namespace quarn
