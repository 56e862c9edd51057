#pragma once
// The castle as the NPC classes ask it: which castle's war area holds an
// NPC's cell (at war or not), so that an NPC placed there belongs to it.
// The castle subsystem installs its answer at start-up; with none installed
// no NPC belongs to a castle.
#include <cstdint>

namespace quarn {

class TEnvirnoment;
class TUserCastle;

class INpcCastle {
 public:
  virtual ~INpcCastle() = default;
  // The castle whose war area holds the cell; nullptr: none.
  virtual TUserCastle* CastleOfArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y) = 0;
};

void SetNpcCastle(INpcCastle* castle);  // nullptr: none
INpcCastle* NpcCastle();

}  // namespace quarn
