// Tests on texts, saved variables and the operator's list files of the
// environment folder (name and address lists, ranked and dated name lists).
#include <cstdio>
#include <ctime>
#include <string>

#include "foundation/Clock.h"
#include "foundation/files/TextLines.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/conditions/CondKit.h"
#include "script/conditions/Conditions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace list_tests {

using Info = TQuestConditionInfo;

// Both parameters are compared as written; neither is looked up as a variable, unlike the first
// parameter of ContainsText.
bool CompareText(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  return CondSameNoCase(c.sParam1, c.sParam2);
}

// Only the first parameter goes through GetValueOfName, with no player given to it; the second is
// searched for as written.
bool ContainsText(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  return CondContainsNoCase(GetValueOfName(c.sParam1, nullptr), c.sParam2);
}

// Measures either the trimmed first parameter itself or, when it names a variable, the player's
// text stored under it. A variable of another kind, or no live player, counts as empty text, so
// the length compared is 0.
bool StringLength(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  std::string text(TrimBlanks(c.sParam1));
  const int n = GetValNameNo(text);
  if (n >= 0) {
    IPlayerVarStore* v = LiveScriptPlayer(p) ? p->Vars() : nullptr;
    text = v && VarKindOf(n) == TVarKind::PlayerText ? v->GetStringVal(n, text) : std::string();
  }
  return CmpG(CondOp(c.sParam2), CondGbkLength(text), static_cast<std::int32_t>(c.nParam3));
}

// A name (or account) and address list: "name<sep>address", ";" comments.
bool NameIpList(TNormNpc& npc, IScriptPlayer* p, const Info& c, bool account, const char* word) {
  TPlayObject* po = CondPlayer(p);
  if (!po || !CondListNameOk(npc, p, c, c.sParam1, c.sParam1, word)) return false;
  const std::string& key = account ? po->m_sUserID : po->m_sCharName;
  bool found = false;
  const bool had = CondWithList(c.sParam1, [&](std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      if (l.empty() || l[0] == ';') continue;
      std::string name;
      // The first token becomes the name and the remainder the address: "Ann/addr" gives name
      // "Ann" and rest "addr".
      const std::string rest = GetValidStr3(l, name, " /\t");
      // Name and address must match on the same line, so one name may stand on several lines with
      // different addresses. The name match is exact in case, and anything after the address on
      // the line makes it differ.
      if (name == key && std::string(TrimBlanks(rest)) == po->m_sIPaddr) {
        found = true;
        return;
      }
    }
  });
  // Only a list that CondWithList could not supply is reported; a list without a matching line
  // just gives false.
  if (!had) ScriptConditionError(npc, p, c, word);
  return found;
}

bool NameIpListTest(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return NameIpList(npc, p, c, false, "CHECKNAMEIPLIST");
}

// Shares NameIpList with the name test; the true flag makes m_sUserID the key instead of
// m_sCharName.
bool AccountIpListTest(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  return NameIpList(npc, p, c, true, "CHECKACCOUNTIPLIST");
}

// The position of the target's name in a list (comment lines counted), -1
// when absent; stored into the fourth parameter's variable when found.
bool NameListPosition(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  constexpr const char* kWord = "CHECKNAMELISTPOSITION";
  // Stays -1 for an absent name and for an unusable list alike, and is still compared below: with
  // "<" and 5, -1 < 5 holds for a name that is not listed.
  std::int64_t position = -1;
  bool had = CondListNameOk(npc, p, c, c.sParam1, c.sParam1, kWord);
  if (had) {
    had = CondWithList(c.sParam1, [&](std::vector<std::string>& lines) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view l = TrimBlanks(lines[i]);
        if (l.empty() || l[0] == ';') continue;
        if (CondSameNoCase(l, po->m_sCharName)) {
          // One-based, and i also counts the skipped lines: for ";head", an empty line and "Ann",
          // the position of Ann is 3.
          position = static_cast<std::int64_t>(i) + 1;
          return;
        }
      }
    });
    if (!had) ScriptConditionError(npc, p, c, kWord);
  }
  // The default of -1 makes unreadable text and negative numbers fail the same check.
  const std::int64_t n = Str_ToInt(c.sParam2, -1);
  if (n < 0) {
    ScriptConditionError(npc, p, c, kWord);
    return false;
  }
  // Settled before the variable is written, so the store below cannot influence the answer.
  const bool r = CmpS(CondOp(c.sParam3), position, n);
  // The position goes into the player's own variables only; a server-wide
  // number ("G5", "I3") is no player variable, and the player's store
  // refuses it (with its log line) rather than the server's being changed.
  const int no = GetValNameNo(c.sParam4);
  // The write depends on the name being found, not on r, so a found position is stored even when
  // the comparison fails. For an absent name the variable keeps its old value.
  if (position > 0 && no > 0) {
    if (VarKindOf(no) == TVarKind::PlayerInt) {
      ScriptVarWriteInt(p, no, c.sParam4, position);
    } else if (IPlayerVarStore* v = LiveScriptPlayer(p) ? p->Vars() : nullptr) {
      v->SetVar(no, position, c.sParam4);
    }
  }
  return r;
}

