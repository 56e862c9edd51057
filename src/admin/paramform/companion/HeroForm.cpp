// The hero settings form "英雄设置" (group nHero): recall interval, naming,
// the attack and walk intervals of each job, experience shares, HP and MP
// scales, the rage gauge of joint attacks, their power multipliers and the
// heroes' skill intervals. Two pages; a change is in force at once,
// "保存设置" writes the group.
#include <cstdio>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "admin/paramform/companion/CompanionFormKit.h"
#include "config/GameConfig.h"
#include "foundation/globals/GameHelpers.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

constexpr TSettingAccess kHeroSlaveName = SettingField<&G::sHeroSlaveName>("sHeroSlaveName");
constexpr TSettingAccess kHeroName = SettingField<&G::sHeroName>("sHeroName");
constexpr TSettingAccess kHeroGetFullExp = SettingField<&G::boGetFullRateExp>("boGetFullRateExp");

constexpr TParamPage kHeroPages[] = {{"TabSheet1", "基本设置"}, {"TabSheet2", "技能合击设置"}};
constexpr const char* kHeroPKItems[] = {"英雄增加PK值", "主人增加PK值", "两者增加PK值"};
constexpr const char* kHeroAmuletItems[] = {"穿戴", "背包", "无"};
constexpr const char* kHeroCmpHintWarr = "数字越小, 组合速度越流畅, 默认400.";
constexpr const char* kHeroCmpHint = "数字越小, 组合速度越流畅, 默认200.";
constexpr const char* kHeroHealthHint = "英雄血量和魔法值的计算倍数,默认100";

