/*
 * Runs each move as one transaction on the database worker. MoveRunStep looks for the move's key
 * first, runs the step's own statements only when the key is absent, and writes the ledger rows
 * last, so all of it commits together or not at all. The request set up by InstallMoveStore then
 * calls the step's done and after it the shared sink. A check at every connection makes the table
 * and sets the ready flag that steps and pruning depend on. The Ledger functions below are the
 * pieces other stores use inside their own transactions.
 */
#include "database/worker/DbMoves.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {

namespace {

// False until EnsureMoveLedger has seen the table, so a step that comes earlier is refused instead
// of running without a key.
std::atomic<bool> g_LedgerReady{false};
std::mutex g_SinkMu;
// Held by shared pointer so that Sink() can copy it under the mutex and the call can run unlocked:
// a sink replaced meanwhile lives on until that call ends.
std::shared_ptr<const TMoveOutcomeSink> g_Sink;

constexpr const char* kLedgerName = "TBL_MOVE_LEDGER";

std::string Ledger(TDbThread& db) { return db.Dialect().Table(kLedgerName); }

// Reads by position: the SELECT lists of LedgerRowsOf and LedgerRowsAfter must keep the order
// number, move, user, kind, side.
TLedgerRow LedgerRowOf(const TSqlRow& r) {
  return TLedgerRow{r.Int(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4)};
}

std::shared_ptr<const TMoveOutcomeSink> Sink() {
  std::lock_guard<std::mutex> g(g_SinkMu);
  return g_Sink;
}

const char* OutcomeText(TMoveOutcome o) {
  switch (o) {
    case TMoveOutcome::Committed: return "committed";
    case TMoveOutcome::Before: return "found committed before";
    case TMoveOutcome::Declined: return "declined";
    case TMoveOutcome::Refused: return "refused";
  }
  return "?";
}

// The move's rows as the ledger holds them (a step asked again): each
// side takes its character's row, number and text; a side the ledger
// lacks keeps number 0.
TSqlStatus ReadSides(TDbThread& db, TMoveStep& step) {
  const TSqlStatus s = LedgerRowsOf(db, step.sId, step.earlier);
  if (s != TSqlStatus::Ok) return s;
  for (TLedgerSide& side : step.sides) {
    // Cleared first, because the step may still carry a number from an attempt that was rolled
    // back.
    side.nSeq = 0;
    for (const TLedgerRow& row : step.earlier)
      if (row.sUserID == side.sUserID) {
        side.nSeq = row.nSeq;
        // The committed text replaces the one this request came with, so done and the sink see
        // what really moved even if the repeat carried other amounts.
        side.sSide = row.sSide;
      }
  }
  return TSqlStatus::Ok;
}

// Inserts one row and reads back the number it got. Both statements must run on the same
// connection with no other insert between them, which the lock held by InTransaction ensures. A
// second row for the same move and user breaks the table's unique pair and comes back as an error
// status, which the caller must return so that its transaction rolls back.
TSqlStatus WriteRow(TDbThread& db, const std::string& sId, const std::string& sUserID, const std::string& sKind,
                    const std::string& sSide, std::int64_t& seq) {
  TSqlStatus s = db.Exec("INSERT INTO " + Ledger(db) +
                             " (FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_SIDE, FLD_CREATEDATE) VALUES (?, ?, ?, ?, ?)",
                         {SqlText(sId), SqlText(sUserID), SqlText(sKind), SqlText(sSide),
                          SqlText(SqlDateTime(GetUnixTime()))});
  if (s != TSqlStatus::Ok) return s;
  seq = 0;
  return db.Exec(db.Dialect().LastIdentity(), {}, [&](const TSqlRow& r) {
    seq = r.Int(0);
    return false;
  });
}

// Runs at each connection. Rows with an empty user id belong to no character's mark, so the prune
// request of a character does not reach them and age alone decides here: 30 * 24 * 3600 =
// 2,592,000 seconds. A delete that fails leaves them for the next connection.
void CheckLedger(TDbThread& db) {
  if (!EnsureMoveLedger(db)) return;
  // Keys of moves no record took a side of, past their keeping time.
  db.Exec("DELETE FROM " + Ledger(db) + " WHERE FLD_USERID = ? AND FLD_CREATEDATE < ?",
          {SqlText(std::string()), SqlText(SqlDateTime(GetUnixTime() - kLedgerKeepSecs))});
}

// Only a lost connection keeps a request queued; a refused statement ends it like a successful
// one.
TDbResult AsResult(TSqlStatus s) { return s == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done; }

}  // namespace

