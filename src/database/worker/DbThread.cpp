/*
 * Owns the game database connection and runs queued requests and periodic work on one worker
 * thread. OnMsg runs a request at once or, while the line is down or older ones wait, puts it at
 * the end of the held queue; OnRun reconnects, replays that queue in order and then does the
 * tick's steps. Exec and InTransaction may also be called from other threads and share the
 * connection through m_Lock. m_lost is the switch between both states: MarkLost sets it, and a
 * successful connect clears it. OnEnd gives the queue a last chance before the connection closes.
 */
#include "database/worker/DbThread.h"

#include <chrono>
#include <exception>
#include <thread>

#include "database/GameSchema.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

// Says whether a ranking refresh is due and takes back the request in `sortNow` when it answers
// it. Type 0 runs at a time of day, type 1 at an interval, and other types never run.
bool TDbSortClock::Due(const TDbSortSchedule& s, std::int64_t unixNow, std::atomic<std::int32_t>& sortNow) {
  if (s.type == 0) {
    // A refresh asked for runs at once; the clock's refresh runs once in
    // its minute and is armed again once the clock has left that minute,
    // whatever was asked meanwhile (so an ask inside that minute can never
    // keep the schedule disarmed).
    const std::tm t = LocalTime(unixNow);
    const bool inMinute = t.tm_hour == s.hour && t.tm_min == s.minute;
    bool run = sortNow.load() > 0;
    if (run) sortNow.store(0);
    if (inMinute) {
      // With 5:00 set, the first look within 5:00 runs and disarms, later looks in that minute do
      // nothing, and the first look at 5:01 or after arms it for the next day.
      if (m_armed) run = true;
      m_armed = false;
    } else {
      m_armed = true;
    }
    return run;
  }
  if (s.type == 1) {
    // A requested run also restarts the interval: with everyHours 2 (7200 s) and a request one
    // hour after the last run, the next one is due three hours after that run. With everyHours 0
    // only requests count.
    if (sortNow.load() > 0 || (s.everyHours > 0 && unixNow - m_sortTime >= std::int64_t{s.everyHours} * 3600)) {
      if (sortNow.load() > 0) sortNow.store(0);
      m_sortTime = unixNow;
      return true;
    }
  }
  return false;
}

TDbThread::TDbThread(TOptions options) : TThreadPool(1, 1), m_opt(std::move(options)) {
  SetThreadName("TDbThread");
}

// Stops the worker here, while the members it uses still exist; the base destructor would come
// after they are gone.
TDbThread::~TDbThread() { Stop(); }

// The map has no lock and the worker reads it for every request, so handlers must be registered
// before requests arrive. A second registration of an ident replaces the first.
void TDbThread::Register(std::uint32_t ident, TDbRequest request) { m_requests[ident] = std::move(request); }

void TDbThread::SetTickWork(TTickStep step, std::function<void(TDbThread&)> work, std::function<int()> pending) {
  m_steps[static_cast<int>(step)] = TStep{std::move(work), std::move(pending)};
}

void TDbThread::AddOnConnected(std::function<void(TDbThread&)> fn) { m_onConnected.push_back(std::move(fn)); }
void TDbThread::AddOnEnd(std::function<void(TDbThread&)> fn) { m_onEnd.push_back(std::move(fn)); }

// Builds the connection object without opening it; DBConnect does that.
void TDbThread::OnBegin() {
  {
    std::lock_guard<TMyLock> g(m_Lock);
    if (m_opt.connect) m_conn = m_opt.connect();
  }
  m_sortClock = std::make_unique<TDbSortClock>(GetUnixTime());
  const Tick now = GetTickCount64();
  // Zero instead of `now` makes the first VarBatch due without waiting out a batch period,
  // provided the tick count is already past kBatchMs.
  SaveVarTime = 0;
  AbilInfoTime = now;
  m_dwKuaFuTime = now;
  // The log writer dumps this worker when a request holds it too long.
  SetThreadRunTime(static_cast<std::int64_t>(now));
  m_watch = RegisterThreadWatch({TWatchKind::Worker, "DbThread", &RunTimeField(), &m_nGrobalFlag, ThreadId(), 0});
  // Set last, so whoever returns from WaitInit with true finds the connection object and the clock
  // in place.
  FInit.store(true);
}

