// The taoist's ward and strength pages: "困魔咒", "神圣战甲术", "猛虎强势",
// "灭魂火符" and "幽灵盾". Setting 9 is loaded and saved in slot order:
// the switch, the step pairs, then the random variation.
#include "admin/skill/SkillLevelPages.h"

namespace quarn {

namespace {

constexpr TCheckRule kWardFlag = TCheckRule::LowByte;
// Bounds the step amounts and also the variation in slot 7 of SkillWardSlots, so a new value moves
// both limits.
constexpr std::int32_t kWardStepMax = 10000000;
// Bounds what one step adds, in seconds or points.
constexpr std::int32_t kWardBonusMax = 1000000;

// Slots 0 to 7 of "神圣战甲术", "猛虎强势" and "幽灵盾": the switch, the time
// pair, the soul and level pairs of the page's attribute, the variation.
void SkillWardSlots(std::vector<TSkillRowDef>& rows, std::uint16_t s, const char* soulGroup, const char* levelGroup,
                    const char* bonusCaption, std::int32_t randomMin) {
  // For skill 15 this gives "Skill15_9_", and so the names "chkSkill15_9_0" to "seSkill15_9_7".
  // The rows are appended, which leaves those the caller put in first ahead of them.
  const std::string k = "Skill" + std::to_string(s) + "_9_";
  rows.push_back(SkillCheck("chk" + k + "0", s, 9, 0, kWardFlag, "", "自定义技能配置"));
  // Slots 1, 3 and 5 are the steps and 2, 4 and 6 the gain per step: by the captions, 10 in slot 1
  // and 2 in slot 2 mean 2 seconds more per 10 soul points. A step starts at 1, so it cannot be
  // entered as 0; a gain may be 0.
  rows.push_back(SkillSpin("se" + k + "1", s, 9, 1, 1, kWardStepMax, "灵魂增加时间", "灵魂增加：", "点"));
  rows.push_back(SkillSpin("se" + k + "2", s, 9, 2, 0, kWardBonusMax, "灵魂增加时间", "时间增加：", "秒"));
  rows.push_back(SkillSpin("se" + k + "3", s, 9, 3, 1, kWardStepMax, soulGroup, "灵魂增加：", "点"));
  rows.push_back(SkillSpin("se" + k + "4", s, 9, 4, 0, kWardBonusMax, soulGroup, bonusCaption, "点"));
  rows.push_back(SkillSpin("se" + k + "5", s, 9, 5, 1, kWardStepMax, levelGroup, "等级增加：", "级"));
  rows.push_back(SkillSpin("se" + k + "6", s, 9, 6, 0, kWardBonusMax, levelGroup, bonusCaption, "点"));
  // The lower limit is the caller's: 0 for skills 15 and 14, 1 for skill 94.
  rows.push_back(SkillSpin("se" + k + "7", s, 9, 7, randomMin, kWardStepMax, "持续时间随即加减", "随机加减："));
}

// Skill 16 has its own list because its setting 9 ends at slot 3, which holds the variation in
// percent up to 100. SkillWardSlots would put a soul step there.
std::vector<TSkillRowDef> SkillWardRows16() {
  return {
      SkillRun("seSkill16_1_", 16, 1, 0, 0, "持续时间", "秒"),
      SkillCheck("chkSkill16_9_0", 16, 9, 0, kWardFlag, "", "自定义技能配置"),
      SkillSpin("seSkill16_9_1", 16, 9, 1, 1, kWardStepMax, "灵魂增加时间", "灵魂增加：", "点"),
      SkillSpin("seSkill16_9_2", 16, 9, 2, 0, kWardBonusMax, "灵魂增加时间", "时间增加：", "秒"),
      SkillSpin("seSkill16_9_3", 16, 9, 3, 1, 100, "持续时间随机加减", "随机加减：", "%"),
  };
}

std::vector<TSkillRowDef> SkillWardRows15() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill15_1_", 15, 1, 0, 0, "持续时间", "秒"),
                                 SkillRun("seSkill15_2_", 15, 2, 0, 10000, "防御增加", "点")};
  SkillWardSlots(r, 15, "灵魂增加防御", "等级增加防御", "防御增加：", 0);
  return r;
}

std::vector<TSkillRowDef> SkillWardRows94() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill94_1_", 94, 1, 0, 0, "持续时间", "秒"),
                                 SkillRun("seSkill94_2_", 94, 2, 0, 10000, "破坏增加", "点")};
  SkillWardSlots(r, 94, "灵魂增加属性", "等级增加属性", "破坏增加：", 1);
  return r;
}

// Slots 1 and 2 are damage gains against two kinds of monster here, not a step and its gain, so
// this page does not use SkillWardSlots either.
std::vector<TSkillRowDef> SkillWardRows124() {
  return {
      SkillRun("seSkill124_1_", 124, 1, 0, 100000, "伤害增加", "%").Step(10),
      SkillCheck("chkSkill124_9_0", 124, 9, 0, kWardFlag, "", "自定义技能配置"),
      SkillSpin("seSkill124_9_1", 124, 9, 1, 0, 0, "其他", "使用暗黑符对生系怪 伤害增幅：", "%"),
      SkillSpin("seSkill124_9_2", 124, 9, 2, 0, 0, "其他", "使用暗黑符对死系怪 伤害增幅：", "%"),
  };
}

// The third run row goes in before the slots are appended, which keeps settings 1 to 3 ahead of
// setting 9.
std::vector<TSkillRowDef> SkillWardRows14() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill14_1_", 14, 1, 0, 0, "持续时间", "秒"),
                                 SkillRun("seSkill14_2_", 14, 2, 0, 10000, "魔御增加", "点"),
                                 SkillRun("seSkill14_3_", 14, 3, 0, 10000, "强元素增加", "点")};
  SkillWardSlots(r, 14, "灵魂增加魔御", "等级增加魔御", "魔御增加：", 0);
  return r;
}

}  // namespace

// Each row function builds a new vector, so every call returns page definitions of its own.
std::vector<TSkillLevelPageDef> SkillTaoWardPageDefs() {
  constexpr const char* kSave = "保存(&S)";
  return {
      {"tsSkill16", "btnSkill16Save", kSave, "RefSkill16", SkillWardRows16()},
      {"tsSkill15", "btnSkill15Save", kSave, "RefSkill15", SkillWardRows15()},
      {"tsSkill94", "btnSkill94Save", kSave, "RefSkill94", SkillWardRows94()},
      {"tsSkill124", "btnSkill124Save", kSave, "RefSkill124", SkillWardRows124()},
      {"tsSkill14", "btnSkill14Save", kSave, "RefSkill14", SkillWardRows14()},
  };
}

}  // namespace quarn
