#pragma once
// The custom magic editor "自定义技能配置" (form id "custommagic", menu 工具):
// the default and custom skills in two lists, one current skill shown on
// the pages, and the actions 新增, 复制, 删除, 保存, 取消, 加载技能 over the
// editor's model (MagicData()). Edits stay in the controls until 保存
// checks every page, copies them into the skill and writes its sheets.
// The opening loads the model; the end of the lease (close, take-over,
// lapse) empties it, dropping unsaved new and copied skills.
//
// Pages: 基本信息 (the cfg_magic row) and 客户端配置 (the cfg_magicinfo
// row) are edited here; 自定义配置 (the cfg_magiccustom row) is
// CustomConfigPage; 特效展示 (the effect groups) is EffectShowPage. 保存 checks every page first (a non-number, a
// control character or a field separator is refused, naming page and
// control), then copies and writes. Item "99. 不限" stores 99 (a stored 3
// stays 3), the client page keeps 3.
#include <memory>

#include "admin/form/AdminForm.h"

namespace quarn {

inline constexpr const char* kCustomMagicFormId = "custommagic";

// A new editor (the console makes one at every opening).
std::unique_ptr<IAdminForm> MakeCustomMagicForm();
// Adds the editor to the console's forms and its menu.
void RegisterCustomMagicForm();

}  // namespace quarn
