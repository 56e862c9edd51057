#pragma once
// The texts in which T-SQL (the operator's SQL Server) and SQLite (the
// embedded default) differ. Statements are written once per operation with
// "?" placeholders and take these pieces from the connection's dialect;
// values are always bound, never spliced into the text.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

enum class TSqlKind { SqlServer, Sqlite };

class TSqlDialect {
 public:
  explicit TSqlDialect(TSqlKind kind) : m_kind(kind) {}
  TSqlKind Kind() const { return m_kind; }

  // "dbo.TBL_VAR" on SQL Server, "TBL_VAR" on SQLite.
  std::string Table(std::string_view name) const;
  // The table with the read hint: "dbo.TBL_VAR WITH(NOLOCK)" / "TBL_VAR".
  std::string ReadTable(std::string_view name) const;
  // The table read inside a write transaction so that what the read found
  // stays so until the transaction ends: on SQL Server the rows (and the
  // key range) read are locked for update and held, "dbo.T WITH (UPDLOCK,
  // HOLDLOCK)", so a second connection's same check waits and then sees
  // the first one's row; SQLite's write transaction (BEGIN IMMEDIATE) holds
  // the whole file already: "T".
  std::string LockedTable(std::string_view name) const;
  // With an alias, which T-SQL wants before the hint:
  // "dbo.TBL_VAR t WITH(NOLOCK)" / "TBL_VAR t".
  std::string ReadTable(std::string_view name, std::string_view alias) const;
  // Row limits: "SELECT " + Top(n) + "... " + Limit(n) -> "TOP 10 " / " LIMIT 10".
  std::string Top(std::int64_t n) const;
  std::string Limit(std::int64_t n) const;
  // ISNULL(a, b) / IFNULL(a, b).
  std::string IsNull(std::string_view expr, std::string_view fallback) const;
  // The statement that reads the identity the connection's last insert
  // gave (one row, one column).
  std::string LastIdentity() const;
  // A text column read as a whole number, NULL when it holds none:
  // TRY_CAST(x AS BIGINT) / the same by a pattern test on SQLite.
  std::string TryCastInt(std::string_view expr) const;
  // Insert or update one row by its key columns; the parameters are the
  // key columns' values, then the other columns' values, in the given order.
  std::string Upsert(std::string_view table, const std::vector<std::string>& keys,
                     const std::vector<std::string>& values) const;
  // "DELETE t FROM A t JOIN B s ON <on> WHERE <where>" / its SQLite form
  // "DELETE FROM A WHERE rowid IN (SELECT t.rowid FROM A t JOIN B s ON <on> WHERE <where>)";
  // the alias of the deleted table is "t", of the joined one "s". With
  // `left` the join is a LEFT JOIN (rows without a partner take part).
  std::string DeleteJoin(std::string_view table, std::string_view joined, std::string_view on,
                         std::string_view where, bool left = false) const;

 private:
  TSqlKind m_kind;
};

// The first words of a statement on one line, for error lines (values are
// bound, so the text holds none).
std::string SqlStatementHead(std::string_view sql);
// "?, ?, ?" for n placeholders.
std::string SqlPlaceholders(std::size_t n);
// A clock time (seconds since 1970, read in the operator's zone as the
// game's dates are) as the text both back ends take for a DATETIME
// parameter: "2026-12-14 08:05:30". Statements bind it where T-SQL would
// call GetDate(), so tests and both back ends see the injected clock.
std::string SqlDateTime(std::int64_t unixSeconds);

}  // namespace quarn
