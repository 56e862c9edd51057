// A started dummy's fight: the routine of its job against its target,
// its spells, worn amulets and poisons, and the items it picks up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include "companions/dummy/DummyObject.h"
#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MapItem.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/items/PlayGroundItems.h"
#include "world/abil/MyAbil.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Runs one combat step for a dummy: AttackTarget picks the routine for its job, and that routine
// strikes, casts, or sets a cell to walk to. The routines share the hit timer behind
// HitIntervalPassed, which is spent by asking, so the order of their checks decides what a step
// costs. Spells go through CastKnown to HeroDoSpell; the Taoist routine also keeps an amulet worn
// and uses it up. MonPickItem is a separate entry that looks for an item on the ground and either
// takes it or walks towards it.
inline constexpr std::int32_t kDummyRaceAnimal = 50;
inline constexpr std::int32_t kDummyMagicArrSize = 3000;
inline constexpr std::int32_t kDummyAmuletStdMode = 25, kDummyAmuletShape = 5;
inline constexpr std::int32_t kDummySkill65 = 65;
inline constexpr std::int32_t kDummyWizardMeleeLevel = 7, kDummyTaoistMeleeLevel = 18;
inline constexpr std::int32_t kDummyFarRange = 6;
inline constexpr std::int32_t kDummyPickRange = 999;
inline constexpr std::int32_t kDummyNoPickProp = 16;
inline constexpr std::int32_t kDummyHealSelfPercent = 80, kDummyHealSlavePercent = 60;
inline constexpr std::int32_t kDummyKillUndeadLevel = 50, kDummyKillUndeadGap = 10;
inline constexpr std::uint8_t kDummyUndead = 1;
inline constexpr int kDummyLineShootLighten = 8, kDummyLineFire = 5, kDummyLineMax = 13;

TBaseObject* DummyCret(TCellCreature* c) { return static_cast<TBaseObject*>(c); }

// Moves one cell in direction d, where 0 lowers y and the numbers run clockwise as y grows
// downward: 2 is x + 1, 4 is y + 1. The mask folds a d outside 0 to 7 back into the table.
void DummyCombatStep(std::int32_t d, std::int32_t& x, std::int32_t& y) {
  static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  x += dx[d & 7];
  y += dy[d & 7];
}

// Health in whole percent, with halves rounded to even under the default rounding mode: 1 of 8 is
// 12.5 and gives 12. A creature without maximum health counts as 0, which passes the "at or below"
// tests for healing.
std::int64_t DummyPercent(const TAbility& a) {
  if (a.MaxHP <= 0) return 0;
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(a.HP) * 100.0 / static_cast<double>(a.MaxHP)));
}

// A player or hero warrior that knows the thrust.
bool ThrustingWarrior(TBaseObject* t) {
  if ((t->m_nType != CRET_PLAYER && t->m_nType != CRET_HERO) || t->m_btJob != 0) return false;
  auto* p = dynamic_cast<TPlayObject*>(t);
  return p && p->FindLearnedMagic(SKILL_ERGUM) != nullptr;
}

bool DummyLive(TBaseObject* t) { return t && ValidCret(t) && !t->m_boDeath && !t->m_boGhost; }

}  // namespace

// ---- dispatch, spells, reach ----------------------------------------------------------------

bool TDummyObject::AttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  // A target that may no longer be attacked is dropped before any job routine sees it; the step
  // then ends without an action.
  if (t && t != this && ValidCret(t) && !IsProperTarget(t)) {
    DelTargetCreat(t);
    return false;
  }
  bool done = false;
  switch (m_btJob) {
    case 0: done = WarrAttackTarget(); break;
    case 1: done = WizaAttackTarget(); break;
    case 2: done = TaosAttackTarget(); break;
    default: return false;
  }
  // True means the dummy should stand where it is, so the walking goal is cleared. Routines that
  // have just set a goal for a retreat or an approach answer false to keep it.
  if (done) {
    m_nTargetX = -1;
    m_nTargetY = -1;
  }
  return done;
}

// Casts nSkill if it is learned and can be built into a TUserMagic, facing the target first. A
// standard exception from the turn or the cast is logged and reported as a failed cast. boTrained
// is set to false on entry and not changed afterwards.
bool TDummyObject::HeroDoSpell(std::int32_t nSkill, TBaseObject* target, bool& boTrained) {
  boTrained = false;
  TUserMagic um;
  if (!target || !GetMagicInfo(nSkill) || !MakeUserMagic(nSkill, um)) return false;
  try {
    TurnTo(static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, target->m_nCurrX, target->m_nCurrY)));
    return DoSpell(um, target->m_nCurrX, target->m_nCurrY, target, 0);
  } catch (const std::exception&) {
    OutErrorLog(StrFormat("[Exception] THeroObjectMon.DoSpell MagID:%d X:%d Y:%d", nSkill, target->m_nCurrX.Get(),
                          target->m_nCurrY.Get()));
    return false;
  }
}

bool TDummyObject::CastKnown(std::int32_t nSkill, TBaseObject* target) {
  bool trained = false;
  // The focus time is renewed before the cast, so even a failed spell counts as attention to the
  // target.
  m_dwTargetFocusTick = GetTickCount64();
  return HeroDoSpell(nSkill, target, trained);
}

TSaveUserMagic* TDummyObject::GetMagicInfo(std::int32_t nMagicId) {
  if (nMagicId < 0 || nMagicId >= kDummyMagicArrSize) return nullptr;
  return FindLearnedMagic(nMagicId);
}

// Asking spends the interval: a true answer stamps m_dwHitTick, and a second call in the same step
// will normally be refused. Call it last in a condition, once the dummy is ready to act. With
// m_nNextHitTime at 900, a gap of 900 ms is still too short and 901 passes.
bool TDummyObject::HitIntervalPassed() {
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  // The subtraction is signed because m_dwHitTick may lie ahead of now, as after a successful
  // DoMotaebo; the negative gap then refuses the hit instead of wrapping to a huge number.
  if (now - static_cast<std::int64_t>(m_dwHitTick) <= m_nNextHitTime) return false;
  m_dwHitTick = now;
  return true;
}