constexpr TParamControl kHeroBasic[] = {
    {.name = "GroupBoxHeroBase", .kind = K::Group, .parent = "TabSheet1", .caption = "基本设置"},
    {.name = "CheckBoxAllowHeroPickUpItem", .kind = K::Check, .parent = "GroupBoxHeroBase",
     .caption = "允许英雄捡取物品", .field = SettingField<&G::boAllowHeroPickUpItem>("boAllowHeroPickUpItem")},
    {.name = "CheckBoxTaosHeroAutoChangePoison", .kind = K::Check, .parent = "GroupBoxHeroBase",
     .caption = "道士英雄自动换毒",
     .field = SettingField<&G::boTaosHeroAutoChangePoison>("boTaosHeroAutoChangePoison")},
    {.name = "CheckBoxHeroLockTarget", .kind = K::Check, .parent = "GroupBoxHeroBase", .caption = "[CTRL+W]锁定目标",
     .field = SettingField<&G::boHeroLockTarget>("boHeroLockTarget")},
    {.name = "cbHeroAutoLockTarget", .kind = K::Check, .parent = "GroupBoxHeroBase",
     .caption = "CTRL+S时，自动锁定主人攻击的目标",
     .field = SettingField<&G::boHeroAutoLockTarget>("boHeroAutoLockTarget")},
    {.name = "boHeroEvade", .kind = K::Check, .parent = "GroupBoxHeroBase", .caption = "围绕目标攻击",
     .field = SettingField<&G::boHeroEvade>("boHeroEvade")},
    {.name = "boHeroRecalcWalkTick", .kind = K::Check, .parent = "GroupBoxHeroBase",
     .caption = "智能躲避(一般不启用)", .field = SettingField<&G::boHeroRecalcWalkTick>("boHeroRecalcWalkTick")},
    {.name = "CheckBoxSuperHero", .kind = K::Check, .parent = "GroupBoxHeroBase", .caption = "英雄无敌（用于调试）",
     .field = SettingField<&G::boSuperHero>("boSuperHero")},
    {.name = "chkHumToHeroBag", .kind = K::Check, .parent = "GroupBoxHeroBase", .caption = "人物英雄背包互通",
     .field = SettingField<&G::boHumToHeroBag>("boHumToHeroBag")},
    {.name = "EditRecallHeroIntervalTime", .kind = K::Spin, .parent = "GroupBoxHeroBase", .caption = "召英雄间隔时间:",
     .hint = "再次召唤英雄的时间间隔(秒)，不能设置太小，否则有可能出错，默认60秒！",
     .field = SettingField<&G::nRecallHeroIntervalTime>("nRecallHeroIntervalTime"), .min = 30, .max = 600},
    // Stored in force, but the group does not write it.
    {.name = "CheckBoxHeroCalcHitSpeed", .kind = K::Check, .parent = "GroupBoxHeroBase", .caption = "英雄武器加速",
     .field = SettingField<&G::boCalcHeroHitSpeed>("boCalcHeroHitSpeed"), .visible = false},
    {.name = "EditHeroHitSpeedMax", .kind = K::Spin, .parent = "GroupBoxHeroBase",
     .field = SettingField<&G::nHeroHitSpeedMax>("nHeroHitSpeedMax"), .min = 1, .max = 99, .visible = false},
    {.name = "speHeroRecallPneumaTime", .kind = K::Spin, .parent = "GroupBoxHeroBase", .caption = "英雄招分身间隔:",
     .min = 1, .max = 99, .visible = false, .store = TParamStore::None, .fill = false},
    {.name = "SpinEditShadowExpriesTime", .kind = K::Spin, .parent = "GroupBoxHeroBase", .caption = "分身存活时间倍率",
     .min = 1, .max = 999, .visible = false, .store = TParamStore::None, .fill = false},
    {.name = "GroupBoxHeroName", .kind = K::Group, .parent = "TabSheet1", .caption = "英雄名字设置"},
    {.name = "CheckBoxPShowMasterName", .kind = K::Check, .parent = "GroupBoxHeroName", .caption = "显示主人名字",
     .field = SettingField<&G::boPShowMasterName>("boPShowMasterName")},
    {.name = "EditHeroSlaveName", .kind = K::Edit, .parent = "GroupBoxHeroName", .caption = "后缀:",
     .field = kHeroSlaveName, .maxChars = 14},
    {.name = "EditHeroName", .kind = K::Edit, .parent = "GroupBoxHeroName", .caption = "名字:", .field = kHeroName,
     .visible = false, .maxChars = 14},
    {.name = "EditHeroNameColor", .kind = K::Spin, .parent = "GroupBoxHeroName", .caption = "颜色:",
     .field = SettingField<&G::nHeroNameColor>("nHeroNameColor"), .min = 0, .max = 255, .typable = false},
    {.name = "LabelHeroNameColor", .kind = K::Label, .parent = "GroupBoxHeroName"},
    {.name = "GroupBoxHeroHit", .kind = K::Group, .parent = "TabSheet1", .caption = "攻击时间间隔"},
    {.name = "EditHeroNextHitTime_Warr", .kind = K::Spin, .parent = "GroupBoxHeroHit", .caption = "战士:",
     .field = SettingField<&G::nHeroNextHitTime_Warr>("nHeroNextHitTime_Warr"), .min = 200,
     .max = 9999, .unit = "毫秒"},
    {.name = "EditHeroNextHitTime_Wizard", .kind = K::Spin, .parent = "GroupBoxHeroHit", .caption = "法师:",
     .field = SettingField<&G::nHeroNextHitTime_Wizard>("nHeroNextHitTime_Wizard"), .min = 200,
     .max = 9999, .unit = "毫秒"},
    {.name = "EditHeroNextHitTime_Taos", .kind = K::Spin, .parent = "GroupBoxHeroHit", .caption = "道士:",
     .field = SettingField<&G::nHeroNextHitTime_Taos>("nHeroNextHitTime_Taos"), .min = 200,
     .max = 9999, .unit = "毫秒"},
    {.name = "GroupBoxHeroWalk", .kind = K::Group, .parent = "TabSheet1", .caption = "行走时间间隔"},
    {.name = "EditHeroWalkSpeed_Warr", .kind = K::Spin, .parent = "GroupBoxHeroWalk", .caption = "战士:",
     .field = SettingField<&G::nHeroWalkSpeed_Warr>("nHeroWalkSpeed_Warr"), .min = 200, .max = 9999, .unit = "毫秒"},
    {.name = "EditHeroWalkSpeed_Wizard", .kind = K::Spin, .parent = "GroupBoxHeroWalk", .caption = "法师:",
     .field = SettingField<&G::nHeroWalkSpeed_Wizard>("nHeroWalkSpeed_Wizard"), .min = 200,
     .max = 9999, .unit = "毫秒"},
    {.name = "EditHeroWalkSpeed_Taos", .kind = K::Spin, .parent = "GroupBoxHeroWalk", .caption = "道士:",
     .field = SettingField<&G::nHeroWalkSpeed_Taos>("nHeroWalkSpeed_Taos"), .min = 200, .max = 9999, .unit = "毫秒"},
    {.name = "GroupBoxHeroCmp", .kind = K::Group, .parent = "TabSheet1", .caption = "速度补偿"},
    {.name = "boHeroHitCmp", .kind = K::Check, .parent = "GroupBoxHeroCmp", .caption = "组合速度补偿",
     .field = SettingField<&G::boHeroHitCmp>("boHeroHitCmp")},
    {.name = "SpinEditWarrCmpInvTime", .kind = K::Spin, .parent = "GroupBoxHeroCmp", .caption = "战士",
     .hint = kHeroCmpHintWarr, .field = SettingField<&G::nWarrCmpInvTime>("nWarrCmpInvTime"), .min = -9999,
     .max = 9999, .step = 10},
    {.name = "SpinEditWizaCmpInvTime", .kind = K::Spin, .parent = "GroupBoxHeroCmp", .caption = "法师",
     .hint = kHeroCmpHint, .field = SettingField<&G::nWizaCmpInvTime>("nWizaCmpInvTime"), .min = -9999, .max = 9999,
     .step = 10},
    {.name = "SpinEditTaosCmpInvTime", .kind = K::Spin, .parent = "GroupBoxHeroCmp", .caption = "道士",
     .hint = kHeroCmpHint, .field = SettingField<&G::nTaosCmpInvTime>("nTaosCmpInvTime"), .min = -9999, .max = 9999,
     .step = 10},
    {.name = "GroupBoxHeroExp", .kind = K::Group, .parent = "TabSheet1", .caption = "经验设置"},
    {.name = "CheckBoxGetFullExp", .kind = K::Check, .parent = "GroupBoxHeroExp", .caption = "人物英雄获取全杀怪经验",
     .field = kHeroGetFullExp},
    {.name = "EditHeroGainExpRate", .kind = K::Spin, .parent = "GroupBoxHeroExp", .caption = "英雄获取杀怪经验:",
     .field = SettingField<&G::nHeroGainExpRate>("nHeroGainExpRate"), .min = 1, .max = 999, .unit = "%"},
    {.name = "EditHeroGainExpRate2", .kind = K::Spin, .parent = "GroupBoxHeroExp", .caption = "英雄获取其他经验:",
     .field = SettingField<&G::nHeroGetExpRate>("nHeroGetExpRate"), .min = 1, .max = 999, .unit = "%"},
    {.name = "cbDieDeductionExp", .kind = K::Check, .parent = "GroupBoxHeroExp", .caption = "死亡掉经验",
     .field = SettingField<&G::boHeroDieDeductionExp>("boHeroDieDeductionExp")},
    {.name = "GroupBoxHeroHPMP", .kind = K::Group, .parent = "TabSheet1", .caption = "HPMP设置"},
    {.name = "CheckBoxHeroMaxHealthType", .kind = K::Check, .parent = "GroupBoxHeroHPMP", .caption = "以人物HPMP计算",
     .field = SettingField<&G::boHeroMaxHealthType>("boHeroMaxHealthType")},
    {.name = "SpinEditHeroMaxHealthRate", .kind = K::Spin, .parent = "GroupBoxHeroHPMP",
     .caption = "HP/MP调节(百分比): 战士", .hint = kHeroHealthHint,
     .field = SettingField<&G::nHeroMaxHealthRate>("nHeroMaxHealthRate"), .min = 1, .max = 9999},
    {.name = "SpinEditHeroMaxHealthRate1", .kind = K::Spin, .parent = "GroupBoxHeroHPMP", .caption = "法师",
     .hint = kHeroHealthHint, .field = SettingField<&G::nHeroMaxHealthRate1>("nHeroMaxHealthRate1"), .min = 1,
     .max = 9999},
    {.name = "SpinEditHeroMaxHealthRate2", .kind = K::Spin, .parent = "GroupBoxHeroHPMP", .caption = "道士",
     .hint = kHeroHealthHint, .field = SettingField<&G::nHeroMaxHealthRate2>("nHeroMaxHealthRate2"), .min = 1,
     .max = 9999},
    {.name = "RadioGroup1", .kind = K::Combo, .parent = "TabSheet1", .caption = "英雄杀人设置",
     .field = SettingField<&G::nHeroPKPoInt>("nHeroPKPoInt"), .items = kHeroPKItems},
};

