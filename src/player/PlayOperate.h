#pragma once
// The player's message dispatch (TPlayObject::Operate) as a table from
// ident to handler, and the points where later parts of the player plug
// their steps into its life (log-on, run, log-out).
//
// Registering: a part of the player registers its idents and steps while
// the start-up installs it, before the world threads run
// (RegisterPlayOperate(CM_WALK, "CM_WALK", &MyHandler)). A later
// registration of an ident replaces the earlier one, so a part replaces the
// logging placeholder its ident had. Lookups never take a lock: every
// registration publishes a new table and keeps the old ones alive.
//
// Dispatch: every message first goes through the pre-hook (the trade's
// ResetDealingAction), then to its row; each row runs inside its own
// exception guard. An ident without a row goes to TAnimalObject::Operate.
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

class TPlayObject;
struct TProcessMessage;

// A row's handler; the result is what Operate returns.
using TPlayOperateFn = bool (*)(TPlayObject& player, TProcessMessage& msg);

struct TPlayOperateEntry {
  TPlayOperateFn fn = nullptr;
  const char* sName = "";
  // Set on placeholder rows: the subsystem that will handle the ident; the
  // row logs once that it is not present.
  const char* sSubsystem = nullptr;
};

void RegisterPlayOperate(std::int32_t wIdent, const char* sName, TPlayOperateFn fn);
void RegisterPlayOperatePlaceholder(std::int32_t wIdent, const char* sName, const char* sSubsystem);
// The row of an ident, or nullptr.
const TPlayOperateEntry* FindPlayOperate(std::int32_t wIdent);

// Runs before every message's row (ResetDealingAction of the trade).
using TPlayOperatePreHook = void (*)(TPlayObject& player, std::int32_t wIdent);
void SetPlayOperatePreHook(TPlayOperatePreHook fn);
TPlayOperatePreHook PlayOperatePreHook();

// Steps other parts add to the player's life. Each runs in its own guard,
// in registration order.
enum class TPlayStepKind {
  Logon,     // the entry sequence, after the player core's sends, before "@Login"
  Run,       // the periodic steps of the player's run, before the creature's run
             // (a step with timing of its own adds its due tick to
             // TPlayObject::NextRunDue, or the pass may leave the player out)
  LogonOut,  // UserLogonOut, when the player leaves the game
};
using TPlayStepFn = void (*)(TPlayObject& player);
void RegisterPlayStep(TPlayStepKind kind, const char* sName, TPlayStepFn fn);
void RunPlaySteps(TPlayStepKind kind, TPlayObject& player);

// The log-on steps run in this order, whatever order their owners register
// in: the player's own intervals and counts first, the marriage's state
// (InitSpd at initialisation), then the log-on's checks and sends as the
// game runs them (the denied names, the master, the looks, the divorce's
// online check with the marriage, the map gates), the group, the guild and
// the friend lists, and last the query for new mail. A step registered with
// RegisterPlayStep runs after these, in registration order.
enum class TLogonStep {
  Speeds,       // movement and combat intervals (player core)
  UseCounts,    // CalcSpeed and amulet counts (item use)
  Marriage,     // InitSpd, CheckOnline
  DenyLogon,    // CheckDenyLogon
  Master,       // CheckMaster
  Feature,      // RefreshSelfFeature
  GateStates,   // GetAllGateStates
  Group,        // OnlineCheckGroup
  Guild,        // SetMemberLastLoginTime, MasterOnLine
  Lists,        // LoadFriend, LoadBlack, LoadRevenge
  NewMail,      // QueryNewMail
};
void RegisterLogonStep(TLogonStep at, const char* sName, TPlayStepFn fn);
// The names of a kind's steps in the order they run (tests, the console).
std::vector<std::string> PlayStepNames(TPlayStepKind kind);

// The log-on's black-list check (true: the character or account may not
// enter); the back-office subsystem installs it.
using TPlayLoginBlackCheck = bool (*)(const TPlayObject& player);
void SetPlayLoginBlackCheck(TPlayLoginBlackCheck fn);
TPlayLoginBlackCheck PlayLoginBlackCheck();

}  // namespace quarn
