#pragma once
// The game database as the ledger of every move of money or items that
// crosses a character record (saved through the database-server link) and
// another store (player/PlayMoves.h). A move is one transaction here: it
// writes the game database's own side (a mail, a listing and its mails, a
// guild's row, a mark, a request's id) together with the move's ledger
// rows, one per character side, and commits before any record counts on
// it. Nothing waits for an answer to a save.
//
// TBL_MOVE_LEDGER: one row per move and character (FLD_MOVEID, FLD_USERID
// unique), numbered by FLD_SEQ in commit order (one worker writes them);
// FLD_SIDE holds the character's side (money, items out, items in). A move
// no character record takes a side of still writes its key (a row with an
// empty user id), so a step asked again (a replay after a lost reply, a
// repeated request) finds the key and writes nothing.
//
// The table is this server's own: made at every connection where it is
// missing, on the operator's SQL Server too (docs/two-store-moves.md gives
// its text). A start that cannot make it fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/sql/SqlConnection.h"

namespace quarn {

class TDbThread;

// One character's row of the ledger.
struct TLedgerRow {
  std::int64_t nSeq = 0;
  std::string sId;
  std::string sUserID;
  std::string sKind;
  std::string sSide;  // JSON
};

// One character's side that a step writes (its number once committed).
struct TLedgerSide {
  std::string sUserID;
  std::string sSide;  // JSON
  std::int64_t nSeq = 0;
};

// Requests of the worker (numbers of this process's own, outside the
// game's thread messages).
inline constexpr std::uint32_t kMoveStepRequest = 0x10000 + 2001;
inline constexpr std::uint32_t kMovePruneRequest = 0x10000 + 2002;

// The outcome of a step.
enum class TMoveOutcome {
  Committed,  // the move is in the ledger now
  Before,     // its key was there already (asked again): the sides as they were committed (none: not this character's)
  Declined,   // the step found it cannot be done (nothing written)
  Refused,    // the database refused a statement (nothing written; logged)
};

// One move in the game database (the worker frees it).
struct TMoveStep {
  std::string sId;      // the move (the ledger's key)
  std::string sUserID;  // who asked (the payer), for the log
  std::string sKind;
  std::string sBody;
  // The characters' sides written with the move; none: the key alone.
  std::vector<TLedgerSide> sides;
  // The game database's side, in the move's transaction; a status other
  // than Ok rolls everything back. A run that finds the move cannot be
  // done sets bDeclined (and answers Ok or Refused): nothing is written.
  std::function<TSqlStatus(TDbThread&, TMoveStep&)> run;
  // On the worker after the transaction (every outcome): what the kind
  // does then (the answers, the recipients told). The sides' numbers are
  // set for Committed and Before.
  std::function<void(TMoveStep&, TMoveOutcome)> done;
  // What a run hands to its done (the mails it wrote, by id and user; a
  // text of its own).
  std::vector<std::pair<std::int64_t, std::string>> mails;
  std::string sOut;
  bool bDeclined = false;
  // Before: every row of the move as the ledger holds it (the kind tells
  // by them whether a request asked again stands for the one that moved).
  std::vector<TLedgerRow> earlier;
  // Released when the worker frees the step: the payer's move is no longer
  // in flight (player/PlayMoves.h).
  std::shared_ptr<void> inflight;
};

// Where the outcome of every step goes once its done has run: the player
// layer applies each side to its record (installed at start; any thread).
using TMoveOutcomeSink = std::function<void(const TMoveStep&, TMoveOutcome)>;
void SetMoveOutcomeSink(TMoveOutcomeSink sink);

// Runs the step as the request does: one transaction, its key read, the
// run and the rows written unless the key was there.
TMoveOutcome MoveRunStep(TDbThread& db, TMoveStep& step, TSqlStatus& status);
// The character's rows beyond `mark`, in order (any thread: a direct read
// under the worker's lock).
TSqlStatus LedgerRowsAfter(TDbThread& db, const std::string& sUserID, std::int64_t mark,
                           std::vector<TLedgerRow>& out);
// Whether the ledger holds the move (any row of it), inside the caller's
// transaction or as a direct read.
TSqlStatus LedgerHas(TDbThread& db, const std::string& sId, bool& has);
// Every row of the move (of any character, the key-only one included), in
// order; inside the caller's transaction or as a direct read.
TSqlStatus LedgerRowsOf(TDbThread& db, const std::string& sId, std::vector<TLedgerRow>& out);
// Writes a key-only row (no character's side; `sSide` what the request
// stood for) inside the caller's transaction: a move whose character side
// is written by the game database itself (an offline character's rows).
TSqlStatus LedgerWriteKey(TDbThread& db, const std::string& sId, const std::string& sKind, const std::string& sSide);
// What an outside request stood for (its command, character and amount),
// kept in the side text of its move's rows under "req", so that the same
// request id asked again for another request is told apart: the text's
// "req" (empty when none), and the side text with it set.
std::string LedgerRequestOf(const std::string& sSide);
std::string LedgerWithRequest(const std::string& sSide, const std::string& sRequest);
// A side written inside another store's own transaction (a guild's save
// that holds the item): its row, or (`before`) its number as the ledger
// holds it already.
TSqlStatus LedgerWriteSide(TDbThread& db, const std::string& sId, const std::string& sKind, TLedgerSide& side,
                           bool& before);
// Hands the outcome of such a move to the sink, as a step's is.
void MoveOutcomeNotify(const TMoveStep& step, TMoveOutcome o);

// The rows a stored record holds (up to its mark) and older than
// kLedgerKeepSecs go (the worker frees it).
struct TMovePrune {
  std::string sUserID;
  std::int64_t nMark = 0;
};
// How long a row is kept after its record holds it: a repeated request
// (the platform's or the console's retry) finds its key for that long.
inline constexpr std::int64_t kLedgerKeepSecs = 30LL * 24 * 3600;

// Makes the table where it is missing (both back ends); false (logged)
// when it cannot be made.
bool EnsureMoveLedger(TDbThread& db);
// Whether the table is there (checked at every connection).
bool MoveLedgerReady();

// Registers the requests and the table's check at each connection.
void InstallMoveStore(TDbThread& db);

}  // namespace quarn
