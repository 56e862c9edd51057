// The eidolon's step, bolt, master bonus and its walking and avoiding rules.
#include "monsters/EidolonMon.h"

#include <cmath>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/records/CharMagicSpell.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace monfam;

namespace {

// Cast and drop distances are compared with Reach, the larger of the x and y distances: up to 7
// cells it casts, from 8 to 12 it walks closer, and from 13 the target is dropped. The avoid value
// is compared with the sum of both distances instead.
constexpr std::int32_t kEidolonCastCells = 7;
constexpr std::int32_t kEidolonDropCells = 12;
constexpr std::int32_t kEidolonAvoidSum = 3;
constexpr std::int32_t kEidolonJumpKind = 1100;  // the monster jump kind of a map move
constexpr std::int32_t kEidolonJumpCells = 20;
constexpr std::int32_t kEidolonMasterNear = 5;
constexpr std::int64_t kEidolonSearchMs = 600;

const TGameConfig& EidolonCfg() { return combat::Cfg(); }

// Two cells in a direction.
void TwoCells(std::int32_t nDir, std::int32_t& x, std::int32_t& y) {
  static constexpr std::int32_t kDx[8] = {0, 2, 2, 2, 0, -2, -2, -2};
  static constexpr std::int32_t kDy[8] = {-2, -2, 0, 2, 2, 2, 0, -2};
  // A direction outside 0 to 7 would index past the tables, so it leaves the cell unchanged.
  if (nDir < 0 || nDir > 7) return;
  x += kDx[nDir];
  y += kDy[nDir];
}

bool In0To(std::int32_t v, std::int32_t r) { return v >= 0 && v <= r; }

// Table B: the second and third directions tried towards the master.
constexpr std::int32_t kSecondDir[8] = {1, 0, 1, 2, 3, 4, 5, 6};
// Both tables hold the neighbours of the first direction: 3 is followed by 2 and then 4, and 0 by
// 1 and then 7.
constexpr std::int32_t kThirdDir[8] = {7, 2, 3, 4, 5, 6, 7, 0};


}  // namespace

TEidolonMonster::TEidolonMonster(std::int32_t nRace) : TATMonster(nRace) {
  m_boIsFirst = true;
  m_RealboFixedHideMode = true;
  m_nViewRange = 8;
  m_nRunTime = 250;
  m_dwSearchTick = GetTickCount64();
  m_wRaceServer = 99;
  m_wAppr = kLook;
  m_dwSearchTime = static_cast<Tick>(1500 + GameRandom(1500));
}

// The base call comes first because the bonus is added to the DC values it leaves. Without a
// master, or with a rate of 0 or below, those values stand.
void TEidolonMonster::RecalcAbilitys(bool boFlag) {
  TATMonster::RecalcAbilitys(boFlag);
  const std::int32_t rate = EidolonCfg().nAngelDcEx;
  TBaseObject* master = MasterHere();
  if (rate <= 0 || !master) return;
  const TAbility& ma = master->Abil().m_WAbil;
  // The rate is a percentage and fractions are cut off: with a rate of 50, SC values of 10 and 25
  // give 5 and 12. The smaller result goes to DC1 even if the master's SC1 exceeds his SC2.
  const auto a = static_cast<std::int64_t>(std::floor(static_cast<double>(ma.SC1) / 100.0 * rate));
  const auto b = static_cast<std::int64_t>(std::floor(static_cast<double>(ma.SC2) / 100.0 * rate));
  TAbility& w = Abil().m_WAbil;
  w.DC1 += std::min(a, b);
  w.DC2 += std::max(a, b);
}

// Both counting methods use this filter, so dead, improper and unseen creatures affect neither
// avoiding nor the choice of a path.
bool TEidolonMonster::Candidate(TBaseObject& c) { return !c.m_boDeath && IsProperTarget(&c) && Seen(*this, c); }

bool TEidolonMonster::IsNeedGotoXY() {
  TBaseObject* t = Getm_TargetCret();
  return t && Reach(*this, *t) > kEidolonCastCells;
}

bool TEidolonMonster::IsNeedAvoid() {
  return Getm_TargetCret() && CheckTargetXYCount(m_nCurrX, m_nCurrY, kEidolonAvoidSum) >= 1;
}

