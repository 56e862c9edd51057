#pragma once
// TChargeThread: the recharge worker. It lists a role's undrawn paid orders
// from the game database's `pay` and `diypay` tables, hands them to the
// player's own thread as one JSON list (RM_PAYLIST), marks the granted ones
// drawn and loads the recharge settings of TBL_CONFIG.
//
// Exactly once: every order is claimed before it is listed (one UPDATE
// that changes one row: DrawOut 1, DrawLevel kClaimLevel, DrawTime the
// claim time, sRoleId the role it is offered to), so no other list, worker
// or server can offer it again. A list is a ticket: the player's grant
// settles it (SettleTicket) or, when the list is dropped unhandled (player
// offline or gone), its claims are given back; whichever comes first wins.
// The grant marks the order drawn with the role's level. A second row of
// an order number already drawn is never claimed.
//
// A grant is marked drawn only once the role's record that notes it is
// stored (acknowledged by the database server). Orders claimed and not
// marked (a crash, a database server that acknowledges nothing, a save
// lost) stay claimed for their role: listed at start (error log and the
// main window's log), and settled at the role's next log-on by the record
// it loaded: noted there, the order is marked drawn at once; not noted, it
// is offered to the role again and granted. The grant itself asks the
// role's own record too (see PayListResult.h), so a restart never grants
// twice. A claim from before (this session's, or the last one's) goes back
// to its role only, never to the account, until the claimer's record has
// said it does not hold it: a claim of an order of the whole account keeps
// that it is one (its claim level), and only then is it freed for the
// account again. A claim older than kOldClaimSecs whose role has not
// logged on since is settled by the role's stored record where the game
// database holds the database server's own character rows (the host says,
// and holds the record while nothing of the role is on its way): noted,
// marked drawn; not noted, given back as not granted. Elsewhere (a
// standalone world's rows are a copy) it stays claimed until the role logs
// on (the operator frees such an order with DrawOut=0 once sure the role
// has not got it). Rows drawn without a time
// are claims of an earlier version of this server, which noted no grants
// in the records: nothing can tell whether they were granted, so they are
// listed at each start for the operator and left as they are (DrawOut=0
// offers one again). No order is claimed while no recharge settings are
// loaded.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/ThreadPool.h"

namespace quarn {

class ISqlConnection;
struct TThreadMsg;

// Thread messages of the worker (TThreadMsg records, owned by the worker).
inline constexpr std::uint32_t kChargeGiveBackUser = 1095;   // sParam: a user id that left; its open lists go back
inline constexpr std::uint32_t kChargeDropTicket = 1096;     // lParam: a list its player could not handle
// lParam: kind; nPlayer: order id; sParam: user id; nParam: 1 for an order of
// the whole account (freed for the account again), kGiveBackToRole for a
// claim from before whose record has not answered (it stays claimed and
// waits for its role), else 0.
inline constexpr std::uint32_t kChargeGiveBackOrder = 1097;
inline constexpr std::int32_t kGiveBackToRole = 2;
// TM_CHARGECHECK's text: {"uid", "uaccount", "level", "paid"}, "paid" the
// grants noted in the record the log-on loaded (PayJournalEntries).
// TM_PAYUPDATE_ID / TM_DIYPAYUPDATE_ID: lParam the role-id flag; nPlayer the
// order id (whole), nParam the role's level, sParam its user id.

// What the worker needs of the game around it.
class IChargeHost {
 public:
  virtual ~IChargeHost() = default;
  // Queues RM_PAYLIST (word parameter `kind`, first parameter `ticket`,
  // text `list`) to the online player `sUserID` that is not a ghost; its
  // character name goes to sCharName. False when there is none.
  virtual bool QueuePayList(const std::string& sUserID, std::int32_t kind, std::uint64_t ticket,
                            const std::string& list, std::string& sCharName) = 0;
  // The decoded recharge settings (SetRechargeConfig).
  virtual void SetRechargeConfig(const std::string& sJson) = 0;
  // TM_RECHARGECONFIG to the main loop: every online player gets them.
  virtual void BroadcastRechargeConfig() = 0;
  // Whether recharge settings are loaded (a grant credits nothing without).
  virtual bool HasRechargeConfig() = 0;
  // The role's stored record may be read from the game database's
  // character rows: they are the database server's own, and nothing of the
  // role is on its way (no login or player of it, no save of it not done);
  // held so until ReleaseStoredRecord. False: not here, or not now.
  virtual bool HoldStoredRecord(const std::string& sUserID) {
    (void)sUserID;
    return false;
  }
  virtual void ReleaseStoredRecord(const std::string& sUserID) { (void)sUserID; }
};

// g_payList: ids of orders granted whose drawn mark is still pending; the
// grant adds, the worker removes after the mark. Any thread.
class TPayList {
 public:
  // False when the id is there already (the order is being settled).
  bool Add(std::int64_t id);
  void Remove(std::int64_t id);
  bool Contains(std::int64_t id) const;
  std::size_t Count() const;
  // Empty: a new start of the service has no order being settled.
  void Clear();