// A list date: yyyy-mm-dd or yyyy/mm/dd, read the same on every locale.
bool ReadListDate(const std::string& text, std::tm& out) {
  int y = 0, m = 0, d = 0;
  char s1 = 0, s2 = 0;
  int used = 0;
  // %n records how many characters were read but is not counted in the return value, hence 5 for
  // five conversions.
  if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%n", &y, &s1, &m, &s2, &d, &used) != 5) return false;
  if ((s1 != '-' && s1 != '/') || s2 != s1) return false;
  // Refuses trailing text: a ten-character date followed by one more letter gives used 10 against
  // size 11.
  if (static_cast<std::size_t>(used) != text.size()) return false;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  // Clearing the struct first leaves the time of day at zero; tm counts years from 1900 and months
  // from 0.
  out = std::tm{};
  out.tm_year = y - 1900;
  out.tm_mon = m - 1;
  out.tm_mday = d;
  return true;
}

// The first line that fits decides: its date becomes a day count, which is compared with the third
// parameter, and later lines for the same name are not looked at.
bool NameDateList(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  constexpr const char* kWord = "CHECKNAMEDATELIST";
  const std::int64_t n = Str_ToInt(c.sParam3, -1);
  // The sixth parameter holds one value, so purging and taking any name exclude each other; a
  // purge therefore only erases a line with the player's own name.
  const bool purge = c.sParam6 == "清理";
  const bool anyName = c.sParam6 == "1";
  if (n < 0 || c.sParam2.empty()) {
    ScriptConditionError(npc, p, c, kWord);
    return false;
  }
  if (!CondListNameOk(npc, p, c, c.sParam1, c.sParam1, kWord)) return false;
  bool taken = false, result = false;
  // Kept when the line's date cannot be read, so such a line acts as hugely distant: with 30, ">"
  // passes and "<" fails, which under purge erases it.
  std::int64_t days = 2147483647;
  // The delete and its save happen under the list's lock, before the line's
  // NOT and combination.
  CondChangeList(c.sParam1, [&](std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string line(TrimBlanks(lines[i]));
      std::string name, date;
      const std::string rest = GetValidStr3(line, name, " \t");
      GetValidStr3(rest, date, " \t");
      if (!anyName && !CondSameNoCase(name, po->m_sCharName)) continue;
      taken = true;
      std::tm when{};
      if (ReadListDate(date, when)) days = GetDayCount(LocalTime(GetUnixTime()), when);
      result = CmpG(CondOp(c.sParam2), days, n);
      if (!result && purge) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        // True tells CondChangeList that the lines changed. Returning right after the erase also
        // keeps the loop from going on with shifted indexes.
        return true;
      }
      return false;
    }
    return false;
  });
  // Without a fitting line the two result variables stay untouched.
  if (!taken) return false;
  // Both are stored whatever the result: 12 days against 30 stores 12 and a remainder of 18.
  CondStoreInt(p, c.sParam4, days);
  CondStoreInt(p, c.sParam5, n - days);
  return result;
}

// The first parameter picks the scope and the second the variable. An unknown scope or a player
// without a guild store fails silently, while an absent or unused variable is reported.
bool CheckVar(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  constexpr const char* kWord = "CHECKVAR";
  if (c.sParam1.empty() || c.sParam2.empty() || c.sParam3.empty()) {
    ScriptConditionError(npc, p, c, kWord);
    return false;
  }
  std::optional<TVarInfo> var;
  if (CondSameNoCase(c.sParam1, "HUMAN")) {
    IPlayerVarStore* v = LiveScriptPlayer(p) ? p->Vars() : nullptr;
    if (v) var = v->GetSaveVar(c.sParam2);
  } else if (CondSameNoCase(c.sParam1, "GUILD")) {
    IVarActor* a = LiveScriptPlayer(p) ? p->VarActor() : nullptr;
    IGuildVarStore* g = a ? a->VarGuild() : nullptr;
    if (!g) return false;
    var = g->Getvar(c.sParam2);
  } else if (CondSameNoCase(c.sParam1, "GLOBAL")) {
    var = GetSysvar(c.sParam2);
  } else {
    return false;
  }
  if (!var || !var->bUse) {
    ScriptConditionError(npc, p, c, kWord);
    return false;
  }
  // Text that is no number counts as 0 in the ordered comparisons.
  const std::int64_t v = Str_ToInt(var->sValue, 0);
  const std::int64_t want = static_cast<std::int32_t>(c.nParam4);
  switch (CondOp(c.sParam3)) {
    case '<': return v < want;
    case '>': return v > want;
    case '?': return v >= want;
    // Equality compares text, not numbers: a stored "05" does not equal "5", although neither is
    // greater than the other.
    case '=': return var->sValue == c.sParam4;
    default: return false;
  }
}

}  // namespace list_tests

void RegisterListTextConditions() {
  using namespace list_tests;
  RegisterNpcCondition(21, &ContainsText);
  RegisterNpcCondition(23, &StringLength);
  RegisterNpcCondition(123, &NameIpListTest);
  RegisterNpcCondition(124, &AccountIpListTest);
  RegisterNpcCondition(129, &NameListPosition);
  RegisterNpcCondition(158, &NameDateList);
  RegisterNpcCondition(161, &CheckVar);
  RegisterNpcCondition(163, &CompareText);
}

}  // namespace quarn
