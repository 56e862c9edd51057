// Position and direction geometry: cells in front, behind and beside a
// creature, free-cell searches near it or near a point, creatures in a
// square or along a line, and the confinement border test. Pure reads.
//
// Directions outside 0..7 never index the step table: every operation
// answers the creature's own cell (or leaves its outputs) for them.
#include <exception>

#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "world/creature/BaseObject.h"
#include "world/creature/Directions.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Valid is tested first, so the flags are read only through a pointer that passed it.
bool LiveCret(TCellCreature* c) { return Valid(c) && !c->m_boDeath && !c->m_boGhost; }

// The live creatures of a cell (entries of type 2), in list order.
template <class F>
void ForCellCreatures(TEnvirnoment* e, std::int32_t x, std::int32_t y, F f) {
  // A cell without information or without a list yields no calls. The callback runs while the
  // cell's own list is being walked, so it must not place or remove anything there.
  TMapCellinfo* c = e->GetMapCellInfo(x, y);
  if (!c || !c->ObjList) return;
  for (TOSObject* o : *c->ObjList)
    if (o && o->btType == OS_MOVINGOBJECT && LiveCret(o->Creature())) f(static_cast<TBaseObject*>(o->Creature()));
}

}  // namespace

// Returns true only when the asked direction itself is free. A false result may still carry a
// usable cell in X and Y, found by turning aside, so a caller has to compare them with the
// creature's own cell to tell a detour from no room at all.
bool TBaseObject::GetNearPosition(std::uint8_t& nDirect, std::int32_t& X, std::int32_t& Y, bool avFlag) {
  X = m_nCurrX;
  Y = m_nCurrY;
  if (m_PEnvir == nullptr || nDirect > 7) return false;
  auto blocked = [&](std::int32_t d, std::int32_t& nx, std::int32_t& ny) {
    std::int32_t dx = 0, dy = 0;
    DirStep(d, dx, dy);
    nx = m_nCurrX + dx;
    ny = m_nCurrY + dy;
    TMapCellinfo* c = m_PEnvir->GetMapCellInfo(nx, ny);
    // A cell the map does not know counts as blocked, which keeps the result inside the map.
    if (!c || !c->FlagCanMove()) return true;
    bool hit = false;
    ForCellCreatures(m_PEnvir, nx, ny, [&](TBaseObject* o) {
      // With avFlag set a live creature of whatever type blocks the cell; without it only players
      // do, and others may share it.
      if (avFlag || o->m_nType == CRET_PLAYER) hit = true;
    });
    return hit;
  };
  std::int32_t nx = 0, ny = 0;
  if (!blocked(nDirect, nx, ny)) {
    X = nx;
    Y = ny;
    return true;
  }
  // Turns are tried from the smallest to the opposite side, the -1 side before the +1 side. For
  // nDirect 2 that gives 1, 3, 0, 4, 7, 5, 6.
  static constexpr std::int32_t kOrder[7] = {-1, 1, -2, 2, -3, 3, 4};
  for (std::int32_t k : kOrder) {
    if (!blocked(DirTurn(nDirect, k), nx, ny)) {
      X = nx;
      Y = ny;
      return false;
    }
  }
  return false;
}