// Walking makes sense only on the same map; a target on another map is given up.
void TDummyObject::ApproachTarget(TBaseObject* target) {
  if (target && target->m_PEnvir == m_PEnvir)
    SetTargetXY(target->m_nCurrX, target->m_nCurrY);
  else
    DelTargetCreat(target);
}

// Tests the cell exactly two steps away. With a target, the direction leads towards it and that
// very creature must stand there; success also turns m_btDirection, which the warrior's thrust
// reads afterwards. With null, the present facing is used and a living proper target of any
// identity will do.
bool TDummyObject::TargetInSwordLongAttackRange(TBaseObject* target) {
  if (!m_PEnvir) return false;
  if (target && ValidCret(target)) {
    const auto d = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, target->m_nCurrX, target->m_nCurrY));
    std::int32_t x = m_nCurrX, y = m_nCurrY;
    DummyCombatStep(d, x, y);
    DummyCombatStep(d, x, y);
    if (DummyCret(m_PEnvir->GetMovingObjectA(x, y, true)) != target) return false;
    m_btDirection = d;
    return true;
  }
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  DummyCombatStep(m_btDirection, x, y);
  DummyCombatStep(m_btDirection, x, y);
  TBaseObject* o = DummyCret(m_PEnvir->GetMovingObjectA(x, y, true));
  return DummyLive(o) && IsProperTarget(o);
}

bool TDummyObject::TargetInSwordWideAttackRange() {
  if (!m_PEnvir) return false;
  const TGameConfig* c = g_DataConfig.Get();
  // Offsets are added to the facing: with the fallback values 7, 1, 2 and facing 0, the cells in
  // directions 7, 1 and 2 are examined.
  const std::int32_t offsets[3] = {c ? c->WideAttack[0] : 7, c ? c->WideAttack[1] : 1, c ? c->WideAttack[2] : 2};
  for (std::int32_t off : offsets) {
    std::int32_t x = m_nCurrX, y = m_nCurrY;
    // The double modulo keeps the direction in 0 to 7 even for a negative configured offset:
    // facing 0 with -1 gives 7.
    DummyCombatStep(((m_btDirection + off) % 8 + 8) % 8, x, y);
    TBaseObject* o = DummyCret(m_PEnvir->GetMovingObject(x, y, true));
    if (o != this && DummyLive(o)) return true;
  }
  return false;
}

bool TDummyObject::GetLongAttackDirX(TBaseObject* target, std::uint8_t& btDir) {
  if (!target) return false;
  const std::int32_t dx = target->m_nCurrX - m_nCurrX, dy = target->m_nCurrY - m_nCurrY;
  // Only distance 2 can match: the lines at 3 and 4 lie outside the two
  // cells the test accepts.
  if (std::abs(dx) > 2 || std::abs(dy) > 2 || (dx == 0 && dy == 0)) return false;
  for (std::int32_t dist : {2, 3, 4}) {
    for (std::uint8_t d = 0; d < 8; ++d) {
      std::int32_t x = 0, y = 0;
      // Offsets such as (2, 1) lie on none of the eight lines and fail, while (2, 2) matches
      // direction 3 and (0, -2) direction 0.
      for (std::int32_t i = 0; i < dist; ++i) DummyCombatStep(d, x, y);
      if (x == dx && y == dy) {
        btDir = d;
        return true;
      }
    }
  }
  return false;
}

// Counts creatures around the target (nCenter 0) or around the dummy (other values). btCheck 1
// leaves out those in stick mode or of a higher level than the dummy; btCheck 2 leaves out those
// with m_boCoolEye that are more than three levels above it; 0 applies neither filter. Without a
// usable centre the count is 0.
std::int32_t TDummyObject::GetTagXYRangeCount(std::int32_t nCenter, std::int32_t nRange, std::uint8_t btCheck) {
  TBaseObject* centre = nCenter == 0 ? Getm_TargetCret() : this;
  if (!centre || !ValidCret(centre) || !centre->m_PEnvir) return 0;
  std::vector<TCellCreature*> list;
  centre->m_PEnvir->GetRangeBaseObject(centre->m_nCurrX, centre->m_nCurrY, nRange, true, list);
  // Worked out once, before the loop. When a proper target stands two cells ahead in the present
  // facing, mode 1 skips every creature and the count is 0, whatever the crowd.
  const bool thrust = btCheck == 1 && TargetInSwordLongAttackRange(nullptr);
  const std::int32_t myLevel = uAbil->m_Abil.Level;
  std::int32_t n = 0;
  for (TCellCreature* cc : list) {
    TBaseObject* o = DummyCret(cc);
    if (o->m_wRaceServer < kDummyRaceAnimal || o->m_wRaceServer == RC_ARCHERGUARD) continue;
    const std::int32_t lvl = o->uAbil ? o->uAbil->m_Abil.Level : 0;
    if (btCheck == 2 && o->m_boCoolEye && lvl - myLevel > 3) continue;
    if (btCheck == 1 && (o->m_boStickMode || lvl > myLevel || thrust)) continue;
    ++n;
  }
  return n;
}

// Walks cell by cell from the start towards the end, both included, and counts the proper targets
// that fail their random parry. Because of that draw, two calls over the same line can give
// different counts.
std::int32_t TDummyObject::CheckMagPassThrough(std::int32_t sX, std::int32_t sY, std::int32_t tX, std::int32_t tY) {
  if (!m_PEnvir) return 0;
  std::int32_t n = 0, x = sX, y = sY;
  // The cap bounds the walk even if the steps never land exactly on the end cell.
  for (int i = 0; i < kDummyLineMax; ++i) {
    TBaseObject* o = DummyCret(m_PEnvir->GetMovingObject(x, y, true));
    if (o && ValidCret(o) && IsProperTarget(o) && o->uAbil && GameRandom(15) >= o->uAbil->MagicParry(15)) ++n;
    if (x == tX && y == tY) break;
    std::int32_t nx = 0, ny = 0;
    if (!m_PEnvir->GetNextPosition(x, y, GetNextDirection(x, y, tX, tY), 1, nx, ny)) break;
    x = nx;
    y = ny;
  }
  return n;
}

