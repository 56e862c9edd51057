#include "magic/skillcfg/SkillSideTables.h"

namespace quarn {

TSkillSideTables& SkillSideTables() {
  static TSkillSideTables t;
  return t;
}

bool FindSkillDecAcDun(const std::string& sSkillName, TSkillDecACDunInfo& rule) {
  auto t = SkillSideTables().SkillDecAcDunList.Get();
  auto it = t->find(sSkillName);
  if (it == t->end() || !it->second.bUse) return false;
  rule = it->second;
  return true;
}

}  // namespace quarn
