// Fireball, fire, poison-touch and pulling monsters.
#include "monsters/FireMons.h"

#include <cstdlib>

#include "engine/MsgManage.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn {

using namespace monfam;

namespace {

constexpr std::int32_t kJumpMoveCode = 1100;
constexpr std::int64_t kThinkMs = 3000;
constexpr std::int32_t kMasterJumpCells = 20;
// Order value at which a pet neither jumps to its master nor walks at all; Run tests it in both
// places.
constexpr std::uint8_t kRestMode = 4;
// The fireball: reach of its walk goal, effect, delay and range of its
// delayed hit.
constexpr std::int32_t kFireballGoalCells = 8;
constexpr std::int32_t kFireballEffect = 48;
constexpr std::int32_t kFireballFireParam = 0x3002;
constexpr std::uint32_t kFireballDelayMs = 600;
constexpr std::int64_t kFireballRange = 2;
// The bonfire's cross of fires.
constexpr std::int32_t kFireEventType = 5;
constexpr std::uint32_t kBonfireMs = 20000;
constexpr std::int64_t kBonfireDamage = 10;
constexpr std::uint8_t kFireMagic = 22;
// Poison rolls: a draw below PoisonParry(100) + 70 of at most 60 poisons.
constexpr std::int32_t kPoisonRollBase = 70;
constexpr std::int32_t kPoisonRollHit = 60;


// The poison parry widens the draw, so a higher parry lowers the chance. With parry 0 the draw is
// 0 to 69 and 61 of 70 values hit; with parry 30 it is 0 to 99 and 61 of 100 hit.
bool PoisonRollHits(TBaseObject& t) { return GameRandom(t.Abil().PoisonParry(100) + kPoisonRollBase) <= kPoisonRollHit; }

}  // namespace

// ---- TMagicMonster ------------------------------------------------------------------

TMagicMonster::TMagicMonster(std::int32_t nRace) : TMonster(nRace) {
  m_boDupMode = false;
  m_dwThinkTick = NowMs();
  m_nViewRange = 8;
  m_nRunTime = 250;
  m_dwSearchTime = static_cast<Tick>(3000 + GameRandom(2000));
  m_dwSearchTick = GetTickCount64();
  // A default that lasts until MonInitialize finds a definition for the monster's name and writes
  // that definition's race over it.
  m_wRaceServer = 215;
  m_nType = CRET_MON;
}

// Names TAnimalObject directly, so any message handling in TMonster is bypassed for this family.
bool TMagicMonster::Operate(TProcessMessage& msg) { return TAnimalObject::Operate(msg); }

bool TMagicMonster::Think() {
  const std::int64_t now = NowMs();
  if (now - m_dwThinkTick > kThinkMs) {
    m_dwThinkTick = now;
    // The monster itself counts as one moving object in its cell, so 2 means that somebody else
    // stands there too.
    if (m_PEnvir && m_PEnvir->GetXYObjCount(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT) >= 2) m_boDupMode = true;
    if (TBaseObject* t = Getm_TargetCret(); t && !IsProperTarget(t)) DelTargetCreat(nullptr);
  }
  if (m_boDupMode) {
    const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
    WalkTo(static_cast<std::uint8_t>(GameRandom(8)), false);
    // WalkTo may leave the monster where it was, so the position decides. After a failed step
    // m_boDupMode stays set and the next call tries another random direction without waiting for
    // the 3 s check.
    if (ox != m_nCurrX || oy != m_nCurrY) {
      m_boDupMode = false;
      return true;
    }
  }
  return false;
}

