#pragma once
// The game database's side of the moves that cross two stores (TBL_MOVE,
// one row per move and character record):
//  - a step the game database runs for a move a record started is keyed
//    here: the row (held) is written in the step's own transaction, so a
//    step asked again (the record's next load, a repeat) finds it and
//    changes nothing;
//  - one side of a move between two records waits here (open) for the
//    record that has not taken it yet: that record's load takes it.
// A row a record no longer notes is dropped; a move's rows go once each of
// them is dropped.
//
// The table is this server's own on SQLite (made with the file). On the
// operator's SQL Server the server creates nothing: without the table
// (checked once a connection is made, logged) a step runs without its
// key and no side waits here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/sql/SqlConnection.h"

namespace quarn {

class TDbThread;

enum class TMoveState : std::int32_t {
  Open = 0,     // the record has not taken its side yet
  Held = 1,     // the record holds the move (or the step ran for it)
  Dropped = 2,  // the record no longer notes the move
};

struct TMoveRow {
  std::string sId;
  std::string sUserID;
  std::string sKind;
  std::string sBody;
  TMoveState nState = TMoveState::Open;
};

// Requests of the worker (numbers of this process's own, outside the
// game's thread messages).
inline constexpr std::uint32_t kMoveStepRequest = 0x10000 + 2001;
inline constexpr std::uint32_t kMoveRowsRequest = 0x10000 + 2002;
inline constexpr std::uint32_t kMoveStateRequest = 0x10000 + 2003;

// One step of a move in the game database (the worker frees it).
struct TMoveStep {
  std::string sId;      // the move
  std::string sUserID;  // the record it is keyed by
  std::string sKind;
  std::string sBody;
  // Only asks whether the step ran (done answers it; nothing is written).
  bool bCheckOnly = false;
  // A step no record keys (the store's own, which nothing asks again): run
  // in its transaction without a key.
  bool bUnkeyed = false;
  // The step's statements, run in the transaction that writes the key;
  // none: the key alone. A status other than Ok rolls everything back.
  std::function<TSqlStatus(TDbThread&, TMoveStep&)> run;
  // On the worker after the commit: `ran` is true when the step ran now,
  // false when its key was there already (or, checking only, when it ran
  // before: `held`). Not called for a step the database refused.
  std::function<void(TMoveStep&, bool ran, bool held)> done;
  // What a run hands to its done (the mails it wrote, by id and user; a
  // text of its own).
  std::vector<std::pair<std::int64_t, std::string>> mails;
  std::string sOut;
  // Set by a run that found its step cannot be done here yet: what it
  // wrote is committed without the key, and done sees ran false.
  bool bLeaveUnkeyed = false;
};

// The rows of one record (the worker frees it); deliver runs on the worker.
struct TMoveRowsAsk {
  std::string sUserID;
  std::function<void(std::vector<TMoveRow>)> deliver;
};

// A row's new state (the worker frees it); Dropped removes the move's rows
// once all of them are dropped. done (optional) runs on the worker after
// the commit.
struct TMoveStateSet {
  std::string sId;
  std::string sUserID;
  TMoveState nState = TMoveState::Held;
  std::string sKind;  // kept for a row that is written new
  std::function<void()> done;
};

// Inside the caller's transaction (the worker's lock held).
TSqlStatus MoveRowRead(TDbThread& db, const std::string& sId, const std::string& sUserID,
                       std::optional<TMoveRow>& out);
// Writes the row (insert, or its kind, body and state when it is there).
TSqlStatus MoveRowWrite(TDbThread& db, const TMoveRow& row);
TSqlStatus MoveRowsOf(TDbThread& db, const std::string& sUserID, std::vector<TMoveRow>& out);
TSqlStatus MoveRowSetState(TDbThread& db, const std::string& sId, const std::string& sUserID, TMoveState state,
                           const std::string& sKind = {});
// Runs one step as the request does: in one transaction, its key read,
// the step run unless held, the key written.
TSqlStatus MoveRunStep(TDbThread& db, TMoveStep& step, bool& ran, bool& held);

// Whether the table is there (known once a connection was made; SQLite:
// always).
bool MoveTableReady();

// Registers the three requests and the table's check at each connection.
void InstallMoveStore(TDbThread& db);

}  // namespace quarn
