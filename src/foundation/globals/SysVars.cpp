/*
 * Resolves a script variable's name to the place that holds its value, then reads or writes it
 * there. GetValNameNo turns short names into numbers, and range tests on the number choose between
 * the player's store and the server-wide values. Names that give -1 are searched for GLOBAL(,
 * GUILD( or HUMAN(, and the bracketed text is looked up among that scope's variables. Setting,
 * reading and finding the key/value store repeat this path separately, and GetValueOfNameDic
 * spells out its own ranges, so a change to the numbering has to be carried through each of them.
 */
#include "foundation/globals/SysVars.h"

#include <atomic>
#include <exception>

#include "foundation/Log.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/SysVarList.h"

namespace quarn {
namespace {

// Not owned, and null until SetGlobalScriptKeyValue is called; GetValueOfNameDic then returns null
// for server-wide names.
std::atomic<IScriptKeyValueStore*> g_ScripKeyValue{nullptr};

bool InRange(int n, int lo, int hi) { return n >= lo && n <= hi; }

// These ranges mirror the table in GetValNameNo: 0 to 99 is P, 200 to 399 D and M, 500 to 599 N,
// 1000 to 1254 U, 2400 to 2999 B and J, and 100001 is "N$".
bool IsPlayerInt(int n) {
  return InRange(n, 0, 99) || InRange(n, 200, 399) || InRange(n, 500, 599) ||
         InRange(n, 1000, 1254) || InRange(n, 2400, 2999) || n == 100001;
}
bool IsServerInt(int n) { return InRange(n, 100, 199) || InRange(n, 400, 499) || InRange(n, 1600, 1999); }
// S, T and Z names, with 100000 for "S$".
bool IsPlayerText(int n) {
  return InRange(n, 600, 699) || InRange(n, 1300, 1554) || InRange(n, 3000, 3499) || n == 100000;
}
bool IsServerText(int n) { return InRange(n, 700, 799) || InRange(n, 2000, 2399); }

std::string_view TrimBlank(std::string_view s) { return TrimCtl(s); }

// Only hay is folded to upper case, so needle must be passed in upper case.
bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    for (; k < needle.size(); ++k) {
      char a = hay[i + k], b = needle[k];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (a != b) break;
    }
    if (k == needle.size()) return true;
  }
  return false;
}

// The text between the first "(" and the following ")" (to the end without one).
std::string Inner(std::string_view name) {
  // "GLOBAL(Score)" gives "Score" and "GLOBAL(Score" gives the same. Without "(" the result is
  // empty.
  size_t open = name.find('(');
  if (open == std::string_view::npos) return {};
  size_t close = name.find(')', open + 1);
  return std::string(name.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                          : close - open - 1));
}

// The name a numbered or "N$"/"S$" variable is stored under.
std::string_view StoreName(std::string_view name, int n) {
  // "N$hp" is stored as "hp". Cutting two characters is in range, since these two numbers arise
  // only from names with "$" in second place. The view points into the caller's text.
  return (n == 100000 || n == 100001) ? name.substr(2) : name;
}

// G000 to G099 give 1500 to 1599, which no server-wide store accepts; the
// lower half of those numbers would otherwise land in the player texts of
// T200 to T254. Such names are ignored.
bool IsIgnoredGName(std::string_view name, int n) {
  // T200 also gives 1500 and also has four characters, so the first letter has to decide. Expects
  // the trimmed name.
  return InRange(n, 1500, 1599) && name.size() == 4 && (name[0] == 'G' || name[0] == 'g');
}

enum class TScope { None, Global, Guild, Human };
// The marker may stand anywhere in the name, and when several occur the first test here wins.
TScope ScopeOf(std::string_view name) {
  if (ContainsNoCase(name, "GLOBAL(")) return TScope::Global;
  if (ContainsNoCase(name, "GUILD(")) return TScope::Guild;
  if (ContainsNoCase(name, "HUMAN(")) return TScope::Human;
  return TScope::None;
}

}  // namespace

std::int64_t VarTextToInt64(std::string_view s) {
  if (s.empty()) return 0;
  char c = s.front();
  // Text starting with anything but a digit or a sign, a blank included, counts as 0 without being
  // parsed.
  if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) return 0;
  auto v = ParseInt64(s);
  return v ? *v : 0;
}

