#pragma once
// TWendrixSellDbThread (FWendrixSellDbThread): the worker of the companion
// platform's trading. Every request (from the back-office console, the map
// threads, the sale list and the players) is a numbered message; the worker
// runs it as a short sequence of statements on its own connection to the
// game database, records the progress of platform requests in
// TBL_QUESTINFO and reports results to the platform's callback address
// through the post worker (2011).
//
// Platform request ids ("questId", nParam4): a request of 3500-3504, 3512
// or 4411 with an id above 0 is carried out once only, also across a
// restart (4412 loads the ids): status 4 received, 5 running, 6 done, 7
// failed. Such a request is answered only through its status; others are
// reported to their callback address.
//
// Gold sales: the worker records each step (lock, withdrawal, delivery)
// before any money moves; then the online player's own thread settles
// through the sale list (TOptions::settle), an offline one at its log-on.
// One open sale per order; a sale is settled once: delivery and withdrawal
// only of an offer on sale, a repeat of a done step answered as done.
//
// Failures: a statement that fails ends its operation with a logged line
// naming the operation and the order; the request's status becomes 7 and a
// failure report ("-1") goes out. A lost connection is tried again every
// kReconnectMs; meanwhile requests fail the same way. A request id whose
// row cannot be written stays free for a retry.
//
// The character sales, items and player queries (3500, 3501, 3506, 3507,
// 3512, 4411, 4413-4415) are handlers that their own code registers;
// the gold sales (3502-3505) and the id load (4412) are the worker's own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "database/sql/SqlConnection.h"
#include "foundation/Clock.h"
#include "foundation/ThreadPool.h"

namespace quarn {

class TWendrix_SellList;
struct TThreadWendrixMsg;
struct TThreadMsg;
struct TPostMsg;

// Request statuses of TBL_QUESTINFO.
inline constexpr std::int32_t kQuestReceived = 4;
inline constexpr std::int32_t kQuestRunning = 5;
inline constexpr std::int32_t kQuestDone = 6;
inline constexpr std::int32_t kQuestFailed = 7;
inline constexpr const char* kQuestOkMsg = "成功";
inline constexpr const char* kQuestUpdateFailedMsg = "执行失败：数据更新失败";

// A statement of an operation that failed (the operation ends).
class TWendrixSqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The state report of a trading operation as the post worker takes it
// (2011): the JSON object "UserId", "commodity_id", "type", "state",
// "sPayOrder" and, with state "1" and a password, "password"; the address
// without backslashes. nullptr when nothing is to be sent: a request id
// above 0, no address, or a password for an address that is not https
// (logged). Any thread.
std::unique_ptr<TPostMsg> MakeWendrixSellReport(const std::string& sUserId, const std::string& sOrderId,
                                                const std::string& sType, const std::string& sState,
                                                const std::string& sHttpurl, const std::string& sPayOrder,
                                                const std::string& sPassWord, std::int64_t nQuestID);

// One statement of a sale row's write on the connection at hand (the
// trading worker's, or a move's transaction of the game database).
using TWendrixExec = std::function<TSqlStatus(std::string_view sql, std::span<const TSqlValue> params)>;
// A settlement step's update of the sale row (state 0: only the paid and
// collected marks; 4: finished, the row moved to the log); the first
// status other than Ok ends it.
TSqlStatus WendrixSellStateWrite(const TSqlDialect& d, const TWendrixExec& exec, const std::string& sUserID,
                                 const std::string& sOrder, const std::string& sBuyID, std::int32_t nState,
                                 std::int32_t nDecState, std::int32_t nGetState, const std::string& spayOrder);

class TWendrixSellDbThread final : public TThreadPool {
 public:
  static constexpr Tick kReconnectMs = 5000;
  // The idle tick's period: it stamps the watchdog time.
  static constexpr Tick kTickMs = 1000;

  using TConnFactory = std::function<std::unique_ptr<ISqlConnection>()>;
  // Hands a report to the post worker as 2011 (it owns it then).
  using TReportPost = std::function<void(std::unique_ptr<TPostMsg>)>;
  using TRecordHandler = std::function<void(TWendrixSellDbThread&, const TThreadWendrixMsg&)>;
  using TPlayerHandler = std::function<void(TWendrixSellDbThread&, std::uint64_t lParam, const TThreadMsg&)>;

