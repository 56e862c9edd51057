// The ODBC back end (unixODBC): the operator's SQL Server in production,
// the SQLite ODBC driver in tests. Texts are bound and read as UTF-16.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/sql/SqlConnection.h"
#include "database/sql/SqlStatementCache.h"
#include "foundation/Log.h"
#include "foundation/wire/Utf16.h"

namespace quarn {
namespace {

// A braced attribute value of a connection string: "}" doubled.
std::string OdbcBraced(std::string_view v) {
  // A value keeps its own closing brace: a}b becomes {a}}b}, so a ";" or "=" inside the value
  // stays part of it.
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// Turns UTF-8 into zero-terminated UTF-16 units. The extra element serves SQL_NTS when a statement
// is prepared; a caller that needs the text length takes size() - 1.
std::vector<SQLWCHAR> OdbcWide(std::string_view utf8) {
  const std::string le = Utf8ToUtf16Le(utf8);
  std::vector<SQLWCHAR> w(le.size() / 2 + 1, 0);
  // Two little-endian bytes make one unit: E9 00 becomes 0x00E9. The casts to unsigned char keep a
  // byte of 0x80 or more from being sign-extended into the high half.
  for (std::size_t i = 0; i + 1 < le.size(); i += 2)
    w[i / 2] = static_cast<SQLWCHAR>(static_cast<unsigned char>(le[i]) | (static_cast<unsigned char>(le[i + 1]) << 8));
  return w;
}

// The way back for column texts: n counts units without a terminator, and n = 0 gives the empty
// string.
std::string OdbcNarrow(const SQLWCHAR* w, std::size_t n) {
  std::string le(n * 2, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    le[2 * i] = static_cast<char>(w[i] & 0xff);
    le[2 * i + 1] = static_cast<char>((w[i] >> 8) & 0xff);
  }
  return Utf16LeToUtf8(le);
}

// The operations the statement cache applies to its handles. Free ends a statement, while Reset
// leaves it prepared for its next run.
struct TOdbcStmtOps {
  static void Free(SQLHSTMT s) {
    if (s != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, s);
  }
  // Closes the cursor and unbinds (the bound buffers were the run's own).
  static void Reset(SQLHSTMT s) {
    // SQL_CLOSE does no harm when no cursor is open, so this also suits a statement that returned
    // no rows. Columns are read with SQLGetData and never bound, hence no SQL_UNBIND.
    SQLFreeStmt(s, SQL_CLOSE);
    SQLFreeStmt(s, SQL_RESET_PARAMS);
  }
};

// Owns one environment handle, one connection handle and the prepared statements below them. Exec
// and Begin open the connection when it is closed, so a caller can go on using the object after a
// Lost. The statement that met the loss is not run again here; repeating it is left to the caller.
class TOdbcConnection final : public ISqlConnection {
 public:
  TOdbcConnection(std::string conn, TSqlKind kind) : m_conn(std::move(conn)), m_dialect(kind) {}
  ~TOdbcConnection() override { Close(); }

  // Starts from a closed state, so it also serves as a reconnect. Each failing path leaves both
  // handles null and m_open false, which makes another attempt possible.
  bool Open() override {
    Close();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
      m_env = SQL_NULL_HENV;
      m_lastError = "ODBC: no environment handle";
      OutErrorLog("[SQL] " + m_lastError);
      return false;
    }
    // The ODBC version has to be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
      m_dbc = SQL_NULL_HDBC;
      Close();
      m_lastError = "ODBC: no connection handle";
      OutErrorLog("[SQL] " + m_lastError);
      return false;
    }
    // The login time-out, in seconds, takes effect only when set before the connect.
    SQLSetConnectAttr(m_dbc, SQL_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(10)), 0);
    // SQLDriverConnect takes a non-const buffer, hence a copy; m_conn itself stays for later
    // reconnects.
    std::vector<SQLCHAR> in(m_conn.begin(), m_conn.end());
    in.push_back(0);
    const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, in.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // The string holds the password: it is wiped from the copy at once.
    std::memset(in.data(), 0, in.size());
    if (!SQL_SUCCEEDED(rc)) {
      // The error record belongs to m_dbc, so it is read before Close frees that handle.
      Diagnose(SQL_HANDLE_DBC, m_dbc, "connect", {});
      Close();
      return false;
    }
    m_open = true;
    return true;
  }

  bool IsOpen() const override { return m_open; }

