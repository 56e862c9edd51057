#pragma once
// The workbook wrapper every table loader reads through, and the global
// settings editor writes through: one workbook (sheets of numbers and
// texts) read from and written to an .xls file.
//
// Loader protocol for the shared instance (SharedWorkbook()): resolve the
// path (DataFilePath), check that the file exists, take the instance's
// lock for the whole scan, Clear, set Filename, Read, take Sheets(0), scan
// the rows with ScanTableRows.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "items/sheet/XlsSheet.h"

namespace quarn {

class TKRExcel {
 public:
  TKRExcel();
  ~TKRExcel();
  TKRExcel(const TKRExcel&) = delete;
  TKRExcel& operator=(const TKRExcel&) = delete;

  std::string Filename;

  // Empties the workbook.
  void Clear(int ADefaulSheetsCount = 1);
  // Loads Filename, replacing the workbook. A missing or unreadable file
  // (or an empty name) is logged and leaves the workbook empty: false.
  bool Read();
  // Writes every sheet's numbers and texts to Filename, atomically.
  // 1 on success; a negative code (logged) when it cannot be written.
  int Save();

  // The sheet at a 0-based index. Index 0 always answers: a workbook that
  // read nothing has one empty first sheet.
  TXlsSheet& Sheets(int Index);
  int SheetCount() const { return static_cast<int>(m_sheets.size()); }
  TXlsSheet& AddSheet(std::string name);

  // Cells of the first sheet.
  std::string GetAsString(int Col, int Row) { return Sheets(0).GetAsString(Col, Row); }
  std::int32_t GetAsInteger(int Col, int Row) { return Sheets(0).GetAsInteger(Col, Row); }

  // The instance's monitor: a loader holds it from Clear to the end of its
  // scan, so two loaders never interleave on the shared workbook.
  void Lock() { m_mu.lock(); }
  void UnLock() { m_mu.unlock(); }
  std::unique_lock<std::recursive_mutex> Guard() { return std::unique_lock<std::recursive_mutex>(m_mu); }

 private:
  std::vector<std::unique_ptr<TXlsSheet>> m_sheets;
  std::recursive_mutex m_mu;
};

// The shared instance of the table loaders (lives for the whole process).
TKRExcel& SharedWorkbook();

// Loads a workbook file into sheets; false with `err` set when the file is
// missing or is no readable .xls workbook.
bool ReadXlsFile(const std::string& path, std::vector<std::unique_ptr<TXlsSheet>>& out, std::string& err);

// The path of a data table: the environment directory's "Data" folder and
// the file name (letter case ignored). False (logged) for a name that
// would leave the folder.
bool DataFilePath(std::string_view fileName, std::string& out);
// Reads the data table `fileName` into `book` (cleared first): false, with
// the workbook empty, when the file does not exist (nothing logged) or does
// not read (logged). `path` receives the resolved path.
bool ReadDataTable(TKRExcel& book, std::string_view fileName, std::string& path);

// The row protocol of the content tables: rows from 0 upward, column 0 read
// as text: a blank text ends the table, a text starting with "//" skips the
// row, any other row goes to `row`. Returns the row at which the scan
// stopped.
int ScanTableRows(const TXlsSheet& sheet, const std::function<void(int row)>& row);

// The lower-case hexadecimal MD5 digest of a file; empty when unreadable.
std::string FileMd5Hex(const std::string& path);
// The lower-case hexadecimal MD5 digest of bytes.
std::string TextMd5Hex(std::string_view bytes);

}  // namespace quarn
