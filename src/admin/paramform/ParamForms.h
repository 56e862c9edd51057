#pragma once
// The parameter forms of the console and their registration.
#include <memory>

#include "admin/form/AdminForm.h"

namespace quarn {

// The combined action speed form "组合操作速度设置" (form "actionspeed",
// opened by the game parameter form's button only).
std::unique_ptr<IAdminForm> MakeActionSpeedForm();
// The monster settings form "怪物设置" (form "monster").
std::unique_ptr<IAdminForm> MakeMonsterConfigForm();
// The performance parameter form "性能参数配置" (form "srvvalue").
std::unique_ptr<IAdminForm> MakeServerValueForm();

// The basic settings form "基本设置" (form "general").
std::unique_ptr<IAdminForm> MakeGeneralConfigForm();
// The hero settings form "英雄设置" (form "hero") and the pet settings
// form "宠物设置" (form "pets").
std::unique_ptr<IAdminForm> MakeHeroForm();
std::unique_ptr<IAdminForm> MakePetsForm();

// Registers every parameter form (a new model at each opening).
void RegisterParamForms();

}  // namespace quarn
