// Walk tests: may a creature step onto a cell, may a line be crossed.
#include <cmath>

#include "world/maps/Envir.h"
#include "world/maps/WalkRules.h"

namespace quarn {

namespace {

using namespace walk;

// Pass lets the walker ignore the occupant and Block refuses the cell at once. Test hands the
// decision to IsBlocking, so it refuses the cell just when the occupant really blocks.
enum class Verdict { Pass, Test, Block };

// CanWalkEx (flagMode false: `self` is btSelfThrough) and CanWalkWithFlag
// (flagMode true: `self` is nThroughFlag) share one table of rules.
Verdict ThroughRules(const TMapSettings& s, const TMapFlag& f, const TOSObject* e, const TCellCreature* o,
                     std::int32_t self, bool flagMode, LazyNow& now) {
  // The war area rule comes first because it overrides every rule below, including the map flags
  // that forbid running through players or monsters.
  if (InWarArea(s, o)) return Verdict::Pass;
  // The same number means different things in the two modes. Without flagMode, self 1 sets just
  // ownRunHuman, 2 sets playerBit and otherBit, and 3 sets all three. With flagMode the bits are
  // tested one by one: 1 gives ownRunHuman and playerBit, 2 gives otherBit, and 4 is read further
  // down for pets.
  const bool ownRunHuman = flagMode ? (self & 1) != 0 : (self == 1 || self == 3);
  const bool playerBit = flagMode ? (self & 1) != 0 : (self == 2 || self == 3);
  const bool otherBit = flagMode ? (self & 2) != 0 : (self == 2 || self == 3);
  if (IsPlayerRace(o)) {
    if (o->InSafeZone() && (s.boDisRunSafeZoneStall || s.boDisRunSafeZoneOffline || s.boSafeZoneRunAll))
      return Verdict::Pass;
    // The map's boNORUNHUMAN cancels this line alone. With self 1 outside flagMode such a map
    // leads to Test unless the next line passes; with bit 1 in flagMode, playerBit still passes
    // there.
    if ((s.boRunHuman || f.boRUNHUMAN || ownRunHuman) && !f.boNORUNHUMAN) return Verdict::Pass;
    if (ThroughFlag(o) || playerBit || RecentlyPlaced(s, e, now)) return Verdict::Pass;
    return Verdict::Test;
  }
  if (IsNpcRace(o)) {
    if (o->InSafeZone()) {
      // Inside a safe zone this setting is looked at before boRunNpc, so it wins when both are on.
      if (s.boDisRunSafeZoneNpc) return Verdict::Test;
      return (s.boSafeZoneRunAll || s.boRunNpc) ? Verdict::Pass : Verdict::Test;
    }
    return s.boRunNpc ? Verdict::Pass : Verdict::Test;
  }
  // In flagMode a pet is settled here, and this is the one place that yields Block. In the other
  // mode a pet that boHumRunCort does not let through goes on to the guard and general rules
  // below.
  if (o->IsPlayerPet()) {
    if (flagMode) return (ThroughFlag(o) || (self & 4) != 0) ? Verdict::Pass : Verdict::Block;
    if (s.boHumRunCort) return Verdict::Pass;
  }
  // Guards return before the ThroughFlag and otherBit tests, so neither of those lets a walker
  // through a guard.
  if (IsGuardRace(o)) return s.boRunGuard ? Verdict::Pass : Verdict::Test;
  if (ThroughFlag(o) || otherBit || RecentlyPlaced(s, e, now)) return Verdict::Pass;
  if ((s.boRunMon || f.boRUNMON) && !f.boNORUNMON) return Verdict::Pass;
  if (o->InSafeZone() && s.boSafeZoneRunAll && s.boDisRunSafeZoneNpc) return Verdict::Pass;
  return Verdict::Test;
}

// Round half to even, as the line walks expect.
std::int32_t RoundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

}  // namespace

bool TEnvirnoment::CanWalk(std::int32_t nX, std::int32_t nY, bool boFlag, TCellCreature* avCert) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->FlagCanMove()) return false;
  // With boFlag the occupants do not count and the terrain alone decides. A cell without an object
  // list has nobody to test.
  if (boFlag || !c->ObjList) return true;
  const TMapSettings& s = MapSettings();
  const bool certValid = Valid(avCert);
  const bool certPet = certValid && avCert->IsPlayerPet();
  const bool certPlayer = certValid && IsPlayerRace(avCert);
  for (TOSObject* e : *c->ObjList) {
    if (!e || e->btType != OS_MOVINGOBJECT) continue;
    TCellCreature* o = e->Creature();
    if (!Valid(o)) continue;
    // These two skips depend on who is walking: a pet may pass monsters or players, and a player
    // may pass pets, each under its own setting. Whoever is not skipped must get past IsBlocking.
    if (certPet && ((o->CheckMon() && s.boCortRunMon) || (o->CheckPlayer() && s.boCortRunHum))) continue;
    if (certPlayer && o->IsPlayerPet() && s.boHumRunCort) continue;
    if (IsBlocking(s, o)) return false;
  }
  return true;
}

// Both public variants end here, and flagMode tells ThroughRules how to read self. One refusing
// occupant is enough to close the cell, whatever the others allow.
bool TEnvirnoment::CanWalkThrough(std::int32_t nX, std::int32_t nY, bool boFlag, std::int32_t self,
                                  bool flagMode) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->FlagCanMove()) return false;
  if (boFlag || !c->ObjList) return true;
  const TMapSettings& s = MapSettings();
  LazyNow now;
  for (TOSObject* e : *c->ObjList) {
    if (!e || e->btType != OS_MOVINGOBJECT) continue;
    TCellCreature* o = e->Creature();
    if (!Valid(o)) continue;
    switch (ThroughRules(s, Flag, e, o, self, flagMode, now)) {
      case Verdict::Pass: continue;
      case Verdict::Block: return false;
      case Verdict::Test:
        // An occupant that does not block falls out of the switch, and the loop goes on to the
        // next one.
        if (IsBlocking(s, o)) return false;
    }
  }
  return true;
}

