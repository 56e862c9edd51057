/*
 * Keeps a process-wide map from upper-cased names to variable records and passes changes on to a
 * saver. Loaded rows enter undeclared, DefSysVarList puts them in use, and later writes change
 * their value. Writers copy the record under the map's lock and queue it after letting go, so the
 * saver is not called with that lock held. All queueing runs through one function, which drops the
 * record on the cross server or when no saver is installed.
 */
#include "foundation/globals/SysVarList.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/TimeType.h"

namespace quarn {
namespace {

std::mutex g_SysVarLock;                      // the lock named "sysvar"
std::map<std::string, TVarInfo> g_ExtVarList;  // upper-cased name -> variable
// Not owned: the saver must stay alive for as long as it is installed.
std::atomic<ISysVarSaver*> g_saver{nullptr};

// The current local date-time (days since 1899-12-30), as rows store it.
double NowDateTime() {
  const std::int64_t now = GetUnixTime();
  // The zone offset is added before the conversion, so the result is local time: at UTC+8, 28800
  // seconds are added.
  return UnixToDateTime(now + LocalTime(now).tm_gmtoff);
}

void Queue(int mode, std::unique_ptr<TVarInfo> info) {
  if (IsKuaFu()) return;
  if (ISysVarSaver* s = g_saver.load()) s->PostUpdateVar(mode, std::move(info));
}

}  // namespace

void SetSysVarSaver(ISysVarSaver* saver) { g_saver.store(saver); }

std::optional<TVarInfo> GetSysvar(std::string_view sKey) {
  std::string key = UpperAscii(sKey);
  std::lock_guard<std::mutex> g(g_SysVarLock);
  auto it = g_ExtVarList.find(key);
  if (it == g_ExtVarList.end()) return std::nullopt;
  return it->second;
}

bool DefSysVarList(std::string_view sKey, TVarType VarType, std::uint8_t nJoinType) {
  std::string key = UpperAscii(sKey);
  std::lock_guard<std::mutex> g(g_SysVarLock);
  auto it = g_ExtVarList.find(key);
  if (it != g_ExtVarList.end()) {
    // A variable already in use keeps its first declaration; a second one is refused.
    if (it->second.bUse) return false;
    // Only type and join type are taken over. The loaded value and its time stay, so a row holding
    // "5" still reads "5" once declared.
    it->second.btType = VarTypeByte(VarType);
    it->second.nJoinType = nJoinType;
    it->second.bUse = true;
    return true;
  }
  TVarInfo v;
  v.sUserID = "system";
  v.sName = key;
  v.btType = VarTypeByte(VarType);
  v.sValue = VarType == TVarType::VInteger ? "0" : "";
  v.bUse = true;
  v.nJoinType = nJoinType;
  v.tUpdateTime = NowDateTime();
  g_ExtVarList.emplace(key, std::move(v));
  return true;
}

bool SetSysVarJoin(std::string_view sKey, std::uint8_t nJoinType) {
  std::string key = UpperAscii(sKey);
  TVarInfo copy;
  {
    std::lock_guard<std::mutex> g(g_SysVarLock);
    auto it = g_ExtVarList.find(key);
    if (it == g_ExtVarList.end()) return false;
    it->second.nJoinType = nJoinType;
    copy = it->second;
  }
  SaveSysVarList(copy);
  return true;
}

void SaveSysVarList(std::string_view sKey, std::string_view sValue, bool boSave) {
  std::string key = UpperAscii(sKey);
  TVarInfo copy;
  {
    std::lock_guard<std::mutex> g(g_SysVarLock);
    auto it = g_ExtVarList.find(key);
    if (it != g_ExtVarList.end()) {
      TVarInfo& v = it->second;
      // Integer variables hold normalised text: whatever ParseInt32 does not accept is stored as
      // "0".
      if (v.btType == VarTypeByte(TVarType::VInteger)) {
        auto n = ParseInt32(sValue);
        v.sValue = std::to_string(n ? *n : 0);
      } else {
        v.sValue = std::string(sValue);
      }
      v.tUpdateTime = NowDateTime();
      copy = v;
    } else {
      // An unknown name becomes an untyped variable already in use, so a later DefSysVarList for
      // it returns false.
      TVarInfo v;
      v.sUserID = "system";
      v.sName = key;
      v.sValue = std::string(sValue);
      v.btType = VarTypeByte(TVarType::vNone);
      v.bUse = true;
      v.tUpdateTime = NowDateTime();
      v.nJoinType = 0;
      copy = v;
      g_ExtVarList.emplace(key, std::move(v));
    }
  }
  if (boSave) SaveSysVarList(copy);
}

// Builds a fresh record because the saver takes ownership. Its update time is the moment of
// queueing; the record in the map keeps its own.
void SaveSysVarList(const TVarInfo& VarInfo) {
  auto info = std::make_unique<TVarInfo>();
  info->sUserID = VarInfo.sUserID;
  info->sName = VarInfo.sName;
  info->sValue = VarInfo.sValue;
  info->btType = VarInfo.btType;
  info->nJoinType = VarInfo.nJoinType;
  info->bUse = VarInfo.bUse;
  info->tUpdateTime = NowDateTime();
  Queue(0, std::move(info));
}

bool SetSysVarValue(std::string_view sKey, std::string_view sValue, bool boSave) {
  const std::string key = UpperAscii(sKey);
  TVarInfo copy;
  {
    std::lock_guard<std::mutex> g(g_SysVarLock);
    auto it = g_ExtVarList.find(key);
    if (it == g_ExtVarList.end() || !it->second.bUse) return false;
    // The text is stored as given, without the integer normalising that SaveSysVarList does.
    it->second.sValue = std::string(sValue);
    copy = it->second;
  }
  if (boSave) SaveSysVarList(copy);
  return true;
}

// Empties the values of one owner, matched with letter case, and keeps the records and their
// declarations. For the database one mode 1 record naming the owner stands for all of them.
void ClearSysVarList(std::string_view sUserID, bool boSave) {
  {
    std::lock_guard<std::mutex> g(g_SysVarLock);
    for (auto it = g_ExtVarList.rbegin(); it != g_ExtVarList.rend(); ++it)
      if (it->second.sUserID == sUserID) it->second.sValue.clear();
  }
  if (boSave) {
    auto info = std::make_unique<TVarInfo>();
    info->sUserID = std::string(sUserID);
    Queue(1, std::move(info));
  }
}

void AddLoadedSysVar(TVarInfo info) {
  info.sName = UpperAscii(info.sName);
  info.bUse = false;
  std::lock_guard<std::mutex> g(g_SysVarLock);
  // The map copies the name as its key before the assignment moves the record, so the key stays
  // intact.
  g_ExtVarList[info.sName] = std::move(info);
}

std::vector<TVarInfo> SysVarSnapshot() {
  std::lock_guard<std::mutex> g(g_SysVarLock);
  std::vector<TVarInfo> out;
  // The copies come out sorted by upper-cased name, the order of the map.
  out.reserve(g_ExtVarList.size());
  for (auto& [k, v] : g_ExtVarList) out.push_back(v);
  return out;
}

void ClearAllSysVarsForTest() {
  std::lock_guard<std::mutex> g(g_SysVarLock);
  g_ExtVarList.clear();
}

}  // namespace quarn
