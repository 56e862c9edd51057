/*
 * Keeps login and chat bans in two database tables and brings them into force when the server
 * starts. LoadBlackList reads the tables into the ban lists; afterwards changes are posted as
 * records to the database worker, where the handlers registered by InstallBanRequests turn them
 * into SQL. Posting needs a worker set through SetBanDb, otherwise the request is logged and
 * dropped. Loading and storing share one rule: a row's end time counts only if its memo carries a
 * '*', and -1 means a ban without end.
 */
#include "database/worker/DbBans.h"

#include <atomic>
#include <cctype>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

// Put in front of an older row's memo when it is written back, so "spam" becomes "*spam", and
// stored alone as the memo of a new chat ban.
constexpr const char* kMarkedMemo = "*";

// Only the pointer is atomic. The lists are not owned here, so whoever sets them must keep them
// alive while a reader may still use them.
std::atomic<IBanLists*> g_banLists{nullptr};

// The worker the lists post to; the mutex is held across a post so that
// SetBanDb(nullptr) returns only once no post can still reach the worker.
std::mutex g_banDbMu;
// Guarded by g_banDbMu and not owned. Null means that no worker takes requests, and both post
// functions then return false.
TDbThread* g_banDb = nullptr;

// The key column of a login ban's kind (1 account, 2 user id, 3 IP address).
const char* BanKeyColumn(std::int32_t kind) {
  // These names are joined into the SQL text, where a bound value cannot stand for a column, so
  // they come only from this fixed set. Null tells the caller that the kind has no key.
  switch (kind) {
    case 1: return "sAccount";
    case 2: return "sUserId";
    case 3: return "sIpAddr";
    default: return nullptr;
  }
}

// The channel a 4404/4405 request names (ChatBanChannelParam); -1: every channel.
std::int32_t ChatBanChannelOf(const TThreadMsg& m) {
  // The request carries the channel plus one, which leaves 0 free for "no channel named": 1 gives
  // channel 0, 256 gives channel 255, and 0 or 257 gives -1.
  return m.nPlayer > 0 && m.nPlayer <= 256 ? static_cast<std::int32_t>(m.nPlayer - 1) : -1;
}

// The mark counts anywhere in the memo, not just in front, the same test as LIKE '%*%' in the
// deletes of expired rows. The two must stay alike.
bool Marked(const std::string& memo) { return memo.find('*') != std::string::npos; }

// Only a lost connection is passed on as such; a refused statement ends the request as done, just
// like a successful one.
TDbResult Result(TSqlStatus st) { return st == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done; }

std::string NowText() { return SqlDateTime(GetUnixTime()); }

}  // namespace

void SetBanLists(IBanLists* lists) { g_banLists.store(lists); }
IBanLists* BanLists() { return g_banLists.load(); }

void SetBanDb(TDbThread* db) {
  std::lock_guard<std::mutex> g(g_banDbMu);
  g_banDb = db;
}

// Takes the ban over in either case: after a false return it has been destroyed, and the caller
// has nothing left to post again.
bool PostBanLogin(std::unique_ptr<TBlackInfo> ban) {
  if (!ban) return false;
  std::lock_guard<std::mutex> g(g_banDbMu);
  if (!g_banDb) {
    OutErrorLog("ban lists: the login ban of '" + ban->sAccount + "/" + ban->sUserId + "/" + ban->sIpAddr +
                "' is not stored: no game database worker");
    return false;
  }
  // From release() on, the record belongs to the worker, so it must not be touched here any more.
  g_banDb->PostMsg(static_cast<std::uint32_t>(TM_ADDBLACKINFO), 0, ban.release());
  return true;
}

// The ident must be one whose handler expects a TThreadMsg. The worker gets a bare pointer, and
// TM_ADDBLACKINFO, for one, would cast it to a TBlackInfo.
bool PostBanMsg(std::uint32_t ident, std::unique_ptr<TThreadMsg> msg) {
  if (!msg) return false;
  std::lock_guard<std::mutex> g(g_banDbMu);
  if (!g_banDb) {
    OutErrorLog("ban lists: request " + std::to_string(ident) + " for '" + msg->sParam +
                "' is not stored: no game database worker");
    return false;
  }
  g_banDb->PostMsg(ident, 0, msg.release());
  return true;
}

