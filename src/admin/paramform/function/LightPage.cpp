// The page "光照系统" of the function settings form: the candle option and
// the brightness of each hour. One Save stores the chosen brightness of
// the selected hour, then writes group nDummy in every case.
#include <cstdint>
#include <string>

#include "admin/paramform/function/FunctionConfigForm.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// "光亮"'s items and the code each stands for.
constexpr const char* kBrightness[] = {"日出", "白天", "傍晚", "黑夜"};
constexpr std::uint8_t kBrightnessCode[] = {2, 0, 3, 1};
// The word of each code.
constexpr const char* kCodeWord[] = {"白天", "黑夜", "日出", "傍晚"};
constexpr int kHours = 24;

constexpr TParamControl kLight[] = {
    {.name = "gbCandle", .kind = K::Group, .parent = "TabSheet2", .caption = "是否免蜡"},
    {.name = "chkCandle", .kind = K::Check, .parent = "gbCandle", .caption = "禁止免蜡",
     .hint = "打开此功能后,上线魔法盾状态消失", .field = SettingField<&G::boDayLight>("boDayLight")},
    {.name = "gbHourList", .kind = K::Group, .parent = "TabSheet2", .caption = "时间列表"},
    {.name = "lstHour", .kind = K::List, .parent = "gbHourList", .hint = "按Ctrl+F搜索", .store = TParamStore::AtSave,
     .fill = false},
    {.name = "rgDay", .kind = K::Combo, .parent = "TabSheet2", .caption = "光亮", .store = TParamStore::AtSave,
     .fill = false, .items = kBrightness},
};

std::string HourLine(int hour, std::uint8_t code) {
  return std::to_string(hour) + "时 " + (code < std::size(kCodeWord) ? kCodeWord[code] : std::to_string(code));
}

}  // namespace

void TFunctionConfigForm::BuildLightPage() {
  AddControls(kLight);
  Form().At("btnLightSave").caption = "保存设置";
  AddFillStep([this] {
    const TGameConfig* cfg = g_DataConfig.Get();
    if (!cfg) return;
    TControl& list = Form().At("lstHour");
    list.items.clear();
    for (int h = 0; h < kHours; ++h) list.items.push_back(HourLine(h, cfg->DayLightOfHour[h]));
    list.value = -1;
    Form().MarkChanged("lstHour");
  });
  LightSave();
}

// With an hour selected and a brightness chosen, the hour takes its code
// and its line is rewritten; nDummy is written in every case.
void TFunctionConfigForm::LightSave() {
  SetSaveStep("btnLightSave", [this](TSaveCopies& copies) {
    TControl& list = Form().At("lstHour");
    const std::int64_t hour = list.value;
    const std::int64_t choice = Form().At("rgDay").value;
    if (hour < 0 || hour >= kHours || choice < 0 || choice >= static_cast<std::int64_t>(std::size(kBrightness)))
      return true;
    const std::uint8_t code = kBrightnessCode[choice];
    copies.push_back([hour, code](TGameConfig& c) { c.DayLightOfHour[hour] = code; });
    LogWrite("btnLightSave", "DayLightOfHour[" + std::to_string(hour) + "]", std::to_string(code), "at save");
    if (hour < static_cast<std::int64_t>(list.items.size())) {
      list.items[hour] = std::to_string(hour) + "时 " + kBrightness[choice];
      Form().MarkChanged("lstHour");
    }
    return true;
  });
}

}  // namespace quarn