// Decides between standing and chasing. True means the target is in striking position, even if the
// hit is not due yet, and makes Run skip its walking; false lets Run walk on to the goal set here.
// It deals no damage itself: it stamps the hit and focus ticks, and the fireball class does its
// harm in its own Run.
bool TMagicMonster::AttackTarget(TOwnAttack) {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return false;
  if (!IsAttackTarget(t)) {
    DelTargetCreat(nullptr);
    return false;
  }
  if (t == m_Master) {
    setm_TargetCret(nullptr);
    return false;
  }
  std::uint8_t dir = 0;
  if (GetAttackDir(t, dir)) {
    const std::int64_t now = NowMs();
    if (HitDue(*this, now)) {
      m_dwHitTick = now;
      m_dwTargetFocusTick = now;
    }
    return true;
  }
  // Coordinates mean nothing across maps, so a target that has left this map is given up instead
  // of being chased.
  if (t->m_PEnvir == m_PEnvir)
    SetTargetXY(t->m_nCurrX, t->m_nCurrY);
  else
    DelTargetCreat(nullptr);
  return false;
}

void TMagicMonster::Run() {
  // While dead, ghost, hidden, petrified, held or locked, the monster takes no decision of its
  // own, but the base Run still has to be called.
  if (m_boGhost || m_boDeath || m_RealboFixedHideMode || m_boStoneMode || HaveDebuff(kHeldMask) || FActorLock) {
    TMonster::Run();
    return;
  }
  // A step out of a shared cell replaces this pass's walk; going on would allow a second move in
  // the same pass.
  if (Think()) {
    TMonster::Run();
    return;
  }
  const std::int64_t now = NowMs();
  if (m_boWalkWaitLocked && now - m_dwWalkWaitTick > m_dwWalkWait) m_boWalkWaitLocked = false;
  if (!m_boWalkWaitLocked && now - m_dwWalkTick > m_nWalkSpeed) {
    m_dwWalkTick = now;
    // Walks come in bursts. With m_nWalkStep 3 the passes count 1, 2, 3, and the fourth resets the
    // count and sets the lock, yet still walks below. After it no walk decision is made until
    // m_dwWalkWait has gone by.
    if (++m_nWalkCount > m_nWalkStep) {
      m_nWalkCount = 0;
      m_boWalkWaitLocked = true;
      m_dwWalkWaitTick = now;
    }
    TBaseObject* master = MasterHere();
    if (!m_boRunAwayMode) {
      if (!m_boNoAttackMode) {
        if (Getm_TargetCret()) {
          if (AttackTarget(TOwnAttack{})) {
            TMonster::Run();
            return;
          }
        } else {
          // The value -1 means no goal. It is reset whenever there is no target, so that an old
          // chase goal is not walked to; a mission or the master code below may then fill it
          // again.
          m_nTargetX = -1;
          if (m_boMission) {
            m_nTargetX = m_nMissionX;
            m_nTargetY = m_nMissionY;
          }
        }
      }
      if (master) {
        if (!Getm_TargetCret()) {
          std::int32_t bx = 0, by = 0;
          master->GetBackPosition(bx, by);
          // The goal is left alone while it lies within one cell of the spot behind the master,
          // which keeps a pet from re-aiming at each small move.
          if (std::abs(m_nTargetX - bx) > 1 || std::abs(m_nTargetY - by) > 1) {
            m_nTargetX = bx;
            m_nTargetY = by;
            // With the pet already within two cells and somebody standing on the spot behind the
            // master, its own cell becomes the goal, so it waits instead of pushing at a taken
            // cell.
            if (std::abs(m_nCurrX - bx) <= 2 && std::abs(m_nCurrY - by) <= 2 && m_PEnvir &&
                m_PEnvir->GetMovingObject(bx, by, true)) {
              m_nTargetX = m_nCurrX;
              m_nTargetY = m_nCurrY;
            }
          }
        }
        if (master->m_btSlaveRelax != kRestMode &&
            (m_PEnvir != master->m_PEnvir || std::abs(m_nCurrX - master->m_nCurrX) > kMasterJumpCells ||
             std::abs(m_nCurrY - master->m_nCurrY) > kMasterJumpCells))
          SpaceMove(master->m_sMapName, m_nTargetX, m_nTargetY, kJumpMoveCode, false, 0);
      } else {
        FollowMasterElsewhere(kJumpMoveCode, TMasterFollow::UnlessStaying);
      }
    } else if (now - m_dwRunAwayStart > m_dwRunAwayTime) {
      // Fleeing ends by time alone; during it no target is attacked and no master is followed, but
      // the walk below still runs.
      m_boRunAwayMode = false;
      m_dwRunAwayTime = 0;
    }
    // A monster that has a target but no goal stands still: wandering is left to those without a
    // target.
    if (!(master && master->m_btSlaveRelax == kRestMode)) {
      if (m_nTargetX != -1)
        GotoTargetXY();
      else if (!Getm_TargetCret())
        Wondering();
    }
  }
  TMonster::Run();
}

