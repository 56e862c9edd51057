#pragma once
// Process-wide state that lives in the foundation: the flags that tell every
// thread where the process stands, fixed indexes, small counters and the
// objects of the unit lifetime (created before the service starts, freed when
// the process ends). Engine objects and settings belong to their own areas.
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/globals/StringLists.h"

namespace quarn {

// Life flags.
extern std::atomic<bool> g_boExitServer;     // the stop has begun
extern std::atomic<bool> boStartReady;       // the start-up has completed
extern std::atomic<bool> boFilterWord;       // chat filtering is on
extern std::atomic<bool> g_DummyAutoLogOn;   // dummy players log on by themselves
extern std::atomic<bool> g_boGetGiftList;    // a gift list request is under way
extern std::atomic<bool> g_NewMonItemExit;   // the new monster drop table was loaded
// This process is the cross server (the settings' nKuafuServer is 1); the
// settings store sets it whenever it publishes the settings.
extern std::atomic<bool> g_boKuafuServer;
inline bool IsKuaFu() { return g_boKuafuServer.load(std::memory_order_relaxed); }

// Ticks and small values.
extern std::atomic<std::uint64_t> g_dwStartTick;        // set by the service start
extern std::atomic<std::uint64_t> g_dwCheckHeartTime;   // last cross-server heartbeat
extern std::atomic<std::uint8_t> g_nGameTime;           // light phase of the hour
extern std::atomic<std::int32_t> g_nSpiritMutinyTime;   // Unix seconds until the prayer mutiny ends (0: none)
extern std::atomic<std::uint64_t> g_MainThreadID;       // the main thread's id
extern std::atomic<std::int32_t> g_ServerType;          // from ".\ServerInfo.txt"

// Item definition indexes of the currencies (currency items are index <= 100).
constexpr std::int32_t g_GoldIndex = 1;
constexpr std::int32_t g_YBIndex = 2;
constexpr std::int32_t g_BindGoldIndex = 4;
constexpr std::int32_t g_CreditIndex = 15;

// The mission target monsters head for; set and read as a whole.
struct TMissionTarget {
  bool boMission = false;
  std::string sMissionMap;
  std::int32_t nMissionX = 0;
  std::int32_t nMissionY = 0;
};
TMissionTarget GetMission();
void SetMission(TMissionTarget mission);

// Objects of the unit lifetime (null before InitUnitGlobals / after FinalUnitGlobals).
extern TLockedStringList* g_HeroPickItemsList;
extern TLockedStringList* g_WilImageList;
extern TKuaFuVal* g_KuaFuVal;
extern TKuaFuAbil* g_KuaFuAbil;

// Unit start: ".\GlobalVal.ini" read into memory, the hero pick-up list, the
// image list, the cross-server synchronised values, values and abilities, in
// that order, then the server type read. Call once, before other threads.
void InitUnitGlobals();
// Unit end, in this order: image list (emptied, then freed), hero pick-up
// list, the global values file, synchronised values, values, abilities.
void FinalUnitGlobals();

// ".\ServerInfo.txt": the whole text, trimmed, as a decimal integer; 0 when
// the file is missing or does not hold a number (logged).
std::int32_t ReadServerType();

}  // namespace quarn
