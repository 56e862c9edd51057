// The general page "技能参数" (ts1): server-wide switches of skills and
// magic, each a field of the game settings written on change; its save
// writes the settings group of the skills and the skill settings file.
#include "admin/skill/SkillConfigForm.h"

#include "config/ConfigStore.h"
#include "foundation/Log.h"

namespace quarn {

namespace {

using G = TGameConfig;

// In the order of the page load.
constexpr TBinding kSkillGeneralBindings[] = {
    {.control = "seEditMagicAttackRage", .kind = TCtlKind::Spin, .target = TBindTarget::Setting,
     .field = SettingField<&G::nMagicAttackRage>("nMagicAttackRage"), .min = 1, .max = 20, .liveWrite = true},
    {.control = "cbbUseAmuletType", .kind = TCtlKind::Combo, .target = TBindTarget::Setting,
     .field = SettingField<&G::nUseAmuletType>("nUseAmuletType"), .min = 0, .max = 2, .liveWrite = true},
    {.control = "EditFenshen", .kind = TCtlKind::Spin, .target = TBindTarget::Setting,
     .field = SettingField<&G::nFenshenView>("nFenshenView"), .min = 1, .max = 20, .liveWrite = true},
    {.control = "ckStopMessageSend", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::boStopMessageSend>("boStopMessageSend"), .liveWrite = true},
    {.control = "CheckBoxSkillReadyTips", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::boSkillReadyTips>("boSkillReadyTips"), .liveWrite = true},
    {.control = "CheckBoxForBidMonsterSafeAreaPk", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::boForBidMonsterSafeAreaPk>("boForBidMonsterSafeAreaPk"), .liveWrite = true},
    {.control = "Quarn_Skill121_NoThrough", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::bSkill121NoThrough>("bSkill121NoThrough"), .liveWrite = true},
    {.control = "chkMagNoCheckxy", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::boMagNoCheckxy>("boMagNoCheckxy"), .liveWrite = true},
    {.control = "chkMagNoCanHitTarget", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::boMagNoCanHitTarget>("boMagNoCanHitTarget"), .liveWrite = true},
    {.control = "chkMagAddAccuracy", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::boMagAddAccuracy>("boMagAddAccuracy"), .liveWrite = true},
    {.control = "SKILL_PUSH_HORSE", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::bPushHorse>("bPushHorse"), .liveWrite = true},
    {.control = "cbxSkillAutoLevelUp", .kind = TCtlKind::Check, .target = TBindTarget::Setting,
     .field = SettingField<&G::bSkillAutoLevelUp>("bSkillAutoLevelUp"), .liveWrite = true},
    {.control = "secdReturnTime", .kind = TCtlKind::Spin, .target = TBindTarget::Setting,
     .field = SettingField<&G::necdReturnTime>("necdReturnTime"), .min = 1, .max = 10, .liveWrite = true},
    {.control = "seEditMagicAddRate", .kind = TCtlKind::Spin, .target = TBindTarget::Setting,
     .field = SettingField<&G::nMagicAddRate>("nMagicAddRate"), .min = 0, .max = 1000, .liveWrite = true},
    {.control = "EditSkillAutoLevelupMax", .kind = TCtlKind::Spin, .target = TBindTarget::Setting,
     .field = SettingField<&G::nSkillAutoLevelUpMax>("nSkillAutoLevelUpMax"), .min = 0, .max = 10, .liveWrite = true},
};

// How each control of the page shows: its group box, caption, whether a
// spin edit takes typed text, its hint and the unit label after it.
struct TSkillGeneralLook {
  // Has to name a control of kSkillGeneralBindings, because kind, range and field are taken from
  // the binding found under it.
  const char* control;
  const char* group;    // the group box's name ("" for none)
  const char* caption;
  // Matters for spin edits; the check boxes and the combo simply carry false.
  bool typable;
  const char* hint = "";
  const char* unit = "";
};
// Fourteen of the fifteen bindings appear here. The missing one, "Quarn_Skill121_NoThrough", is
// shown on another page and built separately. The order is that of display and differs from the
// load order: "EditSkillAutoLevelupMax" comes before its check box here but is loaded last.
constexpr TSkillGeneralLook kSkillGeneralLooks[] = {
    {"seEditMagicAttackRage", "gbMagicAttackRage", "范围大小:", false, "魔法攻击有效距离,超过指定距离攻击无效."},
    {"cbbUseAmuletType", "", "毒符/佩戴方式：", false},
    {"EditFenshen", "gbFenshenView", "范围大小:", false},
    {"ckStopMessageSend", "gbStopMessageSend", "禁止刷屏提示", false,
     "勾选后重复中毒将不在提示，只有状态恢复正常后再中毒才提醒。"},
    {"CheckBoxSkillReadyTips", "", "启用技能文本提示", false},
    {"CheckBoxForBidMonsterSafeAreaPk", "", "禁止安全区宝宝打架", false},
    {"chkMagNoCheckxy", "gbMagNoCheckxy", "不检测坐标", false, "勾选最终造成伤害不检测坐标"},
    {"chkMagNoCanHitTarget", "gbMagNoCanHitTarget", "魔法忽略障碍", false, "飞行魔法穿行障碍物直接对目标造成伤害"},
    {"chkMagAddAccuracy", "gbMagAddAccuracy", "提高魔法精确度", false, "优化网络延迟造成的命中影响"},
    {"SKILL_PUSH_HORSE", "", "不允许骑马推开", false},
    {"EditSkillAutoLevelupMax", "gbSkillAutoLevelUp", "", false},
    {"cbxSkillAutoLevelUp", "gbSkillAutoLevelUp", "级前技能满经验自动升级", false, "勾选经验满技能等级自动升至下一级"},
    {"secdReturnTime", "gbcdReturnTime", "蓄气技能之间的cd间隔:", true,
     "技能CD间隔减去此值=烈火、翔空、莲月之间连续蓄气间隔,保底3秒CD", "秒"},
    {"seEditMagicAddRate", "gbMagicAddRate", "魔法技能伤害增加：", true, "所有魔法攻击技能伤害提高%", "%"},
};
// Name and caption of each group box. A group named in the looks table needs its row here, since
// controls are attached to it by that name.
constexpr const char* kSkillGeneralGroups[][2] = {
    {"gbMagicAttackRage", "魔法攻击范围限制"}, {"gbFenshenView", "分身视野范围"},
    {"gbMagNoCheckxy", "魔法攻击坐标"},       {"gbMagNoCanHitTarget", "魔法设置"},
    {"gbMagAddAccuracy", "魔法精确"},         {"gbSkillAutoLevelUp", "技能满经验自动升级"},
    {"gbcdReturnTime", "技能cd返还"},         {"gbMagicAddRate", "魔法技能加伤害"},
    {"gbStopMessageSend", "中红绿毒提示"},
};

}  // namespace

// The span refers to a constant table that lives as long as the process, so callers may keep it.
std::span<const TBinding> TSkillConfigForm::GeneralPageBindings() { return kSkillGeneralBindings; }

// Joins two tables by control name: the looks give the appearance, the bindings give kind, range
// and target. The group boxes go in first because the controls name them as parents.
void TSkillConfigForm::BuildGeneralPage() {
  TForm& f = Form();
  for (const auto& g : kSkillGeneralGroups) f.Add({.name = g[0], .kind = TCtlKind::Group, .parent = "ts1", .caption = g[1]});
  for (const TSkillGeneralLook& look : kSkillGeneralLooks) {
    // Points into the constant table, so the change handler below can keep the pointer after this
    // function returns.
    const TBinding* b = FindBinding(kSkillGeneralBindings, look.control);
    TControl c{.name = look.control, .kind = b->kind, .parent = *look.group ? look.group : "ts1", .caption = look.caption,
               .hint = look.hint};
    c.min = b->min;
    c.max = b->max;
    // The value until the first load: -1 means no item is chosen in the combo, which WriteLive
    // refuses to write, and a spin edit starts at its minimum, 1 for "EditFenshen".
    c.value = b->kind == TCtlKind::Combo ? -1 : b->min;
    c.typable = look.typable;
    // The item's index is the stored value, 0 to 2 as in the binding's range: choosing "背包" stores
    // 1. Reordering the items would change what existing settings mean.
    if (b->kind == TCtlKind::Combo) c.items = {"穿戴", "背包", "无"};
    // A user's change is in force before the save button is even enabled; the save only brings it
    // to the file. During a load WriteLive returns early, while MarkPage still runs and is undone
    // at the end of PageLoad.
    c.onChange = [this, b] {
      WriteLive(kSkillGeneralBindings, *b);
      MarkPage("ButtonSkillSave");
    };
    // Copied before c is moved into the form, because the unit label below needs the same parent.
    const std::string parent = c.parent;
    f.Add(std::move(c));
    // The unit becomes a label of its own beside the control, such as lbu_secdReturnTime with "秒".
    if (*look.unit)
      f.Add({.name = std::string("lbu_") + look.control, .kind = TCtlKind::Label, .parent = parent, .caption = look.unit});
  }
  // The check box of "妙影无踪" that this page loads; its own handler
  // writes its field at once.
  const TBinding* nt = FindBinding(kSkillGeneralBindings, "Quarn_Skill121_NoThrough");
  TControl c{.name = nt->control, .kind = TCtlKind::Check, .parent = "tsMiaoying"};
  // Sets only the mark and leaves "ButtonSkillSave" alone, as that button belongs to a different
  // page from this check box.
  c.onChange = [this, nt] {
    WriteLive(kSkillGeneralBindings, *nt);
    boModValued = true;
  };
  f.Add(std::move(c));
  // Both controls were added earlier in FormCreate; here they only receive their handlers.
  f.At("ButtonSkillSave").onClick = [this] { ButtonSkillSaveClick(); };
  f.At("ts1").onShow = [this] { ts1Show(); };
}

// Showing the page reloads all fifteen bindings, including the check box on "tsMiaoying", then
// disables the save button and clears the mark.
void TSkillConfigForm::ts1Show() { PageLoad(kSkillGeneralBindings, "ButtonSkillSave"); }

// The batch is empty because this page has no skill keys: its fields were already published on
// change. What remains is writing the nMagicSkill group and then the skill settings file.
void TSkillConfigForm::ButtonSkillSaveClick() { SavePage("ButtonSkillSave", {}, true, nMagicSkill); }

}  // namespace quarn
