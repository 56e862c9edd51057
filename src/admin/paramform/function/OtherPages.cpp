// The sub-page "其他设置2" of "其它设置" (so far its damage number
// thresholds) and the Save of "其它设置": the three thresholds form a
// chain, each minimum one above the previous value; the opening corrects
// the chain on screen only, the Save puts the shown chain in force.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

constexpr std::int32_t kPowerMax = 2100000000;
constexpr const char* kPowerHint = "对应cfg_damage_number.xls表ID";

constexpr TParamControl kPower[] = {
    {.name = "gbPower", .kind = K::Group, .parent = "TabSheet17", .caption = "伤害飘字设置"},
    {.name = "edtPower1", .kind = K::Spin, .parent = "gbPower", .caption = "1：伤害",
     .field = SettingField<&G::nPower1>("nPower1"), .min = 0, .max = kPowerMax},
    {.name = "edtPowerID1", .kind = K::Spin, .parent = "gbPower", .caption = "以上时，飘字ID", .hint = kPowerHint,
     .field = SettingField<&G::nPowerID1>("nPowerID1"), .min = 0, .max = 9999, .enabled = false},
    {.name = "edtPower2", .kind = K::Spin, .parent = "gbPower", .caption = "2：伤害",
     .field = SettingField<&G::nPower2>("nPower2"), .min = 0, .max = kPowerMax},
    {.name = "edtPowerID2", .kind = K::Spin, .parent = "gbPower", .caption = "以上时，飘字ID", .hint = kPowerHint,
     .field = SettingField<&G::nPowerID2>("nPowerID2"), .min = 0, .max = 9999, .enabled = false},
    {.name = "edtPower3", .kind = K::Spin, .parent = "gbPower", .caption = "3：伤害",
     .field = SettingField<&G::nPower3>("nPower3"), .min = 0, .max = kPowerMax},
    {.name = "edtPowerID3", .kind = K::Spin, .parent = "gbPower", .caption = "以上时，飘字ID", .hint = kPowerHint,
     .field = SettingField<&G::nPowerID3>("nPowerID3"), .min = 0, .max = 9999, .enabled = false},
};

}  // namespace

// A threshold box's minimum is one above the box before it; a value below
// the new minimum is raised to it (a change event in an open form).
void TFunctionConfigForm::PowerFloor(const char* box, std::int64_t previous) {
  TControl& c = Form().At(box);
  const auto floor = static_cast<std::int32_t>(std::min<std::int64_t>(previous + 1, kPowerMax));
  if (c.min != floor) {
    c.min = floor;
    Form().MarkChanged(box);
  }
  if (c.value < floor) Form().SetValue(box, floor);
}

void TFunctionConfigForm::StorePowers(const char* control, std::initializer_list<const char*> boxes) {
  std::vector<TParamFieldValue> values;
  for (const char* b : boxes) values.push_back({&Bound(b)->field, Form().At(b).value});
  if (StoreFields(control, values)) ModValue(control);
}

void TFunctionConfigForm::BuildOtherPages() {
  AddControls(kPower);
  SetHandler("edtPower1", [this] {
    StorePowers("edtPower1", {"edtPower1"});
    PowerFloor("edtPower2", Form().At("edtPower1").value);
    PowerFloor("edtPower3", Form().At("edtPower2").value);
    StorePowers("edtPower1", {"edtPower2", "edtPower3"});
  });
  SetHandler("edtPower2", [this] {
    StorePowers("edtPower2", {"edtPower2"});
    PowerFloor("edtPower3", Form().At("edtPower2").value);
    StorePowers("edtPower2", {"edtPower3"});
  });
  // Opening: the chain corrected on screen only (nothing stored, no mark).
  AddFillStep([this] {
    PowerFloor("edtPower2", Form().At("edtPower1").value);
    PowerFloor("edtPower3", Form().At("edtPower2").value);
  });

  // The Save of "其它设置": the shown chain and the key-name list box in
  // force with one copy, then its groups (nOther, nLotteryControl).
  SetSaveStep("btnSaveOtherOpt", [this](TSaveCopies& copies) {
    const auto power2 = static_cast<std::int32_t>(Form().At("edtPower2").value);
    const auto power3 = static_cast<std::int32_t>(Form().At("edtPower3").value);
    std::vector<std::string> keys = Form().At("ListHumCacheVar").items;
    copies.push_back([power2, power3, keys = std::move(keys)](TGameConfig& c) {
      c.nPower2 = power2;
      c.nPower3 = power3;
      c.HumCacheVarList = keys;
    });
    return true;
  });
}

}  // namespace quarn
