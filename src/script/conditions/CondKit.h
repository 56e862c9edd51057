#pragma once
// What the condition tests share: the player object behind a script
// player, the operator sets, numbers written as literals or variables, and
// the name-list files of the environment folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/QuestRecords.h"

namespace quarn {

class IScriptPlayer;
class TBaseObject;
class TNormNpc;
class TPlayObject;

// The live player object of a script player, or nullptr (the placeholder,
// a test double, a player gone).
TPlayObject* CondPlayer(IScriptPlayer* p);

// ---- operators (the first character of a parameter) ----
inline char CondOp(const std::string& s) { return s.empty() ? '\0' : s[0]; }
// G: '<', '=', '>'; every other character (an empty operator too) is "at
// least".
inline bool CmpG(char op, std::int64_t a, std::int64_t b) {
  switch (op) {
    case '<': return a < b;
    case '=': return a == b;
    case '>': return a > b;
    default: return a >= b;
  }
}
// S: '<', '=', '>'; anything else is false.
inline bool CmpS(char op, std::int64_t a, std::int64_t b) {
  switch (op) {
    case '<': return a < b;
    case '=': return a == b;
    case '>': return a > b;
    default: return false;
  }
}
// Q: S with '?' for "at least".
inline bool CmpQ(char op, std::int64_t a, std::int64_t b) { return op == '?' ? a >= b : CmpS(op, a, b); }
// An unsigned balance against a signed operand, by value: a negative operand
// lies below every balance.
bool CmpUnsigned(char op, std::uint64_t balance, std::int64_t operand, bool atLeastOnOther);

// ---- numbers and texts written as literals or variables ----
// Str_ToInt(text, -1); when negative, the 32-bit integer variable the text
// names replaces it. False when the value stays negative.
bool CondNumberOrVar(IScriptPlayer* p, const std::string& text, std::int64_t& out);
// The text variable's text when the parameter names one, else the text.
std::string CondTextOrVar(IScriptPlayer* p, const std::string& text);
// Any variable's value as text (player or server, integer or text, P0
// included); the text itself when it names no variable.
std::string CondAnyVarText(IScriptPlayer* p, const std::string& text);
// A whole text as a 64-bit integer, def when it is not one.
std::int64_t CondInt64(std::string_view text, std::int64_t def);
// Stores an integer into the variable a name gives (player or server
// integer variables; other names take nothing).
void CondStoreInt(IScriptPlayer* p, const std::string& name, std::int64_t value);

// ---- texts ----
bool CondContainsNoCase(std::string_view text, std::string_view part);
bool CondSameNoCase(std::string_view a, std::string_view b);
// The first three characters agree ignoring case (both texts have three).
bool CondFirstThree(std::string_view text, std::string_view word);
// Bytes of the text in the system code page (a double-byte character counts 2).
std::int64_t CondGbkLength(std::string_view text);

// ---- list files of the environment folder ----
// Hands the lines of a list file (read through the file store, reread only
// when the file changed) to fn under the list's lock. False when no list
// can be had (no store, a refused name); fn is not called then.
bool CondWithList(const std::string& name, const std::function<void(std::vector<std::string>&)>& fn);
// The same, then saves the list atomically under the same lock when fn
// returns true (the dated list's delete).
bool CondChangeList(const std::string& name, const std::function<bool(std::vector<std::string>&)>& fn);
// A trimmed line of the list equals `key`, ASCII case ignored. The lines
// are indexed once per read of the file, so a check of an unchanged list
// costs one look at the file and one hash look-up.
bool CondListHasNoCase(const std::string& name, std::string_view key);
// A list name a script gave, checked: `name` as written must be relative
// and `relative` (the name under the environment folder) must stay under
// it. False (and the condition error line) for an absolute or escaping name.
bool CondListNameOk(TNormNpc& npc, IScriptPlayer* p, const TQuestConditionInfo& info, const std::string& name,
                    const std::string& relative, const char* word);

// The once-per-subject report of a read interface whose owner has not
// installed it yet.
void CondMissing(const char* what);

}  // namespace quarn
