/*
 * Moves changed rows from the callers' threads to the database: callers append copies under m_mu,
 * and one writer thread swaps the whole queue out and runs it without holding that lock. A batch
 * that loses its connection goes back in front of the copies queued meanwhile, so the order of
 * operations is kept. m_epoch changes whenever queued copies are taken or put back, which tells
 * callers that a remembered slot may no longer be touched. Stop sets a deadline, joins the thread
 * and dumps what is left, so it has to come after the last Queue call for that value to be
 * written.
 */
#include "database/kv/KvWriter.h"

#include <cstring>
#include <ctime>
#include <utility>

#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadName.h"

namespace quarn {
namespace {

constexpr const char* kKvColumns = "id, Appid, Objid, ObjStatus, Objparam, DayTimeTo, SKey, SValue, P1, P2, P3, P4, P5, PS";

// The values of an insert (14) or an update (13 and the id last).
void KvFillParams(const TKvRow& r, bool update, std::vector<TSqlValue>& p) {
  // The order must match the placeholders in StatementText. Both forms fill exactly 14 values: the
  // id leads in an insert and comes last in an update, where it feeds the WHERE clause.
  p.resize(14);
  std::size_t i = 0;
  if (!update) p[i++] = SqlInt(r.id);
  p[i++] = SqlInt(r.Appid);
  p[i++] = SqlInt(r.Objid);
  p[i++] = SqlInt(r.ObjStatus);
  p[i++] = SqlInt(r.Objparam);
  p[i++] = SqlInt(r.DayTimeTo);
  if (r.textKey)
    p[i++] = SqlText(r.sKey);
  else
    p[i++] = SqlInt(r.nKey);
  p[i++] = SqlInt(r.Value);
  for (int k = 0; k < 5; ++k) p[i++] = SqlInt(r.P[k]);
  p[i++] = SqlText(r.PS);
  if (update) p[i++] = SqlInt(r.id);
}

template <class T>
void KvPut(std::string& b, std::size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);  // little-endian host
}

std::string KvStamp() {
  const std::tm tm = LocalTime(GetUnixTime());
  char buf[32];
  std::strftime(buf, sizeof buf, "%y%m%d%H%M%S", &tm);
  return buf;
}

}  // namespace

TKvWriter::TKvWriter(TOptions o, std::unique_ptr<ISqlConnection> conn) : m_o(std::move(o)), m_conn(std::move(conn)) {}

TKvWriter::~TKvWriter() { Stop(); }

void TKvWriter::Start() {
  std::lock_guard<std::mutex> g(m_mu);
  // A second call does nothing, and a stopped writer cannot be started again. Copies queued before
  // the start simply wait.
  if (m_thread.joinable() || m_stop) return;
  m_thread = std::thread([this] {
    SetCurrentThreadName(m_o.table == "O2OTb" ? "kv-int" : "kv-str");
    Execute();
  });
}

void TKvWriter::Woken(bool wake) {
  if (wake) m_cv.notify_all();
}

TKvWriter::TSlot TKvWriter::QueueLatest(std::int32_t type, const TKvRow& row, TSlot slot) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> g(m_mu);
    // The epoch is compared before slot.op is dereferenced, because the block behind an old slot
    // may have been refilled or freed. The waiting copy keeps its own type: an insert followed by
    // an update stays one insert, carrying the newer values.
    if ((type == 1 || type == 2) && slot.op && slot.epoch == m_epoch &&
        (slot.op->DbOpeType == 1 || slot.op->DbOpeType == 2) && slot.op->row.id == row.id) {
      slot.op->row = row;  // still waiting: it carries the latest values
      return slot;
    }
    TKvOp& op = m_queue.Append(m_spare);
    op.DbOpeType = type;
    op.row = row;
    op.DBRes = -1;
    op.TryCnt = 0;
    slot = {&op, m_epoch};
    // Only the first copy after the writer fell asleep sees true here, so a burst of copies costs
    // one notification, sent after the lock is released.
    wake = std::exchange(m_idle, false);
  }
  Woken(wake);
  return slot;
}

