#pragma once
// The guild official and the castle official of "Npcs.txt": script NPCs
// whose pages the NPC script interpreter serves.
#include "monsters/npc/NormNpc.h"

namespace quarn {

class TGuildOfficial : public TNormNpc {
 public:
  explicit TGuildOfficial(std::int32_t nRace = 0) : TNormNpc(nRace) {}
};

class TCastleOfficial : public TMerchant {
 public:
  explicit TCastleOfficial(std::int32_t nRace = 0) : TMerchant(nRace) {}
};

}  // namespace quarn
