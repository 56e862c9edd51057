// The warrior hero's fight: off the target's cell, joint attacks, the
// finishing blows, thrusts from two cells, repositioning, the crowd skills
// and the blow choice.
#include <algorithm>
#include <optional>

#include "companions/hero/HeroAttackParts.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Runs one turn of the warrior hero's fight as a ladder in which the first rung that applies ends
// the turn. It leaves a shared cell, tries a joint attack, then the finishing blows, then a thrust
// from two cells, and only after that repositions or fights at close range. The rungs share the
// local work, mode and dir, which the closing lambdas read by reference, and the hit tick, which
// spaces the blows. Walking and repositioning report false, so the result tells whether an attack
// or cast was made, not whether the hero acted.
inline constexpr int kWarrEscapeTries = 9;
inline constexpr std::int32_t kWarrThrustDrawMin = 3, kWarrThrustDraw = 10, kWarrThrustLate = 5;
inline constexpr std::int32_t kWarrRepositionBase = 32, kWarrRepositionAfterThrust = -9;
inline constexpr std::int32_t kWarrCloseRange = 2;
inline constexpr std::int32_t kWarrSkill41 = 1141, kWarrSkill39 = 1039;
inline constexpr std::int32_t kWarrMotaeboGapMs = 6000, kWarrSkillGapMs = 10000;
inline constexpr std::int32_t kWarrRandomCells = 16;
inline constexpr std::int32_t kWarrNoCandidate = 999;

// The blow modes handed to AttackDir.
inline constexpr std::int32_t kWarrModePlain = 0, kWarrModePower = 3, kWarrModeThrust = 4, kWarrModeSweep = 5,
                              kWarrModeFire = 7, kWarrModeKaiTian = 12, kWarrModeZrjf = 13, kWarrModeLianWol = 34,
                              kWarrModeWindTebo = 35;

// The modes blow() will carry out. For another mode it returns false before the hit tick is
// stamped or AttackDir is called.
bool WarrBlowMode(std::int32_t mode) {
  switch (mode) {
    case 0: case 3: case 4: case 5: case 7: case 9: case 12: case 13:
    case 20: case 21: case 22: case 23: case 24: case 25: return true;
    default: return false;
  }
}

void WarrStep(std::int32_t dir, std::int32_t n, std::int32_t& x, std::int32_t& y) {
  static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  x += dx[dir & 7] * n;
  y += dy[dir & 7] * n;
}

// True for the target's own cell as well as the eight around it, so one test rules out both.
bool WarrNearTarget(std::int32_t x, std::int32_t y, const TBaseObject& t) {
  return std::abs(x - t.m_nCurrX) <= 1 && std::abs(y - t.m_nCurrY) <= 1;
}

