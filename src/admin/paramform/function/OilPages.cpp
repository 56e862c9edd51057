// The pages "祝福油控制" (blessing oil: curse chance and luck tiers, the
// luck of the best attack, the luck table switch, maximum luck against a
// monster's defence), "强化油控制" (strengthening oil tiers) and "祈祷生效"
// (the prayer item's effect). Both oil pages save group nMakeLuckControl.
#include "admin/paramform/function/FunctionConfigForm.h"

#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

// Upper end of the curse bar and of both tier rate bars, which start at 1. The defaults 20, 6 and
// 40 have to stay between 1 and 50, or the default button would store a number that its bar has no
// position for.
constexpr std::int32_t kLuckRateMax = 50;
constexpr std::int32_t kLuckPointMax = 10;
constexpr std::int32_t kOilBarMax = 500;
// The prayer cool-down is held in milliseconds, as the fight reads it and
// as its default (1,800,000: half an hour) says; the page shows seconds.
constexpr std::int32_t kPrayerMsPerSecond = 1000;

// One use makes two neighbouring table entries, the bar first and its box second. BuildOilPages
// reaches the box as the entry after the bar, so nothing may be put between them. The box is
// disabled, has no field and stores nothing; it just displays a number. The setting's name is made
// from the same token as the member pointer, so the two cannot drift apart.
#define QUARN_BAR(bar, box, group, cap, hintText, lo, hi, member)                                              \
  {.name = bar, .kind = K::ScrollBar, .parent = group, .caption = cap, .hint = hintText,                       \
   .field = SettingField<&G::member>(#member), .min = lo, .max = hi},                                           \
  {                                                                                                             \
    .name = box, .kind = K::Edit, .parent = group, .enabled = false, .store = S::None                           \
  }

constexpr const char* kRateHint = "机率点数,数字越大机率越小.";
constexpr const char* kLuckTierHint = "当武器的幸运点小于此点数时使用祝福油则按指定机率决定是否加幸运.";
constexpr const char* kOilTierHint = "当武器的强度小于此点数时使用强化油则按指定机率决定是否加幸运.";
// An item's position is the number held in nLuckToDefence: 0 for a random value between the
// limits, 1 for the upper limit, 2 for the lower. Reordering the items or inserting one in front
// would change what existing settings mean.
constexpr const char* kLuckDefence[] = {"最大幸运时防御、魔御随机上下限", "最大幸运时防御、魔御按上限算",
                                        "最大幸运时防御、魔御按下限算"};

// The blessing oil's bars in the order of their fill.
constexpr TParamControl kLuckBars[] = {
    {.name = "GroupBox44", .kind = K::Group, .parent = "TabSheet42", .caption = "机率设置"},
    QUARN_BAR("ScrollBarWeaponMakeUnLuckRate", "EditWeaponMakeUnLuckRate", "GroupBox44", "诅咒机率:",
              "使用祝福油诅咒机率,数字越大机率越小.", 1, kLuckRateMax, nWeaponMakeUnLuckRate),
    QUARN_BAR("ScrollBarWeaponMakeLuckPoint1", "EditWeaponMakeLuckPoint1", "GroupBox44", "一级点数:",
              "当武器的幸运点小于此点数时使用祝福油则100% 成功.", 1, kLuckPointMax, nWeaponMakeLuckPoint1),
    QUARN_BAR("ScrollBarWeaponMakeLuckPoint2", "EditWeaponMakeLuckPoint2", "GroupBox44", "二级点数:", kLuckTierHint, 1,
              kLuckPointMax, nWeaponMakeLuckPoint2),
    QUARN_BAR("ScrollBarWeaponMakeLuckPoint3", "EditWeaponMakeLuckPoint3", "GroupBox44", "三级点数:", kLuckTierHint, 1,
              kLuckPointMax, nWeaponMakeLuckPoint3),
    QUARN_BAR("ScrollBarWeaponMakeLuckPoint2Rate", "EditWeaponMakeLuckPoint2Rate", "GroupBox44", "二级机率:", kRateHint,
              1, kLuckRateMax, nWeaponMakeLuckPoint2Rate),
    QUARN_BAR("ScrollBarWeaponMakeLuckPoint3Rate", "EditWeaponMakeLuckPoint3Rate", "GroupBox44", "三级机率:", kRateHint,
              1, kLuckRateMax, nWeaponMakeLuckPoint3Rate),
};

// These stay out of kLuckBars because RefWeaponMakeLuck refills that table alone; the default
// button therefore leaves the best luck, the table switch and the defence choice as they are.
constexpr TParamControl kLuckOther[] = {
    {.name = "seluckmax", .kind = K::Spin, .parent = "TabSheet42",
     .field = SettingField<&G::nMaxLuckValue>("nMaxLuckValue"), .min = 0, .max = 1000, .unit = "点幸运时人物最佳攻击状态"},
    {.name = "gbLuckTable", .kind = K::Group, .parent = "TabSheet42", .caption = "幸运配置表cfg_luck"},
    {.name = "chkNewLuckConfig", .kind = K::Check, .parent = "gbLuckTable", .caption = "使用新幸运表",
     .hint = "读取cfg_luck.xls", .field = SettingField<&G::bNewLuckConfig>("bNewLuckConfig")},
    {.name = "lbLuckNote", .kind = K::Label, .parent = "TabSheet42", .caption = "注: 走幸运表配置祝福油最大值，机率设置失效"},
    // A radio group: its index is stored (a value past the items selects none).
    {.name = "rgLuckDefence", .kind = K::Combo, .parent = "TabSheet42", .caption = "以下设置只对怪物生效",
     .field = SettingField<&G::nLuckToDefence>("nLuckToDefence"), .items = kLuckDefence},
};

// These bars start at 0, not at 1 as the blessing bars do, and a setting may lie beyond 500.
// BuildOilPages therefore gives their boxes a step of their own in place of PositionBox.
constexpr TParamControl kOilBars[] = {
    {.name = "GroupBox103", .kind = K::Group, .parent = "TabSheet15", .caption = "机率设置"},
    QUARN_BAR("scbDecRate", "edtDecRate", "GroupBox103", "诅咒机率:", "使用强化油诅咒机率,数字越大机率越小.", 0,
              kOilBarMax, nDecRate),
    QUARN_BAR("scbOnePoint", "edtPoint", "GroupBox103", "一级点数:", "当武器的强度小于此点数时使用强化油则100% 成功.",
              0, kOilBarMax, nOnePoint),
    QUARN_BAR("scbTwoPoint", "edtPoint1", "GroupBox103", "二级点数:", kOilTierHint, 0, kOilBarMax, nTwoPoint),
    QUARN_BAR("scbTwoRate", "edtRate1", "GroupBox103", "二级机率:", kRateHint, 0, kOilBarMax, nTwoRate),
    QUARN_BAR("scbThrPoint", "edtPoint2", "GroupBox103", "三级点数:", kOilTierHint, 0, kOilBarMax, nThrPoint),
    QUARN_BAR("scbThrRate", "edtRate2", "GroupBox103", "三级机率:", kRateHint, 0, kOilBarMax, nThrRate),
};

// The cool-down is the one scaled entry: 1800 on the page stands for 1,800,000 in
// dwSpiritMutinyTime, and the largest entry, 99999, for 99,999,000, which still fits 32 bits.
constexpr TParamControl kPrayer[] = {
    {.name = "CheckBoxSpiritMutiny", .kind = K::Check, .parent = "TabSheet40", .caption = "启用祈祷特殊功能",
     .field = SettingField<&G::boSpiritMutiny>("boSpiritMutiny")},
    {.name = "EditSpiritMutinyTime", .kind = K::Spin, .parent = "TabSheet40", .caption = "CD间隔时长:",
     .hint = "每次祈祷生效之间间隔时长,0不判断CD间隔",
     .field = SettingField<&G::dwSpiritMutinyTime>("dwSpiritMutinyTime"), .min = 0, .max = 99999,
     .scale = kPrayerMsPerSecond, .unit = "秒"},
    {.name = "EditSpiritPowerRate", .kind = K::Spin, .parent = "TabSheet40", .caption = "伤害倍率:",
     .hint = "100%正常伤害，大于100增加伤害", .field = SettingField<&G::nSpiritPowerRate>("nSpiritPowerRate"),
     .min = 0, .max = 10000},
    {.name = "SeSpiritPowerRandom", .kind = K::Spin, .parent = "TabSheet40", .caption = "祈祷几率:",
     .hint = "数值越大机率越小", .field = SettingField<&G::nSpiritPowerRandom>("nSpiritPowerRandom"), .min = 1,
     .max = 100},
    {.name = "SpEditKillByMon", .kind = K::Spin, .parent = "TabSheet40", .caption = "被怪物打死祈祷随机消失",
     .field = SettingField<&G::dwSpiritKillByMonDropNum>("dwSpiritKillByMonDropNum"), .min = 0, .max = 99,
     .unit = "件"},
    {.name = "SpEditKillByHum", .kind = K::Spin, .parent = "TabSheet40", .caption = "被玩家打死祈祷随机消失",
     .field = SettingField<&G::dwSpiritKillByHumDropNum>("dwSpiritKillByHumDropNum"), .min = 0, .max = 99,
     .unit = "件"},
};

#undef QUARN_BAR

struct TLuckDefault {
  TSettingAccess field;
  // In the unit of the setting. The blessing bars have no scale, so this is the bar's position as
  // well.
  std::int64_t value;
};
// One row for each bar of kLuckBars. A bar added there needs a row here too, or the default button
// will pass it by. The three points rise from tier to tier: 1, 3, 7.
constexpr TLuckDefault kLuckDefaults[] = {
    {SettingField<&G::nWeaponMakeUnLuckRate>("nWeaponMakeUnLuckRate"), 20},
    {SettingField<&G::nWeaponMakeLuckPoint1>("nWeaponMakeLuckPoint1"), 1},
    {SettingField<&G::nWeaponMakeLuckPoint2>("nWeaponMakeLuckPoint2"), 3},
    {SettingField<&G::nWeaponMakeLuckPoint3>("nWeaponMakeLuckPoint3"), 7},
    {SettingField<&G::nWeaponMakeLuckPoint2Rate>("nWeaponMakeLuckPoint2Rate"), 6},
    {SettingField<&G::nWeaponMakeLuckPoint3Rate>("nWeaponMakeLuckPoint3Rate"), 40},
};

}  // namespace

void TFunctionConfigForm::BuildOilPages() {
  AddControls(kLuckBars);
  AddControls(kLuckOther);
  // The group entry is skipped by its kind; for a bar, the next entry of the table is the box that
  // shows its position.
  for (const TParamControl& d : kLuckBars)
    if (d.kind == K::ScrollBar) PositionBox(d.name, (&d + 1)->name);
  // With the luck table in use, the chance bars and the best-luck box are greyed out. The box
  // needs a line of its own because its parent is the tab sheet, not GroupBox44.
  SetEnabler("chkNewLuckConfig", [this] {
    const bool table = Form().At("chkNewLuckConfig").value != 0;
    Form().SetEnabled("GroupBox44", !table);
    Form().SetEnabled("seluckmax", !table);
  });
  // Usable only while the form holds unsaved edits.
  AddButton("ButtonWeaponMakeLuckDefault", "TabSheet42", "默认(&D)",
            [this] { Confirm("是否确认恢复默认设置？", [this] { WeaponMakeLuckDefault(); }); });
  GovernButton("ButtonWeaponMakeLuckDefault");

  AddControls(kOilBars);
  // A moved bar's box shows its position; while the form fills, the box
  // shows the stored number (also beyond the bar's range).
  for (const TParamControl& d : kOilBars)
    if (d.kind == K::ScrollBar)
      SetEnabler(d.name, [this, bar = &d] {
        // Read anew at each run, since the settings may have been replaced since the page was
        // built. Without settings the bar's position is shown.
        const TGameConfig* cfg = g_DataConfig.Get();
        // A stored 700 on a bar that ends at 500 reads 700 while the form fills; once the user
        // moves the bar to 480 the box reads 480.
        const std::int64_t shown = boOpened() || !cfg ? Form().At(bar->name).value : bar->field.get(*cfg);
        // The captured pointer leads into kOilBars, which has static storage, so it stays valid
        // for the life of the form and its successor is the bar's box.
        Form().SetText((bar + 1)->name, std::to_string(shown));
      });

  AddControls(kPrayer);
  // The three values that shape the effect follow the tick. The two counts of prayer items lost on
  // death are left out of the list and stay usable without it.
  MasterSwitch("CheckBoxSpiritMutiny", {"EditSpiritMutinyTime", "EditSpiritPowerRate", "SeSpiritPowerRandom"});
}

// Works by kind, so the group and the boxes, which have no field to show, are passed over. The
// boxes follow their bars through PositionBox.
void TFunctionConfigForm::RefWeaponMakeLuck() {
  for (const TParamControl& d : kLuckBars)
    if (d.kind == K::ScrollBar) ShowStored(d);
}

// The six blessing values become their defaults; the refill in the open
// form stores each bar that moves and marks the form.
void TFunctionConfigForm::WeaponMakeLuckDefault() {
  const TGameConfig* cur = g_DataConfig.Get();
  if (!cur) return;
  std::vector<TParamFieldValue> changed;
  // Just the differing settings are collected; an empty list later means that there is nothing to
  // store and no reason to mark the form.
  for (const TLuckDefault& d : kLuckDefaults)
    if (d.field.get(*cur) != d.value) changed.push_back({&d.field, d.value});
  // Storing comes before the refill, because the refill reads the settings and would otherwise
  // show the old numbers. If storing fails, the bars are left untouched.
  if (!changed.empty() && !StoreFields("ButtonWeaponMakeLuckDefault", changed)) return;
  RefWeaponMakeLuck();
  // Needed besides the refill: a first-tier point stored as 0 lies below its bar's minimum of 1,
  // so its change to the default 1 need not move the bar.
  if (!changed.empty()) ModValue("ButtonWeaponMakeLuckDefault");
}

}  // namespace quarn