// An empty function is stored as a null pointer, so callers need to test the pointer only.
void SetMoveOutcomeSink(TMoveOutcomeSink sink) {
  std::lock_guard<std::mutex> g(g_SinkMu);
  g_Sink = sink ? std::make_shared<const TMoveOutcomeSink>(std::move(sink)) : nullptr;
}

bool MoveLedgerReady() { return g_LedgerReady.load(); }

// Creates the table, then its index, then probes it; the first status other than Ok skips the
// rest. The statements do nothing where table and index exist, so running them at each connection
// is harmless to the rows. On Lost the flag keeps its last value, since a dropped line says
// nothing about the table.
bool EnsureMoveLedger(TDbThread& db) {
  const bool server = db.Dialect().Kind() == TSqlKind::SqlServer;
  const std::string table = Ledger(db);
  const std::string create =
      server ? "IF OBJECT_ID(N'" + table + "', N'U') IS NULL CREATE TABLE " + table +
                   " (FLD_SEQ BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY, FLD_MOVEID NVARCHAR(64) NOT NULL, "
                   "FLD_USERID NVARCHAR(64) NOT NULL, FLD_KIND NVARCHAR(32) NOT NULL DEFAULT '', "
                   "FLD_SIDE NVARCHAR(MAX) NOT NULL DEFAULT '', FLD_CREATEDATE DATETIME NULL, "
                   "CONSTRAINT UQ_TBL_MOVE_LEDGER UNIQUE (FLD_MOVEID, FLD_USERID))"
             : "CREATE TABLE IF NOT EXISTS " + table +
                   " (FLD_SEQ INTEGER PRIMARY KEY AUTOINCREMENT, FLD_MOVEID TEXT NOT NULL, FLD_USERID TEXT NOT NULL, "
                   "FLD_KIND TEXT NOT NULL DEFAULT '', FLD_SIDE TEXT NOT NULL DEFAULT '', FLD_CREATEDATE DATETIME, "
                   "UNIQUE (FLD_MOVEID, FLD_USERID))";
  // Serves the reads and the pruning by user and number; lookups by move id are covered by the
  // unique pair of the table itself.
  const std::string index =
      server ? "IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_TBL_MOVE_LEDGER_USER') "
               "CREATE INDEX IX_TBL_MOVE_LEDGER_USER ON " + table + " (FLD_USERID, FLD_SEQ)"
             : "CREATE INDEX IF NOT EXISTS IX_TBL_MOVE_LEDGER_USER ON " + table + " (FLD_USERID, FLD_SEQ)";
  TSqlStatus s = db.Exec(create, {});
  if (s == TSqlStatus::Ok) s = db.Exec(index, {});
  // Counts no rows, but makes the database resolve the table, which a skipped CREATE does not
  // prove to be readable.
  if (s == TSqlStatus::Ok) s = db.Exec("SELECT COUNT(*) FROM " + table + " WHERE 1 = 0", {});
  if (s == TSqlStatus::Lost) return g_LedgerReady.load();  // looked at again at the next connection
  g_LedgerReady.store(s == TSqlStatus::Ok);
  if (s != TSqlStatus::Ok)
    OutErrorLog("game database: the move ledger " + table +
                " is missing and cannot be made (see docs/two-store-moves.md for its text): no move of money or "
                "items between a character and the game database can run");
  return s == TSqlStatus::Ok;
}

// `has` is false on a failed read too, so the status must be tested before it.
TSqlStatus LedgerHas(TDbThread& db, const std::string& sId, bool& has) {
  has = false;
  return db.Exec("SELECT COUNT(*) FROM " + Ledger(db) + " WHERE FLD_MOVEID = ?", {SqlText(sId)},
                 [&](const TSqlRow& r) {
                   has = r.Int(0) > 0;
                   return false;
                 });
}

TSqlStatus LedgerRowsOf(TDbThread& db, const std::string& sId, std::vector<TLedgerRow>& out) {
  out.clear();
  return db.Exec("SELECT FLD_SEQ, FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_SIDE FROM " + Ledger(db) +
                     " WHERE FLD_MOVEID = ? ORDER BY FLD_SEQ",
                 {SqlText(sId)}, [&](const TSqlRow& r) {
                   out.push_back(LedgerRowOf(r));
                   return true;
                 });
}

