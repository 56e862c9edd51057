#pragma once
// The monster manager and NPC registry of each map, kept in the map's
// manager slot (made on first use, freed with the map).
#include "world/maps/Envir.h"

namespace quarn {

class TMonManage;
class TNpcManage;

// nullptr for nullptr or a map that is no longer valid.
TMonManage* MonManageOf(TEnvirnoment* envir);
TNpcManage* NpcManageOf(TEnvirnoment* envir);

}  // namespace quarn
