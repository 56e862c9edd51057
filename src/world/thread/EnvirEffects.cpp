// The map run's work on creatures: the environmental effects (thunder,
// lava, spurts), the expiry of holy-curtain traps and the release of
// surplus monsters. Creatures are reached through their message queues.
#include <algorithm>
#include <cstdlib>

#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/BaseObject.h"
#include "world/creature/MissingOnce.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/MapRunHelpers.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldPlayer.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {

constexpr std::int32_t kEffectSearchRange = 12;
constexpr std::int32_t kCellsPerAttempt = 2500;
constexpr std::int32_t kCellTries = 10;
constexpr std::uint32_t kStrikeDelayMs = 600;
constexpr Tick kTrapMaxLifeMs = 180000;

// One kind of effect. The map flag that power points to both switches the kind on (above 0) and
// sets its damage; nRange is the reach of the strike around its cell.
struct TEffectKind {
  std::int32_t TMapFlag::*power;
  std::int32_t nEffectId;
  std::int32_t nRange;
};
constexpr TEffectKind kEffectKinds[] = {
    {&TMapFlag::nTHUNDER, 1079, 0},
    {&TMapFlag::nGreatThunder, 1038, 2},
    {&TMapFlag::nLAVA, 1043, 1},
    {&TMapFlag::nSPURT, 78, 1},
};

TBaseObject* AsBase(TCellCreature* c) { return dynamic_cast<TBaseObject*>(c); }

// A player, a player's slave, or a slave of such a slave.
bool PlayerSide(TBaseObject* b) {
  if (b->CheckPlayer()) return true;
  TBaseObject* m = b->m_Master;
  if (!m || !ValidCret(m)) return false;
  if (m->CheckPlayer()) return true;
  TBaseObject* mm = m->m_Master;
  return mm && ValidCret(mm) && mm->CheckPlayer();
}

}  // namespace

// Strikes random walkable cells until the attempts run out or the hits reach twice GetMapHum; a
// count of 0 ends it at once. A 200 by 200 map gets 2 * (40000 / 2500) = 32 attempts, and a very
// small one still gets 2.
void TEnvirnoment::ProcessEffects() {
  TPlayManager* pm = PlayManageOf(this);
  const std::int32_t limit = 2 * (pm ? pm->GetMapHum() : 0);
  if (limit <= 0) return;
  const std::int32_t w = Header.wWidth, h = Header.wHeight;
  if (w <= 0 || h <= 0) return;
  const std::int32_t attempts = 2 * std::max<std::int32_t>(1, (w * h) / kCellsPerAttempt);
  std::int32_t hits = 0;
  for (std::int32_t a = 0; a < attempts && hits < limit; ++a) {
    for (std::int32_t t = 0; t < kCellTries; ++t) {
      const std::int32_t x = GameRandom(w), y = GameRandom(h);
      // A blocked cell uses up one of the ten tries. The first walkable one ends the attempt,
      // whether or not a target is found near it.
      if (!CanWalk(x, y, true, nullptr)) continue;
      if (EffectTarget(x, y)) ++hits;
      break;
    }
  }
}

