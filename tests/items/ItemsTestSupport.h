#pragma once
// Helpers of the item tests: a temporary program directory whose settings
// point at its own Envir folder, and sheets written through the writer.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "items/sheet/XlsSheet.h"

namespace quarn::test {

// One cell of a test sheet: a number, a text, or nothing.
using TCellValue = std::variant<std::monostate, double, std::string>;
using TRowValues = std::vector<TCellValue>;

// Writes a one-sheet workbook with the rows from sheet row 0.
void WriteSheetFile(const std::filesystem::path& path, const std::vector<TRowValues>& rows);
// The sheet as a model, to write or compare.
TXlsSheet MakeSheet(const std::vector<TRowValues>& rows, const std::string& name = "Sheet1");

// A temporary program directory with Envir/Data, made the program
// directory and the settings' environment directory for the test's life.
class TItemsEnv {
 public:
  TItemsEnv();
  ~TItemsEnv();
  std::filesystem::path Root() const { return m_root; }
  std::filesystem::path Data() const { return m_root / "Envir" / "Data"; }
  std::filesystem::path Envir() const { return m_root / "Envir"; }

 private:
  std::filesystem::path m_root;
};

// Runs python3 with xlwt on a script that writes `path`; false when it fails.
bool RunXlwt(const std::string& script);

}  // namespace quarn::test

namespace quarn::test {
// A row with the given cells set (others empty).
TRowValues Cells(std::initializer_list<std::pair<int, TCellValue>> cells);
inline TCellValue N(double v) { return v; }
inline TCellValue S(std::string v) { return v; }
// Writes cfg_equip.xls and cfg_item.xls (a header row first in each).
void WriteItemSheets(const TItemsEnv& env, std::vector<TRowValues> equip, std::vector<TRowValues> items);
}  // namespace quarn::test
