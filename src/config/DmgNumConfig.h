#pragma once
// The damage-number styles of the current settings, as CalCulateDmgNum
// takes them (all 0 when there are no settings).
#include "config/ConfigStore.h"
#include "foundation/globals/Formula.h"

namespace quarn {

inline TDmgNumConfig CurrentDmgNumConfig() {
  TDmgNumConfig c;
  if (const TGameConfig* cfg = g_DataConfig.Get()) {
    c.nPower1 = cfg->nPower1;
    c.nPower2 = cfg->nPower2;
    c.nPower3 = cfg->nPower3;
    c.nPowerID1 = cfg->nPowerID1;
    c.nPowerID2 = cfg->nPowerID2;
    c.nPowerID3 = cfg->nPowerID3;
  }
  return c;
}

}  // namespace quarn
