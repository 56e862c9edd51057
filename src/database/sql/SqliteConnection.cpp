// The SQLite back end: one sqlite3 handle, used by one thread at a time.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "database/sql/SqlConnection.h"
#include "database/sql/SqlStatementCache.h"
#include "foundation/Log.h"
#include "foundation/ThreadName.h"

namespace quarn {
namespace {

// The game database holds the players' characters: a file this process
// creates is readable by its user only (SQLite's own journal files take
// the file's mode). An existing file that others may read is reported.
void SqliteConnectionPrivateFile(const std::string& file) {
  if (file.empty() || file == ":memory:" || file.rfind("file:", 0) == 0) return;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  struct stat st{};
  if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0)
    OutErrorLog(file + " holds the players' characters but other users may read it; make it private (chmod 600)");
}

// The first words of a statement, for error lines (values are bound, so
// the text holds none).
bool SqliteLost(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

struct TSqliteStmtOps {
  static void Free(sqlite3_stmt* s) { sqlite3_finalize(s); }
  static void Reset(sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

class TSqliteConnection final : public ISqlConnection {
 public:
  TSqliteConnection(std::string file, int busyMs) : m_file(std::move(file)), m_busyMs(busyMs) {}
  ~TSqliteConnection() override { Close(); }

  bool Open() override {
    Close();
    // The threads of one start open the same file at once (the SQL worker,
    // the cross server's settings reader, the stores, the trading worker).
    // On a new file the first switch to the write-ahead log takes the file
    // whole, and a second connection switching at that moment is answered
    // "busy" at once, without its busy wait: the opens of this process are
    // made one at a time.
    static std::mutex openLock;
    std::lock_guard<std::mutex> serial(openLock);
    SqliteConnectionPrivateFile(m_file);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
      Fail("open", rc, {});
      if (db) sqlite3_close(db);
      return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, m_busyMs);
    sqlite3_extended_result_codes(m_db, 1);
    if (Plain("PRAGMA journal_mode=WAL") != TSqlStatus::Ok ||
        Plain("PRAGMA synchronous=NORMAL") != TSqlStatus::Ok) {
      Close();
      return false;
    }
    return true;
  }

  bool IsOpen() const override { return m_db != nullptr; }

  void Close() override {
    // A statement still running is finalized when its run ends (the
    // handle lingers until then).
    m_cache.Clear();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
  }

  const TSqlDialect& Dialect() const override { return m_dialect; }

  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    if (changed) *changed = 0;
    if (!m_db && !Open()) return TSqlStatus::Lost;
    TSqliteCache::TLease lease = m_cache.Find(sql);
    if (!lease) {
      sqlite3_stmt* fresh = nullptr;
      const char* tail = nullptr;
      int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &fresh, &tail);
      if (rc != SQLITE_OK) {
        TSqliteCache::Discard(fresh);
        return Fail("prepare", rc, sql);
      }
      if (!fresh) return Fail("prepare (no statement)", SQLITE_MISUSE, sql);
      if (tail && std::string_view(tail, sql.data() + sql.size() - tail).find_first_not_of(" \t\r\n;") !=
                      std::string_view::npos) {
        TSqliteCache::Discard(fresh);
        return Fail("more than one statement", SQLITE_MISUSE, sql);
      }
      lease = m_cache.Add(sql, fresh);
    }
    sqlite3_stmt* st = lease.Get();
    int rc = SQLITE_OK;
    if (static_cast<std::size_t>(sqlite3_bind_parameter_count(st)) != params.size())
      return Fail("parameter count", SQLITE_RANGE, sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int at = static_cast<int>(i) + 1;
      const TSqlValue& v = params[i];
      if (const auto* n = std::get_if<std::int64_t>(&v)) {
        rc = sqlite3_bind_int64(st, at, *n);
      } else if (const auto* d = std::get_if<double>(&v)) {
        rc = sqlite3_bind_double(st, at, *d);
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        rc = sqlite3_bind_text64(st, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else if (const auto* b = std::get_if<TSqlBytes>(&v)) {
        rc = sqlite3_bind_blob64(st, at, b->data.data(), b->data.size(), SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_null(st, at);
      }
      if (rc != SQLITE_OK) return Fail("bind", rc, sql);
    }
    TSqlRow row;
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    for (;;) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) return Fail("step", rc, sql);
      if (!onRow) continue;  // rows nobody reads: the statement runs to its end
      const int n = sqlite3_column_count(st);
      row.cols.assign(static_cast<std::size_t>(n), std::monostate{});
      for (int c = 0; c < n; ++c) {
        TSqlValue& out = row.cols[static_cast<std::size_t>(c)];
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER:
            out = static_cast<std::int64_t>(sqlite3_column_int64(st, c));
            break;
          case SQLITE_FLOAT:
            out = sqlite3_column_double(st, c);
            break;
          case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            out = std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
            break;
          }
          case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
            out = TSqlBytes{std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)))};
            break;
          }
          default:
            break;
        }
      }
      if (!onRow(row)) break;  // the reader has what it wanted: the rest is not fetched
    }
    // A row change that reached the file (outside a transaction, or with
    // its commit) ends a reported run of failures.
    if (sqlite3_total_changes64(m_db) != changesBefore) m_uncommitted = true;
    if (m_uncommitted && sqlite3_get_autocommit(m_db)) {
      m_uncommitted = false;
      m_failSaid = false;
    }
    if (changed) *changed = sqlite3_changes64(m_db);
    // The statements kept before a change of the schema are not kept on.
    if (SqlChangesSchema(sql)) m_cache.Clear();
    return TSqlStatus::Ok;
  }

  TSqlStatus Begin() override { return Plain("BEGIN IMMEDIATE"); }
  TSqlStatus Commit() override { return Plain("COMMIT"); }
  TSqlStatus Rollback() override {
    m_uncommitted = false;
    if (!m_db || sqlite3_get_autocommit(m_db)) return TSqlStatus::Ok;
    return Plain("ROLLBACK");
  }

  const std::string& LastError() const override { return m_lastError; }

  TStatementStats StatementStats() const override {
    return {m_cache.Prepared(), m_cache.Reused(), m_cache.Kept()};
  }

  // Several statements of the project's schema script.
  bool RunScript(std::string_view script) {
    if (!m_db && !Open()) return false;
    const std::string text(script);
    m_cache.Clear();  // the script may change the schema
    // One transaction for the whole script: a new file is set up with one
    // commit instead of one per table (each commit re-reads the growing
    // schema and writes the log), and a script that fails half-way leaves
    // no half-made schema behind. A caller's open transaction is kept.
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    if (own && sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      Fail("schema script", sqlite3_errcode(m_db), {});
      return false;
    }
    int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && own) rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      Fail("schema script", rc, {});
      if (own && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    return true;
  }

 private:
  TSqlStatus Plain(std::string_view sql) { return Exec(sql, std::span<const TSqlValue>{}, TSqlRowFn{}, nullptr); }

  TSqlStatus Fail(const char* step, int rc, std::string_view sql) {
    m_lastError = std::string("SQLite ") + step + " failed: code " + std::to_string(rc) + " (" + sqlite3_errstr(rc) +
                  ")";
    if (!sql.empty()) m_lastError += " in \"" + SqlStatementHead(sql) + "\"";
    m_uncommitted = false;
    const bool lost = SqliteLost(rc);
    const bool waitedOut = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    // A full disk or a failing device fails every try, reopen after reopen:
    // logged once, and again only after a write went through.
    // Each worker has its own connection to the file: the line names the
    // thread, so that the workers' lines of one outage tell themselves apart.
    if (!(lost && !waitedOut && m_failSaid)) OutErrorLog("[SQL] " + m_lastError + " (thread " + CurrentThreadName() + ")");
    if (lost) {
      // A failed write may leave the file unusable for this handle: reopen next time.
      if (!waitedOut) {
        m_failSaid = true;
        Close();
      }
      return TSqlStatus::Lost;
    }
    return TSqlStatus::Refused;
  }

  using TSqliteCache = TSqlStatementCache<sqlite3_stmt*, TSqliteStmtOps>;

  std::string m_file;
  int m_busyMs;
  sqlite3* m_db = nullptr;
  TSqliteCache m_cache;  // before m_db closes, its statements are finalized
  TSqlDialect m_dialect{TSqlKind::Sqlite};
  std::string m_lastError;
  bool m_failSaid = false;     // a loss was logged; the next ones are not until a write succeeds
  bool m_uncommitted = false;  // a change was made in the open transaction
};

}  // namespace

std::unique_ptr<ISqlConnection> MakeSqliteConnection(const std::string& file, int busyMs) {
  return std::make_unique<TSqliteConnection>(file, busyMs);
}

bool RunSqliteScript(ISqlConnection& c, std::string_view script) {
  auto* s = dynamic_cast<TSqliteConnection*>(&c);
  if (!s) {
    OutErrorLog("[SQL] the schema script runs only on the embedded SQLite database");
    return false;
  }
  return s->RunScript(script);
}

}  // namespace quarn
