#pragma once
// The hidden system NPCs: per world thread the manager ("QManage"), the
// function NPC ("QFunction") and the two Lua NPCs ("LuaFunc", "LuaCond"),
// and one robot NPC ("RobotManage") for the process; and the Lua name
// lists that connect text scripts to the Lua NPCs.
#include <cstdint>
#include <string>
#include <vector>

#include "monsters/NpcManage.h"
#include "script/FuncLableList.h"

namespace quarn {

class IWorldNpc;
class TEnvirThread;
class TMerchant;

// Fixed identities (kManageNpcIdx and kFunctionNpcIdx: the NPC registry's).
inline constexpr std::int32_t kRobotNpcIdx = 999999998;
inline constexpr std::int32_t kLuaCondNpcIdx = 999999995;
inline constexpr std::int32_t kLuaFuncNpcIdx = 999999994;

// Each creates and loads one NPC per world thread (the robot NPC: one for
// the process), in the thread list's order. A failure is logged with the
// NPC and the thread; the NPCs made so far stay.
void QMangeNPC();
// Builds the trigger label table from `labels` first.
void QFunctionNPC(const TFuncLableSource& labels);
void RobotNPC();
void LuaFuncNPC();
void LuaCondNPC();
// All five in their order (the end of the map quest load), with the label
// table built from the loaded item definitions.
void CreateSystemNpcs();

// The robot NPC (g_RobotNPC), or nullptr; freed by FreeRobotNpc (the stop).
TMerchant* RobotNpc();
void FreeRobotNpc();

// "Market_Def\LuaFuncList.txt" / "LuaCondList.txt": fills `list` (file
// order, upper case); the number of lines read, or -1 when the file is
// missing (the list is then unchanged).
int LoadLuaFuncList(std::vector<std::string>& list);
int LoadLuaCondList(std::vector<std::string>& list);

}  // namespace quarn
