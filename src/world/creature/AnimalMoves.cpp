// Movement of TAnimalObject: steps and runs towards the target cell,
// wandering, staying behind the master, following and jumping back to it.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/Directions.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kStopMoveDebuff = 1;
constexpr Tick kNoTargCheckMs = 100;
// Matched against the master's m_btSlaveRelax; a pet in this mode is not pulled to its master by
// CondGotoMaster or the UnlessStaying rule.
constexpr std::uint8_t kPetStayMode = 4;
// The pet modes in which a pet follows its master.
constexpr std::uint8_t kPetFollowFirst = 1, kPetFollowLast = 3;
constexpr std::int32_t kSpaceMoveMonster = 1100;  // SPACEMOVE_MONSTER
constexpr std::int64_t kPlayMonHitCmpMs = 100;
// Shortest time between two requests to a master on another thread, see FollowMasterElsewhere.
constexpr Tick kMasterAskMs = 1000;

// The direction towards an offset by its signs.
std::uint8_t DirBySigns(std::int32_t dx, std::int32_t dy) {
  // Directions run clockwise from 0 for smaller y: 2 is larger x, 4 larger y, 6 smaller x, and odd
  // numbers are the diagonals. The size of the offset plays no part, so (5, -1) gives 1, a
  // diagonal. A zero offset gives 0, so callers rule it out first.
  if (dx > 0) return dy < 0 ? 1 : (dy > 0 ? 3 : 2);
  if (dx < 0) return dy > 0 ? 5 : (dy < 0 ? 7 : 6);
  return dy > 0 ? 4 : 0;
}

bool FarFrom(const TBaseObject& a, const TBaseObject& b, std::int32_t range) {
  // The range is a square and its edge still counts as near: with range 10, an offset of (10, 10)
  // is not far and (11, 0) is. Maps are not compared.
  return std::abs(a.m_nCurrX - b.m_nCurrX) > range || std::abs(a.m_nCurrY - b.m_nCurrY) > range;
}

}  // namespace

// With the setting on, a live hero that is a proper target gets its walk tick set to half of this
// creature's walk speed before now: a speed of 600 puts it 300 ms back.
void TAnimalObject::HeroTargetWalkTick() {
  if (!combat::Cfg().boHeroRecalcWalkTick) return;
  TBaseObject* t = Getm_TargetCret();
  if (combat::Live(t) && t->CheckHero() && IsProperTarget(t))
    t->m_dwWalkTick = static_cast<std::int64_t>(GetTickCount64()) - m_nWalkSpeed / 2;
}

void TAnimalObject::WalkToTargetXY(bool boRunMon) {
  if (m_btEnvirState == 1 || HaveDebuff(kStopMoveDebuff)) return;
  if (m_nCurrX == m_nTargetX && m_nCurrY == m_nTargetY) return;
  const std::int32_t dx = m_nTargetX - m_nCurrX, dy = m_nTargetY - m_nCurrY;
  std::int32_t dir = DirBySigns(dx, dy);
  if (!WalkTo(static_cast<std::uint8_t>(dir), boRunMon)) {
    // The target cell is adjacent and the step into it failed, so the target becomes the
    // creature's own cell. The next call then ends at the equality check instead of trying the
    // blocked cell again.
    if (std::max(std::abs(dx), std::abs(dy)) == 1) {
      m_nTargetX = m_nCurrX;
      m_nTargetY = m_nCurrY;
    } else {
      // The turning sense is drawn once for the whole search, so the tries sweep round one way
      // rather than swinging back and forth. The first step that succeeds ends it.
      const std::int32_t sense = GameRandom(3) >= 1 ? 1 : -1;
      bool moved = false;
      for (int i = 0; i < 8 && !moved; ++i) {
        dir = DirTurn(dir, sense);
        moved = WalkTo(static_cast<std::uint8_t>(dir), boRunMon);
      }
      // Boxed in on all tries: the target is kept for a later call, and the hero's walk tick is
      // not touched.
      if (!moved) return;
    }
  }
  HeroTargetWalkTick();
}

