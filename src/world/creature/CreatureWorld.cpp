// The default ICreatureWorld: each call does the least and logs once.
#include "world/creature/CreatureWorld.h"

#include <atomic>
#include <string>

#include "engine/startup/Placeholders.h"

namespace quarn {

namespace {
ICreatureWorld g_Default;
std::atomic<ICreatureWorld*> g_World{nullptr};
}  // namespace

void LogNotPresentOnce(const char* what) { NotPresent("creature core", what); }

ICreatureWorld& CreatureWorld() {
  ICreatureWorld* w = g_World.load(std::memory_order_acquire);
  return w ? *w : g_Default;
}

void SetCreatureWorld(ICreatureWorld* world) { g_World.store(world, std::memory_order_release); }

std::int32_t ICreatureWorld::SkillCfgValue(std::int32_t, std::int32_t, std::int32_t) {
  LogNotPresentOnce("Skill settings (SkillCfgValue)");
  return 0;
}

std::string ICreatureWorld::MsgHint(std::int32_t) {
  LogNotPresentOnce("Message hints (MsgHint)");
  return {};
}

bool ICreatureWorld::KuafuConnected() { return false; }

void ICreatureWorld::KuafuSpaceMove(TBaseObject*, const std::string&, std::int32_t, std::int32_t) {
  LogNotPresentOnce("Cross-server link (KuafuSpaceMove)");
}

void ICreatureWorld::KuafuEnd(TBaseObject*) { LogNotPresentOnce("Cross-server link (KuafuEnd)"); }

void ICreatureWorld::KuafuBegin(TBaseObject*) { LogNotPresentOnce("Cross-server link (Kuafu)"); }

void ICreatureWorld::MagMakePrivateTransparent(TBaseObject*, std::int64_t) {
  LogNotPresentOnce("Spell engine (MagMakePrivateTransparent)");
}

void ICreatureWorld::DelaySkill(TBaseObject*, const std::string&) {
  LogNotPresentOnce("Spell engine (DelaySkill)");
}

void ICreatureWorld::PickUpMonItems(TBaseObject*, const std::string&, bool) {
  LogNotPresentOnce("Pick-up monsters (AddMonItemList)");
}

void ICreatureWorld::MakeDelayDrillOut(TBaseObject*, std::int64_t, std::int64_t, std::int64_t) {
  LogNotPresentOnce("Monsters (MakeDelayDrillOut)");
}

void ICreatureWorld::NewSafeZoneEX(TEnvirnoment*, std::int32_t, std::int32_t, std::int32_t, std::int64_t) {
  LogNotPresentOnce("Map events (NewSafeZoneEX)");
}

TBaseObject* ICreatureWorld::FireBurnOwner(TCellEvent*, std::int32_t& nDamage, std::int32_t& nSkillId) {
  nDamage = 0;
  nSkillId = 0;
  return nullptr;
}

}  // namespace quarn
