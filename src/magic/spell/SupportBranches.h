#pragma once
// Installs the cast branches of the healing, self-enhancement, curse and
// taming spells (ids 2, 6, 20, 29, 31, 32, 102, 106, 128, 133) on a
// manager; start-up only. The branches reach the effect routines through
// the process's MagicManager.
namespace quarn {

class TMagicManager;
void InstallSupportBranches(TMagicManager& mm);

}  // namespace quarn
