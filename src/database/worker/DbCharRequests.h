#pragma once
// Requests of the SQL worker that answer a player: the look of an offline
// character or hero for the ranking window (1032, 1125; answered with 717)
// and the shop's pre-order rows (1390; answered with 1390).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quarn {

class TDbThread;

// Request 1390's record: who orders, and the client's JSON text.
struct TPreOrderMsg {
  std::string sUserID;
  std::string sAccount;
  std::string sChrName;
  std::string sMsg;
};

// The sender's view of one top-up of request 1081: the sender may cancel
// it while it waits (the worker then skips it); once the worker has taken
// it in hand it ends Granted or Failed.
struct TAssistMoneyTicket {
  enum : std::int32_t { Waiting = 0, Applying = 1, Cancelled = 2, Granted = 3, Failed = 4 };
  std::atomic<std::int32_t> state{Waiting};
  // The sender: true when it was cancelled before the worker took it.
  bool Cancel() {
    std::int32_t w = Waiting;
    return state.compare_exchange_strong(w, Cancelled) || state.load() == Cancelled;
  }
};

// Request 1081's record: the console's top-up of an offline character.
struct TAssistMoneyParam {
  static constexpr std::size_t kKeyRoom = 250;
  TAssistMoneyParam(std::string acfg, std::int32_t nAId, std::int32_t nACount,
                    std::shared_ptr<TAssistMoneyTicket> t = nullptr, std::string key = {}, std::string sig = {})
      : sdata(acfg.substr(0, kKeyRoom)),
        nId(nAId),
        nCount(nACount),
        ticket(std::move(t)),
        sKey(std::move(key)),
        sSig(std::move(sig)) {}
  std::string sdata;  // the character's user id
  std::int32_t nId;   // money type
  std::int32_t nCount;
  std::shared_ptr<TAssistMoneyTicket> ticket;  // none: nobody waits
  // The request's key in the move ledger, written with the money (empty:
  // the request has none), and what the request stands for.
  std::string sKey;
  std::string sSig;
};

struct TCharRequestHooks {
  // Sends a client message to the online player of `userId`; nothing when
  // the player has gone.
  std::function<void(const std::string& userId, std::int32_t ident, std::int64_t recog, const std::string& body)>
      sendToPlayer;
  // The settings' server id (pre-order rows).
  std::function<std::int64_t()> serverId;
  // A new order id: 36 characters, upper-case hex and dashes.
  std::function<std::string()> newOrderId;
  // The top-up's change of the saved balances (the player layer's rules
  // for '+'); false: refused, nothing written.
  std::function<bool(std::uint64_t (&money)[100], std::int32_t id, std::uint64_t count)> topUp;
};

// The look (FLD_FEATURE) of a character (hero false) or hero; empty when
// no row. False when the statement failed.
bool QuerySortLook(TDbThread& db, bool hero, const std::string& userId, std::string& look);
// Writes one pre-order row; false when nothing was written (not a JSON
// object, or the statement failed). `orderId` gets the new order's id.
bool PreOrder(TDbThread& db, const TCharRequestHooks& hooks, const TPreOrderMsg& msg, std::string& orderId);

// The top-up of one offline character in one transaction: its FLD_MONEY
// (800 bytes) changed by hooks.topUp and written back; with a key, the
// key written in the move ledger in the same transaction (a key-only row
// holding what the request stands for), and a key the ledger holds already
// moved before: Before for the same request, Other (logged) for another
// one, nothing written. Failed when nothing was written (no row, another
// length, refused, or a statement failed).
enum class TAssistOutcome { Failed, Granted, Before, Other };
TAssistOutcome AssistMoneyOffline(TDbThread& db, const TCharRequestHooks& hooks, const TAssistMoneyParam& p);

// Registers 1032 and 1125 (record TThreadMsgEx: sUserId the asking player,
// sParam the looked-at user id), 1390 (record TPreOrderMsg) and 1081
// (record TAssistMoneyParam; the completion flag is cleared on every path,
// a top-up whose ticket was cancelled is skipped, and a top-up whose
// connection failed is logged, not retried, its ticket Failed).
void InstallCharRequests(TDbThread& db, TCharRequestHooks hooks);

}  // namespace quarn