// Moves two cells in one go along btDir, which the caller chooses; the target cell serves just to
// refuse a run when the creature already stands on it.
bool TAnimalObject::RuntoTargetXY(std::uint8_t btDir, bool /*boFlag*/) {
  bool done = false;
  try {
    if (HaveDebuff(kStopMoveDebuff) || btDir > 7) return false;
    if (m_nCurrX == m_nTargetX && m_nCurrY == m_nTargetY) return false;
    if (!m_PEnvir) return false;
    // The facing changes before the path is checked, so a refused run can still leave the creature
    // turned.
    m_btDirection = btDir;
    std::int32_t sx = 0, sy = 0;
    DirStep(btDir, sx, sy);
    const std::int32_t oldX = m_nCurrX, oldY = m_nCurrY;
    // From (10, 10) with a step of (1, 0) the middle cell is (11, 10) and the end cell (12, 10).
    // Both must be walkable, so a run does not leap over an obstacle.
    const std::int32_t mx = oldX + sx, my = oldY + sy, nx = oldX + 2 * sx, ny = oldY + 2 * sy;
    if (!m_PEnvir->InMap(nx, ny) || !m_PEnvir->CanWalk(mx, my, false, this) || !m_PEnvir->CanWalk(nx, ny, false, this))
      return false;
    // The map's cell lists are moved first and the coordinates follow on success, so a refusal
    // here leaves both at the old cell.
    if (m_PEnvir->MoveToMovingObject(oldX, oldY, this, nx, ny, false, true) <= 0) return false;
    m_nCurrX = nx;
    m_nCurrY = ny;
    if (!Walk(RM_RUN)) {
      // A gate refused the creature: back to its starting cell.
      if (m_PEnvir && m_PEnvir->MoveToMovingObject(nx, ny, this, oldX, oldY, true, false) > 0) {
        m_nCurrX = oldX;
        m_nCurrY = oldY;
        OnPosChange(0, btDir);
      }
      return false;
    }
    const Tick now = GetTickCount64();
    if (m_boTransparent && m_boHideMode) m_wStatusTimeArr[STATE_TRANSPARENT] = 1;
    TStatusTempInfo& hide = m_wStatusTempTimeArr[1];
    // Running ends the timed hiding: its time is set to now and the three mode flags are dropped
    // together.
    if (hide.nTime > 0 && m_boHideModeEX) {
      hide.nTime = static_cast<std::int64_t>(now);
      m_boObMode = false;
      m_boHideModeEX = false;
      m_boHideMode = false;
    }
    // Hit-time compensation after a run, by the walk's rule (every d <= 0).
    const TGameConfig& cfg = combat::Cfg();
    // d is the time since the last hit less the wait before the next one, so it is zero or
    // negative while that wait runs. With now 10000, a hit tick of 9700 and a wait of 900, d is
    // -600, and a CRET_PLAYMON creature gets the tick 10000 - 600 + 100 = 9500.
    const std::int64_t d = static_cast<std::int64_t>(now) - m_dwHitTick - m_nNextHitTime;
    // The job bound also protects the index into the three-element cmp array.
    if (d <= 0 && m_btJob < 3) {
      if (m_nType == CRET_PLAYMON) {
        m_dwHitTick = static_cast<std::int64_t>(now) + d + kPlayMonHitCmpMs;
      } else if (CheckHero() && cfg.boHeroHitCmp) {
        const std::int32_t cmp[3] = {cfg.nWarrCmpInvTime, cfg.nWizaCmpInvTime, cfg.nTaosCmpInvTime};
        m_dwHitTick = static_cast<std::int64_t>(now) + d + cmp[m_btJob];
      }
    }
    // From here on the creature has really moved, so an exception in the follow-up calls must
    // still report true; before this point the handler reports false.
    done = true;
    OnPosChange(2, btDir);
    HeroTargetWalkTick();
    return true;
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TBaseObject::RuntoTargetXY", e);
    return done;
  }
}

void TAnimalObject::Wondering() {
  // Goes on when the draw is exactly 0, which keeps an idle creature still on most ticks.
  if (GameRandom(20) != 0 || HaveDebuff(kStopMoveDebuff)) return;
  if (GameRandom(4) == 1)
    TurnTo(static_cast<std::uint8_t>(GameRandom(8)));
  else if (!m_boStickMode)
    WalkTo(m_btDirection, false);
}

// Chooses a target cell near the master but does not step. The target is first reset to the
// creature's own cell, so each early return leaves it with nowhere to go.
void TAnimalObject::NoTargRun() {
  m_nTargetX = m_nCurrX;
  m_nTargetY = m_nCurrY;
  TBaseObject* master = MasterHere();
  if (!combat::Live(master)) return;
  const Tick now = GetTickCount64();
  if (TickSince(now, m_dwCheckXYTick) <= kNoTargCheckMs) return;
  m_dwCheckXYTick = now;
  if (!InBack5PostionOf(master)) master->GetBack5Position2(m_nTargetX, m_nTargetY);
  std::int32_t fx = master->m_nCurrX, fy = master->m_nCurrY;
  GetBackDirectXY(master->m_btDirection, master->m_nCurrX, master->m_nCurrY, fx, fy);
  // The chosen target equals the remembered old one and the creature already stands on the cell
  // computed behind the master. It is then sent past the master to the front.
  if (m_nTargetX == m_nTargetOldX && m_nTargetY == m_nTargetOldY && m_nCurrX == fx && m_nCurrY == fy) {
    std::int32_t bx = master->m_nCurrX, by = master->m_nCurrY;
    GetheadDirectXY(master->m_btDirection, bx, by, bx, by);
    // The second call starts from the first one's result, moving the point on by another step from
    // the master.
    GetheadDirectXY(master->m_btDirection, bx, by, bx, by);
    if (m_PEnvir && m_PEnvir->CanWalk(bx, by, false, this)) {
      m_nTargetX = bx;
      m_nTargetY = by;
    } else {
      std::uint8_t dir = master->m_btDirection;
      // dir is a local copy, so the master's own direction cannot be changed through this call.
      GetNearPosition(dir, m_nTargetX, m_nTargetY, false);
    }
  }
}