// Repositioning: a cell two steps from the target on a line, walkable,
// never on the target or next to it. Always false.
bool WarrReposition(THeroObject& h, TBaseObject& t) {
  // Only sets a goal through SetTargetXY and does not walk itself, which is why the caller gets
  // false on each path.
  TEnvirnoment* e = h.m_PEnvir;
  if (!e) return false;
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  std::uint8_t dir = 0;
  if (h.GetLongAttackDir(&t, dir)) {
    // a. Turned one step either way around the target.
    const std::int32_t side = GameRandom(2) == 0 ? 1 : -1;
    // Adding 8 keeps the remainder from going negative: direction 0 turned by -1 becomes 7. With
    // the hero at (10, 12), the target at (10, 10) and a turn of +1, the direction is 1 and the
    // cell (12, 8), on the far side of the target.
    const std::int32_t d = (GetNextDirection(h.m_nCurrX, h.m_nCurrY, t.m_nCurrX, t.m_nCurrY) + side + 8) % 8;
    std::int32_t cx = t.m_nCurrX, cy = t.m_nCurrY;
    WarrStep(d, 2, cx, cy);
    // The cell must differ from the hero's own and lie an even number of cells away on both axes.
    // In the example above the gaps are 2 and 4, so it counts.
    const bool counts = (cx != h.m_nCurrX || cy != h.m_nCurrY) && std::abs(h.m_nCurrX - cx) % 2 == 0 &&
                        std::abs(h.m_nCurrY - cy) % 2 == 0;
    if (!counts || WarrNearTarget(cx, cy, t)) return false;
    h.m_dwTargetFocusTick = now;
    // If the cell is blocked the search goes on with the eight cells below.
    if (e->CanWalk(cx, cy, false)) {
      h.SetTargetXY(cx, cy);
      return false;
    }
  }
  // b. The nearest of the eight cells two steps from the target.
  std::int32_t best = kWarrNoCandidate, bx = 0, by = 0;
  bool found = false;
  for (std::int32_t d = 0; d < 8; ++d) {
    std::int32_t cx = t.m_nCurrX, cy = t.m_nCurrY;
    WarrStep(d, 2, cx, cy);
    const std::int32_t dist = std::abs(cx - h.m_nCurrX) + std::abs(cy - h.m_nCurrY);
    // Strictly less, so on a tie the lower direction number wins.
    if (dist < best) {
      best = dist;
      bx = cx;
      by = cy;
      found = true;
    }
  }
  if (!found || WarrNearTarget(bx, by, t)) return false;
  if (e->CanWalk(bx, by, false)) {
    h.SetTargetXY(bx, by);
    return false;
  }
  // c. Random cells around the target.
  for (std::int32_t i = 0; i < kWarrRandomCells; ++i) {
    // Each axis gets -2, 0 or 2. Both at 0 gives the target's own cell, which the next test throws
    // out; after 16 failed draws the old goal stays.
    const std::int32_t cx = t.m_nCurrX + 2 * (GameRandom(3) - 1);
    const std::int32_t cy = t.m_nCurrY + 2 * (GameRandom(3) - 1);
    if (WarrNearTarget(cx, cy, t)) continue;
    if (e->CanWalk(cx, cy, false)) {
      h.SetTargetXY(cx, cy);
      h.m_dwTargetFocusTick = now;
      break;
    }
  }
  return false;
}

}  // namespace

