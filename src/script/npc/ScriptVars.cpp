/*
 * Reads, writes, compares and clears the variables that script lines name. A name is first turned
 * into a number, the number into one of four kinds (player or server, integer or text), and the
 * kind selects the store. Player variables go to the player's own store, server variables to the
 * global tables, which need no player. The value functions for conditions and for MOV are built on
 * the same small readers, so a name means the same thing in each of them.
 */
#include "script/npc/ScriptVars.h"

#include <charconv>
#include <limits>

#include "foundation/FileUtil.h"
#include "foundation/globals/PlayerVarTemp.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

bool VarInRange(int n, int lo, int hi) { return n >= lo && n <= hi; }

// An absent or dead player gives no store; the readers then report 0 or empty text and the writers
// do nothing.
IPlayerVarStore* VarStoreOf(IScriptPlayer* player) {
  return player && player->IsValid() ? player->Vars() : nullptr;
}

// The number of a variable name; G000 to G099 (1500 to 1599, which would
// otherwise fall among the T texts) are no variable.
int VarNo(const std::string& name) {
  const int n = GetValNameNo(name);
  // The first letter and the length tell the G names from T names with the same numbers, which
  // must stay usable: VarKindOf counts 1500 to 1554 as player text.
  if (n >= 1500 && n <= 1599 && name.size() == 4 && (name[0] == 'G' || name[0] == 'g')) return -1;
  return n;
}

bool VarNamesVariable(const std::string& s) { return !s.empty() && VarNo(s) >= 0; }

// The name a named ("N$"/"S$") variable is stored under, as the by-name
// readers and writers of the variable table store it.
std::string VarStoreName(const std::string& name, int n) {
  // With number 100001, "N$Gold" is stored as "Gold". For other numbers the name passes unchanged.
  return (n == 100000 || n == 100001) && name.size() >= 2 ? name.substr(2) : name;
}

}  // namespace

// The ranges do not overlap, so the order of the tests does not matter. Numbers in the gaps, such
// as 800 to 999, and the -1 of an unknown name give None, which is why callers need no separate
// check.
TVarKind VarKindOf(int n) {
  if (VarInRange(n, 0, 99) || VarInRange(n, 200, 399) || VarInRange(n, 500, 599) || VarInRange(n, 1000, 1254) ||
      VarInRange(n, 2400, 2999) || n == 100001)
    return TVarKind::PlayerInt;
  if (VarInRange(n, 100, 199) || VarInRange(n, 400, 499) || VarInRange(n, 1600, 1999)) return TVarKind::ServerInt;
  if (VarInRange(n, 600, 699) || VarInRange(n, 1300, 1554) || VarInRange(n, 3000, 3499) || n == 100000)
    return TVarKind::PlayerText;
  if (VarInRange(n, 700, 799) || VarInRange(n, 2000, 2399)) return TVarKind::ServerText;
  return TVarKind::None;
}

// The whole text must be one 32-bit number: "+5" gives 5, while "", "12a" and "2147483648" give
// def.
std::int64_t StrToInt32Def(const std::string& s, std::int64_t def) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  std::int32_t v = 0;
  auto r = std::from_chars(b, e, v);
  if (b == e || r.ec != std::errc() || r.ptr != e) return def;
  return v;
}

namespace {

// The integer value of an integer variable number; false for other kinds.
bool VarReadInt(IScriptPlayer* player, int n, const std::string& name, std::int64_t& out) {
  switch (VarKindOf(n)) {
    case TVarKind::PlayerInt: {
      IPlayerVarStore* v = VarStoreOf(player);
      // The result tells only that the number is of an integer kind. With no store the value is 0
      // and the call still succeeds.
      out = v ? v->GetVar(n, VarStoreName(name, n)) : 0;
      return true;
    }
    case TVarKind::ServerInt: out = GetGlobalValByNo(n); return true;
    default: return false;
  }
}

bool VarReadText(IScriptPlayer* player, int n, const std::string& name, std::string& out) {
  switch (VarKindOf(n)) {
    case TVarKind::PlayerText: {
      IPlayerVarStore* v = VarStoreOf(player);
      out = v ? v->GetStringVal(n, VarStoreName(name, n)) : std::string();
      return true;
    }
    case TVarKind::ServerText: out = GetGlobalAValByNo(n); return true;
    default: return false;
  }
}

}  // namespace

int ScriptVarNo(const std::string& name) { return name.empty() ? -1 : VarNo(name); }

bool ScriptVarReadInt(IScriptPlayer* player, int n, const std::string& name, std::int64_t& out) {
  return VarReadInt(player, n, name, out);
}

bool ScriptVarReadText(IScriptPlayer* player, int n, const std::string& name, std::string& out) {
  return VarReadText(player, n, name, out);
}

// As with the reads, true means that the kind fits; without a live player the value is dropped and
// true still returned.
bool ScriptVarWriteInt(IScriptPlayer* player, int n, const std::string& name, std::int64_t value) {
  switch (VarKindOf(n)) {
    case TVarKind::PlayerInt:
      if (IPlayerVarStore* v = VarStoreOf(player)) v->SetVar(n, value, VarStoreName(name, n));
      return true;
    case TVarKind::ServerInt: SetGlobalValByNo(n, value); return true;
    default: return false;
  }
}

