// The warrior's pages of the school "物理攻击": the sword pages, the
// special pages and the charge and body pages. Each edits one skill's
// settings (saved with the page) and some pages game settings written on
// change; their rules beyond the kit are the hooks below.
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillLeafPageKit.h"
#include "config/ConfigStore.h"

namespace quarn {

namespace {

using G = TGameConfig;
using K = TCtlKind;

// Makes the member pointer and the setting's name from the same token, so the two cannot drift
// apart when a field is renamed. It is undefined again after the table.
#define WARR_FIELD(member) SettingField<&G::member>(#member)

constexpr const char* kSkillUnitPoint = "点";
constexpr const char* kSkillUnitPercent = "%";
// The restore constants of the charge pages.
constexpr std::int64_t kMotaeboLockTimeDefault = 750;
constexpr std::int64_t kSuperMotaeboStoneRateDefault = 30;
constexpr std::int64_t kSuperMotaeboStoneTimeDefault = 5;
constexpr std::int64_t kSuperMotaeboDecAcDefault = 20;
// Used by the restores of "tsSKILLERGUM" and "TabHalfMoon" for their element spins; it has to stay
// within those rows' range of 1 to 1000.
constexpr std::int64_t kElementDefault = 100;

// Declared ahead because the dependency runs both ways: the click functions look pages up in the
// table, and the table's hooks call the click functions.
std::vector<TSkillLeafPage>& SkillWarriorPageTable();

// Finds a page by the text of its sheet name, as equal literals need not share an address. The
// match is case sensitive, so "Tsqkdny" has to be written just so. The reference stays valid
// because the table is static and is not resized once built.
const TSkillLeafPage& SkillWarriorPage(const char* sheet) {
  for (const TSkillLeafPage& p : SkillWarriorPageTable())
    if (std::strcmp(p.sheet, sheet) == 0) return p;
  // A sheet name missing from the table is a mistake in a definition. SkillChargePairClick is what
  // asks for pages, so a misspelt name shows at the first click and not while the form is built.
  throw std::out_of_range(std::string("no warrior page ") + sheet);
}

// Enables the eleven controls of each row prefix.
void SkillEnableRows(TForm& f, std::initializer_list<const char*> prefixes, bool on) {
  // Passing false disables the same controls. Nothing but the enabled state is touched here; the
  // numbers in the rows are left alone.
  for (const char* prefix : prefixes)
    for (int lv = 0; lv < kSkillCfgLevels; ++lv) f.SetEnabled(SkillRowControl(prefix, lv), on);
}

// The unit labels "lbl<first>" to "lbl<last>": "点" while the box is
// checked, "%" otherwise.
void SkillUnitLabels(TForm& f, const char* box, int first, int last) {
  // The unit follows the box's present value, so this has to run after the box has changed, as it
  // does from the box's change handler.
  const char* unit = f.At(box).value ? kSkillUnitPoint : kSkillUnitPercent;
  for (int n = first; n <= last; ++n) {
    // Both ends of the range belong to it. A number without a control, or whose control is no
    // label, is passed over, so gaps in the numbering do no harm. A label that already shows the
    // unit is skipped too, which avoids marking it as changed for nothing.
    TControl* l = f.Find("lbl" + std::to_string(n));
    if (!l || l->kind != K::Label || l->caption == unit) continue;
    l->caption = unit;
    // The caption was assigned directly on the control, so the form has to be told of the change
    // separately.
    f.MarkChanged(l->name);
  }
}

// ---- "快刀斩麻": the radius of a level enables its decay ----
void SkillFastSwordRadius(TSkillConfigForm& form, int level) {
  // A radius of 1 leaves no outer cells for the damage to fall off over, so the decay of that
  // level can be edited from radius 2 upwards. The other levels are not touched.
  TForm& f = form.Form();
  f.SetEnabled(SkillRowControl("seFSDmgDescOut", level), f.At(SkillRowControl("seFSRange", level)).value > 1);
  form.MarkPage("btnKdzlmSave");
}

// ---- "斗转星移", "乾坤大挪移": the same-level box disables 33 edits ----
struct TSkillSameLevelDef {
  // Ties a box to the save button of its page and to the row prefixes it switches. Three prefixes
  // times eleven levels make the 33 edits.
  const char* box;
  const char* button;
  const char* rows[3];
};
// The prefixes are the three rows that lower the success rate per level or rebirth. The base rates
// "SpeDZXYManRate" and "SpeDZXYMonRate" are left out and so stay editable.
constexpr TSkillSameLevelDef kSkillDzxySameLv = {
    "chkDisableDzxySameLv", "btnDzxySave", {"SpeDZXYManlevelRate", "SpeDZXYManReflevRate", "SpeDZXYMonLevelRate"}};
constexpr TSkillSameLevelDef kSkillQkdnySameLv = {
    "chkDisableQkdnySameLv",
    "btnQkdnySave",
    {"SPeSkyMoveHighlevelRate", "SPeSkyMoveHighlevelRateEx", "SPeSkyMoveMonRateEx"}};

// The test is inverted: a checked box forbids the skill on targets of the same level and disables
// the rows, an unchecked one enables them again.
void SkillSameLevelClick(TSkillConfigForm& form, const TSkillSameLevelDef& d) {
  form.MarkPage(d.button);
  SkillEnableRows(form.Form(), {d.rows[0], d.rows[1], d.rows[2]}, form.Form().At(d.box).value == 0);
}

// ---- the charge pages: a pair click writes both fields; the same-level
// box disables 22 edits ----
struct TSkillChargePairDef {
  // The sheet has to equal the page's .sheet in the table, because the click finds the field rows
  // to write through it. The control names likewise have to match the table's rows letter by
  // letter; the endings "Ex" and "EX" both occur.
  const char* sheet;
  const char* sameLv;
  const char* sameZs;
  const char* button;
  const char* rows[2];
};
constexpr TSkillChargePairDef kSkillMotaeboPair = {
    "tsMotaebo", "chkDisableMotaeboSameLv", "chkDisableMotaeboSameZs", "btnYmczSave", {"seMODecRate", "seMODecRateEX"}};
constexpr TSkillChargePairDef kSkillSuperMotaeboPair = {"tsSuperMotaebo",
                                                        "chkDisableMotaeboSameLvEX",
                                                        "chkDisableMotaeboSameZsEX",
                                                        "btnKbczSave",
                                                        {"seSMDecRate", "seSMDecRateEx"}};

// The build hooks assign this as the change handler of both boxes, in place of any handler they
// had, so writing the fields and marking the page have to happen here. Whichever box was clicked,
// the rows follow the same-level box alone; a click on the other one sets them to the state they
// already have.
void SkillChargePairClick(TSkillConfigForm& form, const TSkillChargePairDef& d) {
  WriteFieldsLive(form, SkillWarriorPage(d.sheet), {d.sameLv, d.sameZs});
  form.MarkPage(d.button);
  SkillEnableRows(form.Form(), {d.rows[0], d.rows[1]}, form.Form().At(d.sameLv).value == 0);
}

// ---- "莲月剑法": two display switches of skill 34 setting 3, written on
// click, excluding each other ----
constexpr const char* kLianyueOnce = "CFG_SkillLianyue_OnceShow";
// The two switches share one setting and are told apart by the level: 0 for the single display, 1
// for this one. The level is a slot number here and has nothing to do with the level of the skill.
constexpr const char* kLianyueBreak = "CFG_SkillLianyue_BreakYinYang";
constexpr std::uint16_t kLianyueSkill = 34;
// The page's own rows stop at setting 2, so setting 3 is loaded by SkillLianyueLoad and stored by
// SkillLianyueStore.
constexpr std::uint16_t kLianyueSetting = 3;

// Takes the value from the box itself and not from an argument, so a caller has to bring the box
// to its final state first.
void SkillLianyueStore(TSkillConfigForm& form, const char* box, int level) {
  // The acquire load pairs with a release store of the pointer: whoever sees the manager also sees
  // what was written to it before it was published.
  TSkillCfgManager* store = g_SkillCfgManager.load(std::memory_order_acquire);
  const std::int32_t v = form.Form().At(box).value ? 1 : 0;
  if (!store) {
    form.LogWrite(box, "", std::to_string(v), "failed: no skill settings store");
    form.Fail(500, "no skill settings store");
    return;
  }
  // Read before SetValues, as the log wants the value being replaced. Ticking the second box over
  // a stored 0 logs "34/3/1 0" and then "1". The "34/3/" in that text is written out by hand and
  // has to follow the two constants.
  const std::int32_t old = store->GetValue(kLianyueSkill, kLianyueSetting, level, false);
  store->SetValues({{.SkillId = kLianyueSkill, .SCId = kLianyueSetting, .Level = level, .Value = v}});
  form.LogWrite(box, "34/3/" + std::to_string(level) + " " + std::to_string(old), std::to_string(v), "in force");
}

void SkillLianyueClick(TSkillConfigForm& form, const char* clicked, int clickedLevel, const char* other,
                       int otherLevel) {
  if (form.Loading()) return;  // the page load fills them
  TForm& f = form.Form();
  // Ticking the first box stores 1 at level 0, unticks and disables the second and stores 0 at
  // level 1. Unticking it stores 0 and enables the second again, whose value is written back as it
  // stands.
  SkillLianyueStore(form, clicked, clickedLevel);
  const bool on = f.At(clicked).value != 0;
  if (on) f.SetChecked(other, false);
  f.SetEnabled(other, !on);
  // Has to come after SetChecked above: the store reads the box, and before that call it would
  // still write the old tick.
  SkillLianyueStore(form, other, otherLevel);
  form.MarkPage("btnlyjfSave");
}

void SkillLianyueLoad(TSkillConfigForm& form) {
  TForm& f = form.Form();
  const TSkillCfgManager* store = g_SkillCfgManager.load(std::memory_order_acquire);
  auto stored = [&](int level) {
    // Without a manager the default of the same skill, setting and level is shown, so the page can
    // be displayed although a click could not be stored.
    return store ? store->GetValue(kLianyueSkill, kLianyueSetting, level, false)
                 : SkillCfgDefValue(kLianyueSkill, kLianyueSetting, level);
  };
  // The box is ticked for exactly 1, the value SkillLianyueStore writes for a tick; other stored
  // numbers show as unticked.
  f.SetChecked(kLianyueOnce, stored(0) == 1);
  f.SetChecked(kLianyueBreak, stored(1) == 1);
  // The first box is tested first: if both levels hold 1, it is the one that stays enabled.
  if (f.At(kLianyueOnce).value) {
    f.SetEnabled(kLianyueBreak, false);
    f.SetEnabled(kLianyueOnce, true);
  } else if (f.At(kLianyueBreak).value) {
    f.SetEnabled(kLianyueOnce, false);
    f.SetEnabled(kLianyueBreak, true);
  }
}

std::vector<TSkillLeafPage>& SkillWarriorPageTable() {
  // Built once, on the first call, and shared by later callers; the language makes concurrent
  // first calls wait. The hooks are merely stored during this time. One that ran now and asked for
  // a page would enter the initialiser again, which is undefined.
  static std::vector<TSkillLeafPage> pages = [] {
    // In a row the numbers after the kind are skill, setting, level, minimum and maximum. L in the
    // level column makes the row stand for every level, a plain number picks one: "SpbaseRate"
    // covers setting 1 of skill 3 at each level with 0 to 10000, while "chkbaseCustom" is level 0
    // of setting 4.
    constexpr std::int8_t L = kSkillEveryLevel;
    std::vector<TSkillLeafPage> v;
    // ---- sword pages ----
    v.push_back({.sheet = "TabSBaseSkill", .button = "btnbaseSave", .routine = "RefBaseSkill",
                 .notes = {"注：不勾选按官方公式"},
                 .rows = {{"SpbaseRate", K::Spin, 3, 1, L, 0, 10000, "准确增加", "点"},
                          {"chkbaseCustom", K::Check, 3, 4, 0, 0, 0, "技能自定义配置"}}});
    // The custom switch sits at level 10 of setting 4, not at level 0 as in "TabSBaseSkill";
    // moving it would read and write another stored value. The element spin is a game setting and
    // not a skill setting. Pages with such field rows set saveGroup, so that their save covers the
    // settings group too.
    v.push_back({.sheet = "TabSheetGS", .button = "btnGSJFSave", .routine = "RefYEDOSkill",
                 .notes = {"注：不勾选按官方公式"},
                 .rows = {{"SPGSAddzqPoint", K::Spin, 7, 1, L, 0, 10000, "增加准确", "点"},
                          {"SPGSAddDamageRate", K::Spin, 7, 2, L, 0, 100, "增加伤害", "%"},
                          {"SPGSAddDamageRateEX", K::Spin, 7, 3, L, 0, 100, "触发几率", "%"},
                          {"chkGSCustom", K::Check, 7, 4, 10, 0, 0, "技能自定义配置"}},
                 .fieldRows = {{"seElementPHGS", K::Spin, WARR_FIELD(nElementPHGS), 1, 1000, "按元素兑换破坏："}},
                 .saveGroup = true});
    // "cbSwordLongRange" spells out the two flags before its check rule because the values are
    // positional and the rule comes last. By the note 100 is the neutral damage figure: 150 raises
    // the damage and 80 lowers it.
    v.push_back({.sheet = "tsSKILLERGUM", .button = "btnSaveCisha", .routine = "RefSwordLongPower",
                 .notes = {"增加伤害说明：\n大于100%增加伤害\n小于100%减少伤害"},
                 .looks = {{.control = "cbSwordLongRange", .group = "刺杀类型"},
                           {.control = "CheckBoxLimitSwordLong", .hint = "打开此功能后,将检查检查隔位是否有角色存在,以禁止刀刀刺杀.", .group = "无限刺杀"}},
                 .rows = {{"SpeSwordLongPowerRate", K::Spin, 12, 1, L, 0, 1000000, "增加伤害", "%"}},
                 .fieldRows = {{"CheckBoxLimitSwordLong", K::Check, WARR_FIELD(boLimitSwordLong), 0, 0, "禁止无限刺杀"},
                               {"cbSwordLongRange", K::Check, WARR_FIELD(btSwordLongPowerRange), 0, 0, "1格刀刀刺杀",
                                true, true, TCheckRule::LowByte},
                               {"cbSwordNoAC", K::Check, WARR_FIELD(bocbSwordNoAC), 0, 0, "刺杀破防"},
                               {"cbSwordNoACEx", K::Check, WARR_FIELD(bocbSwordNoACEx), 0, 0, "刺杀破盾"},
                               {"seElementPHCS", K::Spin, WARR_FIELD(nElementPHCS), 1, 1000, "按元素兑换破坏："}},
                 .saveGroup = true,
                 .afterRestore =
                     [](TSkillConfigForm& form) {
                       // These controls belong to field rows, and their restore values are listed
                       // by hand: the four boxes off, the element spin at 100. A field row added
                       // to this page needs a line here to be restored as well.
                       TForm& f = form.Form();
                       for (const char* box : {"CheckBoxLimitSwordLong", "cbSwordLongRange", "cbSwordNoAC", "cbSwordNoACEx"})
                         f.SetChecked(box, false);
                       f.SetValue("seElementPHCS", kElementDefault);
                     }});
    // The entries in .looks name a control of the page and add a group, hint or unit to it, so a
    // control renamed in .rows or .fieldRows has to be renamed there too.
    v.push_back({.sheet = "tsTabSzfire", .button = "btnlieHuoSave", .routine = "RefZsFirePower",
                 .notes = {"注：不勾选按官方公式"},
                 .looks = {{.control = "chkDisableFirehitShowInfo", .group = "提示信息"}},
                 .rows = {{"SpefireRate", K::Spin, 26, 1, L, 0, 1000000, "伤害增加", "%"},
                          {"chkZsfireCustom", K::Check, 26, 2, 0, 0, 0, "技能自定义配置"}},
                 .fieldRows = {{"chkDisableFirehitShowInfo", K::Check, WARR_FIELD(boDisableFirehitShowInfo), 0, 0,
                                "关闭召唤失败信息"},
                               {"chkDisableDoubleFirehit", K::Check, WARR_FIELD(boDisableDoubleFirehit), 0, 0, "禁止双烈火"},
                               {"seElementPHLH", K::Spin, WARR_FIELD(nElementPHLH), 1, 1000, "按元素兑换破坏："}},
                 .saveGroup = true});
    // By the note the secondary damage is a percentage of the main one: 80 for the main and 50 for
    // the secondary rate give the other targets 80 * 50% = 40%, and the sum of 120% is a gain over
    // the normal hit.
    v.push_back({.sheet = "TabHalfMoon", .button = "btnbywdSave", .routine = "RefHalfMoonPower",
                 .notes = {"注：不勾选按官方公式", "说明：\n主要伤害为选中的目标，\n次要伤害为其余攻击目标\n\n主要伤害+次要伤害\n大于100%增加伤害\n小于100%减少伤害\n\n次要伤害为主要伤害的%比值"},
                 .looks = {{.control = "SpeHalfMoonSecordRate", .hint = "次伤害为主伤害的%比伤害"}},
                 .rows = {{"SpeHalfMoonRate", K::Spin, 25, 1, L, 0, 1000000, "主伤害", "%"},
                          {"SpeHalfMoonSecordRate", K::Spin, 25, 2, L, 0, 1000000, "次伤害"},
                          {"chkHalfMoonCustom", K::Check, 25, 3, 0, 0, 0, "技能自定义配置"}},
                 .fieldRows = {{"seElementPHBY", K::Spin, WARR_FIELD(nElementPHBY), 1, 1000, "按元素兑换破坏："}},
                 .saveGroup = true,
                 .afterRestore = [](TSkillConfigForm& form) { form.Form().SetValue("seElementPHBY", kElementDefault); }});
    // Two boxes of this page are in neither .rows nor .fieldRows, because ticking one has to
    // change the other. The build hook creates them and the afterLoad hook fills them, so the pair
    // of hooks has to be kept together.
    v.push_back(
        {.sheet = "TabDoubleLYhit", .button = "btnlyjfSave", .routine = "RefLIANWOLPower",
         .notes = {"注：不勾选按官方公式"},
                 .rows = {{"SpeDoubleLYhitRate", K::Spin, 34, 1, L, 0, 1000000, "伤害增加", "%"},
                  {"chkDoubleLYhitCustom", K::Check, 34, 2, 0, 0, 0, "技能自定义配置"}},
         .fieldRows = {{"chkDisableDoubleLYhit", K::Check, WARR_FIELD(boDisableDoubleLYhit), 0, 0, "禁止双莲月"},
                       {"seElementPHLY", K::Spin, WARR_FIELD(nElementPHLY), 1, 1000, "按元素兑换破坏："}},
         .saveGroup = true,
         .build =
             [](TSkillConfigForm& form) {
               TForm& f = form.Form();
               // Each box passes itself and its own level first, then its partner. A mixed-up
               // level would store the tick in the partner's slot. The handlers keep a reference
               // to the form, which therefore has to outlive its controls.
               f.Add({.name = kLianyueOnce, .kind = K::Check, .parent = "TabDoubleLYhit", .caption = "显示1次伤害"})
                   .onChange = [&form] { SkillLianyueClick(form, kLianyueOnce, 0, kLianyueBreak, 1); };
               f.Add({.name = kLianyueBreak, .kind = K::Check, .parent = "TabDoubleLYhit", .caption = "第二段伤害可秒阴阳法环"})
                   .onChange = [&form] { SkillLianyueClick(form, kLianyueBreak, 1, kLianyueOnce, 0); };
             },
         .afterLoad = SkillLianyueLoad});
    // Laid out like "TabHalfMoon": setting 1 is the main damage, 2 the secondary damage as a share
    // of it, and 3 the custom switch.
    v.push_back({.sheet = "tsTabWindTebo", .button = "btnXkjfSave", .routine = "RefWindTeboPower",
                 .notes = {"注：不勾选按官方公式"},
                 .looks = {{.control = "SpeWindTeboRateEx", .hint = "次伤害为主伤害的%比伤害"}},
                 .rows = {{"SpeWindTeboRate", K::Spin, 35, 1, L, 0, 1000000, "伤害增加", "%"},
                          {"SpeWindTeboRateEx", K::Spin, 35, 2, L, 0, 1000000, "次伤害"},
                          {"chWindTeboCustom", K::Check, 35, 3, 0, 0, 0, "技能自定义配置"}},
                 .fieldRows = {{"chkDisableDoubleXKhit", K::Check, WARR_FIELD(boDisableDoubleXKhit), 0, 0, "禁止双翔空"},
                               {"seElementPHXK", K::Spin, WARR_FIELD(nElementPHXK), 1, 1000, "按元素兑换破坏："}},
                 .saveGroup = true});
    // ---- special pages ----
    v.push_back({.sheet = "tsFlowerTranWood", .button = "btnYhjmSave", .routine = "RefFlowerTranWood",
                 .notes = {"注：不勾选按官方公式"},
                 .looks = {{.control = "sepFWMonRebRandom", .unit = "%"},
                           {.control = "sepFWMonRebPerTime", .unit = "秒"},
                           {.control = "sepFWMonRebPerLevel", .unit = "级"},
                           {.control = "chkFWAffectBoss", .group = "其他"}},
                 .rows = {{"seFWLast", K::Spin, 126, 1, L, 0, 100000, "持续时间", "秒"},
                          {"seFWSuccess", K::Spin, 126, 2, L, 0, 100, "反伤几率", "%"},
                          {"seFWHumRebound", K::Spin, 126, 3, L, 0, 1000, "对人反伤", "%"},
                          {"seFWMonRebound", K::Spin, 126, 4, L, 0, 1000, "对怪反伤", "%"},
                          {"chkFWCustom", K::Check, 126, 5, 0, 0, 0, "自定义技能配置"},
                          {"chkFWAffectBoss", K::Check, 126, 5, 1, 0, 0, "对Boss生效"},
                          {"sepFWMonRebPerLevel", K::Spin, 126, 5, 2, 0, 100000, "等级增加："},
                          {"sepFWMonRebPerTime", K::Spin, 126, 5, 3, 0, 100000, "时间增加："},
                          {"sepFWMonRebRandom", K::Spin, 126, 5, 4, 1, 100, "随机加减"}}});
    // The radius starts at 1, where the decay has nothing to act on. That is why this page needs a
    // build hook linking the two rows level by level.
    v.push_back({.sheet = "tsFastSwordSlash", .button = "btnKdzlmSave", .routine = "RefFastSwordSlash",
                 .notes = {"注：不勾选按官方公式", "注：\n伤害增幅：\n大于100%为增加伤害；\n小于100%为减少伤害。"},
                 .looks = {{.control = "chkFSCustom", .group = "其他"},
                           {.control = "seElementPHKD", .unit = "%", .group = "元素伤害计算"}},
                 .rows = {{"seFSRange", K::Spin, 131, 1, L, 1, 9, "攻击半径(1~9)", "格"},
                          {"seFSDamage", K::Spin, 131, 2, L, 0, 10000, "伤害增幅", "%"},
                          {"seFSDmgDescOut", K::Spin, 131, 3, L, 0, 100, "向外每格衰减", "%"},
                          {"chkFSCustom", K::Check, 131, 4, 0, 0, 0, "技能自定义"}},
                 .fieldRows = {{"seElementPHKD", K::Spin, WARR_FIELD(nElementPHKD), 1, 1000, "按元素兑换破坏："}},
                 .saveGroup = true,
                 .build =
                     [](TSkillConfigForm& form) {
                       TForm& f = form.Form();
                       for (int lv = 0; lv < kSkillCfgLevels; ++lv) {
                         // The level is captured by value, since the loop variable is gone when
                         // the handler runs; the form is captured by reference.
                         f.At(SkillRowControl("seFSRange", lv)).onChange = [&form, lv] { SkillFastSwordRadius(form, lv); };
                         // Sets the starting state, as a handler acts on changes alone. The
                         // condition repeats the one in SkillFastSwordRadius, and the two have to
                         // agree or the decay would switch at different radii.
                         f.SetEnabled(SkillRowControl("seFSDmgDescOut", lv), f.At(SkillRowControl("seFSRange", lv)).value > 1);
                       }
                     }});
    // Setting 5 is split into slots: the custom switch, the level step, the seconds per step, the
    // variation and the fixed-value switch. The numbers at the end of the first three rows are the
    // first label numbers of their units; the box handler below relies on them.
    v.push_back({.sheet = "tsPXKILL", .button = "btnPxksSave", .routine = "RefPXKILL",
                 .notes = {"注：不勾选自定义按官方公式"},
                 .looks = {{.control = "spePxksRandomTime", .unit = "%"},
                           {.control = "sePXSecPerLeveltimeAdd", .unit = "秒"},
                           {.control = "sePXSecPerLevel", .unit = "级"}},
                 .rows = {{"sePXAddDc", K::Spin, 106, 1, L, 0, 1000, "增加破坏", "%", 2401},
                          {"sePXDecAc", K::Spin, 106, 2, L, 0, 100, "减少防御", "%", 2412},
                          {"sePXDecMac", K::Spin, 106, 3, L, 0, 100, "减少魔御", "%", 2423},
                          {"sePXSec", K::Spin, 106, 4, L, 0, 10000, "持续时间", "秒"},
                          {"chkPX", K::Check, 106, 5, 0, 0, 0, "自定义技能配置"},
                          {"sePXSecPerLevel", K::Spin, 106, 5, 1, 0, 100000, "等级增加："},
                          {"sePXSecPerLeveltimeAdd", K::Spin, 106, 5, 2, 0, 100000, "时间增加："},
                          {"spePxksRandomTime", K::Spin, 106, 5, 3, 1, 100, "随机加减："},
                          {"chkConstValueEx", K::Check, 106, 5, 4, 0, 0, "按固定值增减属性"}},
                 .build =
                     [](TSkillConfigForm& form) {
                       form.Form().At("chkConstValueEx").onChange = [&form] {
                         // The rows start their labels at 2401, 2412 and 2423, eleven apart, one
                         // per level. The last row therefore ends at 2423 + 10 = 2433, and the
                         // range takes in the units of all three rows. The duration row has no
                         // such number and stays in seconds.
                         SkillUnitLabels(form.Form(), "chkConstValueEx", 2401, 2433);
                         form.MarkPage("btnPxksSave");
                       };
                     }});
    // By the note 100% in total is a normal hit: 80 ahead and 25 for the other directions add 80 *
    // 25% = 20%, which makes exactly 100%.
    v.push_back({.sheet = "tsshifangzhan", .button = "btnSfzSave", .routine = "RefCrossCutPower",
                 .notes = {"注：不勾选按官方公式", "说明：\n主伤害为正前方向伤害，\n次伤害为其余攻击方向\n\n主伤害+次伤害\n等于100%正常伤害\n大于100%增加伤害\n小100%减少伤害\n\n次伤害为主伤害的%比值"},
                 .looks = {{.control = "SpedSKILLCROSSCUTRateEx", .hint = "次伤害为主伤害的%比伤害"}},
                 .rows = {{"SpedSKILLCROSSCUTRate", K::Spin, 103, 1, L, 0, 1000000, "正方向伤害", "%"},
                          {"SpedSKILLCROSSCUTRateEx", K::Spin, 103, 2, L, 0, 1000000, "其余方向伤害"},
                          {"chkShiFcustom", K::Check, 103, 3, 0, 0, 0, "技能自定义配置"}}});
    // The four boxes are slots of setting 6, and the custom switch is slot 2 here instead of slot
    // 0. The level column decides where a box is stored, so rows may be moved for display but
    // their numbers may not change.
    v.push_back({.sheet = "tsdzxy", .button = "btnDzxySave", .routine = "RefDZXYPower",
                 .notes = {"注：不勾选按官方公式", "注：\n优先判断转生\n相同转生判断等级"},
                 .looks = {{.control = "chkDisableDzxySafe", .group = "其他"},
                           {.control = "chkDisableDzxySameLv", .group = "其他"},
                           {.control = "SpeDZXYManlevelRate", .hint = "目标每大一级减少基础成功率X"},
                           {.control = "SpeDZXYManReflevRate", .hint = "目标每大一转减少基础成功率X"},
                           {.control = "SpeDZXYMonLevelRate", .hint = "目标每大一级减少基础成功率X"},
                           {.control = "chkdzxyAddrate", .hint = "增加成功率值跟大1级减成功率值相同", .group = "增加基础成功率"}},
                 .rows = {{"SpeDZXYManRate", K::Spin, 108, 1, L, 0, 100, "对人成功率"},
                          {"SpeDZXYManlevelRate", K::Spin, 108, 2, L, 0, 100, "大1级减成功率"},
                          {"SpeDZXYManReflevRate", K::Spin, 108, 3, L, 0, 100, "大1转减成功率"},
                          {"SpeDZXYMonRate", K::Spin, 108, 4, L, 0, 100, "对怪成功率"},
                          {"SpeDZXYMonLevelRate", K::Spin, 108, 5, L, 0, 100, "大1级减成功率"},
                          {"chkDisableDzxySameLv", K::Check, 108, 6, 0, 0, 0, "相同等级/转生禁止抓人"},
                          // Nothing enables it: shown and saved as stored.
                          {"chkDisableDzxySafe", K::Check, 108, 6, 1, 0, 0, "禁止抓安全区人物", "", 0, false},
                          {"chkCoustomDzxy", K::Check, 108, 6, 2, 0, 0, "技能自定义配置"},
                          {"chkdzxyAddrate", K::Check, 108, 6, 3, 0, 0, "目标等级低增加成功率"}},
                 .build =
                     [](TSkillConfigForm& form) {
                       // Box, button and prefixes come from the one definition, so the handler and
                       // the control it hangs on cannot disagree.
                       form.Form().At(kSkillDzxySameLv.box).onChange = [&form] {
                         SkillSameLevelClick(form, kSkillDzxySameLv);
                       };
                     }});
    // The twin of "tsdzxy" for skill 107, without a box for slot 1 of setting 6. The slots go from
    // 0 to 2 for that reason; closing the gap would attach the last two boxes to other stored
    // values.
    v.push_back({.sheet = "Tsqkdny", .button = "btnQkdnySave", .routine = "RefMakeSkyMovePower",
                 .notes = {"注：不勾选按官方公式", "注：\n优先判断转生\n相同转生判断等级"},
                 .looks = {{.control = "chkDisableQkdnySameLv", .group = "其他"},
                           {.control = "SPeSkyMoveHighlevelRate", .hint = "目标每大一级减少基础成功率X"},
                           {.control = "SPeSkyMoveHighlevelRateEx", .hint = "目标每大一转减少基础成功率X"},
                           {.control = "SPeSkyMoveMonRateEx", .hint = "目标每大一级减少基础成功率X"},
                           {.control = "chkQkdnyAddrate", .hint = "增加成功率值跟大1级减成功率值相同", .group = "增加基础成功率"}},
                 .rows = {{"SPeMakeSkyMoveRate", K::Spin, 107, 1, L, 0, 100, "对人成功率"},
                          {"SPeSkyMoveHighlevelRate", K::Spin, 107, 2, L, 0, 100, "大1级减成功率"},
                          {"SPeSkyMoveHighlevelRateEx", K::Spin, 107, 3, L, 0, 100, "大1转减成功率"},
                          {"SPeSkyMoveMonRate", K::Spin, 107, 4, L, 0, 100, "对怪成功率"},
                          {"SPeSkyMoveMonRateEx", K::Spin, 107, 5, L, 0, 100, "大1级减成功率"},
                          {"chkDisableQkdnySameLv", K::Check, 107, 6, 0, 0, 0, "相同等级/转生禁止抓人"},
                          {"chkCoustomQkdny", K::Check, 107, 6, 2, 0, 0, "技能自定义配置"},
                          {"chkQkdnyAddrate", K::Check, 107, 6, 3, 0, 0, "目标等级低增加成功率"}},
                 .build =
                     [](TSkillConfigForm& form) {
                       form.Form().At(kSkillQkdnySameLv.box).onChange = [&form] {
                         SkillSameLevelClick(form, kSkillQkdnySameLv);
                       };
                     }});
    // ---- charge and body pages ----
    v.push_back(
        {.sheet = "tsSuperMotaebo", .button = "btnKbczSave", .routine = "RefSuperMotaebo",
         .notes = {"注：\n  优先判断转生\n  相同转生判断等级", "伤害增幅说明：\n大于100% 增加伤害\n小于100% 减少伤害"},
                 .looks = {{.control = "seMotaeboStoneRate", .group = "使目标眩晕"},
                           {.control = "chkMotaeboStone", .group = "使目标眩晕"},
                           {.control = "seSMDecRate", .hint = "目标每大一级减少基础成功率X"},
                           {.control = "seSMDecRateEx", .hint = "目标每大一转减少基础成功率X"},
                           {.control = "seMotaeboStoneTime", .unit = "秒", .group = "使目标眩晕"}},
                 .rows = {{"seSMBaseRate", K::Spin, 109, 1, L, 0, 100, "基础成功率", "%"},
                  {"seSMDecRate", K::Spin, 109, 2, L, 0, 100, "大1级减成功率", "%"},
                  {"seSMPush", K::Spin, 109, 3, L, 1, 10, "冲撞格数", "格"},
                  {"seSMDamage", K::Spin, 109, 4, L, 0, 1000000, "额外减少HP", "点"},
                  {"seSMDecRateEx", K::Spin, 109, 6, L, 0, 100, "大1转减成功率", "%"},
                  {"chkSMCustom", K::Check, 109, 5, 0, 0, 0, "技能自定义配置"}},
         .fieldRows = {{"chkMotaeboStone", K::Check, WARR_FIELD(bMotaeboStone), 0, 0, "开启"},
                       {"seMotaeboStoneRate", K::Spin, WARR_FIELD(nMotaeboStoneRate), 1, 100, "眩晕几率："},
                       {"seMotaeboStoneTime", K::Spin, WARR_FIELD(nMotaeboStoneTime), 1, 100, "眩晕时间："},
                       {"edtDecACRate", K::Spin, WARR_FIELD(nDecACRate), 1, 100, "眩晕减防："},
                       {"chkDisableMotaeboHintex", K::Check, WARR_FIELD(bDisableMotaeboHintEX), 0, 0, "禁止使用时提示信息"},
                       {"chkDisableMotaeboSameLvEX", K::Check, WARR_FIELD(bDisableMotaeboSameLvEX), 0, 0,
                        "同等级/转生禁止冲撞"},
                       {"chkDisableMotaeboSameZsEX", K::Check, WARR_FIELD(bDisableMotaeboSameZsEX), 0, 0, "不判断转生"}},
         .saveGroup = true,
         .fieldsFirst = false,
         .build =
             [](TSkillConfigForm& form) {
               // Both boxes get the same handler, which reads the pair afresh on each click and so
               // need not know which one was clicked.
               for (const char* box : {kSkillSuperMotaeboPair.sameLv, kSkillSuperMotaeboPair.sameZs})
                 form.Form().At(box).onChange = [&form] { SkillChargePairClick(form, kSkillSuperMotaeboPair); };
             },
         .afterRestore =
             [](TSkillConfigForm& form) {
               // Covers the seven field rows of this page: the stun switch on, 30 for its chance,
               // 5 seconds, 20 for the lowered defence, and the three remaining boxes off. The
               // numbers have to stay within the rows' range of 1 to 100.
               TForm& f = form.Form();
               f.SetChecked("chkMotaeboStone", true);
               f.SetValue("seMotaeboStoneRate", kSuperMotaeboStoneRateDefault);
               f.SetValue("seMotaeboStoneTime", kSuperMotaeboStoneTimeDefault);
               f.SetValue("edtDecACRate", kSuperMotaeboDecAcDefault);
               f.SetChecked("chkDisableMotaeboSameLvEX", false);
               f.SetChecked("chkDisableMotaeboSameZsEX", false);
               f.SetChecked("chkDisableMotaeboHintex", false);
             }});
    v.push_back({.sheet = "tsRecuperateQi", .button = "btnYqsSave", .routine = "RefRecuperateQi",
                 .rows = {{"seRQIncrease", K::Spin, 132, 1, L, 0, 10000, "恢复增加", "%"},
                          {"chkRQCustom", K::Check, 132, 2, 0, 0, 0, "技能自定义"}}});
    // Slots 1 and 2 of setting 8 belong together: by the captions, 5 and 2 mean 2 seconds more per
    // 5 levels. Slot 3 varies the duration and starts at 1 percent, so it cannot be entered as 0.
    v.push_back({.sheet = "tsOverwhelm", .button = "btnTsydSave", .routine = "RefOverwhelm",
                 .notes = {"注：不勾选按官方公式"},
                 .looks = {{.control = "speOWMonMVRandomTime", .unit = "%", .group = "持续时间随机加减"},
                           {.control = "speOWMonMVAddTime", .unit = "秒", .group = "等级增加时间"},
                           {.control = "speOWMonMVLevel", .unit = "级", .group = "等级增加时间"}},
                 .rows = {{"seOWLast", K::Spin, 130, 1, L, 0, 100000, "持续时间", "秒"},
                          {"seOWHumSuccess", K::Spin, 130, 2, L, 0, 100, "对人成功率", "%"},
                          {"seOWHumATSpeed", K::Spin, 130, 3, L, 0, 100, "对人减攻速", "%"},
                          {"seOWHumMVSpeed", K::Spin, 130, 4, L, 0, 100, "对人减移速", "%"},
                          {"seOWMonSuccess", K::Spin, 130, 5, L, 0, 100, "对怪成功率", "%"},
                          {"seOWMonATSpeed", K::Spin, 130, 6, L, 0, 100, "对怪减攻速", "%"},
                          {"seOWMonMVSpeed", K::Spin, 130, 7, L, 0, 100, "对怪减移速", "%"},
                          {"chkOWCustom", K::Check, 130, 8, 0, 0, 0, "技能自定义技能配置"},
                          {"speOWMonMVLevel", K::Spin, 130, 8, 1, 0, 100000, "等级增加"},
                          {"speOWMonMVAddTime", K::Spin, 130, 8, 2, 0, 100000, "时间增加"},
                          {"speOWMonMVRandomTime", K::Spin, 130, 8, 3, 1, 100, "随机加减"}}});
    // Setting 3 has an extra box in slot 1, so the level step, the seconds and the variation are
    // slots 2 to 4 here, against 1 to 3 in "tsTBS". The order of the rows is independent of the
    // setting numbers: 4 and 5 follow after the slots of 3.
    v.push_back({.sheet = "tsSteelBody", .button = "btnjgzqSave", .routine = "RefSteelBody",
                 .notes = {"注：不勾选按官方公式", "防御，魔御增幅说明：\n大于100%为增加防御，魔御。\n小于100%为减少防御，魔御。"},
                 .looks = {{.control = "SpeSteelBodyRandomTime", .unit = "%", .group = "持续时间随机加减"},
                           {.control = "SpeSteelBodytimeAdd", .unit = "秒", .group = "等级增加时间"},
                           {.control = "SpeSteelBodyPerLevel", .unit = "级", .group = "等级增加时间"}},
                 .rows = {{"seSBLast", K::Spin, 128, 1, L, 1, 1000, "持续时间", "秒"},
                          {"seSBSkillCD", K::Spin, 128, 2, L, 0, 10000, "冷却CD时间", "秒"},
                          {"chkSBCustom", K::Check, 128, 3, 0, 0, 0, "技能自定义"},
                          {"chkSBSilenceDuringSkill", K::Check, 128, 3, 1, 0, 0, "持续期间不能使用技能"},
                          {"SpeSteelBodyPerLevel", K::Spin, 128, 3, 2, 0, 100000, "等级增加："},
                          {"SpeSteelBodytimeAdd", K::Spin, 128, 3, 3, 0, 100000, "时间增加："},
                          {"SpeSteelBodyRandomTime", K::Spin, 128, 3, 4, 1, 100, "随机加减："},
                          {"SpeSteelBodyAcAdd", K::Spin, 128, 4, L, 0, 9999, "防御增幅", "%"},
                          {"SpeSteelBodyMcAdd", K::Spin, 128, 5, L, 0, 9999, "魔域增幅", "%"}}});
    // The label numbers 240, 251 and 262 lie eleven apart, one label per level. A row that gets
    // another number, or a fourth row with units to switch, means adjusting the range in the
    // handler below.
    v.push_back({.sheet = "tsTBS", .button = "btnTbsSave", .routine = "RefIRONSKIN",
                 .notes = {"注：不勾选自定义按官方公式"},
                 .looks = {{.control = "speTBSRandomTime", .unit = "%", .group = "持续时间随机加减"},
                           {.control = "speTBSPerTimeAdd", .unit = "秒", .group = "等级增加时间"},
                           {.control = "speTBSPerlevel", .unit = "级", .group = "等级增加时间"}},
                 .rows = {{"seTBSAddAc", K::Spin, 102, 1, L, 0, 1000, "增加防御", "%", 240},
                          {"seTBSAddMac", K::Spin, 102, 2, L, 0, 1000, "增加魔御", "%", 251},
                          {"seTBSDecDc", K::Spin, 102, 3, L, 0, 100, "减少破坏", "%", 262},
                          {"seTBSSec", K::Spin, 102, 4, L, 0, 10000, "持续时间", "秒"},
                          {"chkTBS", K::Check, 102, 5, 0, 0, 0, "自定义技能配置"},
                          {"speTBSPerlevel", K::Spin, 102, 5, 1, 0, 100000, "等级增加："},
                          {"speTBSPerTimeAdd", K::Spin, 102, 5, 2, 0, 100000, "时间增加："},
                          {"speTBSRandomTime", K::Spin, 102, 5, 3, 1, 100, "随机加减："},
                          {"chkConstValue", K::Check, 102, 5, 4, 0, 0, "按固定值增减属性"}},
                 .build =
                     [](TSkillConfigForm& form) {
                       form.Form().At("chkConstValue").onChange = [&form] {
                         // The labels run from 240 to 262 + 10 = 272, 33 in all for the three
                         // rows. Checking the box turns them from "%" to "点"; the numbers in the
                         // rows are not converted.
                         SkillUnitLabels(form.Form(), "chkConstValue", 240, 272);
                         form.MarkPage("btnTbsSave");
                       };
                     }});
    // "seMODecRateEX" is setting 6 but stands next to setting 2, so that the two reductions are
    // shown together. Rows may be moved like this, since the setting is found by its number and
    // not by its place.
    v.push_back(
        {.sheet = "tsMotaebo", .button = "btnYmczSave", .routine = "RefMotaebo",
         .notes = {"注：不勾选按官方公式", "注：\n  优先判断转生\n  相同转生判断等级", "伤害增幅：\n大于100%为增加伤害；\n小于100%为减少伤害。"},
                 .looks = {{.control = "seMODecRate", .hint = "目标每大一级减少基础成功率X"},
                           {.control = "seMODecRateEX", .hint = "目标每大一转减少基础成功率X"}},
                 .rows = {{"seMOBaseRate", K::Spin, 27, 1, L, 0, 100, "基础成功率", "%"},
                  {"seMODecRate", K::Spin, 27, 2, L, 0, 100, "每大1级减成功率", "%"},
                  {"seMODecRateEX", K::Spin, 27, 6, L, 0, 100, "每大1转减成功率", "%"},
                  {"seMOPush", K::Spin, 27, 3, L, 1, 10, "冲撞格数", "格"},
                  {"seMODamage", K::Spin, 27, 4, L, 0, 1000000, "额外减少HP", "点"},
                  {"chkMOCustom", K::Check, 27, 5, 0, 0, 0, "技能自定义配置"}},
         .fieldRows = {{"chkDisableMotaeboHint", K::Check, WARR_FIELD(bDisableMotaeboHint), 0, 0, "禁止使用时提示信息"},
                       {"chkDisableMotaeboSameLv", K::Check, WARR_FIELD(bDisableMotaeboSameLv), 0, 0, "同等级/转生禁止野蛮"},
                       {"chkDisableMotaeboSameZs", K::Check, WARR_FIELD(bDisableMotaeboSameZs), 0, 0, "不判断转生"},
                       // Hidden: only the page load and restore set it.
                       {"spActorLockTime", K::Spin, WARR_FIELD(nActorLockTime), 0, 600996, "冲撞时间：", true, false}},
         .saveGroup = true,
         .fieldsFirst = false,
         .build =
             [](TSkillConfigForm& form) {
               // The assignment replaces the boxes' change handlers. The hint box is not in the
               // loop because it has no effect on other controls and keeps the handler it has.
               for (const char* box : {kSkillMotaeboPair.sameLv, kSkillMotaeboPair.sameZs})
                 form.Form().At(box).onChange = [&form] { SkillChargePairClick(form, kSkillMotaeboPair); };
             },
         .afterRestore =
             [](TSkillConfigForm& form) {
               // Resets the four field rows of the page. The lock time has no visible control, so
               // this line is how a user gets it back to 750; leaving it out would keep an odd
               // value with nothing on the page to show it.
               TForm& f = form.Form();
               f.SetChecked("chkDisableMotaeboSameLv", false);
               f.SetChecked("chkDisableMotaeboSameZs", false);
               f.SetChecked("chkDisableMotaeboHint", false);
               f.SetValue("spActorLockTime", kMotaeboLockTimeDefault);
             }});
    // Runs within the one-time initialiser, so each page is expanded exactly once and whoever gets
    // the table sees expanded pages. The loop takes references; with copies the expansion would be
    // lost.
    for (TSkillLeafPage& p : v) ExpandSkillLeafPage(p);
    return v;
  }();
  return pages;
}

#undef WARR_FIELD

}  // namespace

// Builds the pages in table order. Their handlers go back to the same table when a box is clicked,
// which works because it lives until the program ends.
void BuildSkillWarriorPages(TSkillConfigForm& form) {
  for (const TSkillLeafPage& p : SkillWarriorPageTable()) BuildSkillLeafPage(form, p);
}

}  // namespace quarn
