// A dummy's own movement: the automatic walk a script orders, the roaming
// point ahead of it, a step toward a point with side steps when blocked,
// and its two-cell run.
#include <cstdlib>
#include <exception>

#include "companions/dummy/DummyObject.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

inline constexpr std::int32_t kDummyWalkNearRange = 6;   // within it the walk goes step by step
inline constexpr std::int32_t kDummyWalkGiveUpRange = 3;  // a blocked cell this close ends the walk
inline constexpr std::int32_t kDummyRoamMin = 10, kDummyRoamSpread = 6;
inline constexpr std::int32_t kDummyRunRange = 3;  // NewGotoTargetXY walks below it

// Direction 0 is up, toward smaller y, and the numbers go clockwise: 3 adds (1, 1), 6 adds (-1,
// 0). The mask keeps the table index within 0 to 7 whatever d holds.
void DummyStep(std::int32_t d, std::int32_t& x, std::int32_t& y) {
  static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  x += dx[d & 7];
  y += dy[d & 7];
}

// The map-edge rules of a two-cell run from (x, y) in direction d.
bool DummyRunEdgeOk(const TEnvirnoment* e, std::int32_t x, std::int32_t y, std::int32_t d) {
  // The margins keep the landing cell, two away, on the map. At width 100 a run to the right may
  // start at x 97 and ends at 99, while x 98 is refused; to the left, x 2 ends at 0. A diagonal
  // needs both of its sides.
  const bool up = y > 1, right = x < e->Width() - 2, down = y < e->Height() - 2, left = x > 1;
  switch (d & 7) {
    case 0: return up;
    case 1: return up && right;
    case 2: return right;
    case 3: return down && right;
    case 4: return down;
    case 5: return down && left;
    case 6: return left;
    default: return up && left;
  }
}

// The result goes to CanWalkEx as its pass flag. A safe zone is enough by itself, and without a
// config it is the one thing that counts.
bool DummyRunsThrough(const TDummyObject& d, bool safe) {
  const TGameConfig* c = g_DataConfig.Get();
  if (!c) return safe;
  return c->boDiableHumanRun || (d.m_btPermission >= kDummyAdminRunLevel && c->boGMRunAll) || safe;
}

}  // namespace

// Wraps from 7 to 0. A number outside 0 to 7 gives 0, so callers get a usable direction back.
std::uint8_t TDummyObject::NextDirClockwise(std::int32_t btDir) {
  if (btDir < 0 || btDir > 7) return 0;
  return static_cast<std::uint8_t>((btDir + 1) % 8);
}

std::uint8_t TDummyObject::NextDirAntiClockwise(std::int32_t btDir) {
  if (btDir < 0 || btDir > 7) return 0;
  // Adding 7 instead of taking 1 away keeps the remainder from going negative: 0 becomes 7, 5
  // becomes 4.
  return static_cast<std::uint8_t>((btDir + 7) % 8);
}

// A zero or negative coordinate cancels a walk in progress. Otherwise the goal is stored before
// the first step is tried, because StatrAutoGoToXY and GetPointXY read it from the fields.
void TDummyObject::AutoGoToXY(std::int32_t nX, std::int32_t nY) {
  if (nX <= 0 || nY <= 0) {
    FboAutGoToXY = false;
    return;
  }
  // A point off the dummy's map can never be reached: the walk ends.
  if (!m_PEnvir || nX >= m_PEnvir->Width() || nY >= m_PEnvir->Height()) {
    OutDebugLog(StrFormat("dummy %s: walk to (%d, %d) is off its map; the walk ends", m_sCharName.c_str(), nX, nY));
    FboAutGoToXY = false;
    return;
  }
  FboAutGoToXY = true;
  FAutoGoX = nX;
  FAutoGoY = nY;
  StatrAutoGoToXY();
}