bool ScriptVarWriteText(IScriptPlayer* player, int n, const std::string& name, const std::string& value) {
  switch (VarKindOf(n)) {
    case TVarKind::PlayerText:
      if (IPlayerVarStore* v = VarStoreOf(player)) v->SetStringVal(n, value, VarStoreName(name, n));
      return true;
    case TVarKind::ServerText: SetGlobalAValByNo(n, value); return true;
    default: return false;
  }
}

// Accepts integer variables only, and leaves nValue alone on failure so that a caller's default
// survives.
bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::int64_t& nValue) {
  if (sMsg.empty()) return false;
  std::int64_t v = 0;
  if (!VarReadInt(player, VarNo(sMsg), sMsg, v)) return false;
  nValue = v;
  return true;
}

bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::uint64_t& nValue) {
  std::int64_t v = 0;
  if (!ConditionOfGetValValue(player, sMsg, v)) return false;
  // The bits are kept, so a stored -1 comes out as the largest 64-bit value.
  nValue = static_cast<std::uint64_t>(v);
  return true;
}

bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::int32_t& nValue) {
  std::int64_t v = 0;
  if (!ConditionOfGetValValue(player, sMsg, v)) return false;
  // Keeps the low 32 bits: 4294967301 becomes 5.
  nValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

bool ConditionOfGetValValue(IScriptPlayer* player, const std::string& sMsg, std::string& sValue) {
  if (sMsg.empty()) return false;
  return VarReadText(player, VarNo(sMsg), sMsg, sValue);
}

// Unlike the condition readers, this one also takes text variables and always overwrites nValue.
// Text "42" gives 42, text "abc" gives -1 with true, and a name that is no variable gives 0 with
// false.
bool GetValValue(IScriptPlayer* player, const std::string& sValName, std::int64_t& nValue) {
  nValue = 0;
  const int n = VarNo(sValName);
  if (VarReadInt(player, n, sValName, nValue)) return true;
  std::string s;
  if (!VarReadText(player, n, sValName, s)) return false;
  nValue = StrToInt32Def(s, -1);
  return true;
}

// Sorts a comparison by the form of its operands. 0 and 1 have a scoped name on the left and take
// the right side from the third parameter; 2 to 4 have a plain variable on the left; 5 and 6
// compare two literals; -1 fits no form.
int VarCompareType(const TQuestConditionInfo& info) {
  const std::string& p1 = info.sParam1;
  const std::string& p2 = info.sParam2;
  const std::string& p3 = info.sParam3;
  if (IsVarNumber(p1)) {
    if (VarNamesVariable(p3)) return 0;
    if (!p3.empty() && IsStringNumber(p3)) return 1;
    return -1;
  }
  if (!VarNamesVariable(p1)) {
    // Both sides must be numbers of 0 or more: "10" and "20" give 6, but "-5" and "3" fall through
    // to the text form 5.
    if (StrToInt32Def(p1, -1) >= 0 && StrToInt32Def(p2, -1) >= 0) return 6;
    if (!p2.empty()) return 5;
    return -1;
  }
  if (VarNamesVariable(p2)) return 2;
  if (IsVarNumber(p2) && !p3.empty()) return 3;
  if (!p2.empty() && IsStringNumber(p2)) return 4;
  return -1;
}

bool CheckVarNameNo(IScriptPlayer* player, const TQuestConditionInfo& info, std::int64_t& left,
                    std::int64_t& right) {
  left = right = -1;
  // The result has two meanings. For forms 4 and 6 true says that left and right are filled for
  // the caller to compare; for form 5 it is already the outcome of the text comparison, and both
  // numbers stay -1.
  switch (VarCompareType(info)) {
    case 4: {
      right = info.nParam2;
      std::int64_t v = 0;
      const bool ok = GetValValue(player, info.sParam1, v);
      left = v;
      return ok;
    }
    case 5: return info.sParam1 == info.sParam2;
    case 6:
      left = StrToInt32Def(info.sParam1, 0);
      right = StrToInt32Def(info.sParam2, 0);
      return true;
    default: return false;
  }
}

void SetScriptVarRet(IScriptPlayer* player, const std::string& sVarName, std::int64_t nRet,
                     const std::string& sRet) {
  const int n = VarNo(sVarName);
  if (n <= 0) return;
  IPlayerVarStore* v = VarStoreOf(player);
  if (!v) return;
  // Only player variables take a result; a server variable's name leaves everything unchanged.
  switch (VarKindOf(n)) {
    case TVarKind::PlayerInt: v->SetVar(n, nRet, VarStoreName(sVarName, n)); break;
    case TVarKind::PlayerText: v->SetStringVal(n, sRet, VarStoreName(sVarName, n)); break;
    default: break;
  }
}

// nKind tells which output was filled: 1 for nValue, 0 for sValue. The other one keeps what the
// caller had in it.
bool GetValNameValue(IScriptPlayer* player, const std::string& sName, std::string& sValue, std::int64_t& nValue,
                     int& nKind) {
  const int n = VarNo(sName);
  if (VarReadInt(player, n, sName, nValue)) {
    nKind = 1;
    return true;
  }
  if (VarReadText(player, n, sName, sValue)) {
    nKind = 0;
    return true;
  }
  nValue = -1;
  nKind = -1;
  return false;
}

bool SetValNameValue(IScriptPlayer* player, const std::string& sName, const std::string& sValue,
                     std::int64_t nValue, int nKind) {
  const int n = VarNo(sName);
  const TVarKind k = VarKindOf(n);
  // Kind 1 fits only integer targets and kind 0 only text ones. Kind 3 says that both values are
  // given and lets the target choose.
  const bool toInt = IsIntVarKind(k) && (nKind == 1 || nKind == 3);
  const bool toText = IsTextVarKind(k) && (nKind == 0 || nKind == 3);
  if (!toInt && !toText) return false;
  // The server kinds come first because they can be stored without a live player; the player kinds
  // fail without one.
  if (k == TVarKind::ServerInt) {
    SetGlobalValByNo(n, nValue);
  } else if (k == TVarKind::ServerText) {
    SetGlobalAValByNo(n, sValue);
  } else {
    IPlayerVarStore* v = VarStoreOf(player);
    if (!v) return false;
    if (toInt)
      v->SetVar(n, nValue, VarStoreName(sName, n));
    else
      v->SetStringVal(n, sValue, VarStoreName(sName, n));
  }
  return true;
}

void ClearPlayerVar(IScriptPlayer* player, const std::vector<std::string>& sVarList) {
  IPlayerVarStore* v = VarStoreOf(player);
  if (!v) return;
  // An empty list means all saved variables here, whereas ClearTemp does nothing for one.
  if (sVarList.empty()) {
    player->ClearSysVar(true);
    return;
  }
  for (const std::string& name : sVarList)
    if (v->GetSaveVar(UpperAscii(name))) v->SetSaveVar(UpperAscii(name), "");
}

void ClearTemp(const std::vector<std::string>& sVarList) {
  if (sVarList.empty()) return;
  std::vector<std::string> names;
  names.reserve(sVarList.size());
  // Uppercased once before the walk, as the keys are looked up in that form for every entry.
  for (const std::string& n : sVarList) names.push_back(UpperAscii(n));
  AllPlayerVarTemp().ForEachEntry([&](TPlayerVarTempEntry& e) {
    for (const std::string& n : names) {
      auto it = e.vars.find(n);
      // The entry stays in the table with its type; only its value goes back to "0" or to empty
      // text.
      if (it != e.vars.end()) it->second.sValue = it->second.btType == VarTypeByte(VInteger) ? "0" : "";
    }
  });
}

// Tries the forms A to E in order and the first match decides, so a later form may rely on the
// earlier ones having failed. Each failure logs one MOV error.
void MovData(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  auto fail = [&] { ScriptActionError(npc, player, "", info, "MOV"); };
  const std::string& p1 = info.sParam1;
  const std::string& p2 = info.sParam2;
  if (p1.empty()) {
    fail();
    return;
  }
  // Under kCmdMov the forms C and D are skipped, so a second parameter that names a variable
  // reaches E and is treated as a literal.
  const bool boMovEx = info.nCMDCode != kCmdMov;
  std::string s;
  std::int64_t n = 0;
  // Filled by the reads below. E reads the target itself just to learn its kind, then overwrites
  // it with p2 or nParam2 accordingly.
  int kind = -1;
  if (IsVarNumber(p1)) {  // A: a scoped target changes nothing here
    if (VarNamesVariable(info.sParam3) && !GetValNameValue(player, info.sParam3, s, n, kind)) fail();
    return;
  }
  if (!VarNamesVariable(p1)) {
    fail();
    return;
  }
  if (p2.size() >= 2 && p2.front() == '<' && p2.back() == '>') {  // B: the tag text as text
    // Kind 0 makes an integer target fail instead of storing a number for the tag.
    if (!SetValNameValue(player, p1, p2, 0, 0)) fail();
    return;
  }
  if (boMovEx && VarNamesVariable(p2)) {  // C: variable to variable
    // The source's kind goes with the value, so copying between an integer and a text variable
    // fails.
    if (!GetValNameValue(player, p2, s, n, kind) || !SetValNameValue(player, p1, s, n, kind)) fail();
    return;
  }
  if (boMovEx && IsVarNumber(p2)) {  // D: the scoped variable's value, as C would store it
    const std::string value = GetValueOfName(p2, player ? player->VarActor() : nullptr);
    // Kind 3 passes the value in both shapes: "12" arrives as 12 in an integer target and as "12"
    // in a text one.
    if (!SetValNameValue(player, p1, value, VarTextToInt64(value), 3)) fail();
    return;
  }
  // E: the literal, as text or as the number the loader read.
  if (!GetValNameValue(player, p1, s, n, kind) || !SetValNameValue(player, p1, p2, info.nParam2, kind)) fail();
}

}  // namespace quarn