// Candidates are judged from AvoidPlayer's side: boTarget asks for its proper targets, otherwise
// for its proper friends. AvoidObject is left out of the search and serves only as the fallback,
// so it comes back when nobody else fits.
TBaseObject* TBaseObject::GetNearObject(TBaseObject* AvoidPlayer, TBaseObject* AvoidObject, std::int32_t nRange,
                                        bool bNearest, bool boTarget) {
  std::vector<TBaseObject*> found;
  if (m_PEnvir) {
    // The start value admits squared distances up to nRange * nRange + 1. With nRange 3 it is 10:
    // an offset of (3, 1) ties with it and is taken, while (3, 3) gives 18 and is dropped. Without
    // bNearest the whole square counts.
    std::int64_t best = static_cast<std::int64_t>(nRange) * nRange + 1;
    const bool avoidOk = ValidCret(AvoidPlayer);
    for (std::int32_t dx = -nRange; dx <= nRange; ++dx) {
      for (std::int32_t dy = -nRange; dy <= nRange; ++dy) {
        ForCellCreatures(m_PEnvir, m_nCurrX + dx, m_nCurrY + dy, [&](TBaseObject* o) {
          // An invalid AvoidPlayer rejects every candidate here, before the next line would call a
          // method on it.
          if (o == AvoidPlayer || o == AvoidObject || o == this || o->CheckNpc() || !avoidOk) return;
          if (boTarget ? !AvoidPlayer->IsProperTarget(o) : !AvoidPlayer->IsProperFriend(o)) return;
          if (!bNearest) {
            found.push_back(o);
            return;
          }
          const std::int64_t d = static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
          if (d == best) {
            found.push_back(o);
          } else if (d < best) {
            // A closer creature makes the earlier ones worthless, so the list holds only creatures
            // at the one distance in best.
            found.clear();
            found.push_back(o);
            best = d;
          }
        });
      }
    }
  }
  // With bNearest this draws among equally near creatures; otherwise among all that fitted.
  if (!found.empty()) return found[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(found.size())))];
  // The fallback is checked for life only, not for range or for being a proper target or friend.
  if (ValidCret(AvoidObject) && !AvoidObject->m_boGhost && !AvoidObject->m_boDeath) return AvoidObject;
  return nullptr;
}

// The result is true in every case, so success shows only in the outputs. A cell beyond the map
// edge leaves the creature's own cell, not the last one before the edge. Walls and creatures are
// not considered.
bool TBaseObject::GetFrontPosition(std::int32_t& nX, std::int32_t& nY, std::uint16_t avDis) {
  nX = m_nCurrX;
  nY = m_nCurrY;
  std::int32_t dx = 0, dy = 0;
  if (m_PEnvir == nullptr || !DirStep(m_btDirection, dx, dy)) return true;
  const std::int32_t x = m_nCurrX + dx * avDis, y = m_nCurrY + dy * avDis;
  if (m_PEnvir->InMap(x, y)) {
    nX = x;
    nY = y;
  }
  return true;
}

bool TBaseObject::GetBackPosition(std::int32_t& nX, std::int32_t& nY) {
  nX = m_nCurrX;
  nY = m_nCurrY;
  std::int32_t dx = 0, dy = 0;
  // The raw direction is tested too, because the turned value need not show that it was out of
  // range.
  if (m_PEnvir == nullptr || !DirStep(DirTurn(m_btDirection, 4), dx, dy) || m_btDirection > 7) return true;
  if (m_PEnvir->InMap(m_nCurrX + dx, m_nCurrY + dy)) {
    nX = m_nCurrX + dx;
    nY = m_nCurrY + dy;
  }
  return true;
}

bool TBaseObject::GetPositionEx(std::int32_t avDir, std::int32_t& nX, std::int32_t& nY) {
  nX = m_nCurrX;
  nY = m_nCurrY;
  std::int32_t dx = 0, dy = 0;
  if (m_PEnvir == nullptr || !DirStep(avDir, dx, dy)) return true;
  if (m_PEnvir->InMap(m_nCurrX + dx, m_nCurrY + dy)) {
    nX = m_nCurrX + dx;
    nY = m_nCurrY + dy;
  }
  return true;
}

// Gives the cell from which one step in avDir leads to (avsX, avsY). For a step of (1, 0), (10,
// 10) gives (9, 10). The result is not held to the map, and a bad direction leaves the outputs
// untouched, so callers must set them beforehand.
void TBaseObject::GetheadDirectXY(std::int32_t avDir, std::int32_t avsX, std::int32_t avsY, std::int32_t& avdx,
                                  std::int32_t& avdy) {
  std::int32_t dx = 0, dy = 0;
  if (!DirStep(avDir, dx, dy)) return;
  avdx = avsX - dx;
  avdy = avsY - dy;
}

// The counterpart with the step added: for a step of (1, 0), (10, 10) gives (11, 10).
void TBaseObject::GetBackDirectXY(std::int32_t avDir, std::int32_t avsX, std::int32_t avsY, std::int32_t& avdx,
                                  std::int32_t& avdy) {
  std::int32_t dx = 0, dy = 0;
  if (!DirStep(avDir, dx, dy)) return;
  avdx = avsX + dx;
  avdy = avsY + dy;
}

// Direction 6 gives 2. The 0 for bad input is also a real direction, so callers cannot detect the
// error from it.
std::uint8_t TBaseObject::GetBackDir(std::int32_t nDir) {
  if (nDir < 0 || nDir > 7) return 0;
  return static_cast<std::uint8_t>((nDir + 4) % 8);
}