// Gives a name's number, or -1 when it is not a numbered name; 0 is a valid result ("P0"). The
// letter's case is ignored: "p5" gives 5, "U12" gives 1012, "G100" gives 1600.
int GetValNameNo(std::string_view sText) {
  if (sText.size() < 2) return -1;
  char first = sText[0];
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
  // Tested before the length limit, because the text after "$" may be of any length.
  if (sText[1] == '$') {
    if (first == 'N') return 100001;
    if (first == 'S') return 100000;
    return -1;
  }
  // At most three digits are left, so num stays below 1000 and cannot overflow.
  if (sText.size() > 4) return -1;
  int num = 0;
  for (char c : sText.substr(1)) {
    if (c < '0' || c > '9') return -1;
    num = num * 10 + (c - '0');
  }
  const size_t digits = sText.size() - 1;
  const int limit2 = digits == 1 ? 10 : 100;
  struct TRow {
    char letter;
    int base;
    int base4;  // -1: no four-character form
    int limit4;
  };
  static constexpr TRow kRows[] = {
      {'P', 0, -1, 0},       {'G', 100, 1500, 500}, {'D', 200, -1, 0},      {'M', 300, -1, 0},
      {'I', 400, -1, 0},     {'N', 500, -1, 0},     {'S', 600, -1, 0},      {'A', 700, 1900, 500},
      {'U', 1000, 1000, 255}, {'T', 1300, 1300, 255}, {'B', 2400, -1, 0},  {'J', 2500, 2500, 500},
      {'Z', 3000, 3000, 500},
  };
  for (const TRow& r : kRows) {
    if (r.letter != first) continue;
    if (digits <= 2) return num < limit2 ? r.base + num : -1;
    // Three digits use the second base: "U254" gives 1000 + 254 = 1254, while "U255" reaches the
    // limit and gives -1. "D100" gives -1 because D has no such form.
    if (r.base4 < 0 || num >= r.limit4) return -1;
    return r.base4 + num;
  }
  return -1;
}

std::int64_t GetGlobalValByNo(int n) {
  TGlobalValues& g = GlobalValues();
  if (InRange(n, 100, 199)) return g.GetGlobalVal(n - 100);
  // Subtracting 1500 makes the slots run on: G99 is 199 and slot 99, G100 is 1600 and slot 100,
  // G499 is 1999 and slot 499.
  if (InRange(n, 1600, 1999)) return g.GetGlobalVal(n - 1500);
  if (InRange(n, 400, 499)) return g.GetGlobaDyMval(n - 400);
  return 0;
}

// A number outside these ranges is ignored. SetValueOfName cuts its value to 32 bits before
// calling, so 4294967297 arrives as 1.
void SetGlobalValByNo(int n, std::int64_t v) {
  TGlobalValues& g = GlobalValues();
  if (InRange(n, 100, 199)) g.SetGlobalVal(n - 100, v);
  else if (InRange(n, 1600, 1999)) g.SetGlobalVal(n - 1500, v);
  else if (InRange(n, 400, 499)) g.SetGlobaDyMval(n - 400, v);
}

std::string GetGlobalAValByNo(int n) {
  TGlobalValues& g = GlobalValues();
  if (InRange(n, 700, 799)) return g.GetGlobalAVal(n - 700);
  // The texts run on in the same way: A99 is 799 and slot 99, A100 is 2000 and slot 100.
  if (InRange(n, 2000, 2399)) return g.GetGlobalAVal(n - 1900);
  return {};
}

void SetGlobalAValByNo(int n, std::string v) {
  TGlobalValues& g = GlobalValues();
  if (InRange(n, 700, 799)) g.SetGlobalAVal(n - 700, std::move(v));
  else if (InRange(n, 2000, 2399)) g.SetGlobalAVal(n - 1900, std::move(v));
}

// Nothing is returned, so a caller cannot tell a dropped write from a done one. Player variables
// without a player, guild variables without a guild and undeclared names are all passed over.
void SetValueOfName(std::string_view sVarName, std::string_view sVal, IVarActor* Player, bool boKF) {
  try {
    IPlayerVarStore* owner = Player ? Player->VarOwner() : nullptr;
    std::string_view name = TrimBlank(sVarName);
    const int n = GetValNameNo(name);
    // Must come before the range tests, since IsPlayerText accepts 1500 to 1554.
    if (IsIgnoredGName(name, n)) return;
    if (IsPlayerInt(n)) {
      if (owner) owner->SetVar(n, VarTextToInt64(sVal), StoreName(name, n));
    } else if (IsServerInt(n)) {
      // The server-wide integers keep the low 32 bits, sign-extended.
      SetGlobalValByNo(n, static_cast<std::int32_t>(static_cast<std::uint32_t>(
                              static_cast<std::uint64_t>(VarTextToInt64(sVal)))));
    } else if (IsPlayerText(n)) {
      if (owner) owner->SetStringVal(n, sVal, StoreName(name, n));
    } else if (IsServerText(n)) {
      SetGlobalAValByNo(n, std::string(sVal));
    } else if (n == -1) {
      // With boKF the whole name is the key, brackets included, and the scopes are not tried even
      // when it is not found.
      if (boKF) {
        auto v = GetSysvar(name);
        if (v && v->bUse) SaveSysVarList(name, sVal, false);
        return;
      }
      switch (ScopeOf(name)) {
        case TScope::Global: {
          std::string inner = Inner(name);
          auto v = GetSysvar(inner);
          // The bUse test matters: SaveSysVarList would create a variable for an unknown name.
          // Passing false changes memory only and queues nothing.
          if (v && v->bUse) SaveSysVarList(inner, sVal, false);
          break;
        }
        case TScope::Guild: {
          IGuildVarStore* guild = Player ? Player->VarGuild() : nullptr;
          if (!guild) break;
          std::string inner = Inner(name);
          auto v = guild->Getvar(inner);
          if (v && v->bUse) guild->SetVarValue(inner, sVal);
          break;
        }
        case TScope::Human: {
          if (!owner) break;
          std::string inner = Inner(name);
          auto v = owner->GetSaveVar(inner);
          if (v && v->bUse) owner->SetSaveVar(inner, sVal);
          break;
        }
        case TScope::None:
          break;
      }
    }
  } catch (const std::exception& e) {
    // Exceptions end here, so a failing store does not unwind into the caller.
    OutDebugLog("SetValueOfName: write of " + std::string(sVarName) + " failed: " + e.what());
  } catch (...) {
  }
}

