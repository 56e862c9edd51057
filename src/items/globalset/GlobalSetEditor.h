#pragma once
// The global settings editor ("表修改工具"): the rows flagged for editing
// as a grid, and the save of edited rows into the running table and into
// Data\cfg_globalset.xls. The page only renders this; every decision is
// here. Runs on the main thread.
#include <string>
#include <vector>

#include "items/sheet/KRExcel.h"

namespace quarn {

class TGlobalSetMgr;

struct TGlobalSetEditResult {
  bool changed = false;  // something was applied
  bool saved = false;    // the file was written
  std::string message;   // the dialog text; empty when nothing was saved
};

class TGlobalSetEditor {
 public:
  explicit TGlobalSetEditor(TGlobalSetMgr& mgr) : m_mgr(mgr) {}

  static const std::vector<std::string>& Headers();
  // One grid row per flagged table row: vartype, description, value, p1,
  // p2, ps, as texts.
  std::vector<std::vector<std::string>> LoadGrid() const;
  // Applies the edited grid rows (without the header). Every changed row
  // is checked before any is applied: a value that is no whole number
  // changes nothing and the message says which row. Unchanged rows, rows
  // whose key is 0 or unknown, and rows not flagged for editing are left
  // out.
  TGlobalSetEditResult Save(const std::vector<std::vector<std::string>>& grid);

 private:
  TGlobalSetMgr& m_mgr;
  TKRExcel m_book;  // the editor's own workbook
};

// The texts of the editor's dialog.
inline constexpr const char* kGlobalSetSaved = "保存成功！";
inline constexpr const char* kGlobalSetSaveFailed = "文件占用，保存失败！";

}  // namespace quarn
