// Reading .xls workbooks through FreeXL into the in-memory sheets.
#include <freexl.h>

#include <filesystem>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "items/sheet/KRExcel.h"
#include "items/sheet/XlsCheck.h"

namespace quarn {

namespace {

// Closes the FreeXL handle on every way out of ReadXlsFile, early error returns included. The
// pointer stays null until freexl_open stores a handle, and a null one is not closed.
struct TFreexlHandle {
  const void* h = nullptr;
  ~TFreexlHandle() {
    if (h) freexl_close(h);
  }
};

}  // namespace

// Fills `out` with one TXlsSheet per worksheet in workbook order, or returns false with `err` set.
// The sheets gather in a local vector that is moved into `out` only at the end, so a failure at
// worksheet 3 leaves `out` empty rather than holding two sheets.
bool ReadXlsFile(const std::string& path, std::vector<std::unique_ptr<TXlsSheet>>& out, std::string& err) {
  out.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    err = "file not found";
    return false;
  }
  // The library follows the file's lengths and indexes as they stand: a
  // workbook is checked first, and one that is not sound never reaches it.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // Tested before the bytes are loaded, so an oversized file costs no memory; exactly 256 MiB
  // still passes.
  if (ec || size > kXlsMaxFileBytes) {
    err = "the file is larger than a workbook read here may be";
    return false;
  }
  std::string bytes, why;
  if (!ReadFileBytes(path, bytes, &why)) {
    err = "cannot read the file: " + why;
    return false;
  }
  if (!CheckXlsWorkbook(bytes, why)) {
    err = "not a sound .xls workbook: " + why;
    return false;
  }
  TFreexlHandle x;
  int rc = freexl_open(path.c_str(), &x.h);
  if (rc != FREEXL_OK) {
    err = StrFormat("not a readable .xls workbook (code %d)", rc);
    return false;
  }
  unsigned int pw = 0;
  if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &pw) == FREEXL_OK && pw == FREEXL_BIFF_OBFUSCATED) {
    err = "the workbook is password protected";
    return false;
  }
  unsigned int count = 0;
  if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    err = "cannot count the worksheets";
    return false;
  }
  std::vector<std::unique_ptr<TXlsSheet>> sheets;
  // FreeXL takes the sheet index as an unsigned short; the bound keeps the casts below from
  // wrapping.
  for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(x.h, static_cast<unsigned short>(i), &name) != FREEXL_OK) name = nullptr;
    auto sheet = std::make_unique<TXlsSheet>(name ? name : StrFormat("Sheet%u", i + 1));
    // The dimension and cell calls below act on the active worksheet, so this has to come first.
    if (freexl_select_active_worksheet(x.h, static_cast<unsigned short>(i)) != FREEXL_OK) {
      err = StrFormat("worksheet %u cannot be read", i + 1);
      return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK) {
      err = StrFormat("worksheet %u has no dimensions", i + 1);
      return false;
    }
    // Clipped to the limits Slot enforces; an index beyond them would make PutNumber or PutText
    // throw.
    if (rows > static_cast<unsigned>(kXlsMaxRows)) rows = kXlsMaxRows;
    if (cols > kXlsMaxCols) cols = kXlsMaxCols;
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) continue;
        switch (v.type) {
          case FREEXL_CELL_INT:
            sheet->PutNumber(static_cast<int>(r), c, v.value.int_value);
            break;
          case FREEXL_CELL_DOUBLE:
            sheet->PutNumber(static_cast<int>(r), c, v.value.double_value);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          // FreeXL hands dates and times over as text, so GetCellType answers xctString for them
          // and GetAsFloat gives 0 for 2020-01-05, where parsing stops at the first hyphen.
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            sheet->PutText(static_cast<int>(r), c, v.value.text_value ? v.value.text_value : "");
            break;
          // Empty cells are not stored and so do not widen the used rectangle.
          default:
            break;
        }
      }
    }
    sheets.push_back(std::move(sheet));
  }
  out = std::move(sheets);
  return true;
}

}  // namespace quarn
