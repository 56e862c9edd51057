#pragma once
// Pieces of the map run that the monster subsystem uses for its part.
#include <cstdint>
#include <functional>
#include <vector>

namespace quarn {

class TBaseObject;

// A generator monster the surplus release takes: live, no ghost, no boss,
// no live master.
bool SurplusReleasable(TBaseObject* mon);
// The surplus release over a map's generators (index 0, the catch-all
// generator, is spared): each releasable monster is made a ghost and handed
// to addRunMon, which disposes of it. Returns how many were released.
std::int32_t ReleaseSurplusMonsters(const std::vector<std::vector<TBaseObject*>*>& generators,
                                    const std::function<void(TBaseObject*)>& addRunMon);

}  // namespace quarn