bool TDbThread::WaitInit(Tick waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!FInit.load()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Needs OnBegin to have run. The schema is prepared here only; TryReconnect just opens the line
// again.
bool TDbThread::DBConnect() {
  bool ok = false;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    if (!m_conn) {
      OutErrorLog("DBConnect 加载Quarn数据库异常 no connection was built");
      return false;
    }
    ok = m_conn->Open() && PrepareGameDb(*m_conn);
    if (!ok) OutErrorLog("DBConnect 加载Quarn数据库异常 " + m_conn->LastError());
  }
  if (!ok) return false;
  // Both flags must be set before the functions below run, since Exec answers Lost without them.
  // The lock is already released at this point.
  m_lost.store(false);
  m_connected.store(true);
  for (auto& fn : m_onConnected) fn(*this);
  return true;
}

const TSqlDialect& TDbThread::Dialect() const {
  // Lets callers build SQL text when no connection object exists; Exec then answers Lost, so that
  // text is not run.
  static const TSqlDialect kNone(TSqlKind::Sqlite);
  return m_conn ? m_conn->Dialect() : kNone;
}

void TDbThread::MarkLost() {
  // Two flags with two lifetimes: m_lost covers one loss, m_outageSaid the whole outage until the
  // line has been steady, so a line that keeps dropping is logged once.
  if (!m_lost.exchange(true)) {
    if (!m_outageSaid.exchange(true))
      OutErrorLog("game database: the connection is lost (" + (m_conn ? m_conn->LastError() : std::string()) +
                  "); trying again every 5 s, writes stay queued");
    // Counts the loss as an attempt, so the first reconnect comes a full kReconnectMs later.
    m_lastConnectTry = GetTickCount64();
  }
}

// Tells the end of an outage once the line has held for kReconnectMs. A line that drops again
// sooner stays within the same outage, and its next reconnect starts the period anew. `atEnd`
// skips the wait.
void TDbThread::SayBackWhenSteady(Tick now, bool atEnd) {
  if (!m_outageSaid.load() || m_lost.load()) return;
  if (!atEnd && TickSince(now, m_upSince.load()) < kReconnectMs) return;
  if (m_outageSaid.exchange(false))
    OutErrorLog("game database: the connection is back; " + std::to_string(m_heldCount.load()) +
                " queued requests left");
}

// The lock is taken again by the same thread when InTransaction's body calls this, so it must stay
// recursive. `onRow` runs under it. Refused statements are logged here, with the head of their
// text.
TSqlStatus TDbThread::Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                           std::int64_t* changed) {
  std::lock_guard<TMyLock> g(m_Lock);
  if (!m_conn || !m_connected.load() || m_lost.load()) return TSqlStatus::Lost;
  const TSqlStatus st = m_conn->Exec(sql, params, onRow, changed);
  if (st == TSqlStatus::Refused) OutErrorLog("执行SQL异常 TDbThread,Sql:" + SqlStatementHead(sql) + " " + m_conn->LastError());
  if (st == TSqlStatus::Lost) MarkLost();
  return st;
}

TSqlStatus TDbThread::InTransaction(const std::function<TSqlStatus(TDbThread&)>& body) {
  std::lock_guard<TMyLock> g(m_Lock);
  if (!m_conn || !m_connected.load() || m_lost.load()) return TSqlStatus::Lost;
  // Declared after the lock guard and so destroyed before it: a transaction left uncommitted, also
  // by an exception from the body, ends before another thread can use the connection.
  TSqlTransaction tx(*m_conn);
  if (tx.Status() != TSqlStatus::Ok) {
    if (tx.Status() == TSqlStatus::Lost) MarkLost();
    return tx.Status();
  }
  TSqlStatus st = body(*this);
  if (st == TSqlStatus::Ok) st = tx.Commit();
  if (st == TSqlStatus::Lost) MarkLost();
  return st;
}

// Does not run the connection functions itself; OnRun calls them afterwards, without this lock.
bool TDbThread::TryReconnect() {
  std::lock_guard<TMyLock> g(m_Lock);
  // Noted before the attempt, so a failed one also starts a new waiting period.
  m_lastConnectTry = GetTickCount64();
  if (!m_conn) return false;
  m_conn->Close();
  if (!m_conn->Open()) return false;
  // Stored before m_lost is cleared: SayBackWhenSteady reads m_lost first and would otherwise
  // measure from the previous connect.
  m_upSince.store(GetTickCount64());
  m_lost.store(false);
  m_connected.store(true);
  return true;
}

void TDbThread::FreeRecord(const THeld& m) {
  auto it = m_requests.find(m.ident);
  if (it == m_requests.end()) return;
  if (it->second.record == TDbRecord::Worker && it->second.free && m.pParam) it->second.free(m.pParam);
}

