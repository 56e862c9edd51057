#pragma once
// The player's change modes (m_wStatusArrValue3; mode k is entry k - 1)
// and the script's power rate: the ability values modes 3 to 8 add, the
// run step that ends expired modes and counts the power rate down, and
// the tick at which the next mode ends.
#include <cstdint>

#include "foundation/Clock.h"

namespace quarn {

class TBaseObject;
class TPlayObject;

// A mode's end time that means "never".
inline constexpr std::int32_t kChangeModeForever = 2147483647;
// Highest mode id the scripts set.
inline constexpr int kChangeModeLast = 24;

// The start of the modes that the scripts' CHANGEMODEEX and the Lua
// host's changemode set alike, the mode's end already in its record:
// 1 super man, 2 observer (the creature disappears), 3..8, 23 and 24 the
// value, 9 the hit and spell lock and 10 the NPC lock (their end until, a
// buff for secs), 12, 13, 18, 20 and 21 the rate and parameter, 14 no
// paralysis. False for any other mode: each caller starts those its way.
bool StartSharedChangeMode(TBaseObject& o, int id, std::int64_t secs, std::int32_t until, std::int32_t value,
                           std::int32_t param);

// Modes 3..8 while they run: 3 maximum HP, 4 maximum MP, 5..7 the DC, MC
// and SC upper bounds, 8 attack speed (called by the recalculation).
void AddChangeModeAbil(TBaseObject& o);
// Ends mode id (1..24) now: its time 0 and the flag it set undone. False
// when it was not running.
bool EndChangeMode(TBaseObject& o, int id);
// Ends every mode whose time has passed (nowUnix); true when one ended.
bool EndExpiredChangeModes(TBaseObject& o, std::int64_t nowUnix);
// The power rate's countdown: whole seconds since the last count; at 0 the
// rate goes back to 100 and the player is told.
void RunPowerRate(TPlayObject& p, Tick now);
// The tick at which the next timed mode ends (UINT64 max: none).
Tick ChangeModeDue(const TBaseObject& o, Tick now);
// The run step (registered with the player's movement rows).
void RegisterPlayModeSteps();

}  // namespace quarn
