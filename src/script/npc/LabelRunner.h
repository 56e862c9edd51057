#pragma once
// The label runner: GotoLable and its entry points (Click, UserSelect,
// JmpToLable), the page sent to the player, the depth and jump guards, the
// slow-run report and the per-thread trail of jumps.
//
// A label runs on the calling thread, which is the thread that owns the NPC
// (its map's world thread, or the world thread of a system NPC). The NPC's
// compiled scripts are read without a lock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;

// Settings the runner reads (the game settings, or a test's values).
struct TNpcRunEnv {
  bool boCombineQFQM = false;       // manager and robot labels run on the function NPC
  bool boQuarnOutErrorLog = true;   // Lua errors also go to the main log
  std::int32_t nScriptGotoCountLimit = 1500;
};
TNpcRunEnv NpcRunEnv();
// Tests: these values (nullptr: the settings again); must outlive its use.
void SetNpcRunEnvOverride(const TNpcRunEnv* env);

// Runs of one thread nested more deeply than this are refused (logged).
inline constexpr int kMaxThreadRunDepth = 400;
// Depths of one NPC's runs that are reported: a script-log line, the
// launcher alarm.
inline constexpr int kLoopWarnDepth = 50;
inline constexpr int kLoopAlarmDepth = 300;
// A text label run slower than this is logged.
inline constexpr Tick kSlowRunMs = 20;

// One label run: what its nested routines read (the NPC, the player, the
// label) and the page gathered so far.
struct TNpcRun {
  TNormNpc& npc;
  IScriptPlayer* player;  // may be nullptr or no longer valid
  const std::string& sLabel;
  std::string page;
};

// The condition evaluator and the action dispatcher (NpcCommands.h); tests
// may put their own in place.
class INpcCommands {
 public:
  virtual ~INpcCommands() = default;
  // QuestCheckCondition: boLabel true: one line suffices, else all must hold.
  virtual bool CheckConditions(TNpcRun& run, const std::vector<TQuestConditionInfo>& list, bool boLabel) = 0;
  // QuestActionProcess: false stops the label's later procedures.
  virtual bool RunActions(TNpcRun& run, std::vector<TQuestActionInfo>& list) = 0;
};
void SetNpcCommands(INpcCommands* commands);  // nullptr: the script evaluator and dispatcher
INpcCommands& NpcCommands();

// Replaces one "<$...>" tag of a page (GetVariableText of the NPC); until
// the text variables are installed the tags stay as written (logged once).
using TNpcVariableText = std::function<void(TNormNpc& npc, IScriptPlayer* player, std::string& text,
                                            const std::string& sTag)>;
void SetNpcVariableText(TNpcVariableText fn);
// The same hook telling whether it changed the text (the text variables').
using TNpcVariableTextEx = std::function<bool(TNormNpc& npc, IScriptPlayer* player, std::string& text,
                                              const std::string& sTag)>;
void SetNpcVariableTextEx(TNpcVariableTextEx fn);
// GetLineVariableText: the text with its tags replaced for the player
// through that hook; the text as written without one.
std::string NpcLineVariableText(TNormNpc& npc, IScriptPlayer* player, const std::string& sText);

// GotoLable: runs the label for the player. boExtJmp: only records marked
// for external jumps run (a Lua NPC runs nothing). Always false, except the
// result of a redirected run.
bool GotoLable(TNormNpc& npc, IScriptPlayer* player, const std::string& sLabel, bool boExtJmp = false);
// GotoLable's list mode (the Lua host's single text commands): the
// conditions' result, or the actions run (false).
bool GotoLableCheck(TNormNpc& npc, IScriptPlayer* player, const std::vector<TQuestConditionInfo>& list);
void GotoLableRun(TNormNpc& npc, IScriptPlayer* player, std::vector<TQuestActionInfo>& list);

// A player clicked the NPC: the page bookkeeping, "@main", the click event.
void Click(TNormNpc& npc, IScriptPlayer* player);
// The base selection: the jump count back to 0 and the page bookkeeping
// (the label runs in the overrides, see RunUserSelect).
void UserSelect(TNormNpc& npc, IScriptPlayer* player, const std::string& sData);
// The selection as the NPC classes run it: the bookkeeping, then the label
// (the text before a carriage return).
void RunUserSelect(TNormNpc& npc, IScriptPlayer* player, const std::string& sData);
// The jump of "GOTO": false when the player has used up its jumps.
bool JmpToLable(TNormNpc& npc, IScriptPlayer* player, const std::string& sLabel);

// The jump trail of the calling thread.
void recordGotoCall(const std::string& sLabel);
std::string recordcsstr();

// Diagnostic counters (codes 1 to 10000; others ignored).
void CalcCallActionProcess(std::int32_t avcode, std::uint64_t avtick);
void CalcGetVariableText(std::int32_t avcode, std::uint64_t avtick);
// Count and tick sum of a code (tests and the operator's view).
void CalcCounters(bool boVariable, std::int32_t avcode, std::uint64_t& count, std::uint64_t& ticks);
// Sets every counter back to zero.
void ClearCalcCounters();
// The game master's "printcalc" and "clearcalc" words: the counters to the
// data log, and their reset.
void InstallCalcCommands();

// Label runs now in progress on the calling thread.
int ThreadRunDepth();

}  // namespace quarn
