// The default answers of ICreatureDeathWorld: each does the least and says
// once that its subsystem is missing. The installed object overrides them.
#include <atomic>

#include "engine/drops/MonDrops.h"
#include "foundation/records/UserItem.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/creature/MissingOnce.h"

namespace quarn {

namespace {
// The class has no data members, so this one object can answer for every caller.
ICreatureDeathWorld g_DefaultDeathWorld;
// A null pointer means the default answers. The pointer is borrowed: storing a new one deletes
// nothing, so an installed object must outlive its last caller.
std::atomic<ICreatureDeathWorld*> g_DeathWorld{nullptr};
}  // namespace

// The pointer is loaded once into a local, so the null test and the dereference see the same value
// even if another thread stores in between. The acquire load pairs with the release store in
// SetCreatureDeathWorld: a thread that sees the new pointer also sees what the installing thread
// wrote to the object before storing it. Callers get a reference and need no null check.
ICreatureDeathWorld& CreatureDeathWorld() {
  ICreatureDeathWorld* w = g_DeathWorld.load(std::memory_order_acquire);
  return w ? *w : g_DefaultDeathWorld;
}

void SetCreatureDeathWorld(ICreatureDeathWorld* world) { g_DeathWorld.store(world, std::memory_order_release); }

// The static sits inside the expansion, so each place that uses the macro has its own flag: a
// message from GetBoxData does not silence the one from CopyToUserItemFromID.
#define QUARN_MISSING(sub, what)   \
  do {                             \
    static TMissingOnce once;      \
    once.Say(sub, what);           \
  } while (0)

// On false the output record is left as the caller passed it, so its fields mean nothing until the
// result has been tested.
bool ICreatureDeathWorld::GetStdItem(std::int32_t, TDropStdItem&) {
  QUARN_MISSING("items", "item definitions for ground drops");
  return false;
}
bool ICreatureDeathWorld::GetItemFragment(const TUserItem&, std::int32_t&, std::int32_t&, std::int32_t&) {
  return false;  // no fragment attributes without the item layer
}
void ICreatureDeathWorld::ChangeFragmentValue(TUserItem&, std::int32_t) {
  QUARN_MISSING("items", "ChangeFragmentValue");
}
std::unique_ptr<TUserItem> ICreatureDeathWorld::CopyToUserItemFromID(std::int32_t, std::int32_t) {
  QUARN_MISSING("items", "CopyToUserItemFromID");
  return nullptr;
}
bool ICreatureDeathWorld::GetBoxData(std::int32_t, std::int32_t, std::uint8_t, std::uint8_t,
                                     std::vector<TBoxEntry>&) {
  QUARN_MISSING("items", "GetBoxData (boxes in bags stay closed)");
  return false;
}
// Refusing here agrees with GetBoxData, which lists no contents by default.
bool ICreatureDeathWorld::CheckBoxCanOpen(std::int32_t) { return false; }
void ICreatureDeathWorld::RandomUpgradeItemEx(TUserItem&, std::int32_t) {
  QUARN_MISSING("items", "RandomUpgradeItemEx");
}
// NoLimit, not Refused: without the limit list a drop goes ahead.
TDropLimitAnswer ICreatureDeathWorld::TakeDropLimit(const std::string&) {
  QUARN_MISSING("monster drop limits", "MonDropLimitList (no limit applies)");
  return TDropLimitAnswer::NoLimit;
}
void ICreatureDeathWorld::RollMonsterDrops(TDropMonster&, IDropKiller*) {
  QUARN_MISSING("user engine", "MonGetRandomItems (monsters roll no drops)");
}
void ICreatureDeathWorld::ItemLog(const TDropLogRec&) { QUARN_MISSING("game log", "TClientLogger.ItemUse"); }
void ICreatureDeathWorld::GoldLog(TBaseObject*, std::int64_t, std::int64_t, const std::string&) {
  QUARN_MISSING("game log", "TClientLogger.GoldUse");
}
void ICreatureDeathWorld::BossDie(TBaseObject*, TBaseObject*) { QUARN_MISSING("game log", "TClientLogger.BossDie"); }
void ICreatureDeathWorld::HumDie(TBaseObject*, TBaseObject*) { QUARN_MISSING("game log", "TClientLogger.HumDie"); }
void ICreatureDeathWorld::SendWorldMsg(const std::string&) { QUARN_MISSING("user engine", "SendWorldMsg"); }
// The summoning caller must be ready for nullptr, which here means that nothing was placed on the
// map.
TBaseObject* ICreatureDeathWorld::RegenMonsterByName(TEnvirnoment*, std::int32_t, std::int32_t, const std::string&,
                                                     TBaseObject*) {
  QUARN_MISSING("monsters", "RegenMonsterByName (no slave is made)");
  return nullptr;
}
void ICreatureDeathWorld::MonGenDeath(TBaseObject*) { QUARN_MISSING("monsters", "spawn entry at death"); }
void ICreatureDeathWorld::SaveHeroRcd(TBaseObject*) { QUARN_MISSING("companions", "SaveHeroRcd"); }
TBaseObject* ICreatureDeathWorld::PlayerByAccount(const std::string&) {
  QUARN_MISSING("user engine", "GetPlayObject by account");
  return nullptr;
}
TBaseObject* ICreatureDeathWorld::PlayerByName(const std::string&) {
  QUARN_MISSING("user engine", "GetPlayObject by name");
  return nullptr;
}
void ICreatureDeathWorld::QuestClick(TCellCreature*, TBaseObject*) { QUARN_MISSING("NPC scripts", "quest NPC click"); }
// The ring answers come from the spell engine's rings (the process installs
// them); bare, a ring has no cool-down and revives no one.
std::int64_t ICreatureDeathWorld::GetRingCD(TBaseObject*, std::int32_t) { return 0; }
// This answers without a message, because false is also the ordinary result for a creature that no
// ring revives.
bool ICreatureDeathWorld::RingMagicRelive(TBaseObject*) { return false; }
void ICreatureDeathWorld::SendReliveResisTime(TBaseObject*, std::int32_t) {}

#undef QUARN_MISSING

}  // namespace quarn