 private:
  mutable std::mutex m_mu;
  std::map<std::int64_t, int> m_ids;
};

// Turns each "\uXXXX" into its character (UTF-8); other text stays. False
// (out untouched) on a malformed escape.
bool UnicodeToChinese(const std::string& in, std::string& out);

class TChargeThread final : public TThreadPool {
 public:
  // DrawLevel of an order claimed and not yet granted (no level is
  // negative): an order of one role, and an order of the whole account
  // (its row then names the claiming role, whose record decides after a
  // restart; given back, it goes back to the account).
  static constexpr std::int64_t kClaimLevel = -1;
  static constexpr std::int64_t kAccountClaimLevel = -2;
  // A claim this old (seconds since it was made) whose role has not logged
  // on to settle it is settled by the role's stored record; looked for
  // every kOldClaimSweepMs.
  static constexpr std::int64_t kOldClaimSecs = 7LL * 24 * 3600;
  static constexpr std::int64_t kOldClaimSweepMs = 3600'000;
  using TConnFactory = std::function<std::unique_ptr<ISqlConnection>()>;

  TChargeThread(TConnFactory makeConnection, IChargeHost& host, TPayList& payList);
  ~TChargeThread() override;

  // The operations; the worker runs them for its messages (public for the
  // start-up's direct settings load and for tests). Kind 0 is `pay`, 1 `diypay`.
  void PayList(const std::string& sRoleId, std::int32_t kind);
  void PayListEx(const std::string& sJson);
  void PayUpdateID(const std::string& sUserID, std::int64_t nLevel, std::int64_t nOrderId, std::int32_t nRoleFlag,
                   std::int32_t kind);
  // True when TBL_CONFIG had a row.
  bool LoadReChargeConfig(bool boBroadcast);
  // The claims of every open list of a user go back (the user left).
  void GiveBackUser(const std::string& sUserID);

  // What the player's grant settles of a list: the claimed order ids, those
  // of them that were the whole account's (no role before the claim), the
  // claims from before (claimed in an earlier list or session, granted
  // maybe), and of those the ones no record has answered for yet.
  struct TSettled {
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> accountWide;
    std::set<std::int64_t> recovered;
    std::set<std::int64_t> unanswered;
  };
  // The player's grant: the ticket's claims, once; false when the ticket
  // was settled or given back already. Any thread.
  bool SettleTicket(std::uint64_t ticket, TSettled& out);
  // A list its player cannot handle (gone, a ghost): its claims go back.
  // On the worker's thread; other threads post kChargeDropTicket.
  void DropTicket(std::uint64_t ticket);

  // Orders claimed before the last stop and not marked: listed, and
  // offered again to their role. Run by OnBegin; the number found.
  std::size_t RecoverClaims();
  // The claims older than kOldClaimSecs that no list holds, settled by
  // their role's stored record where the host lets it be read; the
  // number settled. Run by the idle tick every kOldClaimSweepMs.
  std::size_t SettleOldClaims();

