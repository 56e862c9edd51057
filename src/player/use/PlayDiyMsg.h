#pragma once
// Where a player's custom events go: the event report (ProcessDiyMsg) that
// wraps them with the role's data for the game-log service. The start-up
// installs it; without one an event is dropped with one log line.
#include <string>

namespace quarn {

class TPlayObject;

// sJson is the event's own JSON object (its action keys) as text.
using TPlayerDiyMsg = void (*)(TPlayObject& player, const std::string& sEvent, const std::string& sJson);

void SetPlayerDiyMsg(TPlayerDiyMsg fn);  // nullptr: none
// Hands one event to the installed report (none: said once).
void ReportPlayerDiyMsg(TPlayObject& player, const std::string& sEvent, const std::string& sJson);

}  // namespace quarn