// False means the request is still owed and its record still alive; the caller must keep it
// queued. A request that throws counts as done and is freed, so it cannot block those behind it.
bool TDbThread::RunRequest(const THeld& m) {
  const TDbRequest& req = m_requests.at(m.ident);
  TDbResult r = TDbResult::Done;
  // The thread watch was given this field, so it shows which request is running; 0 means none.
  m_nGrobalFlag.store(static_cast<int>(m.ident), std::memory_order_relaxed);
  const TLogSourceScope party(m.party.get());
  try {
    r = req.run(*this, m.lParam, m.pParam);
  } catch (const std::exception& e) {
    OutErrorLog(">>>>>>TDbThread.OnMsg Err", e);
  } catch (...) {
    OutErrorLog(">>>>>>TDbThread.OnMsg Err unknown exception");
  }
  m_nGrobalFlag.store(0, std::memory_order_relaxed);
  if (r == TDbResult::Lost) {
    MarkLost();
    return false;
  }
  FreeRecord(m);
  return true;
}

void TDbThread::ReplayHeld() {
  while (!m_held.empty() && !m_lost.load()) {
    // The front is removed only after it has run, so a line lost again leaves it first in the
    // queue.
    if (!RunRequest(m_held.front())) break;
    m_held.pop_front();
    m_heldCount.store(m_held.size());
  }
}

void TDbThread::OnMsg(std::uint32_t ident, std::uint64_t lParam, void* pParam) {
  if (ident == static_cast<std::uint32_t>(TM_LOADGUILDOK)) {
    m_boFirstIniSort = true;
    return;
  }
  if (!m_requests.count(ident)) {
    if (m_unknownLogged.insert(ident).second)
      OutErrorLog("TDbThread: request " + std::to_string(ident) + " has no handler; ignored");
    return;
  }
  // Keeps the log party with the request, so a later replay logs under the same one.
  const THeld m{ident, lParam, pParam, CurrentLogParty()};
  // While anything is held, a new request joins the end even if the line is up again; running it
  // at once would let it overtake older writes.
  if (!m_held.empty() || !RunRequest(m)) {
    m_held.push_back(m);
    m_heldCount.store(m_held.size());
  }
  // Requests without a quiet millisecond between them: the tick's work
  // still runs on its period.
  if (TickSince(GetTickCount64(), m_lastTick) >= kTickLagMs) OnRun();
}

void TDbThread::RunStep(TTickStep s) {
  auto& step = m_steps[static_cast<int>(s)];
  if (step.work) step.work(*this);
}

bool TDbThread::StepPendingOver(TTickStep s) {
  auto& step = m_steps[static_cast<int>(s)];
  return step.pending && step.pending() > kBatchPending;
}

bool TDbThread::StepPending(TTickStep s) {
  auto& step = m_steps[static_cast<int>(s)];
  return step.pending && step.pending() > 0;
}

// An exception from one step ends this tick; the steps after it wait for a later one.
void TDbThread::OnRun() {
  try {
    const Tick now = GetTickCount64();
    m_lastTick = now;
    SetThreadRunTime(static_cast<std::int64_t>(now));
    if (m_lost.load() && TickSince(now, m_lastConnectTry.load()) >= kReconnectMs) {
      if (TryReconnect()) {
        // Runs before the replay, so that tables checked at connect, such as the move ledger, are
        // there for the held writes.
        for (auto& fn : m_onConnected) fn(*this);
        ReplayHeld();
      }
    }
    SayBackWhenSteady(now);
    if (TickSince(now, m_dwKuaFuTime) >= kKuaFuCheckMs) {
      m_dwKuaFuTime = now;
      RunStep(TTickStep::KuaFuCheck);
    }
    RunStep(TTickStep::Mails);
    if (m_boFirstIniSort) {
      // Cleared before the step, so a failed first refresh is not repeated on every tick.
      m_boFirstIniSort = false;
      RunStep(TTickStep::IniSort);
    }
    if (m_opt.sortSchedule && m_sortClock) {
      std::atomic<std::int32_t>& sortNow = m_opt.sortNow ? *m_opt.sortNow : m_noSortNow;
      if (m_sortClock->Due(m_opt.sortSchedule(), GetUnixTime(), sortNow)) RunStep(TTickStep::IniSort);
    }
    if (TickSince(now, SaveVarTime) > kBatchMs || StepPendingOver(TTickStep::VarBatch)) {
      // The time is set before the work for the same reason: a batch that throws waits for its
      // next turn, unless its backlog is over the limit.
      SaveVarTime = now;
      RunStep(TTickStep::VarBatch);
    }
    if (TickSince(now, AbilInfoTime) > kBatchMs || StepPendingOver(TTickStep::AbilBatch)) {
      AbilInfoTime = now;
      RunStep(TTickStep::AbilBatch);
    }
  } catch (const std::exception& e) {
    OutErrorLog(">>>>>>TDbThread.OnRun Err", e);
  }
}

