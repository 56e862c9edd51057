// The four shapes of a custom magic: one target with its chain, a square
// area ring by ring, lines of lanes in the facing direction and an arc of
// the cells around the caster. Cells off the map are skipped.
#include "foundation/globals/CombatHelpers.h"
#include "magic/custom/CustomCastParts.h"
#include "magic/spell/SpellArea.h"

namespace quarn {

namespace {

using custom::Live;
using custom::LivingTarget;

// What a shape does at one cell for modes 1 and 2 (damage its living
// targets), 3 (effects at the cell) and 5, 6 (a ground event).
struct TCellAct {
  TCustomMagicManager& mm;
  TBaseObject* A;
  TUserMagic* U;
  const TCustomMagic& C;
  bool boArea;

  void At(std::int32_t x, std::int32_t y, std::int64_t power, bool boShowGround) {
    TEnvirnoment* envir = A->m_PEnvir;
    if (!envir || !envir->InMap(x, y)) return;
    const std::uint8_t mode = C.nMode;
    if (custom::IsStrikeMode(mode)) {
      for (TBaseObject* t : custom::CellCreatures(envir, x, y, false)) {
        if (!LivingTarget(A, t, mode)) continue;
        if (C.boEveryEffect) A->SendMagicFire(*U->MagicInfo, t);
        mm.DamageOne(A, U, C, t, power);
      }
    } else if (mode == 3) {
      mm.DoAddEffect(C, A, nullptr, U->btLevel, false, x, y, 0);
    } else if (custom::IsGroundMode(mode)) {
      const custom::TGroundTimes g = custom::GroundTimes(C, U->btLevel, boArea);
      mm.AddMapEffect(A, U, C, x, y, power, g.nTime, g.nInterval, boShowGround);
    }
  }
};

}  // namespace

void TCustomMagicManager::GetOffsetXY(std::int32_t nDir, std::int32_t& x, std::int32_t& y, std::int32_t o) {
  // Offsets for the diagonal directions, where the lanes form a staircase: neighbouring lanes
  // differ by one step on one axis, which leaves no gaps between them. Integer division cuts
  // toward zero. In direction 1, o = 1, 2, 3 give (0,1), (1,1), (1,2), and o = -1, -2, -3 give
  // (-1,0), (-1,-1), (-2,-1).
  const std::int32_t c = (o + 1) / 2, e = o / 2, m = (o - 1) / 2;
  switch (nDir) {
    case 0:
    case 4: x += o; return;
    case 2:
    case 6: y += o; return;
    default: break;
  }
  if (o == 0) return;
  switch (nDir) {
    case 1:
      if (o > 0) x += e, y += c;
      else x += m, y += e;
      return;
    case 3:
      if (o > 0) x += e, y -= c;
      else x += m, y -= e;
      return;
    case 5:
      if (o > 0) x -= e, y -= c;
      else x -= m, y -= e;
      return;
    case 7:
      if (o > 0) x -= e, y += c;
      else x -= m, y += e;
      return;
    default: return;
  }
}

bool TCustomMagicManager::DoSpellOfSingle(TBaseObject* A, TUserMagic* U, std::int32_t nX, std::int32_t nY,
                                          TBaseObject* T, const TCustomMagic& C, std::int64_t P) {
  const std::uint8_t mode = C.nMode;
  const std::int32_t L = U->btLevel;
  if (!Live(T)) T = nullptr;
  if (custom::IsStrikeMode(mode)) {
    if (!T) {
      // Mode 2 aimed at the caster's own cell falls back to the caster; any other strike without a
      // target ends here.
      if (mode == 2 && nX == A->m_nCurrX && nY == A->m_nCurrY) T = A;
      else return false;
    }
    if (C.boEveryEffect) A->SendMagicFire(*U->MagicInfo, T);
    DamageOne(A, U, C, T, P);
  } else if (mode == 3 || mode == 7) {
    DoAddEffect(C, A, T, L, false, nX, nY, 0);
    return false;
  } else if (custom::IsGroundMode(mode)) {
    const custom::TGroundTimes g = custom::GroundTimes(C, L, false);
    if (!T) {
      AddMapEffect(A, U, C, nX, nY, P, g.nTime, g.nInterval, true);
      return false;
    }
    AddMapEffect(A, U, C, T->m_nCurrX, T->m_nCurrY, P, g.nTime, g.nInterval, true);
  } else {
    return false;
  }
  // the chain: each next target is found around the last one and is never
  // the one before it
  const std::int32_t count = C.TargetParam[1];
  // The first target is already served, so a count of 3 leaves two hops, and 0 or 1 leaves none.
  std::int32_t n = count - 1;
  TBaseObject* prev = nullptr;
  TBaseObject* cur = T;
  const bool enemies = mode == 1 || mode == 5;
  while (n > 0) {
    TBaseObject* next = cur->GetNearObject(A, prev, count, false, enemies);
    if (!Live(next) || next == prev) break;
    // The step is the hop number, 1 and then 2 for a count of 3, and it is applied to the base
    // power P, not to the power of the hop before.
    const std::int64_t p = custom::PowerStep(P, C.TargetParam[2], C.TargetParam[3], count - n);
    if (custom::IsStrikeMode(mode)) {
      if (C.boEveryEffect) A->SendMagicFire(*U->MagicInfo, next);
      DamageOne(A, U, C, next, p);
    } else {
      const custom::TGroundTimes g = custom::GroundTimes(C, L, false);
      AddMapEffect(A, U, C, next->m_nCurrX, next->m_nCurrY, p, g.nTime, g.nInterval, true);
    }
    prev = cur;
    cur = next;
    --n;
  }
  return true;
}

bool TCustomMagicManager::DoSpellOfRange(TBaseObject* A, TUserMagic* U, std::int32_t nX, std::int32_t nY,
                                         TBaseObject* T, const TCustomMagic& C, std::int64_t P) {
  TEnvirnoment* envir = A->m_PEnvir;
  const std::uint8_t mode = C.nMode;
  const std::int32_t R = std::clamp(C.TargetParam[1], 0, spell::kMaxSpellRange);
  TCellAct act{*this, A, U, C, true};
  std::vector<TBaseObject*> targets;
  std::vector<TCellCreature*> cell;  // reused for every cell
  // Strike modes only collect targets in this pass, since the limit below needs the whole list;
  // other modes act cell by cell.
  for (std::int32_t i = 0; i <= R; ++i) {
    const std::int64_t ringPower = custom::PowerStep(P, C.TargetParam[2], C.TargetParam[3], i);
    for (std::int32_t j = -i; j <= i; ++j) {
      for (std::int32_t k = -i; k <= i; ++k) {
        // Keeps only the border of the square, so no cell comes up twice: ring 0 is the centre,
        // ring 1 its 8 neighbours, ring 2 the 16 cells around those.
        if (std::max(std::abs(j), std::abs(k)) != i) continue;
        const std::int32_t x = nX + j, y = nY + k;
        if (!envir->InMap(x, y)) continue;
        if (custom::IsStrikeMode(mode)) {
          cell.clear();
          envir->GeTBaseObjects(x, y, true, cell);
          for (TCellCreature* c : cell)
            if (auto* t = static_cast<TBaseObject*>(c); LivingTarget(A, t, mode)) targets.push_back(t);
        } else {
          // With nEffectMode 0 a ground event is shown at the centre cell alone, though events are
          // added at the other cells as well.
          const bool show = C.cmMapEffect && (C.cmMapEffect->nEffectMode != 0 || i == 0);
          act.At(x, y, ringPower, show);
        }
      }
    }
  }
  if (!custom::IsStrikeMode(mode)) return true;
  const std::int32_t most = C.TargetParam[4];
  if (most > 0) {
    // Random targets are dropped until the limit holds. The aimed target T is never a candidate,
    // so with a limit of 1 it is the one that stays, if it was collected.
    while (static_cast<std::int32_t>(targets.size()) > most) {
      std::vector<std::size_t> others;
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i] != T) others.push_back(i);
      if (others.empty()) break;
      const std::size_t drop = others[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(others.size())))];
      targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(drop));
    }
  }
  for (TBaseObject* t : targets) {
    // An earlier hit in this loop may have ended this one, so it is tested again.
    if (!Live(t)) continue;
    // The distance is taken from where the target stands now, not from the ring it was collected
    // in. Aimed at (10,10), a target at (12,11) is at distance 2.
    const std::int32_t dist = custom::Chebyshev(nX, nY, t->m_nCurrX, t->m_nCurrY);
    DamageOne(A, U, C, t, custom::PowerStep(P, C.TargetParam[2], C.TargetParam[3], dist));
    if (C.boEveryEffect) A->SendMagicFire(*U->MagicInfo, t);
  }
  return true;
}

