/*
 * Turns worksheet cells into record fields and back, and indexes a sheet's table rows by their
 * key. Reads of numbers go through one strict parser, so a cell that is no whole number in range
 * gives 0 instead of an error. The row index is built in one pass and can be continued later from
 * its end row, which lets rows be appended without scanning the sheet again.
 */
#include "admin/magic/MagicSheetCells.h"

#include <string>

#include "foundation/files/SideLists.h"

namespace quarn::magicedit {

bool WholeInt64(std::string_view v, std::int64_t& out) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  bool neg = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    neg = v.front() == '-';
    v.remove_prefix(1);
  }
  // Nineteen digits at most keeps the sum below 2^64, so n cannot wrap before the limit test.
  // Leading zeros count towards the nineteen.
  if (v.empty() || v.size() > 19) return false;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // The negative side reaches one further, so -9223372036854775808 is accepted while the same
  // digits without the sign are refused. On any refusal out keeps its old value.
  const std::uint64_t limit = neg ? static_cast<std::uint64_t>(INT64_MAX) + 1 : static_cast<std::uint64_t>(INT64_MAX);
  if (n > limit) return false;
  out = neg ? static_cast<std::int64_t>(0 - n) : static_cast<std::int64_t>(n);
  return true;
}

std::int64_t CellInt64(const TXlsSheet& s, int col, int row) {
  std::int64_t v = 0;
  return WholeInt64(s.GetAsString(col, row), v) ? v : 0;
}

std::int32_t CellInt32(const TXlsSheet& s, int col, int row) {
  const std::int64_t v = CellInt64(s, col, row);
  return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<std::int32_t>(v);
}

void ExtendSheetRows(const TXlsSheet& s, TSheetRows& rows) {
  for (int r = rows.endRow;; ++r) {
    const int kind = IsValidLine(s.GetAsString(0, r));
    if (kind == 1) {
      rows.endRow = r;
      return;
    }
    if (kind == 2) continue;
    const std::int32_t key = CellInt32(s, 0, r);
    // The first row with a key wins, and a later duplicate is listed in content only. This must
    // come before emplace_back, because content.size() is then the index the new entry will get.
    rows.firstRow.try_emplace(key, r, rows.content.size());
    rows.content.emplace_back(r, key);
  }
}

TSheetRows IndexSheetRows(const TXlsSheet& s) {
  TSheetRows rows;
  ExtendSheetRows(s, rows);
  return rows;
}

void ReadMagicCell(const TXlsSheet& s, int col, int row, TMagicCellKind kind, void* field) {
  switch (kind) {
    case TMagicCellKind::Int32: *static_cast<std::int32_t*>(field) = CellInt32(s, col, row); break;
    case TMagicCellKind::Int64: *static_cast<std::int64_t*>(field) = CellInt64(s, col, row); break;
    case TMagicCellKind::UInt8:
      *static_cast<std::uint8_t*>(field) = static_cast<std::uint8_t>(CellInt32(s, col, row));
      break;
    case TMagicCellKind::Text: *static_cast<std::string*>(field) = s.GetAsString(col, row); break;
  }
}

void WriteMagicCell(TXlsSheet& s, int col, int row, TMagicCellKind kind, const void* field) {
  switch (kind) {
    case TMagicCellKind::Int32: s.SetAsInteger(col, row, *static_cast<const std::int32_t*>(field)); break;
    case TMagicCellKind::Int64:
      // Whole numbers up to 2^53 are exact in a number cell.
      s.SetAsFloat(col, row, static_cast<double>(*static_cast<const std::int64_t*>(field)));
      break;
    case TMagicCellKind::UInt8: s.SetAsInteger(col, row, *static_cast<const std::uint8_t*>(field)); break;
    case TMagicCellKind::Text: s.SetAsString(col, row, *static_cast<const std::string*>(field)); break;
  }
}

}  // namespace quarn::magicedit