bool TEnvirnoment::CanWalkEx(std::int32_t nX, std::int32_t nY, bool boFlag, std::uint8_t btSelfThrough) {
  return CanWalkThrough(nX, nY, boFlag, btSelfThrough, false);
}

bool TEnvirnoment::CanWalkWithFlag(std::int32_t nX, std::int32_t nY, bool boFlag, std::int32_t nThroughFlag) {
  return CanWalkThrough(nX, nY, boFlag, nThroughFlag, true);
}

bool TEnvirnoment::CanWalkOfItem(std::int32_t nX, std::int32_t nY, bool boFlag, bool boItem) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  // A missing or unwalkable cell also gives true, so the result speaks about the objects on the
  // cell and says nothing of its terrain. Use CanWalk for that.
  if (!c || !c->FlagCanMove() || !c->ObjList) return true;
  for (TOSObject* e : *c->ObjList) {
    if (!e) continue;
    if (e->btType == OS_MOVINGOBJECT && !boFlag) {
      TCellCreature* o = e->Creature();
      if (Valid(o) && !o->m_boGhost && o->bo2B9 && !o->m_boDeath && !o->m_RealboFixedHideMode && !o->m_boObMode)
        return false;
    }
    if (e->btType == OS_ITEMOBJECT && !boItem) return false;
  }
  return true;
}

// Looks for a damaging event and nothing else; a cell that is missing or has no object list counts
// as free of one.
bool TEnvirnoment::CanSafeWalk(std::int32_t nX, std::int32_t nY) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->ObjList) return true;
  for (TOSObject* e : *c->ObjList)
    if (e && e->btType == OS_EVENTOBJECT && e->Event()->m_nDamage > 0) return false;
  return true;
}

// Tests ten evenly spaced points, the last being the target, for terrain alone because boFlag is
// true. From (0,0) to (5,0) the step is 0.5, and the points round to x = 0, 1, 2, 2, 2, 3, 4, 4,
// 4, 5, so on a short line the start cell can be tested too.
bool TEnvirnoment::CanFly(std::int32_t nSX, std::int32_t nSY, std::int32_t nDX, std::int32_t nDY) {
  const double dx = (nDX - nSX) / 10.0, dy = (nDY - nSY) / 10.0;
  for (int k = 1; k <= 10; ++k)
    if (!CanWalk(RoundEven(nSX + k * dx), RoundEven(nSY + k * dy), true, nullptr)) return false;
  return true;
}

bool TEnvirnoment::CanMove(std::int32_t nSX, std::int32_t nSY, std::int32_t nDX, std::int32_t nDY,
                           bool bUnThroughBarrier, bool bUnThroughNPC, bool bUnThroughGuard, bool bUnThroughPlay) {
  const std::int32_t ax = std::abs(nDX - nSX), ay = std::abs(nDY - nSY);
  if (ax == 0 && ay == 0) return true;
  // The walk takes three steps per cell along the longer axis and scales the other axis to match.
  // From (0,0) to (3,1) count is 9, sx 1/3 and sy 1/9, which visits (1,0), (2,1) and (3,1).
  std::int32_t count;
  double sx, sy;
  if (ax < ay) {
    count = 3 * ay;
    sy = nDY > nSY ? 1.0 / 3 : -1.0 / 3;
    sx = nDX == nSX ? 0.0 : double(nDX - nSX) / count;
  } else {
    count = 3 * ax;
    sx = nDX > nSX ? 1.0 / 3 : -1.0 / 3;
    sy = nDY == nSY ? 0.0 : double(nDY - nSY) / count;
  }
  // Steps that still round to the start are skipped, so the cell the line begins on never stops
  // it.
  std::int32_t i = 1;
  while (i <= count && RoundEven(i * sx) == 0 && RoundEven(i * sy) == 0) ++i;
  const bool anyObj = bUnThroughNPC || bUnThroughGuard || bUnThroughPlay;
  std::int32_t lastX = nSX, lastY = nSY;
  for (; i <= count; ++i) {
    const std::int32_t ox = RoundEven(i * sx), oy = RoundEven(i * sy);
    if (std::abs(ox) > ax || std::abs(oy) > ay) return true;
    const std::int32_t cx = nSX + ox, cy = nSY + oy;
    // With three steps per cell, neighbouring steps often round to the same cell, which needs
    // testing once.
    if (cx == lastX && cy == lastY) continue;
    lastX = cx;
    lastY = cy;
    TMapCellinfo* c = GetMapCellInfo(cx, cy);
    // Leaving the map ends the line even when none of the four options is set.
    if (!c) return false;
    if (bUnThroughBarrier && !c->FlagCanMove()) return false;
    if (anyObj && c->ObjList) {
      for (TOSObject* e : *c->ObjList) {
        if (!e || e->btType != OS_MOVINGOBJECT) continue;
        TCellCreature* o = e->Creature();
        if (!Valid(o)) continue;
        if ((bUnThroughNPC && o->m_nType == OBJ_NPC) || (bUnThroughGuard && o->m_nType == OBJ_GUARD) ||
            (bUnThroughPlay && o->m_nType == OBJ_GAMEPLAY))
          return false;
      }
    }
  }
  return true;
}

}  // namespace quarn
