#pragma once
// The tick of one pass in progress on this thread.
//
// A pass that strikes many creatures at one moment (a monster's area
// attack) reads the clock once and holds that tick for its length; the
// bookkeeping it reaches (the last hitter's tick, the fight and damage
// ticks, the delivery time of delayed messages) takes PassNow() instead of
// reading the clock once more for every creature. Outside a held pass
// PassNow() is the clock itself. Only those records take the held tick:
// GetTickCount64() stays the running clock for everything else (scripts
// run from the pass see time go on).
#include "foundation/Clock.h"

namespace quarn {

// The held tick of this thread's pass, else GetTickCount64().
Tick PassNow();

// Holds now as this thread's pass tick for the scope's life (scopes nest:
// the outer tick comes back at the end of the inner one).
class TPassTickScope {
 public:
  explicit TPassTickScope(Tick now);
  ~TPassTickScope();
  TPassTickScope(const TPassTickScope&) = delete;
  TPassTickScope& operator=(const TPassTickScope&) = delete;

 private:
  Tick m_outer;
  bool m_outerHeld;
};

}  // namespace quarn
