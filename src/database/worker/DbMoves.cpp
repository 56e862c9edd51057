#include "database/worker/DbMoves.h"

#include <atomic>
#include <memory>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {

namespace {

// Unknown until a connection was made: then the table's look sets it.
std::atomic<bool> g_MoveTable{true};
std::atomic<bool> g_MoveTableSaid{false};

std::string MoveTable(TDbThread& db) { return db.Dialect().Table("TBL_MOVE"); }

TMoveRow MoveRowOf(const TSqlRow& r) {
  TMoveRow row;
  row.sId = r.Text(0);
  row.sUserID = r.Text(1);
  row.sKind = r.Text(2);
  row.sBody = r.Text(3);
  const std::int64_t s = r.Int(4);
  row.nState = s <= 0 ? TMoveState::Open : s == 1 ? TMoveState::Held : TMoveState::Dropped;
  return row;
}

void CheckMoveTable(TDbThread& db) {
  const TSqlStatus s = db.Exec("SELECT COUNT(*) FROM " + MoveTable(db) + " WHERE 1 = 0", {});
  if (s == TSqlStatus::Lost) return;  // asked again at the next connection
  g_MoveTable.store(s == TSqlStatus::Ok);
  if (s == TSqlStatus::Ok) return;
  if (!g_MoveTableSaid.exchange(true))
    OutErrorLog("game database: the table TBL_MOVE is missing (this server creates none on SQL Server): moves "
                "between a character record and the game database run unkeyed, and one side of a move between two "
                "records cannot wait there for its record; see docs/two-store-moves.md for the table");
}

TDbResult AsResult(TSqlStatus s) { return s == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done; }

}  // namespace

bool MoveTableReady() { return g_MoveTable.load(); }

TSqlStatus MoveRowRead(TDbThread& db, const std::string& sId, const std::string& sUserID,
                       std::optional<TMoveRow>& out) {
  out.reset();
  return db.Exec("SELECT FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_BODY, FLD_STATE FROM " + MoveTable(db) +
                     " WHERE FLD_MOVEID = ? AND FLD_USERID = ?",
                 {SqlText(sId), SqlText(sUserID)}, [&](const TSqlRow& r) {
                   out = MoveRowOf(r);
                   return false;
                 });
}

TSqlStatus MoveRowWrite(TDbThread& db, const TMoveRow& row) {
  std::optional<TMoveRow> have;
  TSqlStatus s = MoveRowRead(db, row.sId, row.sUserID, have);
  if (s != TSqlStatus::Ok) return s;
  if (have)
    return db.Exec("UPDATE " + MoveTable(db) +
                       " SET FLD_KIND = ?, FLD_BODY = ?, FLD_STATE = ? WHERE FLD_MOVEID = ? AND FLD_USERID = ?",
                   {SqlText(row.sKind), SqlText(row.sBody), SqlInt(static_cast<std::int64_t>(row.nState)),
                    SqlText(row.sId), SqlText(row.sUserID)});
  return db.Exec("INSERT INTO " + MoveTable(db) +
                     " (FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_BODY, FLD_STATE, FLD_CREATEDATE) VALUES (?, ?, ?, ?, ?, ?)",
                 {SqlText(row.sId), SqlText(row.sUserID), SqlText(row.sKind), SqlText(row.sBody),
                  SqlInt(static_cast<std::int64_t>(row.nState)), SqlText(SqlDateTime(GetUnixTime()))});
}

TSqlStatus MoveRowsOf(TDbThread& db, const std::string& sUserID, std::vector<TMoveRow>& out) {
  out.clear();
  return db.Exec("SELECT FLD_MOVEID, FLD_USERID, FLD_KIND, FLD_BODY, FLD_STATE FROM " + MoveTable(db) +
                     " WHERE FLD_USERID = ? ORDER BY FLD_CREATEDATE, FLD_MOVEID",
                 {SqlText(sUserID)}, [&](const TSqlRow& r) {
                   out.push_back(MoveRowOf(r));
                   return true;
                 });
}

