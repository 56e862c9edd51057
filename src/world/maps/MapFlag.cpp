/*
 * Fills in the few starting values of a flag record that differ from zero.
 */
#include "world/maps/MapFlag.h"

namespace quarn {

TMapFlag MakeDefaultMapFlag() {
  TMapFlag f;
  f.nL = 1;
  f.nNEEDSETONFlag = -1;
  f.nNeedONOFF = -1;
  f.nMusicID = -1;
  f.AddValueRate.fill(100);
  return f;
}

}  // namespace quarn
