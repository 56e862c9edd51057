// The hero's run: a silent first second, then target sanity, energy, the
// crowd check, targets, following its master across maps, attacking and
// walking, each stage under its own guard; every path ends with one player
// run.
#include <cstdlib>
#include <exception>

#include "companions/hero/HeroObject.h"
#include "companions/hero/HeroWorld.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

// Steers a hero one tick at a time: once the start delay has passed, RunStages works through its
// checks and actions in a fixed order, and a stage whose true result is tested there ends the
// tick's remaining stages. Targets are settled first, then map following, then attack, and walking
// comes last. The stages hand over through shared fields: the target and m_LockTarget say whom to
// fight, m_nTargetX and m_nTargetY where to walk, with -1 in X meaning nowhere, and the walk and
// hit ticks set the pace. When the master runs on another thread, a jump handed through both
// threads takes the place of the stages.
THeroWorld& HeroWorld() {
  static THeroWorld w;
  return w;
}

namespace {

// A std::exception is logged with its stage number and counts as false, so one failing stage does
// not keep the later ones from running.
template <typename F>
bool HeroRunGuard(const char* stage, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    OutErrorLog(std::string("[Exception] THeroObject::Run -> ") + stage, e);
    return false;
  }
}

// The axes are tested separately, not summed: with n = 2 an offset of (2, 2) is still near, while
// (3, 0) is far.
bool HeroFarOnAxis(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t n) {
  return std::abs(ax - bx) > n || std::abs(ay - by) > n;
}

}  // namespace

void THeroObject::Run() {
  const Tick now = GetTickCount64();
  // The flag latches once, and the call that sets it still returns, so the stages begin with the
  // next call.
  if (!m_boRunReady) {
    if (now - m_dwStartWalkTick > kHeroReadyDelay) m_boRunReady = true;
    return;
  }
  // RunStages returns early in many places; with the player run called out here, none of those
  // returns can skip it.
  RunStages(now);
  TPlayObject::Run();
}

bool THeroObject::TargetStillValid() {
  TBaseObject* t = Getm_TargetCret();
  return t && ValidCret(t) && !t->m_boDeath && !t->m_boGhost;
}

void THeroObject::RunStages(Tick now) {
  TPlayObject* master = MasterPlayer();
  // A living hero is saved now and then, so a crash loses little.
  if (const TGameConfig* c = g_DataConfig.Get()) {
    // This stands ahead of the thread check, so a hero whose master runs on another thread is
    // saved too. SaveHero is a hook that may be unset, hence the test.
    if (!m_boGhost && HeroWorld().SaveHero &&
        static_cast<std::int64_t>(now - m_dwHeroSaveTick) > static_cast<std::int64_t>(c->dwSaveHumanRcdTime)) {
      m_dwHeroSaveTick = now;
      HeroWorld().SaveHero(*this);
    }
  }
  // The stages below read the master as it stands; that is only sound on
  // the master's own thread.
  if (master && !master->IsOnOwnerThread()) {
    if (!m_boGhost && !m_boDeath) FollowMasterOnItsThread(*master, now);
    return;
  }
  // Without a master the hero counts as attacking, so stage 06 still runs for it.
  const std::uint8_t mode = master ? master->m_btHeroRelax : kHeroModeAttack;
  HeroRunGuard("01", [&] {
    TBaseObject* t = Getm_TargetCret();
    // ValidCret comes before the reads of the target's fields, so an invalid creature ends the
    // chain first. The focus tick is renewed by blows and casts; a target not renewed for longer
    // than kHeroTargetFocusMs is let go.
    if (t && (static_cast<std::int64_t>(now) - m_dwTargetFocusTick > static_cast<std::int64_t>(kHeroTargetFocusMs) ||
              !ValidCret(t) || t->m_boDeath || t->m_boGhost || t->m_PEnvir != m_PEnvir ||
              HeroFarOnAxis(t->m_nCurrX, t->m_nCurrY, m_nCurrX, m_nCurrY, kHeroTargetRange)))
      setm_TargetCret(nullptr);
    return false;
  });
  // A following hero holds no target, so StageWalk takes its no-target branch and heads for the
  // master.
  if (mode == kHeroModeFollow) setm_TargetCret(nullptr);
  // These states stop everything below, but only after the target has been tidied above.
  if (m_boGhost || m_boDeath || m_RealboFixedHideMode || m_boStoneMode || m_wStatusTimeArr[POISON_STONE] != 0 ||
      m_wStatusTimeArr[POISON_COOL] != 0 || m_wStatusTimeArr[STATE_STONE] != 0 || FActorLock)
    return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boSuperHero) {
    uAbil->m_WAbil.HP = uAbil->m_WAbil.MaxHP;
    uAbil->m_WAbil.MP = uAbil->m_WAbil.MaxMP;
  }
  HeroRunGuard("02", [&] {
    if (m_boDrangonHeart) EnergyStep(now);
    return false;
  });
  // A true here uses up the tick: no target search, attack or walk follows.
  if (HeroRunGuard("03", [&] { return IThink(2); })) return;
  if (master && HeroRunGuard("04", [&] { return StageTargets(now); })) return;
  if (master && HeroRunGuard("05", [&] { return StageFollowMap(now); })) return;
  if (HeroRunGuard("06", [&] {
        if (mode != kHeroModeAttack) return false;
        // Both waits must be over: a hero that has just stepped waits a walk interval before it
        // strikes. MonPickItem sets the walk tick to 0 after a pick-up, which lifts that half of
        // the wait.
        if (static_cast<std::int64_t>(now) - m_dwHitTick > m_nNextHitTime &&
            static_cast<std::int64_t>(now) - m_dwWalkTick > static_cast<std::int64_t>(m_dwWalkIntervalTime))
          return AttackTarget();
        return false;
      }))
    return;
  HeroRunGuard("07", [&] {
    StageWalk(now);
    return false;
  });
}

