/*
 * Stores a worksheet as rows of differing length whose cells hold a number or an index into the
 * sheet's list of texts, and converts between the two on reading. Getters go through Rel, which
 * shifts a position by the used rectangle's top-left corner and asks CellAt; setters shift through
 * Absolute, then call PutNumber or PutText, which take their cell from Slot. Slot grows the
 * storage and the rectangle, while DeleteRow works the rectangle out afresh. A change of the
 * corner therefore changes which cell a given Col and Row mean.
 */
#include "items/sheet/XlsSheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace quarn {

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool TXlsSheet::ParseNumber(std::string_view t, double& out) {
  while (!t.empty() && IsBlankByte(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlankByte(t.back())) t.remove_suffix(1);
  if (t.empty()) return false;
  bool neg = false;
  // The sign is taken off by hand because std::from_chars accepts no leading plus; the
  // digit-or-point test below then turns away a second sign, as in "+-5".
  if (t.front() == '+' || t.front() == '-') {
    neg = t.front() == '-';
    t.remove_prefix(1);
    if (t.empty()) return false;
  }
  // Plain decimal forms only: digits, one point, an optional exponent.
  // (No hexadecimal, no "inf" or "nan".)
  if (!(std::isdigit(static_cast<unsigned char>(t.front())) || t.front() == '.')) return false;
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // The whole text must be used up and the value must fit a double: "12abc" and "1e999" both fail,
  // leaving `out` untouched.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  if (!std::isfinite(v)) return false;
  out = neg ? -v : v;
  return true;
}

std::string TXlsSheet::FormatNumber(double v) {
  if (v == 0) return "0";
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
    // A whole number below 10^15 is exact as a 64-bit integer: its decimal
    // digits are those "%.0f" prints, without going through printf.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(v));
    return std::string(buf, r.ptr);
  }
  char buf[40];
  // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3". Whole numbers from
  // 10^15 up also come here: 1e15 gives "1E+15".
  std::snprintf(buf, sizeof buf, "%.15G", v);
  return buf;
}

// Null means blank: outside the stored rows, past the end of a shorter row, or a slot not filled.
// The pointer holds only until a write or DeleteRow moves the storage.
const TXlsSheet::TCell* TXlsSheet::CellAt(int r, int c) const {
  if (r < 0 || c < 0 || r >= static_cast<int>(m_rows.size())) return nullptr;
  const auto& row = m_rows[static_cast<std::size_t>(r)];
  if (c >= static_cast<int>(row.size())) return nullptr;
  const TCell& cell = row[static_cast<std::size_t>(c)];
  return cell.kind == TKind::None ? nullptr : &cell;
}

const TXlsSheet::TCell* TXlsSheet::Rel(int Col, int Row) const {
  // Tested before the addition, so a huge Col or Row cannot overflow the sum.
  if (Col < 0 || Row < 0 || Col >= kXlsMaxCols || Row >= kXlsMaxRows) return nullptr;
  return CellAt(m_firstRow + Row, m_firstCol + Col);
}

std::string TXlsSheet::GetAsString(int Col, int Row) const {
  const TCell* c = Rel(Col, Row);
  if (!c) return {};
  if (c->kind == TKind::Text) return m_texts[c->str];
  return FormatNumber(c->num);
}

double TXlsSheet::GetAsFloat(int Col, int Row) const {
  const TCell* c = Rel(Col, Row);
  if (!c) return 0;
  if (c->kind == TKind::Number) return c->num;
  double v = 0;
  return ParseNumber(m_texts[c->str], v) ? v : 0;
}

// Both bounds are 2^63 in size, which a double holds exactly. It cannot hold 2^63 - 1, so the
// upper test is >= to keep the final cast in range.
std::int64_t TXlsSheet::GetAsInt64(int Col, int Row) const {
  double v = std::trunc(GetAsFloat(Col, Row));
  // Kept within 64 bits: beyond the range the nearest end.
  if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Wraps rather than clamps: 3000000000 gives -1294967296.
std::int32_t TXlsSheet::GetAsInteger(int Col, int Row) const {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(GetAsInt64(Col, Row))));
}

TXLSCellType TXlsSheet::GetCellType(int Col, int Row) const {
  const TCell* c = Rel(Col, Row);
  return c && c->kind == TKind::Number ? xctFloat : xctString;
}