// Looks for the nearest living player or hero around the cell and lets each enabled kind of the
// map fire by chance. True means that at least one kind fired, even if its strike reached nobody.
bool TEnvirnoment::EffectTarget(std::int32_t x, std::int32_t y) {
  std::vector<TCellCreature*> list;
  GetRangeBaseObject(x, y, kEffectSearchRange, false, list);
  TCellCreature* target = nullptr;
  std::int32_t best = 999;
  for (TCellCreature* c : list) {
    if (!Valid(c) || c->m_boDeath || c->m_boGhost) continue;
    if (c->m_nType != CRET_PLAYER && c->m_nType != CRET_HERO) continue;
    // Distance is the sum of both offsets, so 3 across and 4 down counts as 7. On a tie the first
    // one found stays the target.
    const std::int32_t d = std::abs(c->m_nCurrX - x) + std::abs(c->m_nCurrY - y);
    if (d < best) {
      best = d;
      target = c;
    }
    if (d == 0) break;
  }
  if (!target) return false;
  // One time in five the strike moves onto the target's own cell. Otherwise it stays on the random
  // cell, where a kind of short range can miss the target.
  if (GameRandom(5) == 0) {
    x = target->m_nCurrX;
    y = target->m_nCurrY;
  }
  if (target->InSafeZone()) return false;

  std::int32_t kinds = 0;
  // Counts the enabled kinds. Each then fires on its own with a chance of 1 in kinds + 1: with two
  // enabled, each has 1 in 3, so both, one or neither may fire.
  for (const TEffectKind& k : kEffectKinds) kinds += Flag.*k.power > 0;
  IWorldSubsystems& sub = WorldSubsystems();
  IWorldPlayer* none = sub.NonePlayObject();
  TBaseObject* sender = none ? dynamic_cast<TBaseObject*>(none) : nullptr;
  if (!none) {
    static TMissingOnce noActor;
    noActor.Say("player core", "g_NonePlayObject for map effects");
  }
  bool fired = false;
  for (const TEffectKind& k : kEffectKinds) {
    const std::int32_t power = Flag.*k.power;
    if (power <= 0 || GameRandom(kinds + 1) != 0) continue;
    if (TBaseObject* t = AsBase(target)) t->Msg().SendRefMsg(RM_FIREWORKS, 0, k.nEffectId, x, y, "");
    // Each kind strikes the creatures of its own range only.
    std::vector<TCellCreature*> struck;
    GetRangeBaseObject(x, y, k.nRange, true, struck);
    for (auto it = struck.rbegin(); it != struck.rend(); ++it) {
      if (!Valid(*it)) continue;
      TBaseObject* b = AsBase(*it);
      if (!b || !PlayerSide(b)) continue;
      // A power of 10 gives 0 to 9 plus 5, so 5 to 14.
      const std::int64_t damage = GameRandom(power) + power / 2;
      // The shared actor serves every map, so it is pointed at this one before it is named as
      // sender. Without an actor the damage still goes out, with a null sender.
      if (none) none->SetEnvir(this);
      b->Msg().SendDelayMsg(sender, RM_MAGSTRUCK, 0, damage, 1, 0, "", kStrikeDelayMs);
    }
    fired = true;
  }
  return fired;
}

// Drops creatures that are dead, gone or no longer held from each trap, then ends the traps that
// hold nobody or have outlived their time.
void TEnvirnoment::ProcessEvents() {
  const Tick now = GetTickCount64();
  // Both loops run backwards so that an erase shifts only entries already visited.
  for (std::size_t i = m_MagicEventList.size(); i-- > 0;) {
    TMagicEvent* trap = m_MagicEventList[i].get();
    if (!trap) continue;
    auto& held = trap->BaseObjectList;
    for (std::size_t j = held.size(); j-- > 0;) {
      TCellCreature* c = held[j];
      bool keep = Valid(c) && !c->m_boDeath && !c->m_boGhost;
      if (keep) {
        TBaseObject* b = AsBase(c);
        keep = b && b->m_boHolySeize;
      }
      if (!keep) held.erase(held.begin() + static_cast<std::ptrdiff_t>(j));
    }
    const Tick age = TickSince(now, trap->dwStartTick);
    // Both limits apply: a trap with a dwTime of 300000 still ends after 180 seconds.
    if (!held.empty() && age <= trap->dwTime && age <= kTrapMaxLifeMs) continue;
    // Events and EventIdents are parallel: index k stands for the same event in both. The ident
    // lookup lets the pointer be compared before anything is read through it.
    for (std::size_t k = 0; k < trap->Events.size(); ++k) {
      TEvent* e = trap->Events[k];
      if (!e) continue;
      // The manager frees closed events 30 s after their close.
      if (G_EventIdent && G_EventIdent->GetObj(trap->EventIdents[k]) != e) continue;
      e->Close();
    }
    m_MagicEventList.erase(m_MagicEventList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// A monster whose master pointer is set but no longer valid counts as having no master and may be
// released.
bool SurplusReleasable(TBaseObject* mon) {
  return mon && ValidCret(mon) && !mon->m_boGhost && !mon->CheckBoss() && !(mon->m_Master && ValidCret(mon->m_Master));
}

std::int32_t ReleaseSurplusMonsters(const std::vector<std::vector<TBaseObject*>*>& generators,
                                    const std::function<void(TBaseObject*)>& addRunMon) {
  std::int32_t n = 0;
  // Starts at 1, so the list at index 0 is never released. Each monster is made a ghost before
  // addRunMon receives it, and the result counts those released.
  for (std::size_t g = 1; g < generators.size(); ++g) {
    if (!generators[g]) continue;
    for (TBaseObject* mon : *generators[g]) {
      if (!SurplusReleasable(mon)) continue;
      mon->MakeGhost();
      if (addRunMon) addRunMon(mon);
      ++n;
    }
  }
  return n;
}

}  // namespace quarn