  // Asks the player's own thread to run the sale list's settlement for an
  // online player (any thread); an offline player settles at its log-on.
  using TSettle = std::function<void(const std::string& sUserID)>;

  struct TOptions {
    TConnFactory connect;
    TReportPost report;
    TWendrix_SellList* sellList = nullptr;  // g_Wendrix_SellList
    TSettle settle;
  };
  explicit TWendrixSellDbThread(TOptions options);
  ~TWendrixSellDbThread() override;

  // Before StartRun: the handler of a request with a TThreadWendrixMsg
  // record / with a player's TThreadMsg record. The worker frees the
  // record after the handler.
  void Register(std::uint32_t ident, TRecordHandler handler);
  void RegisterPlayer(std::uint32_t ident, TPlayerHandler handler);
  // Before StartRun: what becomes of a record that is not carried out (a
  // repeat of its request id, or an id that cannot be recorded); e.g. an
  // item it carries goes back to its owner.
  void RegisterNotRun(std::uint32_t ident, TRecordHandler handler);

  // The starting thread: waits for OnBegin (false after waitMs); then
  // connects (a new SQLite file gets its tables). False, logged without
  // connection details, when it failed.
  bool WaitInit(Tick waitMs);
  bool DBConnect();
  bool Connected() const { return m_connected.load() && !m_lost.load(); }

  // ---- the operations (worker thread; public for the handlers and tests) ----
  void LoadQuestID();
  // nType 0 inserts, any other updates. Throws on failure.
  void UpDateQuestID(std::int64_t nId, std::int32_t nQuestStatus, const std::string& sMsg, std::int32_t nType);
  // The outcome of an id that may not have a row yet: inserted when the
  // id is new, else updated. Throws on failure.
  void RecordQuestOutcome(std::int64_t nId, std::int32_t nQuestStatus, const std::string& sMsg);
  void PostStateForWendrixSell(const std::string& sUserId, const std::string& sOrderId, const std::string& sType,
                               const std::string& sState, const std::string& sHttpurl, const std::string& sPayOrder,
                               const std::string& sPassWord, std::int64_t nQuestID);
  // True when no settled row (state 3 or 4) carries the payment order.
  bool CheckOrderState(const std::string& sOrderID, std::int32_t AType);
  // A gold offer. One open sale per order: an order that has one is
  // answered with its state and nothing is written. bSellerOnline: the
  // console checked the online seller's live balance; the row is written
  // first, then the seller's thread takes the amount (settlement).
  void LockMoney(const std::string& sUserID, const std::string& sOrder, std::int32_t nID, std::int32_t nMoney,
                 std::int32_t nDecState, const std::string& sHttpurl, std::int64_t nQuestID,
                 bool bSellerOnline = false);
  // A withdrawal: only of an offer on sale (a repeat of a done withdrawal
  // is answered as done); a sold or unknown order is refused ("-1", 7).
  void UnLockMoney(const std::string& sUserID, const std::string& sOrder, bool bNeedUpList,
                   const std::string& sHttpurl, std::int64_t nQuestID);
  // A delivery: only of an offer on sale, or again for the same buyer and
  // payment order (answered as done, nothing changes); otherwise refused.
  void UserBuyMoney(const std::string& sUserID, const std::string& sBuyUserID, const std::string& sOrder,
                    const std::string& spayOrder, std::int32_t nID, std::int32_t nMoney, bool bNeedUpList,
                    const std::string& sHttpurl, std::int64_t nQuestID);
  // bRowWritten: a settlement's move wrote the row in its own transaction
  // (WendrixSellStateWrite): only the list and the report follow.
  void UpDateWendrixSellState(const std::string& sUserID, const std::string& sOrder, const std::string& sBuyID,
                              std::int32_t nState, std::int32_t nDecState, std::int32_t nGetState,
                              const std::string& sHttpurl, const std::string& spayOrder, bool bNeedUpDateList,
                              bool bPost, const std::string& sPassWord, std::int64_t nQuestID,
                              bool bRowWritten = false);
  // The sale row of a character put up for sale (boLock) or taken off.
  void SetWendrixSellUpDate(const std::string& sUserId, const std::string& sOrder, bool boLock, bool bNeedUpList,
                            const std::string& sHttpurl, std::int64_t nQuestID);
  // The sale list from the open rows (states 0 to 3): a row in state 0
  // with a buyer is sold, without one on offer.
  void LoadSellList();

