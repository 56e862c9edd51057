#pragma once
// The pieces the hero's attack routines share (HeroAttack.cpp,
// HeroWarrior.cpp, HeroWizard.cpp, HeroTaoist.cpp): time and distance
// tests, casting on a creature, the line test, walking toward the target,
// the warrior threat, close quarters, the threat estimate, evasion and the
// idle wait. Only the hero's own units include it.
#include <cstdint>
#include <cstdlib>

#include "foundation/Clock.h"

namespace quarn {

class TBaseObject;
class THeroObject;

// Milliseconds from tick to now (negative when the tick is ahead).
inline std::int64_t HeroAtkSince(Tick now, std::int64_t tick) { return static_cast<std::int64_t>(now) - tick; }
inline std::int64_t HeroAtkSince(Tick now, Tick tick) {
  return static_cast<std::int64_t>(now) - static_cast<std::int64_t>(tick);
}
// A cool-down of that many seconds has passed (a negative one always has).
inline bool HeroAtkCdPassed(Tick now, Tick tick, std::int64_t nSeconds) {
  const std::int64_t ms = nSeconds * 1000;
  return ms < 0 || HeroAtkSince(now, tick) > ms;
}

// Within n: |d| <= n on both axes; closer than n: |d| < n on both axes.
bool HeroAtkWithin(const TBaseObject& a, const TBaseObject& b, std::int32_t n);
bool HeroAtkCloser(const TBaseObject& a, const TBaseObject& b, std::int32_t n);

// The situation of a wizard or Taoist against its target.
struct THeroSight {
  std::int32_t nAbsX = 0, nAbsY = 0;
  bool boWarr = false;  // a warrior player or hero that has learned the thrust
  bool bola = false;    // ... standing two cells away on a line
};
THeroSight HeroMeasure(THeroObject& h, TBaseObject& t);
// Close quarters (the master's evasion switch and the hero's MP).
bool HeroCloseQuarters(THeroObject& h, const THeroSight& s);
// Low threat: the target's blow would barely hurt (wizard: limit 9, the
// hero's defence taken off; Taoist: limit 15). Targets that are players or
// heroes of other jobs are not estimated (false).
bool HeroLowThreat(THeroObject& h, TBaseObject& t, bool boWizard);

// Cast on x: the focus tick when x is the target, the cast, the hit tick.
bool HeroCastOn(THeroObject& h, std::int32_t nMagicId, TBaseObject* x);
// The creatures a spell of reach k would pass on the line to the target
// (-1 when the first cell cannot be taken).
std::int32_t HeroLineTest(THeroObject& h, TBaseObject& t, std::int32_t k);
// On the hero's map the target's cell becomes the walk target, else the
// target is dropped.
void HeroWalkToward(THeroObject& h, TBaseObject& t);
// The target player or hero (server race 0 or 1).
bool HeroTargetIsHuman(const TBaseObject& t);

// Evasion; the jump it asks for when no cell behind could be taken.
enum class THeroEvade { Done, SpellChoice, AttackSpells };
THeroEvade HeroEvade(THeroObject& h, TBaseObject& t, const THeroSight& s, bool boWizard);
// The idle wait: false (its result for the routine).
bool HeroIdleWait(THeroObject& h, TBaseObject& t);

// Spends one amulet unit as the amulet mode says: the worn slot named by the
// check, one use of the bag amulet that passed the check, or nothing.
void HeroSpendAmulet(THeroObject& h, std::int32_t nSlot);

}  // namespace quarn
