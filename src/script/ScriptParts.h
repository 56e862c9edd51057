#pragma once
// Wires the script vocabulary into the start-up: the variable name table
// and the trigger label table at the service start, the text action set,
// the Lua name lists (read and published by the start's loads and the
// menu's reloads), the system script NPCs made at the end of the map quest
// load (a data loader must not make them itself), and their release at the
// stop.
namespace quarn {

class IDataLoader;
struct TServiceParts;
// Wraps parts.Other and parts.Loader (their placeholders when unset).
void WireScriptParts(TServiceParts& parts);
// The map quest load as the start-up and the reloads run it: the inner
// loader's, then the system NPCs (also when the list is missing), then the
// scheduled robots reloaded onto the new robot NPC. The inner code.
int LoadMapQuestWithSystemNpcs(IDataLoader& inner);

}  // namespace quarn