constexpr TParamControl kHeroSkill[] = {
    {.name = "GroupBoxHeroEnergy", .kind = K::Group, .parent = "TabSheet2", .caption = "怒气槽"},
    {.name = "SpinEditMaxPower", .kind = K::Spin, .parent = "GroupBoxHeroEnergy", .caption = "怒气槽最大值：",
     .field = SettingField<&G::nEnergyMaxPower>("nEnergyMaxPower"), .min = 1, .max = 5000},
    {.name = "SpinEditAdvPower", .kind = K::Spin, .parent = "GroupBoxHeroEnergy", .caption = "怒气槽每次增加值：",
     .field = SettingField<&G::nEnergyAdvPower>("nEnergyAdvPower"), .min = 1, .max = 5000},
    {.name = "SpinEditPowerTime", .kind = K::Spin, .parent = "GroupBoxHeroEnergy", .caption = "怒气值增加间隔：",
     .field = SettingField<&G::nEnergyPowerTime>("nEnergyPowerTime"), .min = 1, .max = 60000},
    {.name = "SpinEditPowerDec", .kind = K::Spin, .parent = "GroupBoxHeroEnergy", .caption = "火龙之心减少：",
     .field = SettingField<&G::nEnergyItemDec>("nEnergyItemDec"), .min = 1, .max = 60000},
    {.name = "GroupBoxHeroJoint", .kind = K::Group, .parent = "TabSheet2", .caption = "基础设置"},
    {.name = "CheckBoxAllowJointAttack", .kind = K::Check, .parent = "GroupBoxHeroJoint", .caption = "允许使用英雄合击",
     .field = SettingField<&G::boAllowJointAttack>("boAllowJointAttack")},
    {.name = "CheckBoxDoMotaebo", .kind = K::Check, .parent = "GroupBoxHeroJoint", .caption = "战士使用野蛮冲撞",
     .field = SettingField<&G::boHeroDoMotaebo>("boHeroDoMotaebo")},
    {.name = "CheckBoxHeroNeedAmulet", .kind = K::Check, .parent = "GroupBoxHeroJoint", .caption = "需佩带符或毒",
     .visible = false, .store = TParamStore::None, .fill = false},
    {.name = "ComboBoxNeedAmulet", .kind = K::Combo, .parent = "GroupBoxHeroJoint",
     .field = SettingField<&G::nHeroNeedAmulet>("nHeroNeedAmulet"), .visible = false, .items = kHeroAmuletItems},
    {.name = "GroupBoxSkillWW", .kind = K::Group, .parent = "TabSheet2", .caption = "破魂斩攻击力倍数"},
    {.name = "EditSkillWWPowerRate", .kind = K::Spin, .parent = "GroupBoxSkillWW", .caption = "倍数:",
     .field = SettingField<&G::nSkillWWPowerRate>("nSkillWWPowerRate"), .min = 1, .max = 9000, .typable = false, .unit = "/100"},
    {.name = "GroupBoxSkillTW", .kind = K::Group, .parent = "TabSheet2", .caption = "劈星斩攻击力倍数"},
    {.name = "EditSkillTWPowerRate", .kind = K::Spin, .parent = "GroupBoxSkillTW", .caption = "倍数:",
     .field = SettingField<&G::nSkillTWPowerRate>("nSkillTWPowerRate"), .min = 1, .max = 9000, .typable = false, .unit = "/100"},
    {.name = "GroupBoxSkillZW", .kind = K::Group, .parent = "TabSheet2", .caption = "雷霆一击攻击力倍数"},
    {.name = "EditSkillZWPowerRate", .kind = K::Spin, .parent = "GroupBoxSkillZW", .caption = "倍数:",
     .field = SettingField<&G::nSkillZWPowerRate>("nSkillZWPowerRate"), .min = 1, .max = 9000, .typable = false, .unit = "/100"},
    {.name = "GroupBoxSkillTT", .kind = K::Group, .parent = "TabSheet2", .caption = "噬魂沼泽攻击力倍数"},
    {.name = "EditSkillTTPowerRate", .kind = K::Spin, .parent = "GroupBoxSkillTT", .caption = "倍数:",
     .field = SettingField<&G::nSkillTTPowerRate>("nSkillTTPowerRate"), .min = 1, .max = 9000, .typable = false, .unit = "/100"},
    {.name = "GroupBoxSkillZT", .kind = K::Group, .parent = "TabSheet2", .caption = "末日审判攻击力倍数"},
    {.name = "EditSkillZTPowerRate", .kind = K::Spin, .parent = "GroupBoxSkillZT", .caption = "倍数:",
     .field = SettingField<&G::nSkillZTPowerRate>("nSkillZTPowerRate"), .min = 1, .max = 9000, .typable = false, .unit = "/100"},
    {.name = "GroupBoxSkillZZ", .kind = K::Group, .parent = "TabSheet2", .caption = "火龙气焰攻击力倍数"},
    {.name = "EditSkillZZPowerRate", .kind = K::Spin, .parent = "GroupBoxSkillZZ", .caption = "倍数:",
     .field = SettingField<&G::nSkillZZPowerRate>("nSkillZZPowerRate"), .min = 1, .max = 9000, .typable = false, .unit = "/100"},
    {.name = "GroupBoxHeroSkillTime", .kind = K::Group, .parent = "TabSheet2", .caption = "英雄技能间隔时间"},
    {.name = "SpinEditHeroFireSwordTime", .kind = K::Spin, .parent = "GroupBoxHeroSkillTime", .caption = "烈火剑法：",
     .field = SettingField<&G::nHeroFireSwordTime>("nHeroFireSwordTime"), .min = 1, .max = 100, .unit = "秒"},
    {.name = "SpinEditZhuriTime", .kind = K::Spin, .parent = "GroupBoxHeroSkillTime", .caption = "逐日剑法：",
     .field = SettingField<&G::nHeroZhuriTime>("nHeroZhuriTime"), .min = 1, .max = 100, .unit = "秒"},
    {.name = "SpinEditKaitianTime", .kind = K::Spin, .parent = "GroupBoxHeroSkillTime", .caption = "开天斩：",
     .field = SettingField<&G::nHeroKaiTianTime>("nHeroKaiTianTime"), .min = 1, .max = 100, .unit = "秒"},
    {.name = "SpinEditShiziHTime", .kind = K::Spin, .parent = "GroupBoxHeroSkillTime", .caption = "狮子吼：",
     .field = SettingField<&G::nHeroShiziHTime>("nHeroShiziHTime"), .unit = "秒"},
    {.name = "SpinEditDiDingTime", .kind = K::Spin, .parent = "GroupBoxHeroSkillTime", .caption = "彻地钉：",
     .field = SettingField<&G::nHeroDiDingTime>("nHeroDiDingTime"), .unit = "秒"},
    {.name = "seHeroUenhancerTime", .kind = K::Spin, .parent = "GroupBoxHeroSkillTime", .caption = "无极真气：",
     .field = SettingField<&G::nHeroUenhancerTime>("nHeroUenhancerTime"), .min = 1, .max = 100, .unit = "秒"},
};

