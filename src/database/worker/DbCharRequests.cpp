/*
 * Handles the worker requests for ranking looks, shop pre-orders and top-ups of offline
 * characters. InstallCharRequests registers the handlers, which share one set of hooks and call
 * QuerySortLook, PreOrder or AssistMoneyOffline. The first two answer the player through
 * sendToPlayer and return Lost when they fail without a connection. A top-up reports through its
 * ticket and the completion flag instead, and is never returned as Lost. Its money and its ledger
 * key are written in one transaction, so a repeated request can be recognised.
 */
#include "database/worker/DbCharRequests.h"

#include <cstring>
#include <memory>
#include <optional>
#include <variant>
#include <vector>
#include <nlohmann/json.hpp>

#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

// The kind of the back office's moves in the ledger (player/PlayMoves.h's
// kMoveConsole): an offline grant writes its key there.
constexpr const char* kAssistKind = "console";

// A missing key or a value that is not a number gives 0, so the string "12" reads as 0. Fractions
// are cut toward zero: 9.9 becomes 9.
std::int64_t PreOrderJsonInt(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number_integer() || it->is_number_unsigned()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  return 0;
}

// A value that is not a string comes back as its JSON text, so a channelid of 7 and one of "7"
// both give 7. A missing key gives an empty string.
std::string PreOrderJsonText(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

// A user id without a row still returns true, with `look` left empty by the clear; false means
// that the statement itself failed.
bool QuerySortLook(TDbThread& db, bool hero, const std::string& userId, std::string& look) {
  look.clear();
  const TSqlStatus st = db.Exec("SELECT FLD_FEATURE FROM " + db.Dialect().ReadTable(hero ? "TBL_HERO" : "TBL_CHARACTER") +
                                    " WHERE FLD_USERID = ?",
                                {SqlText(userId)}, [&](const TSqlRow& r) {
                                  look = r.Text(0);
                                  return false;
                                });
  return st == TSqlStatus::Ok;
}

bool PreOrder(TDbThread& db, const TCharRequestHooks& hooks, const TPreOrderMsg& msg, std::string& orderId) {
  // With exceptions turned off, malformed text yields a discarded value, which the next test
  // catches together with valid JSON that is no object, such as [1].
  const nlohmann::json j = nlohmann::json::parse(msg.sMsg, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    OutErrorLog("TDbThread.PreOrder: the order of " + msg.sUserID + " is not a JSON object; nothing written");
    return false;
  }
  // The id is set before the insert, so `orderId` may be filled although no row exists; callers
  // must go by the return value. A request that is run again draws a new id.
  orderId = hooks.newOrderId ? hooks.newOrderId() : std::string();
  const std::int64_t price = PreOrderJsonInt(j, "price");
  const std::int64_t productId = PreOrderJsonInt(j, "productId");
  const std::int64_t productIndex = PreOrderJsonInt(j, "productIndex");
  const std::string channel = PreOrderJsonText(j, "channelid");
  const std::string serverId = std::to_string(hooks.serverId ? hooks.serverId() : 0);
  const TSqlDialect& d = db.Dialect();
  // The row keeps the client's price as it came: nothing is granted from it.
  const std::string sql = "INSERT INTO " + d.Table("pay") +
                          "(PayId, sGameOrder, sRoleId, Account, sChrName, nExtid, SdkId, ServerId, ProductId, Gold, "
                          "nRealGold, Drawout, tOrderTime) VALUES('', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?)";
  OutDataLog("TDbThread.PreOrder, order = " + orderId + ", user = " + msg.sUserID);
  // The eleven values follow the question marks, not the full column list, since PayId and Drawout
  // are literals. The client's productId goes to nExtid and its productIndex to ProductId, and the
  // price is bound twice, for Gold and nRealGold.
  const TSqlStatus st =
      db.Exec(sql, {SqlText(orderId), SqlText(msg.sUserID), SqlText(msg.sAccount), SqlText(msg.sChrName),
                    SqlInt(productId), SqlText(channel), SqlText(serverId), SqlInt(productIndex), SqlInt(price),
                    SqlInt(price), SqlText(SqlDateTime(GetUnixTime()))});
  if (st != TSqlStatus::Ok) {
    OutErrorLog("异常TDbThread.PreOrder, order = " + orderId + ", user = " + msg.sUserID);
    return false;
  }
  return true;
}

// The body of the transaction sets `out`, while `st` tells whether the transaction held. The body
// returns Ok with `out` still Failed when it declines without a database error, so both must be
// read.
TAssistOutcome AssistMoneyOffline(TDbThread& db, const TCharRequestHooks& hooks, const TAssistMoneyParam& p) {
  constexpr std::size_t kMoneyBytes = 800;  // 100 balances
  if (!hooks.topUp) return TAssistOutcome::Failed;
  const bool keyed = !p.sKey.empty();
  TAssistOutcome out = TAssistOutcome::Failed;
  const TSqlStatus st = db.InTransaction([&](TDbThread& t) {
    // Each run of the body starts from Failed, so no result of an earlier run can remain.
    out = TAssistOutcome::Failed;
    const TSqlDialect& d = t.Dialect();
    if (keyed) {
      // The key, in the same transaction as the money: a request asked
      // again (the platform's retry, also after a restart, or after the
      // character has played since) finds it.
      std::vector<TLedgerRow> rows;
      TSqlStatus s = LedgerRowsOf(t, p.sKey, rows);
      if (s != TSqlStatus::Ok) return s;
      // A key with rows ends the top-up here without a write. It counts as Before as soon as one
      // row holds the same request text as sSig, otherwise as Other: the key was used for
      // something else.
      if (!rows.empty()) {
        out = TAssistOutcome::Other;
        for (const TLedgerRow& r : rows)
          if (LedgerRequestOf(r.sSide) == p.sSig) out = TAssistOutcome::Before;
        return s;
      }
    }
    // Stays empty when there is no row or the column is neither bytes nor text. The size test
    // below then treats that like a wrong length: nothing is written and the outcome is Failed.
    std::optional<std::string> money;
    TSqlStatus s = t.Exec("SELECT FLD_MONEY FROM " + d.Table("TBL_CHARACTER") + " WHERE FLD_USERID = ?",
                          {SqlText(p.sdata)}, [&](const TSqlRow& r) {
                            if (r.Size() < 1) return false;
                            if (auto* b = std::get_if<TSqlBytes>(&r.cols[0]))
                              money = b->data;
                            else if (auto* x = std::get_if<std::string>(&r.cols[0]))
                              money = *x;
                            return false;
                          });
    if (s != TSqlStatus::Ok || !money || money->size() != kMoneyBytes) return s;
    std::uint64_t arr[100];
    std::memcpy(arr, money->data(), kMoneyBytes);  // little-endian, as the host
    // The count is widened with its sign before it becomes unsigned: 5 stays 5, but -5 reaches the
    // hook as 18446744073709551611.
    if (!hooks.topUp(arr, p.nId, static_cast<std::uint64_t>(static_cast<std::int64_t>(p.nCount)))) return s;
    std::string bytes(kMoneyBytes, '\0');
    std::memcpy(bytes.data(), arr, kMoneyBytes);
    s = t.Exec("UPDATE " + d.Table("TBL_CHARACTER") + " SET FLD_MONEY = ? WHERE FLD_USERID = ?",
               {TSqlBytes{bytes}, SqlText(p.sdata)});
    // If the key cannot be written, its status is returned in place of the update's, so the money
    // is not reported as granted without its key.
    if (s == TSqlStatus::Ok && keyed) s = LedgerWriteKey(t, p.sKey, kAssistKind, LedgerWithRequest("{}", p.sSig));
    if (s == TSqlStatus::Ok) out = TAssistOutcome::Granted;
    return s;
  });
  // Covers a failure after the body has set Granted, for example when the commit does not succeed.
  if (st != TSqlStatus::Ok) return TAssistOutcome::Failed;
  // Nothing was written for these: the transaction's body refused them.
  return out;
}

void InstallCharRequests(TDbThread& db, TCharRequestHooks hooks) {
  // Each handler keeps its own shared pointer, so the hooks live as long as the last handler that
  // uses them.
  auto h = std::make_shared<TCharRequestHooks>(std::move(hooks));
  for (const bool hero : {false, true}) {
    db.Register(static_cast<std::uint32_t>(hero ? TM_QUERYSORTHERO : TM_QUERYSORTUSER),
                {[h, hero](TDbThread& t, std::uint64_t, void* p) {
                   auto* m = static_cast<TThreadMsgEx*>(p);
                   if (!m) return TDbResult::Done;
                   std::string look;
                   // Only a failure without a connection is tried again. If the statement fails
                   // while the connection is up, the player still gets an answer, with an empty
                   // look.
                   if (!QuerySortLook(t, hero, m->sParam, look) && !t.Connected()) return TDbResult::Lost;
                   // Both requests answer with the same ident; the 1 or 0 tells the client whether
                   // the look is a hero's or a character's.
                   if (h->sendToPlayer) h->sendToPlayer(m->sUserId, SM_QUERYSORTUSER, hero ? 1 : 0, look);
                   return TDbResult::Done;
                 },
                 TDbRecord::Worker, &DbFreeRecord<TThreadMsgEx>});
  }
  db.Register(static_cast<std::uint32_t>(TM_PREORDER),
              {[h](TDbThread& t, std::uint64_t, void* p) {
                 auto* m = static_cast<TPreOrderMsg*>(p);
                 if (!m) return TDbResult::Done;
                 std::string orderId;
                 // The player hears only of a stored order. Text that is not a JSON object, or a
                 // refused insert, ends as Done without a message.
                 if (PreOrder(t, *h, *m, orderId)) {
                   if (h->sendToPlayer) h->sendToPlayer(m->sUserID, SM_PREORDER, 0, orderId);
                 } else if (!t.Connected()) {
                   return TDbResult::Lost;  // written once the connection is back
                 }
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TPreOrderMsg>});
  db.Register(static_cast<std::uint32_t>(TM_ASSISTMONEYOFFLINE),
              {[h](TDbThread& t, std::uint64_t, void* p) {
                 auto* m = static_cast<TAssistMoneyParam*>(p);
                 std::int32_t waiting = TAssistMoneyTicket::Waiting;
                 // Moves the ticket from Waiting to Applying in one atomic step, against Cancel's
                 // move from Waiting to Cancelled. Just one of the two can succeed, so a top-up
                 // reported as cancelled is not applied. A record without a ticket skips this step
                 // and runs.
                 if (m && m->ticket &&
                     !m->ticket->state.compare_exchange_strong(waiting, TAssistMoneyTicket::Applying)) {
                   OutErrorLog("TAssistMoneyParam.Exec: the top-up of " + m->sdata +
                               " was cancelled by its sender before it ran; nothing written");
                 } else if (m) {
                   const TAssistOutcome o = AssistMoneyOffline(t, *h, *m);
                   if (o == TAssistOutcome::Failed)
                     OutErrorLog("TAssistMoneyParam.Exec: nothing written for " + m->sdata + " (money " +
                                 std::to_string(m->nId) + ", " + std::to_string(m->nCount) + ")");
                   if (o == TAssistOutcome::Before)
                     OutDataLog("TAssistMoneyParam.Exec: the move ledger holds request " + m->sKey +
                                " already; nothing moved again for " + m->sdata);
                   if (o == TAssistOutcome::Other)
                     OutErrorLog("TAssistMoneyParam.Exec: request " + m->sKey +
                                 " moved another request before; refused, nothing written for " + m->sdata);
                   // Before counts as success for the sender: the money was moved by the earlier
                   // run of the same request.
                   const bool ok = o == TAssistOutcome::Granted || o == TAssistOutcome::Before;
                   if (m->ticket) m->ticket->state.store(ok ? TAssistMoneyTicket::Granted : TAssistMoneyTicket::Failed);
                 }
                 // Runs after the ticket has its final state, so a sender that sees the flag
                 // cleared can read the result. A null record and a cancelled top-up come through
                 // here too.
                 t.EndFlag();
                 // Done even after a lost connection: the ticket already says Failed, and a later
                 // run would grant money that the sender was told had not moved.
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TAssistMoneyParam>});
}

}  // namespace quarn
