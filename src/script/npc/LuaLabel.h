#pragma once
// The label of a Lua NPC: a function of its own script, called with the
// player's identity text (and, for "@Func,a,b", the texts after the
// commas). Names of g_lstRegistFunc and C functions are not called.
#include <string>

namespace quarn {

class IScriptPlayer;
class TNormNpc;
class TNpcScriptState;

void RunLuaLabel(TNormNpc& npc, TNpcScriptState& st, IScriptPlayer* player, const std::string& sLabel, bool boExtJmp);

}  // namespace quarn
