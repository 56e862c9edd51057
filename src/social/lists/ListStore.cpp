/*
 * Turns list changes and log-on loads into SQL on the worker's connection. InstallSocialListStore
 * registers a handler for each request ident; the handler reads its TSocialListRequest, picks the
 * table by the request's kind and not by the ident, and runs one statement. Only a lost connection
 * is reported as Lost, other outcomes count as Done. Loaded rows leave through the deliver hook,
 * together with the owner's user id.
 */
#include "social/lists/ListStore.h"

#include <memory>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

namespace {

// Both names are spliced into the SQL text, so they must stay literals; user ids and jobs go in as
// bound parameters.
struct TListTable {
  const char* table;
  const char* other;  // the column of the other character
};

// A kind that is neither Black nor Revenge, even one outside the enum, ends at the friend table.
TListTable ListTableOf(TSocialListKind k) {
  switch (k) {
    case TSocialListKind::Black: return {"TBL_BLACK", "FLD_BUSERID"};
    case TSocialListKind::Revenge: return {"TBL_Revenge", "FLD_FUSERID"};
    case TSocialListKind::Friend: break;
  }
  return {"TBL_FRIEND", "FLD_FUSERID"};
}

}  // namespace

std::string SocialListJobName(std::int32_t nJob) {
  switch (nJob) {
    case 0: return "战士";
    case 1: return "法师";
    case 2: return "道士";
    default: return {};
  }
}

TSqlStatus SocialListAdd(TDbThread& db, const TSocialListRequest& r) {
  const TListTable t = ListTableOf(r.kind);
  const std::string table = db.Dialect().Table(t.table);
  // Revenge entries are stored without a job; r.row.sJob is not read for them.
  if (r.kind == TSocialListKind::Revenge)
    return db.Exec("INSERT INTO " + table + " (FLD_USERID, FLD_FUSERID) VALUES (?, ?)",
                   {SqlText(r.row.sUserID), SqlText(r.row.sOtherID)});
  return db.Exec("INSERT INTO " + table + " (FLD_USERID, " + t.other + ", FLD_JOB) VALUES (?, ?, ?)",
                 {SqlText(r.row.sUserID), SqlText(r.row.sOtherID), SqlText(r.row.sJob)});
}

// Matches on owner and other id together, so duplicate rows of one pair go in a single delete.
TSqlStatus SocialListDel(TDbThread& db, const TSocialListRequest& r) {
  const TListTable t = ListTableOf(r.kind);
  return db.Exec("DELETE FROM " + db.Dialect().Table(t.table) + " WHERE FLD_USERID = ? AND " + t.other + " = ?",
                 {SqlText(r.row.sUserID), SqlText(r.row.sOtherID)});
}

// Appends to rows without clearing it, so the caller passes an empty vector.
TSqlStatus SocialListLoad(TDbThread& db, TSocialListKind kind, const std::string& sUserID,
                          std::vector<TSocialListRow>& rows) {
  const TSqlDialect& d = db.Dialect();
  const TListTable t = ListTableOf(kind);
  if (kind == TSocialListKind::Revenge)
    return db.Exec("SELECT a.FLD_USERID, a.FLD_FUSERID FROM " + d.ReadTable(t.table, "a") + " WHERE a.FLD_USERID = ?",
                   {SqlText(sUserID)}, [&](const TSqlRow& r) {
                     // Name, job and level stay empty here, since enemies are read without their
                     // character rows.
                     rows.push_back({r.Text(0), r.Text(1), {}, {}, 0});
                     return true;
                   });
  return db.Exec("SELECT a.FLD_USERID, a." + std::string(t.other) + ", a.FLD_JOB, b.FLD_CHARACTER, b.FLD_LEVEL FROM " +
                     d.ReadTable(t.table, "a") + " JOIN " + d.ReadTable("TBL_CHARACTER", "b") + " ON a." + t.other +
                     " = b.FLD_USERID WHERE a.FLD_USERID = ?",
                 {SqlText(sUserID)}, [&](const TSqlRow& r) {
                   // The select gives job before name while the struct holds name before job,
                   // hence column 3 ahead of column 2.
                   rows.push_back({r.Text(0), r.Text(1), r.Text(3), r.Text(2), static_cast<std::int32_t>(r.Int(4))});
                   return true;
                 });
}

void InstallSocialListStore(TDbThread& db, TListStoreHooks hooks) {
  // Shared, because the load handlers are copied into the registry and use the hooks after this
  // call has returned.
  auto h = std::make_shared<TListStoreHooks>(std::move(hooks));
  auto change = [](bool add) {
    return [add](TDbThread& t, std::uint64_t, void* p) {
      auto* r = static_cast<TSocialListRequest*>(p);
      if (!r) return TDbResult::Done;
      const TSqlStatus s = add ? SocialListAdd(t, *r) : SocialListDel(t, *r);
      return s == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done;
    };
  };
  for (std::int32_t id : {TM_ADDFRIEND, TM_ADDBLACK, TM_AddRevenge})
    db.Register(static_cast<std::uint32_t>(id), {change(true), TDbRecord::Worker, &DbFreeRecord<TSocialListRequest>});
  for (std::int32_t id : {TM_DELFRIEND, TM_DELBLACK, TM_DELRevenge})
    db.Register(static_cast<std::uint32_t>(id), {change(false), TDbRecord::Worker, &DbFreeRecord<TSocialListRequest>});
  for (std::int32_t id : {TM_LOADFRIEND, TM_LOADBLACK, TM_LoadRevenge})
    db.Register(static_cast<std::uint32_t>(id),
                {[h](TDbThread& t, std::uint64_t, void* p) {
                   auto* r = static_cast<TSocialListRequest*>(p);
                   if (!r) return TDbResult::Done;
                   std::vector<TSocialListRow> rows;
                   const TSqlStatus s = SocialListLoad(t, r->kind, r->row.sUserID, rows);
                   if (s == TSqlStatus::Lost) return TDbResult::Lost;
                   // An empty list that loaded well is delivered too; a failed statement delivers
                   // nothing.
                   if (s == TSqlStatus::Ok && h->deliver) h->deliver(r->row.sUserID, r->kind, std::move(rows));
                   return TDbResult::Done;
                 },
                 TDbRecord::Worker, &DbFreeRecord<TSocialListRequest>});
}

}  // namespace quarn