std::int64_t TDbThread::RunDueIn() {
  // Every duty as a point in time, so that requests arriving meanwhile
  // never push it back: the pool runs the tick once the duty is due and no
  // request came for its sleep time (1 ms).
  const Tick now = GetTickCount64();
  TRunDue due(now);
  if (m_boFirstIniSort) due.Now();
  if (m_opt.sortNow && m_opt.sortNow->load() > 0) due.Now();
  // While the line is down a backlog does not count as due, since it cannot shrink and would keep
  // the tick running without pause.
  if (m_lost.load()) {
    due.At(m_lastConnectTry.load() + kReconnectMs);
  } else {
    if (m_outageSaid.load()) due.At(m_upSince.load() + kReconnectMs);  // the end of an outage is told
    // Queued mails go out on the next tick; a backlog is written batch
    // after batch while the line is up.
    if (StepPending(TTickStep::Mails) || StepPendingOver(TTickStep::VarBatch) ||
        StepPendingOver(TTickStep::AbilBatch))
      due.Now();
  }
  due.At(m_dwKuaFuTime + kKuaFuCheckMs);
  due.Every(SaveVarTime, kBatchMs);
  due.Every(AbilInfoTime, kBatchMs);
  // The upper bound between two ticks. The ranking schedule has no due time of its own here, so
  // this is what makes OnRun look at it.
  due.At(m_lastTick + kLookMs);
  return due.In();
}

void TDbThread::OnEnd() {
  if (m_watch >= 0) UnregisterThreadWatch(m_watch);
  m_watch = -1;
  // What waits for the connection gets one more chance, bounded.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWriteMs);
  // The time is checked between passes only: a reconnect or a replay already under way is not cut
  // short.
  while (!m_held.empty() && std::chrono::steady_clock::now() < end) {
    if (m_lost.load() && !TryReconnect()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    ReplayHeld();
  }
  if (!m_held.empty()) {
    OutErrorLog("game database: " + std::to_string(m_held.size()) +
                " queued requests could not be written before the stop");
    // The records of requests given up are freed here, since RunRequest will not get to them.
    for (const THeld& m : m_held) FreeRecord(m);
    m_held.clear();
    m_heldCount.store(0);
  }
  SayBackWhenSteady(GetTickCount64(), true);  // the stop came before the steady period was over
  // Runs before the connection closes, so these functions can still write if the line is up.
  for (auto& fn : m_onEnd) fn(*this);
  std::lock_guard<TMyLock> g(m_Lock);
  if (m_conn) m_conn->Close();
  m_connected.store(false);
}

bool TDbThread::WaitFlag(Tick timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_Flag.load() == 1 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Reads the flag once more, so a change during the last sleep still counts.
  return m_Flag.load() != 1;
}

// There is one slot: a new text replaces one that nobody has taken yet.
void TDbThread::PutMoneyMsg(std::string text) {
  std::lock_guard<std::mutex> g(m_moneyMu);
  m_MoneyMsg = std::move(text);
}

std::string TDbThread::TakeMoneyMsg() {
  std::lock_guard<std::mutex> g(m_moneyMu);
  std::string out;
  out.swap(m_MoneyMsg);
  return out;
}

// Blocks the calling thread, polling each millisecond. It looks once before testing the time, so a
// timeout of 0 still finds a reply that is already there.
bool TDbThread::GetDBRetMsg(std::uint32_t ident, const std::string& userId, std::int64_t& value, Tick timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (std::optional<bool> r = PollDBRetMsg(ident, userId, value)) return *r;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// No value means no reply yet, false a reply that does not match, true a match. The look empties
// the slot in each case. For ident 12 and user bob, "12;bob;500" gives true and 500, while
// "12;bob" gives false and leaves `value` alone.
std::optional<bool> TDbThread::PollDBRetMsg(std::uint32_t ident, const std::string& userId, std::int64_t& value) {
  const std::string text = TakeMoneyMsg();
  if (text.empty()) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(';', from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  if (parts.size() != 3 || parts[0] != std::to_string(ident) || parts[1] != userId) return false;
  try {
    std::size_t used = 0;
    value = std::stoll(parts[2], &used);
    // A number must fill the whole part: for "5x" one of two characters is used, so the value
    // becomes 0. Empty or overflowing text throws and also ends as 0; the reply still counts as a
    // match.
    if (used != parts[2].size()) value = 0;
  } catch (const std::exception&) {
    value = 0;
  }
  return true;
}

}  // namespace quarn