// Gives the cell two steps opposite to the facing. Where the map edge is too near, the dummy's own
// cell comes back, and a diagonal needs room on both axes. At (10, 10) facing 0 the result is (10,
// 12).
bool TDummyObject::GetBackPosition2(std::int32_t& nX, std::int32_t& nY) {
  nX = m_nCurrX;
  nY = m_nCurrY;
  if (!m_PEnvir) return true;
  // The margins keep the result on the map: with a width of 100, x may be at most 97, giving 99,
  // and for the other side at least 2, giving 0.
  const bool incX = nX < m_PEnvir->Width() - 2, decX = nX > 1;
  const bool incY = nY < m_PEnvir->Height() - 2, decY = nY > 1;
  switch (m_btDirection & 7) {
    case 0: if (incY) nY += 2; break;
    case 1: if (decX && incY) { nX -= 2; nY += 2; } break;
    case 2: if (decX) nX -= 2; break;
    case 3: if (decX && decY) { nX -= 2; nY -= 2; } break;
    case 4: if (decY) nY -= 2; break;
    case 5: if (incX && decY) { nX += 2; nY -= 2; } break;
    case 6: if (incX) nX += 2; break;
    default: if (incX && incY) { nX += 2; nY += 2; } break;
  }
  return true;
}

// ---- warrior ------------------------------------------------------------------------------------