bool TCustomMagicManager::DoSpellOfLine(TBaseObject* A, TUserMagic* U, std::int32_t /*nX*/, std::int32_t /*nY*/,
                                        const TCustomMagic& C, std::int64_t P) {
  const std::int32_t dir = A->m_btDirection;
  const std::int32_t length = std::clamp(C.TargetParam[0], 0, spell::kMaxSpellRange);
  const std::int32_t w = std::clamp(C.TargetParam[3], 0, spell::kMaxSpellRange);
  std::int32_t dx = 0, dy = 0;
  custom::DirDelta(dir, dx, dy);
  TCellAct act{*this, A, U, C, false};
  for (std::int32_t o = -w; o <= w; ++o) {
    std::int32_t sx = A->m_nCurrX, sy = A->m_nCurrY;
    GetOffsetXY(dir, sx, sy, o);
    // i + 1 leaves out the lane's starting cell, while the power step counts from 0: length 3
    // reaches cells 1 to 3 with steps 0, 1 and 2.
    for (std::int32_t i = 0; i < length; ++i)
      act.At(sx + dx * (i + 1), sy + dy * (i + 1), custom::PowerStep(P, C.TargetParam[1], C.TargetParam[2], i),
             true);
  }
  return true;
}

bool TCustomMagicManager::DoSpellOfArc(TBaseObject* A, TUserMagic* U, std::int32_t nX, std::int32_t nY,
                                       TBaseObject* T, const TCustomMagic& C, std::int64_t P) {
  std::int32_t f = A->m_btDirection;
  // The arc turns toward a live target, else toward the aimed cell. When that is the caster's own
  // cell there is no direction to compute and the facing stays.
  if (Live(T) && (T->m_nCurrX != A->m_nCurrX || T->m_nCurrY != A->m_nCurrY))
    f = GetNextDirection(A->m_nCurrX, A->m_nCurrY, T->m_nCurrX, T->m_nCurrY);
  else if (!Live(T) && (nX != A->m_nCurrX || nY != A->m_nCurrY))
    f = GetNextDirection(A->m_nCurrX, A->m_nCurrY, nX, nY);
  const std::int32_t half = C.TargetParam[0] / 2;
  TCellAct act{*this, A, U, C, false};
  for (std::int32_t i = 0; i < 8; ++i) {
    // Turning steps between direction i and the front, the shorter way round; 8 is added because %
    // keeps the minus sign. With f = 7, direction 0 gives -7 and then 1; with f = 1, direction 7
    // gives 6 and then 8 - 6 = 2.
    std::int32_t s = ((i - f) % 8 + 8) % 8;
    if (s > 4) s = 8 - s;
    // A parameter of 3 halves to 1 and covers the front cell and one on each side; 8 or more
    // covers all eight.
    if (half < s) continue;
    std::int32_t dx = 0, dy = 0;
    custom::DirDelta(i, dx, dy);
    act.At(A->m_nCurrX + dx, A->m_nCurrY + dy, custom::PowerStep(P, C.TargetParam[1], C.TargetParam[2], s), true);
  }
  return true;
}

}  // namespace quarn
