#pragma once
// Installs the cast branches of the summons (17, 30, 105, 140, 1055), the clones
// (127, 1174), the drain (136), the soul doll (160) and the cloaks (18, 19)
// on a manager; start-up only. The branches reach the effect routines
// through the process's MagicManager.
namespace quarn {

class TMagicManager;
void InstallServantBranches(TMagicManager& mm);

}  // namespace quarn