// It returns false throughout, so it settles the target without ending the tick. The lock target
// is applied after the master's target and therefore wins over it.
bool THeroObject::StageTargets(Tick now) {
  TPlayObject* master = MasterPlayer();
  if (!master) return false;
  const std::uint8_t mode = master->m_btHeroRelax;
  TBaseObject* mt = master->Getm_TargetCret();
  if (master->m_PEnvir == m_PEnvir && master->m_boHeroLockTarget && mode == kHeroModeAttack && mt &&
      ValidCret(mt) && !mt->m_boDeath && mt != Getm_TargetCret()) {
    // If the hero may not attack the master's target, its own target is dropped as well, not kept.
    if (IsAttackTarget(mt))
      SetTargetCreat(mt);
    else
      setm_TargetCret(nullptr);
  }
  // Leaving attack mode is enough to cancel a lock. The lock is cleared before SendHeroRelax,
  // because that message reports whether one is set.
  if (m_LockTarget && (!ValidCret(m_LockTarget) || mode != kHeroModeAttack || !IsProperTarget(m_LockTarget) ||
                       m_LockTarget->m_boDeath)) {
    m_nTargetX = -1;
    m_LockTarget = nullptr;
    OnCancelTarget();
    SendHeroRelax();
  }
  if (m_LockTarget) {
    const TGameConfig* c = g_DataConfig.Get();
    // Job 0 always fights the lock target; jobs 1 and 2 do so only when boHeroLockTarget is on.
    if (m_btJob == 0 || ((m_btJob == 1 || m_btJob == 2) && c && c->boHeroLockTarget)) SetTargetCreat(m_LockTarget);
  }
  // A search runs only while there is no usable target, and at most once per kHeroSearchEnemyMs.
  if (mode == kHeroModeAttack && !TargetStillValid() &&
      static_cast<std::int64_t>(now) - m_dwSearchEnemyTick > static_cast<std::int64_t>(kHeroSearchEnemyMs)) {
    m_dwSearchEnemyTick = static_cast<std::int64_t>(now);
    SearchTargetHero();
  }
  return false;
}

bool THeroObject::StageFollowMap(Tick now) {
  TPlayObject* master = MasterPlayer();
  if (!master) return false;
  const std::uint8_t mode = master->m_btHeroRelax;
  if (master->m_PEnvir && master->m_PEnvir != m_PEnvir && now - m_dwSpaceMoveTick > kHeroSpaceMoveMs) {
    m_dwSpaceMoveTick = now;
    // A resting hero in a safe zone stays behind on its map. The move tick is already stamped, so
    // this is looked at again only after another kHeroSpaceMoveMs.
    if (!(mode == kHeroModeRest && InSafeZone())) {
      master->m_boHeroSearchTag = false;
      // x and y start as the master's own cell, so they hold a place on its map even if
      // GetFrontPosition leaves them unchanged.
      std::int32_t x = master->m_nCurrX, y = master->m_nCurrY;
      master->GetFrontPosition(x, y);
      static_cast<TBaseObject*>(this)->SpaceMove(master->m_PEnvir->sMapName, x, y, kHeroSpaceMoveCode);
      m_LockTarget = nullptr;
      setm_TargetCret(nullptr);
      SendHeroRelax();
      return true;
    }
  }
  // Returning true keeps a resting hero from reaching the attack and walk stages.
  if (mode == kHeroModeRest) {
    DoHealling();
    return true;
  }
  return false;
}