// ---- TFireBallMonster ----------------------------------------------------------------

TFireBallMonster::TFireBallMonster(std::int32_t nRace) : TMagicMonster(nRace) {
  // Starting the timer now makes the first timed fireball wait a full m_nNextHitTime after
  // creation.
  m_dwSpellTick = NowMs();
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500());
}

// Casts first and then hands over to TMagicMonster::Run, which does the walking and also handles
// the dead and ghost states skipped here. One McRoll serves both the hit on the creature in front
// and the delayed hit on the target, so a roll of 0 cancels both.
void TFireBallMonster::Run() {
  if (!m_boDeath && !m_boGhost) {
    const std::int64_t now = NowMs();
    TBaseObject* t = Getm_TargetCret();
    if (t) {
      // The distance is measured to the walk goal, not to the target's cell. A cleared goal of -1
      // therefore stops the cast from x 8 onwards, as 9 cells exceed the limit of 8.
      if (MagCanHitTarget(t->m_nCurrX, t->m_nCurrY, t) && IsProperTarget(t) &&
          std::abs(m_nTargetX - m_nCurrX) <= kFireballGoalCells &&
          std::abs(m_nTargetY - m_nCurrY) <= kFireballGoalCells) {
        const std::int64_t power = McRoll(*this);
        if (power > 0) {
          TBaseObject* front = GetPoseCreate(true);
          if (front && ValidCret(front) && IsProperTarget(front) && Abil().MagicParry(10) >= 0) {
            std::int64_t kind = 0, parried = 0;
            std::int64_t dmg = front->GetMagStruckDamage(this, power, kind, parried, 0, 1, 100);
            if (dmg > 0) {
              dmg = AddPoserFrmMon(dmg, front);
              front->StruckDamage(dmg, this, true, 0);
            }
          }
        }
        if (now - m_dwSpellTick > m_nNextHitTime) {
          m_dwSpellTick = now;
          // Packed at the moment of the cast: the fire effect and the delayed hit both carry the
          // cell where the target stood then, even if it walks off during the 600 ms.
          const std::int64_t cell = PackCell(t->m_nCurrX, t->m_nCurrY);
          Msg().SendRefMsg(RM_SPELL, kFireballEffect, t->m_nCurrX, t->m_nCurrY, kFireballEffect, "");
          TMsgMagicFireObj fire;
          fire.GetMsgMagicFire(m_sUserID, false, false, 0, 0, GetMagicFireTargs(t->m_sUserID), kFireballEffect, 2,
                               t->m_nCurrX, t->m_nCurrY, 0, 0);
          Msg().SendRefMsg(RM_MAGICFIRE, 0, kFireballFireParam, cell, combat::CretArg(t), fire.asstring(true));
          // The delayed hit carries the rolled power: with nobody in front
          // there is no other damage to carry.
          Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), RM_DELAYMAGIC, power, cell, kFireballRange,
                             combat::CretArg(t), "", kFireballDelayMs);
        }
      }
      BreakHolySeizeMode();
    } else {
      DelTargetCreat(nullptr);
    }
    SearchRule(*this, now);
  }
  TMagicMonster::Run();
}

// ---- TFireMonster ---------------------------------------------------------------------