bool TAnimalObject::CondGotoMaster() {
  TBaseObject* master = MasterHere();
  return master && master->m_btSlaveRelax != kPetStayMode && !m_boStickMode;
}

std::int64_t TAnimalObject::GetBBGoMasterTime() { return combat::Cfg().nBBGoMasterTime1; }

void TAnimalObject::SetGotoMasterTick() {
  TBaseObject* master = MasterHere();
  if (!master || GetBBGoMasterTime() <= 0) return;
  const bool far = FarFrom(*this, *master, combat::Cfg().nBBRecallRange);
  // The clock starts when the pet is first found out of range and is not restarted while it stays
  // out; coming back into range clears the flag, so the next departure counts from zero.
  // SpacetoMaster measures its delay from this tick.
  if (!m_CanGotoMaster && far) {
    m_GotoMasterTick = GetTickCount64();
    m_CanGotoMaster = true;
  }
  if (!far) m_CanGotoMaster = false;
}

// Handles a master run by another world thread. True means the case is taken care of, by a request
// sent now or within the last second, not that the jump has happened: either later step may still
// drop it.
bool TAnimalObject::FollowMasterElsewhere(std::int32_t kind, TMasterFollow rule) {
  TBaseObject* master = m_Master;
  if (!MasterElsewhere() || m_boStickMode) return false;
  const Tick now = GetTickCount64();
  if (m_MasterAskTick != 0 && TickSince(now, m_MasterAskTick) < kMasterAskMs) return true;
  m_MasterAskTick = now;
  // Identifiers are carried across threads instead of pointers, since either creature may be gone
  // by the time a step runs; CretFromIdent looks them up again.
  const TObjNodeInfor pet = FStru;
  const TObjNodeInfor masterIdent = master->FStru;
  master->RunOnOwnerThread([pet, masterIdent, kind, rule](TBaseObject* m) {
    if (rule == TMasterFollow::UnlessStaying && m->m_btSlaveRelax == kPetStayMode) return;
    if (rule == TMasterFollow::FollowModes && (m->m_btSlaveRelax < kPetFollowFirst || m->m_btSlaveRelax > kPetFollowLast))
      return;
    // The master's mode, position and map name are read on its own thread and then travel to the
    // pet as copies.
    std::int32_t x = m->m_nCurrX, y = m->m_nCurrY;
    m->GetBack5Position2(x, y);
    const std::string map = m->m_sMapName;
    TBaseObject* p = CretFromIdent(pet);
    if (!ValidCret(p)) return;
    p->RunOnOwnerThread([masterIdent, map, x, y, kind](TBaseObject* q) {
      auto* a = dynamic_cast<TAnimalObject*>(q);
      // The pet may have died or changed masters in the meantime. The null test is needed as well:
      // without it, a pet with no master would match a master whose lookup gives null.
      if (!a || a->m_boDeath || a->m_boGhost || a->m_Master == nullptr || a->m_Master != CretFromIdent(masterIdent))
        return;
      // Clears the request time, so a new separation can be answered without waiting out the
      // second.
      a->m_MasterAskTick = 0;
      a->DelTargetCreat(nullptr);
      a->BeforeJumpToMaster();
      a->SetTargetXY(x, y);
      a->SpaceMove(map, x, y, kind);
      a->m_CanGotoMaster = false;
    });
  });
  return true;
}

bool TAnimalObject::SpacetoMaster() {
  if (FollowMasterElsewhere(kSpaceMoveMonster, TMasterFollow::UnlessStaying)) return true;
  TBaseObject* master = MasterHere();
  if (!combat::Live(master) || !CondGotoMaster()) return false;
  const std::int32_t range = combat::Cfg().nBBRecallRange;
  const std::int64_t t = GetBBGoMasterTime();
  bool due;
  // On another map the jump is due at once. On the same map distance is required, plus the waiting
  // time when one is set: a setting of 5 means 5000 ms since m_GotoMasterTick.
  if (master->m_PEnvir != m_PEnvir)
    due = true;
  else if (t <= 0)
    due = FarFrom(*this, *master, range);
  else
    due = TickSince(GetTickCount64(), m_GotoMasterTick) >= static_cast<Tick>(t) * 1000 && FarFrom(*this, *master, range);
  if (!due) return false;
  // The fight is dropped and the target cell set to the landing place before the jump, so the pet
  // does not head back to its old goal afterwards.
  DelTargetCreat(nullptr);
  std::int32_t x = master->m_nCurrX, y = master->m_nCurrY;
  master->GetBack5Position2(x, y);
  SetTargetXY(x, y);
  SpaceMove(master->m_sMapName, x, y, kSpaceMoveMonster);
  m_CanGotoMaster = false;
  return true;
}

}  // namespace quarn