void TDummyObject::StatrAutoGoToXY() {
  // Any cell touching the goal counts as arrival, diagonals included, so a goal that is itself
  // occupied can still be completed.
  if (std::abs(m_nCurrX - FAutoGoX) <= 1 && std::abs(m_nCurrY - FAutoGoY) <= 1) {
    FboAutGoToXY = false;
    m_nAutoMoveFailCount = 0;
    return;
  }
  const Tick now = GetTickCount64();
  if (static_cast<std::int64_t>(now - m_dwMoveAutoTimeTick) < m_nWalkSpeed) return;
  // Stamped before a point is looked for, so an attempt that fails uses up the walk interval as
  // well.
  m_dwMoveAutoTimeTick = now;
  std::int32_t x = 0, y = 0;
  bool run = false;
  if (!GetPointXY(x, y, run)) {
    FboAutGoToXY = false;
    m_nAutoMoveFailCount = 0;
    return;
  }
  std::int32_t delay = 0;
  const bool ok = run ? ClientRunXY(CM_WALK, x, y, 1, delay) : ClientWalkXY(CM_WALK, x, y, false, delay);
  if (ok) {
    m_nAutoMoveFailCount = 0;
    return;
  }
  // The count covers failures in a row, since a successful move clears it. Exactly
  // kDummyAutoMoveFailMax failures are tolerated; the next one ends the walk.
  if (++m_nAutoMoveFailCount > kDummyAutoMoveFailMax) {
    FboAutGoToXY = false;
    m_nAutoMoveFailCount = 0;
  }
}

bool TDummyObject::GetPointXY(std::int32_t& nX, std::int32_t& nY, bool& boRun) {
  if (!m_PEnvir) return false;
  boRun = true;
  std::int32_t step = 2;
  // Both axes must be within range: a goal 6 across and 7 down is still far and is approached with
  // two-cell steps.
  const bool near = std::abs(FAutoGoX - m_nCurrX) <= kDummyWalkNearRange &&
                    std::abs(FAutoGoY - m_nCurrY) <= kDummyWalkNearRange;
  if (near) {
    boRun = false;
    step = 1;
  }
  const std::int32_t dir = GetNextDirection(m_nCurrX, m_nCurrY, FAutoGoX, FAutoGoY);
  std::int32_t x = 0, y = 0;
  if (m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, dir, step, x, y)) {
    if (CanMove(x, y, false)) {
      nX = x;
      nY = y;
      return true;
    }
    // This close to the goal a blocked cell ends the walk instead of starting the search below,
    // which could circle an occupied goal.
    if (std::abs(FAutoGoX - m_nCurrX) <= kDummyWalkGiveUpRange &&
        std::abs(FAutoGoY - m_nCurrY) <= kDummyWalkGiveUpRange) {
      FboAutGoToXY = false;
      m_nAutoMoveFailCount = 0;
      return false;
    }
  }
  // The search starts from the dummy's facing, not from the direction of the goal, and keeps one
  // random sense of rotation. Eight turns therefore try each neighbour once, the cell straight
  // ahead last.
  std::int32_t d = m_btDirection;
  const bool clockwise = GameRandom(2) == 0;
  for (int i = 0; i < 8; ++i) {
    d = clockwise ? NextDirClockwise(d) : NextDirAntiClockwise(d);
    if (m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, d, 1, x, y) && CanMove(x, y, false)) {
      nX = x;
      nY = y;
      return true;
    }
  }
  boRun = false;
  return false;
}

bool TDummyObject::CanMove(std::int32_t nX, std::int32_t nY, bool boPass) {
  if (!m_PEnvir) return false;
  // An adjacent cell gets the plain walk test with the caller's boPass. Anything farther is judged
  // as a run, where CanRun works out its own pass flag.
  if (std::abs(nX - m_nCurrX) <= 1 && std::abs(nY - m_nCurrY) <= 1) return m_PEnvir->CanWalkEx(nX, nY, boPass, 0);
  return CanRun(nX, nY, boPass);
}

bool TDummyObject::CanRun(std::int32_t nX, std::int32_t nY, bool /*boPass*/) {
  if (!m_PEnvir) return false;
  // The point only supplies a direction. What is tested are the first and second cells that way,
  // and both must be open, since a run crosses the first to land on the second.
  const std::int32_t d = GetNextDirection(m_nCurrX, m_nCurrY, nX, nY);
  if (!DummyRunEdgeOk(m_PEnvir, m_nCurrX, m_nCurrY, d)) return false;
  const bool through = DummyRunsThrough(*this, InSafeZone());
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  DummyStep(d, x, y);
  if (!m_PEnvir->CanWalkEx(x, y, through, 0)) return false;
  DummyStep(d, x, y);
  return m_PEnvir->CanWalkEx(x, y, through, 0);
}