TFireMonster::TFireMonster(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500());
}

void TFireMonster::Run() {
  if (!Idle(*this)) {
    // Offsets from the monster's cell: its own and two cells along each of the four straight
    // directions, nine in all.
    static constexpr std::int32_t kCross[9][2] = {{0, 0},  {0, -1}, {0, -2}, {0, 1}, {0, 2},
                                                  {-1, 0}, {-2, 0}, {1, 0},  {2, 0}};
    if (m_PEnvir && m_PEnvir->EventManage) {
      for (const auto& d : kCross) {
        const std::int32_t x = m_nCurrX + d[0], y = m_nCurrY + d[1];
        // A cell that already holds an event is left out, so passes don't pile up fires; it gets a
        // new one on a later pass once its event is gone.
        if (m_PEnvir->GetEvent(x, y)) continue;
        // Make may give nothing, hence the test; otherwise release passes ownership to the event
        // manager.
        if (auto ev = TFireBurnEvent::Make(this, x, y, kFireEventType, kBonfireMs, kBonfireDamage, kFireMagic, 0))
          m_PEnvir->EventManage->AddEvent(ev.release());
      }
    }
    SearchRule(*this, NowMs());
  }
  TMonster::Run();
}

// ---- TGreenMonster --------------------------------------------------------------------

TGreenMonster::TGreenMonster(std::int32_t nRace) : TMonster(nRace) {
  m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500());
}

void TGreenMonster::Run() {
  if (!Idle(*this)) {
    if (TBaseObject* t = Getm_TargetCret()) {
      SetTargetXY(t->m_nCurrX, t->m_nCurrY);
      // The poison check comes last: a target already losing health to poison is not poisoned
      // again, so a running dose is neither extended nor renewed.
      if (std::abs(t->m_nCurrX - m_nCurrX) == 1 && std::abs(t->m_nCurrY - m_nCurrY) == 1 && PoisonRollHits(*t) &&
          t->GetNewPosionTime(POISON_DECHEALTH) == 0)
        t->MakePoison(POISON_DECHEALTH, 30, 1, true, nullptr, 0);
    }
    SearchRule(*this, NowMs());
  }
  TMonster::Run();
}

// ---- TKhazard ---------------------------------------------------------------------------

TKhazard::TKhazard(std::int32_t nRace) : TMonster(nRace) { m_dwSearchTime = static_cast<Tick>(SearchTimeFrom1500()); }

void TKhazard::Run() {
  if (!Idle(*this)) {
    // Drawn once per pass. A 0 permits the pull at any health; a 1 permits it only at half health
    // or less, so with 200 maximum a target at 100 is pulled either way and one at 101 only on a
    // 0.
    const std::int32_t c = GameRandom(2);
    if (TBaseObject* t = Getm_TargetCret()) {
      SetTargetXY(t->m_nCurrX, t->m_nCurrY);
      if (std::abs(t->m_nCurrX - m_nCurrX) == 2 && std::abs(t->m_nCurrY - m_nCurrY) == 2 &&
          (c == 0 || t->Abil().GetHP() <= t->Abil().GetMaxHP() / 2)) {
        std::int32_t fx = m_nCurrX, fy = m_nCurrY;
        // The pull ends in the cell directly before the monster, so the result depends on the way
        // it faces at this moment.
        GetFrontPosition(fx, fy, 1);
        t->Msg().SendMsg(t, RM_SPACEMOVE_FIRE, 0, kJumpMoveCode, 0, 0, "");
        t->SpaceMove(m_sMapName, fx, fy, kJumpMoveCode, false, 0);
        if (PoisonRollHits(*t)) {
          t->MakePoison(POISON_DECHEALTH, 35, 2, true, nullptr, 0);
          // A successful poisoning ends the pass here, without a target search or the base Run; a
          // failed roll goes on to both.
          return;
        }
      }
    }
    SearchRule(*this, NowMs());
  }
  TMonster::Run();
}

}  // namespace quarn
