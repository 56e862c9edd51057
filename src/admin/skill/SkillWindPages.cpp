// The wizard's wind pages: the magic shield, the wind wall and the five
// knock-back spells. Six pages carry the block of push rules (setting 9,
// levels 1 to 6); the wind wall starts its settings 6 and 9 at level 1
// and never reads or writes their level 0.
#include "admin/skill/SkillLevelPages.h"

namespace quarn {

namespace {

// Used by the switch of the five knock-back pages, which sits at setting 9, level 0, just ahead of
// the push rules in levels 1 to 6.
constexpr TCheckRule kWindFlag = TCheckRule::LowByte;
// Used by the magic shield's switch and the wind wall's two check boxes, so a box copied between
// pages needs its rule checked too.
constexpr TCheckRule kWindOne = TCheckRule::IsOne;
// The rebirth rule takes -1 (rule off); the other push rules stop at 0.
constexpr std::int32_t kWindRebirthOff = -1;
// One upper limit for all six push-rule rows, thresholds and chance reductions alike; changing it
// alters every page that carries the block.
constexpr std::int32_t kWindPushMax = 100000;

// Appends three pairs to the caller's rows: an odd level holds a threshold (rebirth, player level,
// monster level) and the even level after it the cut in knock-back chance. The names are built
// from the skill number, so s = 67 gives "seSkill67_9_1" to "seSkill67_9_6".
void SkillWindPushRules(std::vector<TSkillRowDef>& rows, std::uint16_t s) {
  const std::string k = "seSkill" + std::to_string(s) + "_9_";
  const char* g = "推人规则设置";
  // The lower bound differs here because 0 is a working value, as the hint says: equal rebirth
  // then blocks the push. Switching the rule off therefore needs -1.
  rows.push_back(SkillSpin(k + "1", s, 9, 1, kWindRebirthOff, kWindPushMax, g, "人物转生>=", "转").Hint("人物转生=0时，相同转生禁止推人"));
  rows.push_back(SkillSpin(k + "2", s, 9, 2, 0, kWindPushMax, g, "击退机率减少", "%"));
  rows.push_back(SkillSpin(k + "3", s, 9, 3, 0, kWindPushMax, g, "人物等级>=", "级").Hint("人物等级=0时，相同等级禁止推人"));
  rows.push_back(SkillSpin(k + "4", s, 9, 4, 0, kWindPushMax, g, "击退机率减少", "%"));
  rows.push_back(SkillSpin(k + "5", s, 9, 5, 0, kWindPushMax, g, "怪物等级>=", "级").Hint("怪物等级=0时，相同等级禁止推怪"));
  rows.push_back(SkillSpin(k + "6", s, 9, 6, 0, kWindPushMax, g, "击退机率减少", "%"));
}

// Setting 4 is split by level: 0 is the switch, 1 and 2 pair a skill level step with the seconds
// it adds, 3 and 4 do the same for another stat, and 5 is the random spread. This page has no push
// rules.
std::vector<TSkillRowDef> SkillWindRows31() {
  return {
      SkillRun("seMFDDecDamRate", 31, 1, 1, 10000, "伤害减少", "%"),
      SkillRun("seMFDSec", 31, 2, 0, 10000, "持续时间上限", "秒"),
      SkillRun("seMFDMaxDecSec", 31, 3, 0, 1000, "每受击扣减上限", "秒"),
      SkillCheck("chkMFD", 31, 4, 0, kWindOne, "", "自定义技能配置"),
      SkillSpin("seMfdLevel1", 31, 4, 1, 0, 100000, "等级增加时间", "等级增加：", "级"),
      SkillSpin("seMfdTime1", 31, 4, 2, 0, 100000, "等级增加时间", "时间增加：", "秒"),
      SkillSpin("seMfdLevel2", 31, 4, 3, 0, 100000, "自然增加时间", "自然增加：", "点"),
      SkillSpin("seMfdTime2", 31, 4, 4, 0, 100000, "自然增加时间", "时间增加：", "秒"),
      SkillSpin("seMfdRandom", 31, 4, 5, 0, 100, "持续时间随机加减", "随机加减", "%"),
  };
}

// Setting 6 holds two check boxes at levels 1 and 2, then the same five duration numbers as the
// shield's setting 4, moved up by two: the shield's level 1 is level 3 here, its level 5 is level
// 7.
std::vector<TSkillRowDef> SkillWindRows114() {
  std::vector<TSkillRowDef> r = {
      SkillRun("seWCRange", 114, 1, 1, 5, "施法半径(1~5)", "格"),
      SkillRun("seWCMaxLast", 114, 2, 0, 1000, "持续时间", "秒"),
      SkillRun("seWCPushRate", 114, 3, 0, 100, "推开概率", "%"),
      SkillRun("seWCPushDis", 114, 4, 1, 9, "推开距离", "格"),
      SkillRun("seWCDamage", 114, 5, 0, 1000000, "伤害增幅", "%"),
      SkillCheck("chkWCDenyInSafeZone", 114, 6, 1, kWindOne, "", "安全区禁止"),
      SkillCheck("chkWCChangeMapEnd", 114, 6, 2, kWindOne, "", "换地图消失"),
      SkillSpin("seWCPushLevel1", 114, 6, 3, 0, 100000, "等级增加时间", "等级增加：", "级"),
      SkillSpin("seWCPushTime1", 114, 6, 4, 0, 100000, "等级增加时间", "时间增加：", "秒"),
      SkillSpin("seWCPushLevel2", 114, 6, 5, 0, 100000, "自然增加时间", "自然增加：", "点"),
      SkillSpin("seWCPushTime2", 114, 6, 6, 0, 100000, "自然增加时间", "时间增加：", "秒"),
      SkillSpin("seWCPushRandom", 114, 6, 7, 0, 100, "持续时间随机加减", "随机加减", "%"),
  };
  SkillWindPushRules(r, 114);
  return r;
}

// "风掌", "击风" and "风震天": damage, chance and distance of the push.
std::vector<TSkillRowDef> SkillWindRowsPalm(std::uint16_t s, const char* flag) {
  // The trailing underscore is part of the control name: skill 67 gets "seSkill67_1_" for setting
  // 1. The switch's name follows no such pattern, so the caller passes it in.
  const std::string k = "seSkill" + std::to_string(s) + "_";
  std::vector<TSkillRowDef> r = {
      SkillRun(k + "1_", s, 1, 0, 10000, "伤害增加", "%"),
      SkillRun(k + "2_", s, 2, 0, 100, "击退概率", "%"),
      SkillRun(k + "3_", s, 3, 1, 9, "击退距离", "格"),
      SkillCheck(flag, s, 9, 0, kWindFlag, "", "自定义技能配置"),
  };
  SkillWindPushRules(r, s);
  return r;
}

// Range takes setting 2 here, which moves chance and distance to settings 3 and 4, so the palm
// pages' builder can't serve this skill.
std::vector<TSkillRowDef> SkillWindRows72() {
  std::vector<TSkillRowDef> r = {
      SkillRun("seSkill72_1_", 72, 1, 0, 10000, "伤害增加", "%"),
      SkillRun("seSkill72_2_", 72, 2, 1, 5, "范围", "格"),
      SkillRun("seSkill72_3_", 72, 3, 0, 100, "击退概率", "%"),
      SkillRun("seSkill72_4_", 72, 4, 1, 9, "击退距离", "格"),
      SkillCheck("chkTornado", 72, 9, 0, kWindFlag, "", "自定义技能配置"),
  };
  SkillWindPushRules(r, 72);
  return r;
}

// The settings are in the palm pages' order, but damage is in points instead of percent and the
// distance stops at 5, not 9.
std::vector<TSkillRowDef> SkillWindRows8() {
  std::vector<TSkillRowDef> r = {
      SkillRun("seSkill8_1_", 8, 1, 0, 10000, "伤害", "点"),
      SkillRun("seSkill8_2_", 8, 2, 0, 10000, "击退机率", "%"),
      SkillRun("seSkill8_3_", 8, 3, 1, 5, "击退距离", "格"),
      SkillCheck("chkSkill8", 8, 9, 0, kWindFlag, "", "自定义技能配置"),
  };
  SkillWindPushRules(r, 8);
  return r;
}

}  // namespace

// Each entry ties a tab, its save button and caption and a "Ref" name to the rows built for one
// skill. The rows are built afresh on each call and returned by value, so the caller owns them.
std::vector<TSkillLevelPageDef> SkillWindPageDefs() {
  constexpr const char* kSave = "保存(&S)";
  return {
      {"tsMFD", "btnMfdSave", kSave, "RefMoFaDun", SkillWindRows31()},
      {"tsWindCross", "btnXfqSave", kSave, "RefWindCross", SkillWindRows114()},
      {"tsWind", "btnSkill67Save", kSave, "RefSkill67", SkillWindRowsPalm(67, "chkWind")},
      {"tsSkill74", "btn74Save", kSave, "RefSkill74", SkillWindRowsPalm(74, "chkBlowWind")},
      {"tsSkill73", "btn73Save", kSave, "RefSkill73", SkillWindRowsPalm(73, "chkWindShakeSky")},
      {"tsTornado", "btn72Save", kSave, "RefSkill72", SkillWindRows72()},
      {"tsSkill8", "btnSkill8Save", kSave, "RefSkill8", SkillWindRows8()},
  };
}

}  // namespace quarn
