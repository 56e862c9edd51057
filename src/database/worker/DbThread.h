#pragma once
// TDbThread: the SQL worker of a home server. One thread owns the game
// database connection and serves numbered requests in posting order; a
// request's topic registers its handler here by number. Other threads run
// direct operations on the same connection under the worker's lock.
//
// Connection loss: a statement that finds the connection lost marks it;
// the tick tries to connect again every kReconnectMs. A request whose
// handler answered Lost stays queued (its record kept), and every request
// posted after it waits behind it, so writes arrive once and in order when
// the connection is back. A statement the database refuses is logged by
// the handler and the request dropped. An outage is logged once: a full
// disk lets the file open again at every try while each write fails, so
// the connection counts as back (and is logged so) only once it has
// served a whole reconnect period without a loss.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "database/sql/SqlConnection.h"
#include "foundation/Clock.h"
#include "foundation/Locks.h"
#include "foundation/ThreadPool.h"

namespace quarn {

class TDbThread;

// Who frees the record a request carries.
enum class TDbRecord {
  None,       // the request carries none (or a number in the pointer slot)
  Worker,     // the worker frees it once the request is done, on every path
  Operation,  // the handler frees it (a handler answering Lost leaves it)
  Sender,     // the sender keeps it; the worker never frees it
};

// What became of one request.
enum class TDbResult {
  Done,     // finished (a refused statement was logged and dropped)
  Lost,     // the connection failed: keep the request queued for a retry
};

struct TDbRequest {
  std::function<TDbResult(TDbThread&, std::uint64_t lParam, void* pParam)> run;
  TDbRecord record = TDbRecord::None;
  void (*free)(void*) = nullptr;  // deletes a Worker record
};

template <class T>
void DbFreeRecord(void* p) {
  delete static_cast<T*>(p);
}

// The ranking refresh schedule (settings iRefreshSortType and friends).
struct TDbSortSchedule {
  std::uint8_t type = 0;        // 0 daily, 1 interval, other: none
  std::uint8_t hour = 0;        // daily: local hour and minute
  std::uint8_t minute = 0;
  std::int32_t everyHours = 1;  // interval in hours; 0 or less: only on demand
};

// The scheduled ranking refresh of the tick: daily once in the set minute
// (re-armed when the clock leaves it), or every few hours; a positive
// `sortNow` asks for one at once and is reset.
class TDbSortClock {
 public:
  explicit TDbSortClock(std::int64_t unixNow) : m_sortTime(unixNow) {}
  // True when a refresh is to run now.
  bool Due(const TDbSortSchedule& s, std::int64_t unixNow, std::atomic<std::int32_t>& sortNow);

 private:
  bool m_armed = true;
  std::int64_t m_sortTime;
};

class TDbThread : public TThreadPool {
 public:
  static constexpr Tick kReconnectMs = 5000;
  static constexpr Tick kKuaFuCheckMs = 10000;
  static constexpr Tick kBatchMs = 3000;
  static constexpr int kBatchPending = 100;
  // The tick's look at the ranking schedule (a daily refresh is a minute).
  static constexpr Tick kLookMs = 1000;
  // Under a stream of requests with no quiet millisecond between them the
  // tick runs between two requests once this long has passed since the
  // last one, so periodic work never waits on the stream.
  static constexpr Tick kTickLagMs = 1000;
  // At stop: how long the worker keeps trying to write what waits for the
  // connection before it gives the rest up (logged).
  static constexpr Tick kEndWriteMs = 10000;

  struct TOptions {
    std::function<std::unique_ptr<ISqlConnection>()> connect;  // a new, unopened connection
    std::function<TDbSortSchedule()> sortSchedule;              // none: no scheduled refresh
    std::atomic<std::int32_t>* sortNow = nullptr;
  };
  // The tick's steps that the topics fill in, run in this order.
  enum class TTickStep { KuaFuCheck, Mails, IniSort, VarBatch, AbilBatch, Count };

  explicit TDbThread(TOptions options);
  ~TDbThread() override;

  // Before StartRun: the handler of one request number.
  void Register(std::uint32_t ident, TDbRequest request);
  // Before StartRun: the work of one tick step; `pending` counts what
  // waits: queued mails make the next tick due, more than kBatchPending
  // batch rows start a batch early.
  void SetTickWork(TTickStep step, std::function<void(TDbThread&)> work, std::function<int()> pending = {});
  // Before StartRun: runs once a connection has been made (the settings
  // reads); also after a reconnect.
  void AddOnConnected(std::function<void(TDbThread&)> fn);
  // Before StartRun: runs in OnEnd, after the held requests were tried.
  void AddOnEnd(std::function<void(TDbThread&)> fn);

  // Start-up thread: waits (polling every 250 ms) until OnBegin has built
  // everything; false after waitMs.
  bool WaitInit(Tick waitMs);
  // Connects the worker's connection (and sets up a new SQLite file).
  // False (logged without any connection detail) when it failed.
  bool DBConnect();
  bool Connected() const { return m_connected.load() && !m_lost.load(); }

