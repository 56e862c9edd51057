#pragma once
// The back office's moves in the running server (player/PlayMoves.h,
// kind kMoveConsole): a money change or an item deletion of the console on
// an online player is one move of the game database's ledger, keyed by the
// request ("con.<request id>"), whose side is the player's change and whose
// rows hold what the request stood for. It is answered once the move's
// transaction has committed: a request asked again finds the key and
// moves nothing (done for the same request, refused for another).
#include <functional>
#include <string>

#include "services/console/ConsoleCmd.h"

namespace quarn {

class TPlayObject;
struct TMoveSide;

// Begins the move on the player, on its own thread: `side` holds what the
// player paid already (taken by the caller). `done` gets the outcome once,
// on any thread. False: not begun (nothing noted, `done` got NotNow; the
// caller gives back what it took).
bool AppConsoleBeginMove(TPlayObject& p, const std::string& sKey, const std::string& sSig, const TMoveSide& side,
                         std::function<void(TCmdMoved)> done);
// The money change of TCmdMoney on the player, on its own thread (a player
// without a record here to note the move in moves the old way).
void AppConsoleMoveMoney(TPlayObject& p, const TCmdMoney& m, std::function<void(TCmdMoved)> done);
// Registers the kind (start-up, once the game database's worker runs).
void AppInstallConsoleMoves();

}  // namespace quarn
