#pragma once
// The condition evaluator (QuestCheckCondition) and the action dispatcher
// (QuestActionProcess) of text scripts, and the tables that route each
// command code to its test or its handler.
//
// Every code the loader knows has its place in the tables: an action is
// run directly, handed to the target player's thread or to a map's world
// thread, carried out by the dispatcher itself, or accepted without effect;
// a condition belongs to the family of its test. Handlers of the families
// built later join by the Register calls below; until then a code whose
// entry is empty logs once "<word> not present" with its owner (a
// condition is then false, an action does nothing).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItemExtData.h"
#include "script/npc/ScriptHandOff.h"

namespace quarn {

class INpcCommands;
class IScriptPlayer;
class IWorldPlayer;
class TBaseObject;
class TNormNpc;

enum class TActionGroup : std::uint8_t { None, Direct, Player, World, Inline, Loop, NoEffect };
enum class TCondFamily : std::uint8_t {
  None,
  Inline,
  ListsTexts,
  WorldMaps,
  Items,
  PlayerState,
  Guilds,
  Outside,
  NoTest
};
TActionGroup ActionGroupOf(std::int32_t code);
TCondFamily ConditionFamilyOf(std::int32_t code);
// Codes in a group or family (the tables' own check).
int ActionGroupSize(TActionGroup g);
int ConditionFamilySize(TCondFamily f);

// The state of one action list run that the lines share.
struct TNpcActionRun {
  std::array<std::int32_t, 4> nRegister{};  // PARAM1..PARAM4
  std::array<std::string, 4> sRegister{};
  bool boResult = true;  // what the run returns
  bool boStop = false;   // leave the list after this line
  // Where the items this run makes come from: SETTHROWITEMLY fills it,
  // GIVE and THROWITEM stamp it on their items while its Time is not 0.
  TItemSrcRec origin;
};

// What a handler gets: the NPC, the label's player, the line's target
// (the placeholder player when none), its monster target ("M." only) and
// the run.
struct TNpcActionCtx {
  TNormNpc& npc;
  IScriptPlayer* player1;
  IScriptPlayer* target;
  TBaseObject* monster;
  TNpcActionRun& run;
  // The texts of the parameters whose tags were substituted, as written.
  const std::array<std::string, kQuestCalcParamCount>* written = nullptr;
};
// Parameter n (1..10) as written in the script (before substitution).
inline const std::string& WrittenParam(const TNpcActionCtx& ctx, const TQuestActionInfo& info, int n) {
  if (ctx.written && n >= 1 && n <= kQuestCalcParamCount && (info.iNeedCalc & (1u << (n - 1))))
    return (*ctx.written)[static_cast<std::size_t>(n - 1)];
  return info.Param(n);
}
using TNpcActionFn = void (*)(TNpcActionCtx& ctx, TQuestActionInfo& info);
// A test: the target player (the placeholder when none), the monster
// target ("M." only) and the line; false fails the line.
using TNpcConditionFn = bool (*)(TNormNpc& npc, IScriptPlayer* player, TBaseObject* monster,
                                 const TQuestConditionInfo& info);

// A handler in the plain form, run as its code's group says (on the spot,
// on the player's thread, on the named map's world thread).
void RegisterNpcAction(std::int32_t code, TNpcProc proc);
// A handler that needs the run (registers, monster target ...); always run
// on the spot.
void RegisterNpcActionEx(std::int32_t code, TNpcActionFn fn);
void RegisterNpcCondition(std::int32_t code, TNpcConditionFn fn);

// The world as the target selector and the runs see it.
struct TNpcCommandWorld {
  // The online player of that name, or nullptr.
  std::function<IWorldPlayer*(const std::string&)> PlayerByName;
  // The placeholder player (g_NonePlayObject), or nullptr.
  std::function<IWorldPlayer*()> NonePlayer;
};
void SetNpcCommandWorld(TNpcCommandWorld world);

// The evaluator and dispatcher.
INpcCommands& ScriptNpcCommands();
// Installs them as the runner's commands and registers the commands they
// carry out themselves (start-up; safe to call again).
void InstallNpcCommands();

// A run that passes this many ms is reported (and again each time as long).
inline constexpr std::int64_t kActionOverrunMs = 2000;
// Loop rounds allowed in one action list run.
inline constexpr std::int32_t kMaxLoopRounds = 10000;
// Progress markers of the world thread while conditions / actions run.
inline constexpr std::int32_t kConditionMarker = 100000000;
inline constexpr std::int32_t kActionMarker = 200000000;

}  // namespace quarn
