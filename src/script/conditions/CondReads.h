#pragma once
// What the condition tests read from subsystems that live above the script
// area or are not built yet: the guild manager, the castle an NPC belongs
// to, marriage and divorce, titles, pets, heroes, the attribute-point
// manager and the money rules. Each owner installs its reads at start-up
// (src/app); while a read is missing, the tests that need it are false and
// the gap is logged once.
#include <cstdint>
#include <functional>
#include <string>

#include "world/creature/CreatureServices.h"

namespace quarn {

class TNormNpc;
class TPlayObject;

// The castle an NPC belongs to, as the siege tests see it.
enum class TCondCastleRel : std::uint8_t { Attack, Defense, AttackAlly, DefenseAlly };
struct TCondGate {
  bool boExists = false;  // the castle has this gate
  bool boDeath = false;
  bool boOpened = false;
};
struct TCondCastle {
  std::int64_t nChangeDate = 0;  // Unix seconds
  std::int64_t nWarDate = 0;
  TCondGate main, left, right;
};

struct TCondReads {
  // ---- guilds (the guild manager) ----
  std::function<ICreatureGuild*(const std::string& sName)> FindGuild;  // name, case ignored
  std::function<std::int32_t(const ICreatureGuild& g)> GuildMemberCount;
  std::function<std::int32_t(const ICreatureGuild& g)> GuildMemberMax;
  // ---- castles ----
  // The NPC's castle; false when the NPC belongs to none.
  std::function<bool(TNormNpc& npc, TCondCastle& out)> NpcCastle;
  std::function<bool(TNormNpc& npc, const ICreatureGuild& g, TCondCastleRel rel)> NpcCastleRelation;
  // The game's castle at war with the player on its secret / palace map.
  std::function<bool(TPlayObject& p)> InCastleWarSecret;
  std::function<bool(TPlayObject& p)> InCastleWarPalace;
  // ---- marriage and divorce ----
  std::function<std::string()> MarrayRingName;
  std::function<bool(TPlayObject& p)> ReqMarray;
  std::function<bool(TPlayObject& p)> ReqDivorce;
  std::function<bool(TPlayObject& p)> TakeOffRing;
  std::function<bool(TPlayObject& p)> TakeOnRing;
  // ---- titles ----
  std::function<bool(TPlayObject& p, const std::string& sItemName)> HasTitle;
  std::function<std::int32_t(TPlayObject& p)> TitleCount;
  // ---- pets (-1: the player has no pet manager) ----
  std::function<std::int32_t(TPlayObject& p)> PetCount;
  // Entry idx of the pet list: its state and attack flag; false out of range.
  std::function<bool(TPlayObject& p, std::int32_t idx, std::int32_t& state, std::int32_t& attackFlag)> Pet;
  std::function<std::int32_t(TPlayObject& p)> CurPetIdx;
  // ---- heroes ----
  // The hero's luck (its system value slot 88) and rest state; false: no hero.
  std::function<bool(TPlayObject& p, std::int32_t& luck, std::int32_t& relax)> Hero;
  // ---- money ----
  // The balance with its bound and substitute currencies (GetMoneyCount);
  // without it the plain balance is read.
  std::function<std::int64_t(TPlayObject& p, std::int32_t id)> MoneyCount;
  // The total of the currencies bound to a group (GetBindMoneyCount).
  std::function<std::int64_t(TPlayObject& p, std::int32_t group)> BindMoneyCount;
};

// Replaces the reads whole (tests).
void SetCondReads(const TCondReads& reads);
// Sets some reads and keeps the others: each owner sets its own fields at
// start-up, in whatever order the owners start.
void EditCondReads(const std::function<void(TCondReads&)>& edit);
const TCondReads& CondReads();

// The read `what` is missing: false, logged once.
bool CondReadMissing(const char* what);

}  // namespace quarn
