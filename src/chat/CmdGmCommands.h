#pragma once
// The game master's character, item, mode, information, test and reload
// commands, and the target's side of the command messages they queue
// (RM_CMD_DELETEITEM, RM_CMD_SKILLOPT, RM_CMD_RELOADNPC,
// RM_CMD_RELOADMANAGE). The start-up installs them with the dispatcher
// (ChatParts.cpp); tests install them the same way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarn {

class TPlayObject;
struct TCommandLinks;

// The game log's activity record (TClientLogger.LogAct): kind, numbers,
// text. Empty until the game-log client is there (the rebirth level change
// then writes no record).
using TCmdActLog =
    std::function<void(TPlayObject& player, std::int32_t nAct, const std::vector<std::int64_t>& numbers,
                       const std::string& sText)>;
void SetCmdActLog(TCmdActLog log);

// Every handler of the four families and the target's rows. `links` gives
// the data loader the reload commands run on the main-loop thread.
void InstallGmCommands(const TCommandLinks& links);
// The target's rows of the four command messages (also part of the above).
void RegisterGmTargetRows();

// The marriage rows of the Test command (the marriage managers live in a
// layer beside this one; the program installs them).
struct TCmdTestMarriage {
  std::function<void(std::int32_t nX, std::int32_t nY, std::int32_t nNpc)> SendPos;  // MarrySendPos
  std::function<void(TPlayObject&)> ReqMarray;
  std::function<void(TPlayObject&, bool agree)> MarryAgree;
  std::function<void(TPlayObject&)> ReqDivorce;  // with 0
  std::function<void(TPlayObject&, bool agree)> DivorceAgree;
};
void SetCmdTestMarriage(TCmdTestMarriage hooks);

// The word-filter switch (boFilterWord): on when the service starts.
bool FilterWordOn();
void SetFilterWord(bool on);

}  // namespace quarn
