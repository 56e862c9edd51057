#pragma once
// The skill side tables the data loader fills: skill level-ups bought with
// items (g_UpSkillLvList) and the defence and shield reduction per skill
// (g_SkillDecAcDunList). Published whole; readers on every thread keep the
// copy they took.
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/records/SharedRecords.h"
#include "foundation/records/SideTable.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

// Key: skill id + "_" + skill level. Entry: btID skill id, nParam1 the
// level the rule starts from, nParam2 the player level needed, sParam the
// item cost text.
using TUpSkillLvList = std::unordered_map<std::string, TAddAbilInfo>;
// Key: the skill's name.
using TSkillDecAcDunList = std::unordered_map<std::string, TSkillDecACDunInfo>;

struct TSkillSideTables {
  TSideTable<TUpSkillLvList> UpSkillLvList;
  TSideTable<TSkillDecAcDunList> SkillDecAcDunList;
};
TSkillSideTables& SkillSideTables();

// The rule of a skill by name when it is in use (bUse); false otherwise.
bool FindSkillDecAcDun(const std::string& sSkillName, TSkillDecACDunInfo& rule);

}  // namespace quarn
