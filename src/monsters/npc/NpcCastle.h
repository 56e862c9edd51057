#pragma once
// The castle as the NPC classes ask it: which castle's war area holds an
// NPC's cell (at war or not), so that an NPC placed there belongs to it,
// and what the merchants ask of a castle (its owning guild, its share of
// their income). The castle subsystem installs its answer at start-up; with
// none installed no NPC belongs to a castle and no castle takes a share.
#include <cstdint>

namespace quarn {

class TBaseObject;
class TEnvirnoment;
class TUserCastle;

class INpcCastle {
 public:
  virtual ~INpcCastle() = default;
  // The castle whose war area holds the cell; nullptr: none.
  virtual TUserCastle* CastleOfArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y) = 0;
  // The main castle (g_Castle); nullptr: none.
  virtual TUserCastle* MainCastle() { return nullptr; }
  // IsMasterGuild(player's guild): the player's guild owns the castle.
  virtual bool IsMasterGuild(TUserCastle* /*castle*/, TBaseObject* /*player*/) { return false; }
  // IncRateGold: the castle's tax share of an amount a merchant received.
  virtual void IncRateGold(TUserCastle* /*castle*/, std::int64_t /*nGold*/) {}
};

void SetNpcCastle(INpcCastle* castle);  // nullptr: none
INpcCastle* NpcCastle();

}  // namespace quarn