bool TDummyObject::WarrAttackTarget() {
  std::int32_t hitMode = 0;
  m_boLAT = false;
  TBaseObject* t = Getm_TargetCret();
  if (!t || !ValidCret(t)) return false;
  const auto now = GetTickCount64();
  const bool lower = t->uAbil && t->uAbil->m_WAbil.Level < uAbil->m_WAbil.Level;
  std::uint8_t dir = m_btDirection;
  // Reads hitMode, dir and m_boLAT by reference at the moment of the call, so each branch must set
  // them first.
  auto strike = [&]() {
    m_dwTargetFocusTick = now;
    switch (hitMode) {
      case 0: case 3: case 4: case 5: case 7: case 9: case 12: case 13:
        // With m_boLAT set, the blow goes along dir without a single named target.
        AttackDir(m_boLAT ? nullptr : t, hitMode, dir);
        break;
      default: break;  // 34 and 35 only arm the blow
    }
    return true;
  };
  // 1. The long slash along a line.
  if (GetMagicInfo(SKILL_ZRJF) && static_cast<std::int64_t>(now - m_dwLatestPursueHitTick) > 4000) {
    std::uint8_t d = 0;
    // Against a weaker target only a distance of exactly two cells counts; for others
    // GetLongAttackDir decides.
    const bool line = lower ? GetLongAttackDirX(t, d) : GetLongAttackDir(t, d);
    if (line) {
      // The pursuit timer is stamped only after the hit interval allows the blow, so waiting does
      // not use up the slash.
      if (!HitIntervalPassed()) return false;
      m_dwLatestPursueHitTick = now;
      m_btKaiTianHit = lower ? 2 : 1;
      hitMode = 12;
      m_boLAT = true;
      dir = d;
      return strike();
    }
  }
  // 2. Moving.
  // Half the health percentage, rounded once (halves to even).
  const TAbility& w = uAbil->m_WAbil;
  const std::int64_t r =
      w.MaxHP > 0 ? static_cast<std::int64_t>(std::nearbyint(static_cast<double>(w.HP) * 100.0 /
                                                                static_cast<double>(w.MaxHP) / 2.0))
                  : 0;
  const bool far = std::abs(t->m_nCurrX - m_nCurrX) > 2 || std::abs(t->m_nCurrY - m_nCurrY) > 2;
  // A dummy that knows the thrust sometimes shifts position although it is near enough, and more
  // often when hurt: at full health r is 50 and the draw is from 70, at 10 percent r is 5 and the
  // draw is from 25. A gap above two cells on either axis always leads to a move.
  if ((GetMagicInfo(SKILL_ERGUM) && GameRandom(static_cast<std::int32_t>(r + 20)) == 0) || far) {
    auto refused = [&](std::int32_t x, std::int32_t y) {
      return (x == t->m_nCurrX && y == t->m_nCurrY) ||
             (std::abs(x - t->m_nCurrX) <= 1 && std::abs(y - t->m_nCurrY) <= 1) || (x == m_nCurrX && y == m_nCurrY);
    };
    std::uint8_t d = 0;
    if (GetLongAttackDir(t, d)) {
      std::int32_t turned = GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY);
      // Already in line: the new cell lies two steps beyond the target, one direction to the left
      // or right of the line. With the target at (+2, 0), direction 2 turned to 3 leads to (+4,
      // +2).
      turned = GameRandom(2) == 0 ? NextDirClockwise(turned) : NextDirAntiClockwise(turned);
      std::int32_t x = t->m_nCurrX, y = t->m_nCurrY;
      DummyCombatStep(turned, x, y);
      DummyCombatStep(turned, x, y);
      // Both distances must be even, which leaves the dummy on cells from which two-step lines can
      // meet. A target at (+1, 0) turned to direction 3 gives (+3, +2) and is turned down.
      const bool even = std::abs(x - m_nCurrX) % 2 == 0 && std::abs(y - m_nCurrY) % 2 == 0;
      if (!even || refused(x, y)) return false;
      if (m_PEnvir && m_PEnvir->CanWalk(x, y, false)) {
        SetTargetXY(x, y);
        return false;
      }
    }
    std::int32_t bx = 0, by = 0, best = -1;
    for (std::int32_t dd = 0; dd < 8; ++dd) {
      std::int32_t x = t->m_nCurrX, y = t->m_nCurrY;
      DummyCombatStep(dd, x, y);
      DummyCombatStep(dd, x, y);
      const std::int32_t dist = std::abs(x - m_nCurrX) + std::abs(y - m_nCurrY);
      // Picks the nearest of the eight cells two steps from the target, and the lowest direction
      // on a tie. For a target at (+5, 0) that is (+3, 0), with distance 3.
      if (best < 0 || dist < best) {
        best = dist;
        bx = x;
        by = y;
      }
    }
    if (best >= 0) {
      // For these cells only the last part of the test can apply: the dummy already stands on the
      // chosen one and stays.
      if (refused(bx, by)) return false;
      if (m_PEnvir && m_PEnvir->CanWalk(bx, by, false)) {
        SetTargetXY(bx, by);
        return false;
      }
    }
    // The nearest cell is blocked, so up to 16 random ones are tried. Each axis is shifted by -2,
    // 0 or 2, which means the check below discards only the target's own cell. If none can be
    // walked on, no new goal is set.
    for (int i = 0; i < 16 && m_PEnvir; ++i) {
      const std::int32_t x = t->m_nCurrX + 2 * (GameRandom(3) - 1), y = t->m_nCurrY + 2 * (GameRandom(3) - 1);
      if ((x == t->m_nCurrX && y == t->m_nCurrY) ||
          (std::abs(x - t->m_nCurrX) <= 1 && std::abs(y - t->m_nCurrY) <= 1))
        continue;
      if (m_PEnvir->CanWalk(x, y, false)) {
        SetTargetXY(x, y);
        break;
      }
    }
    return false;
  }
  // 3. Close: choose the strike.
  if (GetMagicInfo(SKILL_ZRJF) && static_cast<std::int64_t>(now - m_dwLatestPursueHitTick) > 10000) {
    m_dwLatestPursueHitTick = now;
    hitMode = 13;
    m_boZRJFHitSkill = true;
    return strike();
  }
  if (GetMagicInfo(SKILL_ERGUM) && TargetInSwordLongAttackRange(t)) {
    if (!HitIntervalPassed()) return false;
    hitMode = 4;
    // The range test has just turned m_btDirection to the target; dir still holds the facing from
    // the start of the step.
    dir = m_btDirection;
    return strike();
  }
  if (!GetAttackDir(t, dir)) {
    ApproachTarget(t);
    return false;
  }
  // In reach but too early: true makes AttackTarget clear the walking goal, so the dummy waits
  // beside its target.
  if (!HitIntervalPassed()) return true;
  TSaveUserMagic* mootebo = GetMagicInfo(SKILL_MOOTEBO);
  if (mootebo && lower &&
      static_cast<std::int64_t>(now - m_dwDoMotaeboTick) > 6000 + GameRandom(5000)) {
    // Stamped before the attempt, so a failed charge also has to wait for the next 6 to 11
    // seconds.
    m_dwDoMotaeboTick = now;
    TurnTo(dir);
    if (DoMotaebo(dir, mootebo->btLevel, SKILL_MOOTEBO)) {
      m_dwTargetFocusTick = now;
      // Puts the last hit 450 ms into the future, which lengthens the pause after a successful
      // charge by that much. After a failed one the step goes on to a normal strike with the
      // interval already spent.
      m_dwHitTick = static_cast<std::int64_t>(now) + 450;
      return true;
    }
  }
  TSaveUserMagic* lianwol = GetMagicInfo(SKILL_LIANWOL);
  TSaveUserMagic* windtebo = GetMagicInfo(SKILL_WINDTEBO);
  // At most one special blow is chosen per strike, in this order. Each timed one has its own
  // clock, so when several are ready they follow each other on later strikes; with none ready,
  // hitMode stays 0, the plain blow.
  if (GetMagicInfo(SKILL_FIRESWORD) && static_cast<std::int64_t>(now - m_dwLatestFireHitTick) > 10000) {
    m_dwLatestFireHitTick = now;
    hitMode = 7;
    m_boFireHitSkill = true;
  } else if (lianwol && lianwol->btKey == 0 && static_cast<std::int64_t>(now - m_dwLatestLianWolTick) > 10000) {
    m_dwLatestLianWolTick = now;
    hitMode = 34;
    m_boLianWolArmed = true;
  } else if (windtebo && windtebo->btKey == 0 &&
             static_cast<std::int64_t>(now - m_dwLatestWindTeboHitTick) > 10000) {
    m_dwLatestWindTeboHitTick = now;
    hitMode = 35;
    m_boWindTeboHitSkill = true;
  } else if (GetMagicInfo(SKILL_KAITIAN) && static_cast<std::int64_t>(now - m_dwSKillKaiTianHitTick) > 8000) {
    m_dwSKillKaiTianHitTick = now;
    hitMode = 12;
    m_btKaiTianHit = lower ? 2 : 1;
  } else if (GetMagicInfo(SKILL_ERGUM) && TargetInSwordLongAttackRange(nullptr)) {
    hitMode = 4;
    m_boUseThrusting = true;
    m_nTargetX = -1;
  } else if (GetMagicInfo(SKILL_BANWOL) && TargetInSwordWideAttackRange()) {
    hitMode = 5;
  }
  return strike();
}

// ---- wizard -------------------------------------------------------------------------------------

// The area choice: the snow wind (two draws in three) or the fire boom.
bool TDummyObject::WizaArea(TBaseObject* target, bool& boCast) {
  boCast = true;
  if (GetMagicInfo(SKILL_SNOWWIND) && GameRandom(6) > 1) return CastKnown(SKILL_SNOWWIND, target);
  if (GetMagicInfo(SKILL_FIREBOOM)) return CastKnown(SKILL_FIREBOOM, target);
  boCast = false;
  return false;
}

// The bolt choice: the first known of lightning, the great and the small
// fire ball.
bool TDummyObject::WizaBolt(TBaseObject* target, bool& boCast) {
  for (std::int32_t id : {SKILL_LIGHTENING, SKILL_FIREBALL2, SKILL_FIREBALL})
    if (GetMagicInfo(id)) {
      boCast = true;
      // Only the bolt choice records its spell in m_nCurMagId.
      m_nCurMagId = id;
      return CastKnown(id, target);
    }
  boCast = false;
  return false;
}

