// The pages "爆率设置" (how monsters drop gold and items; group nMonSet,
// which the monster form saves too) and "人物升级属性参数" (what a player
// gains per level by job above a threshold level; group nHumLevelUpAbil).
#include <string>
#include <string_view>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/GameFieldRefs.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

namespace drop_page {

using G = TGameConfig;
using K = TCtlKind;

// The combo has no codes list to translate an item into a stored number, so the position in this
// array is what ties a mode to nMonItemMode. Reordering the items would change the meaning of
// values already stored.
constexpr const char* kMonItemModes[] = {"自动模式", "老模式(txt)", "新模式(xls)"};

// The gold rate spin is hidden, disabled and not filled, so what it holds says nothing about
// nGlobalGoldDropRate. The item rate spin uses LiveRateSetting with two members, the configured
// rate and the runtime one, where the other rows bind a single member.
constexpr TParamControl kDrop[] = {
    {.name = "grpMonItem", .kind = K::Group, .parent = "TabSheet14", .caption = "爆物品设置"},
    {.name = "EditMonOneDropGoldCount", .kind = K::Spin, .parent = "grpMonItem", .caption = "金币堆:",
     .field = SettingField<&G::nMonOneDropGoldCount>("nMonOneDropGoldCount"), .min = 1, .max = 99999999, .emptied = 0},
    {.name = "CheckBoxGoldToBag", .kind = K::Check, .parent = "grpMonItem", .caption = "金币直接入背包",
     .hint = "怪物死亡时爆的金币直接进入玩家的背包，而不爆在地上。",
     .field = SettingField<&G::boDropGoldToPlayBag>("boDropGoldToPlayBag")},
    {.name = "EditMonOneDropGoldRange", .kind = K::Spin, .parent = "grpMonItem", .caption = "爆物品面积:",
     .field = SettingField<&G::nMonOneDropGoldRange>("nMonOneDropGoldRange"), .min = 1, .max = 100, .emptied = 0},
    // Stored at each edit only: the opening shows the rate in force (a
    // script's or command's) and writes nothing.
    {.name = "seEditMonDropRate", .kind = K::Spin, .parent = "grpMonItem", .caption = "物品爆率:",
     .field = LiveRateSetting<&G::nGlobalMonDropRate, &TConfigRuntime::nGlobalMonDropRate>("nGlobalMonDropRate"),
     .min = 1, .max = 1440, .unit = "倍"},
    {.name = "seEditGoldDropRate", .kind = K::Spin, .parent = "grpMonItem", .caption = "金币爆率:",
     .field = SettingField<&G::nGlobalGoldDropRate>("nGlobalGoldDropRate"), .min = 1, .max = 1440, .visible = false,
     .enabled = false, .fill = false, .unit = "倍"},
    {.name = "grpMonItemMode", .kind = K::Group, .parent = "TabSheet14", .caption = "爆率模式"},
    {.name = "cbbMIMode", .kind = K::Combo, .parent = "grpMonItemMode",
     .field = SettingField<&G::nMonItemMode>("nMonItemMode"), .items = kMonItemModes},
    {.name = "LabelMonItemModeNote", .kind = K::Label, .parent = "grpMonItemMode",
     .caption = "注：新模式配置文件：\r\n        cfg_monitems.xls\r\n自动模式说明:\r\n有配cfg_monitems表用新模式\r\n"
                "未配cfg_monitems表用旧模式"},
};

}  // namespace drop_page

