#pragma once
// Moves of money or items between a player's character record (saved
// through the database-server link) and another store: the game database
// (a mail, an auction listing, a guild's rows, a request's id) or another
// character record (a trade, a stall sale). The game database is the
// ledger of every such move (database/worker/DbMoves.h):
//  - a move is one transaction there, which writes the game database's own
//    side with one ledger row per character side; nothing waits for an
//    answer to a save;
//  - what a character pays leaves its record in memory at once (the caller
//    takes it before BeginMove), so it cannot be spent twice meanwhile; the
//    record notes the move as begun with its side (PlayJournal.h);
//  - once the transaction commits, the side is applied on the player's own
//    thread (what it receives comes in), the record's ledger mark rises to
//    the row and the note goes; a refused or declined move gives back what
//    it held;
//  - each load of a record, before the player acts, waits until the
//    character's moves in flight are over and takes the ledger's rows
//    beyond the record's mark: a row the record notes as begun brings what
//    was not yet in it, a row it does not note is applied whole, and a
//    begun move the ledger does not hold never committed: what it held is
//    given back.
// Every save holds either the note or the raised mark with the side
// applied, so a record stored at any point, or lost, comes right at its
// next load, once.
//
// Every kind of move registers its step here (the layers that own the
// other stores, at start-up).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/PlayJournal.h"

