#pragma once
// The system variables (`g_ExtVarList` under `g_SysVarLock`): named
// server-wide variables that scripts declare and that the variable database
// worker keeps. Records are handed out as copies.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/globals/VarInfo.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

// The variable database worker's side: takes ownership of each record.
// mode 0: save this variable; mode 1: empty the stored values of the owner.
struct ISysVarSaver {
  virtual ~ISysVarSaver() = default;
  virtual void PostUpdateVar(int mode, std::unique_ptr<TVarInfo> info) = 0;
};
// Installed by the database layer at start-up (none: nothing is queued).
// The cross server (IsKuaFu) queues nothing.
void SetSysVarSaver(ISysVarSaver* saver);

std::optional<TVarInfo> GetSysvar(std::string_view sKey);
bool DefSysVarList(std::string_view sKey, TVarType VarType, std::uint8_t nJoinType);
bool SetSysVarJoin(std::string_view sKey, std::uint8_t nJoinType);
void SaveSysVarList(std::string_view sKey, std::string_view sValue, bool boSave);
void SaveSysVarList(const TVarInfo& VarInfo);
void ClearSysVarList(std::string_view sUserID, bool boSave);
// Replaces the value text of a declared variable that is in use, leaving
// its update time; queued for saving when boSave. False when there is no
// such variable.
bool SetSysVarValue(std::string_view sKey, std::string_view sValue, bool boSave);
// A row loaded from the database at start: added undeclared (or replaced).
void AddLoadedSysVar(TVarInfo info);
std::vector<TVarInfo> SysVarSnapshot();
void ClearAllSysVarsForTest();

}  // namespace quarn
