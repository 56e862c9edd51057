#pragma once
// Terms shared by the walk tests and the move of a creature (map-internal).
#include "world/maps/CellObject.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapSettings.h"

namespace quarn::walk {

// A creature that stops others unless a passing rule lets them through.
inline bool IsBlocking(const TMapSettings& s, const TCellCreature* o) {
  return Valid(o) && !o->m_boGhost && o->bo2B9 && !o->m_boDeath && !o->m_RealboFixedHideMode &&
         (!o->m_boObMode || s.bSkill121NoThrough);
}

// The tick of one walk test, read only when a rule needs it.
class LazyNow {
 public:
  Tick Get() {
    if (!m_read) {
      m_now = GetTickCount64();
      m_read = true;
    }
    return m_now;
  }

 private:
  Tick m_now = 0;
  bool m_read = false;
};

inline bool RecentlyPlaced(const TMapSettings& s, const TOSObject* e, LazyNow& now) {
  return s.nMonCrashTick >= 0 && TickSince(now.Get(), e->dwAddTime) <= Tick(s.nMonCrashTick);
}

inline bool InWarArea(const TMapSettings& s, const TCellCreature* o) {
  return s.boWarDisHumRun && o->InCastleWarArea();
}

inline bool ThroughFlag(const TCellCreature* o) { return (o->m_btThrough & 1) != 0; }
inline bool IsPlayerRace(const TCellCreature* o) { return o->m_wRaceServer == RC_PLAYOBJECT; }
inline bool IsNpcRace(const TCellCreature* o) { return o->m_wRaceServer == RC_NPC; }
inline bool IsGuardRace(const TCellCreature* o) {
  return o->m_wRaceServer == RC_GUARD || o->m_wRaceServer == RC_ARCHERGUARD;
}

}  // namespace quarn::walk
