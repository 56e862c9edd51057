/*
 * Builds the pieces of SQL text that differ between SQL Server and SQLite, choosing by the
 * dialect's kind. The methods only join strings and keep no state beyond that kind, so names and
 * expressions go into the text exactly as given and must come from the program's own code. Values
 * appear only as "?", to be bound by the connection in the order the text names them. The free
 * functions at the end serve both dialects.
 */
#include "database/sql/SqlDialect.h"

#include <ctime>

#include "foundation/Clock.h"

namespace quarn {

std::string TSqlDialect::Table(std::string_view name) const {
  return m_kind == TSqlKind::SqlServer ? "dbo." + std::string(name) : std::string(name);
}

std::string TSqlDialect::ReadTable(std::string_view name) const {
  return m_kind == TSqlKind::SqlServer ? Table(name) + " WITH(NOLOCK)" : Table(name);
}

std::string TSqlDialect::LockedTable(std::string_view name) const {
  return m_kind == TSqlKind::SqlServer ? Table(name) + " WITH (UPDLOCK, HOLDLOCK)" : Table(name);
}

std::string TSqlDialect::ReadTable(std::string_view name, std::string_view alias) const {
  const std::string t = Table(name) + " " + std::string(alias);
  return m_kind == TSqlKind::SqlServer ? t + " WITH(NOLOCK)" : t;
}

// Just one of Top and Limit gives text for a given dialect, so a statement includes both with the
// same n.
std::string TSqlDialect::Top(std::int64_t n) const {
  return m_kind == TSqlKind::SqlServer ? "TOP " + std::to_string(n) + " " : std::string();
}

std::string TSqlDialect::Limit(std::int64_t n) const {
  return m_kind == TSqlKind::Sqlite ? " LIMIT " + std::to_string(n) : std::string();
}

std::string TSqlDialect::IsNull(std::string_view expr, std::string_view fallback) const {
  return std::string(m_kind == TSqlKind::SqlServer ? "ISNULL(" : "IFNULL(") + std::string(expr) + ", " +
         std::string(fallback) + ")";
}

std::string TSqlDialect::LastIdentity() const {
  // The connection's own last identity (its session's), whatever other
  // connections insert meanwhile.
  return m_kind == TSqlKind::SqlServer ? "SELECT CAST(@@IDENTITY AS BIGINT)" : "SELECT last_insert_rowid()";
}

// The SQLite form trims, then tests: " -12 " fails the first pattern, passes the second, and "12"
// after the sign is all digits, giving -12. "12a" and an empty text match neither branch, and a
// CASE without ELSE gives NULL.
std::string TSqlDialect::TryCastInt(std::string_view expr) const {
  const std::string e(expr);
  if (m_kind == TSqlKind::SqlServer) return "TRY_CAST(" + e + " AS BIGINT)";
  // An optional sign and digits only, as TRY_CAST accepts them.
  return "(CASE WHEN TRIM(" + e + ") GLOB '[0-9]*' AND TRIM(" + e + ") NOT GLOB '*[^0-9]*' THEN CAST(TRIM(" + e +
         ") AS INTEGER) WHEN TRIM(" + e + ") GLOB '[-+][0-9]*' AND SUBSTR(TRIM(" + e +
         "), 2) NOT GLOB '*[^0-9]*' THEN CAST(TRIM(" + e + ") AS INTEGER) END)";
}

std::string TSqlDialect::Upsert(std::string_view table, const std::vector<std::string>& keys,
                                const std::vector<std::string>& values) const {
  std::string cols, params;
  // Keys come first, then values; this order fixes the parameter order in both dialects.
  auto all = keys;
  all.insert(all.end(), values.begin(), values.end());
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i) cols += ", ";
    cols += all[i];
  }
  if (m_kind == TSqlKind::SqlServer) {
    std::string src, on, set, ins;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i) src += ", ";
      // Each parameter is named once in the source row s, so the update and insert parts can both
      // use it without binding it twice.
      src += "? AS " + all[i];
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i) on += " AND ";
      on += "t." + keys[i] + " = s." + keys[i];
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) set += ", ";
      set += values[i] + " = s." + values[i];
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i) ins += ", ";
      ins += "s." + all[i];
    }
    // HOLDLOCK keeps the key range locked from the match test to the insert; without it two
    // connections could both find no row and both insert.
    std::string sql = "MERGE " + Table(table) + " WITH (HOLDLOCK) AS t USING (SELECT " + src + ") AS s ON " + on;
    // With key columns only there is nothing to update, and an existing row stays as it is.
    if (!values.empty()) sql += " WHEN MATCHED THEN UPDATE SET " + set;
    // T-SQL requires the closing semicolon after MERGE.
    sql += " WHEN NOT MATCHED THEN INSERT (" + cols + ") VALUES (" + ins + ");";
    return sql;
  }
  std::string conflict, set;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) conflict += ", ";
    conflict += keys[i];
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) set += ", ";
    // "excluded" is SQLite's name for the row that could not be inserted. ON CONFLICT needs a
    // unique index or primary key on exactly these key columns.
    set += values[i] + " = excluded." + values[i];
  }
  std::string sql = "INSERT INTO " + Table(table) + " (" + cols + ") VALUES (" + SqlPlaceholders(all.size()) +
                    ") ON CONFLICT(" + conflict + ")";
  sql += values.empty() ? " DO NOTHING" : " DO UPDATE SET " + set;
  return sql;
}

std::string TSqlDialect::DeleteJoin(std::string_view table, std::string_view joined, std::string_view on,
                                    std::string_view where, bool left) const {
  const std::string w = where.empty() ? std::string() : " WHERE " + std::string(where);
  const char* join = left ? " t LEFT JOIN " : " t JOIN ";
  if (m_kind == TSqlKind::SqlServer)
    return "DELETE t FROM " + Table(table) + join + Table(joined) + " s ON " + std::string(on) + w;
  // SQLite's DELETE takes no join, so the join runs in a subquery that yields row ids. A row
  // matched by several partners is still deleted once.
  return "DELETE FROM " + Table(table) + " WHERE rowid IN (SELECT t.rowid FROM " + Table(table) + join +
         Table(joined) + " s ON " + std::string(on) + w + ")";
}

std::string SqlStatementHead(std::string_view sql) {
  constexpr std::size_t kHead = 60;
  std::string s(sql.substr(0, kHead));
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return sql.size() > kHead ? s + "..." : s;
}

// For 0 the result is empty, for 3 it is "?, ?, ?".
std::string SqlPlaceholders(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
  return s;
}

std::string SqlDateTime(std::int64_t unixSeconds) {
  const std::tm tm = LocalTime(unixSeconds);
  // The formatted text takes 19 characters plus the terminator.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace quarn