bool TDummyObject::RunTo(std::uint8_t btDir, bool /*boFlag*/, std::int32_t /*nX*/, std::int32_t /*nY*/) {
  try {
    if (!m_PEnvir || m_boHolySeize || m_boGhost || m_boDeath) return false;
    // The turn comes before the edge and cell tests, so a refused run still leaves the dummy
    // facing btDir.
    TurnTo(btDir);
    if (!DummyRunEdgeOk(m_PEnvir, m_nCurrX, m_nCurrY, btDir)) return false;
    std::int32_t x1 = m_nCurrX, y1 = m_nCurrY;
    DummyStep(btDir, x1, y1);
    std::int32_t x2 = x1, y2 = y1;
    DummyStep(btDir, x2, y2);
    // Each cell is judged by its own safe zone, so a run over a zone's border may pass through
    // others on one cell and not on the other.
    if (!m_PEnvir->CanWalkEx(x1, y1, DummyRunsThrough(*this, InSafeZone(m_PEnvir, x1, y1)), 0) ||
        !m_PEnvir->CanWalkEx(x2, y2, DummyRunsThrough(*this, InSafeZone(m_PEnvir, x2, y2)), 0))
      return false;
    const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
    // The coordinates change only after the map has accepted the move, which keeps the two in
    // step. Unchanged coordinates below therefore mean that the map refused.
    if (m_PEnvir->MoveToMovingObject(ox, oy, this, x2, y2, true, true) > 0) {
      m_nCurrX = x2;
      m_nCurrY = y2;
    }
    if (ox == m_nCurrX && oy == m_nCurrY) return false;
    if (Walk(RM_RUN)) return true;
    // Walk refused the run, so the dummy goes back to its old cell. If the map refuses that too,
    // the coordinates stay at the far cell, where the map still has it.
    if (m_PEnvir->MoveToMovingObject(m_nCurrX, m_nCurrY, this, ox, oy, true, true) > 0) {
      m_nCurrX = ox;
      m_nCurrY = oy;
    }
    return false;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TBaseObject::RunTo", e);
    return false;
  }
}

void TDummyObject::GetCanAutoRunXYEX(std::int32_t& nX, std::int32_t& nY) {
  // Each call draws anew, so the two axes of a diagonal usually differ: from (50, 50) facing 1,
  // draws of 12 and 15 give (62, 35). The point is not held to the map; AutoGoToXY ends the walk
  // for one outside it.
  auto r = [] { return kDummyRoamMin + GameRandom(kDummyRoamSpread); };
  const std::int32_t x = m_nCurrX, y = m_nCurrY;
  switch (m_btDirection & 7) {
    case 0: nX = x; nY = y - r(); break;
    case 1: nX = x + r(); nY = y - r(); break;
    case 2: nX = x + r(); nY = y; break;
    case 3: nX = x + r(); nY = y + r(); break;
    case 4: nX = x; nY = y + r(); break;
    case 5: nX = x - r(); nY = y + r(); break;
    case 6: nX = x - r(); nY = y; break;
    default: nX = x - r(); nY = y - r(); break;
  }
}

void TDummyObject::NewGotoTargetXY(std::int32_t nX, std::int32_t nY) {
  if (m_nCurrX == nX && m_nCurrY == nY) return;
  std::uint8_t dir = 0;
  if (nX > m_nCurrX)
    dir = nY < m_nCurrY ? 1 : nY > m_nCurrY ? 3 : 2;
  else if (nX < m_nCurrX)
    dir = nY > m_nCurrY ? 5 : nY < m_nCurrY ? 7 : 6;
  else
    dir = nY > m_nCurrY ? 4 : 0;
  const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
  // Both distances must be below 3 for a walk. A point 2 across and 3 down tries a run first and
  // falls back to a single step when the run fails.
  if (std::abs(nX - m_nCurrX) < kDummyRunRange && std::abs(nY - m_nCurrY) < kDummyRunRange) {
    WalkTo(dir, false);
  } else if (!RunTo(dir, false, nX, nY)) {
    WalkTo(dir, false);
  }
  const bool clockwise = GameRandom(3) != 0;
  std::int32_t d = dir;
  // Progress is read from the coordinates, not from what WalkTo returns, so the loop stops at the
  // first step that really moved the dummy. The eighth turn comes back to the original direction.
  for (int i = 0; i < 8 && m_nCurrX == ox && m_nCurrY == oy; ++i) {
    d = clockwise ? NextDirClockwise(d) : NextDirAntiClockwise(d);
    WalkTo(static_cast<std::uint8_t>(d), false);
  }
}

}  // namespace quarn
