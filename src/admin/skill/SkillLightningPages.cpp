// The wizard's lightning pages. "地狱雷光" also shows the game setting of
// its close-range mode: the box publishes it on a click, the page load
// sets the box from it after the skill values, a restore leaves both, and
// the page's save writes the settings group of the skills before the
// skill file.
#include "admin/skill/SkillLevelPages.h"

#include "config/GameConfig.h"

namespace quarn {

namespace {

constexpr TCheckRule kLightFlag = TCheckRule::LowByte;
constexpr TCheckRule kLightOne = TCheckRule::IsOne;

void SkillLightningTail(std::vector<TSkillRowDef>& rows, std::uint16_t s, std::int32_t max) {
  const std::string k = "Skill" + std::to_string(s) + "_9_";
  rows.push_back(SkillCheck("chk" + k + "0", s, 9, 0, kLightFlag, "", "自定义技能配置"));
  rows.push_back(SkillSpin("se" + k + "1", s, 9, 1, 0, max, "攻击生系怪物", "伤害增加", "%"));
  rows.push_back(SkillSpin("se" + k + "2", s, 9, 2, 0, max, "攻击死系怪物", "伤害增加:", "%"));
}

std::vector<TSkillRowDef> SkillLightningRows24() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill24_1_", 24, 1, 0, 0, "伤害增加", "%"),
                                 SkillRun("seSkill24_2_", 24, 2, 1, 9, "攻击范围", "格")};
  SkillLightningTail(r, 24, 100000);
  // Last: the page load sets it after the skill values.
  TSkillRowDef mode = SettingCheck("chkEBQrn2Mode", SettingField<&TGameConfig::boEBQrn2Mode>("boEBQrn2Mode"),
                                   {.live = true, .saved = false}, "模式", "启用维2模式");
  mode.unit = "(近身模式)";  // the group's label after the box
  r.push_back(mode);
  return r;
}

std::vector<TSkillRowDef> SkillLightningRows134() {
  return {
      SkillRun("seRLRange", 134, 1, 1, 9, "施法半径(1~9)", "格"),
      SkillRun("seRLCount", 134, 2, 1, 50, "落雷数量", ""),
      SkillRun("seRLDamage", 134, 3, 0, 1000000, "伤害增幅", "%"),
      SkillRun("seRLRate", 134, 4, 0, 100, "命中机率", "%"),
      SkillCheck("chkSDLM", 134, 5, 0, kLightOne, "", "自定义技能配置"),
      SkillSpin("seSkillRL1", 134, 5, 1, 0, 100000, "攻击生系怪物", "伤害增加", "%"),
      SkillSpin("seSkillRL2", 134, 5, 2, 0, 100000, "攻击死系怪物", "伤害增加:", "%"),
  };
}

std::vector<TSkillRowDef> SkillLightningRows133() {
  return {
      SkillRun("seTTContinuous", 133, 1, 0, 1000, "持续时间", "秒"),
      SkillRun("seTTTrigger", 133, 2, 0, 100, "触发概率", "%"),
      SkillRun("seTTSeparate", 133, 3, 1, 1000000, "触发间隔", "秒"),
      SkillRun("seTTDamage", 133, 4, 0, 1000000, "伤害增幅", "%"),
      SkillCheck("chkTDLP", 133, 5, 0, kLightOne, "", "自定义技能配置"),
      SkillSpin("seSkill133_9_1", 133, 5, 1, 0, 100000, "攻击生系怪物", "伤害增加", "%"),
      SkillSpin("seSkill133_9_2", 133, 5, 2, 0, 100000, "攻击死系怪物", "伤害增加:", "%"),
      SkillCheck("chkTDLPRebound", 133, 5, 3, kLightOne, "", "按攻击者伤害反弹"),
  };
}

std::vector<TSkillRowDef> SkillLightningRows11() {
  // Level 0 of the damage table is bounded, levels 1 to 10 are not.
  std::vector<TSkillRowDef> r = {SkillRun("seSkill11_1_", 11, 1, 0, 10000, "伤害增加", "", 0, 0),
                                 SkillRun("seSkill11_1_", 11, 1, 0, 0, "伤害增加", "%", 1, 10)};
  SkillLightningTail(r, 11, 10000);
  return r;
}

std::vector<TSkillRowDef> SkillLightningRows10() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill10_1_", 10, 1, 0, 0, "伤害增加", "%"),
                                 SkillRun("seSkill10_2_", 10, 2, 0, 0, "两边衰减", "%")};
  SkillLightningTail(r, 10, 100000);
  return r;
}

std::vector<TSkillRowDef> SkillLightningRows41() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill41_1_", 41, 1, 0, 0, "伤害增加", "%")};
  SkillLightningTail(r, 41, 100000);
  return r;
}

std::vector<TSkillRowDef> SkillLightningRows111() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill111_1_", 111, 1, 0, 0, "伤害增加", "%"),
                                 SkillRun("seSkill111_2_", 111, 2, 1, 9, "范围", "格"),
                                 SkillRun("seSkill111_3_", 111, 3, 0, 0, "向外每格衰减", "%")};
  SkillLightningTail(r, 111, 100000);
  return r;
}

}  // namespace

std::vector<TSkillLevelPageDef> SkillLightningPageDefs() {
  constexpr const char* kSave = "保存(&S)";
  return {
      {"tsLightFlower", "btnSkill24Save", kSave, "RefSkill24", SkillLightningRows24()},
      {"tsRandomLightening", "btnDslmSave", kSave, "RefRandomLightening", SkillLightningRows134()},
      {"tsThrunderThorns", "btnTdlpSave", kSave, "RefThrunderThorns", SkillLightningRows133()},
      {"tsLighting", "btnSkill11Save", kSave, "RefSkill11", SkillLightningRows11()},
      // Its handler is btnSkill11SaveClick3; it saves this page's skill.
      {"tsShootLighten", "btnSkill10Save", kSave, "RefSkill10", SkillLightningRows10()},
      {"tsLighteningPalm", "btnSkill41Save", kSave, "RefSkill41", SkillLightningRows41()},
      {"tsGodLightening", "btnNsplSave", kSave, "RefSkill111", SkillLightningRows111()},
  };
}

}  // namespace quarn
