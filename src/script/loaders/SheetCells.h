#pragma once
// The conventions every data table loader shares: the cell conversions,
// opening a table of the environment's "Data" folder with a reader of its
// own, and storing a table's version with its client copy.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarn {

class TKRExcel;
class TXlsSheet;

// ---- cell conversions ----
// A text (blanks trimmed) read as a decimal integer, `def` when it is none.
std::int32_t IntOr(std::string_view s, std::int32_t def);
// A text (blanks trimmed) that must be a decimal integer: throws
// std::invalid_argument naming the text.
std::int64_t StrictInt(std::string_view s);

// ---- tables ----
// One data table opened by the sheet convention.
struct TSheetTable {
  TSheetTable();
  ~TSheetTable();
  TSheetTable(TSheetTable&&) noexcept;
  std::string sFile;     // "cfg_level.xls"
  std::string sLabel;    // the file name without ".xls"
  std::string sPath;     // resolved path
  std::string sVersion;  // MD5 digest of the file (when asked for)
  std::unique_ptr<TKRExcel> book;
  const TXlsSheet& Sheet() const;
  // "<file> row <n>: <what>" for a log line or an error.
  std::string Where(int row, std::string_view what) const;
};

// Opens "Data/<fileName>" of the environment directory with a reader of
// its own. False when the file does not exist (nothing logged); throws
// std::runtime_error when it exists but does not read. `withVersion`:
// also takes the digest of the file's bytes.
bool OpenDataTable(std::string_view fileName, TSheetTable& t, bool withVersion);

// The client copy text {"LableName","Ver","Value"} around a JSON array text.
std::string ClientCopyText(const std::string& sLabel, const std::string& sVersion, const std::string& sValueArray);
// Stores a table's version and (when `copy` is given) its client copy
// together, under the monitor of g_ClientConfigValue. Called only for a
// load that succeeded.
void StoreTableVersion(const std::string& sLabel, const std::string& sVersion, const std::string* copy);
// Looks a client copy up by label for TUserEngine::SendClientConfig.
bool FindClientCopy(std::string_view sLabel, std::string& copy);

}  // namespace quarn
