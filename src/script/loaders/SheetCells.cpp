/*
 * Opens data table workbooks, converts cell texts and keeps each table's version beside the JSON
 * text meant for clients. A loader calls OpenDataTable first, because Sheet() dereferences the
 * book created there, and names bad rows through Where. After a good load it can build the text
 * with ClientCopyText and file it with StoreTableVersion. FindClientCopy takes the same guard, so
 * it cannot see a new version with an old copy.
 */
#include "script/loaders/SheetCells.h"

#include <filesystem>
#include <stdexcept>

#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "items/client/ClientConfig.h"
#include "items/client/JsonText.h"
#include "items/sheet/KRExcel.h"

namespace quarn {

std::int32_t IntOr(std::string_view s, std::int32_t def) { return StrToIntDef(s, def); }

std::int64_t StrictInt(std::string_view s) {
  std::optional<std::int64_t> v = ParseInt64(s);
  if (!v) throw std::invalid_argument("'" + std::string(s.substr(0, 64)) + "' is not a valid integer value");
  return *v;
}

// These are defaulted here because the header only forward-declares TKRExcel, and destroying the
// unique_ptr needs the complete type.
TSheetTable::TSheetTable() = default;
TSheetTable::~TSheetTable() = default;
TSheetTable::TSheetTable(TSheetTable&&) noexcept = default;

const TXlsSheet& TSheetTable::Sheet() const { return book->Sheets(0); }

std::string TSheetTable::Where(int row, std::string_view what) const {
  return sFile + " row " + std::to_string(row) + ": " + std::string(what);
}

bool OpenDataTable(std::string_view fileName, TSheetTable& t, bool withVersion) {
  t.sFile = std::string(fileName);
  t.sLabel = t.sFile;
  // The match is case-sensitive: `cfg_suit.xls` gives `cfg_suit`, while `cfg_suit.XLS` stays
  // whole.
  if (t.sLabel.size() > 4 && t.sLabel.compare(t.sLabel.size() - 4, 4, ".xls") == 0) t.sLabel.resize(t.sLabel.size() - 4);
  // With an error code, is_regular_file does not throw, so a path that cannot be examined counts
  // as missing.
  std::error_code ec;
  if (!DataFilePath(fileName, t.sPath) || !std::filesystem::is_regular_file(t.sPath, ec)) return false;
  if (withVersion) t.sVersion = FileMd5Hex(t.sPath);
  t.book = std::make_unique<TKRExcel>();
  t.book->Clear(1);
  t.book->Filename = t.sPath;
  if (!t.book->Read()) throw std::runtime_error(t.sFile + ": the workbook does not read");
  return true;
}

std::string ClientCopyText(const std::string& sLabel, const std::string& sVersion, const std::string& sValueArray) {
  std::string s = "{\"LableName\":";
  AppendJsonString(s, sLabel);
  s += ",\"Ver\":";
  AppendJsonString(s, sVersion);
  s += ",\"Value\":";
  s += sValueArray.empty() ? "[]" : sValueArray;
  s += '}';
  return s;
}

void StoreTableVersion(const std::string& sLabel, const std::string& sVersion, const std::string* copy) {
  auto g = g_ClientConfigValue.Guard();
  g_ClientConfig.SetValue(sLabel, sVersion);
  if (copy) g_ClientConfigValue.SetValue(sLabel, *copy);
}

bool FindClientCopy(std::string_view sLabel, std::string& copy) {
  auto g = g_ClientConfigValue.Guard();
  // The version entry decides whether a label is known; for an unknown one `copy` is left as it
  // was.
  if (!g_ClientConfig.Has(sLabel)) return false;
  copy = g_ClientConfigValue.GetValue(sLabel);
  return true;
}

}  // namespace quarn