  // One statement for the operations and the registered handlers, under
  // the worker lock; a failure throws TWendrixSqlError (logged by the
  // request's catch).
  void Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow = {},
            std::int64_t* changed = nullptr);
  void Exec(std::string_view sql, std::initializer_list<TSqlValue> params, const TSqlRowFn& onRow = {},
            std::int64_t* changed = nullptr) {
    Exec(sql, std::span<const TSqlValue>(params.begin(), params.size()), onRow, changed);
  }
  const TSqlDialect& Dialect() const;
  std::recursive_mutex& Lock() { return m_Lock; }
  // Runs `body` (its statements through Exec) as one transaction under the
  // worker lock: all of it or, when anything throws, none of it (the
  // error is thrown on).
  void InTransaction(const std::function<void()>& body);
  TWendrix_SellList* SellList() const { return m_opt.sellList; }

  // A request id whose status a move of the game database's ledger wrote
  // in its own transaction: known here from now on.
  void NoteQuestStatus(std::int64_t nId, std::int32_t nQuestStatus);
  // g_QuestIdList (tests, the benchmark): the status of an id, the count.
  std::optional<std::int32_t> QuestStatus(std::int64_t nId) const;
  std::size_t QuestCount() const;

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnRun() override;
  void OnMsg(std::uint32_t ident, std::uint64_t lParam, void* pParam) override;
  std::int64_t RunDueIn() override;

 private:
  struct TRequestInfo;
  // Records the request id (dedup); false: a repeat or unwritten, dropped.
  bool TakeQuestId(std::int64_t nId);
  void RunRecord(std::uint32_t ident, const TThreadWendrixMsg& m);
  void Failed(std::uint32_t ident, const TThreadWendrixMsg& m, const std::string& why);
  bool InsertWendrixSelldata(const std::string& sUserID, const std::string& sOrder, std::int32_t nID,
                             std::int32_t nMoney, std::int32_t nState, std::int32_t decState,
                             const std::string& sHttpurl, std::int64_t nQuestID);
  void MoveOrderToLog(const std::string& sUserID, const std::string& sOrder, std::int32_t nState);
  // An offer the seller could not pay: ended while it is still on offer and
  // unpaid; one sold meanwhile stays, owed.
  void EndUnpaidOffer(const std::string& sUserID, const std::string& sOrder);
  // The order's sale row: open (TBL_WENDRIX_SELL) or finished (the log).
  struct TSaleRow {
    bool found = false;
    std::string seller, buyer, payOrder;
    std::int32_t state = 0, decState = 0;
    bool OnOffer() const { return state == 1 || (state == 0 && buyer.empty()); }
    bool Sold() const { return state == 2 || (state == 0 && !buyer.empty()); }
  };
  TSaleRow SaleRow(const std::string& sOrder, bool finished);
  void Settle(const std::string& sUserID);
  // Status 6 of a request whose step is recorded (a write failure logged).
  void RecordedDone(std::int64_t nQuestID, const char* op, const std::string& sOrder);
  // A refused step: the report "-1" and status 7, with a logged reason.
  void Refuse(const char* op, const char* sType, const std::string& sUserID, const std::string& sOrder,
              const std::string& sHttpurl, const std::string& sPayOrder, std::int64_t nQuestID,
              const std::string& why);
  void MarkLost();
  bool TryReconnect();

  TOptions m_opt;
  std::unordered_map<std::uint32_t, TRecordHandler> m_records;
  std::unordered_map<std::uint32_t, TPlayerHandler> m_players;
  std::unordered_map<std::uint32_t, TRecordHandler> m_notRun;
  std::set<std::uint32_t> m_unknownSaid;

  std::recursive_mutex m_Lock;  // "WendrixSellDbThread": the connection
  std::unique_ptr<ISqlConnection> m_conn;
  std::atomic<bool> FInit{false};
  std::atomic<bool> m_connected{false};  // FConnected
  std::atomic<bool> m_lost{false};
  std::atomic<Tick> m_lastConnectTry{0};

  mutable std::mutex m_questMu;  // g_QuestIdList: written on the worker, read by tests
  std::unordered_map<std::int64_t, std::int32_t> m_questIds;

  std::atomic<std::int64_t> g_dwRunThreadTick{0};
  int m_watch = -1;
};

}  // namespace quarn