TSqlStatus MoveRowSetState(TDbThread& db, const std::string& sId, const std::string& sUserID, TMoveState state,
                           const std::string& sKind) {
  std::optional<TMoveRow> have;
  TSqlStatus s = MoveRowRead(db, sId, sUserID, have);
  if (s != TSqlStatus::Ok) return s;
  if (state == TMoveState::Dropped) {
    if (!have) return TSqlStatus::Ok;
    s = db.Exec("UPDATE " + MoveTable(db) + " SET FLD_STATE = ? WHERE FLD_MOVEID = ? AND FLD_USERID = ?",
                {SqlInt(static_cast<std::int64_t>(TMoveState::Dropped)), SqlText(sId), SqlText(sUserID)});
    if (s != TSqlStatus::Ok) return s;
    // The move is over once no record of it still notes it.
    std::int64_t left = 0;
    s = db.Exec("SELECT COUNT(*) FROM " + MoveTable(db) + " WHERE FLD_MOVEID = ? AND FLD_STATE <> ?",
                {SqlText(sId), SqlInt(static_cast<std::int64_t>(TMoveState::Dropped))}, [&](const TSqlRow& r) {
                  left = r.Int(0);
                  return false;
                });
    if (s != TSqlStatus::Ok || left > 0) return s;
    return db.Exec("DELETE FROM " + MoveTable(db) + " WHERE FLD_MOVEID = ?", {SqlText(sId)});
  }
  TMoveRow row = have ? *have : TMoveRow{sId, sUserID, sKind, {}, state};
  row.nState = state;
  return MoveRowWrite(db, row);
}

TSqlStatus MoveRunStep(TDbThread& db, TMoveStep& step, bool& ran, bool& held) {
  ran = false;
  held = false;
  const bool keyed = MoveTableReady() && !step.bUnkeyed;
  if (step.bCheckOnly) {
    if (!keyed) return TSqlStatus::Ok;
    std::optional<TMoveRow> have;
    const TSqlStatus s = MoveRowRead(db, step.sId, step.sUserID, have);
    held = have && have->nState != TMoveState::Open;
    return s;
  }
  return db.InTransaction([&](TDbThread& t) {
    ran = false;
    held = false;
    step.mails.clear();
    step.sOut.clear();
    step.bLeaveUnkeyed = false;
    if (keyed) {
      std::optional<TMoveRow> have;
      const TSqlStatus s = MoveRowRead(t, step.sId, step.sUserID, have);
      if (s != TSqlStatus::Ok) return s;
      // A row the record's own side left open is not the step's key.
      if (have && have->nState != TMoveState::Open) {
        held = true;
        return TSqlStatus::Ok;
      }
    }
    if (step.run) {
      const TSqlStatus s = step.run(t, step);
      if (s != TSqlStatus::Ok) return s;
      if (step.bLeaveUnkeyed) return TSqlStatus::Ok;
    }
    ran = true;
    held = true;
    if (!keyed) return TSqlStatus::Ok;
    return MoveRowWrite(t, TMoveRow{step.sId, step.sUserID, step.sKind, {}, TMoveState::Held});
  });
}

void InstallMoveStore(TDbThread& db) {
  db.AddOnConnected(&CheckMoveTable);
  db.Register(kMoveStepRequest,
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* step = static_cast<TMoveStep*>(p);
                 if (!step) return TDbResult::Done;
                 bool ran = false, held = false;
                 TSqlStatus s = TSqlStatus::Refused;
                 try {
                   s = MoveRunStep(t, *step, ran, held);
                 } catch (const std::exception& e) {
                   OutErrorLog("TDbThread: move " + step->sId + " of " + step->sUserID, e);
                 }
                 if (s == TSqlStatus::Refused)
                   OutErrorLog("TDbThread: the step of move " + step->sId + " (" + step->sKind + ") of " +
                               step->sUserID + " was refused; the record keeps its note and its next load asks again");
                 if (s == TSqlStatus::Ok && step->done) step->done(*step, ran, held);
                 return AsResult(s);
               },
               TDbRecord::Worker, &DbFreeRecord<TMoveStep>});
  db.Register(kMoveRowsRequest,
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* ask = static_cast<TMoveRowsAsk*>(p);
                 if (!ask || !MoveTableReady()) {
                   if (ask && ask->deliver) ask->deliver({});
                   return TDbResult::Done;
                 }
                 std::vector<TMoveRow> rows;
                 const TSqlStatus s = MoveRowsOf(t, ask->sUserID, rows);
                 if (s == TSqlStatus::Ok && ask->deliver) ask->deliver(std::move(rows));
                 return AsResult(s);
               },
               TDbRecord::Worker, &DbFreeRecord<TMoveRowsAsk>});
  db.Register(kMoveStateRequest,
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* set = static_cast<TMoveStateSet*>(p);
                 if (!set || !MoveTableReady()) {
                   if (set && set->done) set->done();
                   return TDbResult::Done;
                 }
                 const TSqlStatus s = t.InTransaction([&](TDbThread& tt) {
                   return MoveRowSetState(tt, set->sId, set->sUserID, set->nState, set->sKind);
                 });
                 if (s == TSqlStatus::Ok && set->done) set->done();
                 return AsResult(s);
               },
               TDbRecord::Worker, &DbFreeRecord<TMoveStateSet>});
}

}  // namespace quarn
