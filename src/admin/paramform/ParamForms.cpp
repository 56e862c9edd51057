// The registration of the parameter forms: menu "选项", a new model at
// every opening.
#include "admin/paramform/ParamForms.h"

#include "admin/console/AdminConsole.h"
#include "admin/paramform/function/FunctionConfigForm.h"
#include "admin/paramform/game/GameConfigForm.h"

namespace quarn {

void RegisterParamForms(TSpeedRefreshSeams speedRefresh) {
  RegisterAdminForm({"general", "基本设置", "选项", [] { return MakeGeneralConfigForm(); }, false});
  RegisterAdminForm({"game", "参数设置", "选项", [speedRefresh] { return MakeGameConfigForm(speedRefresh); }, false});
  RegisterAdminForm({"monster", "怪物设置", "选项", [] { return MakeMonsterConfigForm(); }, false});
  RegisterAdminForm({"function", "功能设置", "选项", [] { return MakeFunctionConfigForm(); }, false});
  RegisterAdminForm({"srvvalue", "性能参数", "选项", [] { return MakeServerValueForm(); }, false});
  RegisterAdminForm({"itemset", "物品装备", "选项", [] { return MakeItemSetForm(); }, false});
  RegisterAdminForm({"hero", "英雄设置", "选项", [] { return MakeHeroForm(); }, false});
  RegisterAdminForm({"pets", "宠物设置", "选项", [] { return MakePetsForm(); }, false});
  RegisterAdminForm({"actionspeed", "组合操作速度设置", "", [] { return MakeActionSpeedForm(); }, false});
}

}  // namespace quarn
