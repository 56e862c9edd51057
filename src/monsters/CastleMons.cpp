// Castle gates, walls, archers and the town archer.
#include "monsters/CastleMons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/FamilyKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/creature/CreaturePrefetch.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/ViewActors.h"
#include "world/maps/CretScanRec.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace monfam;

namespace {

constexpr std::uint8_t kOpenDirection = 7;
constexpr std::int32_t kGateNoHpState = 3;
// One above the worst state of a standing wall, and still below kWallShownBelow, so the fallen
// look is shown too.
constexpr std::int32_t kWallNoHpState = 4;
constexpr std::int32_t kWallShownBelow = 5;
// Starting distance of a search; a candidate must be nearer than this to be taken.
constexpr std::int32_t kArcherNoBest = 9999;
// How far ahead of its scan an archer asks for the next creatures' lines.
constexpr int kScanAhead = 8;
constexpr std::int32_t kArrowBaseMs = 600;
constexpr std::int32_t kArrowPerCellMs = 50;
// Races below the monsters that castle units never shoot (NPCs, guards).
constexpr std::int32_t kUnshotRaceLow = 10;
constexpr std::int32_t kUnshotRaceHigh = 49;

// 3 - Round(3 x HP / MaxHP), halves to the even neighbour; noHp without a
// maximum HP.
std::int32_t StateOf(const TBaseObject& u, std::int32_t noHp) {
  const std::int64_t maxHp = u.uAbil->GetMaxHP();
  if (maxHp <= 0) return noHp;
  // With a maximum of 100, HP 100 gives state 0, HP 50 rounds 1.5 to 2 and gives 1, and HP 10
  // rounds 0.3 to 0 and gives 3.
  const double r = std::nearbyint(3.0 * static_cast<double>(u.uAbil->GetHP()) / static_cast<double>(maxHp));
  return 3 - static_cast<std::int32_t>(r);
}

// The hints for entry k of a view: the noted record of a creature (all
// that a scan of a live creature reads), else the creature's cell fields.
void PrefetchScanEntry(const TViewActors& v, int k) {
  if (const TCretScanRec* rec = v.RecAt(k))
    __builtin_prefetch(rec);
  else
    PrefetchCretCell(v.GetV(k));
}

// A creature without a guild does not belong; master must not be null.
bool GuildOfCastle(ICreatureGuild* master, const ICreatureGuild* g) {
  return g && (g == master || master->IsAllyGuild(g));
}

}  // namespace

// ---- TGuardUnit ------------------------------------------------------------------

TGuardUnit::TGuardUnit(std::int32_t nRace) : TAnimalObject(nRace) {}

// The mark is set on the attacker, not on this unit, so other castle units that look at him also
// see a reason to shoot for as long as it is fresh.
void TGuardUnit::Struck(TBaseObject* hitter) {
  TAnimalObject::Struck(hitter);
  if (m_Castle && hitter && ValidCret(hitter)) {
    hitter->bo2B0 = true;
    hitter->m_dw2B4Tick = static_cast<Tick>(NowMs());
  }
}

bool TGuardUnit::IsProperTarget(TBaseObject* t) { return t && ValidCret(t) && ProperLiveTarget(t); }

// Needs a valid creature. In a castle, being the last hitter or carrying a fresh strike mark
// speaks for shooting, the owner guild's friends are then let off, and the refusals at the end
// overrule everything. Archers call this directly in their scan, having tested the creature
// already.
bool TGuardUnit::ProperLiveTarget(TBaseObject* t) {
  bool r = t == m_LastHiter;
  if (m_Castle) {
    if (t->bo2B0) {
      // An old mark is cleared by whichever unit looks at it next; no timer does it.
      if (NowMs() - static_cast<std::int64_t>(t->m_dw2B4Tick) < kCastleStrikeMarkMs)
        r = true;
      else
        t->bo2B0 = false;
      // A marked unit of a castle loses the mark and is let off, even as the last hitter.
      if (t->m_Castle) {
        t->bo2B0 = false;
        r = false;
      }
    }
    ICreatureCastle* castles = CreatureCastle();
    if (ICreatureGuild* g = castles ? castles->MasterGuild(m_Castle) : nullptr) {
      // An owner on another world thread is not read (its guild is its own).
      TBaseObject* master = HereOrNull(t->m_Master);
      if (!master) {
        // Guild friends are spared even with a fresh mark, except by the unit they hit last. An
        // ally who struck one archer is thus shot at by that archer and not by its neighbours.
        if (GuildOfCastle(g, t->m_MyGuild) && m_LastHiter != t) r = false;
      } else if (GuildOfCastle(g, master->m_MyGuild) && m_LastHiter != master && m_LastHiter != t) {
        r = false;
      }
    }
    if (t->m_boAdminMode || t->m_boStoneMode || t == this || t->m_Castle == m_Castle ||
        (t->m_wRaceServer >= kUnshotRaceLow && t->m_wRaceServer <= kUnshotRaceHigh))
      return false;
    return r;
  }
  // Outside a castle the answer has no side effects: the refusals first,
  // then the cheap reasons, the target's own target last.
  if (t->m_boAdminMode || t->m_boStoneMode || t == this || m_boHolySeize) return false;
  // Players count from PK level 2; failing that, a creature qualifies by having an archer guard as
  // its own target.
  if (r || (t->m_wRaceServer == RC_PLAYOBJECT && t->uAbil->PKLevel() >= 2)) return true;
  TBaseObject* tt = t->Getm_TargetCret();  // a live creature or nullptr
  return tt && tt->m_wRaceServer == RC_ARCHERGUARD;
}

