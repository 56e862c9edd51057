// The wizard's fire pages: seven spells, each a per-level table or more
// and the single values of setting 9 (level 0 the custom-values switch).
#include "admin/skill/SkillLevelPages.h"

namespace quarn {

namespace {

constexpr TCheckRule kFireFlag = TCheckRule::LowByte;

// The switch and the two damage bonuses against living and undead
// monsters that most fire pages end with.
void SkillFireTail(std::vector<TSkillRowDef>& rows, std::uint16_t s, std::int32_t min, std::int32_t max,
                   const char* livingCaption) {
  // The middle part of the control names: for s = 23 it is "Skill23_9_", giving chkSkill23_9_0,
  // seSkill23_9_1 and seSkill23_9_2. min and max apply to the two spin edits only.
  const std::string k = "Skill" + std::to_string(s) + "_9_";
  rows.push_back(SkillCheck("chk" + k + "0", s, 9, 0, kFireFlag, "", "自定义技能配置"));
  rows.push_back(SkillSpin("se" + k + "1", s, 9, 1, min, max, "攻击生系怪物", livingCaption, "%"));
  rows.push_back(SkillSpin("se" + k + "2", s, 9, 2, min, max, "攻击死系怪物", "伤害增加:", "%"));
}

std::vector<TSkillRowDef> SkillFireRows1() {
  // The first argument of a run is a name prefix to which the level number is added, so level 0 is
  // edited in seSkill1_1_0. The closing underscore keeps the setting number and the level apart.
  std::vector<TSkillRowDef> r = {SkillRun("seSkill1_1_", 1, 1, 0, 1000000, "伤害增幅", "%")};
  SkillFireTail(r, 1, 0, 0, "伤害增加");
  return r;
}

std::vector<TSkillRowDef> SkillFireRows5() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill5_1_", 5, 1, 0, 0, "伤害增幅", "%")};
  SkillFireTail(r, 5, 0, 0, "伤害增加");
  return r;
}

std::vector<TSkillRowDef> SkillFireRows9() {
  // Two tables share this page, one per setting number; the number in the name prefix repeats the
  // setting.
  std::vector<TSkillRowDef> r = {SkillRun("seSkill9_1_", 9, 1, 0, 0, "伤害增幅", "%"),
                                 SkillRun("seSkill9_2_", 9, 2, 0, 0, "2边衰减", "%")};
  SkillFireTail(r, 9, 0, 0, "伤害增加");
  return r;
}

// Written out in full instead of using SkillFireTail: levels 1 to 5 of setting 9 hold other values
// for this spell, and the two monster bonuses sit at levels 6 and 7. The shared tail would place
// them at 1 and 2.
std::vector<TSkillRowDef> SkillFireRows22() {
  return {
      SkillRun("seSkill22_1_", 22, 1, 0, 0, "伤害增幅", "%"),
      SkillRun("seSkill22_2_", 22, 2, 0, 0, "持续时间", "秒"),
      SkillCheck("chkSkill22_9_0", 22, 9, 0, kFireFlag, "", "自定义技能配置"),
      SkillSpin("seSkill22_9_1", 22, 9, 1, 0, 9999, "强度控制", "自然增加：", "点"),
      SkillSpin("seSkill22_9_2", 22, 9, 2, 0, 9999, "强度控制", "时间增加：", "秒"),
      SkillSpin("seSkill22_9_3", 22, 9, 3, 0, 9999, "持续时间随机加减", "随机加减：", "%"),
      SkillCheck("chkSkill22_9_4", 22, 9, 4, kFireFlag, "换地图消失", "换地图消失").Hint("换地图消失火墙"),
      SkillCheck("chkSkill22_9_5", 22, 9, 5, kFireFlag, "安全区禁止火墙", "禁止火墙")
          .Hint("打开此功能后,在安全区不允许放火墙."),
      SkillSpin("seSkill22_9_6", 22, 9, 6, 0, 0, "攻击生系怪物", "伤害增加", "%"),
      SkillSpin("seSkill22_9_7", 22, 9, 7, 0, 0, "攻击死系怪物", "伤害增加:", "%"),
  };
}

std::vector<TSkillRowDef> SkillFireRows23() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill23_1_", 23, 1, 0, 0, "伤害增加", "%"),
                                 SkillRun("seSkill23_2_", 23, 2, 1, 9, "范围(1-9)", "格")};
  SkillFireTail(r, 23, 0, 0, "伤害增加");
  return r;
}

// Three tables come before the tail; only the third, the attack range, is limited to 1 to 9.
std::vector<TSkillRowDef> SkillFireRows113() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill113_1_", 113, 1, 0, 0, "伤害增加", "%"),
                                 SkillRun("seSkill113_2_", 113, 2, 0, 0, "最大数量", "个"),
                                 SkillRun("seSkill113_3_", 113, 3, 1, 9, "攻击范围", "格")};
  SkillFireTail(r, 113, 0, 0, "伤害增加");
  return r;
}

std::vector<TSkillRowDef> SkillFireRows197() {
  std::vector<TSkillRowDef> r = {SkillRun("seSkill197_1_", 197, 1, 0, 999999, "伤害增加", "%"),
                                 SkillRun("seSkill197_2_", 197, 2, 1, 9, "攻击范围", "格"),
                                 SkillRun("seSkill197_3_", 197, 3, 0, 999999, "火墙伤害", "%"),
                                 SkillRun("seSkill197_4_", 197, 4, 1, 9, "火墙范围", "格"),
                                 SkillRun("seSkill197_5_", 197, 5, 0, 999999, "持续时间", "秒")};
  // The tail takes levels 0 to 2 of setting 9, so this page's own values continue at level 3. A
  // further row added to the tail would collide with them. The bonuses here run from 0 to 10000,
  // where the other callers pass 0 for both limits.
  SkillFireTail(r, 197, 0, 10000, "伤害增加:");
  r.push_back(SkillSpin("seSkill197_9_3", 197, 9, 3, 0, 100000, "等级增加时间", "等级增加：", "级"));
  r.push_back(SkillSpin("seSkill197_9_4", 197, 9, 4, 0, 100000, "等级增加时间", "时间增加：", "秒"));
  r.push_back(SkillSpin("seSkill197_9_5", 197, 9, 5, 0, 9999, "持续时间随机加减", "随机加减：", "%"));
  return r;
}

}  // namespace

// Each entry ties a page to its save button, its load routine's name and its rows. The routine
// name is also the key by which the restore dispatch finds the routine, so it has to match the
// restore table's text exactly; otherwise the restore only logs a message.
std::vector<TSkillLevelPageDef> SkillFirePageDefs() {
  constexpr const char* kSave = "保存(&S)";
  return {
      {"tsSkill1", "btnSkill1Save", kSave, "RefSkill1", SkillFireRows1()},
      {"tsSkill5", "btnSkill5Save", kSave, "RefSkill5", SkillFireRows5()},
      {"tsSkill9", "btnSkill9Save", kSave, "RefSkill9", SkillFireRows9()},
      // The only save button of these pages without the accelerator.
      {"tsSkill22", "btnSkill22Save", "保存", "RefSkill22", SkillFireRows22()},
      {"tsSkill23", "btnSkill23Save", kSave, "RefSkill23", SkillFireRows23()},
      {"tsSkill113", "btnSkill113Save", kSave, "RefSkill113", SkillFireRows113()},
      {"tsSkill197", "btnSkill197Save", kSave, "RefSkill197", SkillFireRows197()},
  };
}

}  // namespace quarn