void THeroObject::FollowMasterOnItsThread(TPlayObject& master, Tick now) {
  // This is reached on tick after tick while the threads differ; the interval limits how often a
  // request is handed over.
  if (now - m_dwSpaceMoveTick <= kHeroSpaceMoveMs) return;
  m_dwSpaceMoveTick = now;
  // The master's thread reads its map, front cell and hero mode; the jump
  // goes back to the hero's thread. Both ends check liveness on arrival.
  master.RunOnOwnerThread([hero = static_cast<TBaseObject*>(this)](TBaseObject* mo) {
    auto* m = dynamic_cast<TPlayObject*>(mo);
    // The master may have taken another hero or lost this one before the call arrives, so the link
    // is compared before the hero is used.
    if (!m || !m->m_PEnvir || m->m_HeroObject != hero || !ValidCret(hero)) return;
    const std::uint8_t mode = m->m_btHeroRelax;
    std::int32_t x = m->m_nCurrX, y = m->m_nCurrY;
    m->GetFrontPosition(x, y);
    // The jump ends guarding (resting heroes never guard).
    if (mode != kHeroModeRest) m->m_boHeroSearchTag = false;
    hero->RunOnOwnerThread([m, sMap = m->m_PEnvir->sMapName, x, y, mode,
                            tag = m->m_boHeroSearchTag](TBaseObject* o) {
      // The master link is compared again from the hero's side, since it can change between the
      // two hand-overs.
      THeroObject* h = AsHero(o);
      if (h && h->m_Master == m && ValidCret(m) && !h->m_boGhost && !h->m_boDeath) h->JoinMasterAt(*m, sMap, x, y, mode, tag);
    });
  });
}

void THeroObject::JoinMasterAt(TPlayObject& master, const std::string& sMap, std::int32_t nX,
                               std::int32_t nY, std::uint8_t mode, bool boSearchTag) {
  // The safe zone test waits until here because it reads the hero's own place, which belongs to
  // the hero's thread.
  if (mode == kHeroModeRest && InSafeZone()) return;
  static_cast<TBaseObject*>(this)->SpaceMove(sMap, nX, nY, kHeroSpaceMoveCode);
  m_LockTarget = nullptr;
  setm_TargetCret(nullptr);
  // What SendHeroRelax says, from the values the master's thread read.
  master.SendDefMessage(SM_HERORELAX, mode, boSearchTag ? 1 : 0, 0, 0, {});
}

