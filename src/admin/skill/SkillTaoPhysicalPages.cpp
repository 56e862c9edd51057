// The taoist's physical pages: "精神力战法", "空拳刀法" and "横扫千军".
// Their check boxes read a stored flag by its low byte; the hidden box of
// "空拳刀法" is loaded and saved like the others.
#include "admin/skill/SkillLevelPages.h"

namespace quarn {

namespace {

// The check rows of the three pages share this one rule, so changing it changes how a stored flag
// of skills 4, 36 and 125 is read.
constexpr TCheckRule kPhysFlag = TCheckRule::LowByte;

// Control names repeat the numbers passed after them: "chkSkill4_9_0" goes with skill 4, setting
// 9, slot 0. Change a name and its numbers together.
std::vector<TSkillRowDef> SkillPhysRows4() {
  return {
      SkillRun("seSkill4_1_", 4, 1, 0, 30000, "增加准确", ""),
      SkillCheck("chkSkill4_9_0", 4, 9, 0, kPhysFlag, "", "自定义技能配置"),
  };
}

// Slots are numbered per skill. Slot 3 of setting 9 is "不判断转生" here but the hint switch in skill
// 125, so rows cannot be copied between the two.
std::vector<TSkillRowDef> SkillPhysRows36() {
  return {
      SkillRun("seSkill36_1_", 36, 1, 0, 30000, "基础成功率", "%"),
      SkillRun("seSkill36_2_", 36, 2, 0, 30000, "大1级减成功率", "%"),
      SkillRun("seSkill36_3_", 36, 3, 0, 0, "推出格数", "格"),
      SkillRun("seSkill36_4_", 36, 4, 0, 0, "减少HP", "点"),
      SkillCheck("chkSkill36_9_0", 36, 9, 0, kPhysFlag, "", "自定义技能配置"),
      SkillCheck("chkSkill36_9_1", 36, 9, 1, kPhysFlag, "其他", "相同等级/转生禁止推动"),
      SkillCheck("chkSkill36_9_2", 36, 9, 2, kPhysFlag, "其他", "禁止使用时提示信息").Hidden(),
      SkillCheck("chkSkill36_9_3", 36, 9, 3, kPhysFlag, "其他", "不判断转生"),
  };
}

// Slot 4 of setting 9 holds a number among the check boxes of slots 0 to 3, hence the spin row.
std::vector<TSkillRowDef> SkillPhysRows125() {
  return {
      SkillRun("seSkill125_1_", 125, 1, 0, 30000, "基础成功率", "%"),
      SkillRun("seSkill125_2_", 125, 2, 0, 30000, "大1级减成功率", "%"),
      SkillRun("seSkill125_3_", 125, 3, 0, 0, "被推开距离", "格"),
      SkillRun("seSkill125_4_", 125, 4, 0, 0, "锁定对象伤害", "点"),
      SkillCheck("chkSkill125_9_0", 125, 9, 0, kPhysFlag, "", "自定义技能配置"),
      SkillCheck("chkSkill125_9_1", 125, 9, 1, kPhysFlag, "其他", "同等级禁止推动"),
      SkillCheck("chkSkill125_9_2", 125, 9, 2, kPhysFlag, "其他", "同转生禁止推动"),
      SkillCheck("chkSkill125_9_3", 125, 9, 3, kPhysFlag, "其他", "禁止使用时提示信息"),
      SkillSpin("seSkill125_9_4", 125, 9, 4, 0, 0, "非锁定对象伤害", "伤害增幅：", "%"),
  };
}

}  // namespace

// The strings are positional: swapping two of them still compiles but gives the page the wrong
// sheet, button or routine name.
std::vector<TSkillLevelPageDef> SkillTaoPhysicalPageDefs() {
  constexpr const char* kSave = "保存(&S)";
  return {
      {"tsSkill4", "btnSkill4Save", kSave, "RefSkill4", SkillPhysRows4()},
      {"tsSkill36", "btnSkill36Save", kSave, "RefSkill36", SkillPhysRows36()},
      {"tsSkill125", "btnSkill125Save", kSave, "RefSkill125", SkillPhysRows125()},
  };
}

}  // namespace quarn