namespace quarn {

class TPlayObject;
class TUserItem;
struct TMoveStep;
struct TLedgerRow;

// The kinds of this server's moves.
inline constexpr const char* kMoveMail = "mail";          // a mail the record paid for (body: the mail)
inline constexpr const char* kMoveMailTake = "mailtake";  // a mail's attachment the record took
inline constexpr const char* kMoveDeal = "deal";          // a move between two records (a trade, a stall sale)
inline constexpr const char* kMoveGuild = "guild";        // a guild the record founded
inline constexpr const char* kMoveGuildStore = "gstore";  // an item the record put into its guild's storage
inline constexpr const char* kMoveGuildTake = "gtake";    // an item the record took from its guild's storage
inline constexpr const char* kMovePaimai = "paimai";      // an auction listing, bid or buy-out the record paid
inline constexpr const char* kMoveConsole = "console";    // a back-office request's money or item
inline constexpr const char* kMoveRecharge = "recharge";  // a recharge order's credit (its drawn mark)
inline constexpr const char* kMovePlatform = "platform";  // a step of a platform gold sale's settlement
inline constexpr const char* kMovePlatformItem = "platitem";  // an item the record put up on the platform
inline constexpr const char* kMoveGift = "gift";          // a gift code's grant

// One character's side of a move: money (currency, change; negative:
// paid), the items that left (their texts, UserItemAsString; a worn one
// too) and those that came, the record's numbered values that move with
// them (the m_SysVal entry, change; negative: paid), such as a guild
// contribution; the reason the money logs carry when the side is applied
// (empty: the ledger's own).
struct TMoveSide {
  std::vector<std::pair<std::int32_t, std::int64_t>> money;
  std::vector<std::string> out;
  std::vector<std::string> in;
  std::vector<std::pair<std::int32_t, std::int64_t>> vals = {};  // (sides listed by position need not name it)
  std::string sWhy = {};
  bool Empty() const { return money.empty() && out.empty() && in.empty() && vals.empty(); }
};
std::string MoveSideText(const TMoveSide& side);
bool MoveSideFrom(const std::string& sText, TMoveSide& side);
// An item's text for a side.
std::string MoveItemText(const TUserItem& item);
// Takes `nPieces` of the bag item with that key into the side the player
// pays: a whole item leaves as it is; part of a stack is the whole stack
// out and its rest in under the same key (the rest comes back once the
// move commits; if it never does, the whole stack does). Items are keyed
// in a side, so a stack left in the bag meanwhile could not tell, at a
// load or a give-back, what the move took from it. False (nothing taken):
// no such item, or fewer pieces. On the player's own thread.
bool MoveTakeItemPieces(TPlayObject& p, const std::string& sMakeIndex, std::int32_t nPieces, TMoveSide& side,
                        const std::string& sReason);

enum class TMoveOutcome;
struct TMoveKind {
  // Builds the move's step (NewMoveStep) and posts it to the game
  // database's worker; false when there is none (the move is given back).
  std::function<bool(const std::string& sUserID, const TRecordMove& move)> settle;
  // On the player's own thread, once the outcome reaches the player who
  // noted the move (after its side was applied, or what it held given
  // back): what the player is told or what runs then. Optional.
  std::function<void(TPlayObject& p, const TRecordMove& note, TMoveOutcome outcome)> answered;
};
// Start-up, before players come.
void RegisterMoveKind(const std::string& sKind, TMoveKind kind);
bool MoveKindKnown(const std::string& sKind);

// A new move id: the server, this run's start and a number of this run.
std::string NewMoveId();

// The player has a record to note a move of this kind in (not a cross
// server's, a dummy's or a hero's; the kind is installed; the ledger is
// there).
bool CanNoteMove(const TPlayObject& p, const std::string& sKind);

// Begins the move: `side` is the player's side, of which the record holds
// what it pays already (the caller took it) or, with `bAll`, the whole
// side. Notes it, posts the kind's step at once and queues a save. False
// (nothing noted, nothing held): the player cannot note it (the caller
// gives back what it took, or moves the old way). On the player's own
// thread.
bool BeginMove(TPlayObject& p, TRecordMove move, const TMoveSide& side, bool bAll = false);
// A move between two records (one step, both sides): noted in both, each
// holding its whole side already. On their (one) world thread.
bool BeginMovePair(TPlayObject& a, TRecordMove ma, const TMoveSide& sideA, TPlayObject& b, TRecordMove mb,
                   const TMoveSide& sideB);
// The step of a begun move, for its kind's settle: its sides (the move's
// own, and `more` of other characters) and the in-flight mark of the
// payer.
std::unique_ptr<TMoveStep> NewMoveStep(const std::string& sUserID, const TRecordMove& move);
// The player notes the move as begun (a request in flight).
bool MoveNoted(const TPlayObject& p, const std::string& sId);

// Moves of the character posted and not yet answered.
int MovesInFlight(const std::string& sUserID);

// The game database's side of the load (installed by the start-up).
struct TMoveStoreLink {
  // The character's ledger rows beyond the mark, read now; false: they
  // cannot be read (the load is refused).
  std::function<bool(const std::string& sUserID, std::int64_t mark, std::vector<TLedgerRow>& rows)> rows;
  // The rows up to the stored record's mark may go.
  std::function<void(const std::string& sUserID, std::int64_t mark)> prune;
};
void SetMoveStoreLink(TMoveStoreLink link);
// The start-up installed the link (the assembly's check).
bool MoveStoreLinked();

// How long a load waits for the character's moves in flight.
inline constexpr std::int64_t kMoveLoadWaitMs = 10'000;

// The load's settlement (the log-on step registered by InstallPlayMoves):
// false when the ledger could not be read (the player is closed). An item
// one row brings and a later row takes away (an attachment that went on
// into a mail of a full bag) is neither brought nor taken.
bool SettleMovesAtLogon(TPlayObject& p);
// A row of the ledger for the player's record, on its thread (the load,
// and a commit's answer): applied unless the mark holds it. A note of the
// same move in a record whose mark holds the row already is a request
// asked again after its move committed: what it held goes back.
void ApplyLedgerRow(TPlayObject& p, const std::string& sId, std::int64_t nSeq, const std::string& sSide);
// While a hold on the player is open on its thread, the saves its moves
// queue (a move begun, a row applied, a move given back) wait for the
// hold's end: one save then. A move whose own work begins other moves (a
// row whose item overflows into a mail, a script that takes gold and then
// mails it) is thus never saved half done: every save holds either the
// note with what it held, or the raised mark with the side applied.
class TMoveSaveHold {
 public:
  explicit TMoveSaveHold(TPlayObject& p);
  ~TMoveSaveHold();
  TMoveSaveHold(const TMoveSaveHold&) = delete;
  TMoveSaveHold& operator=(const TMoveSaveHold&) = delete;

 private:
  TPlayObject& m_p;
};
// A begun move the ledger does not hold: what it held goes back.
void UndoMove(TPlayObject& p, const TRecordMove& move);
void InstallPlayMoves();

}  // namespace quarn
