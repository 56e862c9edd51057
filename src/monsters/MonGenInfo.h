#pragma once
// One spawn entry of a map: what it spawns, where, how many and how often,
// and the monsters it has made. Owned by the map's monster manager; its
// fields and CertList are used on the map's world thread under the spawn
// list's lock.
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

class TBaseObject;
class TEnvirnoment;

class TMonGenInfo {
 public:
  std::string sMapName;
  std::int32_t nX = 0, nY = 0;  // both 0: anywhere on the map
  std::string sMonName;
  std::int32_t nRange = 0;
  std::int32_t nCount = 0;
  std::uint32_t dwZenTime = 0;  // respawn interval, ms
  std::int32_t nMissionGenRate = 0;
  std::vector<TBaseObject*> CertList;  // made here and not yet freed
  TEnvirnoment* Envir = nullptr;
  std::int32_t nRace = 0;
  std::uint64_t dwStartTick = 0;  // 0: not started
  std::int32_t bShowRefreshTime = 0;
  std::int32_t MapnColor = 255;
  std::string sQFField;
  bool bDieModeRefresh = false;
  std::int32_t nEffectId = 0;
  std::string nDeadEffect;
  std::int32_t nDeadEffectX = 0, nDeadEffectY = 0;
  std::string sGateParams;
  bool bGateMonUseQF = false;
  bool boGateParamsLogged = false;  // a malformed sGateParams was reported
  std::uint32_t dwDelayTime = 0;  // at most kMaxSpawnDelay
  std::string sStartDate, sEndDate;
  std::string sStartTime, sEndTime;
};

// The longest extra wait of a put-off entry (ms).
constexpr std::uint32_t kMaxSpawnDelay = 10000;

// The gate monster's side as the spawner sees it (the gate family implements it).
class IGateMonster {
 public:
  virtual ~IGateMonster() = default;
  virtual void SetGateMonUseQF(bool value) = 0;
};

}  // namespace quarn
