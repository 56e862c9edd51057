/*
 * Evaluates a section's conditions and runs its actions through one shared, stateless object.
 * Codes from kLuaCodeBase up go to the Lua bridge, the two move codes to MovData, and the rest to
 * NotPresent.
 */
#include "script/npc/BuiltinCommands.h"

#include <string>

#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "script/ScriptWords.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptHandOff.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace {

// Condition code 0: the line the compiler puts before "#ACT" of a section
// without "#IF"; it holds.
constexpr std::int32_t kEmptyCondition = 0;

class TBuiltinCommands final : public INpcCommands {
 public:
  // boLabel picks the rule: true needs one condition to hold, false needs all. For results true,
  // false that gives true and false respectively. boNot is applied first, so a negated condition
  // of a missing kind holds.
  bool CheckConditions(TNpcRun& run, const std::vector<TQuestConditionInfo>& list, bool boLabel) override {
    if (list.empty()) return true;
    for (const TQuestConditionInfo& c : list) {
      bool r = CheckOne(run, c);
      if (c.boNot) r = !r;
      if (boLabel && r) return true;
      if (!boLabel && !r) return false;
    }
    return !boLabel;
  }

  bool RunActions(TNpcRun& run, std::vector<TQuestActionInfo>& list) override {
    for (TQuestActionInfo& a : list) {
      const Tick t0 = GetTickCount64();
      if (a.nCMDCode >= kLuaCodeBase)
        SyncProcByPlayer(run.npc, run.player, a, &RunLuaOfLuaNPC);
      else if (a.nCMDCode == kCmdMov || a.nCMDCode == kCmdMovEx)
        MovData(run.npc, run.player, a);
      else
        NotPresent("action dispatcher", "action code " + std::to_string(a.nCMDCode));
      // Time is booked under the action's code, missing kinds included.
      CalcCallActionProcess(a.nCMDCode, GetTickCount64() - t0);
    }
    return true;
  }

 private:
  static bool CheckOne(TNpcRun& run, const TQuestConditionInfo& c) {
    if (c.nCMDCode == kEmptyCondition) return true;
    if (c.nCMDCode >= kLuaCodeBase) return CheckLuaOfLuaNPC(run.npc, run.player, c);
    NotPresent("condition evaluator", "condition code " + std::to_string(c.nCMDCode));
    return false;
  }
};

}  // namespace

INpcCommands& BuiltinNpcCommands() {
  static TBuiltinCommands commands;
  return commands;
}

}  // namespace quarn
