// The global settings editor "表修改工具" (form "chgtable", menu 选项 ›
// 表格数据更改): the rows of the global settings table flagged for editing
// in a grid, saved into the running table and into Data\cfg_globalset.xls.
// The editor (items/globalset) decides; this form shows its grid and its
// answers.
#include <string>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "items/globalset/GlobalSetEditor.h"

namespace quarn {

namespace {

constexpr const char* kGlobalSetGrid = "strngrd1";
constexpr const char* kGlobalSetNotStarted = "表修改工具: 全局配置表还没有加载 (服务尚未启动), 没有保存";

class TGlobalSetForm final : public IAdminForm {
 public:
  explicit TGlobalSetForm(std::function<TGlobalSetEditor*()> editor)
      : IAdminForm("chgtable", "表修改工具"), m_editor(std::move(editor)) {
    TForm& f = Form();
    f.Add({.name = "pgc1", .kind = TCtlKind::PageControl, .items = {"ts1"}});
    f.Add({.name = "ts1", .kind = TCtlKind::Page, .parent = "pgc1", .caption = "GlobalSet表格"});
    // The grid's edits change nothing until 保存.
    f.Add({.name = kGlobalSetGrid, .kind = TCtlKind::Grid, .parent = "ts1", .cells = {TGlobalSetEditor::Headers()}});
    f.Add({.name = "btn1", .kind = TCtlKind::Button, .parent = "ts1", .caption = "保存", .onClick = [this] { ModValue(); }});
  }

  void Open() override { LoadConfig(); }

  // Cells that differ from the running table: the page warns before they
  // are left.
  bool Unsaved() override {
    TGlobalSetEditor* e = m_editor ? m_editor() : nullptr;
    if (!e) return false;
    std::vector<std::vector<std::string>> shown = Form().At(kGlobalSetGrid).cells;
    if (!shown.empty()) shown.erase(shown.begin());
    return shown != e->LoadGrid();
  }

 private:
  // GlobalSet_LoadConfig: one row per flagged entry under the header.
  void LoadConfig() {
    TGlobalSetEditor* e = m_editor ? m_editor() : nullptr;
    TControl& g = Form().At(kGlobalSetGrid);
    g.cells = {TGlobalSetEditor::Headers()};
    if (e)
      for (auto& row : e->LoadGrid()) g.cells.push_back(std::move(row));
    g.value = g.cells.size() > 1 ? 1 : 0;
    Form().MarkChanged(kGlobalSetGrid);
  }

  // GlobalSet_SaveConfig through the editor: every changed row checked
  // before any is applied; the file written once.
  void ModValue() {
    TGlobalSetEditor* e = m_editor ? m_editor() : nullptr;
    if (!e) return Fail(503, kGlobalSetNotStarted);
    std::vector<std::vector<std::string>> rows = Form().At(kGlobalSetGrid).cells;
    if (!rows.empty()) rows.erase(rows.begin());
    const TGlobalSetEditResult r = e->Save(rows);
    LogWrite("btn1", "", std::to_string(rows.size()) + " rows",
             r.changed ? (r.saved ? "saved" : "in force, file not written") : (r.message.empty() ? "no change" : "refused"));
    if (!r.changed && r.message.empty()) {
      Say("没有修改, 没有写入文件");
      return;
    }
    if (!r.changed) return Form().ShowError(r.message);  // a value that is no whole number
    if (r.saved) {
      Form().ShowMessage("提示信息", r.message);
      Say("已保存到 cfg_globalset.xls");
    } else {
      // The edited values are in force; the file keeps the old ones.
      Form().ShowError(r.message);
    }
    LoadConfig();
  }

  std::function<TGlobalSetEditor*()> m_editor;
};

}  // namespace

std::unique_ptr<IAdminForm> MakeGlobalSetForm(std::function<TGlobalSetEditor*()> editor) {
  return std::make_unique<TGlobalSetForm>(std::move(editor));
}

}  // namespace quarn
