#pragma once
// The guild official and the castle official of "Npcs.txt": script NPCs
// whose pages the NPC script interpreter serves.
#include <cstdint>

#include "monsters/npc/NormNpc.h"
#include "world/creature/CreatureConsts.h"

namespace quarn {

class TGuildOfficial : public TNormNpc {
 public:
  explicit TGuildOfficial(std::int32_t nRace = 0) : TNormNpc(nRace) {
    m_wRaceImg = RACE_IMG_SCRIPT_NPC;
    m_wAppr = kGuildOfficialAppr;
  }

 private:
  static constexpr std::uint16_t kGuildOfficialAppr = 8;
};

class TCastleOfficial : public TMerchant {
 public:
  explicit TCastleOfficial(std::int32_t nRace = 0) : TMerchant(nRace) {}
};

}  // namespace quarn