void TKvWriter::Queue(std::int32_t type, const TKvRow& row) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> g(m_mu);
    TKvOp& op = m_queue.Append(m_spare);
    op.DbOpeType = type;
    op.row = row;  // a reused slot keeps its texts' room
    op.DBRes = -1;
    op.TryCnt = 0;
    wake = std::exchange(m_idle, false);
  }
  Woken(wake);
}

std::size_t TKvWriter::Pending() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_queue.size() + m_inFlight;
}

std::filesystem::path TKvWriter::DumpFile() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_dump;
}

// An unknown type gives an empty text. RunOne finishes such a copy without running a statement.
std::string TKvWriter::StatementText(const TSqlDialect& d, const std::string& table, std::int32_t type) {
  const std::string t = d.Table(table);
  switch (type) {
    case 1:
      return "INSERT INTO " + t + " (" + kKvColumns + ") VALUES (" + SqlPlaceholders(14) + ")";
    case 2:
      return "UPDATE " + t +
             " SET Appid = ?, Objid = ?, ObjStatus = ?, Objparam = ?, DayTimeTo = ?, SKey = ?, SValue = ?, P1 = ?, "
             "P2 = ?, P3 = ?, P4 = ?, P5 = ?, PS = ? WHERE id = ?";
    case 3:
      return "DELETE FROM " + t + " WHERE id = ?";
    default:
      return {};
  }
}

std::string TKvWriter::DumpBytes(const std::vector<TKvOp>& ops) {
  std::string out;
  for (const TKvOp& op : ops) {
    const TKvRow& r = op.row;
    // The block starts zeroed, so the gaps between the fields and the unused key bytes have a
    // fixed content.
    std::string b(kKvDumpBlock, '\0');
    KvPut(b, 0, r.id);
    KvPut(b, 8, r.Appid);
    KvPut(b, 16, r.Objid);
    KvPut(b, 24, r.ObjStatus);
    KvPut(b, 28, r.Objparam);
    KvPut(b, 32, r.DayTimeTo);
    b[36] = r.SaveDB ? 1 : 0;
    const std::string key = r.textKey ? Utf8ToGbk(r.sKey).substr(0, 50) : std::string();
    b[40] = static_cast<char>(key.size());
    std::memcpy(b.data() + 41, key.data(), key.size());
    KvPut(b, 96, r.Value);
    // The 8 bytes at 41 to 48 hold the number while the length byte at 40 stays 0, as key is empty
    // for integer keys.
    if (!r.textKey) KvPut(b, 41, r.nKey);  // the integer key in the key's room
    for (int i = 0; i < 5; ++i) KvPut(b, 104 + 4 * i, r.P[i]);
    const std::string ps = Utf8ToGbk(r.PS);
    // The length is what lets a reader find the next block: with 10 bytes of PS it starts 162
    // bytes after this one.
    KvPut(b, 128, static_cast<std::uint64_t>(ps.size()));
    KvPut(b, 136, op.DbOpeType);
    KvPut(b, 140, op.DBRes);
    KvPut(b, 144, op.TryCnt);
    out += b;
    out += ps;
  }
  return out;
}

// Waits on the writer thread between tries. The predicate ignores wake-ups caused by newly queued
// copies, so they do not shorten the pause. Once a stop is under way the wait is capped: with 400
// ms of drain time left, a 1500 ms wait ends after about 400 ms and returns false.
bool TKvWriter::WaitFor(std::int64_t ms) {
  std::unique_lock<std::mutex> l(m_mu);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  if (m_stop && until > m_drainEnd) until = m_drainEnd;
  m_cv.wait_until(l, until, [&] { return m_stop && std::chrono::steady_clock::now() >= m_drainEnd; });
  return !(m_stop && std::chrono::steady_clock::now() >= m_drainEnd);
}

