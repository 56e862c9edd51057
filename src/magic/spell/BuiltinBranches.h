#pragma once
// Installs the cast branches of the built-in spells and of the amulet
// spells on a manager; start-up only, before any world thread casts. The
// branches reach the effect routines through the process's MagicManager.
namespace quarn {

class TMagicManager;

namespace spell {
void InstallBoltBranches(TMagicManager& mm);     // bolts, lines, the fist fight
void InstallAreaBranches(TMagicManager& mm);     // area spells and fields
void InstallCallBranches(TMagicManager& mm);     // healing, support and the plain calls
void InstallAmuletBranches(TMagicManager& mm);   // the spells that burn an amulet
}  // namespace spell

// Every branch above.
void InstallBuiltinBranches(TMagicManager& mm);

}  // namespace quarn
