#pragma once
// Helpers the game master's command handlers share: the target's own
// thread, decimal parameters and the format of a few texts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chat/CommandDispatch.h"

namespace quarn {

class TPlayObject;

// Lines for the speaker that a change on the target produced; delivered on
// the speaker's own thread.
struct TCmdReply {
  std::vector<std::pair<std::string, int>> lines;
  void Say(std::string s, int color) { lines.emplace_back(std::move(s), color); }
};

using TCmdTargetFn = std::function<void(TPlayObject& target, TCmdReply& reply)>;

// Runs `fn` on the target's world thread: at once when that is this
// thread, otherwise posted there (the target is checked again first); the
// lines it gives reach the speaker afterwards on the speaker's thread, if
// the speaker is still online.
void CmdOnTarget(const TCmdCall& call, IWorldPlayer* target, TCmdTargetFn fn);

// The whole text as a signed 64-bit decimal; `d` when it is not one.
std::int64_t CmdInt64(std::string_view p, std::int64_t d);
// `pattern` with its first "%s" replaced by `s`.
std::string CmdWithName(std::string_view pattern, const std::string& s);
// The main log's game-master lines are written when boShowMakeItemMsg is on.
bool CmdShowMakeItemMsg();
// Hands an activity record to the installed game log (none: logged once).
void CmdWriteActLog(TPlayObject& player, std::int32_t nAct, const std::vector<std::int64_t>& numbers,
                    const std::string& sText);

void InstallAbilityCommands();
void InstallItemCommands();
void InstallModeCommands();
void InstallReloadCommands(const TCommandLinks& links);
void RegisterAbilityTargetRows();
void RegisterItemTargetRows();
void RegisterReloadTargetRows();

}  // namespace quarn