// Considers the fire wind only against a target of a lower level. One counted creature is enough
// when the target is a player or hero; otherwise two or three are needed, drawn anew each time.
bool TDummyObject::WizaFireWind(TBaseObject* target, std::int32_t n, bool& boCast) {
  boCast = false;
  if (!GetMagicInfo(SKILL_FIREWIND) || !target->uAbil || target->uAbil->m_Abil.Level >= uAbil->m_Abil.Level)
    return false;
  const std::int32_t need =
      (target->m_nType == CRET_PLAYER || target->m_nType == CRET_HERO) ? 1 : 2 + GameRandom(2);
  if (n < need) return false;
  boCast = true;
  const bool ok = CastKnown(SKILL_FIREWIND, target);
  // Grants one or two later steps in which a line spell is worth casting for a single hit;
  // WizaAttackTarget uses them up.
  if (ok) m_btMagPassTh += 1 + GameRandom(2);
  return ok;
}

// Looks for a cell to step back to, first directly away from the target, then turning clockwise up
// to nTurns times. On failure nX and nY are untouched, but the dummy keeps its last facing.
bool TDummyObject::RetreatFrom(TBaseObject* target, int nTurns, std::int32_t& nX, std::int32_t& nY) {
  if (!m_PEnvir) return false;
  TurnTo(static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, target->m_nCurrX, target->m_nCurrY)));
  std::int32_t x = m_nCurrX, y = m_nCurrY;
  GetBackPosition(x, y);
  for (int i = 0; i < nTurns && !m_PEnvir->CanWalk(x, y, false); ++i) {
    TurnTo(NextDirClockwise(m_btDirection));
    x = m_nCurrX;
    y = m_nCurrY;
    GetBackPosition(x, y);
  }
  if (!m_PEnvir->CanWalk(x, y, false)) return false;
  nX = x;
  nY = y;
  std::int32_t x2 = 0, y2 = 0;
  // Two cells back is preferred, but only after the nearer cell proved walkable, so a blocked cell
  // is not jumped.
  GetBackPosition2(x2, y2);
  if (m_PEnvir->CanWalk(x2, y2, false)) {
    nX = x2;
    nY = y2;
  }
  return true;
}

bool TDummyObject::WizaAttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  const TGameConfig* c = g_DataConfig.Get();
  if (uAbil->m_Abil.Level < kDummyWizardMeleeLevel) {
    if (!t || !ValidCret(t)) return false;
    std::uint8_t d = 0;
    if (GetAttackDir(t, d)) {
      if (HitIntervalPassed()) {
        m_dwTargetFocusTick = GetTickCount64();
        Attack(t, d);
        BreakHolySeizeMode();
      }
      // True also while the interval runs, so that a low-level wizard stays next to its target.
      return true;
    }
    ApproachTarget(t);
    return false;
  }
  if (!t || !ValidCret(t)) return false;
  const std::int32_t dx = std::abs(t->m_nCurrX - m_nCurrX), dy = std::abs(t->m_nCurrY - m_nCurrY);
  std::uint8_t ld = 0;
  const bool thrusting = ThrustingWarrior(t);
  // The dummy stands in the line of a warrior that can thrust, so it must move away even without
  // being adjacent.
  const bool aligned = thrusting && t->GetLongAttackDir(this, ld);
  const std::int32_t reach = c ? c->nMagicAttackRage : 8;
  if ((dx <= 1 && dy <= 1) || aligned) {
    if (dx > reach || dy > reach) {
      ApproachTarget(t);
      return false;
    }
    // The interval comes last, so it is spent only for an adjacent target that is not lined up for
    // a thrust.
    if (dx <= 1 && dy <= 1 && !aligned && HitIntervalPassed()) {
      const std::int32_t n = GetTagXYRangeCount(1, 1, 1);
      if (n >= 4) {
        if (GameRandom(12) == 0 && GetMagicInfo(SKILL_LIGHTFLOWER)) return CastKnown(SKILL_LIGHTFLOWER, t);
        bool cast = false;
        bool ok = WizaArea(t, cast);
        if (!cast) ok = WizaBolt(t, cast);
        if (cast) return ok;
      }
      bool cast = false;
      const bool ok = WizaFireWind(t, n, cast);
      if (cast) return ok;
    }
    if (t->m_PEnvir != m_PEnvir) {
      DelTargetCreat(t);
      return false;
    }
    std::int32_t x = 0, y = 0;
    if (!RetreatFrom(t, 8, x, y)) {
      // If the check above passed in this step, the interval is already spent; this one mainly
      // serves a dummy caught in a thrust line, for which that check was skipped.
      if (HitIntervalPassed()) {
        // Cornered: the choices as with a crowd of one.
        bool cast = false;
        bool ok = WizaArea(t, cast);
        if (!cast) ok = WizaBolt(t, cast);
        if (!cast) ok = WizaFireWind(t, 1, cast);
        if (cast) return ok;
      }
      return false;
    }
    if (ValidCret(t) && t->m_PEnvir == m_PEnvir)
      SetTargetXY(x, y);
    else
      DelTargetCreat(t);
    return false;
  }
  // Comes before the interval check, so walking closer costs no attack time.
  if (dx > kDummyFarRange || dy > kDummyFarRange) {
    ApproachTarget(t);
    return false;
  }
  if (!HitIntervalPassed()) {
    m_nTargetX = -1;
    OnCancelTarget();
    return false;
  }
  // Protection goes first, and only while the effect is not running.
  if (GetMagicInfo(SKILL_SHIELD) && m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] <= 0) return CastKnown(SKILL_SHIELD, this);
  // Needs at least 20 creatures counted within range 6 of the dummy and no event yet on the
  // target's cell.
  if (GetMagicInfo(SKILL_EARTHFIRE) && GetTagXYRangeCount(1, 6, 0) >= 20 && m_PEnvir &&
      !m_PEnvir->GetEvent(t->m_nCurrX, t->m_nCurrY))
    return CastKnown(SKILL_EARTHFIRE, t);
  // The line starts one cell ahead, so the dummy is not on it, and ends len cells away. From (10,
  // 10) in direction 2 with len 8 it covers x = 11 to 18.
  auto lineFrom = [&](int len, std::int32_t& ex, std::int32_t& ey, std::int32_t& sx, std::int32_t& sy) {
    const std::int32_t d = GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY);
    sx = m_nCurrX;
    sy = m_nCurrY;
    DummyCombatStep(d, sx, sy);
    ex = m_nCurrX;
    ey = m_nCurrY;
    for (int i = 0; i < len; ++i) DummyCombatStep(d, ex, ey);
  };
  auto passes = [&](std::int32_t skill, int len) {
    std::int32_t sx = 0, sy = 0, ex = 0, ey = 0;
    lineFrom(len, ex, ey, sx, sy);
    (void)skill;
    return CheckMagPassThrough(sx, sy, ex, ey);
  };
  if (m_btMagPassTh > 0) {
    // One credit goes per step, whether or not a line spell is then cast.
    --m_btMagPassTh;
    if (GetMagicInfo(SKILL_SHOOTLIGHTEN) && passes(SKILL_SHOOTLIGHTEN, kDummyLineShootLighten) >= 1)
      return CastKnown(SKILL_SHOOTLIGHTEN, t);
    if (GetMagicInfo(SKILL_FIRE) && passes(SKILL_FIRE, kDummyLineFire) >= 1) return CastKnown(SKILL_FIRE, t);
  }
  auto killUndead = [&]() {
    const std::int32_t lvl = t->uAbil ? t->uAbil->m_Abil.Level : 0;
    // The target must be undead, below level 50 and more than ten levels under the dummy: a dummy
    // of level 45 may try it on level 34 but not on 35.
    return GetMagicInfo(SKILL_KILLUNDEAD) && lvl < kDummyKillUndeadLevel &&
           uAbil->m_Abil.Level - lvl > kDummyKillUndeadGap && t->m_btLifeAttrib == kDummyUndead;
  };
  const std::int32_t n = GetTagXYRangeCount(0, 1, 1);
  bool cast = false;
  // With no crowd a single-target spell comes first; if no bolt is known, the line and area
  // choices below still get their turn.
  if (n <= 1) {
    if (killUndead()) return CastKnown(SKILL_KILLUNDEAD, t);
    const bool ok = WizaBolt(t, cast);
    if (cast) return ok;
  }
  if (n < 5) {
    // Without credits a line must pay off: at least three counted for this spell and two for the
    // fire below. Either cast also clears the credits.
    if ((GetMagicInfo(SKILL_SHOOTLIGHTEN) && passes(SKILL_SHOOTLIGHTEN, kDummyLineShootLighten) > 2)) {
      m_btMagPassTh = 0;
      return CastKnown(SKILL_SHOOTLIGHTEN, t);
    }
    if (GetMagicInfo(SKILL_FIRE) && passes(SKILL_FIRE, kDummyLineFire) > 1) {
      m_btMagPassTh = 0;
      return CastKnown(SKILL_FIRE, t);
    }
  }
  // The area choice, the undead rule, then the bolt choice.
  const bool ok = WizaArea(t, cast);
  if (cast) return ok;
  if (killUndead()) return CastKnown(SKILL_KILLUNDEAD, t);
  return WizaBolt(t, cast);
}

