// The prohibited-word list from its two sheets.
#include <memory>
#include <vector>

#include "foundation/Log.h"
#include "foundation/words/WordDict.h"
#include "items/sheet/KRExcel.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SheetCells.h"

namespace quarn {

namespace {
constexpr const char* kBadWordSheet = "cfg_ProhibitedWords.xls";
constexpr const char* kBadWordSheetQuarn = "cfg_ProhibitedWordsQuarn.xls";
}  // namespace

// Adds one sheet's words; -1 when the sheet does not exist.
int TFrmDB::LoadBadWordInto(TWordList& list, const char* file) {
  TSheetTable t;
  if (!OpenDataTable(file, t, false)) return -1;
  const TXlsSheet& s = t.Sheet();
  std::vector<TBadWordRow> rows;
  const int n = s.Empty() ? 0 : s.LastRow() - s.FirstRow() + 1;
  rows.reserve(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) rows.push_back({s.GetAsString(0, r), s.GetAsString(1, r)});
  return AddBadWordRows(list, rows);
}

bool TFrmDB::LoadBadWordThread() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  // A list built afresh from whichever sheets exist, then put in place
  // whole; with neither sheet the list in use stays.
  auto list = std::make_shared<TWordList>();
  int a = LoadBadWordInto(*list, kBadWordSheetQuarn);
  int b = LoadBadWordInto(*list, kBadWordSheet);
  if (a < 0 && b < 0) return false;
  OutDebugLog("[FrmDB] prohibited words: " + std::to_string(list->WordCount()));
  SetWordList(std::move(list));
  return true;
}

}  // namespace quarn
