// The axe throwers' search, back-off, bursts and throw.
#include "monsters/AxeMons.h"

#include "monsters/FamilyKit.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace monfam;

namespace {

constexpr std::int64_t kAxeSearchMs = 4999;
// Flight of a thrown axe: per cell of the larger distance, plus a base (ms).
constexpr std::int32_t kAxeFlightPerCell = 50;
// A target 4 cells away gets a delay of 4 * 50 + 600 = 800 ms.
constexpr std::int32_t kAxeFlightBase = 600;

}  // namespace

TDualAxeMonster::TDualAxeMonster(std::int32_t nRace) : TMonster(nRace) {
  m_nBackRange = 4;
  m_nViewRange = 5;
  m_nRunTime = 250;
  m_dwSearchTime = 3000;
  m_nAttackCount = 0;
  // The limit counts one more than the throws in a burst, because AttackTarget compares with the
  // maximum less one: 2 gives one throw, and the derived classes' 3 and 6 give two and five.
  m_nAttackMax = 2;
  m_dwSearchTick = GetTickCount64();
}

TThornDarkMonster::TThornDarkMonster(std::int32_t nRace) : TDualAxeMonster(nRace) { m_nAttackMax = 3; }

TArcherMonster::TArcherMonster(std::int32_t nRace) : TDualAxeMonster(nRace) { m_nAttackMax = 6; }

void TDualAxeMonster::Run() {
  if (Idle(*this)) {
    TMonster::Run();
    return;
  }
  const std::int64_t now = NowMs();
  // The search runs even while there is a target, so the monster can switch to a closer one.
  if (now - m_dwSearchEnemyTick > kAxeSearchMs) {
    m_dwSearchEnemyTick = now;
    TBaseObject* best = nullptr;
    std::int32_t bestD = 0;
    ForEachInView(*this, [&](TBaseObject& c) {
      if (c.m_boDeath || c.m_boGhost || !Seen(*this, c) || !IsAttackTarget(&c)) return false;
      const std::int32_t d = std::abs(c.m_nCurrX - m_nCurrX) + std::abs(c.m_nCurrY - m_nCurrY);
      // Distance is the sum of both axes, and on a tie the first creature found wins. The callback
      // returns false so that the walk covers everybody in view.
      if (!best || d < bestD) {
        best = &c;
        bestD = d;
      }
      return false;
    });
    if (best) SetTargetCreat(best);
  }
  TBaseObject* t = Getm_TargetCret();
  if (m_nBackRange > 0 && WalkDue(*this, now) && t && Within(*this, *t, m_nBackRange)) {
    // With a range of 4, a target within 2 cells is fought on the spot four times in five; one at
    // 3 or 4 cells makes the monster step back.
    if (Within(*this, *t, m_nBackRange / 2) && GameRandom(5) != 0) {
      TMonster::Run();
      return;
    }
    std::int32_t x = 0, y = 0;
    GetBackPosition(x, y);
    SetTargetXY(x, y);
  }
  TMonster::Run();
}

bool TDualAxeMonster::AttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return false;
  const std::int64_t now = NowMs();
  if (!HitDue(*this, now)) return false;
  // The hit is used up here, whether or not a throw follows.
  m_dwHitTick = now;
  if (t->m_PEnvir == m_PEnvir && Within(*this, *t, kThrowCells)) {
    // The slave-car flag lifts the burst limit.
    if (m_nAttackCount < m_nAttackMax - 1 || m_boSlaveCar) {
      ++m_nAttackCount;
      m_dwTargetFocusTick = now;
      return FlyAxeAttack(t);
    }
    // During the pause each due hit has one chance in five of starting a new burst, so its length
    // varies.
    if (GameRandom(5) == 0) m_nAttackCount = 0;
    return true;
  }
  if (t->m_PEnvir != m_PEnvir) {
    DelTargetCreat(nullptr);
    return false;
  }
  if (Within(*this, *t, kChaseCells)) SetTargetXY(t->m_nCurrX, t->m_nCurrY);
  return false;
}

bool TDualAxeMonster::FlyAxeAttack(TBaseObject* t) {
  // A blocked line of flight still returns true: the attack counts as made, and the caller has
  // already counted it in the burst.
  if (!t || !m_PEnvir || !m_PEnvir->CanFly(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY)) return true;
  m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
  const std::int64_t power = PowerRoll(*this);
  std::int64_t dmg = 0;
  if (power > 0) {
    std::int64_t kind = 0, parried = 0;
    dmg = t->GetHitStruckDamage(this, power, kind, parried, 0);
  }
  if (dmg > 0) {
    dmg = AddPoserFrmMon(dmg, t);
    t->StruckDamage(dmg, this, true, 0);
    // Damage is applied at once; only the notice is held back for the flight time.
    const auto delay = static_cast<std::uint32_t>(Reach(*this, *t) * kAxeFlightPerCell + kAxeFlightBase);
    SendStruckNotice(*t, *this, dmg, delay);
  }
  SendHitMsg(0, t->m_sUserID);
  return true;
}

}  // namespace quarn
