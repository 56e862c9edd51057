#pragma once
// The settings the map code reads. The configuration store fills a copy and
// publishes it whole; readers take the current copy without locking (a
// published copy is never changed or freed while the process runs).
#include <cstdint>
#include <string>

namespace quarn {

struct TMapSettings {
  // Pass-through rules of the walk tests.
  bool boRunHuman = false;
  bool boRunMon = false;
  bool boRunNpc = false;
  bool boRunGuard = false;
  bool boWarDisHumRun = false;
  bool boSafeZoneRunAll = false;
  bool boDisRunSafeZoneNpc = false;
  bool boDisRunSafeZoneStall = false;
  bool boDisRunSafeZoneOffline = false;
  bool boCortRunMon = false;
  bool boCortRunHum = false;
  bool boHumRunCort = false;
  bool bSkill121NoThrough = false;
  std::int32_t nMonCrashTick = 500;  // ms; negative: nothing counts as recently placed
  // Player view range in cells; sets the view radius in grids.
  std::int32_t HUMVIEWRANGE = 8;
  // Directory of the map files (under the program directory).
  std::string sMapDir = "Map";
};

// The published copy (defaults until something is published).
const TMapSettings& MapSettings();
// Publishes a new copy; earlier copies stay readable for the life of the process.
void PublishMapSettings(const TMapSettings& s);

}  // namespace quarn