// The caller must give the returned cell a kind other than None, or the next call counts it as new
// again. The limits are checked before any resize, so an address outside them leaves the sheet
// unchanged.
TXlsSheet::TCell& TXlsSheet::Slot(int r, int c) {
  if (r < 0 || c < 0 || r >= kXlsMaxRows || c >= kXlsMaxCols)
    throw std::out_of_range("cell outside the worksheet");
  if (static_cast<int>(m_rows.size()) <= r) m_rows.resize(static_cast<std::size_t>(r) + 1);
  auto& row = m_rows[static_cast<std::size_t>(r)];
  if (static_cast<int>(row.size()) <= c) row.resize(static_cast<std::size_t>(c) + 1);
  TCell& cell = row[static_cast<std::size_t>(c)];
  if (cell.kind == TKind::None) {
    if (m_cells == 0) {
      m_firstRow = m_lastRow = r;
      m_firstCol = m_lastCol = c;
    } else {
      if (r < m_firstRow) m_firstRow = r;
      if (r > m_lastRow) m_lastRow = r;
      if (c < m_firstCol) m_firstCol = c;
      if (c > m_lastCol) m_lastCol = c;
    }
    ++m_cells;
  }
  return cell;
}

void TXlsSheet::PutNumber(int r, int c, double v) {
  TCell& cell = Slot(r, c);
  cell.kind = TKind::Number;
  cell.num = v;
  cell.str = 0;
}

void TXlsSheet::PutText(int r, int c, std::string_view v) {
  TCell& cell = Slot(r, c);
  // Entry 0 is the empty text that number cells point to, so it is not overwritten; a cell already
  // holding text reuses its own entry.
  if (cell.kind == TKind::Text && cell.str != 0) {
    m_texts[cell.str].assign(v);
  } else {
    cell.str = static_cast<std::uint32_t>(m_texts.size());
    m_texts.emplace_back(v);
  }
  cell.kind = TKind::Text;
  cell.num = 0;
}

// On an empty sheet the corner is A1 and the first write moves it: after SetAsFloat(2, 3, v), v is
// read back at (0, 0).
void TXlsSheet::Absolute(int Col, int Row, int& absRow, int& absCol) const {
  if (Col < 0 || Row < 0) throw std::out_of_range("negative cell address");
  absRow = m_firstRow + Row;
  absCol = m_firstCol + Col;
}

void TXlsSheet::SetAsInteger(int Col, int Row, std::int32_t Value) {
  int r = 0, c = 0;
  Absolute(Col, Row, r, c);
  PutNumber(r, c, Value);
}

void TXlsSheet::SetAsFloat(int Col, int Row, double Value) {
  int r = 0, c = 0;
  Absolute(Col, Row, r, c);
  PutNumber(r, c, Value);
}

void TXlsSheet::SetAsString(int Col, int Row, std::string_view Value) {
  int r = 0, c = 0;
  Absolute(Col, Row, r, c);
  PutText(r, c, Value);
}

// With cells in sheet rows 2, 3 and 5, DeleteRow(0) leaves them in rows 2 and 4, so the former Row
// 1 becomes Row 0.
void TXlsSheet::DeleteRow(int Row) {
  if (Row < 0) return;
  const int r = m_firstRow + Row;
  if (r >= static_cast<int>(m_rows.size())) return;
  // The erased cells' texts stay in m_texts, because the remaining cells refer to it by index.
  m_rows.erase(m_rows.begin() + r);
  // The used rectangle again from the cells left.
  m_cells = 0;
  for (int y = 0; y < static_cast<int>(m_rows.size()); ++y)
    for (int x = 0; x < static_cast<int>(m_rows[static_cast<std::size_t>(y)].size()); ++x) {
      if (m_rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)].kind == TKind::None) continue;
      if (m_cells == 0) {
        m_firstRow = m_lastRow = y;
        m_firstCol = m_lastCol = x;
      } else {
        m_firstRow = std::min(m_firstRow, y);
        m_lastRow = std::max(m_lastRow, y);
        m_firstCol = std::min(m_firstCol, x);
        m_lastCol = std::max(m_lastCol, x);
      }
      ++m_cells;
    }
  // With no cell left the loop sets no bounds, so the old ones are cleared to put the corner back
  // at A1.
  if (m_cells == 0) m_firstRow = m_firstCol = m_lastRow = m_lastCol = 0;
}

}  // namespace quarn
