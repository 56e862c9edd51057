#pragma once
// The skill side tables the data loader fills: skill level-ups bought with
// items (g_UpSkillLvList) and the defence and shield reduction per skill
// (g_SkillDecAcDunList). Published whole; readers on every thread keep the
// copy they took.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/records/SharedRecords.h"
#include "foundation/records/SideTable.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

// Key: skill id + "_" + skill level. Entry: btID skill id, nParam1 the
// level the rule starts from, nParam2 the player level needed, sParam the
// item cost text.
using TUpSkillLvList = std::unordered_map<std::string, TAddAbilInfo>;

// The break-defence rules: entries in slots in the order of adding (the
// loader adds in file order), with an index by key (the skill's full
// name). Removing an entry moves the last slot into the freed one. A copy
// is edited and published whole.
struct TSkillDecAcDunSlot {
  std::string key;
  TSkillDecACDunInfo info;
};
class TSkillDecAcDunList {
 public:
  const TSkillDecACDunInfo* Find(const std::string& key) const;
  TSkillDecACDunInfo* Find(const std::string& key);
  // False (nothing added) when the key is listed already.
  bool Add(std::string key, TSkillDecACDunInfo info);
  // False when the key is not listed.
  bool Remove(const std::string& key);
  std::size_t size() const { return m_slots.size(); }
  bool empty() const { return m_slots.empty(); }
  const std::vector<TSkillDecAcDunSlot>& Slots() const { return m_slots; }

 private:
  std::vector<TSkillDecAcDunSlot> m_slots;
  std::unordered_map<std::string, std::size_t> m_index;
};

struct TSkillSideTables {
  TSideTable<TUpSkillLvList> UpSkillLvList;
  TSideTable<TSkillDecAcDunList> SkillDecAcDunList;
};
TSkillSideTables& SkillSideTables();

// The rule of a skill by name when it is in use (bUse); false otherwise.
bool FindSkillDecAcDun(const std::string& sSkillName, TSkillDecACDunInfo& rule);

// "SkillDecACDun.txt" in the environment folder of the settings.
std::string SkillDecAcDunPath();
// The file's lines: "key,use,playAc,monAc,heroAc,playDun,monDun,heroDun",
// from the last slot to the first.
std::vector<std::string> SkillDecAcDunLines(const TSkillDecAcDunList& list);
// True for a line of the file that the loader reads an entry from (not
// empty, not a ";" comment, not separators alone).
bool IsSkillDecAcDunRecordLine(const std::string& line);
// Writes the table to its file (atomically, CR LF, in the encoding the
// file has; GBK for a new one): the entries take the places of the old
// entry lines, comment and blank lines stay. False (logged) when it is not
// written.
bool SaveSkillDecAcDunFile(const TSkillDecAcDunList& list);

}  // namespace quarn
