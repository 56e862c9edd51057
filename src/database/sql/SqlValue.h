#pragma once
// Values bound to and read from SQL statements. Texts are UTF-8 inside the
// process; each back end converts at its edge (ODBC binds them as UTF-16).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarn {

// Raw bytes (a binary column), kept apart from texts.
struct TSqlBytes {
  std::string data;
  bool operator==(const TSqlBytes&) const = default;
};

// NULL, a whole number, a real, a UTF-8 text or bytes.
using TSqlValue = std::variant<std::monostate, std::int64_t, double, std::string, TSqlBytes>;

inline TSqlValue SqlNull() { return std::monostate{}; }
inline TSqlValue SqlInt(std::int64_t v) { return v; }
inline TSqlValue SqlText(std::string_view v) { return std::string(v); }

// One result row, columns in the statement's order.
class TSqlRow {
 public:
  std::vector<TSqlValue> cols;

  std::size_t Size() const { return cols.size(); }
  bool IsNull(std::size_t i) const;
  // A whole number: an integer column, a real cut toward zero, or a text
  // that holds a decimal number; otherwise (or NULL) the default.
  std::int64_t Int(std::size_t i, std::int64_t def = 0) const;
  double Real(std::size_t i, double def = 0) const;
  // A text: numbers in decimal; NULL and bytes give "".
  std::string Text(std::size_t i) const;
};

// Called for each row; false stops reading (the rest is discarded).
using TSqlRowFn = std::function<bool(const TSqlRow&)>;

}  // namespace quarn