// The distance is the sum of both axes: with a range of 3, a creature 2 and 1 cells off counts,
// while one 2 and 2 off does not.
std::int32_t TEidolonMonster::CheckTargetXYCount(std::int32_t nX, std::int32_t nY, std::int32_t nRange) {
  std::int32_t n = 0;
  ForEachInView(*this, [&](TBaseObject& c) {
    if (!Candidate(c)) return false;
    if (std::abs(c.m_nCurrX - nX) + std::abs(c.m_nCurrY - nY) <= nRange) ++n;
    // Stopping at the second match limits the result to 0, 1 or 2, which is enough for IsNeedAvoid
    // but is not a full count.
    return n >= 2;
  });
  return n;
}

std::int32_t TEidolonMonster::CheckTargetXYCountOfDirection(std::int32_t nX, std::int32_t nY, std::int32_t nDir,
                                                            std::int32_t r) {
  std::int32_t n = 0;
  ForEachInView(*this, [&](TBaseObject& c) {
    if (!Candidate(c)) return false;
    const std::int32_t tx = c.m_nCurrX, ty = c.m_nCurrY;
    bool in = false;
    // Straight directions test a strip and diagonals a square, both including the start cell's own
    // row or column. With r = 3 that is 7 by 4 cells against 4 by 4.
    switch (nDir) {
      case 0: in = std::abs(nX - tx) <= r && In0To(ty - nY, r); break;
      case 1: in = In0To(tx - nX, r) && In0To(ty - nY, r); break;
      case 2: in = In0To(tx - nX, r) && std::abs(nY - ty) <= r; break;
      case 3: in = In0To(tx - nX, r) && In0To(nY - ty, r); break;
      case 4: in = std::abs(nX - tx) <= r && In0To(nY - ty, r); break;
      case 5: in = In0To(nX - tx, r) && In0To(nY - ty, r); break;
      case 6: in = In0To(nX - tx, r) && std::abs(nY - ty) <= r; break;
      case 7: in = In0To(nX - tx, r) && In0To(ty - nY, r); break;
      default: break;
    }
    if (in) ++n;
    return false;
  });
  return n;
}

// Slope plays no part: a goal 10 cells to the right and 1 down already gives the diagonal 3.
std::int32_t TEidolonMonster::GetDirXY(std::int32_t nTargX, std::int32_t nTargY) const {
  if (nTargX > m_nCurrX) {
    if (nTargY < m_nCurrY) return 1;
    if (nTargY > m_nCurrY) return 3;
    return 2;
  }
  if (nTargX < m_nCurrX) {
    if (nTargY < m_nCurrY) return 7;
    if (nTargY > m_nCurrY) return 5;
    return 6;
  }
  if (nTargY < m_nCurrY) return 0;
  // The eidolon's own cell also ends here, so the result stays within 0 to 7 and GotoMasterXY can
  // index its tables with it.
  return 4;
}

// A goal within 7 cells on both axes counts as reached, so no step is taken and the result is
// false. A step that leaves the goal farther off also returns false: going from 20 cells to 19 is
// such a case.
bool TEidolonMonster::WalkToTargetXY(std::int32_t nTargetX, std::int32_t nTargetY) {
  if (HaveDebuff(cNOMOVE)) return false;
  if (std::abs(nTargetX - m_nCurrX) <= kEidolonCastCells && std::abs(nTargetY - m_nCurrY) <= kEidolonCastCells)
    return false;
  std::int32_t dir = GetDirXY(nTargetX, nTargetY);
  const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
  WalkTo(static_cast<std::uint8_t>(dir), false);
  if (std::abs(nTargetX - m_nCurrX) <= kEidolonCastCells && std::abs(nTargetY - m_nCurrY) <= kEidolonCastCells)
    return true;
  const std::int32_t r = GameRandom(3);
  // The loop runs only while the first step failed to move the eidolon, and the first turn that
  // works ends it. One roll fixes the turning sense for the whole loop: from direction 0 it tries
  // 7, 6, 5 on a roll of 0, else 1, 2, 3.
  for (int i = 0; i < 8 && m_nCurrX == ox && m_nCurrY == oy; ++i) {
    dir = r != 0 ? (dir + 1) % 8 : (dir + 7) % 8;
    WalkTo(static_cast<std::uint8_t>(dir), false);
    if (std::abs(nTargetX - m_nCurrX) <= 1 && std::abs(nTargetY - m_nCurrY) <= 1) return true;
  }
  return false;
}