  // May be called repeatedly and in a half-open state: Open, the destructor and Diagnose all rely
  // on it. Handles are released from the inside out: statements, connection, environment.
  void Close() override {
    // Statements go before their connection, a running one too.
    m_cache.Clear(true);
    if (m_dbc != SQL_NULL_HDBC) {
      // After a failed connect the handle exists without a connection, so there is nothing to
      // disconnect.
      if (m_open) SQLDisconnect(m_dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    }
    if (m_env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_dbc = SQL_NULL_HDBC;
    m_env = SQL_NULL_HENV;
    m_open = false;
    m_inTransaction = false;
  }

  const TSqlDialect& Dialect() const override { return m_dialect; }

  TSqlStatus Exec(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow,
                  std::int64_t* changed) override {
    // Set first, so the count reads 0 on the early returns too.
    if (changed) *changed = 0;
    if (!m_open && !Open()) return TSqlStatus::Lost;
    // Statements are found by their text. Only a text that stays the same from call to call, with
    // its values in the parameters, gets reused.
    TOdbcCache::TLease lease = m_cache.Find(sql);
    if (!lease) {
      SQLHSTMT fresh = SQL_NULL_HSTMT;
      if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &fresh)))
        return Diagnose(SQL_HANDLE_DBC, m_dbc, "statement handle", sql);
      std::vector<SQLWCHAR> text = OdbcWide(sql);
      if (!SQL_SUCCEEDED(SQLPrepareW(fresh, text.data(), SQL_NTS))) {
        const TSqlStatus s = Diagnose(SQL_HANDLE_STMT, fresh, "prepare", sql);
        TOdbcCache::Discard(fresh);
        return s;
      }
      lease = m_cache.Add(sql, fresh);
    }
    SQLHSTMT st = lease.Get();

