// The default ICreatureWorld: each call does the least and logs once.
#include "world/creature/CreatureWorld.h"
#include "world/creature/StrikeEvents.h"
#include "world/creature/BaseObject.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>

#include "engine/startup/Placeholders.h"
#include "world/creature/BaseObject.h"
#include "world/creature/MissingOnce.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/StartPointManage.h"

namespace quarn {

namespace {
// The effect of a confinement's border marks.
constexpr std::int32_t kConfineBorderEffect = 2950;
ICreatureWorld g_Default;
std::atomic<ICreatureWorld*> g_World{nullptr};
std::atomic<TCreatureHintText> g_HintText{nullptr};
}  // namespace

void LogNotPresentOnce(const char* subsystem, const char* what) { NotPresent(subsystem, what); }

ICreatureWorld& CreatureWorld() {
  ICreatureWorld* w = g_World.load(std::memory_order_acquire);
  return w ? *w : g_Default;
}

void SetCreatureWorld(ICreatureWorld* world) { g_World.store(world, std::memory_order_release); }

std::int32_t ICreatureWorld::SkillCfgValue(std::int32_t, std::int32_t, std::int32_t) {
  LogNotPresentOnce("skill settings", "SkillCfgValue");
  return 0;
}

void SetCreatureHintText(TCreatureHintText fn) { g_HintText.store(fn, std::memory_order_release); }

std::string ICreatureWorld::MsgHint(std::int32_t nId) {
  if (const TCreatureHintText text = g_HintText.load(std::memory_order_acquire)) return text(nId);
  LogNotPresentOnce("message hints", "MsgHint");
  return {};
}

namespace {
TCreatureKuafu g_CreatureKuafu;  // set once at start-up, before world threads run
}  // namespace

void SetCreatureKuafu(const TCreatureKuafu& kuafu) { g_CreatureKuafu = kuafu; }

bool ICreatureWorld::KuafuConnected() { return g_CreatureKuafu.Connected && g_CreatureKuafu.Connected(); }

void ICreatureWorld::KuafuSpaceMove(TBaseObject* player, const std::string& sMap, std::int32_t nX, std::int32_t nY) {
  if (g_CreatureKuafu.SpaceMove) g_CreatureKuafu.SpaceMove(player, sMap, nX, nY);
}

void ICreatureWorld::KuafuEnd(TBaseObject* player) {
  if (g_CreatureKuafu.End) g_CreatureKuafu.End(player);
}

void ICreatureWorld::KuafuBegin(TBaseObject* player) {
  if (g_CreatureKuafu.Begin) g_CreatureKuafu.Begin(player);
}

// The spell engine installs the cloak; bare, a creature stays seen.
void ICreatureWorld::MagMakePrivateTransparent(TBaseObject*, std::int64_t) {}

void ICreatureWorld::DelaySkill(TBaseObject*, const std::string&) {
  LogNotPresentOnce("spell effects", "DelaySkill");
}

// The confinement's border: a square of range r around (x, y), drawn by
// the map's own event manager (the map events live in this layer).
void ICreatureWorld::NewSafeZoneEX(TEnvirnoment* envir, std::int32_t nX, std::int32_t nY, std::int32_t nRange,
                                   std::int64_t nTimeMs) {
  if (envir == nullptr || !envir->EventManage || nRange < 0) return;
  // A border wider than the map has no more cells on it.
  nRange = std::min(nRange, std::max(envir->Width(), envir->Height()));
  TStartPoint pt;
  pt.sMapId = envir->sMapName;
  pt.X1 = nX - nRange, pt.Y1 = nY - nRange;
  pt.X2 = nX - nRange, pt.Y2 = nY + nRange;
  pt.X3 = nX + nRange, pt.Y3 = nY + nRange;
  pt.X4 = nX + nRange, pt.Y4 = nY - nRange;
  const auto life = static_cast<std::uint32_t>(std::clamp<std::int64_t>(nTimeMs, 0, INT32_MAX));
  envir->EventManage->NewSafeZoneEX(pt, nX, nY, nRange, std::string(), life, kConfineBorderEffect, 0, nullptr, 0);
}

// Walking into burning ground: the fire's owner, its damage and skill.
TBaseObject* ICreatureWorld::FireBurnOwner(TCellEvent* ev, std::int32_t& nDamage, std::int32_t& nSkillId) {
  nDamage = 0;
  nSkillId = 0;
  auto* fire = dynamic_cast<TFireBurnEvent*>(ev);
  if (fire == nullptr || fire->m_boClosed) return nullptr;
  // An owner on another world thread is not read from the walker's thread.
  auto* owner = static_cast<TBaseObject*>(fire->HereOrNull(fire->m_OwnBaseObject));
  if (owner == nullptr || !ValidCret(owner)) return nullptr;
  nDamage = static_cast<std::int32_t>(std::clamp<std::int64_t>(fire->m_nDamage, 0, INT32_MAX));
  nSkillId = fire->m_SkillId;
  return owner;
}

// ---- the spell engine's part of a hit: neutral answers until it is installed ----
// These run on every hit: after the first notice each costs one load.

bool ICreatureWorld::FindMagic(std::int32_t, TCombatMagic&) {
  static TMissingOnce once;
  once.Say("spell effects", "FindMagic");
  return false;
}

bool ICreatureWorld::SkillDecAcDun(const std::string&, TSkillDecACDunInfo&) { return false; }

// The spell engine installs the shield's answer; bare, a hit passes whole.
std::int64_t ICreatureWorld::DamageBubbleDefence(TBaseObject*, std::int64_t nDamage) { return nDamage; }

// The rings and the on-hit poison are the spell engine's (it installs its
// answers); bare, a hit passes unchanged and poisons no one.
std::int64_t ICreatureWorld::RingMagicProtect(TBaseObject*, TBaseObject*, std::int64_t nDamage) { return nDamage; }

void ICreatureWorld::ClacThrunderThornsDmg(TBaseObject*, TBaseObject*) {
  static TMissingOnce once;
  once.Say("spell effects", "ClacThrunderThornsDmg");
}

std::int64_t ICreatureWorld::ClacFlowerTranWoodDmg(TBaseObject*, TBaseObject*, std::int64_t) {
  static TMissingOnce once;
  once.Say("spell effects", "ClacFlowerTranWoodDmg");
  return 0;
}

void ICreatureWorld::MakePosionVal(TBaseObject*, TBaseObject*, std::int64_t, std::int32_t) {}

// The spell engine installs the doll's answer; bare, a doll keeps its hits.
void ICreatureWorld::ClacCurseDoll(TBaseObject*, TBaseObject*, std::int64_t) {}

std::int32_t ICreatureWorld::ExtraHeal(TBaseObject*) {
  static TMissingOnce once;
  once.Say("spell effects", "ExtraHeal");
  return 0;
}

// Without the spell engine's scripts the level rule decides.
bool ICreatureWorld::MagPushFuncCall(TBaseObject*, TBaseObject*, std::int32_t, bool boFlag, std::int32_t) {
  return boFlag;
}

}  // namespace quarn