// Returns the item count of the chosen cell: 0 for an empty one, 1 to 5 for the least filled one.
// From 6 upward no cell was chosen and the outputs keep the origin, as also happens when nRange is
// below 1.
std::int32_t TBaseObject::GetDropPosition(std::int32_t nOrgX, std::int32_t nOrgY, std::int32_t nRange,
                                          std::int32_t& nDX, std::int32_t& nDY) {
  nDX = nOrgX;
  nDY = nOrgY;
  if (m_PEnvir == nullptr) return 6;
  std::int32_t best = 999, bestX = nOrgX, bestY = nOrgY;
  // The barred point counts only when both coordinates are above zero.
  const bool noDrop = m_NoDropItemPoint.X > 0 && m_NoDropItemPoint.Y > 0;
  // The first round covers the full 3 by 3 block, origin included; later rounds add one ring each.
  // An empty cell in a farther ring still beats a filled one nearby.
  for (std::int32_t i = 1; i <= nRange; ++i) {
    for (std::int32_t oy = -i; oy <= i; ++oy) {
      for (std::int32_t ox = -i; ox <= i; ++ox) {
        if (i > 1 && std::abs(ox) != i && std::abs(oy) != i) continue;  // ring border only
        const std::int32_t x = nOrgX + ox, y = nOrgY + oy;
        if (noDrop && x == m_NoDropItemPoint.X && y == m_NoDropItemPoint.Y) continue;
        if (m_PEnvir->CheckMapXYNoItem(x, y)) continue;
        std::int32_t count = 0;
        m_PEnvir->GetItemEx(x, y, count);
        if (!m_PEnvir->bo2C) continue;
        if (count == 0) {
          nDX = x;
          nDY = y;
          return 0;
        }
        // The strict comparison lets the earlier, nearer cell win a tie.
        if (count < best) {
          best = count;
          bestX = x;
          bestY = y;
        }
      }
    }
  }
  if (best <= 5) {
    nDX = bestX;
    nDY = bestY;
  }
  return best == 999 ? 6 : best;
}

bool TBaseObject::InBack5PostionOf(TBaseObject* avTarget) {
  if (!ValidCret(avTarget) || avTarget->m_btDirection > 7) return false;
  // Turns 2 to 6 are the two sides, the two rear diagonals and straight behind. For a target
  // facing 0 these are directions 2 to 6, leaving out 7, 0 and 1. Only coordinates are compared,
  // so both creatures must be on one map.
  for (std::int32_t k = 2; k <= 6; ++k) {
    std::int32_t dx = 0, dy = 0;
    DirStep(DirTurn(avTarget->m_btDirection, k), dx, dy);
    if (m_nCurrX == avTarget->m_nCurrX + dx && m_nCurrY == avTarget->m_nCurrY + dy) return true;
  }
  return false;
}

void TBaseObject::GetBack5Position2(std::int32_t& lvX, std::int32_t& lvY) {
  lvX = m_nCurrX;
  lvY = m_nCurrY;
  if (m_PEnvir == nullptr || m_btDirection > 7) return;
  // Straight behind comes first, then the rear diagonals, then the sides. If none can be walked,
  // the outputs stay on the creature's own cell.
  static constexpr std::int32_t kOrder[5] = {4, 3, 5, 2, 6};
  for (std::int32_t k : kOrder) {
    std::int32_t dx = 0, dy = 0;
    DirStep(DirTurn(m_btDirection, k), dx, dy);
    if (m_PEnvir->CanWalk(m_nCurrX + dx, m_nCurrY + dy, false)) {
      lvX = m_nCurrX + dx;
      lvY = m_nCurrY + dy;
      return;
    }
  }
}

