/*
 * Holds the process-wide flags and the objects that InitUnitGlobals creates and FinalUnitGlobals
 * frees. Single values are atomics that can be read without a lock; the mission has several fields
 * and is copied whole under g_missionMu. The object pointers are plain, so they must be set before
 * other threads read them and cleared after those threads are done.
 */
#include "foundation/globals/ProcessGlobals.h"

#include <mutex>

#include "foundation/Log.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/StopAsked.h"

namespace quarn {

std::atomic<bool> g_boExitServer{false};
std::atomic<bool> g_boStopAsked{false};  // foundation/globals/StopAsked.h
std::atomic<bool> g_boWorkerAbandoned{false};  // foundation/globals/StopAsked.h
std::atomic<bool> boStartReady{false};
std::atomic<bool> boFilterWord{false};
std::atomic<bool> g_DummyAutoLogOn{false};
std::atomic<bool> g_boGetGiftList{false};
std::atomic<bool> g_NewMonItemExit{false};
std::atomic<bool> g_boKuafuServer{false};

std::atomic<std::uint64_t> g_dwStartTick{0};
std::atomic<std::uint64_t> g_dwCheckHeartTime{0};
std::atomic<std::uint8_t> g_nGameTime{0};
std::atomic<std::int32_t> g_nSpiritMutinyTime{0};
std::atomic<std::uint64_t> g_MainThreadID{0};
std::atomic<std::int32_t> g_ServerType{0};

// These pointers protect nothing by themselves; code that runs outside the unit lifetime finds
// null.
TLockedStringList* g_HeroPickItemsList = nullptr;
TLockedStringList* g_WilImageList = nullptr;
TKuaFuVal* g_KuaFuVal = nullptr;
TKuaFuAbil* g_KuaFuAbil = nullptr;

namespace {
std::mutex g_missionMu;
TMissionTarget g_mission;
}  // namespace

// One locked copy keeps the flag, the map and the coordinates of the same mission together.
TMissionTarget GetMission() {
  std::lock_guard<std::mutex> g(g_missionMu);
  return g_mission;
}

void SetMission(TMissionTarget mission) {
  std::lock_guard<std::mutex> g(g_missionMu);
  g_mission = std::move(mission);
}

std::int32_t ReadServerType() {
  auto path = ProgramPath(".\\ServerInfo.txt");
  std::error_code ec;
  // A missing file gives 0 without a log entry; an unreadable one or a bad number is logged.
  if (!std::filesystem::exists(path, ec)) return 0;
  std::string text;
  if (!ReadFileBytes(path.string(), text)) {
    OutErrorLog("ServerInfo.txt: cannot read " + path.string() + ", server type 0");
    return 0;
  }
  auto v = ParseInt32(text);
  if (!v) {
    // At most 64 bytes of the text go into the log, however large the file is.
    OutErrorLog("ServerInfo.txt: \"" + std::string(TrimCtl(text).substr(0, 64)) +
                "\" is not a number, server type 0");
    return 0;
  }
  return *v;
}

void InitUnitGlobals() {
  OpenGlobalValFile();
  // Each object is made only when its pointer is null, so a repeated call does not replace and
  // leak one already in use.
  if (!g_HeroPickItemsList) g_HeroPickItemsList = new TLockedStringList;
  if (!g_WilImageList) g_WilImageList = new TLockedStringList;
  if (!g_KuaFuSynVal) g_KuaFuSynVal = new TKuaFuSynValList;
  if (!g_KuaFuVal) g_KuaFuVal = new TKuaFuVal;
  if (!g_KuaFuAbil) g_KuaFuAbil = new TKuaFuAbil;
  g_ServerType.store(ReadServerType());
}

void FinalUnitGlobals() {
  // Clear needs an object, hence the test; the deletes need none, as deleting null does nothing.
  // Setting each pointer to null afterwards lets InitUnitGlobals create the objects again.
  if (g_WilImageList) g_WilImageList->Clear();
  delete g_WilImageList;
  g_WilImageList = nullptr;
  delete g_HeroPickItemsList;
  g_HeroPickItemsList = nullptr;
  CloseGlobalValFile();
  delete g_KuaFuSynVal;
  g_KuaFuSynVal = nullptr;
  delete g_KuaFuVal;
  g_KuaFuVal = nullptr;
  delete g_KuaFuAbil;
  g_KuaFuAbil = nullptr;
}

}  // namespace quarn