// ---- Taoist -------------------------------------------------------------------------------------

bool TDummyObject::EnsureAmulet(std::int32_t nKind, std::int32_t nShape, std::int32_t& nSlot) {
  std::int32_t shape = 0;
  if (!CheckAmulet(1, nKind, nSlot, shape)) AutoChagnePoison(nShape);
  return CheckAmulet(1, nKind, nSlot, shape);
}

bool TDummyObject::TaosSpellAttack(TBaseObject* t) {
  std::int32_t slot = 0;
  // Casts only while the target's remaining time of kind 0 has run out. A failed cast goes on to
  // the choices below.
  if (GetMagicInfo(SKILL_AMYOUNSUL) && t->GetNewPosionTime(0) <= 0) {
    if (EnsureAmulet(2, 1, slot)) {
      const bool ok = CastKnown(SKILL_AMYOUNSUL, t);
      if (ok) {
        m_dwSpellTick = GetTickCount64();
        return true;
      }
    }
  }
  // The cheap draw stands before the count, so the surroundings are searched in only about one
  // step in ten.
  if (GetMagicInfo(SKILL_CLOAK) && m_wStatusTimeArr[STATE_TRANSPARENT] <= 0 && GameRandom(10) == 0 &&
      GetTagXYRangeCount(1, 7, 2) >= 8) {
    CastKnown(SKILL_CLOAK, this);
    return true;
  }
  if (GetMagicInfo(SKILL_FIRECHARM)) {
    if (EnsureAmulet(1, 5, slot)) {
      if (MagCanHitTarget(m_nCurrX, m_nCurrY, t)) {
        // The charge is taken before the cast and is not returned if the cast fails.
        UseAmulet(1, slot, 0);
        CastKnown(SKILL_FIRECHARM, t);
      } else {
        ApproachTarget(t);
      }
    }
    return true;
  }
  return false;
}