// x and y are both input and output, and a failed search leaves them shifted. For direction 2 the
// counter grows by 2 per miss, so six cells are tested, 0 to 10 cells from the start. On success
// the pair is moved two cells past the tested one.
bool TEidolonMonster::GetGotoXY(std::int32_t nDir, std::int32_t& x, std::int32_t& y) {
  std::int32_t tries = 0;
  for (;;) {
    if (m_PEnvir && m_PEnvir->CanWalk(x, y, false) && CheckTargetXYCountOfDirection(x, y, nDir, 3) == 0) {
      TwoCells(nDir, x, y);
      return true;
    }
    if (tries >= 10) return false;
    TwoCells(nDir, x, y);
    tries += nDir == 3 ? 1 : 2;
  }
}

bool TEidolonMonster::GotoMasterXY(std::int32_t& x, std::int32_t& y) {
  TBaseObject* m = MasterHere();
  if (!m || Within(*this, *m, kEidolonMasterNear)) return false;
  const std::int32_t d = GetDirXY(m->m_nCurrX, m->m_nCurrY);
  x = m_nCurrX;
  y = m_nCurrY;
  if (GetGotoXY(d, x, y)) return true;
  // The failed search has moved x and y, by up to 10 cells, so each new direction must start again
  // from the eidolon's own cell.
  x = m_nCurrX;
  y = m_nCurrY;
  if (GetGotoXY(kSecondDir[d], x, y)) return true;
  x = m_nCurrX;
  y = m_nCurrY;
  return GetGotoXY(kThirdDir[d], x, y);
}

// A way towards a master more than 5 cells off is preferred; only without one is a goal worked out
// from the target's position.
bool TEidolonMonster::AutoAvoid() {
  TBaseObject* t = Getm_TargetCret();
  if (!t || t->m_boDeath) return true;
  std::int32_t x = 0, y = 0;
  if (GotoMasterXY(x, y)) return WalkToTargetXY(x, y);
  const std::int32_t d = GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY);
  const std::int32_t b = GetBackDir(d);
  if (m_PEnvir) m_PEnvir->GetNextPosition(t->m_nCurrX, t->m_nCurrY, b, 3, x, y);
  SetTargetXY(x, y);
  return WalkToTargetXY(m_nTargetX, m_nTargetY);
}

bool TEidolonMonster::AttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  if (!t || t->m_boDeath || t->m_boGhost) return false;
  const std::int64_t now = NowMs();
  if (!HitDue(*this, now)) return false;
  // The hit tick is spent before the target is judged, so a refused target or one on another map
  // still costs a full hit interval.
  m_dwHitTick = now;
  if (!IsProperTarget(t)) return false;
  // Within compares bare coordinates, which mean nothing across maps, so this test has to come
  // before it.
  if (t->m_PEnvir != m_PEnvir) {
    DelTargetCreat(nullptr);
    return false;
  }
  if (Within(*this, *t, kEidolonCastCells)) {
    // An x of -1 means no walk goal; the follow part of MainStep tests for it.
    m_nTargetX = -1;
    m_dwTargetFocusTick = now;
    MagicAttack(t);
    return true;
  }
  SetTargetXY(t->m_nCurrX, t->m_nCurrY);
  return false;
}

TEidolonMonster::TBolt TEidolonMonster::ChooseBolt(TBaseObject* t) {
  TBolt bolt;
  const TAbility& w = Abil().m_WAbil;
  // With DC 10 and 15 this is 10 + GameRandom(6), so 10 to 15.
  bolt.damage = w.DC1 + GameRandom(static_cast<std::int32_t>(std::abs(w.DC2 - w.DC1) + 1));
  if (bolt.damage > 0) {
    std::int64_t kind = 0, parried = 0;
    bolt.damage = t->GetHitStruckDamage(this, bolt.damage, kind, parried, 0);
  }
  const TGameConfig& cfg = EidolonCfg();
  // A rate of 0 or below draws 0: every bolt is a power bolt.
  if (GameRandom(cfg.nAngelDamageRate) == 0) {
    bolt.effect = 101;
    // Scaling comes after the target's GetHitStruckDamage, so it multiplies the reduced value.
    // Under the default rounding mode halves go to the even number: 35 at a multiple of 150 is
    // 52.5 and becomes 52.
    bolt.damage =
        static_cast<std::int64_t>(std::nearbyint(static_cast<double>(bolt.damage) * cfg.nAngelPowermultiple / 100.0));
    bolt.magicId = m_wAppr + kPowerBoltBase;
  }
  return bolt;
}

