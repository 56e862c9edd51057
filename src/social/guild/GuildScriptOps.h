#pragma once
// Guild and castle changes asked by NPC script actions: the script layer
// reads the line and picks the player; these carry out the change on the
// real guild manager and castle (the start-up hands them to the script
// actions' links).
#include <cstdint>
#include <string>

namespace quarn {

class TGUild;
class TPlayObject;
class TUserCastle;

// Founds a guild with the founder as its rank-1 member; the founder's
// guild fields, shown name and guild window follow. False: refused.
bool ScriptFoundGuild(const std::string& sGuildName, TPlayObject& founder);
// Enrols the player at rank 4 (when the guild accepts) and refreshes the
// player's shown name and guild window either way. False: no such guild.
bool ScriptAddGuildMember(const std::string& sGuildName, TPlayObject& member);

// A character renamed in the game database: the account's pending
// applications to every guild are cleared and its member entry (when it
// has a guild) takes the new name and the player's job.
void ScriptRenameGuildMember(TPlayObject& p, const std::string& sNewName);

enum class TScriptGuildValue : std::uint8_t { MemberMax, Level, Exp, MaxExp };
// One of the four values changed by '+', '-' or '=' (other operators: no
// change), clamped at 0; the member limit never below the member count,
// the level at most 255. Then saved / recalculated as each value asks.
void ScriptChangeGuildValue(TGUild& g, TScriptGuildValue which, char cOp, std::int64_t nValue);

// Rename codes of "@ChangeGuildNameFail"; kScriptRenameDone on success,
// kScriptRenameSame when nothing was to do.
inline constexpr std::int32_t kScriptRenameDone = -1;
inline constexpr std::int32_t kScriptRenameSame = -2;
inline constexpr std::int32_t kScriptRenameEmpty = 0;
inline constexpr std::int32_t kScriptRenameNoGuild = 1;
inline constexpr std::int32_t kScriptRenameBadName = 2;
inline constexpr std::int32_t kScriptRenameTaken = 3;
// Renames the guild object, refreshes the online members' names and has
// the game database rename its rows.
std::int32_t ScriptRenameGuild(const std::string& sOldName, const std::string& sNewName);
// Whether a text may name a guild here: none of ! # $ % & * @ ^, no
// prohibited word, and the manager's own name check.
bool ScriptGuildNameAllowed(const std::string& sName);

// The server-wide guild war when it is due (true), else false.
bool ScriptServerGuildWar();
// Switches a guild's part in the server-wide war; false: no such guild.
bool ScriptEnableGuildWar(const std::string& sGuildName, bool boOn, std::string& sGuildNameOut);
// The player's guild contribution: '+', '-', and '=' or any other
// operator setting the value; below 0 stores 0.
void ScriptGuildPoint(TPlayObject& p, char cOp, std::int32_t nValue);

// ---- castle (g_Castle, or nullptr when there is none) ----
void ScriptAddToCastleWarList(TUserCastle* c, const std::string& sGuildName, std::int32_t nDays, bool boNow);
// Empty name: the castle leaves its owner; otherwise the guild of that
// name (an unknown one: nothing) takes it.
void ScriptChangeCastleMaster(TUserCastle* c, const std::string& sGuildName);
void ScriptForcedWallEnd(TUserCastle* c);
enum class TScriptQdr : std::uint8_t { NoCastle, Running, NotRunning, Done };
// Orders the siege for the guild ("*" every guild): NoCastle, Running
// (already open) or Done.
TScriptQdr ScriptOpenQdr(TUserCastle* c, const std::string& sGuildName);
// Ends a running siege: NoCastle, NotRunning or Done.
TScriptQdr ScriptCloseQdr(TUserCastle* c);

}  // namespace quarn