// Holds the worker's lock for the whole load. The result is false as soon as one step failed,
// which does not mean that no bans were loaded. With null lists the tables are still tidied and
// the bans counted, but none is enforced.
bool LoadBlackList(TDbThread& db, IBanLists* lists) {
  std::lock_guard<TMyLock> g(db.Lock());
  const TSqlDialect& d = db.Dialect();
  // Taken once, so that the deletes and the checks in both reads judge expiry by the same moment.
  const std::int64_t now = GetUnixTime();
  // Each ban read is in force at once: a statement that fails later (a
  // write-back, the delete of expired rows) takes none back, and the steps
  // after it still run.
  bool ok = true;
  auto step = [&](TSqlStatus st, const char* what) {
    if (st == TSqlStatus::Ok) return;
    ok = false;
    OutErrorLog(std::string("ban lists: the start's ") + what + " failed; the bans read stay in force");
  };
  std::size_t chats = 0, logins = 0;
  // Only a marked row's time is valid: an older row is a ban without end
  // (made so below), never an expired one.
  step(db.Exec("DELETE FROM " + d.Table("Qrn_Disble_Chat") + " WHERE nTime >= 0 AND nTime <= ? AND sTab LIKE '%*%'",
               {SqlInt(now)}),
       "delete of expired chat bans");
  // Rows to mark are collected and updated after the read, since the SELECT is still running on
  // this connection while its callback is called.
  std::vector<TChatBlack> chatUps;
  step(db.Exec("SELECT Id, sUserId, nChannel, nTime, sTab FROM " + d.Table("Qrn_Disble_Chat"), {},
               [&](const TSqlRow& r) {
                 TChatBlack c;
                 c.nId = static_cast<std::int32_t>(r.Int(0));
                 c.sUserID = r.Text(1);
                 // A row without a user id is neither enforced nor written back. Skipped rows
                 // return true as well, because false would end the read and leave the bans after
                 // it unloaded.
                 if (c.sUserID.empty()) return true;
                 // Only the low byte names the channel, so a stored 259 is channel 3. The handlers
                 // below match with nChannel & 255 for the same reason.
                 c.Channel = static_cast<std::uint8_t>(r.Int(2) & 0xFF);
                 const std::string memo = r.Text(4);
                 if (Marked(memo)) {
                   c.nTime = static_cast<std::int32_t>(r.Int(3));
                 } else {
                   // Without the mark the stored time is ignored and the ban becomes endless.
                   // Writing back both -1 and the mark makes the next start read the same ban; the
                   // delete above spares it through nTime >= 0.
                   c.nTime = -1;
                   c.boUp = true;
                   c.sMemo = kMarkedMemo + memo;
                 }
                 // Still needed after the delete above, which may have failed and which leaves
                 // times below -1 in the table.
                 if (c.nTime != -1 && c.nTime <= now) return true;
                 if (lists) lists->AddChatBan(c);
                 ++chats;
                 // The move empties c, so it has to come after the ban was added to the lists.
                 if (c.boUp) chatUps.push_back(std::move(c));
                 return true;
               }),
       "read of the chat bans");
  // Older rows are written back marked, each table's in one transaction.
  if (!chatUps.empty())
    step(db.InTransaction([&](TDbThread& t) {
           for (const TChatBlack& c : chatUps) {
             const TSqlStatus s =
                 t.Exec("UPDATE " + d.Table("Qrn_Disble_Chat") + " SET sUserId = ?, nTime = ?, sTab = ? WHERE Id = ?",
                        {SqlText(c.sUserID), SqlInt(c.nTime), SqlText(c.sMemo), SqlInt(c.nId)});
             // The first failure ends the loop and becomes the result of the transaction, so step
             // reports the write-back once and not once per row.
             if (s != TSqlStatus::Ok) return s;
           }
           return TSqlStatus::Ok;
         }),
         "write-back of older chat bans");
  std::vector<TBlackInfo> loginUps;
  step(db.Exec("SELECT Id, sAccount, sUserId, sIpAddr, nVerify, sTab FROM " + d.Table("Qrn_Disble_List"), {},
               [&](const TSqlRow& r) {
                 TBlackInfo b;
                 b.nID = static_cast<std::int32_t>(r.Int(0));
                 b.sAccount = r.Text(1);
                 b.sUserId = r.Text(2);
                 b.sIpAddr = r.Text(3);
                 b.sMemo = r.Text(5);
                 if (Marked(b.sMemo)) {
                   b.nTime = static_cast<std::int32_t>(r.Int(4));
                 } else {
                   b.nTime = -1;
                   b.boUp = true;
                   b.sMemo = kMarkedMemo + b.sMemo;
                 }
                 // A row may hold several keys, and the IP address wins over the user id, which
                 // wins over the account: a row with account and IP address gets 3. With no key it
                 // gets 0, for which BanKeyColumn knows no column.
                 b.nType = !b.sIpAddr.empty() ? 3 : !b.sUserId.empty() ? 2 : !b.sAccount.empty() ? 1 : 0;
                 // Expired login rows are deleted only at the end of the load, so they are still
                 // met here and must be passed over.
                 if (b.nTime != -1 && b.nTime <= now) return true;
                 if (lists) lists->AddLoginBan(b);
                 ++logins;
                 if (b.boUp) loginUps.push_back(std::move(b));
                 return true;
               }),
       "read of the login bans");
  if (!loginUps.empty())
    step(db.InTransaction([&](TDbThread& t) {
           for (const TBlackInfo& b : loginUps) {
             const TSqlStatus s = t.Exec(
                 "UPDATE " + d.Table("Qrn_Disble_List") +
                     " SET sAccount = ?, sUserId = ?, sIpAddr = ?, nVerify = ?, sTab = ? WHERE Id = ?",
                 {SqlText(b.sAccount), SqlText(b.sUserId), SqlText(b.sIpAddr), SqlInt(b.nTime), SqlText(b.sMemo),
                  SqlInt(b.nID)});
             if (s != TSqlStatus::Ok) return s;
           }
           return TSqlStatus::Ok;
         }),
         "write-back of older login bans");
  // As for the chat bans: an older row that the write-back above could not
  // mark (refused, or never read) keeps its end-less ban for the next start.
  step(db.Exec("DELETE FROM " + d.Table("Qrn_Disble_List") + " WHERE nVerify > 0 AND nVerify <= ? AND sTab LIKE '%*%'",
               {SqlInt(now)}),
       "delete of expired login bans");
  // The counters also run without lists, which is what lets this line tell how many bans are not
  // being enforced.
  if (!lists && (chats > 0 || logins > 0))
    OutErrorLog("ban lists: " + std::to_string(logins) + " login and " + std::to_string(chats) +
                " chat bans were loaded but are not enforced (no ban list in this build)");
  return ok;
}

