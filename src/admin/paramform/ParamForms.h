#pragma once
// The parameter forms of the console and their registration.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/form/AdminForm.h"
#include "admin/paramform/game/SpeedRefresh.h"

namespace quarn {

class TDummyService;

// The combined action speed form "组合操作速度设置" (form "actionspeed",
// opened by the game parameter form's button only).
std::unique_ptr<IAdminForm> MakeActionSpeedForm();
// The monster settings form "怪物设置" (form "monster").
std::unique_ptr<IAdminForm> MakeMonsterConfigForm();
// The performance parameter form "性能参数配置" (form "srvvalue").
std::unique_ptr<IAdminForm> MakeServerValueForm();

// The basic settings form "基本设置" (form "general").
std::unique_ptr<IAdminForm> MakeGeneralConfigForm();
// The special item settings form "特殊属性物品设置" (form "itemset").
std::unique_ptr<IAdminForm> MakeItemSetForm();
// The hero settings form "英雄设置" (form "hero") and the pet settings
// form "宠物设置" (form "pets").
std::unique_ptr<IAdminForm> MakeHeroForm();
std::unique_ptr<IAdminForm> MakePetsForm();

// What the dummy player form "其他设置" (form "other") reaches in the
// running server; every call on the main loop.
struct TDummyFormSeams {
  std::function<TDummyService*()> service;           // nullptr while the user engine is away
  std::function<bool(std::string_view)> online;      // a player of the name is online
  std::function<bool(std::string_view)> mapExists;   // a map of the name is loaded
  std::function<std::vector<std::string>()> names;   // the names dummies may take
  std::function<std::int32_t(std::int32_t)> random;  // 0 .. n-1; empty: the game's random numbers
  // The database server is linked: a dummy's log-on loads its character
  // from it (empty: taken as linked).
  std::function<bool()> databaseUp;
};
std::unique_ptr<IAdminForm> MakeDummyForm(TDummyFormSeams seams);

// Registers every parameter form (a new model at each opening).
// `speedRefresh`: how the game form's speed save reaches the world threads.
void RegisterParamForms(TSpeedRefreshSeams speedRefresh = {});

}  // namespace quarn
