#pragma once
// Actions that must run on the thread of a player or a map: run at once when
// the caller is on that thread, otherwise a copy of the action record is
// queued there (30007 into the player's queue, 1017 to the map's world
// thread) and runs later with its parameters as they were at the post.
// Also the bridge to the Lua condition and function NPCs (commands whose
// code is 10000 or more) and the registration of Lua names.
#include <string>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TEnvirnoment;
class TNormNpc;

// An NPC action: the method of TNormNpc with (player, action record).
using TNpcProc = void (*)(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);

void SyncProcByPlayer(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, TNpcProc proc);
void SyncProcByEnvir(TNormNpc& npc, TEnvirnoment* envir, IScriptPlayer* player, const TQuestActionInfo& info,
                     TNpcProc proc);
// By map name: an empty or unknown name runs nothing.
void SyncProcByEnvir(TNormNpc& npc, const std::string& sMapName, IScriptPlayer* player,
                     const TQuestActionInfo& info, TNpcProc proc);

// A Lua condition of the player's world thread's Lua condition NPC.
bool CheckLuaOfLuaNPC(TNormNpc& npc, IScriptPlayer* player, const TQuestConditionInfo& info);
// A Lua action of its Lua function NPC; the result goes to m_nLuaResult.
void RunLuaOfLuaNPC(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info);

}  // namespace quarn
