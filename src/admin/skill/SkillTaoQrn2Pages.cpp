// The taoist's "维2技能" pages: "死亡之眼", "裂神符", "召唤月灵", "噬血术"
// and "无极真气". Every control edits a game setting and writes it at once,
// but the angel's default name and level table, which "召唤月灵"'s save
// writes after the table passed its check. Every save writes the skills'
// settings group; none of the pages has a restore.
#include <memory>

#include "admin/skill/SkillConfigForm.h"
#include "admin/skill/SkillPageKit.h"
#include "admin/skill/SkillTaoistPages.h"
#include "config/ConfigStore.h"
#include "foundation/globals/NumberText.h"

namespace quarn {

namespace {

using namespace skillrows;
using G = TGameConfig;

// The "/100" rows hold hundredths, and by its hint the fire ring multiplies both factors: a power
// of 200 and a fire power of 50 give 2.00 * 0.50 = 1.00. The three radio rows share one radio name
// and one field, so they are choices of a single setting. No row states the number its choice
// stands for; the names end in 0 to 2 in row order, and both should stay that way.
constexpr TSkillRow kDeathEyeRows[] = {
    {.control = "seDeathEyePower", .level = 0, .min = 1, .max = 1000, .group = "攻击倍数", .caption = "倍数：",
     .field = SettingField<&G::nDeathEyePower>("nDeathEyePower"), .liveWrite = true, .unit = "/100", .hint = "攻击力倍数 数字大小 除以100为实际倍数"},
    {.control = "seDeathEyeFirePower", .level = 0, .min = 1, .max = 1000, .group = "火圈攻击倍数", .caption = "倍数：",
     .field = SettingField<&G::nDeathEyeFirePower>("nDeathEyeFirePower"), .liveWrite = true, .unit = "/100", .hint = "数字大小 除以100为实际倍数，火圈实际伤害倍数=攻击倍数*火圈攻击倍数"},
    {.control = "seDeathEyeFireTime", .level = 0, .min = 1, .max = 100, .group = "火圈攻击倍数", .caption = "最大时长：",
     .field = SettingField<&G::nDeathEyeFireTime>("nDeathEyeFireTime"), .liveWrite = true, .unit = "秒"},
    {.control = "chkDeathEyeSlient", .kind = kChk, .level = 0, .group = "使用间隔时间提示", .caption = "不提示",
     .field = SettingField<&G::bDeathEyeSlient>("bDeathEyeSlient"), .liveWrite = true, .hint = "是否禁止提示"},
    {.control = "seDeathEyePoisonTime", .level = 0, .min = 1, .max = 100, .group = "中毒设置", .caption = "最大时长：",
     .field = SettingField<&G::nDeathEyePoisonTime>("nDeathEyePoisonTime"), .liveWrite = true, .unit = "秒", .hint = "死亡之眼的中毒时长"},
    {.control = "seDeathEyePoisonPower", .level = 0, .min = 1, .max = 1000, .group = "中毒设置", .caption = "伤害倍数：",
     .field = SettingField<&G::nDeathEyePoisonPower>("nDeathEyePoisonPower"), .liveWrite = true, .unit = "/100", .hint = "中紫毒后受到的伤害倍数，数字大小除以100为实际倍数"},
    {.control = "rbDeathEyePowder0", .kind = kRadio, .level = 0, .group = "粉末使用设置", .caption = "不需要药粉",
     .radio = "DeathEyePowder", .field = SettingField<&G::nDeathEyePowder>("nDeathEyePowder"), .liveWrite = true},
    {.control = "rbDeathEyePowder1", .kind = kRadio, .level = 0, .group = "粉末使用设置", .caption = "使用佩戴的药粉",
     .radio = "DeathEyePowder", .field = SettingField<&G::nDeathEyePowder>("nDeathEyePowder"), .liveWrite = true},
    {.control = "rbDeathEyePowder2", .kind = kRadio, .level = 0, .group = "粉末使用设置", .caption = "使用背包中的药粉",
     .radio = "DeathEyePowder", .field = SettingField<&G::nDeathEyePowder>("nDeathEyePowder"), .liveWrite = true},
};

// The decay may be 0, so a split can keep its full damage, while the other numbers start at 1. By
// its hint the split limit counts splits and not targets: a limit of 3 means up to 4 targets hit.
constexpr TSkillRow kSplitAmuletRows[] = {
    {.control = "seSplitAmuletPower", .level = 0, .min = 1, .max = 1000, .group = "攻击倍数", .caption = "倍数：",
     .field = SettingField<&G::nSplitAmuletPower>("nSplitAmuletPower"), .liveWrite = true, .unit = "/100", .hint = "攻击力的倍数"},
    {.control = "chkSplitAmuletSlient", .kind = kChk, .level = 0, .group = "使用间隔时间提示", .caption = "不提示",
     .field = SettingField<&G::bSplitAmuletSlient>("bSplitAmuletSlient"), .liveWrite = true, .hint = "是否禁止提示"},
    {.control = "rbSplitAmuletSet0", .kind = kRadio, .level = 0, .group = "符使用设置", .caption = "不需要护身符",
     .radio = "SplitAmuletSet", .field = SettingField<&G::nSplitAmuletSet>("nSplitAmuletSet"), .liveWrite = true},
    {.control = "rbSplitAmuletSet1", .kind = kRadio, .level = 0, .group = "符使用设置", .caption = "使用佩戴的护身符",
     .radio = "SplitAmuletSet", .field = SettingField<&G::nSplitAmuletSet>("nSplitAmuletSet"), .liveWrite = true},
    {.control = "rbSplitAmuletSet2", .kind = kRadio, .level = 0, .group = "符使用设置", .caption = "使用背包护身符",
     .radio = "SplitAmuletSet", .field = SettingField<&G::nSplitAmuletSet>("nSplitAmuletSet"), .liveWrite = true},
    {.control = "seSplitAmuletDecay", .level = 0, .min = 0, .max = 100, .group = "分裂设置", .caption = "威力衰减：",
     .field = SettingField<&G::nSplitAmuletDecay>("nSplitAmuletDecay"), .liveWrite = true, .unit = "%", .hint = "每次分裂后，击中目标伤害减少的比率，数值越小，分裂伤害越大"},
    {.control = "seSplitAmuletReboundCount", .level = 0, .min = 1, .max = 100, .group = "分裂次数", .caption = "最多分裂：",
     .field = SettingField<&G::nSplitAmuletReboundCount>("nSplitAmuletReboundCount"), .liveWrite = true, .unit = "次", .hint = "最大分裂次数，实际击中目标+1，幸运值越大，分裂几率越大，分裂次数越多"},
};

// The control names and some fields spell "Angle", other fields "Angel"; each string given to
// SettingField repeats its member's spelling and has to follow it. The monster name and the level
// table have no row here because these rows write live, while those two wait for the save. By the
// hints a smaller heavy-hit rate means more heavy hits, and a power of 150 is a factor of 1.5.
constexpr TSkillRow kAngelRows[] = {
    {.control = "EditAngleCount", .level = 0, .min = 1, .max = 255, .caption = "召唤数量:",
     .field = SettingField<&G::nAngelCount>("nAngelCount"), .liveWrite = true, .typable = false, .hint = "设置可召唤最大数量."},
    {.control = "CheckBoxAngleTogetherAttack", .kind = kChk, .level = 0, .caption = "与主人攻击同一目标",
     .field = SettingField<&G::boAngleTogetherAttack>("boAngleTogetherAttack"), .liveWrite = true},
    {.control = "chkDisableAngleHint", .kind = kChk, .level = 0, .caption = "禁止使用时提示信息",
     .field = SettingField<&G::boDisableAngleHint>("boDisableAngleHint"), .liveWrite = true},
    {.control = "EditAngleDamageRate", .level = 0, .min = 1, .max = 1000, .group = "重击设置", .caption = "重击机率:",
     .field = SettingField<&G::nAngelDamageRate>("nAngelDamageRate"), .liveWrite = true, .typable = false, .hint = "重击机率，数字越小，机率越高"},
    {.control = "EditAnglePowermultiple", .level = 0, .min = 1, .max = 1000, .group = "重击设置", .caption = "威力倍数:",
     .field = SettingField<&G::nAngelPowermultiple>("nAngelPowermultiple"), .liveWrite = true, .typable = false, .unit = "/100", .hint = "攻击力倍数，数字大小除以100为实际倍数"},
    {.control = "seAngleUseTime", .level = 0, .min = 1, .max = 255, .group = "召唤间隔时间", .caption = "时间:", .hidden = true,
     .field = SettingField<&G::nAngleUseTime>("nAngleUseTime"), .liveWrite = true, .typable = false, .unit = "秒"},
    {.control = "CheckBoxAngleReaptCallBack", .kind = kChk, .level = 0, .caption = "重复召唤回到人物身边",
     .field = SettingField<&G::boAngleReaptCallBack>("boAngleReaptCallBack"), .liveWrite = true},
};

constexpr TSkillRow kStrikeBloodRows[] = {
    {.control = "seMagSuckHpRate", .level = 0, .min = 1, .max = 100, .group = "吸血百分比", .caption = "吸血比例：",
     .field = SettingField<&G::nMagSuckHpRate>("nMagSuckHpRate"), .liveWrite = true, .unit = "%"},
};

// By the captions these are two pairs, a base and the amount added per level: seconds for the
// time, percent for the power. The fields start at 1, so neither a base nor an increment of 0 can
// be entered.
constexpr TSkillRow kInfiniteQiRows[] = {
    {.control = "SpinEditWjTime", .level = 0, .min = 1, .max = 100, .group = "有效时间控制", .caption = "有效时间基数：",
     .field = SettingField<&G::wMagWjBaseTime>("wMagWjBaseTime"), .liveWrite = true, .unit = "秒"},
    {.control = "SpinEditWjAddTime", .level = 0, .min = 1, .max = 100, .group = "有效时间控制", .caption = "每级递增：",
     .field = SettingField<&G::wMagWjAddTime>("wMagWjAddTime"), .liveWrite = true, .unit = "秒"},
    {.control = "SpinEditWjPowerRate", .level = 0, .min = 1, .max = 100, .group = "威力控制", .caption = "威力倍数：",
     .field = SettingField<&G::wMagWjPowerRate>("wMagWjPowerRate"), .liveWrite = true, .unit = "%"},
    {.control = "seWjAddPower", .level = 0, .min = 1, .max = 100, .group = "威力控制", .caption = "每级递增：",
     .field = SettingField<&G::wMagWjAddPower>("wMagWjAddPower"), .liveWrite = true, .unit = "%"},
};

// A page of game settings only: loaded from the settings in force, saved
// by writing the skills' settings group.
std::shared_ptr<TSkillPage> SettingsPage(TSkillConfigForm& form, const char* page, const char* button,
                                         std::span<const TSkillRow> rows) {
  // The page is shared because the handlers set below run long after this call. Each captures the
  // pointer by value and so keeps the page alive; a caller may drop the returned pointer. The rows
  // come in as a span, which owns nothing, so they have to be arrays of static storage like the
  // tables above.
  auto p = std::make_shared<TSkillPage>(form, page, button, rows);
  TForm& f = form.Form();
  SkillPageButton(f, button, page);
  // The binds are asked for at each showing, so the page is filled again whenever it comes up and
  // not just once when it is built.
  f.At(page).onShow = [p] { p->Owner().PageLoad(p->Binds(), p->SaveButton()); };
  // The rows have already changed the settings in force while they were edited, so the save has no
  // values to collect and consists of the single group step.
  f.At(button).onClick = [p] { p->Owner().SaveSteps(p->SaveButton(), {}, {{TSkillSaveStep::Group, nMagicSkill}}); };
  return p;
}

// Starts from the ordinary settings page and then assigns new show and save handlers over the ones
// SettingsPage set. The order matters: run afterwards, SettingsPage would put its plain handlers
// back, and the name and the table would be neither loaded, checked nor stored.
void BuildAngelPage(TSkillConfigForm& form) {
  auto page = SettingsPage(form, "tsMakeAngel", "btnSaveZhyl", kAngelRows);
  TForm& f = form.Form();
  // The two change handlers below hold a bare reference to the page. It stays valid because the
  // show and save handlers own the page through the shared pointer, so at least one of them has to
  // remain for as long as the changes can fire.
  TSkillPage& p = *page;
  // The default name is written by the save only.
  SkillNameEdit(form, "EditAngleName", "tsMakeAngel", "怪物名称:", 0, [&p](const std::string&) { p.Mark(); });
  f.At("EditAngleName").hint = "设置默认召唤的怪物名称.";
  f.At("GridAngle").onChange = [&p] { p.Mark(); };
  // The name and the table are no rows of the page, so page->Load does not cover them; they are
  // filled beside it within the same PageLoad call.
  f.At("tsMakeAngel").onShow = [page] {
    TSkillConfigForm& owner = page->Owner();
    owner.PageLoad(
        [&] {
          // Name and table are read through the one pointer fetched here. Without settings the
          // filling ends at once and the controls keep what they show.
          const TGameConfig* cfg = g_DataConfig.Get();
          if (!cfg) return;
          owner.Form().SetText("EditAngleName", cfg->sAngel);
          page->Load(false);
          FillSummonGrid(owner.Form(), "GridAngle", cfg->AngleArray);
        },
        page->SaveButton());
  };
  // The save checks the table whole first: on a failure nothing is
  // applied, the default name included; otherwise the name and the table
  // are published in one change, then the group is written.
  f.At("btnSaveZhyl").onClick = [page] {
    TSkillConfigForm& owner = page->Owner();
    TForm& form = owner.Form();
    // The check also returns the rows it read, and those are what gets stored below. The grid is
    // not read a second time, so the stored table is the one that was checked.
    const TSummonGridCheck check = CheckSummonGrid(form.At("GridAngle"), WorldMonRace());
    // A refusal holds back the name, the table and the group write. It does not undo edits of the
    // live rows, which took effect when they were made.
    if (!check.ok) {
      ShowSummonGridError(form, "GridAngle", check);
      owner.LogWrite("GridAngle", "", check.error, "refused; nothing stored");
      return;
    }
    // Trimming comes before the cut, so the cut works on the bare name. Both are done ahead of
    // Modify, whose callback then has nothing left to prepare.
    const std::string name = CutMonName(TrimCtl(form.At("EditAngleName").text));
    const TGameConfig* cur = g_DataConfig.Get();
    // The old name is copied out before Modify because the log line below reports it after the
    // change.
    const std::string old = cur ? cur->sAngel : std::string();
    const bool ok = g_DataConfig.Modify([&](TGameConfig& c) {
      c.sAngel = name;
      StoreSummonTable(c.AngleArray, check.rows);
    });
    // Both log lines are written on success and on failure alike, so a failed change leaves a
    // trace as well.
    owner.LogWrite("EditAngleName", "sAngel " + old, name, ok ? "in force" : "failed: no settings");
    owner.LogWrite("GridAngle", "AngleArray", "table checked", ok ? "in force" : "failed: no settings");
    // Leaving here skips the group write: after a failed change the stored group is not rewritten
    // without the new name and table.
    if (!ok) {
      owner.Fail(500, "the settings could not be changed");
      return;
    }
    // The same step as in SettingsPage, repeated because this handler has replaced the one that
    // did it.
    owner.SaveSteps(page->SaveButton(), {}, {{TSkillSaveStep::Group, nMagicSkill}});
  };
}

}  // namespace

// The pointers SettingsPage returns are dropped on purpose; the handlers on the form's controls
// own the pages from here on. The handlers reach the form through its page, so the form has to
// outlive them.
void BuildSkillTaoQrn2Pages(TSkillConfigForm& form) {
  SettingsPage(form, "tsDeathEye", "btnSWzySave", kDeathEyeRows);
  SettingsPage(form, "tsSplitAmulet", "btnlsvSave", kSplitAmuletRows);
  BuildAngelPage(form);
  SettingsPage(form, "tsStrikeBlood", "btnSxsSave", kStrikeBloodRows);
  SettingsPage(form, "tsInfiniteQi", "btnWjZqSave", kInfiniteQiRows);
}

}  // namespace quarn
