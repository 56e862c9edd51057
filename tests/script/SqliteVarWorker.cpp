/*
 * Loads sorted variable lists from SQLite on a thread of its own. A request puts a name on the
 * queue and wakes the thread, which runs the query and stores the rows for later readers. One
 * mutex guards the queue, the flags, the results and, once the thread runs, the database handle,
 * so a reader waits while a load is in progress. Callers request a load, wait for idle and then
 * read the list.
 */
#include "SqliteVarWorker.h"

#include <sqlite3.h>

#include <chrono>

#include "foundation/Log.h"

namespace quarn::test {

TSqliteVarWorker::TSqliteVarWorker(const std::string& path) {
  sqlite3_open(path.c_str(), &m_db);
  Exec("CREATE TABLE IF NOT EXISTS TBL_CHARACTER(UserID TEXT PRIMARY KEY, ChrName TEXT)");
  Exec("CREATE TABLE IF NOT EXISTS TBL_HUMVAR(UserID TEXT, VarName TEXT, VarValue INTEGER)");
  // The thread starts last, when the handle is open and both tables exist, because it may use them
  // at once.
  m_thread = std::thread([this] { Run(); });
}

TSqliteVarWorker::~TSqliteVarWorker() {
  {
    std::lock_guard<std::mutex> lk(m_lock);
    // Set under the lock so that the thread can't miss it between testing its condition and going
    // to sleep.
    m_stop = true;
  }
  m_cv.notify_all();
  // The join comes before the close because the thread still works off queued names after the stop
  // and needs the handle for them.
  m_thread.join();
  sqlite3_close(m_db);
}

void TSqliteVarWorker::Exec(const std::string& sql) {
  std::lock_guard<std::mutex> lk(m_lock);
  sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
}

long long TSqliteVarWorker::CountRows(const std::string& table) {
  std::lock_guard<std::mutex> lk(m_lock);
  sqlite3_stmt* st = nullptr;
  // Stays -1 when the statement can't be prepared or gives no row, which tells a failure from an
  // empty table.
  long long n = -1;
  if (sqlite3_prepare_v2(m_db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

void TSqliteVarWorker::LoadVarFormDB(const std::string& sVarName) {
  {
    std::lock_guard<std::mutex> lk(m_lock);
    m_queue.push_back(sVarName);
  }
  m_cv.notify_all();
}

bool TSqliteVarWorker::WaitIdle(int ms) {
  std::unique_lock<std::mutex> lk(m_lock);
  // Returns false when the time runs out first.
  return m_idleCv.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_queue.empty() && !m_busy; });
}

std::vector<std::pair<std::string, long long>> TSqliteVarWorker::Sorted(const std::string& name) {
  std::lock_guard<std::mutex> lk(m_lock);
  auto it = m_sorted.find(name);
  // A name that was not loaded, or whose load failed, gives the same empty list as one without
  // rows.
  return it == m_sorted.end() ? std::vector<std::pair<std::string, long long>>{} : it->second;
}

int TSqliteVarWorker::QueriesRun() {
  std::lock_guard<std::mutex> lk(m_lock);
  return m_queries;
}

void TSqliteVarWorker::Run() {
  std::unique_lock<std::mutex> lk(m_lock);
  for (;;) {
    m_cv.wait(lk, [this] { return m_stop || !m_queue.empty(); });
    if (m_queue.empty() && m_stop) return;
    std::string name = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    // A failed load stores nothing, so a later request for that name queries again. An empty
    // result is stored and does not.
    if (!m_sorted.count(name)) Load(name);  // under the worker's lock: one load per name
    m_busy = false;
    m_idleCv.notify_all();
  }
}

// Must be called with m_lock held and must not call Exec or another locking method, since the
// mutex is not recursive.
void TSqliteVarWorker::Load(const std::string& name) {
  static const char* kSql =
      "SELECT c.ChrName, v.VarValue FROM TBL_HUMVAR v JOIN TBL_CHARACTER c ON c.UserID = v.UserID "
      "WHERE v.VarName = ?1 AND v.UserID <> 'system' ORDER BY v.VarValue DESC";
  sqlite3_stmt* st = nullptr;
  ++m_queries;
  if (sqlite3_prepare_v2(m_db, kSql, -1, &st, nullptr) != SQLITE_OK) {
    OutErrorLog(std::string("[DB] LoadVarFormDB ") + name + ": " + sqlite3_errmsg(m_db));
    return;
  }
  sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  std::vector<std::pair<std::string, long long>> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int64(st, 1));
  // Rows are stored only after the query ran to its end, so an error halfway leaves no partial
  // list.
  if (rc != SQLITE_DONE)
    OutErrorLog(std::string("[DB] LoadVarFormDB ") + name + ": " + sqlite3_errmsg(m_db));
  else
    m_sorted[name] = std::move(rows);
  sqlite3_finalize(st);
}

}  // namespace quarn::test