// Must give the same answer as ProperLiveTarget: a change to the rules outside a castle belongs in
// both.
bool TGuardUnit::ProperTargetByRecord(TBaseObject* t, const TCretScanRec& rec) {
  // A castle unit's answer reads and clears the creature's strike mark.
  if (m_Castle) return ProperLiveTarget(t);
  // ProperLiveTarget's answer outside a castle, from the record; the
  // creature is read only when it has a target.
  if (rec.Has(TCretScanRec::kAdminMode) || rec.Has(TCretScanRec::kStoneMode) || t == this || m_boHolySeize)
    return false;
  // The whole-number division turns points into a level, so the test starts at exactly twice
  // kPkPointsPerLevel.
  if (t == m_LastHiter || (rec.wRace == RC_PLAYOBJECT && rec.nPkPoint / kPkPointsPerLevel >= 2)) return true;
  if (!rec.Has(TCretScanRec::kHasTarget)) return false;
  TBaseObject* tt = t->Getm_TargetCret();
  return tt && tt->m_wRaceServer == RC_ARCHERGUARD;
}

// ---- TCastleDoor -----------------------------------------------------------------

TCastleDoor::TCastleDoor(std::int32_t nRace) : TGuardUnit(nRace) {
  m_boAnimal = false;
  m_boStickMode = true;
  m_boOpened = false;
  Abil().m_btAntiPoison = 200;
  m_nType = CRET_MON;
  boOpenChange = false;
}

std::string TCastleDoor::GetShowName(bool) { return {}; }

std::int32_t TCastleDoor::DamageState() const { return StateOf(*this, kGateNoHpState); }

// Only 1 blocks the cells; 0 (opened) and 2 (destroyed) free them. Besides its own cell a gate
// covers three more, chosen by race: race 110 at (10, 10) also takes (9, 10), (10, 9) and (11, 9).
void TCastleDoor::SetMapXYFlag(std::int32_t n) {
  if (!m_PEnvir) return;
  const bool free = n != 1;
  const std::int32_t x = m_nCurrX, y = m_nCurrY;
  m_PEnvir->SetMapXYFlag(x, y, free);
  switch (m_wRaceServer) {
    case 110:
      m_PEnvir->SetMapXYFlag(x - 1, y, free);
      m_PEnvir->SetMapXYFlag(x, y - 1, free);
      m_PEnvir->SetMapXYFlag(x + 1, y - 1, free);
      break;
    case 311:
      m_PEnvir->SetMapXYFlag(x + 1, y, free);
      m_PEnvir->SetMapXYFlag(x + 1, y - 1, free);
      m_PEnvir->SetMapXYFlag(x, y - 1, free);
      break;
    case 312:
      m_PEnvir->SetMapXYFlag(x + 1, y, free);
      m_PEnvir->SetMapXYFlag(x, y - 1, free);
      m_PEnvir->SetMapXYFlag(x - 1, y - 1, free);
      break;
    default: break;
  }
}

// Direction 7 lies outside the damage looks 0 to 2 and stands for the open gate. Stone mode makes
// guard units refuse it as a target while it is open.
void TCastleDoor::Open() {
  if (m_boDeath) return;
  m_btDirection = kOpenDirection;
  Msg().SendRefMsg(RM_DIGUP, kOpenDirection, m_nCurrX, m_nCurrY, 0, "");
  m_boOpened = true;
  m_boStoneMode = true;
  SetMapXYFlag(0);
  bo2B9 = false;
}