bool TKvWriter::Connected() {
  if (m_conn && m_conn->IsOpen()) return true;
  // The present connection is reopened first; a new one is made only when that fails.
  if (!m_conn || !m_conn->Open()) {
    if (m_o.connect) {
      auto c = m_o.connect();
      if (c && c->Open()) {
        m_conn = std::move(c);
        // The cached pointer belongs to the replaced connection, and a new dialect could even have
        // the same address. Clearing it makes RunOne build the statement texts again.
        m_sqlDialect = nullptr;
        return true;
      }
    }
    return false;
  }
  return true;
}

// Runs one copy and leaves the text of the last statement in `sql` for the give-up log and hook.
// DBRes becomes the number of changed rows on success and stays -1 otherwise.
TKvWriter::TRunRes TKvWriter::RunOne(TKvOp& op, std::string& sql) {
  op.DBRes = -1;
  const TKvRow& r = op.row;
  if (m_sqlDialect != &m_conn->Dialect()) {
    m_sqlDialect = &m_conn->Dialect();
    for (std::int32_t t = 1; t <= 3; ++t) m_sql[t] = StatementText(*m_sqlDialect, m_o.table, t);
  }
  if (op.DbOpeType < 1 || op.DbOpeType > 3) {
    sql.clear();
    op.DBRes = 0;
    return TRunRes::Done;
  }
  sql = m_sql[op.DbOpeType];
  std::int64_t changed = 0;
  TSqlStatus st = TSqlStatus::Ok;
  if (op.DbOpeType == 1) {
    KvFillParams(r, false, m_params);
    st = m_conn->Exec(sql, m_params, {}, &changed);
  } else if (op.DbOpeType == 2) {
    KvFillParams(r, true, m_params);
    st = m_conn->Exec(sql, m_params, {}, &changed);
    // Relies on the connection reporting the number of rows changed. If the insert is refused, the
    // copy counts as failed and a later try begins with the update again.
    if (st == TSqlStatus::Ok && changed == 0) {
      // A value saved only now (kept unsaved before) has no row yet.
      sql = m_sql[1];
      KvFillParams(r, false, m_params);
      st = m_conn->Exec(sql, m_params, {}, &changed);
    }
  } else {
    const TSqlValue id = SqlInt(r.id);
    st = m_conn->Exec(sql, std::span<const TSqlValue>(&id, 1), {}, &changed);
  }
  if (st == TSqlStatus::Lost) return TRunRes::Lost;
  if (st != TSqlStatus::Ok) return TRunRes::Failed;
  op.DBRes = static_cast<std::int32_t>(changed);
  return TRunRes::Done;
}

// Runs the batch in one transaction and retries the refused copies after it has ended, so that
// their pauses do not hold it open. The pointers in `failed` stay valid because the batch's blocks
// do not move before Execute clears them.
bool TKvWriter::RunBatch(TKvOpQueue& batch) {
  if (!Connected()) return false;
  std::vector<TKvOp*> failed;
  {
    TSqlTransaction tx(*m_conn);
    if (tx.Status() == TSqlStatus::Lost) return false;
    bool lost = false;
    batch.ForEach([&](TKvOp& op) {
      // ForEach cannot be left early, so after a loss the remaining copies are passed over.
      if (lost) return;
      std::string sql;
      const TRunRes res = RunOne(op, sql);
      if (res == TRunRes::Lost) lost = true;  // rolled back; all of it again
      if (res == TRunRes::Failed) failed.push_back(&op);
    });
    if (lost) return false;
    if (tx.Status() == TSqlStatus::Ok && tx.Commit() == TSqlStatus::Lost) return false;
  }
  // The refused ones, each on its own: four tries in all.
  for (TKvOp* failedOp : failed) {
    TKvOp& op = *failedOp;
    std::string sql;
    for (;;) {
      if (op.TryCnt < 0) op.TryCnt = 0;
      ++op.TryCnt;
      // The run inside the batch was the first try. TryCnt 1, 2 and 3 each lead to a pause and
      // another run; at 4 the copy is given up, after four runs in all.
      if (op.TryCnt >= kKvMaxTries) {
        OutErrorLogF("[%s] %s given up after %d tries: %s", m_o.name.c_str(), SqlStatementHead(sql).c_str(),
                     kKvMaxTries, m_conn->LastError().c_str());
        op.TryCnt = 0;
        if (m_o.onGiveUp) m_o.onGiveUp(op, sql);
        break;
      }
      if (!WaitFor(m_o.retryMs)) {
        // Stopping: what is left of the tries goes to the dump.
        std::lock_guard<std::mutex> g(m_mu);
        m_queue.PushFront(op);
        ++m_epoch;
        break;
      }
      const TRunRes res = RunOne(op, sql);
      if (res == TRunRes::Done) break;
      if (res == TRunRes::Lost) {
        std::lock_guard<std::mutex> g(m_mu);
        // The queue now has its own copy, so the function can still return true and let Execute
        // clear the batch.
        m_queue.PushFront(op);
        ++m_epoch;
        break;
      }
    }
  }
  return true;
}