    // Bound buffers live until the statement has run.
    struct TBound {
      // ODBC keeps the addresses of these members until SQLExecute. The vector therefore gets its
      // full size up front: growing it inside the loop would move n, d and ind, and leave bound
      // pointers dangling.
      std::vector<SQLWCHAR> wide;
      std::string bytes;
      SQLBIGINT n = 0;
      double d = 0;
      SQLLEN ind = 0;
    };
    std::vector<TBound> bound(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      TBound& b = bound[i];
      const TSqlValue& v = params[i];
      // ODBC numbers parameters from 1: params[0] fills the first "?".
      const auto at = static_cast<SQLUSMALLINT>(i + 1);
      SQLRETURN rc;
      if (const auto* n = std::get_if<std::int64_t>(&v)) {
        b.n = *n;
        rc = SQLBindParameter(st, at, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.n, 0, nullptr);
      } else if (const auto* d = std::get_if<double>(&v)) {
        b.d = *d;
        rc = SQLBindParameter(st, at, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.d, 0, nullptr);
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        b.wide = OdbcWide(*s);
        // The length is counted in UTF-16 units without the terminator, the indicator in bytes:
        // "abc" gives chars 3 and ind 6. Above 4000 units, the limit of a sized nvarchar, the long
        // type is bound. An empty text still declares size 1, since a column size of 0 can be
        // refused; ind 0 keeps the value empty.
        const SQLULEN chars = b.wide.size() - 1;
        b.ind = static_cast<SQLLEN>(chars * sizeof(SQLWCHAR));
        rc = SQLBindParameter(st, at, SQL_PARAM_INPUT, SQL_C_WCHAR, chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                              chars ? chars : 1, 0, b.wide.data(), b.ind, &b.ind);
      } else if (const auto* by = std::get_if<TSqlBytes>(&v)) {
        b.bytes = by->data;
        // Works as for texts, but in bytes, with the long type above 8000.
        b.ind = static_cast<SQLLEN>(b.bytes.size());
        rc = SQLBindParameter(st, at, SQL_PARAM_INPUT, SQL_C_BINARY,
                              b.bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY,
                              b.bytes.empty() ? 1 : b.bytes.size(), 0, b.bytes.data(), b.ind, &b.ind);
      } else {
        // The remaining case is NULL. It still needs a declared type, and the indicator alone
        // carries the value.
        b.ind = SQL_NULL_DATA;
        rc = SQLBindParameter(st, at, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &b.ind);
      }
      if (!SQL_SUCCEEDED(rc)) return Diagnose(SQL_HANDLE_STMT, st, "bind", sql);
    }
    SQLRETURN rc = SQLExecute(st);
    // SQL_NO_DATA does not count as success for SQL_SUCCEEDED, so it is handled before the error
    // check; otherwise an UPDATE that matches nothing would be reported as Refused.
    if (rc == SQL_NO_DATA) {  // a change that touched no row
      if (SqlChangesSchema(sql)) m_cache.Clear();
      return TSqlStatus::Ok;
    }
    if (!SQL_SUCCEEDED(rc)) return Diagnose(SQL_HANDLE_STMT, st, "execute", sql);
    if (changed) {
      SQLLEN n = 0;
      // Drivers may give -1 when the count is unknown, as for many a SELECT; *changed then stays
      // 0.
      if (SQL_SUCCEEDED(SQLRowCount(st, &n)) && n > 0) *changed = n;
    }
    // Goes false for good once onRow returns false. Further rows are then not fetched, though the
    // loop still steps over the remaining result sets.
    bool reading = static_cast<bool>(onRow);
    do {
      SQLSMALLINT cols = 0;
      SQLNumResultCols(st, &cols);
      // A result without columns is a plain row count. In a do-while, continue goes on to the
      // SQLMoreResults test, so a SELECT later in the batch is still reached.
      if (cols <= 0) continue;
      std::vector<SQLSMALLINT> types(static_cast<std::size_t>(cols));
      for (SQLSMALLINT c = 0; c < cols; ++c) {
        SQLSMALLINT nameLen = 0, nullable = 0, scale = 0;
        SQLULEN size = 0;
        // Only the column type is used; a name cut to this small buffer still counts as success.
        SQLCHAR name[8];
        SQLDescribeCol(st, static_cast<SQLUSMALLINT>(c + 1), name, sizeof name, &nameLen,
                       &types[static_cast<std::size_t>(c)], &size, &scale, &nullable);
      }
      TSqlRow row;
      while (reading) {
        rc = SQLFetch(st);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return Diagnose(SQL_HANDLE_STMT, st, "fetch", sql);
        // The row object is reused, so every column goes back to NULL first. ReadColumn leaves a
        // NULL column untouched, and without this the previous row's value would show through.
        row.cols.assign(static_cast<std::size_t>(cols), std::monostate{});
        for (SQLSMALLINT c = 0; c < cols; ++c)
          if (!ReadColumn(st, static_cast<SQLUSMALLINT>(c + 1), types[static_cast<std::size_t>(c)],
                          row.cols[static_cast<std::size_t>(c)]))
            return Diagnose(SQL_HANDLE_STMT, st, "read", sql);
        reading = onRow(row);
      }
    } while (SQL_SUCCEEDED(SQLMoreResults(st)));
    // The statements kept before a change of the schema are not kept on.
    if (SqlChangesSchema(sql)) m_cache.Clear();
    return TSqlStatus::Ok;
  }

  TSqlStatus Begin() override {
    if (!m_open && !Open()) return TSqlStatus::Lost;
    // ODBC has no begin call: with autocommit off, the next statement opens the transaction.
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                         SQL_IS_UINTEGER)))
      return Diagnose(SQL_HANDLE_DBC, m_dbc, "begin", {});
    m_inTransaction = true;
    return TSqlStatus::Ok;
  }
  TSqlStatus Commit() override { return EndTransaction(SQL_COMMIT, "commit"); }
  TSqlStatus Rollback() override { return EndTransaction(SQL_ROLLBACK, "rollback"); }

  const std::string& LastError() const override { return m_lastError; }

  TStatementStats StatementStats() const override {
    return {m_cache.Prepared(), m_cache.Reused(), m_cache.Kept()};
  }

 private:
  TSqlStatus EndTransaction(SQLSMALLINT how, const char* what) {
    // Without a transaction there is nothing to undo, so a rollback is Ok, also after a lost
    // connection whose Close cleared the flag. A commit in that state is Refused, since nothing
    // was stored by it.
    if (!m_open || !m_inTransaction) return how == SQL_ROLLBACK ? TSqlStatus::Ok : TSqlStatus::Refused;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, how);
    const TSqlStatus s = SQL_SUCCEEDED(rc) ? TSqlStatus::Ok : Diagnose(SQL_HANDLE_DBC, m_dbc, what, {});
    // Diagnose may have closed the connection, in which case m_dbc is null and Close has already
    // reset the flag.
    if (m_open) {
      SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
      m_inTransaction = false;
    }
    return s;
  }

  // Reads one column of the current row by its type. False means that the driver call failed and
  // its record is still on the statement; a NULL returns true and leaves out as it was.
  static bool ReadColumn(SQLHSTMT st, SQLUSMALLINT c, SQLSMALLINT type, TSqlValue& out) {
    SQLLEN ind = 0;
    switch (type) {
      case SQL_BIT:
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT: {
        SQLBIGINT n = 0;
        if (!SQL_SUCCEEDED(SQLGetData(st, c, SQL_C_SBIGINT, &n, 0, &ind))) return false;
        if (ind != SQL_NULL_DATA) out = static_cast<std::int64_t>(n);
        return true;
      }
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE: {
        double d = 0;
        if (!SQL_SUCCEEDED(SQLGetData(st, c, SQL_C_DOUBLE, &d, 0, &ind))) return false;
        if (ind != SQL_NULL_DATA) out = d;
        return true;
      }
      case SQL_BINARY:
      case SQL_VARBINARY:
      case SQL_LONGVARBINARY: {
        std::string bytes;
        char buf[4096];
        // Long values arrive in pieces, with ind giving the bytes left before each call. For 10000
        // bytes it reads 10000, 5904, 1808, and 4096, 4096 and 1808 are appended. SQL_SUCCESS
        // marks the last piece.
        for (;;) {
          const SQLRETURN rc = SQLGetData(st, c, SQL_C_BINARY, buf, sizeof buf, &ind);
          if (rc == SQL_NO_DATA) break;
          if (!SQL_SUCCEEDED(rc)) return false;
          if (ind == SQL_NULL_DATA) return true;
          const std::size_t got =
              (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof buf)) ? sizeof buf : static_cast<std::size_t>(ind);
          bytes.append(buf, got);
          if (rc == SQL_SUCCESS) break;
        }
        out = TSqlBytes{std::move(bytes)};
        return true;
      }
      // Every other type, decimals and dates included, is converted to text by the driver.
      default: {
        std::vector<SQLWCHAR> all;
        SQLWCHAR buf[2048];
        for (;;) {
          const SQLRETURN rc = SQLGetData(st, c, SQL_C_WCHAR, buf, sizeof buf, &ind);
          if (rc == SQL_NO_DATA) break;
          if (!SQL_SUCCEEDED(rc)) return false;
          if (ind == SQL_NULL_DATA) return true;
          // With 2-byte units a full piece holds 2047 of them: a text of 3000 arrives as 2047 and
          // then 953. The terminator of each piece must not get into the joined text.
          const std::size_t cap = sizeof buf / sizeof(SQLWCHAR) - 1;  // one for the terminator
          std::size_t got = cap;
          if (ind != SQL_NO_TOTAL && static_cast<std::size_t>(ind) / sizeof(SQLWCHAR) < cap)
            got = static_cast<std::size_t>(ind) / sizeof(SQLWCHAR);
          all.insert(all.end(), buf, buf + got);
          if (rc == SQL_SUCCESS) break;
        }
        out = OdbcNarrow(all.data(), all.size());
        return true;
      }
    }
  }

  // Codes only: the driver's message text may quote the connection string.
  TSqlStatus Diagnose(SQLSMALLINT kind, SQLHANDLE h, const char* step, std::string_view sql) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLCHAR msg[8];
    const bool got = SQL_SUCCEEDED(SQLGetDiagRec(kind, h, 1, state, &native, msg, sizeof msg, &len));
    const std::string sqlState = got ? std::string(reinterpret_cast<char*>(state), 5) : std::string("?????");
    // Built before any Close below, while the handle that holds the record still exists.
    m_lastError = std::string("ODBC ") + step + " failed: SQLSTATE " + sqlState + " (native " +
                  std::to_string(native) + ")";
    if (!sql.empty()) m_lastError += " in \"" + SqlStatementHead(sql) + "\"";
    OutErrorLog("[SQL] " + m_lastError);
    // Decides whether callers retry: 08S01 or a time-out is Lost, a constraint error such as 23000
    // is Refused. A failed connect is Lost whatever its state, and Open does the closing there.
    const bool lost = sqlState.rfind("08", 0) == 0 || sqlState == "HYT00" || sqlState == "HYT01" ||
                      std::string_view(step) == "connect";
    if (lost && std::string_view(step) != "connect") Close();
    return lost ? TSqlStatus::Lost : TSqlStatus::Refused;
  }

  using TOdbcCache = TSqlStatementCache<SQLHSTMT, TOdbcStmtOps>;

  std::string m_conn;
  TSqlDialect m_dialect;
  TOdbcCache m_cache;
  SQLHENV m_env = SQL_NULL_HENV;
  SQLHDBC m_dbc = SQL_NULL_HDBC;
  bool m_open = false;
  bool m_inTransaction = false;
  std::string m_lastError;
};

}  // namespace

std::string OdbcConnectionString(const TOdbcLogin& l) {
  std::string server = l.server;
  // The port is joined before bracing, so the comma ends up inside the value: Server={db1,1433}.
  if (l.port != 0) server += "," + std::to_string(l.port);
  return "Driver=" + OdbcBraced(l.driver) + ";Server=" + OdbcBraced(server) + ";Database=" + OdbcBraced(l.database) +
         ";UID=" + OdbcBraced(l.user) + ";PWD=" + OdbcBraced(l.password) + ";";
}

// Does not connect yet; that happens with Open, or with the first Exec or Begin.
std::unique_ptr<ISqlConnection> MakeOdbcConnection(std::string connectionString, TSqlKind dialect) {
  return std::make_unique<TOdbcConnection>(std::move(connectionString), dialect);
}

}  // namespace quarn
