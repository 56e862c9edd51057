#pragma once
// Moves of money or items between a player's character record (saved
// through the database-server link) and another store: the game database
// (a mail, an auction listing, a guild's rows) or another character record
// (a trade, a stall sale). One rule serves them all:
//  - a move has an id; the record that moved notes it, with what the other
//    store is to do (PlayJournal.h), and is saved at once;
//  - the other store's step is keyed by the id, so a repeat finds it and
//    changes nothing, and runs only once that save is stored (the link's
//    on-stored step): a record that was never stored moved nothing;
//  - once the other store holds the move, the note is dropped;
//  - each load of the record settles every note it still carries (the
//    step is asked again, keyed) and takes the side the game database
//    holds open for it (the other record's half of a move between two);
//    a row of the game database the record no longer notes is dropped.
// Nothing is decided at start: what a record moved is in the record, and
// its load comes back with it. With a database server that acknowledges
// no save nothing is settled on a write; the record's next load does it.
//
// Every kind of move registers its step here (the layers that own the
// other stores, at start-up).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "player/PlayJournal.h"

namespace quarn {

class TPlayObject;

// The kinds of this server's moves.
inline constexpr const char* kMoveMail = "mail";          // a mail the record paid for (body: the mail)
inline constexpr const char* kMoveMailTake = "mailtake";  // a mail's attachment the record took
inline constexpr const char* kMoveDeal = "deal";          // one record's half of a move between two
inline constexpr const char* kMoveGuild = "guild";        // a guild the record founded
inline constexpr const char* kMoveGuildStore = "gstore";  // an item the record put into its guild's storage
inline constexpr const char* kMovePaimai = "paimai";      // an auction listing, bid or buy-out the record paid

struct TMoveKind {
  // The other store's step of a move the record noted (any thread): keyed
  // by the id; once that store holds the move it calls MoveSettled.
  // `atLoad`: the record's load asks (the step may have run before).
  std::function<void(const std::string& sUserID, const TRecordMove& move, bool atLoad)> settle;
  // The record's half of a move the game database holds open for it
  // (world thread): applies it. Empty for kinds that have none.
  std::function<void(TPlayObject& p, const TRecordMove& move)> apply;
};
// Start-up, before players come.
void RegisterMoveKind(const std::string& sKind, TMoveKind kind);
bool MoveKindKnown(const std::string& sKind);

// A new move id: the server id and a number that never repeats.
std::string NewMoveId();

// The player has a record to note a move of this kind in (not a cross
// server's, a dummy's or a hero's; the kind is installed).
bool CanNoteMove(const TPlayObject& p, const std::string& sKind);
// Notes the move in the player's record and saves the record at once; the
// kind's step runs once that save is stored. False (nothing noted, nothing
// saved): the player has no record to save (a cross server, a dummy), and
// the caller moves the old way. On the player's own thread.
bool BeginMove(TPlayObject& p, const TRecordMove& move);
// The two records of one move between two players, noted each with its
// half and saved as one pair. On their (one) world thread.
bool BeginMovePair(TPlayObject& a, const TRecordMove& ma, TPlayObject& b, const TRecordMove& mb);
// The other store holds the move: the player's note goes, on its own
// thread (any thread may call; nothing when the player is away, its next
// load drops it).
void MoveSettled(const std::string& sUserID, const std::string& sId);
// The player notes the move (a kind's apply, or a step that keys on the
// record itself, such as a mail's attachment taken once).
bool MoveNoted(const TPlayObject& p, const std::string& sId);

// A row of the game database's move table, as the load sees it.
struct TMoveRowView {
  std::string sId;
  std::string sKind;
  std::string sBody;
  bool bOpen = false;  // the record's half waits there
};
// The game database's side of the settlement (installed by the start-up).
struct TMoveStoreLink {
  // The rows of a user; `deliver` may run on any thread. False: none asked.
  std::function<bool(const std::string& sUserID, std::function<void(std::vector<TMoveRowView>)> deliver)> rows;
  // The record no longer notes the move: its row goes.
  std::function<void(const std::string& sId, const std::string& sUserID)> drop;
};
void SetMoveStoreLink(TMoveStoreLink link);

// The load's settlement (the log-on step registered by InstallPlayMoves).
void SettleMovesAtLogon(TPlayObject& p);
// The rows a load found, on the player's thread (SettleMovesAtLogon's
// second half; tests call it with rows of their own): `loaded` names the
// moves the loaded record noted. A row the loaded record does not note is
// dropped when held (the stored record is past it) and taken when open.
void SettleMoveRows(TPlayObject& p, const std::vector<TMoveRowView>& rows, const std::set<std::string>& loaded);
void InstallPlayMoves();

}  // namespace quarn
