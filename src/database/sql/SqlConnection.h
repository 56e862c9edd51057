#pragma once
// One connection to the game database, used by one thread at a time. Two
// back ends stand behind it: SQLite (a file under the program directory,
// the embedded default) and ODBC (the operator's SQL Server). Statements
// carry "?" placeholders and every value is bound; the parts of the text
// in which the back ends differ come from Dialect().
//
// Errors: a statement the database refuses (syntax, a constraint) is
// Refused; a lost or unusable connection (SQLite: the file cannot be
// opened, is locked or failed to write; ODBC: SQLSTATE class 08, time-outs)
// is Lost, and a caller keeps what it wanted to write for a retry.
// LastError() holds codes only: never the connection string, a password
// or the driver's own message text.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "database/sql/SqlDialect.h"
#include "database/sql/SqlValue.h"

namespace quarn {

enum class TSqlStatus { Ok, Refused, Lost };

class ISqlConnection {
 public:
  virtual ~ISqlConnection() = default;
  // Connects (again); false when it failed, with one logged line.
  virtual bool Open() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual const TSqlDialect& Dialect() const = 0;
  // Runs one statement. Rows go to onRow (when given) in order; *changed
  // receives the rows the statement inserted, updated or deleted.
  virtual TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow = {},
                          std::int64_t* changed = nullptr) = 0;
  // Transactions (no nesting).
  virtual TSqlStatus Begin() = 0;
  virtual TSqlStatus Commit() = 0;
  virtual TSqlStatus Rollback() = 0;
  // The last failure: back end, codes and the statement's first words.
  virtual const std::string& LastError() const = 0;
  // Prepared statements: prepared in all, run again without a new
  // prepare, kept now (a connection keeps its statements by text, at most
  // kSqlStatementCacheMax; a reconnect or a change of the schema drops
  // them). Zeros for a connection that keeps none.
  struct TStatementStats {
    std::uint64_t prepared = 0;
    std::uint64_t reused = 0;
    std::size_t kept = 0;
  };
  virtual TStatementStats StatementStats() const { return {}; }

  TSqlStatus Exec(std::string_view sql, std::initializer_list<TSqlValue> params, const TSqlRowFn& onRow = {},
                  std::int64_t* changed = nullptr) {
    return Exec(sql, std::span<const TSqlValue>(params.begin(), params.size()), onRow, changed);
  }
};

// Begins on construction; rolls back unless Commit() succeeded.
class TSqlTransaction {
 public:
  explicit TSqlTransaction(ISqlConnection& c) : m_c(c), m_status(c.Begin()) {}
  ~TSqlTransaction() {
    if (m_status == TSqlStatus::Ok && !m_done) m_c.Rollback();
  }
  TSqlTransaction(const TSqlTransaction&) = delete;
  TSqlTransaction& operator=(const TSqlTransaction&) = delete;
  TSqlStatus Status() const { return m_status; }
  TSqlStatus Commit() {
    if (m_status != TSqlStatus::Ok || m_done) return m_status;
    m_done = true;
    m_status = m_c.Commit();
    if (m_status != TSqlStatus::Ok) m_c.Rollback();
    return m_status;
  }

 private:
  ISqlConnection& m_c;
  TSqlStatus m_status;
  bool m_done = false;
};

// SQLite on a file (created when missing): write-ahead journal, a busy
// wait of busyMs before a locked file counts as lost.
std::unique_ptr<ISqlConnection> MakeSqliteConnection(const std::string& file, int busyMs = 5000);
// Runs a schema script (several statements) on a SQLite connection made
// above; false (logged) when a statement failed. Only for the project's
// own script: the text is run as it stands.
bool RunSqliteScript(ISqlConnection& c, std::string_view script);

// The parts of a DSN-less ODBC connection string to SQL Server.
struct TOdbcLogin {
  std::string driver;    // the ODBC driver's name (kSqlServerOdbcDriver)
  std::string server;    // address
  std::int32_t port = 0; // joined to the address when not 0
  std::string database;
  std::string user;
  std::string password;  // never logged
};
inline constexpr const char* kSqlServerOdbcDriver = "ODBC Driver 18 for SQL Server";
// "Driver={..};Server=addr[,port];Database={..};UID={..};PWD={..};" with
// every value braced (a "}" doubled), so no value can add an attribute.
std::string OdbcConnectionString(const TOdbcLogin& login);
// ODBC with a full connection string (tests use the SQLite ODBC driver).
std::unique_ptr<ISqlConnection> MakeOdbcConnection(std::string connectionString, TSqlKind dialect);

}  // namespace quarn
