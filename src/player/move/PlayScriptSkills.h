#pragma once
// The player parts of the scripts' skill, health and state actions: the
// run steps that send the script effects of skills, end a forced attack
// mode, award automatic experience and tell a learner of a changed skill
// cool-down, and the tick at which those steps want a run.
#include <cstddef>
#include <cstdint>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;

// Skill cool-down changes made by scripts reach the learners through a
// change generation: the change notes (generation, skill id) in a short
// log, and each player's run compares the generation it has seen with the
// current one; a learner of a changed skill then sends its client
// SM_SkillLevelUpCdtime with the definition's current cool-down, on the
// player's own thread. A player that fell further behind than the log
// reaches tells every learnt skill.
inline constexpr std::size_t kSkillCdChangeLogLength = 64;

// Notes a changed cool-down of the skill (any thread, O(1)).
void NoteSkillCdChange(std::uint16_t nSkillId);
// The current change generation (1 before any change).
std::uint64_t SkillCdGeneration();
// The run step: tells the client of the changes not seen yet; the number
// of notices sent (tests, benchmarks).
int RunSkillCdChanges(TPlayObject& p);

// Automatic experience stops below this interval between awards (an
// interval of 0 would award on every pass).
inline constexpr std::int64_t kAutoGetExpMinIntervalMs = 1;

// The award step's result for tests: the experience given, 0 for none.
std::int64_t RunAutoGetExp(TPlayObject& p, Tick now);
// Ends a forced attack mode whose time has come (true when it ended).
bool RunForcedAttackModeEnd(TPlayObject& p, Tick now);
// The earliest tick the steps above want a run at (UINT64 max: none; now
// when the script effects wait to be sent or a synced player has a
// cool-down change to tell).
Tick ScriptSkillsDue(const TPlayObject& p, Tick now);
// The steps (player start-up).
void RegisterPlayScriptSkillSteps();

}  // namespace quarn
