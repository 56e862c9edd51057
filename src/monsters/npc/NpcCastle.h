#pragma once
// The castle as the NPC classes ask it: which castle's war area holds an
// NPC's cell (at war or not), so that an NPC placed there belongs to it,
// and what the merchants ask of a castle (its owning guild, its share of
// their income). The castle subsystem installs its answer at start-up; with
// none installed no NPC belongs to a castle and no castle takes a share.
#include <cstdint>
#include <string>

namespace quarn {

class TBaseObject;
class TEnvirnoment;
class TUserCastle;

// A gate as the castle official shows it.
enum class TCastleGate { Missing, Destroyed, Open, Closed };

// What the castle official reads of a castle.
struct TCastleState {
  std::string sName;
  std::string sOwnGuild;
  std::int64_t nTotalGold = 0;
  std::int64_t nTodayIncome = 0;
};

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

  // ---- the castle official and the guild official ----
  // False when the castle cannot be read.
  virtual bool State(TUserCastle* /*castle*/, TCastleState& /*out*/) { return false; }
  // Gate 0 main, 1 left, 2 right.
  virtual TCastleGate Gate(TUserCastle* /*castle*/, std::int32_t /*index*/) { return TCastleGate::Missing; }
  // Renames the castle, saves it and refreshes its guild's shown names.
  virtual bool Rename(TUserCastle* /*castle*/, const std::string& /*sName*/) { return false; }
  // The treasury moves: 1 done, -1 not the owning guild's leader, -2 and
  // -3 refused by the amounts, -4 a bad amount.
  virtual std::int32_t WithDrawalGolds(TUserCastle* /*castle*/, TBaseObject* /*player*/, std::int64_t /*nGold*/) {
    return -4;
  }
  virtual std::int32_t ReceiptGolds(TUserCastle* /*castle*/, TBaseObject* /*player*/, std::int64_t /*nGold*/) {
    return -4;
  }
  virtual void MainDoorControl(TUserCastle* /*castle*/, bool /*boClose*/, std::int32_t /*index*/) {}
  // Repairs a gate (0-2) or wall (1-3); false when refused.
  virtual bool RepairDoor(TUserCastle* /*castle*/, std::int32_t /*index*/) { return false; }
  virtual bool RepairWall(TUserCastle* /*castle*/, std::int32_t /*index*/) { return false; }
  // SetOwnerGuild: the castle passes to that guild (number as the script
  // gives it); false when the castle cannot.
  virtual bool SetOwnerGuild(TUserCastle* /*castle*/, const std::string& /*sGuild*/, std::int64_t /*nNumber*/) {
    return false;
  }
  // Takes an amount from the treasury (a repair's price).
  virtual void TakeGold(TUserCastle* /*castle*/, std::int64_t /*nGold*/) {}
  // The castle's map, whose world thread hires its guards and archers.
  virtual TEnvirnoment* CastleMap(TUserCastle* /*castle*/) { return nullptr; }
  // IsMember: the player's guild owns the castle.
  virtual bool IsMember(TUserCastle* /*castle*/, TBaseObject* /*player*/) { return false; }
  // Registers the guild as an attacker of the next siege; true when added.
  virtual bool NpcAddAttacker(TUserCastle* /*castle*/, const std::string& /*sGuildName*/) { return false; }
};

void SetNpcCastle(INpcCastle* castle);  // nullptr: none
INpcCastle* NpcCastle();

}  // namespace quarn