constexpr TParamSaveButton kHeroSave[] = {{"ButtonBase1", "", "保存设置"}};

// The swatch's colour as the page paints it: "#rrggbb" of the palette entry.
std::string HeroSwatchText(std::int64_t index) {
  const std::int32_t rgb = GetRGB(static_cast<std::uint8_t>(index));
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return text;
}

class THeroForm final : public TParamForm {
 public:
  THeroForm() : TParamForm("hero", "英雄设置") {
    AddPages("PageControl1", "", kHeroPages, false, true);
    AddControls(kHeroBasic);
    AddControls(kHeroSkill);
    AddSaveButtons(kHeroSave);
    SetPlainTextHandler(*this, "EditHeroSlaveName", kHeroSlaveName);
    SetPlainTextHandler(*this, "EditHeroName", kHeroName);
    // The swatch follows the colour at every change, while filling too.
    SetEnabler("EditHeroNameColor", [this] {
      const std::int64_t index = Form().At("EditHeroNameColor").value;
      Form().At("LabelHeroNameColor").value = GetRGB(static_cast<std::uint8_t>(index));
      Form().SetText("LabelHeroNameColor", HeroSwatchText(index));
    });
    // Full experience greys out the kill rate; the opening leaves the rate
    // enabled whatever the flag.
    SetHandler("CheckBoxGetFullExp", [this] {
      StoreControl("CheckBoxGetFullExp");
      Form().SetEnabled("EditHeroGainExpRate", Form().At("CheckBoxGetFullExp").value == 0);
      ModValue("CheckBoxGetFullExp");
    });
  }
};

}  // namespace

std::unique_ptr<IAdminForm> MakeHeroForm() { return std::make_unique<THeroForm>(); }

}  // namespace quarn