// Walks the border of the square around the base clockwise from a random corner and takes the
// first walkable cell. Outputs of (0, 0) mean none was found.
void TBaseObject::GetEdgePosition(std::int32_t& avX, std::int32_t& avY, std::int32_t nBaseX, std::int32_t nBaseY,
                                  std::int32_t nRange) {
  avX = 0;
  avY = 0;
  if (m_PEnvir == nullptr || nRange <= 0) return;
  // Corners clockwise from top-left, and the direction of the side after each.
  const std::int32_t cx[4] = {nBaseX - nRange, nBaseX + nRange, nBaseX + nRange, nBaseX - nRange};
  const std::int32_t cy[4] = {nBaseY - nRange, nBaseY - nRange, nBaseY + nRange, nBaseY + nRange};
  static constexpr std::int32_t sx[4] = {1, 0, -1, 0};
  static constexpr std::int32_t sy[4] = {0, 1, 0, -1};
  const std::int32_t start = GameRandom(4);
  std::int32_t x = cx[start], y = cy[start];
  for (std::int32_t side = 0; side < 4; ++side) {
    const std::int32_t k = (start + side) % 4;
    // The step comes before the test, so each side ends on the next corner and the starting corner
    // is tried last. With nRange 2 that makes 4 steps a side and 16 cells, none twice.
    for (std::int32_t step = 0; step < 2 * nRange; ++step) {
      x += sx[k];
      y += sy[k];
      if (m_PEnvir->CanWalk(x, y, false)) {
        avX = x;
        avY = y;
        return;
      }
    }
  }
}

void TBaseObject::GetDirectPosition(std::int32_t& avX, std::int32_t& avY, std::int32_t nBaseX, std::int32_t nBaseY,
                                    std::int32_t nRange, std::int32_t nDirect, std::int32_t nReverse) {
  std::int32_t dx = 0, dy = 0, wx = 0, wy = 0;
  if (m_PEnvir == nullptr || !DirStep(nDirect, dx, dy) || !DirStep(DirTurn(nDirect, 4 * nReverse), wx, wy)) return;
  // With nReverse 1 the walk starts one cell beyond the range and comes back towards the base. For
  // a step of (1, 0), base x 10 and nRange 3, x starts at 14 and 13, 12, 11 are tried. If none is
  // walkable the outputs keep the caller's values.
  std::int32_t x = nBaseX + nReverse * (nRange + 1) * dx, y = nBaseY + nReverse * (nRange + 1) * dy;
  for (std::int32_t i = 0; i < nRange; ++i) {
    x += wx;
    y += wy;
    if (m_PEnvir->CanWalk(x, y, false)) {
      avX = x;
      avY = y;
      return;
    }
  }
}

TBaseObject* TBaseObject::GetDirectTarget(std::int32_t nRange, std::int32_t nDirect, std::int32_t nReverse) {
  std::int32_t dx = 0, dy = 0, wx = 0, wy = 0;
  if (m_PEnvir == nullptr || !DirStep(nDirect, dx, dy) || !DirStep(DirTurn(nDirect, 4 * nReverse), wx, wy))
    return nullptr;
  // With nReverse 1 the farthest cell is looked at first, so of several creatures on the line the
  // most distant is returned. The creature's own cell is not reached.
  std::int32_t x = m_nCurrX + nReverse * (nRange + 1) * dx, y = m_nCurrY + nReverse * (nRange + 1) * dy;
  for (std::int32_t i = 0; i < nRange; ++i) {
    x += wx;
    y += wy;
    TCellCreature* c = m_PEnvir->GetMovingObjectA(x, y, true);
    if (Valid(c)) return static_cast<TBaseObject*>(c);
  }
  return nullptr;
}

void TBaseObject::GetRandomPosition(std::int32_t nOrgX, std::int32_t nOrgY, std::int32_t& nDX, std::int32_t& nDY) {
  nDX = nOrgX;
  nDY = nOrgY;
  if (m_PEnvir == nullptr) return;
  constexpr std::int32_t kTries = 900;
  std::int32_t n = 0;
  // The origin is tested first and kept if it can be walked.
  while (!m_PEnvir->CanWalk(nDX, nDY, false)) {
    if (n >= kTries) {
      // After 900 failed draws the origin is handed back although it cannot be walked, and nothing
      // reports this to the caller.
      nDX = nOrgX;
      nDY = nOrgY;
      return;
    }
    // The first ten draws look ahead, up to 14 cells. On a diagonal, x and y are drawn separately,
    // so the cell may lie off the exact line.
    if (n < 10) {
      std::int32_t sx = 0, sy = 0;
      if (DirStep(m_btDirection, sx, sy)) {
        nDX = nOrgX + sx * GameRandom(15);
        nDY = nOrgY + sy * GameRandom(15);
      }
    } else {
      const std::int32_t ox = GameRandom(30), oy = GameRandom(30);
      // 4 of the 16 values send the draw to the plus-plus quarter. The rest go by n % 4, where
      // both 0 and 3 take the minus-minus quarter.
      if (GameRandom(16) % 4 == 0) {
        nDX = nOrgX + ox;
        nDY = nOrgY + oy;
      } else {
        switch (n % 4) {
          case 1: nDX = nOrgX - ox; nDY = nOrgY + oy; break;
          case 2: nDX = nOrgX + ox; nDY = nOrgY - oy; break;
          default: nDX = nOrgX - ox; nDY = nOrgY - oy; break;
        }
      }
    }
    ++n;
  }
}

