#pragma once
// TChargeThread: the recharge worker. It lists a role's undrawn paid orders
// from the game database's `pay` and `diypay` tables, hands them to the
// player's own thread as one JSON list (RM_PAYLIST) and loads the recharge
// settings of TBL_CONFIG.
//
// Exactly once: every order is claimed before it is listed (one UPDATE
// that changes one row: DrawOut 1, DrawLevel kClaimLevel, DrawTime the
// claim time, sRoleId the role it is offered to), so no other list, worker
// or server can offer it again. A list is a ticket: the player's grant
// settles it (SettleTicket) or, when the list is dropped unhandled (player
// offline or gone), its claims are given back; whichever comes first wins.
// The grant is one move of the game database's ledger keyed by the order
// (PayListResult.h): its transaction marks the order drawn with the role's
// level, only while the order is still claimed for that role
// (PayGrantMarkSql), together with the role's credit. So an order claimed
// and not marked was never granted: a claim a stop, a crash or a refused
// grant left is offered again to its role at its next list (its log-on or
// a notice); a claim older than kOldClaimSecs that no list and no grant
// holds is given back (an order of the whole account, kept so by its claim
// level, is freed for the account again). A claim an earlier version of
// this server left, which noted its grants in the role's record instead
// (PayJournalHas), is marked drawn at the role's log-on when the record it
// loaded notes it. Rows drawn without a time are claims of a still older
// version, which noted nothing: they are listed at each start for the
// operator and left as they are (DrawOut=0 offers one again). No order is
// claimed while no recharge settings are loaded.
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
// the whole account (freed for the account again), else 0.
inline constexpr std::uint32_t kChargeGiveBackOrder = 1097;
// TM_CHARGECHECK's text: {"uid", "uaccount", "level", "paid"}, "paid" the
// grants an earlier version noted in the record the log-on loaded
// (PayJournalEntries).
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
};

// g_payList: ids of orders granted whose move (its drawn mark with the
// credit) has not ended yet; the grant adds, the move's end removes. Any
// thread.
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
  // A claim this old (seconds since it was made) that no list and no grant
  // holds is given back; looked for every kOldClaimSweepMs.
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

  // What the player's grant settles of a list: the claimed order ids and
  // those of them that are the whole account's (no role before the claim).
  struct TSettled {
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> accountWide;
  };
  // The player's grant: the ticket's claims, once; false when the ticket
  // was settled or given back already. Any thread.
  bool SettleTicket(std::uint64_t ticket, TSettled& out);
  // A list its player cannot handle (gone, a ghost): its claims go back.
  // On the worker's thread; other threads post kChargeDropTicket.
  void DropTicket(std::uint64_t ticket);

  // Orders claimed before the last stop and not marked (never granted):
  // listed; their role is offered them again. Run by OnBegin; the number
  // found.
  std::size_t RecoverClaims();
  // The claims older than kOldClaimSecs that no list and no grant holds,
  // given back; the number given back. Run by the idle tick every
  // kOldClaimSweepMs.
  std::size_t SettleOldClaims();

  // TBL_CONFIG's StartTime as read (text) and the open lists (tests).
  std::string StartTime() const;
  std::size_t OpenTickets() const;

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
  // The role's claims that no open list and no grant holds (left by a
  // stop, a crash, a refused grant), to be listed again; those an earlier
  // version's record notes as granted (`paid`) are marked drawn with the
  // role's level instead (nLevel < 0: no record answers, none is).
  void TakeLeftClaims(const std::string& sUserID, std::int32_t kind, std::int64_t nLevel,
                      const std::set<std::string>& paid, std::vector<TOrderRow>& rows);
  // Ids of the orders a list or a grant holds now.
  std::set<std::int64_t> HeldIds(std::int32_t kind);
  void GiveBack(const TClaim& c, const char* why);
  void Offer(const std::string& sUserID, std::int32_t kind, const std::string& sLogHead, TClaim claim,
             const std::string& list);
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
  std::int64_t m_nextOldClaimSweep = 0;  // tick; worker thread
};

// The recharge worker of the running server as the other threads reach it
// (a grant's end on the game database's worker, the players' threads, the
// console): a holder keeps it alive while it posts,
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
