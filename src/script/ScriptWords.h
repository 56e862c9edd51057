#pragma once
// The command words of text scripts: the condition and action keyword
// tables, the text action set and the Lua function / condition lists whose
// words give the codes from 10000 up.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/NameIndex.h"

namespace quarn {

inline constexpr int kLuaCodeBase = 10000;

// Condition code of a command word (any letter case), 0 when none.
int ConditionWordCode(std::string_view word);
// Action code from the action keyword table, 0 when none.
int ActionWordCode(std::string_view word);
// Number of words of each table.
int ConditionWordCount();
int ActionWordCount();
// How many words of the condition (cond) or action table give `code`.
int WordsWithCode(bool cond, int code);

// The first command word of a condition (cond) or action code; empty when
// none (a linear search: for reports).
std::string_view CommandWordOf(bool cond, int code);

// g_QuestActionSet: "OPENQDR" 2001, "CLOSEQDR" 2002, "FORCEKICK" 2003.
int QuestActionSetCode(std::string_view word);
// Builds g_QuestActionSet (the service start).
void InitTxtFunc();

// A Lua list with a name index built beside it; the position of the first
// entry equal to a word (any letter case) gives its code.
class TLuaNameList {
 public:
  explicit TLuaNameList(std::vector<std::string> names);
  int IndexOf(std::string_view word) const { return m_index.Find(word); }
  const std::vector<std::string>& Names() const { return m_names; }

 private:
  std::vector<std::string> m_names;
  TNameIndex m_index;
};

// Publishes a new Lua function (cond false) or condition list whole; the
// parsers read the newest. A replaced list is freed once the last reader
// that took it lets it go (readers keep what they took for their use).
void PublishLuaList(bool cond, std::vector<std::string> names);
std::shared_ptr<const TLuaNameList> LuaNameList(bool cond);
void FreeLuaNameLists();

}  // namespace quarn
