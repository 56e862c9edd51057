/*
 * Runs the mail table's SQL on the database worker: storing, listing, reading, deleting and
 * handing over attachments. InstallMailStore ties request idents to these functions, and their
 * results leave through the hooks, either as a client message or as a message queued to the
 * player. Taking an attachment has two stages: a take only queues the text and leaves the row
 * waiting, and MailStoreMarkTaken closes the row later. ReadFlag, RecvFlag and Deleted carry a
 * mail's state between the requests, so their conditions in the SQL must agree with each other.
 */
#include "social/mail/MailStore.h"

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbMails.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "social/mail/MailJson.h"

namespace quarn {

namespace {

std::string MailNow() { return SqlDateTime(GetUnixTime()); }

// A stored attachment text that can be handed over: a JSON array with at
// least one element.
bool MailTakeable(const std::string& sItem) {
  // A text that fails to parse gives a discarded value, which is no array. "[]" and "{}" are
  // refused too, while "[{}]" passes, since the elements themselves are not looked at.
  const nlohmann::json j = MailJsonParse(sItem);
  return j.is_array() && !j.empty();
}

std::string MailDump(const nlohmann::ordered_json& j) {
  // Writes one compact line. Bytes that are not valid UTF-8 are replaced, where the default
  // handler would throw on the worker's thread.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The client forms of the whole items an attachment list carries.
bool MailItemDetails(const std::string& sItem, const std::string& sUserID, nlohmann::ordered_json& stored,
                     nlohmann::ordered_json& details) {
  // The limits are checked here because the ordered parse below, which keeps the keys in their
  // stored order, does not go through MailJsonParse.
  if (!MailJsonWithinLimits(sItem)) return false;
  stored = nlohmann::ordered_json::parse(sItem, nullptr, false);
  if (!stored.is_array()) return false;
  details = nlohmann::ordered_json::array();
  for (const auto& e : stored) {
    if (!e.is_object()) continue;
    auto d = e.find("ItemDetail");
    // Entries without an item text, such as currencies, stay in stored but add nothing to details.
    // A list of one currency and one item gives two stored entries and one detail, so positions in
    // the two arrays need not match.
    if (d == e.end() || !d->is_string() || d->get<std::string>().empty()) continue;
    TUserItem item;
    if (item.Fromstring(d->get<std::string>(), true) == 0 || item.GetwIndex() <= 0) continue;
    nlohmann::ordered_json c = nlohmann::ordered_json::parse(UserItemToClient(item, sUserID), nullptr, false);
    if (!c.is_discarded()) details.push_back(std::move(c));
  }
  // True means that the list was readable; details may still be empty.
  return true;
}

}  // namespace

TSqlStatus MailStoreAdd(TDbThread& db, const TMailInfo& mail) {
  const TSqlDialect& d = db.Dialect();
  std::string sUserID = mail.sUserID;
  // Same name lookup as in MailMoveWrite, but outside a move: with no payment to return, an
  // unknown name ends with Ok and no log line.
  if (sUserID.size() > 1 && sUserID[0] == '#') {
    std::string found;
    bool any = false;
    const TSqlStatus s = db.Exec("SELECT FLD_USERID FROM " + d.ReadTable("TBL_CHARACTER") + " WHERE FLD_CHARACTER = ?",
                                 {SqlText(sUserID.substr(1))}, [&](const TSqlRow& r) {
                                   found = r.Text(0);
                                   any = true;
                                   return false;
                                 });
    if (s != TSqlStatus::Ok) return s;
    if (!any) return TSqlStatus::Ok;  // no such character: the mail is dropped
    sUserID = found;
  }
  // Pruning and insert share one transaction, so an old mail is not lost when the new one fails to
  // be written.
  return db.InTransaction([&](TDbThread& t) {
    return MailStoreInsert(d, sUserID, mail, [&t](std::string_view sql, std::span<const TSqlValue> params,
                                                 const TSqlRowFn& onRow) { return t.Exec(sql, params, onRow); });
  });
}

TSqlStatus MailStoreInsert(const TSqlDialect& d, const std::string& sUserID, const TMailInfo& mail,
                           const TMailSqlExec& exec) {
  const std::string table = d.Table("Tbl_Mail");
  // A mail without a recipient id skips the pruning but is still inserted.
  if (!sUserID.empty()) {
    std::int64_t rows = 0;
    const TSqlValue user[] = {SqlText(sUserID)};
    // Rows with Deleted = 1 are counted as well, since deleting a mail only sets a flag.
    TSqlStatus s = exec("SELECT COUNT(*) FROM " + table + " WHERE UserID = ?", user, [&](const TSqlRow& r) {
      rows = r.Int(0);
      return false;
    });
    if (s != TSqlStatus::Ok) return s;
    if (rows >= kMailRowsKept) {
      // The oldest row that may go: never a whole-item mail, never one
      // whose attachment still waits.
      const TSqlValue prune[] = {SqlText(sUserID), SqlInt(kMailKindWholeItem)};
      // One row at most goes per insert. An unread mail without attachment may go, and so may one
      // whose attachment was taken. If every row is protected, nothing is deleted and the user's
      // count grows past kMailRowsKept. Top and Limit are both written because SQL dialects put
      // the row limit in different places.
      s = exec("DELETE FROM " + table + " WHERE Id IN (SELECT " + d.Top(1) + "Id FROM " + table +
                   " WHERE UserID = ? AND Type < ? AND NOT (RecvFlag = 0 AND Item <> '') ORDER BY Id" + d.Limit(1) +
                   ")",
               prune, {});
      if (s != TSqlStatus::Ok) return s;
    }
  }
  // The order follows the placeholders; ReadFlag and Deleted are literals in the statement. A mail
  // without attachment starts with RecvFlag 1, as there is nothing to take, which lets
  // MailStoreDelAll remove it once it is read.
  const TSqlValue row[] = {SqlInt(mail.btType), SqlText(sUserID), SqlText(mail.sSendName), SqlText(mail.sLable),
                           SqlText(mail.sMemo), SqlText(mail.sItem), SqlText(MailNow()),
                           SqlInt(mail.sItem.empty() ? 1 : 0)};
  return exec("INSERT INTO " + table +
                  " (Type, UserID, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag, Deleted) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0)",
              row, {});
}

TSqlStatus MailStoreQuery(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r, bool bNewOnly) {
  // An unset hook counts as online; for a player who has left, the query is skipped and no answer
  // is sent.
  if (h.online && !h.online(r.sUserID)) return TSqlStatus::Ok;
  const TSqlDialect& d = db.Dialect();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  bool unread = false;
  const TSqlStatus s = db.Exec(
      "SELECT " + d.Top(kMailListRows) +
          "Id, Type, SendName, Lable, Memo, Item, dCreateTime, ReadFlag, RecvFlag FROM " + d.ReadTable("Tbl_Mail") +
          " WHERE UserID = ? AND Deleted = 0 ORDER BY dCreateTime DESC, Id DESC" + d.Limit(kMailListRows),
      {SqlText(r.sUserID)}, [&](const TSqlRow& row) {
        if (row.Int(7) != 1) unread = true;
        // The new-mail check stops at the first unread row: read flags 1, 1, 0, 1 end it at the
        // third. It sees only the newest kMailListRows mails, so an older unread one raises no
        // notice.
        if (bNewOnly) return !unread;
        nlohmann::ordered_json o;
        o["Id"] = row.Int(0);
        o["btType"] = row.Int(1);
        o["sChrName"] = r.sCharName;
        o["sSendName"] = row.Text(2);
        o["sLable"] = row.Text(3);
        o["sMemo"] = row.Text(4);
        o["dCreateTime"] = row.Text(6);
        o["btReadFlag"] = row.Int(7);
        o["btRecvFlag"] = row.Int(8);
        const std::string sItem = row.Text(5);
        if (!sItem.empty()) {
          nlohmann::ordered_json stored, details;
          // An unreadable attachment text is logged and the mail is still listed, only without its
          // two item fields.
          if (MailItemDetails(sItem, r.sUserID, stored, details)) {
            o["sItemDetail"] = std::move(details);
            o["sItem"] = std::move(stored);
          } else {
            OutErrorLog(">>>>>TDbThread.QueryMail Err(" + sItem.substr(0, 200) + ")");
          }
        }
        list.push_back(std::move(o));
        return true;
      });
  if (s != TSqlStatus::Ok) return s;
  // The check stays silent when nothing is unread, while the full query answers even with an empty
  // list.
  if (bNewOnly) {
    if (unread && h.send) h.send(r.sUserID, SM_NEWMAIL, 0, 0, {});
  } else if (h.send) {
    h.send(r.sUserID, SM_QUERYMAIL, 0, 0, MailDump(list));
  }
  return TSqlStatus::Ok;
}

TSqlStatus MailStoreRead(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r) {
  if (h.online && !h.online(r.sUserID)) return TSqlStatus::Ok;
  const std::string table = db.Dialect().Table("Tbl_Mail");
  bool found = false;
  std::int64_t kind = 0;
  std::string title;
  TSqlStatus s = db.Exec("SELECT Type, Lable FROM " + table + " WHERE Id = ? AND UserID = ? AND ReadFlag = 0",
                         {SqlInt(r.nId), SqlText(r.sUserID)}, [&](const TSqlRow& row) {
                           found = true;
                           kind = row.Int(0);
                           title = row.Text(1);
                           return false;
                         });
  // Not found covers a mail that is missing, belongs to another user or was read before; each ends
  // quietly with Ok.
  if (s != TSqlStatus::Ok || !found) return s;
  std::int64_t changed = 0;
  s = db.Exec("UPDATE " + table + " SET ReadFlag = 1 WHERE Id = ? AND ReadFlag = 0", {SqlInt(r.nId)}, {}, &changed);
  // The update repeats ReadFlag = 0, so only the request that really flips the flag queues
  // RM_MAILOP, and the read script is not started twice for one mail.
  if (s != TSqlStatus::Ok || changed != 1) return s;
  if (h.queue) h.queue(r.sUserID, RM_MAILOP, kind, r.nId, title, {}, 0);
  return TSqlStatus::Ok;
}

TSqlStatus MailStoreDel(TDbThread& db, const TMailRequest& r) {
  // Only marks the row. A mail whose attachment still waits matches nothing, and the result is Ok
  // all the same; no count is taken and no answer is sent.
  return db.Exec("UPDATE " + db.Dialect().Table("Tbl_Mail") +
                     " SET Deleted = 1, dDeleteTime = ? WHERE Id = ? AND UserID = ? AND (Item = '' OR RecvFlag = 1)",
                 {SqlText(MailNow()), SqlInt(r.nId), SqlText(r.sUserID)});
}

TSqlStatus MailStoreTakeOne(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r) {
  if (h.online && !h.online(r.sUserID)) return TSqlStatus::Ok;
  const TSqlDialect& d = db.Dialect();
  bool found = false;
  std::int64_t kind = 0;
  std::string sItem, title;
  TSqlStatus s = db.Exec("SELECT Item, Type, Lable FROM " + d.Table("Tbl_Mail") +
                             " WHERE Id = ? AND UserID = ? AND RecvFlag = 0 AND Deleted = 0 AND Item <> ''",
                         {SqlInt(r.nId), SqlText(r.sUserID)}, [&](const TSqlRow& row) {
                           found = true;
                           sItem = row.Text(0);
                           kind = row.Int(1);
                           title = row.Text(2);
                           return false;
                         });
  // An attachment text that is no filled array also ends here with Ok, and its row stays waiting.
  // A repeated request that arrives before the row is marked queues the attachment again; the
  // RecvFlag condition in MailStoreMarkTaken lets just one of them close the row.
  if (s != TSqlStatus::Ok || !found || !MailTakeable(sItem)) return s;
  // The row stays waiting: the player's record takes the attachment and is
  // saved, and the row is marked taken once that record is stored.
  if (h.queue) h.queue(r.sUserID, RM_THR_GETMAIL, kind, r.nId, title, sItem, r.nFlags);
  return TSqlStatus::Ok;
}

TSqlStatus MailStoreTakeAll(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r) {
  if (h.online && !h.online(r.sUserID)) return TSqlStatus::Ok;
  const TSqlDialect& d = db.Dialect();
  struct TRow {
    std::int64_t id, kind;
    std::string item;
  };
  std::vector<TRow> rows;
  // Counts the mails without attachment that this request marks read; it decides at the end
  // whether an answer is due from here.
  std::int64_t read = 0;
  TSqlStatus s = db.Exec("UPDATE " + d.Table("Tbl_Mail") +
                             " SET ReadFlag = 1 WHERE ReadFlag = 0 AND UserID = ? AND Deleted = 0 AND Item = ''",
                         {SqlText(r.sUserID)}, {}, &read);
  if (s != TSqlStatus::Ok) return s;
  // Committed rows only (no dirty read): a mail another connection is
  // still writing is not handed over before it is there.
  s = db.Exec("SELECT " + d.Top(kMailListRows) + "Id, Item, Type FROM " + d.Table("Tbl_Mail") +
                  " WHERE RecvFlag = 0 AND UserID = ? AND Deleted = 0 AND Item <> '' ORDER BY dCreateTime DESC, Id DESC" +
                  d.Limit(kMailListRows),
              {SqlText(r.sUserID)}, [&](const TSqlRow& row) {
                // The text is checked before it is moved into the row, so the order of these two
                // steps matters.
                std::string item = row.Text(1);
                // A text that cannot be handed over stays waiting, as a
                // single take leaves it.
                if (MailTakeable(item)) rows.push_back({row.Int(0), row.Int(2), std::move(item)});
                return true;
              });
  if (s != TSqlStatus::Ok) return s;
  // Each attachment is its own move: its row stays waiting until the
  // record that took it is stored (its answer comes then).
  for (const TRow& row : rows)
    if (h.queue) h.queue(r.sUserID, RM_THR_GETMAIL, row.kind, row.id, {}, row.item, r.nFlags | kMailTakeAll);
  // With three unread text mails and no attachment, read is 3 and rows is empty, so the answer is
  // sent here. With one attachment queued as well, the answer is left to that attachment's move.
  // When nothing was marked or queued, nothing is sent.
  if (read > 0 && rows.empty() && h.send) h.send(r.sUserID, SM_MAILGETITEM, 2, 0, {});
  return TSqlStatus::Ok;
}

// The condition RecvFlag = 0 lets a row be taken once. Callers must look at changed and not only
// at the status: a row taken before gives Ok with 0. ReadFlag is set too, so MailStoreDelAll can
// remove the mail afterwards.
TSqlStatus MailStoreMarkTaken(TDbThread& db, std::int64_t nId, const std::string& sUserID, std::int64_t& changed) {
  changed = 0;
  return db.Exec("UPDATE " + db.Dialect().Table("Tbl_Mail") +
                     " SET ReadFlag = 1, RecvFlag = 1, dRecvTime = ? WHERE Id = ? AND UserID = ? AND RecvFlag = 0",
                 {SqlText(MailNow()), SqlInt(nId), SqlText(sUserID)}, {}, &changed);
}

TSqlStatus MailStoreDelAll(TDbThread& db, const TMailStoreHooks& h, const TMailRequest& r) {
  // Both flags must be 1: a read mail whose attachment waits has RecvFlag 0 and stays. The answer
  // goes out even when no row matched, but not after an SQL failure.
  if (h.online && !h.online(r.sUserID)) return TSqlStatus::Ok;
  const TSqlStatus s =
      db.Exec("UPDATE " + db.Dialect().Table("Tbl_Mail") +
                  " SET Deleted = 1, dDeleteTime = ? WHERE UserID = ? AND ReadFlag = 1 AND RecvFlag = 1 AND Deleted = 0",
              {SqlText(MailNow()), SqlText(r.sUserID)});
  if (s == TSqlStatus::Ok && h.send) h.send(r.sUserID, SM_MAILRESPONSE, 0, 0, {});
  return s;
}

void InstallMailStore(TDbThread& db, TDbMails& queue, TMailStoreHooks hooks) {
  // Each registered handler holds a share of the hooks, so they outlive this call for as long as a
  // handler exists.
  auto h = std::make_shared<TMailStoreHooks>(std::move(hooks));
  queue.SetWriter([](TDbThread& t, const TMailInfo& m) { return MailStoreAdd(t, m); });
  using TOp = TSqlStatus (*)(TDbThread&, const TMailStoreHooks&, const TMailRequest&);
  struct TRow {
    std::int32_t ident;
    TOp op;
  };
  // The lambdas without captures fit functions with other parameters to the one TOp signature, so
  // a new request needs only a row here.
  static constexpr TRow kRows[] = {
      {TM_QUERYMAIL, [](TDbThread& t, const TMailStoreHooks& hk, const TMailRequest& r) {
         return MailStoreQuery(t, hk, r, false);
       }},
      {TM_QUERYNEWMAIL, [](TDbThread& t, const TMailStoreHooks& hk, const TMailRequest& r) {
         return MailStoreQuery(t, hk, r, true);
       }},
      {TM_READMAIL, &MailStoreRead},
      {TM_DELMAIL, [](TDbThread& t, const TMailStoreHooks&, const TMailRequest& r) { return MailStoreDel(t, r); }},
      {TM_GETMAILITEM, &MailStoreTakeOne},
      {TM_GETMAILALLITEM, &MailStoreTakeAll},
      {TM_DELALLMAIL, &MailStoreDelAll},
      {kMailMarkTakenRequest, [](TDbThread& t, const TMailStoreHooks& hk, const TMailRequest& r) {
         std::int64_t changed = 0;
         const TSqlStatus st = MailStoreMarkTaken(t, r.nId, r.sUserID, changed);
         // The client is answered only when this request closed the row; a repeated mark sends
         // nothing. Mail 7 gives 1 and 7, or 2 and 0 when it belongs to a take-all.
         if (st == TSqlStatus::Ok && changed == 1 && hk.send)
           hk.send(r.sUserID, SM_MAILGETITEM, (r.nFlags & kMailTakeAll) != 0 ? 2 : 1,
                   (r.nFlags & kMailTakeAll) != 0 ? 0 : r.nId, {});
         return st;
       }},
  };
  for (const TRow& row : kRows) {
    const TOp op = row.op;
    db.Register(static_cast<std::uint32_t>(row.ident),
                {[h, op](TDbThread& t, std::uint64_t, void* p) {
                   // The cast checks nothing, so whatever is posted under these idents must be a
                   // TMailRequest. The record is the worker's and is freed as that type.
                   auto* r = static_cast<TMailRequest*>(p);
                   if (!r) return TDbResult::Done;
                   const TSqlStatus s = op(t, *h, *r);
                   // Only Lost is passed on to the worker; any other failure ends the request as
                   // Done.
                   return s == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done;
                 },
                 TDbRecord::Worker, &DbFreeRecord<TMailRequest>});
  }
}

}  // namespace quarn
