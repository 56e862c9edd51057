#pragma once
// The two game-option pages: test and service modes, user limits, trial
// mode, group and guild sizes, the gold cap; running through others,
// trade, item drops, poison, critical hits and regeneration.
#include <cstdint>

namespace quarn {

struct TCfgGameOptionFields {
  std::int32_t nTestLevel = 1;
  std::int32_t nTestGold = 0;
  std::int32_t nTestUserLimit = 1000;
  bool boServiceMode = false;
  bool boNonPKServer = false;
  std::int32_t nUserFull = 1000;
  std::uint32_t dwDecLightItemDrugTime = 500;
  std::int32_t nGroupMembersMax = 10;
  std::int32_t nGuildMembersMax = 100;
  std::int32_t nHumanTryModeMaxGold = 100000;
  std::int32_t nTryModeLevel = 7;
  bool boTryModeUseStorage = false;
  std::int32_t nStartPermission = 0;  // only the low byte is used
  bool boDiableHumanRun = false;
  bool boRunHuman = false;
  bool boRunMon = false;
  bool boRunNpc = false;
  bool boRunGuard = false;
  bool boCortRunMon = false;
  bool boCortRunHum = false;
  bool boHumRunCort = false;
  bool boWarDisHumRun = false;
  bool boGMRunAll = true;
  bool boSafeZoneRunAll = false;
  bool boDisRunSafeZoneNpc = false;
  bool boDisRunSafeZoneStall = false;
  bool boDisRunSafeZoneOffline = false;
  std::int32_t nThroughValue = 0;  // the client's bit mask of the run switches
  std::int32_t nScriptGotoCountLimit = 1500;
  bool boControlDropItem = false;
  bool boInSafeDisableDrop = false;
  std::int32_t nCanDropGold = 1000;
  std::int32_t nCanDropPrice = 500;
  std::uint32_t dwPosionDecHealthTime = 2500;
  std::int32_t nPosionDamagarmor = 12;
  std::int32_t nPhyBjPower = 200;
  std::int32_t nMagBjPower = 200;
  std::int32_t nHpPlaySpeed = 6000;
  std::int32_t nHpPlayBase = 10;
  std::int32_t nHpPlayRate = 15;
  std::int32_t nHpComfortDesc = 500;
  std::int32_t nMpPlaySpeed = 16000;
  std::int32_t nMpPlayBase = 30;
  std::int32_t nMpPlayRate = 55;
  std::int32_t nMpComfortDesc = 500;
  std::int32_t nHpMonSpeed = 6000;
  std::int32_t nHpMonRate = 15;
  std::int32_t nMpMonSpeed = 16000;
  std::int32_t nMpMonRate = 55;
  bool boAllowTongqu = false;
  bool boBindPlayHum = false;
  bool boNPCSaveGoods = true;
  std::int32_t nBindPlayHumTime = 120;
  bool boTestServer = true;
  bool boVentureServer = false;
  std::uint32_t dwTryDealTime = 3000;
  std::uint32_t dwDealOKTime = 1000;
  bool boDisableDeal = false;
  std::int32_t nDealGoldTypeId = 1;
  std::int32_t nDealLv = 1;
  std::int32_t nHealthTick = 600;
  std::int32_t nHpBase = 10;
  std::int32_t nMpBase = 10;
  std::int32_t nMonCrashTick = 500;
  // The gold cap itself; the file holds it in units of kGoldNumMaxUnit.
  std::uint64_t nGoldNumMax = 2'100'000'000;
  std::int32_t nUpgradePointMaxLv = 100;
  std::int32_t nLeaveGroupTime = 3;  // minutes

  // Milliseconds between two health (mana) regeneration steps of a player
  // or hero at comfort level `aComfort` (at most 20 counts); at least 1.
  std::int32_t GetHpPlaySpeed(std::uint8_t aComfort) const { return PlaySpeed(nHpPlaySpeed, nHpComfortDesc, aComfort); }
  std::int32_t GetMpPlaySpeed(std::uint8_t aComfort) const { return PlaySpeed(nMpPlaySpeed, nMpComfortDesc, aComfort); }

 private:
  static std::int32_t PlaySpeed(std::int32_t speed, std::int32_t desc, std::uint8_t comfort) {
    const std::int64_t level = comfort > 20 ? 20 : comfort;
    const std::int64_t v = static_cast<std::int64_t>(speed) - level * desc;
    return v > 1 ? static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v) : 1;
  }
};

inline constexpr std::uint32_t kGoldNumMaxUnit = 100'000'000;

// Bits of the client's run-through mask (nThroughValue).
enum : std::int32_t {
  kThroughRunHuman = 2,
  kThroughRunMon = 4,
  kThroughRunNpc = 8,
  kThroughRunGuard = 16,
  kThroughCortRunMon = 32,
  kThroughCortRunHum = 64,
  kThroughWarDisHumRun = 128,
  kThroughGMRunAll = 256,
  kThroughSafeZoneRunAll = 512,
  kThroughDisRunSafeZoneNpc = 1024,
  kThroughDisRunSafeZoneStall = 2048,
  kThroughDisRunSafeZoneOffline = 4096,
};

// The mask the option page stores in nThroughValue when it saves.
constexpr std::int32_t ThroughValueOf(const TCfgGameOptionFields& f) {
  return (f.boRunHuman ? kThroughRunHuman : 0) | (f.boRunMon ? kThroughRunMon : 0) |
         (f.boRunNpc ? kThroughRunNpc : 0) | (f.boRunGuard ? kThroughRunGuard : 0) |
         (f.boCortRunMon ? kThroughCortRunMon : 0) | (f.boCortRunHum ? kThroughCortRunHum : 0) |
         (f.boWarDisHumRun ? kThroughWarDisHumRun : 0) | (f.boGMRunAll ? kThroughGMRunAll : 0) |
         (f.boSafeZoneRunAll ? kThroughSafeZoneRunAll : 0) |
         (f.boDisRunSafeZoneNpc ? kThroughDisRunSafeZoneNpc : 0) |
         (f.boDisRunSafeZoneStall ? kThroughDisRunSafeZoneStall : 0) |
         (f.boDisRunSafeZoneOffline ? kThroughDisRunSafeZoneOffline : 0);
}

}  // namespace quarn
