/*
 * Rolls a ball that has been struck and sets up a tree that stays in place. Struck gives the ball
 * a direction, a reach in n550 and a target cell; Run moves it there, turns it when the way is
 * blocked, and clears n550 on arrival.
 */
#include "monsters/SmallMons.h"

#include <algorithm>

#include "foundation/globals/CombatHelpers.h"
#include "monsters/Monster.h"
#include "world/maps/Envir.h"

namespace quarn {

TSoccerBall::TSoccerBall(std::int32_t nRace) : TAnimalObject(nRace) {
  m_boAnimal = false;
  m_boSuperMan = true;
  n550 = 0;
  m_nTargetX = -1;
  m_nType = CRET_MON;
}

std::uint8_t TSoccerBall::BounceDir(std::uint8_t dir) {
  static constexpr std::uint8_t kBounce[8] = {4, 7, 6, 5, 0, 3, 2, 1};
  // The test keeps the index inside the table; values of 8 and above come back unchanged.
  return dir < 8 ? kBounce[dir] : dir;
}

void TSoccerBall::Struck(TBaseObject* hitter) {
  if (!ValidCret(hitter) || !m_PEnvir) return;
  m_btDirection = hitter->m_btDirection;
  // Adds 4 to 7 to the reach left over: 3 left and a draw of 2 give 9, if kMaxReach allows it.
  n550 = std::min(kMaxReach, n550 + 4 + GameRandom(4));
  std::int32_t x = 0, y = 0;
  m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, m_btDirection, n550, x, y);
  m_nTargetX = x;
  m_nTargetY = y;
}

void TSoccerBall::Run() {
  if (n550 <= 0) {
    m_nTargetX = -1;
  } else if (m_PEnvir) {
    std::int32_t nx = 0, ny = 0;
    m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, m_btDirection, 1, nx, ny);
    // Only a blocked cell inside the map turns the ball. The new target lies the full n550 away,
    // without taking off cells already rolled.
    if (m_PEnvir->InMap(nx, ny) && !m_PEnvir->CanWalk(nx, ny, false, this)) {
      m_btDirection = BounceDir(m_btDirection);
      std::int32_t x = 0, y = 0;
      m_PEnvir->GetNextPosition(m_nCurrX, m_nCurrY, m_btDirection, n550, x, y);
      m_nTargetX = x;
      m_nTargetY = y;
    }
  }
  if (m_nTargetX != -1) {
    GotoTargetXY();
    if (m_nCurrX == m_nTargetX && m_nCurrY == m_nTargetY) n550 = 0;
  }
  TAnimalObject::Run();
}

TTreeMon::TTreeMon(std::int32_t nRace) : TAnimalObject(nRace) {
  m_nViewRange = 0;
  m_nType = CRET_MON;
  m_nRunTime = 500;
  m_boStickMode = true;
}

}  // namespace quarn