// A target 3 and 4 cells away gives 7 * 20 + 600 = 740 ms. At the edge of the cast range, 7 cells
// on both axes, it is 880 ms.
std::uint32_t TEidolonMonster::BoltDelay(const TBaseObject& from, const TBaseObject& to) {
  const std::int32_t dist = std::abs(to.m_nCurrX - from.m_nCurrX) + std::abs(to.m_nCurrY - from.m_nCurrY);
  return static_cast<std::uint32_t>(dist * 20 + 600);
}

std::string TEidolonMonster::SpellText(const TBaseObject& t, std::int32_t magicId) const {
  TCharMagicSpell spell;
  spell.sUserID = m_sUserID;
  spell.btDir = m_btDirection;
  spell.wMagicId = magicId;
  spell.nTargetX = t.m_nCurrX;
  spell.nTargetY = t.m_nCurrY;
  return EncodeCharMagicSpell(spell);
}

std::string TEidolonMonster::FireText(TBaseObject* t, std::int32_t magicId) {
  std::string targets;
  if (t && ValidCret(t)) targets = GetMagicFireTargs(t->m_sUserID);
  TMsgMagicFireObj fire;
  fire.GetMsgMagicFire(m_sUserID, false, true, m_btDirection, magicId, targets, 0, 0, t ? t->m_nCurrX : 0,
                       t ? t->m_nCurrY : 0, 0, 0);
  return fire.asstring(true);
}

void TEidolonMonster::MagicAttack(TBaseObject* t) {
  if (!t) return;
  // The turn must come first, because SpellText and FireText both write m_btDirection into their
  // records.
  m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
  const TBolt bolt = ChooseBolt(t);
  // The damage is queued to land when the bolt's flight ends. A bolt without damage queues nothing
  // here, yet both messages below still go out.
  if (bolt.damage > 0) t->Msg().SendDelayMsg(this, RM_MAGSTRUCK, 0, bolt.damage, 1, 0, "", BoltDelay(*this, *t));
  const std::int64_t cell = PackCell(t->m_nCurrX, t->m_nCurrY);
  Msg().SendRefMsg(RM_SPELL, bolt.effect, cell, 0, bolt.effect, SpellText(*t, bolt.magicId));
  // The effect sits in the high byte and 1 in the low byte: effect 100 gives 25601 and 101 gives
  // 25857.
  Msg().SendRefMsg(RM_MAGICFIRE, 0, (bolt.effect * 256 + 1) & 0xFFFF, cell, combat::CretArg(t),
                   FireText(t, bolt.magicId));
}