  // TBL_CONFIG's StartTime as read (text), the open lists and the
  // recovered claims not offered yet (tests).
  std::string StartTime() const;
  std::size_t OpenTickets() const;
  std::size_t RecoveredWaiting() const;

 protected:
  void OnBegin() override;
  void OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;
  // A message posted after the stop: its record is freed; a mark it
  // carried is not written (the order stays claimed: the role's next
  // log-on settles it).
  void OnDropped(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;
  void OnRun() override;
  std::int64_t RunDueIn() override;

 private:
  struct TClaim {
    std::string sUserID;
    std::int32_t kind = 0;
    std::vector<std::int64_t> ids;
    // Orders of the whole account (no role before the claim): a give-back
    // frees them for the account again.
    std::set<std::int64_t> accountWide;
    // Claims from before; of them, those whose record has not answered go
    // back to their role only.
    std::set<std::int64_t> recovered;
    std::set<std::int64_t> unanswered;
  };
  struct TOrderRow;
  ISqlConnection* Con();  // m_Lock held; opened (again) when needed
  void ConFailed();       // m_Lock held: the next use reconnects
  // Undrawn rows, or (claimed) the rows claimed and not granted.
  bool ReadOrders(const std::string& where, const std::string& value, std::int32_t kind, bool claimed,
                  std::vector<TOrderRow>& rows);
  bool Claim(std::int32_t kind, const TOrderRow& row, const std::string& sUserID);
  // No settings: the rows are not claimed (logged); true when they may be.
  bool MayClaim(const std::string& sUserID, std::size_t rows);
  // The recovered claims of the role in that table, taken for a list.
  void TakeRecovered(const std::string& sUserID, std::int32_t kind, std::vector<TOrderRow>& rows);
  // A log-on: the role's claims that no open list holds, settled by the
  // record it loaded (`paid`, its noted grants): noted, marked drawn with
  // the role's level; not noted, put in `rows` to be listed again.
  void SettleAtLogon(const std::string& sUserID, std::int32_t kind, std::int64_t nLevel,
                     const std::set<std::string>& paid, std::vector<TOrderRow>& rows);
  void GiveBack(const TClaim& c, const char* why);
  void Offer(const std::string& sUserID, std::int32_t kind, const std::string& sLogHead, TClaim claim,
             const std::string& list);
  // Recovered claims not offered after all: they wait again.
  void GiveBackRecovered(std::int32_t kind, const std::vector<TOrderRow>& rows);
  std::string TableOf(std::int32_t kind);

  TConnFactory m_make;
  IChargeHost& m_host;
  TPayList& m_payList;
  mutable std::recursive_mutex m_Lock;  // the connection
  std::unique_ptr<ISqlConnection> m_con;
  std::string m_sStartTime;
  mutable std::mutex m_claimMu;
  std::map<std::uint64_t, TClaim> m_claims;
  std::uint64_t m_nextTicket = 1;
  std::set<std::int64_t> m_recovered[2];  // per table; m_claimMu
  std::int64_t m_nextOldClaimSweep = 0;   // tick; worker thread
};

// The recharge worker of the running server as the other threads reach it
// (a save's on-stored step on the database-server link's thread, the
// players' threads, the console): a holder keeps it alive while it posts,
// so the release at the stop never frees it under one; what is posted
// after its stop is dropped (freed, logged). Any thread.
class TChargeSlot {
 public:
  void Set(std::shared_ptr<TChargeThread> worker);
  std::shared_ptr<TChargeThread> Get() const;
  // False (the record freed) when there is no worker.
  bool Post(std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TThreadMsg> msg) const;
  // Takes the worker out and stops it; the last holder frees it.
  void Release();

 private:
  mutable std::mutex m_mu;
  std::shared_ptr<TChargeThread> m_worker;
};

}  // namespace quarn
