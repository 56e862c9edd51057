// The player's blows: the hit request with the server's interval, the
// attack in a direction with the pending blows of the warrior skills, and
// the marking of player killers (SetPKFlag, PK points).
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/mining/PileStoneMgr.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

// Hit modes of the client's blow requests.
constexpr std::int32_t kHitPower = 3, kHitLong = 4, kHitWide = 5, kHitFire = 7;
// Buff action bit that forbids attacking.
constexpr std::uint64_t kCbNoAttack = 4;
// The map event that a blow raises.
constexpr std::int32_t kHitMapEvent = 3;
// The weapon shape of a pick.
constexpr std::uint32_t kPickShape = 7;

// A blow with a pick at a cell that cannot be walked into digs (the mine
// decides by its map flags whether anything comes of it). True when the
// blow dug at the rock of a mine (a map with one of the mine flags).
bool DigWithPick(TPlayObject& p) {
  TPileStoneMgr* mines = PileStoneMgr();
  const TItemMagange* items = ItemManager();
  IBagOwner* owner = p.Bagt().Owner();
  if (!mines || !items || !owner || !p.m_PEnvir || p.CheckHero()) return false;
  const TItem* weapon = items->GetItem(p.Bodyt().GetWeaponIndex());
  if (!weapon || weapon->Shape != kPickShape) return false;
  std::int32_t x = 0, y = 0;
  if (!p.GetFrontPosition(x, y) || p.m_PEnvir->CanWalk(x, y, false)) return false;
  mines->PileStones(*owner, p.Bagt(), x, y);
  const TMapFlag& f = p.m_PEnvir->Flag;
  return f.boMINE || f.boMINE2 || f.boMINE3;
}

// The wear argument of the weapon: a blow's damage, at most what one
// argument holds.
std::int32_t WearDamage(std::int64_t nDamage) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(nDamage, 0, INT32_MAX));
}

}  // namespace

std::int64_t TPlayObject::HitInterval() const { return ApplySpeedRate(kSpeedHit, m_nNextHitTime); }

TBaseObject* TPlayObject::ViewTarget(const std::string& sTargetId) {
  // Only a creature this player sees on its own map can be named.
  if (sTargetId.empty()) return nullptr;
  TBaseObject* t = nullptr;
  if (!m_VisibleActors.TryGetValue(sTargetId, t)) return nullptr;
  if (!combat::Live(t) || t->m_boGhost || t->m_PEnvir != m_PEnvir) return nullptr;
  return t;
}

bool TPlayObject::ClientHitXY(std::int32_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nDir,
                              const std::string& sTargetId, std::int32_t& dwDelayTime) {
  dwDelayTime = 0;
  if (m_boDeath || m_boGhost || m_boStallFlag || m_PEnvir == nullptr || Abil().GetHP() <= 0) return false;
  if (nDir < 0 || nDir > 7 || nX != m_nCurrX || nY != m_nCurrY) {
    OutDebugLogF("[Player] %s: blow %d from (%d,%d) dir %d refused, standing at (%d,%d)", m_sCharName.c_str(), wIdent,
                 nX, nY, nDir, m_nCurrX.Get(), m_nCurrY.Get());
    return false;
  }
  TBaseObject* target = nullptr;
  if (!sTargetId.empty()) {
    target = ViewTarget(sTargetId);
    if (target == nullptr) {
      OutDebugLogF("[Player] %s: blow at an unknown target dropped", m_sCharName.c_str());
      return false;
    }
  }
  const Tick now = GetTickCount64();
  if (m_boHitTicked && static_cast<std::int64_t>(TickSince(now, static_cast<Tick>(m_dwHitTick))) < HitInterval()) {
    m_LastMoveRefusal = TMoveRefusal::TooEarly;
    return false;
  }
  if (m_Buff && (m_Buff->m_nDisAction & kCbNoAttack) != 0) return false;
  m_dwHitTick = static_cast<std::int64_t>(now);
  m_boHitTicked = true;
  AttackDir(target, HitModeOf(wIdent), static_cast<std::uint8_t>(nDir));
  // The map event of hitting, as a step raises walking's.
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boMapEvent && MapSideTables().MapEventOn(kHitMapEvent)) CheckMapEvent(kHitMapEvent);
  return true;
}

std::int32_t TPlayObject::HitModeOf(std::int32_t wIdent) {
  switch (wIdent) {
    case 3015: return 1;  // CM_HEAVYHIT
    case 3016: return 2;  // CM_BIGHIT
    case 3018: return kHitPower;  // CM_POWERHIT
    case 3019: return kHitLong;   // CM_LONGHIT
    case 3024: return kHitWide;   // CM_WIDEHIT
    case 3025: return kHitFire;   // CM_FIREHIT
    default: return 0;
  }
}

