/*
 * Turns script command words into codes and back, from two fixed tables and two replaceable Lua
 * name lists. A word lookup asks a name index for a position and reads the code at that position,
 * so each index takes its keys in table order. The fixed indexes are built on first use; the Lua
 * lists are swapped whole through atomic shared pointers, so readers take no lock of their own.
 */
#include "script/ScriptWords.h"

#include <array>
#include <atomic>
#include <memory>


namespace quarn {

namespace {

// A word may serve as condition, action or both; 0 marks the side it lacks, so 0 can't be a real
// code.
struct TWordEntry {
  std::string_view Word;
  std::int16_t Cond;
  std::int16_t Act;
};

constexpr TWordEntry kWords[] = {
#define QUARN_WORD(word, cond, act) {#word, cond, act},
#include "script/vocab/ScriptWords.inc"
#undef QUARN_WORD
};

constexpr int CountOf(bool cond) {
  int n = 0;
  for (const TWordEntry& e : kWords) n += (cond ? e.Cond : e.Act) != 0;
  return n;
}

struct TWordIndex {
  TNameIndex Index;
  TWordIndex() {
    std::vector<std::string_view> keys;
    keys.reserve(std::size(kWords));
    for (const TWordEntry& e : kWords) keys.push_back(e.Word);
    Index.Build(keys);
  }
};

const TWordIndex& Words() {
  static const TWordIndex idx;
  return idx;
}

constexpr std::array<std::pair<std::string_view, int>, 3> kQuestActionSet{
    {{"OPENQDR", 2001}, {"CLOSEQDR", 2002}, {"FORCEKICK", 2003}}};

struct TActionSet {
  TNameIndex Index;
  TActionSet() {
    std::vector<std::string_view> keys;
    for (const auto& [w, c] : kQuestActionSet) keys.push_back(w);
    Index.Build(keys);
  }
};

const TActionSet& ActionSet() {
  static const TActionSet set;
  return set;
}

// The published lists; a replaced one lives on while a reader holds it.
std::shared_ptr<const TLuaNameList> g_luaLists[2];

}  // namespace

int ConditionWordCode(std::string_view word) {
  int i = Words().Index.Find(word);
  return i < 0 ? 0 : kWords[i].Cond;
}

int ActionWordCode(std::string_view word) {
  int i = Words().Index.Find(word);
  return i < 0 ? 0 : kWords[i].Act;
}

int ConditionWordCount() { return CountOf(true); }
int ActionWordCount() { return CountOf(false); }

int WordsWithCode(bool cond, int code) {
  int n = 0;
  for (const TWordEntry& e : kWords) n += (cond ? e.Cond : e.Act) == code;
  return n;
}

// Code 0 is refused first, as it would match a word that merely lacks that side. Action 2002 falls
// through to the small set and gives "CLOSEQDR" if no keyword has it; condition 2002 never looks
// there.
std::string_view CommandWordOf(bool cond, int code) {
  if (code == 0) return {};
  for (const TWordEntry& e : kWords)
    if ((cond ? e.Cond : e.Act) == code) return e.Word;
  if (!cond)
    for (const auto& [w, c] : kQuestActionSet)
      if (c == code) return w;
  return {};
}

int QuestActionSetCode(std::string_view word) {
  int i = ActionSet().Index.Find(word);
  return i < 0 ? 0 : kQuestActionSet[static_cast<std::size_t>(i)].second;
}

void InitTxtFunc() {
  // The tables are fixed; building them here keeps the first script
  // compile from paying for it.
  (void)ActionSet();
  (void)Words();
}

// The keys view m_names, not the moved-from parameter.
TLuaNameList::TLuaNameList(std::vector<std::string> names) : m_names(std::move(names)) {
  std::vector<std::string_view> keys(m_names.begin(), m_names.end());
  m_index.Build(keys);
}

void PublishLuaList(bool cond, std::vector<std::string> names) {
  std::shared_ptr<const TLuaNameList> list = std::make_shared<const TLuaNameList>(std::move(names));
  std::atomic_store(&g_luaLists[cond ? 1 : 0], std::move(list));
}

// Null until the first publish and again after FreeLuaNameLists, so callers must check.
std::shared_ptr<const TLuaNameList> LuaNameList(bool cond) { return std::atomic_load(&g_luaLists[cond ? 1 : 0]); }

void FreeLuaNameLists() {
  std::atomic_store(&g_luaLists[0], std::shared_ptr<const TLuaNameList>());
  std::atomic_store(&g_luaLists[1], std::shared_ptr<const TLuaNameList>());
}

}  // namespace quarn
