#pragma once
// What a script run took from players to pay for a mail the same run
// sends. A run is an NPC label run or a Lua call with the runs and calls
// nested in it (they count as one). The script's takers (TAKE of gold, the
// Lua takers of gold and currencies) note here what they took; a mail the
// run sends for that player (SENDMAIL, SENDMAILEX, Lua's sendmail) is a
// move of the player's record (player/PlayMoves.h) whose side is that
// payment, so the ledger's row and the record hold it together: a record
// lost or stored at any point comes right at its next load, and the gold
// is counted once. A payment no mail of the run takes stays what it was,
// a change of the record alone.
//
// While a player's payment is noted, the saves its moves queue wait for the
// end of the run (TMoveSaveHold): no save holds the payment without the
// mail's note.
//
// All of it is the calling thread's (a run never leaves its thread).
#include <cstdint>

#include "player/PlayMoves.h"

namespace quarn {

class TPlayObject;

// Opens a run on this thread; the outermost one's end forgets what no
// mail took and queues the saves held meanwhile.
class TScriptRunScope {
 public:
  TScriptRunScope();
  ~TScriptRunScope();
  TScriptRunScope(const TScriptRunScope&) = delete;
  TScriptRunScope& operator=(const TScriptRunScope&) = delete;
};

// The running script took nAmount of currency nCurrency from the player
// (in memory already). Outside a run nothing is noted.
void NoteScriptPayment(TPlayObject& p, std::int32_t nCurrency, std::int64_t nAmount);
// What the player paid in this run that no mail took yet, as the side of
// a mail's move (money negative); taken: a second mail of the run pays
// nothing more.
TMoveSide TakeScriptPayment(const TPlayObject& p);
// The one player whose payment in this run no mail took yet (a mail that
// names no payer, Lua's sendmail); nullptr when none or more than one.
TPlayObject* ScriptPayer();

}  // namespace quarn