bool TDummyObject::TaosAttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  if (uAbil->m_Abil.Level < kDummyTaoistMeleeLevel) {
    if (!t || !ValidCret(t)) return false;
    std::uint8_t d = 0;
    if (GetAttackDir(t, d)) {
      if (HitIntervalPassed()) {
        m_dwTargetFocusTick = GetTickCount64();
        Attack(t, d);
        BreakHolySeizeMode();
      }
      return true;
    }
    ApproachTarget(t);
    return false;
  }
  const Tick now = GetTickCount64();
  // The support round for slaves, protection and healing runs before the target is looked at, so
  // it also works without one. With m_nNextHitTime at 1000 it needs more than 3 seconds since
  // m_dwSpellTick, which a cast in TaosSpellAttack or the shock wave below can push back.
  if (static_cast<std::int64_t>(now - m_dwSpellTick) > 3 * static_cast<std::int64_t>(m_nNextHitTime)) {
    m_dwSpellTick = now;
    if (m_SlaveList.empty()) {
      for (std::int32_t id : {kDummySkill65, SKILL_SINSU, SKILL_SKELLETON})
        if (GetMagicInfo(id)) {
          CastKnown(id, this);
          // Setting the hit time makes a support spell cost an attack interval, although no
          // interval was asked for.
          m_dwHitTick = static_cast<std::int64_t>(now);
          return false;
        }
    }
    std::int32_t slot = 0;
    if (GetMagicInfo(SKILL_HANGMAJINBUB) && m_wStatusTimeArr[STATE_MAGDEFENCEUP] <= 0 && EnsureAmulet(1, 5, slot)) {
      UseAmulet(1, slot, 0);
      CastKnown(SKILL_HANGMAJINBUB, this);
      // No return here: the second protection may follow in the same step.
      m_dwHitTick = static_cast<std::int64_t>(now);
    }
    if (GetMagicInfo(SKILL_DEJIWONHO) && m_wStatusTimeArr[STATE_DEFENCEUP] <= 0 && EnsureAmulet(1, 5, slot)) {
      UseAmulet(1, slot, 0);
      CastKnown(SKILL_DEJIWONHO, this);
      m_dwHitTick = static_cast<std::int64_t>(now);
      return false;
    }
    // The dummy comes first, at 80 percent or less; otherwise the first slave at 60 percent or
    // less is healed. Knowing the spell ends the round here even if nobody needed it.
    if (GetMagicInfo(SKILL_HEALLING)) {
      if (DummyPercent(uAbil->m_WAbil) <= kDummyHealSelfPercent) {
        CastKnown(SKILL_HEALLING, this);
      } else {
        // A slave or master on another world thread is not read here.
        for (TBaseObject* s : m_SlaveList)
          if (HereOrNull(s) && s->uAbil && DummyPercent(s->uAbil->m_WAbil) <= kDummyHealSlavePercent) {
            CastKnown(SKILL_HEALLING, s);
            break;
          }
      }
      m_dwHitTick = static_cast<std::int64_t>(now);
      return false;
    }
  }
  if (!t || !ValidCret(t)) {
    TBaseObject* master = MasterHere();
    // Without a target, the big healing waits until both master and dummy are at 80 percent or
    // less. The interval is asked last, so it is not spent while either is healthy.
    if (master && master->uAbil && GetMagicInfo(SKILL_BIGHEALLING) &&
        DummyPercent(master->uAbil->m_WAbil) <= kDummyHealSelfPercent &&
        DummyPercent(uAbil->m_WAbil) <= kDummyHealSelfPercent && HitIntervalPassed())
      CastKnown(SKILL_BIGHEALLING, this);
    return false;
  }
  const std::int32_t dx = std::abs(t->m_nCurrX - m_nCurrX), dy = std::abs(t->m_nCurrY - m_nCurrY);
  std::uint8_t ld = 0;
  const bool thrusting = ThrustingWarrior(t);
  const bool aligned = thrusting && t->GetLongAttackDir(this, ld);
  if ((dx <= 1 && dy <= 1) || aligned) {
    if (dx > kDummyFarRange || dy > kDummyFarRange) {
      ApproachTarget(t);
      return false;
    }
    if (dx <= 1 && dy <= 1 && !aligned && HitIntervalPassed()) {
      const std::int32_t n = GetTagXYRangeCount(1, 1, 1);
      // Five or more counted around the dummy: it casts instead of backing away.
      if (n >= 5) return TaosSpellAttack(t);
      if (GetMagicInfo(SKILL_MOONSHOCKWAVE) && t->uAbil && t->uAbil->m_Abil.Level < uAbil->m_Abil.Level && n >= 2) {
        CastKnown(SKILL_MOONSHOCKWAVE, t);
        m_dwSpellTick = GetTickCount64();
        return false;
      }
    }
    std::int32_t x = 0, y = 0;
    // Retreat is tried only on the same map. With no cell free, the dummy fights if the interval
    // is still unspent; a target on another map is dropped.
    if (t->m_PEnvir != m_PEnvir || !RetreatFrom(t, 9, x, y)) {
      if (t->m_PEnvir == m_PEnvir && HitIntervalPassed()) return TaosSpellAttack(t);
      if (t->m_PEnvir != m_PEnvir) DelTargetCreat(t);
      return false;
    }
    SetTargetXY(x, y);
    return false;
  }
  if (dx > kDummyFarRange || dy > kDummyFarRange) {
    ApproachTarget(t);
    return false;
  }
  if (HitIntervalPassed()) return TaosSpellAttack(t);
  m_nTargetX = -1;
  OnCancelTarget();
  return false;
}

// ---- amulets ------------------------------------------------------------------------------------

bool TDummyObject::CheckAmulet(std::int32_t nCount, std::int32_t nKind, std::int32_t& nSlot, std::int32_t& nShape) {
  nSlot = 0;
  for (int slot : {U_BUJUK, U_ARMRINGL}) {
    TUserItem* it = Bodyt().UseItem(slot);
    const TItem* std = TBody::StdOf(it);
    if (!std || std->StdMode != kDummyAmuletStdMode) continue;
    const bool fits = nKind == 1 ? std->Shape == static_cast<std::uint32_t>(kDummyAmuletShape)
                                 : nKind == 2 && (std->Shape == 1 || std->Shape == 2);
    // One charge is 100 units of durability, rounded: 51 counts as one charge, while 50 gives 0.5,
    // rounds to 0 and fails.
    if (!fits || std::nearbyint(it->GetDura() / 100.0) < nCount) continue;
    nSlot = slot;
    nShape = static_cast<std::int32_t>(std->Shape);
    return true;
  }
  return false;
}

void TDummyObject::UseAmulet(std::int32_t nCount, std::int32_t nSlot, std::int32_t nKind) {
  if (nSlot < 0 || nSlot > kDummyUseItemsLast) return;
  TUserItem* it = Bodyt().UseItem(nSlot);
  if (!it) return;
  const std::int64_t units = static_cast<std::int64_t>(nCount) * (nKind == 0 ? 100 : 1000);
  // The item survives only with something left over: taking 100 from 250 leaves 150, while exactly
  // 100, or less, uses it up.
  if (it->GetDura() > units) {
    it->SetDura(static_cast<std::int32_t>(it->GetDura() - units));
    return;
  }
  it->SetDura(0);
  // Must come before the reset, which destroys the item that it refers to.
  SendDelItems(*it, 0);
  Bodyt().Getpm_UseItems()[static_cast<std::size_t>(nSlot)].reset();
}

