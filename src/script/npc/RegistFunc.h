#pragma once
// g_lstRegistFunc: the names of the engine functions that Lua scripts call
// (295 entries, lower case, "navigation" twice). A Lua NPC's label that
// names one of them runs nothing. Built once at the service start
// (InitLuaFunc), read without locks afterwards, freed at the stop.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Appends the names to the list (made on first use; not emptied first, as
// at every service start the list is new).
void InitLuaFunc();
// The list in its order (empty before InitLuaFunc and after the stop).
std::vector<std::string> RegistFuncNames();
// The name is in the list, letter case ignored.
bool IsRegistFunc(std::string_view sName);
// The stop: the list goes.
void FreeRegistFuncList();

}  // namespace quarn
