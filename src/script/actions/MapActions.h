#pragma once
// The map, gate and mirror-map actions (MapModes, MapGates), the monster
// and spawn actions (MapMonsters) and the NPC and client-binding actions
// (MapNpcs) of the NPC scripts. RegisterMapActions enters them in the
// dispatch table at start-up (WireScriptParts) and installs the per-map
// summary (MapSummary.h) they read for maps of other world threads.
#include <cstdint>
#include <string>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TEnvirnoment;
class TNormNpc;

void RegisterMapActions();
void RegisterMapModeActions();
void RegisterMapGateActions();
void RegisterMapMonsterActions();
void RegisterMapNpcActions();

// Who changes a map mode. The text scripts know more words than Lua does
// ("KILLER", "MISSION" and the bracketed NOTALLOWUSEMAGIC / NOALLOWUSEITEMS
// lists), and Lua reads the number of "RUNHUMAN" and "RUNMON" with the
// plain text-to-integer conversion (0 when not a number) where the text
// scripts use Str_ToInt.
enum class TMapModeCaller : std::uint8_t { Script, Lua };

// SETMAPMODE's change of one mode word on a flag record (on: parameter 3
// given). False for a word the caller does not know.
struct TMapFlag;
bool ApplyMapMode(TMapFlag& flag, const std::string& sMode, const std::string& sOn, const std::string& sValue2,
                  TMapModeCaller caller = TMapModeCaller::Script);
// On the map's own thread: the change of the mode word on the map named
// by sParam1 (word sParam2, on sParam3, second value sParam4), then the
// map's players learn the modes (also after a word that changed nothing).
void SetMapModeOnMapThread(const TQuestActionInfo& a, TMapModeCaller caller);

// ADDMAPGATE's walkable-point search: (x, y) in place.
void GateWalkablePoint(TEnvirnoment& envir, std::int32_t& x, std::int32_t& y);

// Gates wider than this are refused (a script error): a mistyped range
// would cover a whole map with gates.
inline constexpr std::int32_t kMaxGateRange = 100;
// MONGENEX makes at most this many monsters per line (logged).
inline constexpr std::int32_t kMaxMonGenPerLine = 1000;

// Handlers reached directly by the tests (the dispatcher reaches them
// through the table).
namespace map_monsters {
void ActionOfKillMapMon(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a);
void ActionOfSetGlobalMonDropRate(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a);
void ActionOfSetGlobalMonGenRate(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a);
void ActionOfDoTaunt(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a);
// MONGENEX's creation on the map's own thread (the line already checked).
void MonGenExOnThread(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& a);
}  // namespace map_monsters

// The registered map of that name (nullptr for an empty or unknown one).
TEnvirnoment* ActionMap(const std::string& sName);
// Writes a script variable of the player (nothing without one).
void SetActionVar(IScriptPlayer* player, const std::string& sVar, const std::string& sValue);

// Script-action error lines of this family: an empty text, the keyword.
void MapActionError(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info, const char* sCmd);

}  // namespace quarn