bool THeroObject::__Warr__HeroAttackTarget() {
  std::int32_t work = 0;  // the working skill (its magic id), none at first
  // Reset each turn, because blow() passes no target to AttackDir when it is set.
  m_boLAT = false;
  TBaseObject* t = Getm_TargetCret();
  if (!t || !ValidCret(t)) return false;
  const TGameConfig* c = g_DataConfig.Get();
  const Tick now = GetTickCount64();
  const std::int64_t nowMs = static_cast<std::int64_t>(now);
  const std::int64_t hitGap = static_cast<std::int64_t>(m_dwHitIntervalTime);
  std::uint8_t dir = m_btDirection;
  std::int32_t mode = kWarrModePlain;

  // 1. Off the target's cell.
  if (t->m_nCurrX == m_nCurrX && t->m_nCurrY == m_nCurrY) {
    // Tries the facing and then turns clockwise until a step succeeds, which ends the turn. If
    // every try fails the fight goes on from the shared cell.
    for (int i = 0; i < kWarrEscapeTries; ++i) {
      if (WalkTo(m_btDirection, false)) return false;
      m_btDirection = static_cast<std::uint8_t>((m_btDirection + 1) % 8);
    }
  }
  // 2. A joint attack with the master.
  const std::int32_t joint = HeroJointAttack(true);
  // Any result other than none ends the turn, and only 1 is reported as an attack.
  if (joint != kHeroJointNone) return joint == 1;

  // Reads work when it is called, not when it is defined, so work must be set first. A skill that
  // cannot be used turns into a step toward the target.
  auto castWork = [&]() -> bool {
    // 10. The cast of the working skill, else toward the target.
    if (UsableSkill(work)) {
      m_dwTargetFocusTick = nowMs;
      return HeroCast(work, t);
    }
    HeroWalkToward(*this, *t);
    return false;
  };
  // Reads mode, dir and work at the call, so each branch must set them before returning through
  // here.
  auto blow = [&]() -> bool {
    // 11. The blow.
    m_dwTargetFocusTick = nowMs;
    if (!WarrBlowMode(mode)) return false;
    m_dwHitTick = nowMs;
    if (mode == kWarrModeSweep) m_boUseHalfMoon = true;  // the hero's switch is the skill's key
    AttackDir(m_boLAT ? nullptr : t, mode, dir);
    m_btCurrSkillId = work;
    m_nLastSkillId = work;
    return true;
  };

  // 3. The finishing blows.
  if (HeroAtkSince(now, m_dwHitTick) > hitGap) {
    // The reach test must stand before UseSkill_66, since that call pays mana and starts the
    // cooldown as soon as it succeeds.
    if (GetLongAttackDirEx(t, 3, dir) && UseSkill_66()) {
      mode = kWarrModeKaiTian;
      return blow();
    }
    if (GetLongAttackDirEx(t, 4, dir) && UseSkill_56()) {
      m_boZRJFHitSkill = true;
      mode = kWarrModeZrjf;
      return blow();
    }
  }
  // 4. A thrust from two cells.
  const std::int32_t d = std::max(kWarrThrustDrawMin, GameRandom(kWarrThrustDraw));
  const bool thrust = UsableSkill(SKILL_ERGUM) != nullptr;
  std::int64_t r = 0;
  if (thrust && d >= m_nLongAttackCount && GetLongAttackDir(t, dir)) {
    // The first two thrusts in a row need no luck. From a count of 2 the draw must be below 5, and
    // it must also reach the count, so at 4 only a draw of 4 passes and at 5 none can: the run
    // ends there.
    if (m_nLongAttackCount <= 1 || d < kWarrThrustLate) {
      // Within the hit interval the hero holds its place and keeps the run count for the next
      // turn.
      if (HeroAtkSince(now, m_dwHitTick) <= hitGap) return false;
      ++m_nLongAttackCount;
      m_dwHitTick = nowMs;
      m_boUseThrusting = true;
      m_boLAT = true;
      work = SKILL_ERGUM;
      mode = kWarrModeThrust;
      return blow();
    }
    r = kWarrRepositionAfterThrust;
  } else {
    const TAbility& a = uAbil->m_WAbil;
    // Half the health percentage: full health gives 50, half health 25. A lower value makes
    // repositioning below more likely.
    r = a.MaxHP > 0 ? HeroNearest(static_cast<double>(a.HP) * 100.0 / static_cast<double>(a.MaxHP) / 2.0) : 0;
  }
  // 5. Reposition or close in.
  m_nLongAttackCount = 0;
  // The chance is one in r + 32: 1 in 82 at full health, 1 in 57 at half, and 1 in 23 when a run
  // of thrusts has just ended. The sum stays positive even with r = -9. A target beyond two cells
  // leads to the same call without the draw.
  if ((thrust && GameRandom(static_cast<std::int32_t>(r + kWarrRepositionBase)) == 0) ||
      !HeroAtkWithin(*this, *t, kWarrCloseRange))
    return WarrReposition(*this, *t);
  // 7. The close fight.
  if (!GetAttackDir(t, dir)) {
    HeroWalkToward(*this, *t);
    return false;
  }
  // 8. Adjacent: the crowd skills.
  if (HeroAtkSince(now, m_dwHitTick) <= hitGap) return false;
  // Stamped before the choice, so each path below uses up the interval, even one that ends without
  // a blow.
  m_dwHitTick = nowMs;
  const std::int32_t n = GetTagXYRangeCount(0, 1, 0);
  // More than 3 means at least four creatures within one cell of the target; the next skill asks
  // for at least three.
  if (c && n > 3 && HeroAtkCdPassed(now, m_dwTickSkill41, c->nHeroShiziHTime)) {
    m_dwTickSkill41 = now;
    work = kWarrSkill41;
    if (!HeroTargetIsHuman(*t) && t->uAbil->m_Abil.Level <= uAbil->m_Abil.Level && UsableSkill(work))
      return castWork();
  }
  if (c && n > 2 && HeroAtkCdPassed(now, m_dwTickSkill39, c->nHeroDiDingTime)) {
    m_dwTickSkill39 = now;
    work = kWarrSkill39;
    if (FindLearnedMagic(work)) return castWork();
  }
  // 9. The blow choice.
  work = 0;
  if (GameRandom(10) == 0 && UsableSkill(SKILL_MOOTEBO) && c && c->boHeroDoMotaebo &&
      HeroAtkSince(now, m_dwDoMotaeboTick) > kWarrMotaeboGapMs && uAbil->m_WAbil.Level > t->uAbil->m_WAbil.Level &&
      !t->m_boStickMode) {
    m_dwDoMotaeboTick = now;
    TUserMagic um;
    if (!MakeUserMagic(SKILL_MOOTEBO, um)) return false;
    TurnTo(dir);
    // A charge that fails trains nothing, but its wait has already started and the turn still
    // ends.
    if (DoMotaebo(dir, um.btLevel, SKILL_MOOTEBO)) {
      TrainSkill(&um, GameRandom(3) + 1);
      m_dwTargetFocusTick = static_cast<std::int64_t>(GetTickCount64());
      if (!CheckMagicLevelup(&um))
        uMsg->SendDelayMsg(this, RM_MAGIC_LVEXP, um.wMagIdx, um.btLevel, um.btLevelUp, um.nTranPoint, "",
                           kHeroLvExpDelayMs);
      // Training worked on the local copy um, so level and points are written back to the saved
      // skill here; without this the progress would be lost.
      if (TSaveUserMagic* s = FindLearnedMagic(SKILL_MOOTEBO)) {
        s->btLevel = um.btLevel;
        s->nTranPoint = um.nTranPoint;
      }
    }
    return false;
  }
  // The first usable entry wins, so the order of this chain is the priority. Random draws and
  // range tests lower down are made only when the entries above have failed.
  if (UsableSkill(SKILL_FIRESWORD) && c && HeroAtkCdPassed(now, m_dwLatestFireHitTick, c->nHeroFireSwordTime)) {
    m_dwLatestFireHitTick = now;
    m_boFireHitSkill = true;
    work = SKILL_FIRESWORD;
    mode = kWarrModeFire;
  } else if (UsableSkill(SKILL_LIANWOL) && HeroAtkSince(now, m_dwLatestLYWOLHitTick) > kWarrSkillGapMs) {
    m_dwLatestLYWOLHitTick = now;
    m_boLianWolHitSkill = true;
    work = SKILL_LIANWOL;
    mode = kWarrModeLianWol;
  } else if (UsableSkill(SKILL_WINDTEBO) && HeroAtkSince(now, m_dwLatestWindTeboHitTick) > kWarrSkillGapMs) {
    m_dwLatestWindTeboHitTick = now;
    m_boWindTeboHitSkill = true;
    work = SKILL_WINDTEBO;
    mode = kWarrModeWindTebo;
  } else if (UsableSkill(SKILL_ERGUM) && TargetInSwordLongAttackRange(nullptr)) {
    m_boUseThrusting = true;
    work = SKILL_ERGUM;
    mode = kWarrModeThrust;
  } else if (UsableSkill(SKILL_YEDO) && GameRandom(9) == 0) {
    m_boPowerHit = true;
    work = SKILL_YEDO;
    mode = kWarrModePower;
  } else if (UsableSkill(SKILL_BANWOL) && uAbil->m_Abil.MP >= 3 && TargetInSwordWideAttackRange()) {
    work = SKILL_BANWOL;
    mode = kWarrModeSweep;
  }
  // If nothing in the chain matched, work and mode are still 0 and this is a plain blow.
  return blow();
}

}  // namespace quarn