void TCastleDoor::Close() {
  if (m_boDeath) return;
  std::int32_t s = DamageState();
  // Only 0 to 2 serve as directions of a closed gate, so state 3 is sent as 0.
  if (s >= kGateNoHpState) s = 0;
  m_btDirection = static_cast<std::uint8_t>(s);
  Msg().SendRefMsg(RM_DIGDOWN, s, m_nCurrX, m_nCurrY, 0, "");
  m_boOpened = false;
  m_boStoneMode = false;
  SetMapXYFlag(1);
  bo2B9 = true;
}

// Renews the look alone; m_boOpened and the map cells stay as they are.
void TCastleDoor::RefStatus() {
  std::int32_t s = DamageState();
  if (s >= kGateNoHpState) s = 0;
  m_btDirection = static_cast<std::uint8_t>(s);
  Msg().SendRefMsg(RM_ALIVE, s, m_nCurrX, m_nCurrY, 0, "");
}

void TCastleDoor::Die() {
  TAnimalObject::Die();
  // The cells are freed so that a destroyed gate no longer bars the way.
  SetMapXYFlag(2);
}

// Calls the TBaseObject version by name and so passes over an override in the classes between.
void TCastleDoor::Initialize() { TBaseObject::Initialize(); }

void TCastleDoor::Run() {
  // A dead castle gate has its death time renewed on each tick, so its age stays near zero and a
  // delay counted from death does not come due.
  if (m_boDeath && m_Castle)
    m_dwDeathTick = NowMs();
  else
    m_nHealthTick = 0;
  // An open gate is left out because its direction 7 differs from any damage state and would be
  // turned away at once.
  if (!m_boOpened) {
    const std::int32_t s = DamageState();
    if (s != m_btDirection && s < kGateNoHpState) TurnTo(static_cast<std::uint8_t>(s));
  }
  // boOpenChange is a request carried out once on the gate's own tick; boState true asks for
  // closed, false for open. A gate already in that position is left alone.
  if (boOpenChange) {
    boOpenChange = false;
    if (boState) {
      if (m_boOpened) Close();
    } else if (!m_boOpened) {
      Open();
    }
  }
  TAnimalObject::Run();
}

// ---- TWallStructure ----------------------------------------------------------------

TWallStructure::TWallStructure(std::int32_t nRace) : TGuardUnit(nRace) {
  m_boAnimal = false;
  m_boStickMode = true;
  boSetMapFlaged = false;
  Abil().m_btAntiPoison = 200;
  m_nType = CRET_MON;
}

std::string TWallStructure::GetShowName(bool) { return {}; }

std::int32_t TWallStructure::DamageState() const {
  // Zero HP gets a state of its own: a wall with 1 of 100 HP is still at 3, a fallen one at 4.
  if (uAbil->GetHP() <= 0) return kWallNoHpState;
  return StateOf(*this, kWallNoHpState);
}

void TWallStructure::Initialize() {
  m_btDirection = 0;
  TBaseObject::Initialize();
}

void TWallStructure::Run() {
  if (m_boDeath) {
    m_dwDeathTick = NowMs();
    // boSetMapFlaged remembers that the wall blocks its cell, so the map is written only on a
    // change. A wall that is alive again finds it false and blocks the cell anew.
    if (boSetMapFlaged) {
      if (m_PEnvir) m_PEnvir->SetMapXYFlag(m_nCurrX, m_nCurrY, true);
      boSetMapFlaged = false;
    }
  } else {
    m_nHealthTick = 0;
    if (!boSetMapFlaged) {
      if (m_PEnvir) m_PEnvir->SetMapXYFlag(m_nCurrX, m_nCurrY, false);
      boSetMapFlaged = true;
    }
  }
  const std::int32_t s = DamageState();
  // Runs for fallen walls as well, so state 4 is announced; storing the state as direction limits
  // this to one message per change.
  if (s != m_btDirection && s < kWallShownBelow) {
    m_btDirection = static_cast<std::uint8_t>(s);
    Msg().SendRefMsg(RM_DIGUP, s, m_nCurrX, m_nCurrY, 0, "");
  }
  TAnimalObject::Run();
}

void TWallStructure::RefStatus() {
  std::int32_t s = DamageState();
  if (s >= kWallShownBelow) s = 0;
  m_btDirection = static_cast<std::uint8_t>(s);
  Msg().SendRefMsg(RM_ALIVE, s, m_nCurrX, m_nCurrY, 0, "");
}

void TWallStructure::Die() { TAnimalObject::Die(); }

// ---- TArcherGuard ------------------------------------------------------------------------

TArcherGuard::TArcherGuard(std::int32_t nRace) : TGuardUnit(nRace) {
  m_nViewRange = 12;
  m_boWantRefMsg = true;
  // Without a castle the archer follows the second half of ProperLiveTarget, until m_Castle is
  // set.
  m_Castle = nullptr;
  m_nType = CRET_MON;
}

