// The wizard's frost pages: five spells with per-level tables and the
// same seven single values of setting 9 on each page.
#include "admin/skill/SkillLevelPages.h"

namespace quarn {

namespace {

// Setting 9, levels 0 to 6, of a frost spell.
void SkillFrostSetting9(std::vector<TSkillRowDef>& rows, std::uint16_t s) {
  const std::string k = "Skill" + std::to_string(s) + "_9_";
  rows.push_back(SkillCheck("chk" + k + "0", s, 9, 0, TCheckRule::LowByte, "", "自定义技能配置"));
  rows.push_back(SkillSpin("se" + k + "1", s, 9, 1, 0, 100000, "等级增加时间", "等级增加：", "级"));
  rows.push_back(SkillSpin("se" + k + "2", s, 9, 2, 0, 100000, "等级增加时间", "时间增加：", "秒"));
  rows.push_back(SkillSpin("se" + k + "3", s, 9, 3, 0, 100, "持续时间随机加减", "随机加减", "%"));
  rows.push_back(SkillSpin("se" + k + "4", s, 9, 4, 0, 1000, "冰冻效果减缓移动速度", "移动减速:", "%"));
  rows.push_back(SkillSpin("se" + k + "5", s, 9, 5, 0, 100, "", "怪物等级>=:", "级"));
  rows.push_back(SkillSpin("se" + k + "6", s, 9, 6, 0, 100, "", "冰冻几率减少:", "%"));
}

// The per-level tables: damage, then (where the spell has them) the
// falloff or the area, then the freeze chance and the duration.
std::vector<TSkillRowDef> SkillFrostRows(std::uint16_t s, const char* secondGroup, std::int32_t secondMin,
                                         std::int32_t secondMax, const char* secondUnit) {
  const std::string k = "seSkill" + std::to_string(s) + "_";
  std::vector<TSkillRowDef> r = {SkillRun(k + "1_", s, 1, 0, 0, "伤害增幅", "%")};
  std::uint16_t sc = 2;
  if (secondGroup) r.push_back(SkillRun(k + std::to_string(sc++) + "_", s, 2, secondMin, secondMax, secondGroup, secondUnit));
  r.push_back(SkillRun(k + std::to_string(sc) + "_", s, sc, 0, 100, "冰冻几率", "%"));
  ++sc;
  r.push_back(SkillRun(k + std::to_string(sc) + "_", s, sc, 0, 1000, "持续时间", "秒"));
  SkillFrostSetting9(r, s);
  return r;
}

}  // namespace

std::vector<TSkillLevelPageDef> SkillFrostPageDefs() {
  constexpr const char* kSave = "保存(&S)";
  return {
      {"tsSkill39", "btnSkill39Save", kSave, "RefSkill39", SkillFrostRows(39, nullptr, 0, 0, "")},
      {"tsSkill40", "btnSkill40Save", kSave, "RefSkill40", SkillFrostRows(40, nullptr, 0, 0, "")},
      {"tsSkill53", "btnSkill53Save", kSave, "RefSkill53", SkillFrostRows(53, "2边衰减", 0, 0, "%")},
      {"tsSkill33", "btnSkill33Save", kSave, "RefSkill33", SkillFrostRows(33, "范围", 1, 10, "格")},
      {"tsSkill110", "btnSkill110Save", kSave, "RefSkill110", SkillFrostRows(110, "2边衰减", 0, 0, "%")},
  };
}

}  // namespace quarn
