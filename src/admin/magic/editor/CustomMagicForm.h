#pragma once
// The custom magic editor "自定义技能配置" (form id "custommagic", menu 工具):
// the default and custom skills in two lists, one current skill shown on
// the pages, and the actions 新增, 复制, 删除, 保存, 取消, 加载技能 over the
// editor's model (MagicData()). Edits stay in the controls until 保存
// checks every page, copies them into the skill and writes its sheets.
// The opening loads the model; the end of the lease (close, take-over,
// lapse) empties it, dropping unsaved new and copied skills.
//
// Pages: 基本信息 (the cfg_magic row) is edited here; the other three pages
// show the skill's name and job mirrors only.
#include <memory>

#include "admin/form/AdminForm.h"

namespace quarn {

inline constexpr const char* kCustomMagicFormId = "custommagic";

// A new editor (the console makes one at every opening).
std::unique_ptr<IAdminForm> MakeCustomMagicForm();
// Adds the editor to the console's forms and its menu.
void RegisterCustomMagicForm();

}  // namespace quarn
