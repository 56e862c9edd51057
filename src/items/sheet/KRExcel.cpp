/*
 * Holds one workbook in memory as a list of sheets, filled from and written to the file named by
 * Filename, and gives the table loaders their steps: path, read, row scan and digest.
 * ReadDataTable joins the first two and leaves the rows to ScanTableRows. Nothing here takes the
 * workbook's lock, so users of the shared instance must hold it from clearing to the end of their
 * scan.
 */
#include "items/sheet/KRExcel.h"

#include <openssl/evp.h>

#include <filesystem>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/ProgramDir.h"
#include "items/sheet/Biff8Writer.h"

namespace quarn {

TKRExcel::TKRExcel() = default;
TKRExcel::~TKRExcel() = default;

void TKRExcel::Clear(int) { m_sheets.clear(); }

bool TKRExcel::Read() {
  m_sheets.clear();
  if (Filename.empty()) {
    OutErrorLog("workbook: no file name to read");
    return false;
  }
  std::string err;
  // Read into a local list first, so the workbook stays empty after a failure even if some sheets
  // were already stored.
  std::vector<std::unique_ptr<TXlsSheet>> sheets;
  if (!ReadXlsFile(Filename, sheets, err)) {
    OutErrorLog("workbook " + Filename + ": " + err);
    return false;
  }
  m_sheets = std::move(sheets);
  return true;
}

int TKRExcel::Save() {
  std::vector<const TXlsSheet*> sheets;
  for (auto& s : m_sheets) sheets.push_back(s.get());
  // The writer refuses a workbook without sheets; Sheets(0) adds an empty "Sheet1".
  if (sheets.empty()) sheets.push_back(&Sheets(0));
  std::string err;
  if (!WriteXlsFile(Filename, sheets, err)) {
    OutErrorLog("workbook " + Filename + ": cannot be written: " + err);
    return -1;
  }
  return 1;
}

// The reference stays valid while sheets are added, as the list holds pointers; Clear and Read end
// it.
TXlsSheet& TKRExcel::Sheets(int Index) {
  if (m_sheets.empty()) m_sheets.push_back(std::make_unique<TXlsSheet>("Sheet1"));
  if (Index < 0 || Index >= static_cast<int>(m_sheets.size())) throw std::out_of_range("no such worksheet");
  return *m_sheets[static_cast<std::size_t>(Index)];
}

TXlsSheet& TKRExcel::AddSheet(std::string name) {
  m_sheets.push_back(std::make_unique<TXlsSheet>(std::move(name)));
  return *m_sheets.back();
}

TKRExcel& SharedWorkbook() {
  static TKRExcel shared;
  return shared;
}

namespace {
std::string EnvirRoot() { return ProgramPath(g_DataConfig->sEnvirDir).string(); }
}  // namespace

bool DataFilePath(std::string_view fileName, std::string& out) {
  std::string name = "Data/";
  name += fileName;
  return ResolveUnderRoot(EnvirRoot(), name, out, "data table");
}

bool ReadDataTable(TKRExcel& book, std::string_view fileName, std::string& path) {
  // Cleared before the path is resolved, so that a failure cannot leave the rows of an earlier
  // table.
  book.Clear(1);
  std::error_code ec;
  if (!DataFilePath(fileName, path) || !std::filesystem::is_regular_file(path, ec)) return false;
  book.Filename = path;
  return book.Read();
}

int ScanTableRows(const TXlsSheet& sheet, const std::function<void(int row)>& row) {
  int r = 0;
  for (;; ++r) {
    // A blank key ends the scan even with rows below it: the keys "a", "//b", "c", "" pass on rows
    // 0 and 2 and return 3.
    std::string key = sheet.GetAsString(0, r);
    int kind = IsValidLine(key);
    if (kind == 1) break;
    if (kind == 2) continue;
    row(r);
  }
  return r;
}

std::string FileMd5Hex(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return {};
  return TextMd5Hex(bytes);
}

std::string TextMd5Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr)) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    // High half first: the byte 0xA3 gives "a3".
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

}  // namespace quarn