bool TPlayObject::AttackDir(TBaseObject* target, std::int32_t wHitMode, std::uint8_t nDir) {
  if (HaveDebuff(1)) return false;
  m_btDirection = nDir;
  // A refinement the weapon brought back from the smith is settled by the
  // first blow struck with it.
  Bodyt().CheckWeaponUpgrade();
  TBaseObject* t = combat::Live(target) ? target : nullptr;
  if (t == nullptr && m_PEnvir != nullptr) {
    std::int32_t x = 0, y = 0;
    if (GetFrontPosition(x, y)) {
      TCellCreature* c = m_PEnvir->GetMovingObject(x, y, true);
      if (c != nullptr && ValidCret(static_cast<TBaseObject*>(c))) t = static_cast<TBaseObject*>(c);
    }
  }
  // A pending blow goes with the blow of its own mode and is used up by it
  // (the long and the wide blow stay while their skills are switched on).
  std::int32_t mode = wHitMode;
  if (mode == kHitPower && !m_boPowerHit) mode = 0;
  if (mode == kHitFire && !m_boFireHitSkill) mode = 0;
  if (mode == kHitLong && !m_boUseThrusting) mode = 0;
  if (mode == kHitWide && !m_boUseHalfMoon) mode = 0;
  if (mode == kHitPower) m_boPowerHit = false;
  if (mode == kHitFire) m_boFireHitSkill = false;
  bool landed = false;
  if (t != nullptr) {
    landed = _Attack(mode, t, 0);
    if (landed) {
      SetTargetCreat(t);
      if (t->IsPlayerCharacter()) t->SetPKFlag(this);
    }
  }
  // The player's own weapon wears by the blow's damage; a pick wears only
  // by digging, where the blow's damage is the attack it rolls at the rock.
  const bool wears = IsPlayerCharacter();
  if (landed && wears) Bodyt().DoDamageWeapon(WearDamage(m_nLastHitDamage), false);
  SendAttackMsg(RM_HIT, m_btDirection, m_nCurrX, m_nCurrY, 0, 0, mode);
  if (DigWithPick(*this) && wears) {
    const MyAbil& a = Abil();
    Bodyt().DoDamageWeapon(WearDamage(GetAttackPower(a.GetDc1(), a.GetDc2() - a.GetDc1(), 1.0, 0)), true);
  }
  FireWarriorMagic(t);
  return landed;
}

bool TPlayObject::PKFlagExempt(TBaseObject* other) {
  if (!combat::Live(other) || other == this || other->m_wRaceServer != 0 || !other->IsPlayerCharacter()) return true;
  if (Abil().PKLevel() > 1 || other->Abil().PKLevel() > 1) return true;
  if (m_PEnvir != nullptr) {
    const TMapFlag& f = m_PEnvir->Flag;
    if (f.boFightZone || f.boFight3Zone || f.boSAFE) return true;
  }
  if (InSafeZone()) return true;
  if (other->m_boPKFlag) return true;
  if (m_Master == other) return true;
  if (GetGuildRelation(this, other) == 2) return true;  // at war
  return false;
}

void TPlayObject::SetPKFlag(TBaseObject* other) {
  if (PKFlagExempt(other)) return;
  other->m_boPKFlag = true;
  other->m_dwPKTick = GetTickCount64();
  other->RefShowName();
}

// The name-colour level: 3 while flagged as aggressor, else the PK level
// capped at 2.
std::int32_t TPlayObject::PKLevelEx() const {
  constexpr std::int32_t kPkFlagged = 3, kPkLevelCap = 2;
  if (m_boPKFlag) return kPkFlagged;
  return uAbil ? std::min(kPkLevelCap, uAbil->PKLevel()) : 0;
}

void TPlayObject::DecPKPoint(std::int32_t nPoint) {
  MyAbil& a = Abil();
  const std::int32_t before = a.PKLevel();
  a.m_nPkPoint = a.m_nPkPoint > nPoint ? a.m_nPkPoint - nPoint : 0;
  // The name colour changes with the level, not with every point.
  if (a.PKLevel() != before) RefShowName();
}

void TPlayObject::IncPKPoint(std::int32_t nPoint) {
  MyAbil& a = Abil();
  const std::int32_t before = a.PKLevel();
  const std::int64_t v = static_cast<std::int64_t>(a.m_nPkPoint) + nPoint;
  a.m_nPkPoint = v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
  if (a.PKLevel() != before) RefShowName();
}

}  // namespace quarn
