#pragma once
// A comma-separated text file as a table of text cells addressed by column
// and row. Rows may have different numbers of cells.
//
// Parsing rules: a line ends at the first CR or LF outside a quoted stretch
// (a stretch opens at a double quote and ends at the next double quote that
// is not doubled); CR LF, LF and CR each end a line; empty lines are not
// rows; until the first row has been taken, a line starting with "//" is a
// comment. A cell ends at the first comma outside a quoted stretch; a cell
// that starts with a quote loses its enclosing quotes; doubled quotes become
// one; a comma at the end of a line gives no empty last cell; cells are not
// trimmed.
//
// Readers are loaded and read by the script actions of the world thread
// that owns them; a reader has no lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct TCsvReaderInfo {
  int nColCnt = 0;
  std::vector<std::string> ColArray;
};

class TCsvReader {
 public:
  TCsvReader() = default;

  std::string sKey;      // free for the owner
  std::string Filename;  // the file Read loads (a resolved path)

  // Frees every row, empties the file name.
  void Clear();
  // Loads Filename: a missing file changes nothing (false); a file that
  // cannot be read is logged and changes nothing (false). Byte order marks
  // select UTF-8 or UTF-16, otherwise GBK. Line breaks are made CR LF.
  bool Read();
  // Parses UTF-8 text into rows and cells (replaces the rows).
  void SetTextForCsv(std::string_view text);

  int nRowCnt() const { return static_cast<int>(CsvArray.size()); }
  int ColCount(int row) const;

  // Cell text; empty outside the table.
  std::string GetAsString(int col, int row) const;

  const std::vector<TCsvReaderInfo>& Rows() const { return CsvArray; }

 private:
  const std::string* Cell(int col, int row) const;
  std::vector<TCsvReaderInfo> CsvArray;
};

// True when n > 0, both texts have at least n characters and their first n
// characters are equal once a-z are folded to A-Z.
bool CompareLStr(std::string_view src, std::string_view targ, int n);

// An integer text as scripts and lists write it: an optional sign, then
// decimal digits, or hexadecimal digits after "$", "0x" or "0X"; the whole
// text must be taken.
struct TIntText {
  bool neg = false;
  bool hex = false;
  std::uint64_t magnitude = 0;
};
// Splits such a text; false when it is not one or its magnitude does not
// fit 64 bits. Range rules are the caller's.
bool ScanIntText(std::string_view s, TIntText& out);

// Reads a whole integer text as a script number: optional sign, decimal
// digits, or hexadecimal after "$" or "0x". False when not a number or out
// of 32-bit range.
bool TryStrToInt32(std::string_view s, std::int32_t& out);

}  // namespace quarn