void THeroObject::StageWalk(Tick now) {
  if (m_boWalkWaitLocked) {
    if (now - m_dwWalkWaitTick <= kHeroWalkPauseMs) return;
    m_boWalkWaitLocked = false;
  }
  if (!(static_cast<std::int64_t>(now) - m_dwWalkTick > static_cast<std::int64_t>(m_dwWalkIntervalTime))) return;
  // With m_nWalkStep at 10, the eleventh counted step triggers this. The current call may still
  // step; the pause holds from the next call on.
  if (m_nWalkCount > m_nWalkStep) {
    m_nWalkCount = 0;
    m_boWalkWaitLocked = true;
    m_dwWalkWaitTick = now;
  }
  const bool hasTarget = TargetStillValid();
  // The old walk target is wiped so that the choices below start from "nowhere".
  if (!hasTarget) {
    m_nTargetX = -1;
    OnCancelTarget();
  }
  TPlayObject* master = MasterPlayer();
  if (!master) {
    StepToTarget();
    return;
  }
  const std::uint8_t mode = master->m_btHeroRelax;
  const bool guarding = master->m_boHeroSearchTag && mode == kHeroModeAttack;
  if (!hasTarget) {
    if (guarding) {
      m_nTargetX = m_nTargetX2;
      m_nTargetY = m_nTargetY2;
    }
    // An item on the pick-up list that the master sees may become the walk target.
    const TGameConfig* pickCfg = g_DataConfig.Get();
    // MonPickItem comes last because it may overwrite the walk target, including the guard point
    // set just above.
    const bool picked = pickCfg && pickCfg->boAllowHeroPickUpItem && (IsEnoughBag(1) || master->IsEnoughBag(1)) &&
                        MonPickItem();
    if (!picked && (!guarding || mode == kHeroModeFollow)) {
      std::int32_t bx = master->m_nCurrX, by = master->m_nCurrY;
      master->GetBackPosition(bx, by);
      if (master->m_PEnvir == m_PEnvir && m_btEnvirState == 0 && HeroFarOnAxis(m_nCurrX, m_nCurrY, bx, by, 1)) {
        // Far from the master the hero heads straight for the cell behind it; close by, a small
        // random shift is added.
        if (HeroFarOnAxis(m_nCurrX, m_nCurrY, master->m_nCurrX, master->m_nCurrY, 2)) {
          m_nTargetX = bx;
          m_nTargetY = by;
        } else {
          m_nTargetX = bx + GameRandom(3) - 1;
          m_nTargetY = by + GameRandom(3) - 1;
        }
        // If another creature stands on a chosen cell within two cells, the hero aims at its own
        // cell instead. Finding itself there does not count.
        if (!HeroFarOnAxis(m_nCurrX, m_nCurrY, m_nTargetX, m_nTargetY, 2) && m_PEnvir) {
          TCellCreature* on = m_PEnvir->GetMovingObject(m_nTargetX, m_nTargetY, true);
          if (on && on != static_cast<TCellCreature*>(this)) {
            m_nTargetX = m_nCurrX;
            m_nTargetY = m_nCurrY;
          }
        }
      }
      DoHealling();
    }
  }
  // The leash: a hero too far from its master (or on another map) joins it.
  const std::int32_t leash = master->m_boHeroSearchTag ? kHeroGuardLeash : kHeroLeash;
  if (master->m_PEnvir && (master->m_PEnvir != m_PEnvir ||
                           (mode != kHeroModeRest &&
                            HeroFarOnAxis(m_nCurrX, m_nCurrY, master->m_nCurrX, master->m_nCurrY, leash)))) {
    // Joining the master ends guarding, so the guard point is forgotten too.
    if (master->m_boHeroSearchTag) {
      master->m_boHeroSearchTag = false;
      m_nTargetX2 = m_nTargetY2 = -1;
    }
    std::int32_t x = m_nTargetX, y = m_nTargetY;
    // A negative X means there is no walk target, so the hero lands behind its master.
    if (mode == kHeroModeRest || x < 0) {
      x = master->m_nCurrX;
      y = master->m_nCurrY;
      master->GetBackPosition(x, y);
    }
    static_cast<TBaseObject*>(this)->SpaceMove(master->m_PEnvir->sMapName, x, y, kHeroSpaceMoveCode);
    return;
  }
  // The counterpart of the wait in stage 06: after a blow, a walk interval must pass before the
  // next step.
  if (master->m_PEnvir == m_PEnvir &&
      static_cast<std::int64_t>(now) - m_dwHitTick > static_cast<std::int64_t>(m_dwWalkIntervalTime))
    StepToTarget();
}

void THeroObject::StepToTarget() {
  if (m_nTargetX == -1) return;
  // Time and count are taken before the outcome is known, so a blocked step also costs an interval
  // and counts towards the pause.
  m_dwWalkTick = static_cast<std::int64_t>(GetTickCount64());
  ++m_nWalkCount;
  const TGameConfig* c = g_DataConfig.Get();
  std::int32_t dir = -1;
  if (c && c->boHeroEvade && m_btDirection3 >= 0) {
    dir = m_btDirection3;
    m_btDirection3 = -1;
  } else if (m_btDirection2 >= 0) {
    dir = m_btDirection2;
    // The follow-up direction is one further round the eight: 7 becomes (7 + 1) % 8 = 0, kept for
    // a later step.
    if (m_boNextDir) {
      m_boNextDir = false;
      m_btDirection3 = static_cast<std::int8_t>((m_btDirection2 + 1) % 8);
    }
    m_btDirection2 = -1;
  }
  if (dir >= 0) {
    // A forced direction that is blocked falls through to the normal approach in the same call.
    if (WalkTo(static_cast<std::uint8_t>(dir), false)) return;
  }
  if (HeroFarOnAxis(m_nCurrX, m_nCurrY, m_nTargetX, m_nTargetY, 1)) {
    const auto d = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, m_nTargetX, m_nTargetY));
    if (!RuntoTargetXY(d)) GotoTargetXY();
  } else {
    GotoTargetXY();
  }
}

}  // namespace quarn
