// Random cells of a map: near a point, anywhere, and the placement search
// that finds a jump's arrival cell.
#include "foundation/globals/CombatHelpers.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kRangedDraws = 10001;
constexpr std::int32_t kPlaceTries = 50;
constexpr std::int32_t kRingPlaceTries = 10;
constexpr std::int32_t kRingKind = 11000;   // SPACEMOVE_RING
constexpr std::int32_t kSpecialMove = 1000; // kinds ending in 1000
constexpr std::int32_t kSpecialThrough = 7;

std::int32_t EdgeMargin(std::int32_t h) { return h >= 150 ? 50 : (h >= 50 ? 15 : 2); }
std::int32_t Stride(std::int32_t w) { return w >= 80 ? 10 : 3; }

// One step of the sweep: along x, then a fresh x and the next row.
void Sweep(std::int32_t& x, std::int32_t& y, std::int32_t w, std::int32_t h, std::int32_t e, std::int32_t stride) {
  if (x < w - e - 1) {
    x += stride;
    return;
  }
  x = GameRandom(w);
  if (y < h - e - 1)
    y += stride;
  else
    y = GameRandom(h);
}

}  // namespace

void TEnvirnoment::GetRandXY(std::int32_t nx, std::int32_t ny, std::int32_t nRange, std::int32_t& nx1,
                             std::int32_t& ny1) {
  for (std::int32_t i = 0; i < kRangedDraws; ++i) {
    nx1 = nx + nRange - GameRandom(2 * nRange);
    ny1 = ny + nRange - GameRandom(2 * nRange);
    TMapCellinfo* c = GetMapCellInfo(nx1, ny1);
    if (c && c->FlagCanMove()) return;
  }
}

bool TEnvirnoment::GetPlaceXY(std::int32_t& x, std::int32_t& y, std::int32_t nInt) {
  const std::int32_t w = Width(), h = Height();
  const bool ring = nInt == kRingKind;
  const std::int32_t stride = ring ? 1 : Stride(w);
  const std::int32_t tries = ring ? kRingPlaceTries : kPlaceTries;
  const std::int32_t e = EdgeMargin(h);
  const bool special = nInt % 10000 == kSpecialMove;
  for (std::int32_t i = 0; i < tries; ++i) {
    if (special ? CanWalkWithFlag(x, y, false, kSpecialThrough) : CanWalk(x, y, true)) return true;
    if (i + 1 < tries) Sweep(x, y, w, h, e, stride);
  }
  if (ring) return false;
  x = m_ACanMovePoint.x;
  y = m_ACanMovePoint.y;
  return true;
}

}  // namespace quarn
