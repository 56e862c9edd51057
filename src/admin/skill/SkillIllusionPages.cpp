// The wizard's illusion pages. Two of them also edit game settings:
// "分身术" shows the four clone settings (copied from the settings at every
// load and restore, assigned by its save) and "圣言术" the monster level
// limit (published on change; its restore sets 60 at once). Both save the
// settings group of the skills before the skill file.
#include "admin/skill/SkillLevelPages.h"

#include "admin/skill/SkillConfigForm.h"
#include "config/ConfigStore.h"

namespace quarn {

namespace {

using GI = TGameConfig;
constexpr TCheckRule kIllusionFlag = TCheckRule::LowByte;
constexpr TCheckRule kIllusionOne = TCheckRule::IsOne;
// What "恢复默认" on "圣言术" puts in force for the monster level limit.
constexpr std::int32_t kTurnUndeadRestoreLevel = 60;
// The unit labels of "增加自然" on "凝血离魂": "lbl209" to "lbl219".
constexpr int kSoulUnitFirst = 209;
constexpr int kSoulUnitLast = 219;

std::vector<TSkillRowDef> SkillIllusionRows20() {
  return {
      SkillRun("seSkill20_1_", 20, 1, 0, 100, "黄名机率", "%"),
      // Setting 2 has hidden controls only; the page neither reads nor writes it.
      SkillRun("seSkill20_3_", 20, 3, 0, 100, "召死机率", "%"),
      SkillRun("seSkill20_4_", 20, 4, 0, 100, "红名机率", "%"),
      SkillRun("seSkill20_5_", 20, 5, 0, 100, "诱惑数量", "只"),
      SkillCheck("chkSkill20", 20, 9, 0, kIllusionFlag, "", "自定义技能配置"),
      SkillSpin("seSkill20_9_1", 20, 9, 1, 1, 65535, "禁止诱惑", "怪物等级 >="),
      SkillSpin("EditMagTammingHPRate", 20, 9, 2, 1, 65535, "禁止诱惑", "怪物血量<:", "%"),
      SkillSpin("EditMagTammingTargetLevel", 20, 9, 3, 1, 65535, "禁止诱惑", "成功率增加:", "%"),
      SkillSpin("EditTammingCount", 20, 9, 4, 1, 65535, "允许召唤大于自身", "等级:"),
      SkillSpin("seYouhuoRoyaltyRate", 20, 9, 5, 1, 65535, "叛变时间设置", "叛变时间:", "分").Hint("怪物叛变所需时长"),
  };
}

std::vector<TSkillRowDef> SkillIllusionRows127() {
  constexpr TSkillFieldWrite kSaved{.live = false, .saved = true};
  return {
      SkillRun("seMContinuous", 127, 1, 0, 1000, "持续时间", "秒"),
      SkillRun("seMHPRate", 127, 2, 1, 10000, "血量(本体的百分比)", "%"),
      SkillRun("seMDamageRate", 127, 3, 0, 10000, "伤害(本体的百分比)", "%"),
      // Setting 4 starts at level 1.
      SkillCheck("chkMCanMove", 127, 4, 1, kIllusionOne, "其他", "分身可移动"),
      SkillSpin("seMSpellCD", 127, 4, 2, 1, 10000, "其他", "技能使用间隔", "毫秒"),
      SkillCheck("chkFSS", 127, 4, 3, kIllusionOne, "", "自定义技能配置"),
      SettingSpin("seFenshenCnt", SettingField<&GI::nFenshenCnt>("nFenshenCnt"), 1, 9999, kSaved, "时间控制",
                  "允许分身数量:"),
      SettingSpin("seFenshenTime", SettingField<&GI::nFenshenTime>("nFenshenTime"), 1, 9999, kSaved, "时间控制",
                  "分身存活时间:", "分"),
      SettingCheck("chkFullMF", SettingField<&GI::boFullMF>("boFullMF"), kSaved, "", "无限魔法")
          .Hint("勾选后，无需吃药，可以使用魔法"),
      SettingCheck("chkShowHZ", SettingField<&GI::boShowHZ>("boShowHZ"), kSaved, "", "显示后缀"),
  };
}

std::vector<TSkillRowDef> SkillIllusionRows112() {
  return {
      // Its units are the labels lbl209 to lbl219 ("%" or "点").
      SkillRun("seNXAddSARate", 112, 1, 1, 10000, "增加自然", ""),
      SkillRun("seNXDecHPRate", 112, 2, 0, 99, "减少HP", "%"),
      SkillRun("seNXSec", 112, 3, 0, 1000, "持续时间", "秒"),
      SkillCheck("chkNXLH", 112, 4, 0, kIllusionOne, "", "自定义技能配置"),
      SkillSpin("seNxLevel1", 112, 4, 1, 0, 100000, "等级增加时间", "等级增加：", "级"),
      SkillSpin("seNxTime1", 112, 4, 2, 0, 100000, "等级增加时间", "时间增加：", "秒"),
      SkillSpin("seNxLevel2", 112, 4, 3, 0, 100000, "幻影增加时间", "幻影增加：", "点"),
      SkillSpin("seNxTime2", 112, 4, 4, 0, 100000, "幻影增加时间", "时间增加：", "秒"),
      SkillSpin("seNxRandom", 112, 4, 5, 0, 100, "持续时间随机加减", "随机加减", "%"),
      SkillCheck("chkConstValueEx1", 112, 4, 6, kIllusionOne, "", "按固定值增减属性"),
  };
}

std::vector<TSkillRowDef> SkillIllusionRows32() {
  const char* g = "幻影增加成功率";
  return {
      SkillRun("SeSYRateLv", 32, 1, 1, 10000, "基础成功率", "%"),
      SkillSpin("SeSYHyAdd", 32, 2, 0, 1, 9999, g, "幻影增加：", "点"),
      SkillSpin("SeHYSuccessRateInc", 32, 2, 1, 1, 9999, g, "成功率增加：", "%"),
      SkillSpin("SeSYMonLevelAdd", 32, 2, 2, 1, 9999, g, " 怪物每 >= 人物", "级"),
      SkillSpin("SeLVSuccessRatedec", 32, 2, 3, 1, 9999, g, "成功率减少：", "%"),
      SkillSpin("SeSYMonLevelDec", 32, 2, 4, 1, 9999, g, "人物每 >= 怪物", "级"),
      SkillSpin("SeLVSuccessRateinc", 32, 2, 5, 1, 9999, g, "成功率增加：", "%"),
      SkillSpin("SeMaxSuccessRate", 32, 2, 6, 1, 65535, "封顶成功率", "成功率最大=", "%"),
      // Loaded after setting 2 and before setting 3.
      SettingSpin("EditMagTurnUndeadLevel", SettingField<&GI::nMagTurnUndeadLevel>("nMagTurnUndeadLevel"), 1, 65535,
                  {.live = true, .saved = true}, "禁止圣言术", "怪物等级>", "级")
          .Hint("指定等级以下的怪物才会被圣言,指定等级以上的怪物圣言无效."),
      SkillCheck("cbSYCunstom", 32, 3, 0, kIllusionOne, "", "自定义技能配置"),
  };
}

std::vector<TSkillRowDef> SkillIllusionRows104() {
  return {
      SkillRun("seSkill104_1_", 104, 1, 1, 10000, "基础成功率", "%"),
      SkillCheck("chkSkill104_9_0", 104, 9, 0, kIllusionFlag, "", "自定义技能配置"),
      SkillSpin("seSkill104_9_1", 104, 9, 1, 0, 9999, "幻影增加成功率", "幻影增加：", "点"),
      SkillSpin("seSkill104_9_2", 104, 9, 2, 0, 9999, "幻影增加成功率", "成功率增加：", "%"),
      SkillSpin("seSkill104_9_3", 104, 9, 3, 0, 9999, "封顶成功率", "成功率最大：", "%"),
  };
}

std::vector<TSkillRowDef> SkillIllusionRows21() {
  return {
      SkillRun("seSkill21_1_", 21, 1, 1, 10000, "成功率", "%"),
      SkillCheck("chkSkill21_9_0", 21, 9, 0, kIllusionFlag, "", "自定义技能配置"),
      SkillSpin("seSkill21_9_1", 21, 9, 1, 0, 9999, "幻影增加成功率", "幻影增加：", "点"),
      SkillSpin("seSkill21_9_2", 21, 9, 2, 0, 100, "幻影增加成功率", "成功率增加：", "%"),
      SkillSpin("seSkill21_9_3", 21, 9, 3, 0, 100, "封顶成功率", "成功率最大：", "%"),
  };
}

// "诱惑之光": the hidden group "诱惑成功率" (setting 2): its spin edits mark
// the page and are never loaded or saved.
void SkillIllusionExtras20(TSkillConfigForm& form, const TSkillLevelPage& page) {
  TForm& f = form.Form();
  TControl& g = f.Add({.name = "grp124", .kind = TCtlKind::Group, .parent = page.def.page, .caption = "诱惑成功率"});
  g.visible = false;
  for (int level = 0; level < kSkillCfgLevels; ++level) {
    TControl c{.name = "seSkill20_2_" + std::to_string(level), .kind = TCtlKind::Spin, .parent = "grp124",
               .caption = std::to_string(level) + "级："};
    c.max = 100;
    c.onChange = [&form, &page] { SkillLevelPageMark(form, page); };
    f.Add(std::move(c));
  }
}

// "凝血离魂": the eleven unit labels of "增加自然" follow the fixed-amount
// box whenever its state changes (load, restore or click).
void SkillIllusionSoulUnits(TForm& f) {
  const bool fixed = f.At("chkConstValueEx1").value != 0;
  for (int n = kSoulUnitFirst; n <= kSoulUnitLast; ++n) {
    TControl* l = f.Find("lbl" + std::to_string(n));
    if (!l || l->kind != TCtlKind::Label) continue;
    const char* unit = fixed ? "点" : "%";
    if (l->caption != unit) {
      l->caption = unit;
      f.MarkChanged(l->name);
    }
  }
}

void SkillIllusionExtras112(TSkillConfigForm& form, const TSkillLevelPage& page) {
  TForm& f = form.Form();
  const std::string group = f.At("seNXAddSARate0").parent;
  for (int n = kSoulUnitFirst; n <= kSoulUnitLast; ++n)
    f.Add({.name = "lbl" + std::to_string(n), .kind = TCtlKind::Label, .parent = group, .caption = "%"});
  SkillIllusionSoulUnits(f);
  f.At("chkConstValueEx1").onChange = [&form, &page] {
    SkillIllusionSoulUnits(form.Form());
    SkillLevelPageMark(form, page);
  };
}

// "圣言术": the restore loads the skill defaults, then puts 60 in the box
// and in force at once; the file gets it with the page's save.
void SkillIllusionExtras32(TSkillConfigForm& form, const TSkillLevelPage& page) {
  form.SetLoadRoutine(page.def.routine, [&form, &page](bool aDefault) {
    if (!aDefault) {
      LoadBindings(form.Form(), page.bindings, false);
      return;
    }
    SkillLevelPageRestore(form, page);
    form.Form().SetValue("EditMagTurnUndeadLevel", kTurnUndeadRestoreLevel);  // its change handler publishes
    const TBinding* b = FindBinding(page.bindings, "EditMagTurnUndeadLevel");
    if (const TGameConfig* c = g_DataConfig.Get(); c && b && b->field.get(*c) != kTurnUndeadRestoreLevel)
      form.WriteLive(page.bindings, *b);
  });
}

}  // namespace

std::vector<TSkillLevelPageDef> SkillIllusionPageDefs() {
  constexpr const char* kSave = "保存(&S)";
  return {
      {"tsSkill20", "btnSkill20Save", kSave, "RefSkill20", SkillIllusionRows20(), SkillIllusionExtras20},
      {"tsMirror", "btnFsSSave", kSave, "RefMirror", SkillIllusionRows127()},
      {"tsNXLH", "btnNxlhSave", kSave, "RefSoulSeparation", SkillIllusionRows112(), SkillIllusionExtras112},
      {"TBSSYS", "btnSySSave", kSave, "RefShengYanShu", SkillIllusionRows32(), SkillIllusionExtras32},
      {"tsSkill104", "btnSkill104Save", kSave, "RefSkill104", SkillIllusionRows104()},
      {"tsSkill21", "btnSkill21Save", kSave, "RefSkill21", SkillIllusionRows21()},
  };
}

}  // namespace quarn
