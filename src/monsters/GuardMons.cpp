// The guards' step and blow.
#include "monsters/GuardMons.h"

#include "config/ConfigStore.h"
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/FamilyKit.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureConsts.h"

namespace quarn {

using namespace monfam;

namespace {

// A creature in stone mode cannot be attacked (the castle keeps its walls
// so outside a war, an open gate is so): a guard neither picks nor keeps it.
bool GuardCannotStrike(const TBaseObject& c) { return c.m_boStoneMode; }

}  // namespace

TSuperGuard::TSuperGuard(std::int32_t nRace) : TNormNpc(nRace) {
  m_wRaceServer = static_cast<std::uint16_t>(nRace);
  m_nViewRange = 7;
  m_boAttackPet = true;
  m_nType = CRET_GUARD;
}

TPetSuperGuard::TPetSuperGuard(std::int32_t nRace) : TSuperGuard(nRace) {
  m_nViewRange = 7;
  m_boAttackPet = false;
}

void TSuperGuard::ScanView() {
  const bool slaves = combat::Cfg().boGuardCanAttackSlave;
  TViewActors& v = m_VisibleActors;
  for (int i = v.Count() - 1; i >= 0; i = std::min(i, v.Count()) - 1) {
    TBaseObject* c = v.GetV(i);
    const bool hasMaster = c && ValidCret(c) && ValidCret(c->m_Master);
    if (!c || !ValidCret(c) || c->m_PEnvir != m_PEnvir || c->m_wRaceServer == RC_PICKUPMON ||
        (c->m_dwActionType & 2u) != 0 || (hasMaster && !slaves)) {
      const std::string key = v.GetK(i);
      v.Remove(key);
      continue;
    }
    if (c->m_boDeath || c->m_boGhost || Reach(*this, *c) >= kReach || GuardCannotStrike(*c)) continue;
    const bool qualifies = (c->m_wRaceServer == RC_PLAYOBJECT && c->Abil().PKLevel() >= 2) || c->m_wRaceServer >= 80;
    if (!qualifies) continue;
    if (m_boAttackPet || !hasMaster || c->Getm_TargetCret() == this) {
      SetTargetCreat(c);
      return;
    }
  }
}

void TSuperGuard::Run() {
  if (m_Master && ValidCret(m_Master)) m_Master = nullptr;
  if (TBaseObject* t = Getm_TargetCret()) {
    if (t->m_boDeath || t->m_boGhost || t->m_PEnvir != m_PEnvir || Reach(*this, *t) >= kReach ||
        GuardCannotStrike(*t))
      DelTargetCreat(nullptr);
  }
  // With no player in view a guard picks no new target: it ends the fight
  // it is in and rests.
  if (HitDue(*this, NowMs()) && SeesPlayerCharacter()) ScanView();
  if (Getm_TargetCret()) AttackTarget();
  TAnimalObject::Run();
}

bool TSuperGuard::AttackTarget() {
  TBaseObject* t = Getm_TargetCret();
  if (!t) return false;
  if (t->m_btCarType != 0 || t->m_PEnvir != m_PEnvir) {
    DelTargetCreat(nullptr);
    return false;
  }
  const std::int64_t now = NowMs();
  if (HitDue(*this, now)) {
    m_dwHitTick = now;
    m_dwTargetFocusTick = now;
    const std::int32_t ox = m_nCurrX, oy = m_nCurrY;
    const std::uint8_t odir = m_btDirection;
    std::int32_t bx = 0, by = 0;
    t->GetBackPosition(bx, by);
    // The blow comes from behind the target; the map's cells never see it.
    m_nCurrX = bx;
    m_nCurrY = by;
    m_btDirection = static_cast<std::uint8_t>(GetNextDirection(bx, by, t->m_nCurrX, t->m_nCurrY));
    SendHitMsg(0, "");
    std::int32_t mode = 0;
    _Attack(mode, t, 0);
    t->SetLastHiter(this);
    t->m_ExpHitter = nullptr;
    m_nCurrX = ox;
    m_nCurrY = oy;
    m_btDirection = odir;
    TurnTo(odir);
    BreakHolySeizeMode();
  }
  return true;
}

}  // namespace quarn
