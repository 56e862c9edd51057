#pragma once
// The state of one drop pass, shared by the two drop systems' sources.
#include "engine/drops/MonDrops.h"

namespace quarn {

struct TMonDrops::TPass {
  TDropMonster& mon;
  IDropKiller* hiter;
  bool player;       // the killer is a valid player
  IVarActor* actor;  // the killer for variable names, or nullptr
};

}  // namespace quarn