// Set after the base constructor, so it replaces nRace; 20 lies in the range that castle units do
// not shoot.
TArcherPolice::TArcherPolice(std::int32_t nRace) : TArcherGuard(nRace) { m_wRaceServer = 20; }

void TArcherGuard::Run() {
  if (Idle(*this)) {
    TAnimalObject::Run();
    return;
  }
  const std::int64_t now = NowMs();
  // The walk speed paces the search for a target, while shots have their own timer below, so a
  // target is kept between searches.
  if (now - m_dwWalkTick >= m_nWalkSpeed) {
    m_dwWalkTick = now;
    TBaseObject* best = nullptr;
    std::int32_t bestD = kArcherNoBest;
    TViewActors& v = m_VisibleActors;
    for (int k = v.Count() - 1; k >= 0 && k >= v.Count() - kScanAhead; --k) PrefetchScanEntry(v, k);
    // Going backwards lets entries be removed on the way, and the clamp covers a view that shrank
    // by more than one.
    for (int i = v.Count() - 1; i >= 0; i = std::min(i, v.Count()) - 1) {
      // Cache hints a few entries ahead: the loads of several overlap.
      if (i - kScanAhead >= 0) PrefetchScanEntry(v, i - kScanAhead);
      TBaseObject* c = v.Values()[i];
      const TCretScanRec* rec = v.RecAt(i);
      // The record is used only if it mirrors this very creature; otherwise the slower path below
      // tests the creature itself.
      if (rec != nullptr && rec->Mirrors(c)) {
        // A live creature: its record answers all but the rare last
        // question, and the creature itself is not read.
        if (rec->Has(TCretScanRec::kGhost)) {
          const std::string key = v.GetK(i);
          v.Remove(key);
          continue;
        }
        if (rec->Has(TCretScanRec::kDeath)) continue;
        // Distance is the sum of both axes, so 3 across and 4 down make 7. On a tie the entry met
        // first, the one further back in the view, stays.
        const std::int32_t d = std::abs(rec->nX - m_nCurrX) + std::abs(rec->nY - m_nCurrY);
        if (d < bestD && ProperTargetByRecord(c, *rec)) {
          best = c;
          bestD = d;
        }
        continue;
      }
      if (!c || !ValidCret(c) || c->m_boGhost) {
        const std::string key = v.GetK(i);
        v.Remove(key);
        continue;
      }
      // Alive: the next scans read its record.
      v.NoteRecAt(i, c->ScanRec());
      // The dead stay in the view and are only passed over; ghosts and invalid entries are
      // removed.
      if (c->m_boDeath) continue;
      const std::int32_t d = std::abs(c->m_nCurrX - m_nCurrX) + std::abs(c->m_nCurrY - m_nCurrY);
      // Only a strictly nearer candidate can win, so the farther ones are
      // not asked; c has just passed the validity test of IsProperTarget.
      if (d < bestD && ProperLiveTarget(c)) {
        best = c;
        bestD = d;
      }
    }
    if (best)
      SetTargetCreat(best);
    else
      DelTargetCreat(nullptr);
  }
  TBaseObject* t = Getm_TargetCret();
  // Tested again because most ticks run no search and the target may have gone since the last one.
  if (t && ValidCret(t)) {
    if (now - m_dwHitTick >= m_nNextHitTime) {
      m_dwHitTick = now;
      sub_4A6B30(t);
    }
  } else if (m_nDirection >= 0 && m_nDirection != m_btDirection) {
    TurnTo(static_cast<std::uint8_t>(m_nDirection));
  }
  TAnimalObject::Run();
}

// The damage is applied at once and only the struck notice is delayed by the arrow's flight. A
// shot without damage skips the target but still sends the hit message.
void TArcherGuard::sub_4A6B30(TBaseObject* t) {
  m_btDirection = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
  const std::int64_t power = PowerRoll(*this);
  std::int64_t dmg = 0;
  if (power > 0) {
    std::int64_t kind = 0, parried = 0;
    dmg = t->GetHitStruckDamage(this, power, kind, parried, 0);
  }
  if (dmg > 0) {
    t->SetLastHiter(this);
    // Cleared after SetLastHiter and before the damage, so a kill by this shot finds no experience
    // hitter.
    t->m_ExpHitter = nullptr;
    dmg = AddPoserFrmMon(dmg, t);
    t->StruckDamage(dmg, this, true, 0);
    // At a reach of 4 cells the delay is 600 + 50 x 4 = 800 ms.
    SendStruckNotice(*t, *this, dmg, static_cast<std::uint32_t>(kArrowBaseMs + kArrowPerCellMs * Reach(*this, *t)));
  }
  SendHitMsg(0, "");
}

}  // namespace quarn
