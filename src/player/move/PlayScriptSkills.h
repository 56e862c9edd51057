#pragma once
// The player parts of the scripts' skill, health and state actions: the
// run steps that send the script effects of skills, end a forced attack
// mode and award automatic experience, the row that tells a learner of a
// changed skill cool-down, and the tick at which those steps want a run.
#include <cstdint>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;

// Queued to every online player when a script changed a skill's cool-down
// (wParam the skill id, nParam1 the new cool-down in ms): a player that
// learnt the skill sends its client SM_SkillLevelUpCdtime. Runs on the
// player's own thread, so the learnt list is read there only.
inline constexpr std::int32_t RM_SKILLCDCHANGED = 30090;

// Automatic experience stops below this interval between awards (an
// interval of 0 would award on every pass).
inline constexpr std::int64_t kAutoGetExpMinIntervalMs = 1;

// The award step's result for tests: the experience given, 0 for none.
std::int64_t RunAutoGetExp(TPlayObject& p, Tick now);
// Ends a forced attack mode whose time has come (true when it ended).
bool RunForcedAttackModeEnd(TPlayObject& p, Tick now);
// The earliest tick the steps above want a run at (UINT64 max: none; now
// when the script effects wait to be sent).
Tick ScriptSkillsDue(const TPlayObject& p, Tick now);
// The steps and the row (player start-up).
void RegisterPlayScriptSkillSteps();

}  // namespace quarn
