// Script actions on the world around the script: monsters of a map, kill
// rates, fire around the NPC, NPCs, map routes and mirror maps, moving the
// player or its group, and the player's own kick and kill marks.
#include "script/actions/EnvKit.h"
#include "script/npc/NpcCommands.h"

namespace quarn {

void RegisterEnvWorldActions() {}

}  // namespace quarn