namespace level_page {

using G = TGameConfig;
using K = TCtlKind;

// Upper bound of the job spins; at 100000000 it still fits a signed 32-bit setting.
constexpr std::int32_t kBig = 100000000;

// The lower bound is a parameter because the HP and MP spins that use this macro need 0: the save
// step of the page sets them to 0. The step and value spins of QUARN_LV_ROW start at 1 instead.
#define QUARN_LV_SPIN(ctl, parentBox, cap, member, lo) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = lo, .max = kBig}
// A row "每" [step] "级增加 n -  " [value] <stat>: the step and the value.
#define QUARN_LV_ROW(stepCtl, stepMember, valueCtl, valueMember, parentBox, lowText, stat)                      \
  {.name = stepCtl, .kind = K::Spin, .parent = parentBox, .caption = "每",                                    \
   .field = SettingField<&G::stepMember>(#stepMember), .min = 1, .max = kBig, .unit = "级增加 " lowText " -  "}, \
  {                                                                                                           \
    .name = valueCtl, .kind = K::Spin, .parent = parentBox, .field = SettingField<&G::valueMember>(#valueMember), \
    .min = 1, .max = kBig, .unit = stat                                                                       \
  }

// The parent of a row does more than place it. The enabler and the joint storing both find a job's
// spins by comparing parent with kJobGroups, so a spin added under "grpWarLvUp" joins both without
// further code. The group boxes themselves hang under "ts2" and are not matched. In the rows, the
// low number in the unit text is fixed caption text, not a setting: with 5 and 1 the first War row
// reads "每 5 级增加 1 -  1 破坏".
constexpr TParamControl kLevel[] = {
    {.name = "chkHumLevelAbil", .kind = K::Check, .parent = "ts2", .caption = "开启以下升级属性配置",
     .field = SettingField<&G::boHumLevelAbil>("boHumLevelAbil")},
    {.name = "EditHumLevelAbil", .kind = K::Spin, .parent = "ts2",
     .field = SettingField<&G::nHumLevelAbil>("nHumLevelAbil"), .min = 0, .max = 1000, .unit = "级后生效"},
    {.name = "grpWarLvUp", .kind = K::Group, .parent = "ts2", .caption = "战士升级"},
    QUARN_LV_SPIN("seWarLvAddHp", "grpWarLvUp", "每级加血：", nWarLvAddHp, 0),
    QUARN_LV_SPIN("seWarLvAddMp", "grpWarLvUp", "每级加蓝：", nWarLvAddMp, 0),
    QUARN_LV_ROW("seWarLevel_Dc", nWarLevel_Dc, "seWar_Dc", nWar_Dc, "grpWarLvUp", "1", "破坏"),
    QUARN_LV_ROW("seWarLevel_Mac", nWarLevel_Mac, "seWar_Mac", nWar_Mac, "grpWarLvUp", "0", "魔防"),
    QUARN_LV_ROW("seWarLevel_Ac", nWarLevel_Ac, "seWar_Ac", nWar_Ac, "grpWarLvUp", "0", "防御"),
    {.name = "grpWizLvUp", .kind = K::Group, .parent = "ts2", .caption = "法师升级"},
    QUARN_LV_SPIN("seWizLvAddHp", "grpWizLvUp", "每级加血：", nWizLvAddHp, 0),
    QUARN_LV_SPIN("seWizLvAddMp", "grpWizLvUp", "每级加蓝：", nWizLvAddMp, 0),
    QUARN_LV_ROW("seWizLevel_Mc", nWizLevel_Mc, "seWiz_Mc", nWiz_Mc, "grpWizLvUp", "1", "自然"),
    QUARN_LV_ROW("seWizLevel_Mac", nWizLevel_Mac, "seWiz_Mac", nWiz_Mac, "grpWizLvUp", "0", "魔防"),
    QUARN_LV_ROW("seWizLevel_Ac", nWizLevel_Ac, "seWiz_Ac", nWiz_Ac, "grpWizLvUp", "0", "防御"),
    {.name = "grpTaoLvUp", .kind = K::Group, .parent = "ts2", .caption = "道士升级"},
    QUARN_LV_SPIN("seTaoLvAddHp", "grpTaoLvUp", "每级加血：", nTaoLvAddHp, 0),
    QUARN_LV_SPIN("seTaoLvAddMp", "grpTaoLvUp", "每级加蓝：", nTaoLvAddMp, 0),
    QUARN_LV_ROW("seTaoLevel_Dc", nTaoLevel_Dc, "seTao_Dc", nTao_Dc, "grpTaoLvUp", "1", "破坏"),
    QUARN_LV_ROW("seTaoLevel_Sc", nTaoLevel_Sc, "seTao_Sc", nTao_Sc, "grpTaoLvUp", "1", "灵魂"),
    QUARN_LV_ROW("seTaoLevel_Mac", nTaoLevel_Mac, "seTao_Mac", nTao_Mac, "grpTaoLvUp", "0", "魔防"),
    QUARN_LV_ROW("seTaoLevel_Ac", nTaoLevel_Ac, "seTao_Ac", nTao_Ac, "grpTaoLvUp", "0", "防御"),
    {.name = "LabelLevelAbilNote", .kind = K::Label, .parent = "ts2", .caption = "注：此页配置与cfg_level表attribute字段属性相叠加"},
};

#undef QUARN_LV_SPIN
#undef QUARN_LV_ROW

// The groups of the jobs' spins; each job's spins are stored together.
constexpr const char* kJobGroups[] = {"grpWarLvUp", "grpWizLvUp", "grpTaoLvUp"};
// Each name must be a control of kLevel with a field, because the save step looks it up with Bound
// and uses the result directly.
constexpr const char* kHpMpSpins[] = {"seWarLvAddHp", "seWarLvAddMp", "seWizLvAddHp",
                                      "seWizLvAddMp", "seTaoLvAddHp", "seTaoLvAddMp"};

// "恢复默认": the values it sets, then the threshold level 60.
struct TLevelDefault {
  const char* control;
  // In the unit the spin shows; it has to lie within the min and max of that spin's row.
  std::int64_t value;
};
// Covers the 27 spins of kLevel: 8 for War, 8 for Wiz, 10 for Tao and the threshold. The check box
// chkHumLevelAbil is not listed, so restoring the defaults leaves the switch as it is. A spin
// added to kLevel needs an entry here to be restored too.
constexpr TLevelDefault kLevelDefaults[] = {
    {"seWarLvAddHp", 40},   {"seWarLvAddMp", 5},     {"seWarLevel_Dc", 5},    {"seWar_Dc", 1},
    {"seWarLevel_Mac", 250}, {"seWar_Mac", 1},       {"seWarLevel_Ac", 7},    {"seWar_Ac", 1},
    {"seWizLvAddHp", 12},   {"seWizLvAddMp", 55},    {"seWizLevel_Mc", 5},    {"seWiz_Mc", 1},
    {"seWizLevel_Mac", 250}, {"seWiz_Mac", 1},       {"seWizLevel_Ac", 250},  {"seWiz_Ac", 1},
    {"seTaoLvAddHp", 21},   {"seTaoLvAddMp", 31},    {"seTaoLevel_Dc", 7},    {"seTao_Dc", 1},
    {"seTaoLevel_Sc", 7},   {"seTao_Sc", 1},         {"seTaoLevel_Mac", 6},   {"seTao_Mac", 1},
    {"seTaoLevel_Ac", 250}, {"seTao_Ac", 1},         {"EditHumLevelAbil", 60},
};

}  // namespace level_page

// The page has no handlers or save step of its own; its behaviour comes from the table rows.
void BuildDropRatePage(TGameConfigForm& form) { form.AddControls(drop_page::kDrop); }

void BuildLevelAbilityPage(TGameConfigForm& form) {
  using namespace level_page;
  form.AddControls(kLevel);
  // The switch enables the threshold and every job spin (also at opening).
  form.SetEnabler("chkHumLevelAbil", [&form] {
    TForm& f = form.Form();
    // Reads the box and not the stored setting, so the spins follow what the form shows.
    const bool on = f.At("chkHumLevelAbil").value != 0;
    f.SetEnabled("EditHumLevelAbil", on);
    // The names are compared by content through string_view, which cannot be built from a null
    // pointer, so a row of kLevel must always give a parent.
    for (const TParamControl& c : kLevel)
      for (const char* g : kJobGroups)
        if (std::string_view(c.parent) == g) f.SetEnabled(c.name, on);
  });
  // A job's handler stores every spin of the job, whichever changed.
  for (const char* g : kJobGroups) {
    // Kept as strings in a vector that is moved into the form, so the list does not depend on this
    // loop.
    std::vector<std::string> spins;
    for (const TParamControl& c : kLevel)
      if (std::string_view(c.parent) == g) spins.push_back(c.name);
    // One call per job, which makes three separate sets: editing a War spin stores the 8 War spins
    // and leaves those of Wiz and Tao alone.
    form.StoreTogether(std::move(spins));
  }
  // Below the threshold level 0 nothing is added per level: the Save first
  // zeroes the six HP and MP increments.
  form.SetSaveStep("btnHumLevelAbil", [&form](TGameConfigForm::TSaveCopies& copies) {
    // The threshold is read from the configuration in force, not from its box. With no
    // configuration, or a threshold other than 0, the step adds nothing and returns true so that
    // the save goes on.
    const TGameConfig* cur = g_DataConfig.Get();
    if (!cur || cur->nHumLevelAbil != 0) return true;
    for (const char* spin : kHpMpSpins) {
      // The box is cleared along with the setting, so that the form does not go on showing the old
      // increment, 40 for example, after the save.
      form.Form().SetValue(spin, 0);
      const TSettingAccess* field = &form.Bound(spin)->field;
      // The closure keeps a pointer to the field and not a copy, so the record returned by Bound
      // must still exist when the queued change runs.
      copies.push_back([field](TGameConfig& c) { field->set(c, 0); });
    }
    return true;
  });
  form.AddButton("btnHumLevelAbilDef", "ts2", "恢复默认", [&form] {
    // Before the form is open the button does nothing.
    if (!form.boOpened()) return;
    // A spin that already showed its default is put in force all the same.
    TForm& f = form.Form();
    for (const TLevelDefault& d : kLevelDefaults) {
      // The value is noted before the change to tell whether SetValue altered anything. If
      // seWarLvAddHp shows 30, it becomes 40 and the change itself leads to storing. If it already
      // shows 40, nothing changes, so StoreControl is called explicitly.
      const std::int64_t shown = f.At(d.control).value;
      f.SetValue(d.control, d.value);
      // Compares what the spin holds now, read back after SetValue, with what it held before.
      if (f.At(d.control).value == shown) form.StoreControl(d.control);
    }
    // Called once after the whole table, with the button as the source rather than a single spin.
    form.ModValue("btnHumLevelAbilDef");
  });
}

}  // namespace quarn
