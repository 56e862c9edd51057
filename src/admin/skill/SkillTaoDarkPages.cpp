// The taoist's dark pages: "灵魂火符", "施毒术", "隐身术", "施毒大法",
// "强魔震法" and "妙影无踪". Each edits one spell's skill settings; "施毒术"
// also holds the green poison's interval and "妙影无踪" the no-passing
// switch of the game settings, both written at once.
#include <memory>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillPageKit.h"
#include "admin/skill/SkillTaoistPages.h"

namespace quarn {

namespace {

using namespace skillrows;
using G = TGameConfig;

// Builds six pages from row tables, four of them plain and two with handlers for a game setting
// that lies outside the skill settings. Ordinary values wait in the controls until the save button
// collects them, while the two game settings go through WriteLive as soon as their control
// changes. The save of those two pages therefore has an extra Group step beside the Values and
// File steps. A live write alone does not replace the save: the handler also marks the page, and
// the group is written only on the click.
constexpr TSkillRow kSkill13Rows[] = {
    {.control = "seSkill13_1_", .skill = 13, .sc = 1, .min = 0, .max = 100000, .step = 10, .group = "伤害增加", .unit = "%"},
    {.control = "chkSkill13_9_0", .kind = kChk, .skill = 13, .sc = 9, .level = 0, .rule = kLow, .caption = "自定义技能配置"},
    {.control = "seSkill13_9_1", .skill = 13, .sc = 9, .level = 1, .group = "其他", .caption = "使用暗黑符对生系怪 伤害增幅：", .unit = "%"},
    {.control = "seSkill13_9_2", .skill = 13, .sc = 9, .level = 2, .group = "其他", .caption = "使用暗黑符对死系怪 伤害增幅：", .unit = "%"},
    {.control = "seSkill13_9_3", .skill = 13, .sc = 9, .level = 3, .min = 1, .max = 1000000, .group = "攻击力倍数",
     .caption = "倍数：", .hidden = true, .unit = "/100", .hint = "攻击力倍数，数字大小，除以100为实际倍数"},
};

// The interval of the green poison stands for two keys: skill 6, setting
// 5, level 9 (load and save) and the game setting (written at once).
constexpr TSkillRow kShiDuRows[] = {
    {.control = "seSDSSec", .skill = 6, .sc = 1, .group = "持续时间上限", .unit = "秒"},
    {.control = "seSDGreenPosion", .skill = 6, .sc = 2, .group = "绿毒减HP", .unit = "点"},
    {.control = "seSDRedPosion", .skill = 6, .sc = 3, .group = "红毒增伤", .unit = "‰"},
    {.control = "chkSDGreenPosionPer", .kind = kChk, .skill = 6, .sc = 4, .level = 1, .rule = kOne, .group = "绿毒减HP",
     .caption = "自定义", .hidden = true},
    {.control = "seSDSDecPoint", .skill = 6, .sc = 5, .level = 0, .min = 1, .max = 100, .group = "毒药降点倍率",
     .caption = "点数控制:", .hidden = true, .hint = "中毒后指定时间内降点数,实际点数跟技能等级及本身道术高低有关,此参数只是调其中算法参数,此数字越小,点数越大."},
    {.control = "seSDAddPoint", .skill = 6, .sc = 5, .level = 1, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSDAddTime", .skill = 6, .sc = 5, .level = 2, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "时间增加：", .unit = "秒"},
    {.control = "seSDGreenAddSoulPoint", .skill = 6, .sc = 5, .level = 3, .min = 0, .max = 1000, .group = "灵魂增加减HP", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSDGreenAddSoulHP", .skill = 6, .sc = 5, .level = 4, .min = 0, .max = 1000, .group = "灵魂增加减HP", .caption = "减HP增加：", .unit = "点"},
    {.control = "seSDGreenAddSoulHPMax", .skill = 6, .sc = 5, .level = 5, .min = 0, .max = 9999999, .group = "绿毒伤害上限", .caption = "减HP最大：", .unit = "点"},
    {.control = "seSDRedAddSoulPoint", .skill = 6, .sc = 5, .level = 6, .min = 0, .max = 1000, .group = "灵魂增加红毒伤害", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSDRedAddSoulRate", .skill = 6, .sc = 5, .level = 7, .min = 0, .max = 1000, .group = "灵魂增加红毒伤害", .caption = "伤害增加：", .unit = "‰"},
    {.control = "seSDRandom", .skill = 6, .sc = 5, .level = 8, .min = 1, .max = 100, .group = "中毒时间随机加减", .caption = "随机加减:", .unit = "%"},
    {.control = "seEditPosionDecHealthTime", .skill = 6, .sc = 5, .level = 9, .min = 1, .max = 9999999, .step = 100,
     .group = "时间控制", .caption = "绿毒减HP间隔时间(毫秒)", .hint = "人物中绿毒后,减少生命点时间间隔"},
    {.control = "seEditPosionDamagarmor", .skill = 6, .sc = 5, .level = 10, .min = 1, .max = 20000, .hidden = true, .hint = "人物中红毒减防御及物品持久比率,此数值除以10为真实数值"},
};
// Second binding for a control that kShiDuRows already ties to skill 6, setting 5, level 9. This
// one targets the game setting and is used only for the live write. Both state the range 1 to
// 9999999; change the two together, or the box and the live write will disagree on what is
// allowed.
constexpr TBinding kPoisonInterval{.control = "seEditPosionDecHealthTime", .kind = TCtlKind::Spin,
                                   .target = TBindTarget::Setting,
                                   .field = SettingField<&G::dwPosionDecHealthTime>("dwPosionDecHealthTime"),
                                   .min = 1, .max = 9999999, .liveWrite = true};

// Setting 1 has no level in its row and so gets one box per level, while setting 9 is split into
// slots: level 0 is the switch for custom configuration and levels 1 to 3 are separate numbers.
// Levels 1 and 2 form a pair by their group, soul points on one side and seconds on the other.
constexpr TSkillRow kSkill18Rows[] = {
    {.control = "seSkill18_1_", .skill = 18, .sc = 1, .group = "持续时间", .unit = "秒"},
    {.control = "chkSkill18_9_0", .kind = kChk, .skill = 18, .sc = 9, .level = 0, .rule = kLow, .caption = "自定义技能配置"},
    {.control = "seSkill18_9_1", .skill = 18, .sc = 9, .level = 1, .min = 1, .max = 10000000, .group = "灵魂增加时间", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSkill18_9_2", .skill = 18, .sc = 9, .level = 2, .min = 0, .max = 1000000, .group = "灵魂增加时间", .caption = "时间增加：", .unit = "秒"},
    {.control = "seSkill18_9_3", .skill = 18, .sc = 9, .level = 3, .min = 0, .max = 100, .group = "持续时间随机加减", .caption = "随机加减：", .unit = "%", .hint = "隐身的时间基数"},
};

// Setting 5 is used at levels 0 to 3 and 5 to 10; no row here edits level 4, so do not close the
// gap by renumbering, which would move stored values to other meanings. The interval at level 0
// has the same caption as the one in kShiDuRows, but it is a skill setting only and has no live
// write. Its name ends in 1 to stay distinct from that control on the shared form.
constexpr TSkillRow kShiDuDaFaRows[] = {
    {.control = "seSDRange", .skill = 135, .sc = 1, .group = "施法范围", .unit = "格"},
    {.control = "seSDSec", .skill = 135, .sc = 2, .group = "中毒时间", .unit = "秒"},
    {.control = "seGreenPosion", .skill = 135, .sc = 3, .group = "绿毒减HP", .unit = "点"},
    {.control = "seRedPosion", .skill = 135, .sc = 4, .group = "红毒伤害增加", .unit = "‰"},
    {.control = "seEditPosionDecHealthTime1", .skill = 135, .sc = 5, .level = 0, .min = 1, .max = 9999999, .step = 100,
     .group = "时间控制", .caption = "绿毒减HP间隔时间(毫秒)", .hint = "人物中绿毒后,减少生命点时间间隔"},
    {.control = "seSDDFAddPoint", .skill = 135, .sc = 5, .level = 1, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSDDFAddTime", .skill = 135, .sc = 5, .level = 2, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "时间增加：", .unit = "秒"},
    {.control = "seUsePosionPoint", .skill = 135, .sc = 5, .level = 3, .caption = "扣药粉点数：", .unit = "点"},
    {.control = "seSDAddPoint2", .skill = 135, .sc = 5, .level = 5, .min = 0, .max = 1000, .group = "灵魂增加减HP", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSDDFAddTime2", .skill = 135, .sc = 5, .level = 6, .min = 0, .max = 1000, .group = "灵魂增加减HP", .caption = "减HP增加：", .unit = "点"},
    {.control = "seSDDFGreenAddSoulHPMax", .skill = 135, .sc = 5, .level = 7, .min = 0, .max = 9999999, .group = "绿毒伤害上限", .caption = "减HP最大：", .unit = "点"},
    {.control = "seSDDFRedAddSoulPoint", .skill = 135, .sc = 5, .level = 8, .min = 0, .max = 1000, .group = "灵魂增加红毒伤害", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seSDDFRedAddSoulRate", .skill = 135, .sc = 5, .level = 9, .min = 0, .max = 1000, .group = "灵魂增加红毒伤害", .caption = "伤害增加：", .unit = "‰"},
    {.control = "seSDDFRedAddSoulPoint2", .skill = 135, .sc = 5, .level = 10, .min = 1, .max = 100, .group = "中毒时间随机加减", .caption = "随机加减:", .unit = "%"},
    {.control = "Cbshiducoumst", .kind = kChk, .skill = 135, .sc = 6, .level = 0, .rule = kOne, .caption = "技能自定义配置"},
};

// Setting 5 fills all eleven levels, 0 to 10, which leaves no slot for the two switches; they sit
// in setting 6. The paired values lie five levels apart: level 0 is the soul points and level 5
// the seconds they add, level 1 goes with 6, 2 with 7, 3 with 8 and 4 with 9. Level 10 stands
// alone as the random spread. The shared group text shows which two belong together, so keep it
// equal on both rows.
constexpr TSkillRow kQZMoFaRows[] = {
    {.control = "seQZSec", .skill = 89, .sc = 1, .group = "持续时间", .unit = "秒"},
    {.control = "seMoFaPosion", .skill = 89, .sc = 2, .group = "自然增加", .unit = "点"},
    {.control = "seYuanSuPosion", .skill = 89, .sc = 3, .group = "攻击元素增加", .unit = "点"},
    {.control = "SeQZRange", .skill = 89, .sc = 4, .group = "施法范围", .unit = "格"},
    {.control = "seMoFaPosionAdd", .skill = 89, .sc = 5, .level = 0, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seMoFaPosionAdd2", .skill = 89, .sc = 5, .level = 1, .min = 0, .max = 1000, .group = "灵魂增加属性", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seMoFaPosionAdd3", .skill = 89, .sc = 5, .level = 2, .min = 0, .max = 1000, .group = "等级增加属性", .caption = "等级增加：", .unit = "级"},
    {.control = "seMoFaPosionAdd4", .skill = 89, .sc = 5, .level = 3, .min = 1, .max = 100, .group = "灵魂增加攻击元素", .caption = "灵魂增加:", .unit = "点"},
    {.control = "seMoFaPosionAdd5", .skill = 89, .sc = 5, .level = 4, .min = 1, .max = 100, .group = "等级增加攻击元素", .caption = "等级增加:", .unit = "级"},
    {.control = "seQZSecAdd", .skill = 89, .sc = 5, .level = 5, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "时间增加：", .unit = "秒"},
    {.control = "seQZMoFaAdd", .skill = 89, .sc = 5, .level = 6, .min = 0, .max = 1000, .group = "灵魂增加属性", .caption = "自然增加：", .unit = "点"},
    {.control = "seQZMoFaAdd2", .skill = 89, .sc = 5, .level = 7, .min = 0, .max = 1000, .group = "等级增加属性", .caption = "自然增加：", .unit = "点"},
    {.control = "seQZYuSuAdd", .skill = 89, .sc = 5, .level = 8, .min = 0, .max = 1000, .group = "灵魂增加攻击元素", .caption = "元素增加：", .unit = "点"},
    {.control = "seQZYuSuAdd2", .skill = 89, .sc = 5, .level = 9, .min = 0, .max = 1000, .group = "等级增加攻击元素", .caption = "元素增加：", .unit = "点"},
    {.control = "seQZRandom", .skill = 89, .sc = 5, .level = 10, .min = 0, .max = 90, .group = "持续时间随机加减", .caption = "随机加减：", .unit = "%"},
    {.control = "chkdaoshuAdd", .kind = kChk, .skill = 89, .sc = 6, .level = 0, .rule = kOne, .caption = "支持增加灵魂"},
    {.control = "cbconfig", .kind = kChk, .skill = 89, .sc = 6, .level = 1, .rule = kOne, .caption = "自定义技能配置"},
};

// Setting 2 mixes numbers at levels 0 to 3 with a switch at level 4, and setting 3 holds switches
// only. The no-passing box has no row here because it is a game setting, so Collect on this page
// does not cover it; BuildNbCloakPage connects it.
constexpr TSkillRow kNbCloakRows[] = {
    {.control = "SpeNbCloakTime", .skill = 121, .sc = 1, .group = "持续时间", .unit = "秒"},
    {.control = "SpeNbCloakperLH", .skill = 121, .sc = 2, .level = 0, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "灵魂增加：", .unit = "点"},
    {.control = "SpeNbCloakperLHAdd", .skill = 121, .sc = 2, .level = 1, .min = 0, .max = 1000, .group = "灵魂增加时间", .caption = "时间增加：", .unit = "秒"},
    {.control = "SpeNbCloakRadom", .skill = 121, .sc = 2, .level = 2, .min = 1, .max = 100, .group = "时间随机加减", .caption = "随机加减:", .unit = "%"},
    {.control = "SpeNbCloakDamageDec", .skill = 121, .sc = 2, .level = 3, .min = 1, .max = 100, .group = "妙影无踪生效时", .caption = "正常伤害:", .unit = "%"},
    {.control = "CkbNbCloakContiueEable", .kind = kChk, .skill = 121, .sc = 2, .level = 4, .rule = kOne, .group = "连续释放", .caption = "允许连续施放"},
    {.control = "CkbNbCloakCunstomEable", .kind = kChk, .skill = 121, .sc = 3, .level = 0, .rule = kOne, .caption = "自定义技能配置"},
    {.control = "chkNpcClickRunTurn", .kind = kChk, .skill = 121, .sc = 3, .level = 1, .rule = kOne, .caption = "点击NPC现形"},
    {.control = "chkhalfState", .kind = kChk, .skill = 121, .sc = 3, .level = 2, .rule = kOne, .caption = "取消半隐状态"},
    {.control = "chkFlyShow", .kind = kChk, .skill = 121, .sc = 3, .level = 3, .rule = kOne, .caption = "随机传送现形"},
};

// Starts from the plain page and replaces two handlers: the interval box's change and the save
// click. The interval ends up in two places, as a game setting and, through its table row, as a
// skill setting.
void BuildShiDuPage(TSkillConfigForm& form) {
  auto page = SkillPlainPage(form, "tsSDS", "btnSdsSave", "RefShiDuShu", kShiDuRows);
  TForm& f = form.Form();
  TSkillPage& p = *page;
  // A change (a restore too) puts the interval in force at once; the box
  // never holds less than 1, so 0 is never published.
  f.At("seEditPosionDecHealthTime").onChange = [&p] {
    // WriteLive takes a list of bindings and the one to write, so the single binding is passed as
    // a list of one. The span stays valid because kPoisonInterval lives as long as the program.
    p.Owner().WriteLive(std::span<const TBinding>(&kPoisonInterval, 1), kPoisonInterval);
    p.Mark();
  };
  // The interval already went into force when the box changed, so the group step can write it.
  // Without that step the click would save only the copy held in the skill settings.
  f.At("btnSdsSave").onClick = [page] {
    page->Owner().SaveSteps(page->SaveButton(), page->Collect(),
                            {{TSkillSaveStep::Group, nGameOption_2}, {TSkillSaveStep::Values}, {TSkillSaveStep::File}});
  };
}

// The box is not created by this page's table, so it must already be on the form when this runs.
// Everything else on the page comes from kNbCloakRows.
void BuildNbCloakPage(TSkillConfigForm& form) {
  auto page = SkillPlainPage(form, "tsMiaoying", "btnMywzSave", "RefNbCloak", kNbCloakRows);
  TForm& f = form.Form();
  // The no-passing box is loaded by the general page only; its click puts
  // the switch in force and marks this page.
  TControl& box = f.At("Quarn_Skill121_NoThrough");
  box.caption = "妙影不允许穿过";
  const std::span<const TBinding> general = TSkillConfigForm::GeneralPageBindings();
  // The change handler dereferences nt, so the general page's bindings must contain an entry with
  // exactly this name. The handler keeps only the span and the pointer, which means the list
  // behind them has to outlive the form's handlers.
  const TBinding* nt = FindBinding(general, "Quarn_Skill121_NoThrough");
  TSkillPage& p = *page;
  box.onChange = [&p, general, nt] {
    p.Owner().WriteLive(general, *nt);
    p.Mark();
  };
  // Three steps are needed because the page feeds two stores: the table's values go to the skill
  // settings and their file, and the no-passing switch goes with the nMagicSkill group.
  f.At("btnMywzSave").onClick = [page] {
    page->Owner().SaveSteps(page->SaveButton(), page->Collect(),
                            {{TSkillSaveStep::Values}, {TSkillSaveStep::File}, {TSkillSaveStep::Group, nMagicSkill}});
  };
}

}  // namespace

// Four tabs are complete after SkillPlainPage; the other two use builders for their game settings.
void BuildSkillTaoDarkPages(TSkillConfigForm& form) {
  SkillPlainPage(form, "tsSkill13", "btnSkill13Save", "RefSkill13", kSkill13Rows);
  BuildShiDuPage(form);
  SkillPlainPage(form, "tsSkill18", "btnSkill18Save", "RefSkill18", kSkill18Rows);
  // The restore button of "施毒大法" is hidden: that page has no restore.
  SkillPlainPage(form, "tsSDDF", "btnSDdfSave", "RefShiDuDaFa", kShiDuDaFaRows);
  // Hidden only after the page is built, and found by the name derived from the tab, so a renamed
  // tab must be changed in both calls.
  form.Form().SetVisible(SkillRestoreButton("tsSDDF"), false);
  SkillPlainPage(form, "tabQZSkill", "btnQzmfSave", "RefShQZMOFa", kQZMoFaRows);
  BuildNbCloakPage(form);
}

}  // namespace quarn