void TKvWriter::Execute() {
  TKvOpQueue batch;
  for (;;) {
    {
      std::unique_lock<std::mutex> l(m_mu);
      if (m_queue.empty()) {
        // The stop is obeyed only once the queue is empty, which is what drains it; the deadline
        // check below ends a drain that takes too long.
        if (m_stop) break;
        // Idle until a copy is queued (the first one wakes it) or the stop comes.
        m_idle = true;
        m_cv.wait(l, [&] { return m_stop || !m_queue.empty(); });
        m_idle = false;
        // Woken by the stop with nothing queued: the next round reaches the break above.
        if (m_queue.empty()) continue;
      }
      if (m_stop && std::chrono::steady_clock::now() >= m_drainEnd) break;
      // `batch` is empty at this point, having been cleared or put back in the previous round, so
      // the queue starts afresh and callers can go on filling it while the statements run.
      batch.Swap(m_queue);
      ++m_epoch;  // the copies taken can no longer be replaced
      m_inFlight = batch.size();
    }
    const bool ok = RunBatch(batch);
    TKvOpQueue::TSpare drop;
    {
      // Done copies' blocks go back for the queue to fill again.
      std::lock_guard<std::mutex> g(m_mu);
      if (ok)
        batch.Clear(m_spare, drop);
      else
        m_queue.Prepend(batch);
      ++m_epoch;
      m_inFlight = 0;
    }
    drop.clear();  // a long batch's other blocks, freed outside the lock
    // Pauses before connecting again. False means the drain time is over, and the copies just put
    // back are left for Stop.
    if (!ok && !WaitFor(m_o.retryMs)) break;
  }
}

void TKvWriter::Stop() {
  std::size_t left = 0;
  {
    std::lock_guard<std::mutex> g(m_mu);
    // Only the first call sets the deadline, so a repeated call, such as the destructor's, cannot
    // extend it.
    if (!m_stop) {
      m_stop = true;
      m_drainEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_o.drainMs);
      left = m_queue.size();
    }
  }
  m_cv.notify_all();
  if (left) OutDebugLogF("[%s] stop: writing %zu queued values", m_o.name.c_str(), left);
  // Joined without holding m_mu, which the thread needs to finish. Afterwards nothing is in flight
  // and the queue holds all that was not written.
  if (m_thread.joinable()) m_thread.join();
  std::vector<TKvOp> rest;
  {
    std::lock_guard<std::mutex> g(m_mu);
    rest = m_queue.Take();
    // Take has freed the blocks, so slots still held by callers point nowhere; the new epoch keeps
    // QueueLatest from using them.
    ++m_epoch;
  }
  if (rest.empty()) return;
  const std::filesystem::path file = m_o.dumpDir / (m_o.name + ".Dat" + KvStamp());
  std::string err;
  if (WriteFileAtomic(file.string(), DumpBytes(rest), 0644, &err)) {
    OutErrorLogF("[%s] stop: %zu values could not be written; kept in %s", m_o.name.c_str(), rest.size(),
                 file.string().c_str());
    std::lock_guard<std::mutex> g(m_mu);
    m_dump = file;
  } else {
    OutErrorLogF("[%s] stop: %zu values could not be written, nor their dump %s: %s", m_o.name.c_str(), rest.size(),
                 file.string().c_str(), err.c_str());
  }
}

}  // namespace quarn