// Appends to rList without clearing it, and may include this creature itself. False means only a
// null list; a null map, or an exception that leaves a partly filled list, still gives true.
bool TBaseObject::GetMapBaseObjects(TEnvirnoment* Envir, std::int32_t nX, std::int32_t nY, std::int32_t nRage,
                                    std::vector<TBaseObject*>* rList) {
  if (rList == nullptr) return false;
  if (Envir == nullptr) return true;
  try {
    for (std::int32_t x = nX - nRage; x <= nX + nRage; ++x)
      for (std::int32_t y = nY - nRage; y <= nY + nRage; ++y)
        ForCellCreatures(Envir, x, y, [&](TBaseObject* o) {
          if (!o->m_boSuperManEx) rList->push_back(o);
        });
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TBaseObject::GetMapBaseObjects", e);
  }
  return true;
}

// Appends each cell of the square that lies in the map, walkable or not, with the same result
// rules as GetMapBaseObjects.
bool TBaseObject::GetMapXYPoints(TEnvirnoment* Envir, std::int32_t nX, std::int32_t nY, std::int32_t nRage,
                                 std::vector<TCretPoint>* rList) {
  if (rList == nullptr) return false;
  if (Envir == nullptr) return true;
  try {
    for (std::int32_t x = nX - nRage; x <= nX + nRage; ++x)
      for (std::int32_t y = nY - nRage; y <= nY + nRage; ++y)
        if (Envir->InMap(x, y)) rList->push_back({x, y});
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TBaseObject::GetMapXYPoints", e);
  }
  return true;
}

// True when the creature's cell and the given one get the same answer from the border test, so
// moving within or wholly outside an area passes and crossing does not. m_boUnSettle exempts the
// creature.
bool TBaseObject::InPtRange(std::int32_t x, std::int32_t y) {
  if (m_PEnvir == nullptr || m_boUnSettle) return true;
  return m_PEnvir->CheckInDurancePoint(m_nCurrX, m_nCurrY) == m_PEnvir->CheckInDurancePoint(x, y);
}

std::int32_t TBaseObject::GetBlockedNearCount() {
  std::int32_t n = 0;
  for (std::int32_t d = 0; d < 8; ++d) {
    std::int32_t dx = 0, dy = 0;
    DirStep(d, dx, dy);
    // Without a map all eight neighbours count as blocked, giving 8.
    if (m_PEnvir == nullptr || !m_PEnvir->CanWalk(m_nCurrX + dx, m_nCurrY + dy, false)) ++n;
  }
  return n;
}

bool TBaseObject::GetEmptyPosition(std::int32_t nX, std::int32_t nY, std::int32_t nRange, std::int32_t& nDX,
                                   std::int32_t& nDY) {
  nDX = nX;
  nDY = nY;
  if (m_PEnvir == nullptr) return false;
  // Empty means only that no moving object is reported; a caller that needs walkable ground must
  // test that itself.
  auto empty = [&](std::int32_t x, std::int32_t y) { return m_PEnvir->GetMovingObject(x, y, true) == nullptr; };
  if (empty(nX, nY)) return true;
  // Each round scans the full square again. The inner cells have already failed, so a hit still
  // lies on the nearest ring that has one.
  for (std::int32_t i = 1; i <= nRange; ++i)
    for (std::int32_t oy = -i; oy <= i; ++oy)
      for (std::int32_t ox = -i; ox <= i; ++ox)
        if (empty(nX + ox, nY + oy)) {
          nDX = nX + ox;
          nDY = nY + oy;
          return true;
        }
  return false;
}

}  // namespace quarn
