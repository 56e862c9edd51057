// The default ICreatureWorld: each call does the least and logs once.
#include "world/creature/CreatureWorld.h"

#include <atomic>
#include <string>

#include "engine/startup/Placeholders.h"
#include "world/creature/MissingOnce.h"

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

// ---- the spell engine's part of a hit: neutral answers until it is installed ----
// These run on every hit: after the first notice each costs one load.

bool ICreatureWorld::FindMagic(std::int32_t, TCombatMagic&) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (FindMagic)");
  return false;
}

bool ICreatureWorld::SkillDecAcDun(const std::string&, TSkillDecACDunInfo&) { return false; }

std::int64_t ICreatureWorld::DamageBubbleDefence(TBaseObject*, std::int64_t nDamage) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (DamageBubbleDefence)");
  return nDamage;
}

std::int64_t ICreatureWorld::RingMagicProtect(TBaseObject*, TBaseObject*, std::int64_t nDamage) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (RingMagicProtect)");
  return nDamage;
}

void ICreatureWorld::ClacThrunderThornsDmg(TBaseObject*, TBaseObject*) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (ClacThrunderThornsDmg)");
}

std::int64_t ICreatureWorld::ClacFlowerTranWoodDmg(TBaseObject*, TBaseObject*, std::int64_t) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (ClacFlowerTranWoodDmg)");
  return 0;
}

void ICreatureWorld::MakePosionVal(TBaseObject*, TBaseObject*, std::int64_t, std::int32_t) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (MakePosionVal)");
}

void ICreatureWorld::ClacCurseDoll(TBaseObject*, TBaseObject*, std::int64_t) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (ClacCurseDoll)");
}

std::int32_t ICreatureWorld::ExtraHeal(TBaseObject*) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (ExtraHeal)");
  return 0;
}

bool ICreatureWorld::MagPushFuncCall(TBaseObject*, TBaseObject*, std::int32_t, bool, std::int32_t) {
  static TMissingOnce once;
  once.Say("creature core", "Spell engine (MagPushFuncCall)");
  return true;
}

}  // namespace quarn
