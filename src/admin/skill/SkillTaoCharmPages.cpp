// The taoist's demon and charm pages: "炎魔召唤术", "炎魔强解术", "迷魂大法"
// and "移花接玉". All their values are skill settings; the monster names
// are the text parameters of their settings, kept as typed (the store cuts
// them to its limit). Each save writes the skill settings file only.
#include <array>
#include <memory>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillPageKit.h"
#include "admin/skill/SkillTaoistPages.h"

namespace quarn {

namespace {

using namespace skillrows;

// Turns constant tables of rows into settings pages, where a row ties a control to a value by
// skill id, setting id and level. SkillPlainPage builds a page from a tab, a save button, a load
// routine name and a table, and two builders here then replace parts of its behaviour. Values come
// in through the load routine, sit in the form's controls, and leave through Collect and SaveSteps
// when the save button is clicked. Handlers find controls by name, so a control renamed in a table
// must also be renamed in the code that looks it up.
constexpr TSkillRow kYanMoZhaoHuanRows[] = {
    {.control = "edtYMZHMonName", .kind = kEdit, .skill = 140, .sc = 1, .group = "召唤怪物名称"},
    {.control = "seYMZHMonLv", .skill = 140, .sc = 2, .min = 0, .max = 9, .group = "召唤物等级", .unit = "级"},
    {.control = "SpeAattackSpd", .skill = 140, .sc = 3, .min = 0, .max = 10000, .group = "攻击间隔", .unit = "毫秒"},
    {.control = "seYMZHMonCnt", .skill = 140, .sc = 4, .min = 0, .max = 10000, .group = "召唤数量", .unit = "只"},
    {.control = "seYMZHSpeedPer", .skill = 140, .sc = 5, .min = 0, .max = 10000, .group = "移动速度", .unit = "毫秒"},
    {.control = "seYMZHUseAmuletCnt", .skill = 140, .sc = 6, .level = 0, .group = "消耗护身符", .caption = "数量：", .unit = "张"},
};

// Setting 3 holds two unrelated values: level 0 is the damage added per demon level, level 1 the
// seconds the fire wall lasts. Here the level is a slot within the setting, so renumbering a row
// makes the page read and write a different value.
constexpr TSkillRow kYanMoQiangJieRows[] = {
    {.control = "seMTQJAttackPer", .skill = 142, .sc = 1, .min = 0, .max = 10000, .group = "伤害增加", .unit = "‰"},
    {.control = "seMTQJAckRange", .skill = 142, .sc = 2, .min = 0, .max = 10000, .group = "伤害范围", .unit = "格"},
    {.control = "seMYQJDecPer", .skill = 142, .sc = 3, .level = 0, .min = 0, .max = 99, .group = "焰魔等级增加伤害", .caption = "每级增加：", .unit = "‰"},
    {.control = "seMYQJHQSec", .skill = 142, .sc = 3, .level = 1, .min = 0, .max = 120, .group = "强解之后火墙持续", .unit = "秒"},
    {.control = "seMTQJLvRate", .skill = 142, .sc = 4, .min = 0, .max = 10000, .group = "向外每格衰减", .unit = "‰"},
};

// The creature's HP mode is one value (0, 1) of a radio pair.
constexpr TSkillRow kMiHunRows[] = {
    {.control = "seMHSec", .skill = 160, .sc = 1, .group = "持续时间", .unit = "秒"},
    {.control = "seMHSuccPer", .skill = 160, .sc = 2, .group = "成功概率", .unit = "%"},
    {.control = "seMHDamPer", .skill = 160, .sc = 3, .group = "己方攻击转嫁", .unit = "%"},
    {.control = "seMHDamOthPer", .skill = 160, .sc = 4, .group = "友方攻击转嫁", .unit = "%"},
    {.control = "chkMHSuccPer", .kind = kChk, .skill = 160, .sc = 5, .level = 0, .rule = kOne, .group = "成功概率", .caption = "自定义"},
    {.control = "rbMHNotFixHp", .kind = kRadio, .skill = 160, .sc = 5, .level = 1, .group = "召唤物血量",
     .caption = "按 被攻击方血量", .radio = "MHFixHp"},
    {.control = "rbMHFixHp", .kind = kRadio, .skill = 160, .sc = 5, .level = 1, .group = "召唤物血量", .caption = "固定值",
     .radio = "MHFixHp"},
    {.control = "seMHFixHp", .skill = 160, .sc = 5, .level = 2, .group = "召唤物血量", .unit = "HP"},
    {.control = "seMHNeedAmulet", .skill = 160, .sc = 5, .level = 3, .group = "消耗护身符数量", .unit = "张"},
    {.control = "seMHDist", .skill = 160, .sc = 5, .level = 4, .group = "攻击有效距离", .unit = "格"},
    {.control = "edtMHMonName", .kind = kEdit, .skill = 160, .sc = 5, .level = 5, .group = "召唤物名字"},
};

// The group name grpFJPowerUp is given because BuildFlowerTranJadePage hangs its own unit labels
// in that group. The row states no unit, since the unit depends on chkFJPowerUpPer.
constexpr TSkillRow kFlowerTranJadeRows[] = {
    {.control = "seFJAcDec", .skill = 123, .sc = 1, .min = 0, .max = 100, .group = "自身破坏减少", .unit = "%"},
    {.control = "seFJPowerUp", .skill = 123, .sc = 2, .min = 0, .max = 10000, .group = "宠物攻击增加", .groupName = "grpFJPowerUp"},
    {.control = "seFJLast", .skill = 123, .sc = 3, .min = 0, .max = 10000, .group = "持续时间", .unit = "秒"},
    {.control = "chkFJAcDecPer", .kind = kChk, .skill = 123, .sc = 4, .level = 0, .rule = kOne, .caption = "按百分比减少自身破坏",
     .hidden = true},
    {.control = "chkFJPowerUpPer", .kind = kChk, .skill = 123, .sc = 4, .level = 1, .rule = kOne, .caption = "按百分比增加宠物攻击"},
    {.control = "chkFJMultiMode", .kind = kChk, .skill = 123, .sc = 4, .level = 2, .rule = kOne, .caption = "群体模式"},
    {.control = "seFJSoulPoint", .skill = 123, .sc = 4, .level = 3, .min = 1, .max = 10000000, .group = "灵魂增加时间", .caption = "灵魂增加：", .unit = "点"},
    {.control = "seFJDamagePoint", .skill = 123, .sc = 4, .level = 4, .min = 0, .max = 1000000, .group = "灵魂增加时间", .caption = "时间增加：", .unit = "秒"},
    {.control = "seFJSoulRand", .skill = 123, .sc = 4, .level = 5, .min = 1, .max = 10000000, .group = "持续时间随即加减", .caption = "随机加减：", .unit = "%"},
    {.control = "chkSkill123_9_6", .kind = kChk, .skill = 123, .sc = 4, .level = 6, .rule = kOne, .caption = "自定义技能配置"},
};
// The units of the pet's attack increase: by percentage, or in points.
constexpr std::array<const char*, 2> LABEL_TIPS = {"%", "点"};

// Builds the plain page, then puts in its own load, show and save handling for the radio pair. The
// handlers hold copies of page, which keeps the object behind the reference p alive.
void BuildMiHunPage(TSkillConfigForm& form) {
  auto page = SkillPlainPage(form, "tsMHDF", "btnMhdfSave", "RefMiHunDaFa", kMiHunRows);
  TSkillPage& p = *page;
  // A stored mode other than 0 and 1 checks neither button.
  auto routine = [&p](bool aDefault) {
    p.Load(aDefault);
    const TControl& a = p.Owner().Form().At("rbMHNotFixHp");
    const TControl& b = p.Owner().Form().At("rbMHFixHp");
    // The mode is read from the settings themselves, because two buttons can only stand for 0 or
    // 1. A restore tests the default value instead of the stored one.
    const std::int64_t mode = aDefault ? SkillCfgDefValue(160, 5, 1) : SkillCfg(160, 5, 1);
    // With a stored 2, both buttons are cleared if the load left either of them checked. A save
    // from that state then writes 0.
    if ((mode != 0 && mode != 1) && (a.value || b.value)) {
      p.Owner().Form().SetChecked("rbMHNotFixHp", false);
      p.Owner().Form().SetChecked("rbMHFixHp", false);
    }
  };
  form.SetLoadRoutine("RefMiHunDaFa", [page, routine](bool aDefault) { routine(aDefault); });
  form.Form().At("tsMHDF").onShow = [page, routine] {
    page->Owner().PageLoad([&] { routine(false); }, page->SaveButton());
  };
  // With neither button checked the mode is saved as 0.
  form.Form().At("btnMhdfSave").onClick = [page] {
    std::vector<TSkillCfgWrite> batch = page->Collect();
    bool mode = false;
    // The batch is searched for skill 160, setting 5, level 1, so that the 0 is added only when
    // Collect brought no value for that key and the key is not written twice.
    for (const TSkillCfgWrite& w : batch) mode = mode || (w.SkillId == 160 && w.SCId == 5 && w.Level == 1);
    if (!mode) batch.push_back({.SkillId = 160, .SCId = 5, .Level = 1, .Value = 0});
    page->Owner().SaveSteps(page->SaveButton(), batch, {{TSkillSaveStep::Values}, {TSkillSaveStep::File}});
  };
}

// The labels are added before any handler can run, because units looks each one up by name.
// Loading comes before units in the routine, since units reads the box that the load fills.
void BuildFlowerTranJadePage(TSkillConfigForm& form) {
  auto page = SkillPlainPage(form, "tsFlowerTranJade", "btnYhjySave", "RefFlowerTranJade", kFlowerTranJadeRows);
  TForm& f = form.Form();
  for (int lv = 0; lv < kSkillCfgLevels; ++lv)
    f.Add({.name = "lblFJPowerUp" + std::to_string(lv), .kind = TCtlKind::Label, .parent = "grpFJPowerUp",
           .caption = LABEL_TIPS[1]});
  TSkillPage& p = *page;
  auto units = [&p] {
    TForm& pf = p.Owner().Form();
    const char* unit = pf.At("chkFJPowerUpPer").value ? LABEL_TIPS[0] : LABEL_TIPS[1];
    for (int lv = 0; lv < kSkillCfgLevels; ++lv) {
      TControl& l = pf.At("lblFJPowerUp" + std::to_string(lv));
      // Only labels whose text really differs are rewritten and reported as changed.
      if (l.caption == unit) continue;
      l.caption = unit;
      pf.MarkChanged(l.name);
    }
  };
  // This assignment replaces the box's handler, so the new one must mark the page itself as well
  // as switch the units.
  f.At("chkFJPowerUpPer").onChange = [&p, units] {
    units();
    p.Mark();
  };
  auto routine = [&p, units](bool aDefault) {
    p.Load(aDefault);
    units();
  };
  form.SetLoadRoutine("RefFlowerTranJade", [page, routine](bool aDefault) { routine(aDefault); });
  f.At("tsFlowerTranJade").onShow = [page, routine] {
    page->Owner().PageLoad([&] { routine(false); }, page->SaveButton());
  };
}

}  // namespace

// The first two pages need nothing beyond their tables; the other two have builders because their
// controls depend on each other.
void BuildSkillTaoCharmPages(TSkillConfigForm& form) {
  SkillPlainPage(form, "tsYMZHS", "BtnYmzhsSave", "RefYanMoZhaoHuanShu", kYanMoZhaoHuanRows);
  SkillPlainPage(form, "tsYMQJS", "btnYmqjsSave", "RefYanMoQiangJieShu", kYanMoQiangJieRows);
  BuildMiHunPage(form);
  BuildFlowerTranJadePage(form);
}

}  // namespace quarn
