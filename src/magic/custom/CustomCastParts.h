#pragma once
// What the custom magic cast units share: liveness, the living-target test
// of a shape, power steps, cell lists of a map cell, ground-event times.
//
// Threads: the caster's world thread.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/globals/CombatHelpers.h"
#include "magic/custom/CustomMagic.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"

namespace quarn::custom {

using combat::Live;

inline std::int32_t Chebyshev(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  return std::max(std::abs(ax - bx), std::abs(ay - by));
}

// A target a shape acts on: alive, not a ghost, an enemy for mode 1, a
// friend or the caster itself for mode 2.
inline bool LivingTarget(TBaseObject* A, TBaseObject* T, std::uint8_t nMode) {
  if (!Live(T) || T->m_boDeath || T->m_boGhost) return false;
  if (nMode == 1) return A->IsProperTarget(T);
  if (nMode == 2) return T == A || A->IsProperFriend(T);
  return false;
}

// Power after `step` steps of a change kind (1 rising, 2 falling) by pct
// percent a step; never below 0.
inline std::int64_t PowerStep(std::int64_t P, std::int32_t nKind, std::int32_t nPct, std::int32_t nStep) {
  double f = 1.0;
  if (nKind == 1) f = 1.0 + static_cast<double>(nPct) * nStep / 100.0;
  else if (nKind == 2) f = 1.0 - static_cast<double>(nPct) * nStep / 100.0;
  else return P;
  return std::max<std::int64_t>(0, combat::Round(static_cast<double>(P) * f));
}

// The creatures standing on a cell (dead ones with boAll).
inline std::vector<TBaseObject*> CellCreatures(TEnvirnoment* envir, std::int32_t x, std::int32_t y, bool boAll) {
  std::vector<TBaseObject*> out;
  if (!envir || !envir->InMap(x, y)) return out;
  std::vector<TCellCreature*> list;
  envir->GeTBaseObjects(x, y, !boAll, list);
  for (TCellCreature* c : list)
    if (auto* b = static_cast<TBaseObject*>(c); b && ValidCret(b)) out.push_back(b);
  return out;
}

// One step of direction nDir.
inline void DirDelta(std::int32_t nDir, std::int32_t& dx, std::int32_t& dy) {
  static constexpr std::int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr std::int32_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const std::int32_t d = ((nDir % 8) + 8) % 8;
  dx = kDx[d];
  dy = kDy[d];
}

// Ground-event life and interval at skill level L (area casts add the
// level's time, the other shapes take it off).
struct TGroundTimes {
  std::int32_t nTime = 0, nInterval = 0;
};
inline TGroundTimes GroundTimes(const TCustomMagic& rec, std::int32_t L, bool boArea) {
  TGroundTimes g;
  if (!rec.cmMapEffect) return g;
  const TCMagicMapEffect& m = *rec.cmMapEffect;
  std::int64_t t = boArea ? std::int64_t(m.nRunTimeBase) + std::int64_t(m.nRunTimeLevelAdd) * L
                          : std::int64_t(m.nRunTimeBase) - std::int64_t(m.nRunTimeLevelAdd) * L;
  if (m.nRunTimeMax > 0 && m.nRunTimeMax < t) t = m.nRunTimeMax;
  g.nTime = static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX));
  g.nInterval = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t(m.nIntervalBase) - std::int64_t(m.nIntervalLevelDec) * L, INT32_MIN,
                               INT32_MAX));
  return g;
}

inline bool IsGroundMode(std::uint8_t m) { return m == 5 || m == 6; }
inline bool IsStrikeMode(std::uint8_t m) { return m == 1 || m == 2; }

}  // namespace quarn::custom
