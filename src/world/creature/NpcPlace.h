#pragma once
// What names an NPC's place (its map, map name and cell) is read by other
// threads under the merchant list's lock (the merchant reload): an NPC
// writes it under that lock (the map service WriteNpcPlace), every other
// creature as it is.
#include <functional>

#include "world/creature/BaseObject.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/EnvirServices.h"

namespace quarn {

template <class F>
void WriteCreaturePlace(const TBaseObject& c, F&& write) {
  if (c.m_nType == CRET_NPC)
    if (const auto& guard = EnvirServices().WriteNpcPlace) {
      guard(std::function<void()>(std::ref(write)));
      return;
    }
  write();
}

}  // namespace quarn