// Parsing runs without exceptions: broken or empty text gives a discarded value, which is not an
// object, and so an empty answer. {"req":"a"} gives a, while {"req":5} gives an empty text because
// the value is not a string.
std::string LedgerRequestOf(const std::string& sSide) {
  const nlohmann::json j = nlohmann::json::parse(sSide, nullptr, false);
  if (!j.is_object()) return {};
  const auto it = j.find("req");
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps the other keys and their order: {"x":5} with request r becomes {"x":5,"req":"r"}, and a
// "req" already there is overwritten. Text that is no JSON object is dropped and a new object
// holds the request alone.
std::string LedgerWithRequest(const std::string& sSide, const std::string& sRequest) {
  nlohmann::ordered_json j = sSide.empty() ? nlohmann::ordered_json::object()
                                           : nlohmann::ordered_json::parse(sSide, nullptr, false);
  if (!j.is_object()) j = nlohmann::ordered_json::object();
  j["req"] = sRequest;
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw here, in the
  // middle of the caller's work.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TSqlStatus LedgerWriteKey(TDbThread& db, const std::string& sId, const std::string& sKind, const std::string& sSide) {
  std::int64_t seq = 0;
  return WriteRow(db, sId, std::string(), sKind, sSide, seq);
}

// Looks for the row before inserting, so a save repeated with the same move does not hit the
// unique pair. When the row exists only the number is taken from it; side.sSide stays as the
// caller gave it, unlike in ReadSides.
TSqlStatus LedgerWriteSide(TDbThread& db, const std::string& sId, const std::string& sKind, TLedgerSide& side,
                           bool& before) {
  before = false;
  side.nSeq = 0;
  TSqlStatus s = db.Exec("SELECT FLD_SEQ FROM " + Ledger(db) + " WHERE FLD_MOVEID = ? AND FLD_USERID = ?",
                         {SqlText(sId), SqlText(side.sUserID)}, [&](const TSqlRow& r) {
                           side.nSeq = r.Int(0);
                           return false;
                         });
  if (s != TSqlStatus::Ok) return s;
  // Numbers start at 1 in both back ends, so 0 can stand for no row.
  if (side.nSeq > 0) {
    before = true;
    return TSqlStatus::Ok;
  }
  return WriteRow(db, sId, side.sUserID, sKind, side.sSide, side.nSeq);
}

// Calls the sink alone; the step's done is not run, and an exception of the sink reaches the
// caller.
void MoveOutcomeNotify(const TMoveStep& step, TMoveOutcome o) {
  if (const auto sink = Sink()) (*sink)(step, o);
}

// `mark` itself is excluded: with rows 5, 7 and 9 and mark 7 only row 9 is returned, and mark 0
// returns all of the user's rows.
TSqlStatus LedgerRowsAfter(TDbThread& db, const std::string& sUserID, std::int64_t mark,
                           std::vector<TLedgerRow>& out) {
  out.clear();
  return db.Exec("SELECT FLD_SEQ, FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_SIDE FROM " + Ledger(db) +
                     " WHERE FLD_USERID = ? AND FLD_SEQ > ? ORDER BY FLD_SEQ",
                 {SqlText(sUserID), SqlInt(mark)}, [&](const TSqlRow& r) {
                   out.push_back(LedgerRowOf(r));
                   return true;
                 });
}

// The caller must look at `status` before the outcome: a lost connection also yields Refused, but
// then the step has to be asked again and not answered.
TMoveOutcome MoveRunStep(TDbThread& db, TMoveStep& step, TSqlStatus& status) {
  TMoveOutcome outcome = TMoveOutcome::Refused;
  if (!MoveLedgerReady()) {
    OutErrorLog("move " + step.sId + " (" + step.sKind + ") of " + step.sUserID +
                ": the game database has no move ledger; refused");
    status = TSqlStatus::Refused;
    return outcome;
  }
  status = db.InTransaction([&](TDbThread& t) {
    // The same step object runs again after a lost connection, so whatever an earlier attempt left
    // is cleared. Otherwise its mails would be listed twice, or an old bDeclined would decline the
    // new run.
    outcome = TMoveOutcome::Refused;
    step.mails.clear();
    step.sOut.clear();
    step.bDeclined = false;
    step.earlier.clear();
    bool has = false;
    TSqlStatus s = LedgerHas(t, step.sId, has);
    if (s != TSqlStatus::Ok) return s;
    if (has) {
      s = ReadSides(t, step);
      if (s == TSqlStatus::Ok) outcome = TMoveOutcome::Before;
      return s;
    }
    if (step.run) {
      s = step.run(t, step);
      if (step.bDeclined) {
        outcome = TMoveOutcome::Declined;
        // Refused serves here to keep InTransaction from committing; the status is turned back to
        // Ok below.
        return TSqlStatus::Refused;  // nothing of it stays
      }
      if (s != TSqlStatus::Ok) return s;
    }
    // Tested after the run, which gets the step and may still fill its sides. Without any side the
    // row with the empty user id is what a repeat will find.
    if (step.sides.empty()) {
      std::int64_t seq = 0;
      s = WriteRow(t, step.sId, std::string(), step.sKind, "{}", seq);
      if (s != TSqlStatus::Ok) return s;
    }
    for (TLedgerSide& side : step.sides) {
      s = WriteRow(t, step.sId, side.sUserID, step.sKind, side.sSide, side.nSeq);
      if (s != TSqlStatus::Ok) return s;
    }
    // Set before the commit has happened; if the commit then fails, the status check after the
    // transaction takes it back.
    outcome = TMoveOutcome::Committed;
    return TSqlStatus::Ok;
  });
  if (outcome == TMoveOutcome::Declined) status = TSqlStatus::Ok;
  // A commit whose reply was lost lands here as well. If it did reach the database, the next
  // attempt finds the key and ends as Before; if not, the step runs anew.
  if (status != TSqlStatus::Ok && outcome != TMoveOutcome::Declined) outcome = TMoveOutcome::Refused;
  return outcome;
}

// Both requests hand their record to the worker, which frees it once the handler answers Done;
// after Lost the record must stay valid for the replay.
void InstallMoveStore(TDbThread& db) {
  db.AddOnConnected(&CheckLedger);
  db.Register(kMoveStepRequest,
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* step = static_cast<TMoveStep*>(p);
                 if (!step) return TDbResult::Done;
                 TSqlStatus s = TSqlStatus::Refused;
                 TMoveOutcome o = TMoveOutcome::Refused;
                 // Caught here and not left to RunRequest, which would free the step without done
                 // or the sink ever hearing of it.
                 try {
                   o = MoveRunStep(t, *step, s);
                 } catch (const std::exception& e) {
                   OutErrorLog("TDbThread: move " + step->sId + " of " + step->sUserID, e);
                   s = TSqlStatus::Refused;
                   o = TMoveOutcome::Refused;
                 }
                 // Leaves before done and the sink, so they are called for the attempt that ends
                 // the request and not for each one cut off.
                 if (s == TSqlStatus::Lost) return TDbResult::Lost;  // asked again, in order
                 if (o == TMoveOutcome::Refused || o == TMoveOutcome::Declined)
                   OutDebugLog(std::string("TDbThread: move ") + step->sId + " (" + step->sKind + ") of " +
                               step->sUserID + " " + OutcomeText(o) + "; nothing of it was written");
                 // Has its own catch so that a failing answer cannot keep the sink from getting
                 // the outcome of a move that is already committed.
                 try {
                   if (step->done) step->done(*step, o);
                 } catch (const std::exception& e) {
                   OutErrorLog("TDbThread: the answer of move " + step->sId, e);
                 }
                 if (const auto sink = Sink()) (*sink)(*step, o);
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TMoveStep>});
  db.Register(kMovePruneRequest,
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* prune = static_cast<TMovePrune*>(p);
                 // A mark of 0 means the record holds no row yet, so nothing may go. Otherwise a
                 // row must be both covered by the mark and old enough: with mark 40, row 38 of 31
                 // days goes, row 39 of 10 days stays, and row 41 stays at any age.
                 if (!prune || !MoveLedgerReady() || prune->nMark <= 0) return TDbResult::Done;
                 const TSqlStatus s =
                     t.Exec("DELETE FROM " + Ledger(t) + " WHERE FLD_USERID = ? AND FLD_SEQ <= ? AND FLD_CREATEDATE < ?",
                            {SqlText(prune->sUserID), SqlInt(prune->nMark),
                             SqlText(SqlDateTime(GetUnixTime() - kLedgerKeepSecs))});
                 return AsResult(s);
               },
               TDbRecord::Worker, &DbFreeRecord<TMovePrune>});
}

}  // namespace quarn