// True means that a fitting item was found and the take-on was tried, not that it is now worn;
// EnsureAmulet checks again for that reason.
bool TDummyObject::AutoTakeOnItem(std::int32_t nSlot, std::int32_t nShape) {
  if (nSlot < 0 || nSlot > kDummyUseItemsLast || (nShape != 1 && nShape != 2 && nShape != 5)) return false;
  TUserItem* it = Bagt().GetItems(kDummyAmuletStdMode, static_cast<std::uint8_t>(nShape), 1);
  const TItem* std = TBody::StdOf(it);
  if (!it || !std || std->StdMode != kDummyAmuletStdMode || std->Shape != static_cast<std::uint32_t>(nShape))
    return false;
  const std::string mk = it->GetsMakeIndex();
  // A refused take-on leaves the item in the bag (a successful one has
  // already moved it onto the body).
  ClientTakeOnItems(nSlot, mk);
  return true;
}

bool TDummyObject::AutoChagnePoison(std::int32_t nShape) {
  if (nShape != 1 && nShape != 2 && nShape != 5) return false;
  // Serves shape 5 as well as 1 and 2, and goes to U_ARMRINGL, the second slot that CheckAmulet
  // looks at.
  return AutoTakeOnItem(U_ARMRINGL, nShape);
}

// ---- picking up ---------------------------------------------------------------------------------

bool TDummyObject::IsSelf(const TCellItem* item) const {
  // An item without an owner, or owned by the dummy, may be taken.
  return item && (item->OfBaseObject == nullptr || item->OfBaseObject == this);
}

bool TDummyObject::MonPickItem() {
  bool answer = false;
  try {
    if (!m_PEnvir) return false;
    const std::int32_t range = std::max(1, m_nViewRange);
    const TGameConfig* c = g_DataConfig.Get();
    const std::uint64_t goldMax = c ? c->nGoldNumMax : 0;
    TCellItem* found = nullptr;
    std::int32_t fx = 0, fy = 0;
    // Rows run from low to high y, cells from low to high x, and the first acceptable item ends
    // the search, so it need not be the nearest.
    for (std::int32_t y = m_nCurrY - range; y <= m_nCurrY + range && !found; ++y)
      for (std::int32_t x = m_nCurrX - range; x <= m_nCurrX + range && !found; ++x) {
        TCellItem* item = m_PEnvir->GetItem(x, y);
        if (!item || !IsSelf(item)) continue;
        if (IsGoldPile(*item)) {
          // Gold that would push the total over the limit is passed over: with a limit of 1000 and
          // 900 held, a pile of 100 is accepted and 101 is not. Negative amounts count as 0 before
          // the unsigned sum.
          if (static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_nGold)) +
                  static_cast<std::uint64_t>(std::max(0, item->Count)) > goldMax)
            continue;
        } else if (!IsEnoughBag(1)) {
          continue;
        }
        if (std::abs(x - m_nCurrX) + std::abs(y - m_nCurrY) >= kDummyPickRange) continue;
        found = item;
        fx = x;
        fy = y;
      }
    if (!found) return false;
    if (fx == m_nCurrX && fy == m_nCurrY) {
      // Clearing the walk time after a successful pick-up lets the next step start without
      // waiting. Standing on the item answers true even if it was not taken.
      if ((IsGoldPile(*found) || IsEnoughBag(1)) && PickUpItem(fx, fy, found)) m_dwWalkTick = 0;
      answer = true;
      return answer;
    }
    // An item on a cell that cannot be walked on gives false, and the walking goal stays as it
    // was.
    if (m_PEnvir->CanWalk(fx, fy, false)) {
      m_nTargetX = fx;
      m_nTargetY = fy;
      answer = true;
    }
    return answer;
  } catch (const std::exception&) {
    OutDebugLog("MonPickItem Error ");
    return answer;
  }
}

// Takes an item or a gold pile off the cell. Bag space is not tested here, so the caller must do
// that first. True is returned only for an item handed to the bag; gold answers false whether or
// not it was taken.
bool TDummyObject::PickUpItem(std::int32_t nX, std::int32_t nY, TCellItem* item) {
  // The pointer was found earlier, so the cell must still hold that same object under its ID.
  if (!m_PEnvir || !item || m_PEnvir->GetItem(nX, nY, item->nID) != item) return false;
  if (IsGoldPile(*item)) {
    // Taking the pile off hands its ownership to this method; if the gold is refused, it must be
    // put back or it would be destroyed with the pointer.
    std::unique_ptr<TCellItem> pile = TakeOffCell(m_PEnvir, nX, nY, item);
    if (!pile) return false;
    if (pile->Count < 1 || !IncGold(static_cast<std::uint64_t>(pile->Count), "IncGold"))
      PutBackOnCell(m_PEnvir, nX, nY, std::move(pile));
    return false;
  }
  if (!item->ItemObj) return false;
  TItemMagange* im = ItemManager();
  const TItem* std = im ? im->GetItem(item->ItemObj->GetwIndex()) : nullptr;
  if (!std) return false;
  // An item of that property is never picked up: it stays where it lies.
  if (std->IsContainProp(kDummyNoPickProp)) return false;
  // The checks above come first, so a refused item never leaves its cell.
  std::unique_ptr<TCellItem> ground = TakeOffCell(m_PEnvir, nX, nY, item);
  if (!ground) return false;
  auto copy = std::make_unique<TUserItem>();
  // The bag receives a copy; the ground object with the original is destroyed when the method
  // ends.
  copy->CloneFrom(ground->ItemObj.get());
  TPlayObject::AddItemToBag(copy, false, 0, false);
  return true;
}

}  // namespace quarn
