#pragma once
// The "@" command dispatch: a typed (or script) command word with its
// parameters is offered to the user commands of UserCmd.txt, then compared
// with the command table's words in a fixed order; the first entry whose
// word matches decides. Simple commands are carried out here (switches,
// date, guild alliance, reloads); the others run the handler registered
// for the entry's table field. A matched entry without a handler logs once
// and ends.
//
// Level: every command runs at the level it is handed (the speaker's own
// for typed lines, 10 for script lines); the player's m_btPermission is
// never written for a run, so a handler that changes the speaker's level
// keeps its effect.
//
// Threads: Run is called on the speaker's world thread. The handler
// registry and the user command list have locks of their own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/GameCommand.h"

namespace quarn {

class IWorldPlayer;
class IChatWorld;
class TPlayObject;
class TLockedStringList;
class IDataLoader;

// One command call as a handler sees it.
struct TCmdCall {
  IWorldPlayer* Player = nullptr;  // the speaker
  TPlayObject* Play = nullptr;     // the same as a player object (nullptr: none)
  const TGameCmd* Cmd = nullptr;   // the entry, as of this line
  const std::vector<std::string>* Params = nullptr;  // p1 to p10 (as given)
  std::uint8_t nLevel = 0;         // the level the line runs at
  IChatWorld* World = nullptr;

  // Parameter n (1 to 10); empty when not given.
  const std::string& P(int n) const;
  // A red hint or another system line to the speaker.
  void Say(const std::string& sMsg, int color) const;
};

using TCmdHandler = std::function<void(const TCmdCall&)>;

// Registers (or replaces; an empty function removes) the handler of the
// entry `field`. Other command families register theirs at start-up.
void RegisterCommandHandler(TGameCmd TGameCommand::*field, TCmdHandler handler);
// True when the entry has a handler.
bool HasCommandHandler(TGameCmd TGameCommand::*field);

// Texts and tests every handler shares.
inline constexpr const char* kCmdNoPermission = "权限不够...";
inline constexpr const char* kCmdOffline = "%s 现在不在线，或在其它服务器上！！！";
// True when the call's level reaches the entry's nPerMissionMin; else,
// with boTips, the red refusal.
bool CheckPermission(const TCmdCall& call, const TGameCmd& entry, bool boTips);
// "命令格式: @" + word + " " + help, a red hint.
void CmdUsage(const TCmdCall& call, const std::string& sHelp);
// The offline message for a name, a red hint.
void CmdOffline(const TCmdCall& call, const std::string& sName);
// A first parameter that asks for the usage (empty, or starting with "?").
inline bool CmdAsksUsage(const std::string& p) { return p.empty() || p[0] == '?'; }
// The whole text as a decimal integer; `d` when it is not one.
std::int32_t CmdInt(std::string_view p, std::int32_t d);

// The three forms of TRAINING and TRAININGSKILL: name p1, skill p2, level
// int(p3, 0) when p2 is given and is not a number of 0 or more; else no
// name (the speaker), skill p1, level p2 (0 when not given).
struct TTrainingForm {
  std::string sName;  // empty: the speaker
  std::string sSkill;
  std::int32_t nLevel = 0;
};
TTrainingForm TrainingForm(const std::string& p1, const std::string& p2, const std::string& p3);

// The guild side of the alliance commands; empty hooks: the player is no
// guild master and nothing happens.
struct TChatGuildHooks {
  std::function<bool(TPlayObject&)> IsGuildMaster;
  // Switches m_boEnableAuthAlly of the player's guild; the new state.
  std::function<bool(TPlayObject&)> SwitchAuthAlly;
  std::function<void(TPlayObject&)> ClientGuildAlly;
  std::function<void(TPlayObject&, const std::string&)> ClientGuildBreakAlly;
};
void SetChatGuildHooks(TChatGuildHooks hooks);

// Where the dispatcher finds the lists and loaders of the running server.
struct TCommandLinks {
  std::function<TLockedStringList*()> UserCmds;  // the user command list
  std::function<IDataLoader*()> Loader;          // the data loader
};

class TCommandDispatcher {
 public:
  TCommandDispatcher(IChatWorld& world, TCommandLinks links);

  // The runner installed with TChatManage::SetCommandRunner.
  void Run(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
           std::uint8_t nLevel);
  // True when the word is a user command: "@UserCmd<n>" queued to the
  // player itself as RM_THR_CALLFUN.
  bool ProcessUserCmd(IWorldPlayer* player, const std::string& sWord);

 private:
  IChatWorld& m_world;
  TCommandLinks m_links;
};

// The position (1 to 116) of the dispatch row the word runs with the given
// table, 0 for none (tests and the benchmark).
int DispatchRowOf(const TGameCommand& cmds, std::string_view sWord);

// Registers the chat control, kick and deny-list handlers (PRVMSG, SHUTUP,
// RELEASESHUTUP, SHUTUPLIST, TING, SUPERTING, KICK and the three deny-list
// words).
void InstallChatControlCommands();

}  // namespace quarn