namespace {

// A login ban row this server wrote since its start, as written.
struct TWrittenBan {
  // Holds every column the insert sets, because the row's Id is not read back and these values
  // together are what finds the row again.
  std::string sAccount, sUserId, sIpAddr, sTab, sCreate;
  std::int32_t nVerify = 0;
};

// "Bob" equals "bOB", while "Bob" and "Bobby" already differ in length. The casts matter: tolower
// is undefined for a negative char.
bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Any kind other than 1 and 2 gives the IP address, so the kind has to be checked first, as the
// renewal does through BanKeyColumn.
const std::string& BanKeyOf(const TWrittenBan& w, std::int32_t kind) {
  return kind == 1 ? w.sAccount : kind == 2 ? w.sUserId : w.sIpAddr;
}

}  // namespace

// The handlers keep their own copies of the hooks, so these may be called long after this function
// has returned; whatever they refer to must live as long as the registrations. Each handler
// answers a null record with Done, and those that take a TThreadMsg do the same for an empty
// sParam.
void InstallBanRequests(TDbThread& db, TBanHooks hooks) {
  auto refresh = [hooks] {
    if (hooks.refreshDbServer) hooks.refreshDbServer();
  };
  // The login rows this server wrote (worker thread only): a renewal
  // replaces these and the row its ban was loaded from, never a row of the
  // same key that another server keeps on the same table.
  auto written = std::make_shared<std::vector<TWrittenBan>>();
  // The list of written rows is shared with this handler and starts out empty. A ban from before
  // the start is therefore replaced through the Id it was loaded with, not through the list.
  db.Register(static_cast<std::uint32_t>(TM_ADDBLACKINFO),
              {[hooks, refresh, written](TDbThread& t, std::uint64_t, void* p) {
                 auto* b = static_cast<TBlackInfo*>(p);
                 if (!b) return TDbResult::Done;
                 // The kicks stand whatever becomes of the row (a request
                 // held for the connection kicks again when it is retried).
                 if (hooks.kick) {
                   // Each key that is filled in is kicked, not just the one that nType names.
                   if (!b->sAccount.empty()) hooks.kick(1, b->sAccount);
                   if (!b->sUserId.empty()) hooks.kick(2, b->sUserId);
                   if (!b->sIpAddr.empty()) hooks.kick(3, b->sIpAddr);
                 }
                 const std::string table = t.Dialect().Table("Qrn_Disble_List");
                 const bool renewed = BanKeyColumn(b->nType) != nullptr;
                 const std::string& key = b->nType == 1 ? b->sAccount : b->nType == 2 ? b->sUserId : b->sIpAddr;
                 // The creation time is taken once and kept in the row, so the insert and the
                 // remembered entry hold the same text. A second NowText() could differ by a
                 // second, and the later delete would then miss the row.
                 TWrittenBan row{b->sAccount, b->sUserId, b->sIpAddr, b->sMemo, NowText(), b->nTime};
                 auto insert = [&](TDbThread& tx) {
                   return tx.Exec("INSERT INTO " + table +
                                      "(sAccount, sUserId, sIpAddr, sTab, nVerify, dCreateTime) VALUES(?, ?, ?, ?, ?, ?)",
                                  {SqlText(row.sAccount), SqlText(row.sUserId), SqlText(row.sIpAddr), SqlText(row.sTab),
                                   SqlInt(row.nVerify), SqlText(row.sCreate)});
                 };
                 // A renewal's row replaces the ban's own rows, in one
                 // transaction: the one it was loaded from and the ones
                 // this server wrote for its key (letter case ignored, as
                 // the lists match).
                 std::vector<std::size_t> replaced;
                 // Only the positions are noted here. The entries stay until the transaction has
                 // succeeded, so that the list keeps matching the table if it fails.
                 if (renewed && !key.empty())
                   for (std::size_t i = 0; i < written->size(); ++i)
                     if (SameKey(BanKeyOf((*written)[i], b->nType), key)) replaced.push_back(i);
                 const TSqlStatus st =
                     !renewed || key.empty()
                         ? insert(t)
                         : t.InTransaction([&](TDbThread& tx) {
                             // Renewing user "Bob", loaded as Id 7, deletes row 7, then the rows
                             // written here for "bob" in any letter case, then inserts the new
                             // row. A ban that was not loaded from the table has no Id above 0 and
                             // skips the first step.
                             if (b->nID > 0) {
                               const TSqlStatus d = tx.Exec("DELETE FROM " + table + " WHERE Id = ?", {SqlInt(b->nID)});
                               if (d != TSqlStatus::Ok) return d;
                             }
                             for (std::size_t i : replaced) {
                               const TWrittenBan& w = (*written)[i];
                               const TSqlStatus d = tx.Exec(
                                   "DELETE FROM " + table +
                                       " WHERE sAccount = ? AND sUserId = ? AND sIpAddr = ? AND sTab = ? AND nVerify = ? "
                                       "AND dCreateTime = ?",
                                   {SqlText(w.sAccount), SqlText(w.sUserId), SqlText(w.sIpAddr), SqlText(w.sTab),
                                    SqlInt(w.nVerify), SqlText(w.sCreate)});
                               if (d != TSqlStatus::Ok) return d;
                             }
                             return insert(tx);
                           });
                 // Leaves before the list is changed, so a retry finds the same entries to replace
                 // and builds its row afresh.
                 if (st == TSqlStatus::Lost) return TDbResult::Lost;
                 if (st == TSqlStatus::Ok) {
                   // The positions are in rising order and are erased from the back: with 1 and 3,
                   // erasing 1 first would move the other entry to 2 and the wrong one would go.
                   for (auto i = replaced.rbegin(); i != replaced.rend(); ++i)
                     written->erase(written->begin() + static_cast<std::ptrdiff_t>(*i));
                   // Moved only now, since the insert lambda refers to this row and must have run
                   // before.
                   written->push_back(std::move(row));
                 }
                 refresh();
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TBlackInfo>});
  db.Register(static_cast<std::uint32_t>(TM_DELBLACKINFO),
              {[refresh](TDbThread& t, std::uint64_t, void* p) {
                 auto* m = static_cast<TThreadMsg*>(p);
                 if (!m || m->sParam.empty()) return TDbResult::Done;
                 // The kind is the low byte of nParam, so 0x102 means 2, a user id. A kind without
                 // a column ends the request with nothing deleted.
                 const char* column = BanKeyColumn(m->nParam & 0xFF);
                 if (!column) return TDbResult::Done;
                 // Lifting a ban removes each row with this key, also those another server wrote,
                 // whereas a renewal spares them.
                 const TSqlStatus st = t.Exec(
                     "DELETE FROM " + t.Dialect().Table("Qrn_Disble_List") + " WHERE LOWER(" + column + ") = LOWER(?)",
                     {SqlText(m->sParam)});
                 if (st == TSqlStatus::Lost) return TDbResult::Lost;
                 refresh();
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsg>});
  db.Register(static_cast<std::uint32_t>(TM_ADDCHATBLACKINFO),
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* m = static_cast<TThreadMsg*>(p);
                 if (!m || m->sParam.empty()) return TDbResult::Done;
                 // Here nParam is the channel and nPlayer the end time, unlike in the two requests
                 // below, where nPlayer names the channel. The low 32 bits are read as signed, so
                 // 0xFFFFFFFF is stored as -1, a ban without end. The mark in sTab makes the next
                 // start accept the time.
                 return Result(t.Exec("INSERT INTO " + t.Dialect().Table("Qrn_Disble_Chat") +
                                          "(sUserId, nChannel, nTime, sTab, dCreateTime) VALUES(?, ?, ?, ?, ?)",
                                      {SqlText(m->sParam), SqlInt(m->nParam),
                                       SqlInt(static_cast<std::int32_t>(m->nPlayer & 0xFFFFFFFF)),
                                       SqlText(kMarkedMemo), SqlText(NowText())}));
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsg>});
  db.Register(static_cast<std::uint32_t>(TM_DELCHATBLACKINFO),
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* m = static_cast<TThreadMsg*>(p);
                 if (!m || m->sParam.empty()) return TDbResult::Done;
                 const std::string sql = "DELETE FROM " + t.Dialect().Table("Qrn_Disble_Chat") + " WHERE sUserId = ?";
                 const std::int32_t channel = ChatBanChannelOf(*m);
                 // Without a channel the user's bans on all channels go.
                 if (channel < 0) return Result(t.Exec(sql, {SqlText(m->sParam)}));
                 return Result(t.Exec(sql + " AND (nChannel & 255) = ?", {SqlText(m->sParam), SqlInt(channel)}));
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsg>});
  db.Register(static_cast<std::uint32_t>(TM_UPCHATBLACKINFO),
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* m = static_cast<TThreadMsg*>(p);
                 if (!m || m->sParam.empty()) return TDbResult::Done;
                 // sTab is left as it is, so the new time counts at the next start only for rows
                 // that already carry the mark. A user without a row gets none from this request.
                 const std::string sql =
                     "UPDATE " + t.Dialect().Table("Qrn_Disble_Chat") + " SET nTime = ?, dCreateTime = ? WHERE sUserId = ?";
                 const std::int32_t channel = ChatBanChannelOf(*m);
                 if (channel < 0) return Result(t.Exec(sql, {SqlInt(m->nParam), SqlText(NowText()), SqlText(m->sParam)}));
                 // The values follow the order of the question marks, so the channel comes last,
                 // like the condition added for it.
                 return Result(t.Exec(sql + " AND (nChannel & 255) = ?",
                                      {SqlInt(m->nParam), SqlText(NowText()), SqlText(m->sParam), SqlInt(channel)}));
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsg>});
}

}  // namespace quarn