// Text that names no variable comes back trimmed, so a literal can be passed where a name is
// expected. A player variable without a player gives "". Unlike SetValueOfName, exceptions reach
// the caller.
std::string GetValueOfName(std::string_view sVarName, IVarActor* Player) {
  IPlayerVarStore* owner = Player ? Player->VarOwner() : nullptr;
  std::string_view name = TrimBlank(sVarName);
  const int n = GetValNameNo(name);
  if (IsIgnoredGName(name, n)) return std::string(name);
  if (IsPlayerInt(n)) return owner ? std::to_string(owner->GetVar(n, StoreName(name, n))) : std::string();
  if (IsServerInt(n)) return std::to_string(GetGlobalValByNo(n));
  if (IsPlayerText(n)) return owner ? owner->GetStringVal(n, StoreName(name, n)) : std::string();
  if (IsServerText(n)) return GetGlobalAValByNo(n);
  std::string result(name);
  if (n != -1) return result;
  switch (ScopeOf(name)) {
    case TScope::Global: {
      auto v = GetSysvar(Inner(name));
      // For an undeclared variable the result stays the full name, so "GLOBAL(x)" reads as
      // "GLOBAL(x)".
      if (v && v->bUse) result = v->sValue;
      break;
    }
    case TScope::Guild: {
      IGuildVarStore* guild = Player ? Player->VarGuild() : nullptr;
      if (!guild) break;
      auto v = guild->Getvar(Inner(name));
      if (v && v->bUse) result = v->sValue;
      break;
    }
    case TScope::Human: {
      if (!owner) break;
      auto v = owner->GetSaveVar(Inner(name));
      if (v && v->bUse) result = v->sValue;
      break;
    }
    case TScope::None:
      break;
  }
  return result;
}

void SetGlobalScriptKeyValue(IScriptKeyValueStore* store) { g_ScripKeyValue.store(store); }

// Chooses the store only; the list inside it is still to be opened by name through With or Read.
// Callers must expect null, for instance when the player or guild is missing.
IScriptKeyValueStore* GetValueOfNameDic(std::string_view sVarName, IVarActor* Player) {
  IPlayerVarStore* owner = Player ? Player->VarOwner() : nullptr;
  std::string_view name = TrimBlank(sVarName);
  const int n = GetValNameNo(name);
  if (IsIgnoredGName(name, n)) return nullptr;
  // Player integers and texts share one store, so their ranges are merged: 500 to 699 covers both
  // N and S. Numbers 2400 to 2999 are not listed and end in null.
  const bool playerNo = InRange(n, 0, 99) || InRange(n, 200, 399) || InRange(n, 500, 699) ||
                        InRange(n, 1000, 1254) || InRange(n, 1300, 1554) ||
                        InRange(n, 3000, 3499) || n == 100000 || n == 100001;
  if (playerNo) return owner ? owner->ScripKeyValue() : nullptr;
  if (InRange(n, 100, 199) || InRange(n, 400, 499) || InRange(n, 700, 799) || InRange(n, 1600, 2399))
    return g_ScripKeyValue.load();
  if (n != -1) return nullptr;
  switch (ScopeOf(name)) {
    case TScope::Global:
      // No declaration is checked here, unlike in GetValueOfName; the scope marker alone decides.
      return g_ScripKeyValue.load();
    case TScope::Guild: {
      IGuildVarStore* guild = Player ? Player->VarGuild() : nullptr;
      return guild ? guild->ScripKeyValue() : nullptr;
    }
    case TScope::Human:
      return owner ? owner->ScripKeyValue() : nullptr;
    case TScope::None:
      break;
  }
  return nullptr;
}

}  // namespace quarn