  // Direct operations and handlers: one statement under the lock. When
  // the connection is known to be lost the statement is not tried (Lost).
  // Refused and Lost are logged here with the statement's first words.
  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow = {},
                  std::int64_t* changed = nullptr);
  TSqlStatus Exec(std::string_view sql, std::initializer_list<TSqlValue> params, const TSqlRowFn& onRow = {},
                  std::int64_t* changed = nullptr) {
    return Exec(sql, std::span<const TSqlValue>(params.begin(), params.size()), onRow, changed);
  }
  // Several statements in one transaction: `body` runs under the lock with
  // a transaction open and answers Ok to commit.
  TSqlStatus InTransaction(const std::function<TSqlStatus(TDbThread&)>& body);
  const TSqlDialect& Dialect() const;
  TMyLock& Lock() { return m_Lock; }

  // The completion flag of a synchronous request.
  void StartFlag() { m_Flag.exchange(1); }
  void EndFlag() { m_Flag.exchange(0); }
  bool WaitFlag(Tick timeoutMs);

  // The reply slot of the console's queries: the worker puts, the waiting
  // thread takes (and empties) in one step.
  void PutMoneyMsg(std::string text);
  std::string TakeMoneyMsg();
  // Waits up to timeoutMs (polling every 1 ms) for the answer to request
  // `ident` about `userId`; "-1" or a foreign answer ends it as a failure.
  bool GetDBRetMsg(std::uint32_t ident, const std::string& userId, std::int64_t& value, Tick timeoutMs = 3000);
  // One look at the reply slot without waiting: nullopt while it is empty;
  // else (the slot taken) as GetDBRetMsg would end.
  std::optional<bool> PollDBRetMsg(std::uint32_t ident, const std::string& userId, std::int64_t& value);

  // Requests waiting for the connection.
  std::size_t HeldCount() const { return m_heldCount.load(); }
  // The stage the stall watch shows: the number of the request running, 0
  // between requests.
  std::atomic<int> m_nGrobalFlag{0};
  // Test access to the tick.
  void RunTickForTest() { OnRun(); }

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnRun() override;
  void OnMsg(std::uint32_t ident, std::uint64_t lParam, void* pParam) override;
  std::int64_t RunDueIn() override;

 private:
  struct THeld {
    std::uint32_t ident;
    std::uint64_t lParam;
    void* pParam;
    // The party whose work it is (its lines are throttled as that party's
    // when a request held over an outage runs later; null: none).
    std::shared_ptr<const TLogParty> party;
  };
  struct TStep {
    std::function<void(TDbThread&)> work;
    std::function<int()> pending;
  };
  // Runs one request; false when it is to stay queued (connection lost).
  bool RunRequest(const THeld& m);
  void FreeRecord(const THeld& m);
  void MarkLost();
  // Logs the end of a logged outage once the connection has served a
  // reconnect period without a loss (at the end: when it is up).
  void SayBackWhenSteady(Tick now, bool atEnd = false);
  bool TryReconnect();
  void ReplayHeld();
  void RunStep(TTickStep s);
  bool StepPendingOver(TTickStep s);
  bool StepPending(TTickStep s);

  TOptions m_opt;
  std::unordered_map<std::uint32_t, TDbRequest> m_requests;
  TStep m_steps[static_cast<int>(TTickStep::Count)];
  std::vector<std::function<void(TDbThread&)>> m_onConnected, m_onEnd;

  TMyLock m_Lock{"DbThread"};
  std::unique_ptr<ISqlConnection> m_conn;  // under m_Lock
  std::atomic<bool> m_connected{false};    // FConnected
  std::atomic<bool> m_lost{false};
  std::atomic<bool> FInit{false};
  // Written by whichever thread found the link lost (under m_Lock) and by
  // the worker's reconnect; read by the worker's tick.
  std::atomic<Tick> m_lastConnectTry{0};
  // The loss was logged and its end not yet; the last reconnect's tick.
  std::atomic<bool> m_outageSaid{false};
  std::atomic<Tick> m_upSince{0};

  std::deque<THeld> m_held;  // worker thread
  std::atomic<std::size_t> m_heldCount{0};
  std::set<std::uint32_t> m_unknownLogged;  // worker thread

  std::atomic<std::int32_t> m_Flag{0};
  std::mutex m_moneyMu;
  std::string m_MoneyMsg;

  bool m_boFirstIniSort = false;
  std::unique_ptr<TDbSortClock> m_sortClock;
  std::atomic<std::int32_t> m_noSortNow{0};
  Tick SaveVarTime = 0;
  Tick AbilInfoTime = 0;
  Tick m_dwKuaFuTime = 0;
  Tick m_lastTick = 0;  // start of the last tick (worker thread)
  int m_watch = -1;     // the stall watch's handle while the worker runs
};

}  // namespace quarn
