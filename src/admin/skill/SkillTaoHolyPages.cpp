// The taoist's holy pages: "治愈术", "群体治愈术", "回生术", "云寂术",
// "吸星大法", "养生术", "月魂断玉", "月魂灵波" and "阴阳法环". Each edits one
// spell's skill settings; "云寂术" also holds the own-debuff flag and
// "阴阳法环" the shield-break switch of the game settings.
#include <memory>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillPageKit.h"
#include "admin/skill/SkillTaoistPages.h"
#include "config/ConfigStore.h"

namespace quarn {

namespace {

using namespace skillrows;
using G = TGameConfig;

// Builds nine pages from row tables; seven need only SkillPlainPage, one adds handlers to it, and
// one is assembled step by step. That last page holds a flag that exists both as a skill setting
// and as a field of the running configuration, and its show, change and save handlers keep the two
// in line. Loads fill the controls from stored or default values, and a save collects them and
// runs its steps through SaveSteps. Row order matters where a page loads its table in ranges, and
// control names matter wherever a handler looks one up.
constexpr TSkillRow kZhiYuRows[] = {
    {.control = "seZYInterval", .skill = 2, .sc = 1, .min = 200, .max = 10000, .step = 100, .group = "恢复间隔", .unit = "ms"},
    {.control = "seZYSec", .skill = 2, .sc = 2, .min = 1, .max = 100, .group = "恢复次数", .unit = "次"},
    {.control = "seZYRecovPer", .skill = 2, .sc = 3, .min = 0, .max = 1000, .step = 10, .group = "恢复总量(目标HP)", .unit = "‰"},
    {.control = "seZYOthPer", .skill = 2, .sc = 4, .min = 0, .max = 10000, .group = "每次额外加成", .unit = "点"},
    {.control = "seZYRecovPer21", .skill = 2, .sc = 5, .level = 0, .min = 0, .max = 1000, .group = "灵魂增加恢复总量", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seZYRecovPer11", .skill = 2, .sc = 5, .level = 1, .min = 0, .max = 1000, .group = "灵魂增加恢复总量", .caption = "总量增加：", .unit = "‰"},
    {.control = "seZYRecovPer22", .skill = 2, .sc = 5, .level = 2, .min = 0, .max = 1000, .group = "灵魂增加每次额外", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seZYRecovPer12", .skill = 2, .sc = 5, .level = 3, .min = 0, .max = 1000, .group = "灵魂增加每次额外", .caption = "额外增加：", .unit = "点"},
};

// Same layout as kZhiYuRows under skill 29, but the number of recoveries runs from 0 to 10000
// instead of 1 to 100. Control names need care: seQTZYRecovPer gets a box for each of the levels 0
// to 10, so the single boxes ending in 13, 14, 23 and 24 stay clear of them. A suffix of 10 or
// less would name two controls alike.
constexpr TSkillRow kQunTiZhiYuRows[] = {
    {.control = "seQTZYInterval", .skill = 29, .sc = 1, .min = 200, .max = 10000, .step = 100, .group = "恢复间隔", .unit = "ms"},
    {.control = "seQTZYSec", .skill = 29, .sc = 2, .min = 0, .max = 10000, .group = "恢复次数", .unit = "次"},
    {.control = "seQTZYRecovPer", .skill = 29, .sc = 3, .min = 0, .max = 1000, .step = 10, .group = "恢复总量(目标HP)", .unit = "‰"},
    {.control = "seQTZYOthPer", .skill = 29, .sc = 4, .min = 0, .max = 10000, .group = "每次额外加成", .unit = "点"},
    {.control = "seQTZYRecovPer23", .skill = 29, .sc = 5, .level = 0, .min = 0, .max = 1000, .group = "灵魂增加恢复总量", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seQTZYRecovPer13", .skill = 29, .sc = 5, .level = 1, .min = 0, .max = 1000, .group = "灵魂增加恢复总量", .caption = "总量增加：", .unit = "‰"},
    {.control = "seQTZYRecovPer24", .skill = 29, .sc = 5, .level = 2, .min = 0, .max = 1000, .group = "灵魂增加每次额外", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seQTZYRecovPer14", .skill = 29, .sc = 5, .level = 3, .min = 0, .max = 1000, .group = "灵魂增加每次额外", .caption = "额外增加：", .unit = "点"},
};

// The restored HP starts at 1 percent while the restored MP may be 0, so a revived target can be
// set to get no MP but not to get no HP.
constexpr TSkillRow kHuiShengRows[] = {
    {.control = "SehuishengshuRate", .skill = 77, .sc = 1, .min = 0, .max = 100, .group = "成功率", .unit = "%"},
    {.control = "SehuishengshuHP", .skill = 77, .sc = 2, .min = 1, .max = 100, .group = "恢复HP", .unit = "%"},
    {.control = "SehuishengshuMP", .skill = 77, .sc = 3, .min = 0, .max = 100, .group = "恢复MP", .unit = "%"},
    {.control = "chkHuiShengSCunstom", .kind = kChk, .skill = 77, .sc = 4, .level = 0, .rule = kOne, .caption = "自定义技能配置"},
};

// The read of setting 4, level 3 is replaced by the fixed 1 of the
// disabled rebirth difference (the load puts it between levels 2 and 4).
constexpr TSkillRow kYunJiRows[] = {
    {.control = "SeYunJiShuRate", .skill = 120, .sc = 1, .min = 0, .max = 100, .group = "基础成功率", .unit = "%"},
    {.control = "SeYunJiShuLevdecRate", .skill = 120, .sc = 2, .min = 0, .max = 100, .group = "大1级减成功率", .unit = "%", .hint = "目标每大一级减少基础成功率X"},
    {.control = "speYunJiShuLevdecRateEx", .skill = 120, .sc = 3, .min = 0, .max = 100, .group = "大1转减成功率", .unit = "%", .hint = "目标每大一转减少基础成功率X"},
    {.control = "chkChkYjsCunstom", .kind = kChk, .skill = 120, .sc = 4, .level = 0, .rule = kOne, .caption = "自定义技能配置"},
    {.control = "chkNXLHCheced", .kind = kChk, .skill = 120, .sc = 4, .level = 1, .rule = kOne, .caption = "仅清除自身减益BUFF", .hint = "是否仅清除自身减益BUFF"},
    {.control = "YJSHighLevel", .skill = 120, .sc = 4, .level = 2, .min = 0, .max = 100, .caption = "不允许云寂术大于自身", .unit = "级玩家"},
    {.control = "YJSHighRelevel", .skill = 120, .sc = 4, .level = 3, .min = 1, .max = 1, .caption = "不允许云寂术大于自身", .unit = "转玩家"},
    {.control = "Quarn_Skill120_Highlevel", .kind = kChk, .skill = 120, .sc = 4, .level = 4, .rule = kOne},
    {.control = "Quarn_Skill120_HighRelevel", .kind = kChk, .skill = 120, .sc = 4, .level = 5, .rule = kOne},
};
// The row of YJSHighRelevel allows just 1 to 1, so a different value here needs the same change to
// that row's limits.
constexpr std::int32_t kYunJiRelevel = 1;  // the rebirth difference of the rebirth rule, fixed

// Setting 5 reads at levels 0, 3, 2.
constexpr TSkillRow kXingXiRows[] = {
    {.control = "seXXSucc", .skill = 136, .sc = 1, .min = 0, .max = 100, .group = "吸血机率", .unit = "%"},
    {.control = "seXXRecovey", .skill = 136, .sc = 2, .min = 0, .max = 1000, .step = 10, .group = "自己吸收HP", .unit = "‰"},
    {.control = "seXXRange", .skill = 136, .sc = 3, .min = 0, .max = 20, .group = "友军吸收HP距离", .unit = "格"},
    {.control = "seXXRecoveyOth", .skill = 136, .sc = 4, .min = 0, .max = 1000, .step = 10, .group = "友军吸收HP", .unit = "‰"},
    {.control = "chkXXSucc", .kind = kChk, .skill = 136, .sc = 5, .level = 0, .rule = kOne, .caption = "自定义", .hidden = true},
    {.control = "chkXXBigPower", .kind = kChk, .skill = 136, .sc = 5, .level = 3, .rule = kOne, .caption = "新公式算法提高伤害力"},
    {.control = "seXXUseAmuletCnt", .skill = 136, .sc = 5, .level = 2, .group = "吸星大法消耗护身符", .caption = "数量：", .unit = "张"},
    {.control = "seXXAddHurt", .skill = 136, .sc = 6, .min = 0, .max = 100000, .step = 10, .group = "伤害增加", .unit = "%"},
    {.control = "seSkill136_9_1", .skill = 136, .sc = 9, .level = 1, .group = "其他", .caption = "使用神圣符对生系怪 伤害增幅：", .unit = "%"},
    {.control = "seSkill136_9_2", .skill = 136, .sc = 9, .level = 2, .group = "其他", .caption = "使用神圣符对死系怪 伤害增幅：", .unit = "%"},
};

// A single setting with one box per level, and no custom configuration switch.
constexpr TSkillRow kYangShengRows[] = {
    {.control = "seYSSIncrease", .skill = 129, .sc = 1, .min = 0, .max = 10000, .group = "恢复增加", .unit = "%"},
};

// Setting 1 is the damage increase per level. Setting 9 is split into slots, with the switch at
// level 0 and the increases against living and undead monsters at levels 1 and 2.
constexpr TSkillRow kSkill37Rows[] = {
    {.control = "seSkill37_1_", .skill = 37, .sc = 1, .min = 0, .max = 100000, .step = 10, .group = "伤害增加", .unit = "%"},
    {.control = "chkSkill37_9_0", .kind = kChk, .skill = 37, .sc = 9, .level = 0, .rule = kLow, .caption = "自定义技能配置"},
    {.control = "seSkill37_9_1", .skill = 37, .sc = 9, .level = 1, .group = "其他", .caption = "使用神圣符对生系怪 伤害增幅：", .unit = "%"},
    {.control = "seSkill37_9_2", .skill = 37, .sc = 9, .level = 2, .group = "其他", .caption = "使用神圣符对死系怪 伤害增幅：", .unit = "%"},
};

// Matches kSkill37Rows row for row under skill 38. The two tables share nothing, so a change of
// range or caption meant for both spells has to be made twice.
constexpr TSkillRow kSkill38Rows[] = {
    {.control = "seSkill38_1_", .skill = 38, .sc = 1, .min = 0, .max = 100000, .step = 10, .group = "伤害增加", .unit = "%"},
    {.control = "chkSkill38_9_0", .kind = kChk, .skill = 38, .sc = 9, .level = 0, .rule = kLow, .caption = "自定义技能配置"},
    {.control = "seSkill38_9_1", .skill = 38, .sc = 9, .level = 1, .group = "其他", .caption = "使用神圣符对生系怪 伤害增幅：", .unit = "%"},
    {.control = "seSkill38_9_2", .skill = 38, .sc = 9, .level = 2, .group = "其他", .caption = "使用神圣符对死系怪 伤害增幅：", .unit = "%"},
};

// The shield-break switch is a game setting, loaded last from the value
// in force whatever the default flag (a restore leaves it alone).
constexpr TSkillRow kSkill122Rows[] = {
    {.control = "seSkill122_1_", .skill = 122, .sc = 1, .group = "持续时间", .unit = "秒"},
    {.control = "seSkill122_2_", .skill = 122, .sc = 2, .group = "破盾恢复HP", .unit = "%"},
    {.control = "seSkill122_3_", .skill = 122, .sc = 3, .group = "破盾恢复MP", .groupName = "grp601", .unit = "%"},
    {.control = "chkSkill122_9_0", .kind = kChk, .skill = 122, .sc = 9, .level = 0, .rule = kLow, .caption = "自定义技能配置"},
    {.control = "seSkill122_9_1", .skill = 122, .sc = 9, .level = 1, .min = 1, .max = 10000000, .group = "灵魂增加时间", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSkill122_9_2", .skill = 122, .sc = 9, .level = 2, .min = 1, .max = 1000000, .group = "灵魂增加时间", .caption = "时间增加：", .unit = "秒"},
    {.control = "seSkill122_9_3", .skill = 122, .sc = 9, .level = 3, .min = 1, .max = 100, .group = "持续时间随机加减", .caption = "随机加减：", .unit = "%"},
    {.control = "chkSkill122_9_4", .kind = kChk, .skill = 122, .sc = 9, .level = 4, .rule = kOne, .caption = "破盾时MP值不变"},
    {.control = "seSkill122_9_5", .skill = 122, .sc = 9, .level = 5, .min = -1, .max = 10000, .group = "破盾后加BUFF", .caption = "BUFF ID：", .hint = "使用此Buff时间来控制开盾间隔CD"},
    {.control = "Quarn_Skill122_Proc", .kind = kChk, .level = 0, .caption = "破盾后不回血走触发OnYYBreak",
     .field = SettingField<&G::bYYbreakProc>("bYYbreakProc"), .liveWrite = true},
};

// The own-debuff flag as a binding of the game settings, for its live write.
constexpr TBinding kYunJiFlag{.control = "chkNXLHCheced", .kind = kChk, .target = TBindTarget::Setting,
                              .field = SettingField<&G::bYJSCheced>("bYJSCheced"), .liveWrite = true};

// A rule switch of "云寂术": its eleven spin edits are disabled while it is
// checked; they keep their values and are saved.
void YunJiRule(TSkillPage& page, const char* box, const char* prefix) {
  TForm& f = page.Owner().Form();
  // The two names are copied into the handler, while the page is held by reference only and must
  // be kept alive by the caller's other handlers.
  f.At(box).onChange = [&page, box = std::string(box), prefix = std::string(prefix)] {
    page.Mark();
    TForm& form = page.Owner().Form();
    const bool on = form.At(box).value != 0;
    // The boxes are addressed by prefix and level, for example SeYunJiShuLevdecRate0 to
    // SeYunJiShuLevdecRate10. Unchecking the rule enables all of them again.
    for (int lv = 0; lv < kSkillCfgLevels; ++lv) form.SetEnabled(prefix + std::to_string(lv), !on);
  };
}

// Assembled by hand instead of through SkillPlainPage, because one value in the middle of the
// table must not be read from the settings. The page object, save button, load routine, show and
// click are therefore each set up here. The copies of page in the handlers keep p valid for those
// that hold only a reference.
void BuildYunJiPage(TSkillConfigForm& form) {
  TForm& f = form.Form();
  auto page = std::make_shared<TSkillPage>(form, "tsYjs", "btnyjsSave", kYunJiRows);
  SkillPageButton(f, "btnyjsSave", "tsYjs");
  // The value is fixed, so the box only displays it.
  f.At("YJSHighRelevel").enabled = false;
  f.At("Quarn_Skill120_Highlevel").caption.clear();
  f.At("Quarn_Skill120_HighRelevel").caption.clear();
  TSkillPage& p = *page;
  // The first rule blocks the boxes of setting 2, the reduction per level, and the second those of
  // setting 3, the reduction per rebirth.
  YunJiRule(p, "Quarn_Skill120_Highlevel", "SeYunJiShuLevdecRate");
  YunJiRule(p, "Quarn_Skill120_HighRelevel", "speYunJiShuLevdecRateEx");
  // A click (or a restore) puts the flag in force at once; so does the
  // page's show, after which the flag is the stored setting.
  f.At("chkNXLHCheced").onChange = [&p] {
    p.Owner().WriteLive(std::span<const TBinding>(&kYunJiFlag, 1), kYunJiFlag);
    p.Mark();
  };
  auto routine = [&p](bool aDefault) {
    // The load covers the rows from SeYunJiShuRate0 up to YJSHighRelevel, sets the fixed value,
    // then goes on from Quarn_Skill120_Highlevel. Both ranges follow the order of kYunJiRows: a
    // row placed before the first name, or between YJSHighRelevel and Quarn_Skill120_Highlevel,
    // would not be loaded.
    LoadBindings(p.Owner().Form(), p.Range("SeYunJiShuRate0", "YJSHighRelevel"), aDefault);
    p.Owner().Form().SetValue("YJSHighRelevel", kYunJiRelevel);
    LoadBindings(p.Owner().Form(), p.Range("Quarn_Skill120_Highlevel"), aDefault);
  };
  form.SetLoadRoutine("RefYunJishuPower", [page, routine](bool aDefault) { routine(aDefault); });
  f.At("tsYjs").onShow = [page, routine] {
    TSkillConfigForm& owner = page->Owner();
    owner.PageLoad(
        [&] {
          // The box first takes the flag in force, if there are settings at all; the load after it
          // then sets the box from the stored skill setting. Reversing the two would leave the
          // running flag on display.
          if (const TGameConfig* cfg = g_DataConfig.Get()) owner.Form().SetChecked("chkNXLHCheced", cfg->bYJSCheced);
          routine(false);
        },
        page->SaveButton());
    // The box now shows the stored setting: the running game takes it.
    const TGameConfig* cfg = g_DataConfig.Get();
    // Writes only on a difference. With the flag in force at 0 and the stored setting at 1, the
    // load leaves the box checked, 0 differs from 1, and the live write follows. Without loaded
    // settings nothing is written.
    if (cfg && cfg->bYJSCheced != (owner.Form().At("chkNXLHCheced").value != 0))
      owner.WriteLive(std::span<const TBinding>(&kYunJiFlag, 1), kYunJiFlag);
  };
  // The save puts the box's state in force, then writes the group, the
  // page's values and the skill settings file.
  f.At("btnyjsSave").onClick = [page] {
    TSkillConfigForm& owner = page->Owner();
    const bool on = owner.Form().At("chkNXLHCheced").value != 0;
    const TGameConfig* cur = g_DataConfig.Get();
    // The old flag is read before Modify changes it, as the log entry needs both values; without
    // settings it counts as 0.
    const bool was = cur && cur->bYJSCheced;
    const bool ok = g_DataConfig.Modify([on](TGameConfig& c) { c.bYJSCheced = on; });
    // Logged for success and failure alike, so this must stay ahead of the early return.
    owner.LogWrite("chkNXLHCheced", std::string("bYJSCheced ") + (was ? "1" : "0"), on ? "1" : "0",
                   ok ? "in force" : "failed: no settings");
    // Stopping here keeps the stores in step: if the flag could not be changed, neither the group
    // nor the page's values nor the file is written.
    if (!ok) {
      owner.Fail(500, "the settings could not be changed");
      return;
    }
    // Modify has already run, so the group step finds the new flag, and Collect takes the same box
    // as skill 120, setting 4, level 1.
    owner.SaveSteps(page->SaveButton(), page->Collect(),
                    {{TSkillSaveStep::Group, nMagicSkill}, {TSkillSaveStep::Values}, {TSkillSaveStep::File}});
  };
}

// Adds to the plain page a link between one switch and one group, and a save that also covers the
// game setting.
void BuildSkill122Page(TSkillConfigForm& form) {
  auto page = SkillPlainPage(form, "tsSkill122", "btnSkill122Save", "RefSkill122", kSkill122Rows);
  TForm& f = form.Form();
  TSkillPage& p = *page;
  f.At("chkSkill122_9_4").onChange = [&p] {
    TForm& pf = p.Owner().Form();
    // grp601 is the group name given to the row of setting 3, the MP restored when the shield
    // breaks. That amount has no use while the switch keeps MP unchanged, so a checked box
    // disables the group and an unchecked one enables it.
    pf.SetEnabled("grp601", pf.At("chkSkill122_9_4").value == 0);
    p.Mark();
  };
  f.At("btnSkill122Save").onClick = [page] {
    // The values and file steps save the skill settings; the group step is there for the
    // shield-break switch, which is a field of the game settings.
    page->Owner().SaveSteps(page->SaveButton(), page->Collect(),
                            {{TSkillSaveStep::Values}, {TSkillSaveStep::File}, {TSkillSaveStep::Group, nMagicSkill}});
  };
}

}  // namespace

// Each call ties one tab to its table and load routine name. Two pages go through their own
// builders because they also deal with fields of the game settings.
void BuildSkillTaoHolyPages(TSkillConfigForm& form) {
  SkillPlainPage(form, "tsZYS", "btnzysSave", "RefZhiYuShu", kZhiYuRows);
  SkillPlainPage(form, "tsQTZYS", "BtnQtzysSave", "RefQunTiZhiYuShu", kQunTiZhiYuRows);
  SkillPlainPage(form, "tsHss", "btnHshengsSave", "RefHuiShengShuPower", kHuiShengRows);
  BuildYunJiPage(form);
  SkillPlainPage(form, "tsXXDF", "btnXxdfSave", "RefXingXiDaFa", kXingXiRows);
  SkillPlainPage(form, "tsYSS", "btnYsSSave", "RefYangShengShu", kYangShengRows);
  SkillPlainPage(form, "tsSkill37", "btnSkill37Save", "RefSkill37", kSkill37Rows);
  SkillPlainPage(form, "tsSkill38", "btnSkill38Save", "RefSkill38", kSkill38Rows);
  BuildSkill122Page(form);
}

}  // namespace quarn
