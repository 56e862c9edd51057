#pragma once
// One worksheet held in memory: numbers and texts by cell, addressed the
// way every table loader reads them. Columns and rows are 0-based and
// counted from the top-left cell of the sheet's used rectangle (the
// smallest rectangle holding every stored cell; A1 for an empty sheet).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// What GetCellType answers: only xctString and xctFloat are produced.
enum TXLSCellType : int {
  xctNone = 0, xctBlank = 1, xctBoolean = 2, xctError = 3, xctString = 4, xctFloat = 5,
  xctFloatFormula = 6, xctStringFormula = 7, xctBooleanFormula = 8, xctErrorFormula = 9
};

// The format's own limits of one worksheet.
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxCols = 256;

class TXlsSheet {
 public:
  explicit TXlsSheet(std::string name = "Sheet1") : m_name(std::move(name)) {}

  const std::string& Name() const { return m_name; }
  void SetName(std::string n) { m_name = std::move(n); }

  // ---- reads (relative to the used rectangle) ----
  // The cell as text; "" for a blank cell. Numbers in the general format
  // (12, 12.5).
  std::string GetAsString(int Col, int Row) const;
  // The cell's text parsed as a number; 0 for a blank cell or text that is
  // no number.
  double GetAsFloat(int Col, int Row) const;
  // GetAsFloat truncated toward zero (kept within 64 bits).
  std::int64_t GetAsInt64(int Col, int Row) const;
  // The same, low 32 bits.
  std::int32_t GetAsInteger(int Col, int Row) const;
  // xctFloat for a number, xctString for everything else (blank included).
  TXLSCellType GetCellType(int Col, int Row) const;
  // 0-based sheet indexes of the last row and column of the used rectangle.
  int LastRow() const { return m_lastRow; }
  int LastCol() const { return m_lastCol; }
  int FirstRow() const { return m_firstRow; }
  int FirstCol() const { return m_firstCol; }
  bool Empty() const { return m_cells == 0; }

  // ---- writes (relative to the used rectangle, as the reads) ----
  // Throw std::out_of_range for a cell outside the format's limits.
  void SetAsInteger(int Col, int Row, std::int32_t Value);
  void SetAsFloat(int Col, int Row, double Value);
  void SetAsString(int Col, int Row, std::string_view Value);
  // Deletes the whole row; the rows below move up one. A row outside the
  // stored cells changes nothing.
  void DeleteRow(int Row);

  // ---- absolute access (readers and writers of the file format) ----
  enum class TKind : std::uint8_t { None, Number, Text };
  struct TCell {
    double num = 0;
    std::uint32_t str = 0;  // index into the sheet's texts
    TKind kind = TKind::None;
  };
  // Stores a cell at sheet row/column (0-based, within the limits).
  void PutNumber(int absRow, int absCol, double v);
  void PutText(int absRow, int absCol, std::string_view v);
  const TCell* CellAt(int absRow, int absCol) const;
  const std::string& TextOf(const TCell& c) const { return m_texts[c.str]; }
  // Rows in sheet order; row r holds columns 0 .. size-1.
  const std::vector<std::vector<TCell>>& Rows() const { return m_rows; }
  std::size_t CellCount() const { return m_cells; }

  // Parses a text the way the numeric getters do; false when it is no number.
  static bool ParseNumber(std::string_view text, double& out);
  // A number in the general format.
  static std::string FormatNumber(double v);

 private:
  const TCell* Rel(int Col, int Row) const;
  TCell& Slot(int absRow, int absCol);
  void Absolute(int Col, int Row, int& absRow, int& absCol) const;

  std::string m_name;
  std::vector<std::vector<TCell>> m_rows;
  std::vector<std::string> m_texts{std::string()};
  std::size_t m_cells = 0;
  int m_firstRow = 0, m_firstCol = 0, m_lastRow = 0, m_lastCol = 0;
};

}  // namespace quarn