bool TEidolonMonster::MainStep(std::int64_t now) {
  // This search stands before the walk test, so it can find a target on steps where no walk is
  // due.
  if (now - m_dwSearchEnemyTick > kEidolonSearchMs && !Getm_TargetCret()) {
    m_dwSearchEnemyTick = now;
    SearchTarget();
  }
  // The walk interval gates everything below, strikes included. False hands the step on to the
  // base Run.
  if (!WalkDue(*this, now)) return false;
  m_dwWalkTick = now;
  const TGameConfig& cfg = EidolonCfg();
  TBaseObject* m = MasterHere();
  // A master on another world thread: no fight; it asks his thread and
  // follows only in his follow modes (1 to 3), as it does beside him.
  const bool masterAway = FollowMasterElsewhere(kEidolonJumpKind, TMasterFollow::FollowModes);
  bool took = false;
  if (m && cfg.boAngleTogetherAttack) {
    if (TBaseObject* mt = m->Getm_TargetCret()) {
      setm_TargetCret(mt);
      took = true;
    }
  }
  // The flag is worked out afresh on each due step. For a master who is a player, only relax modes
  // 2 and 3 leave it clear, and a master on another thread sets it in every mode.
  m_boNoAttackMode = masterAway || (m && m->CheckPlayer() && m->m_btSlaveRelax != 2 && m->m_btSlaveRelax != 3);
  if (!took) {
    TBaseObject* h = m_LastHiter;
    // ValidCret stands before the tests that read the hitter's fields. This block is skipped when
    // the master's target was taken, so that target is not replaced.
    if (h && ValidCret(h) && SameThreadAs(h) && !h->m_boDeath && !h->m_boGhost && h->Getm_TargetCret() == this &&
        (std::abs(h->m_nCurrX - m_nCurrX) < m_nViewRange || std::abs(h->m_nCurrY - m_nCurrY) < m_nViewRange) &&
        !cfg.bPetSuodingOpt)
      setm_TargetCret(h);
  }
  if (TBaseObject* t = Getm_TargetCret()) {
    if (Reach(*this, *t) > kEidolonDropCells) DelTargetCreat(nullptr);
    // The target is read again because the line above may just have dropped it.
    t = Getm_TargetCret();
    if (t && !t->m_boDeath) {
      if (IsNeedGotoXY()) {
        WalkToTargetXY(t->m_nCurrX, t->m_nCurrY);
        return true;
      }
      if (AttackTarget()) {
        // Returning true makes Run skip its own base call, so a strike makes that call here.
        // Walking and avoiding end the step without it.
        TATMonster::Run();
        return true;
      }
      if (IsNeedAvoid()) {
        AutoAvoid();
        return true;
      }
    }
  }
  if (m && m->m_btSlaveRelax >= 1 && m->m_btSlaveRelax <= 3) {
    if (!Getm_TargetCret()) {
      std::int32_t px = 0, py = 0;
      m->GetBackPosition(px, py);
      // The goal is renewed only when it is more than one cell off the place behind the master, so
      // small moves of his do not change it.
      if (std::abs(m_nTargetX - px) > 1 || std::abs(m_nTargetY - py) > 1) {
        m_nTargetX = px;
        m_nTargetY = py;
        // If the place is occupied and the eidolon is within 2 cells of it, its own cell becomes
        // the goal and it stays put.
        if (std::abs(m_nCurrX - px) <= 2 && std::abs(m_nCurrY - py) <= 2 && m_PEnvir &&
            m_PEnvir->GetMovingObject(px, py, true)) {
          m_nTargetX = m_nCurrX;
          m_nTargetY = m_nCurrY;
        }
      }
      if (m_nTargetX != -1 && (std::abs(m_nCurrX - m_nTargetX) > 1 || std::abs(m_nCurrY - m_nTargetY) > 1)) {
        // A false result moves the walk tick back so that the next step is due at once: at a speed
        // of 500 the tick becomes now - 501, and 501 exceeds 500.
        if (!WalkToTargetXY(m_nTargetX, m_nTargetY)) m_dwWalkTick -= m_nWalkSpeed + 1;
      }
    }
    // This test is outside the one for a missing target, so the eidolon can also jump while it
    // still has one.
    if (m->m_PEnvir != m_PEnvir || !Within(*this, *m, kEidolonJumpCells))
      SpaceMove(m->m_sMapName, m->m_nCurrX, m->m_nCurrY, 1100, false, 0);
  }
  return false;
}

void TEidolonMonster::Run() {
  // Rising comes before the Idle test, so a held eidolon still appears. It leaves the hide mode
  // and refreshes its view before viewers are told.
  if (m_boIsFirst) {
    m_boIsFirst = false;
    m_btDirection = 5;
    setm_boFixedHideMode(false);
    SearchViewRangeNew(0);
    Msg().SendRefMsg(RM_DIGUP, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
  }
  if (!Idle(*this)) {
    try {
      // Walking towards, striking or avoiding a target ends the step.
      if (MainStep(NowMs())) return;
    } catch (const std::exception& e) {
      // A logged exception does not end the step: control goes on to the base Run below.
      OutErrorLog("TEidolonMonster.RunError -> ", e);
    }
  }
  TATMonster::Run();
}

}  // namespace quarn
