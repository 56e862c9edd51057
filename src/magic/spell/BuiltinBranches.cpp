/*
 * Hands one manager to the four group installers in turn, bolts first.
 */
#include "magic/spell/BuiltinBranches.h"

namespace quarn {

void InstallBuiltinBranches(TMagicManager& mm) {
  spell::InstallBoltBranches(mm);
  spell::InstallAreaBranches(mm);
  spell::InstallCallBranches(mm);
  spell::InstallAmuletBranches(mm);
}

}  // namespace quarn
