#pragma once
// What the spells that strike, push or move creatures share: the creature
// list of a square, the aimed-cell word, the hit delay of a definition,
// the magic and Taoist attack rolls, the ring pool of an area cast and the
// guard that keeps an exception inside one routine.
//
// Threads: everything here runs on the caster's world thread.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "magic/formula/Formulation.h"
#include "magic/power/PowerRolls.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/spell/MagicManager.h"
#include "world/creature/CombatCommon.h"

namespace quarn::spell {

// The widest square a spell lists around a cell; larger ranges from
// settings or callers are cut to it (a square of 101 x 101 cells).
inline constexpr std::int32_t kMaxSpellRange = 50;
inline std::int32_t ClampRange(std::int64_t r) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 0, kMaxSpellRange));
}

using combat::CretArg;
using combat::Live;

// A setting (s, n, l) of the per-skill settings.
inline std::int32_t S(std::int32_t s, std::int32_t n, std::int32_t l) {
  return SkillCfg(static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(n), l);
}

// The text variant of a setting (s, n, l).
inline std::string SText(std::int32_t s, std::int32_t n, std::int32_t l) {
  std::string ps;
  if (const TSkillCfgManager* m = g_SkillCfgManager.load())
    m->GetValue(static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(n), l, ps, false);
  else
    SkillCfgDefValuePs(static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(n), l, ps);
  return ps;
}

// A cell in one word: x in the low 16 bits, y in the high 16 bits.
inline std::int64_t Cell(std::int32_t x, std::int32_t y) {
  return (static_cast<std::int64_t>(x) & 0xFFFF) | ((static_cast<std::int64_t>(y) & 0xFFFF) << 16);
}
inline std::int64_t CellOf(const TBaseObject* b) { return Cell(b->m_nCurrX, b->m_nCurrY); }

inline std::int32_t Level(TBaseObject* b) { return b->Abil().GetLevel(); }
inline std::int32_t ReLevel(TBaseObject* b) {
  const IPlayerCore* p = b->PlayerCore();
  return p ? p->ReLevel() : 0;
}
inline bool IsPlayerRace(const TBaseObject* b) { return b->m_wRaceServer == 0; }
inline bool IsMonsterRace(const TBaseObject* b) { return b->m_wRaceServer >= 50; }
// The rule a chance takes for a target that is neither a player nor a
// monster: player-class creatures (heroes, dummies) the player rule,
// everything else the monster rule.
inline bool TakesPlayerRule(TBaseObject* b) {
  if (IsPlayerRace(b)) return true;
  if (b->CheckMon()) return false;
  return b->PlayerCore() != nullptr;
}
inline std::int32_t Chebyshev(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  return std::max(std::abs(ax - bx), std::abs(ay - by));
}

// The creatures within r cells of (x, y) on the caster's map.
inline std::vector<TBaseObject*> ListAround(const TBaseObject* caster, std::int32_t x, std::int32_t y,
                                            std::int64_t r) {
  std::vector<TBaseObject*> list;
  TBaseObject::GetMapBaseObjects(caster->m_PEnvir, x, y, ClampRange(r), &list);
  return list;
}

// HitDelay(caster, target, definition, default).
inline std::int32_t HitDelayOf(const TBaseObject* caster, const TBaseObject* target, const TMagic* def,
                               std::int32_t nDefault) {
  TMagicDelay d;
  if (def) {
    d.nDelayDefault = def->nDelayDefault;
    d.nDelayCell = def->nDelayCell;
  }
  return HitDelay(caster->m_nCurrX, caster->m_nCurrY, target->m_nCurrX, target->m_nCurrY, def ? &d : nullptr,
                  nDefault);
}

inline std::uint8_t McType(const TUserMagic* um) { return um->MagicInfo ? um->MagicInfo->btMcType : 0; }

// The magic-attack roll: the formula power, else luck-scaled MC.
inline std::int64_t MagicAttackRoll(TBaseObject* caster, const TUserMagic* um, double leup) {
  std::int64_t p = 0;
  if (GetFMPower(caster, um, p, leup)) return p;
  const MyAbil& a = caster->Abil();
  return caster->GetAttackPower(GetPower(caster, MPow(um, 0), um) + a.GetMc1(), a.GetMc2() - a.GetMc1() + 1, leup,
                                McType(um));
}

// round(p * 1.5) for an undead target.
inline std::int64_t UndeadBoost(const TBaseObject* t, std::int64_t p) {
  return t->IsUndead() ? combat::Round(static_cast<double>(p) * 1.5) : p;
}

// p + trunc(p * pct / 100), saturating.
inline std::int64_t AddPercent(std::int64_t p, std::int64_t pct) {
  return combat::SatAdd(p, combat::SatMul(p, pct) / 100);
}

// The creatures an area cast hands to the ring effects: asked once per
// cast, a creature joins with its selection mark cleared when the cast
// may carry ring effects and its power is above 0.
class TRingPool {
 public:
  TRingPool(TMagicManager& mm, TBaseObject* caster, const TUserMagic* um)
      : m_mm(mm), m_caster(caster), m_um(um), m_ok(mm.CanDoSpEffect(caster, um, -1)) {}
  void Add(TBaseObject* t, std::int64_t power) {
    if (!m_ok || power <= 0) return;
    t->m_bSpSelected = 0;
    m_pool.push_back(t);
  }
  void Finish() {
    if (!m_pool.empty()) m_mm.SPRingMagic(m_caster, m_pool, m_um, true);
  }

 private:
  TMagicManager& m_mm;
  TBaseObject* m_caster;
  const TUserMagic* m_um;
  bool m_ok;
  std::vector<TBaseObject*> m_pool;
};

// The chances (percent, drawn against Random(100)) of the spells whose
// success is one draw; the level gates stay in the routines.
std::int64_t NetherSwapChance(TBaseObject* C, std::int32_t L);
std::int64_t SkyMoveChance(TBaseObject* C, TBaseObject* T, std::int32_t L);
// -1: a boss, which the custom seize never takes.
std::int64_t DouZhuanChance(TBaseObject* C, TBaseObject* T, std::int32_t L);

// Runs one routine; an exception is logged with the routine's name and
// the routine answers `failed`.
template <typename R, typename F>
R Guard(const char* name, R failed, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] TMagicManager.") + name + " ", e);
  } catch (...) {
    OutErrorLog(std::string("[Exception] TMagicManager.") + name);
  }
  return failed;
}

// A valid cast: a live caster on a map with a learned skill that has a definition.
inline bool CastReady(const TBaseObject* caster, const TUserMagic* um) {
  return Live(caster) && caster->m_PEnvir != nullptr && um != nullptr && um->MagicInfo.get() != nullptr;
}

}  // namespace quarn::spell
