// Script variables from Lua: the numbered server-wide values, the named
// saved globals, the player's and the guild's saved variables, quest
// flags, the clears and the text-variable tags. The stores are the ones
// the text scripts use; this file reads the Lua arguments, picks the store
// and converts the values at the boundary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "lua/world/DataFunctions.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/VarActions.h"
#include "script/actions/VarKit.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "script/textvars/TextVars.h"
#include "config/ConfigStore.h"

namespace quarn::luahost {

namespace lua_vars {

// At most this many names of a "|" list are cleared by clearglobalcustvar
// (the text action takes as many).
constexpr std::size_t kLuaGlobalClearNames = 51;

// None marks a number outside the ranges that scripts may reach.
enum class TGlobalKind : std::uint8_t { None, Int, Text };

// Sorts a variable number into the integer or the text store: 150 is an integer, 750 a text, 500
// neither. SetSysVar and GetSysVar both ask here, so a range changed here changes for reading and
// writing together.
TGlobalKind GlobalKindOf(int n) {
  if ((n >= 100 && n <= 199) || (n >= 400 && n <= 499) || (n >= 1600 && n <= 1999)) return TGlobalKind::Int;
  if ((n >= 700 && n <= 799) || (n >= 2000 && n <= 2399)) return TGlobalKind::Text;
  return TGlobalKind::None;
}

// "Integer" and "String" in any letter case; anything else none.
TVarType VarTypeOfText(const std::string& s) {
  if (SameTextAscii(s, "Integer")) return VInteger;
  if (SameTextAscii(s, "String")) return VString;
  return vNone;
}

// None is a real answer, not just a default: GetPlayVar uses it to recognise its short form, and
// the other callers then touch no store.
enum class TPlayVarKind : std::uint8_t { None, Human, Guild };
TPlayVarKind KindOf(const std::string& s) {
  const std::string u = UpperAscii(s);
  if (u == "HUMAN") return TPlayVarKind::Human;
  if (u == "GUILD") return TPlayVarKind::Guild;
  return TPlayVarKind::None;
}

// The player's guild as the variable actions reach it, or nullptr.
IScriptGuildVars* GuildOf(TPlayObject* p) {
  TScriptPlayerRef ref(p);
  return VarGuildOf(ref.get());
}

// Text without a bar comes back whole, so an empty text gives a list of one empty name, not an
// empty list. "A|B" gives two names.
std::vector<std::string> NameList(const std::string& s) {
  if (s.find('|') == std::string::npos) return {s};
  return SplitDelimitedText(s, '|');
}

// Keeps the low 32 bits, so a large value wraps and is not clamped: 4294967297 becomes 1, and
// 2147483648 becomes -2147483648.
std::int32_t Low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace lua_vars

using namespace lua_vars;

// The name is turned into a number, and the number picks the store and the way argument 2 is read.
// A name outside the ranges changes nothing and raises no error here.
int SetSysVar(TMyLua&, lua_State* L) {
  const int n = GetValNameNo(LuaArgText(L, 1));
  switch (GlobalKindOf(n)) {
    case TGlobalKind::Int: SetGlobalValByNo(n, Low32(LuaArgInt(L, 2))); break;
    case TGlobalKind::Text: SetGlobalAValByNo(n, LuaArgText(L, 2)); break;
    case TGlobalKind::None: break;
  }
  return 0;
}

// The counterpart of SetSysVar. For a name outside the ranges no value is returned, so the script
// sees nil, not 0 or an empty text.
int GetSysVar(TMyLua&, lua_State* L) {
  const int n = GetValNameNo(LuaArgText(L, 1));
  switch (GlobalKindOf(n)) {
    case TGlobalKind::Int: return LuaResult(L, {TLuaValue::Int(Low32(GetGlobalValByNo(n)))});
    case TGlobalKind::Text: return LuaResult(L, {TLuaValue::Text(GetGlobalAValByNo(n))});
    case TGlobalKind::None: break;
  }
  return 0;
}

// The type comes first here and the name second. A type word that is not recognised is still
// passed on, as vNone.
int IniSysVar(TMyLua&, lua_State* L) {
  const TVarType t = VarTypeOfText(LuaArgText(L, 1));
  const std::string name = LuaArgText(L, 2);
  if (!name.empty()) DefSysVarList(name, t, 0);
  return 0;
}

// Values are stored as text and converted by the stored type; an integer whose text is no number
// reads as 0. An unknown name returns nothing.
int GetSysVarEx(TMyLua&, lua_State* L) {
  const std::string name = LuaArgText(L, 1);
  std::optional<TVarInfo> v = name.empty() ? std::nullopt : GetSysvar(name);
  if (!v) return 0;
  if (v->btType == VarTypeByte(VInteger))
    return LuaResult(L, {TLuaValue::Int(static_cast<std::int32_t>(StrToInt32Def(v->sValue, 0)))});
  return LuaResult(L, {TLuaValue::Text(v->sValue)});
}

// Writes to a variable that already exists and is in use; it does not declare one. The stored
// type, not the Lua type of argument 2, decides how the value is read. Argument 3 must be exactly
// 1 for the save flag to be set.
int SetSysVarEx(TMyLua&, lua_State* L) {
  const std::string name = LuaArgText(L, 1);
  std::optional<TVarInfo> v = name.empty() ? std::nullopt : GetSysvar(name);
  if (!v || !v->bUse) return 0;
  const std::string value =
      v->btType == VarTypeByte(VInteger) ? std::to_string(LuaArgInt(L, 2)) : LuaArgText(L, 2);
  SetSysVarValue(name, value, LuaArgInt(L, 3) == 1);
  return 0;
}

// Arguments after the player: type, "HUMAN" or "GUILD", then one name or a "|" list, with the one
// type applied to the whole list.
int IniPlayVar(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "iniplayvar");
  if (!p) return 0;
  const TVarType t = VarTypeOfText(LuaArgText(L, 2));
  const TPlayVarKind kind = KindOf(LuaArgText(L, 3));
  const std::vector<std::string> names = NameList(LuaArgText(L, 4));
  if (kind == TPlayVarKind::Human) {
    for (const std::string& n : names) p->Vart().DefSaveVar(n, t);
  } else if (kind == TPlayVarKind::Guild) {
    // A player without a guild declares nothing. Guild names are upper-cased here because
    // GetPlayVar and SetPlayVar look them up in upper case.
    if (IScriptGuildVars* g = GuildOf(p))
      for (const std::string& n : names)
        if (!n.empty()) g->DefSysVarList(UpperAscii(n), t);
  }
  return 0;
}

// Reads a saved variable of the player or of the player's guild. An unknown variable, a missing
// guild or an unknown kind returns nothing to the script.
int GetPlayVar(TMyLua& lua, lua_State* L) {
  std::string kindText = LuaArgText(L, 2);
  std::string name = LuaArgText(L, 3);
  TPlayVarKind kind = KindOf(kindText);
  // The two-argument form: the second argument is the name of a player
  // variable.
  if (name.empty() && kind == TPlayVarKind::None) {
    // With "score" as the second argument and no third, the kind is None and the name becomes
    // "score". A variable called "HUMAN" or "GUILD" cannot be read this way, since that word is
    // taken as the kind and the name stays empty.
    name = kindText;
    kind = TPlayVarKind::Human;
  }
  TPlayObject* p = GetPlayObj(lua, L, "GetPlayVar");
  if (!p || name.empty()) return 0;
  std::optional<TVarInfo> v;
  if (kind == TPlayVarKind::Human) {
    v = p->Vart().GetSaveVar(UpperAscii(name));
  } else if (kind == TPlayVarKind::Guild) {
    if (IScriptGuildVars* g = GuildOf(p)) v = g->Getvar(UpperAscii(name));
  }
  if (!v) return 0;
  // Integers are read at 64 bits, so a stored value beyond the 32-bit range is not cut here.
  if (v->btType == VarTypeByte(VInteger)) return LuaResult(L, {TLuaValue::Int64(VarTextToInt64(v->sValue))});
  return LuaResult(L, {TLuaValue::Text(v->sValue)});
}

// Arguments after the player: kind, name, value, and 1 to save. The variable must have been
// declared, for example by IniPlayVar; otherwise the call does nothing.
int SetPlayVar(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetPlayVar");
  if (!p) return 0;
  const TPlayVarKind kind = KindOf(LuaArgText(L, 2));
  const std::string name = UpperAscii(LuaArgText(L, 3));
  const bool save = LuaArgInt(L, 5) == 1;
  if (name.empty()) return 0;
  // The value can be read only once the variable's stored type is known, so both branches look the
  // variable up first and then call this. Integers wrap to 32 bits.
  auto valueFor = [L](const TVarInfo& v) {
    return v.btType == VarTypeByte(VInteger) ? std::to_string(Low32(LuaArgInt(L, 4))) : LuaArgText(L, 4);
  };
  if (kind == TPlayVarKind::Human) {
    std::optional<TVarInfo> v = p->Vart().GetSaveVar(name);
    if (!v || !v->bUse) return 0;
    // The stored type is handed back unchanged, so setting a value does not redefine the variable.
    p->Vart().SetSaveVar(name, valueFor(*v), save, static_cast<TVarType>(v->btType), false);
  } else if (kind == TPlayVarKind::Guild) {
    IScriptGuildVars* g = GuildOf(p);
    // A missing guild becomes a missing variable, so the one test below covers both.
    std::optional<TVarInfo> v = g ? g->Getvar(name) : std::nullopt;
    if (!v || !v->bUse) return 0;
    g->SetSaveVar(name, valueFor(*v), save);
  }
  return 0;
}

// A flag number out of range is ignored. The range is tested on the 64-bit value before it is
// narrowed; otherwise 4294967297 would wrap and set flag 1. A third argument other than 0 counts
// as 1.
int SetFlagStatus(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetFlagStatus");
  if (!p) return 0;
  const std::int64_t flag = LuaArgInt(L, 2);
  if (flag < 1 || flag > kQuestFlagMax) return 0;
  p->SetQuestFlagStatus(static_cast<std::int32_t>(flag), static_cast<std::int32_t>(LuaArgInt(L, 3) != 0));
  return 0;
}

int GetFlagStatus(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetFlagStatus");
  if (!p) return 0;
  const std::int64_t flag = LuaArgInt(L, 2);
  // Outside 1..1024 (below as above): -1.
  if (flag < 1 || flag > kQuestFlagMax) return LuaResult(L, {TLuaValue::Int(-1)});
  return LuaResult(L, {TLuaValue::Int(p->GetQuestFalgStatus(static_cast<std::int32_t>(flag)))});
}

// "*" clears the whole list; otherwise the named variables are emptied one by one. Names that are
// unknown or not in use are skipped, so clearing does not create entries.
int ClearGlobalCustVar(TMyLua&, lua_State* L) {
  const std::string arg = LuaArgText(L, 1);
  if (arg == "*") {
    ClearSysVarList("system", true);
    return 0;
  }
  std::vector<std::string> names;
  if (arg.find('|') == std::string::npos) {
    names.push_back(arg);
  } else {
    std::string rest = arg, one;
    // Takes one name off the front in each round. Names past the limit are dropped without a
    // message.
    while (!rest.empty() && names.size() < kLuaGlobalClearNames) {
      rest = GetValidStr3(rest, one, "|");
      names.push_back(one);
    }
  }
  for (const std::string& n : names) {
    if (n.empty()) continue;
    std::optional<TVarInfo> v = GetSysvar(n);
    if (v && v->bUse) SaveSysVarList(n, "", true);
  }
  return 0;
}

// Arguments: guilds, then variables, each a "|" list or "*" for all. The star counts only when it
// is the whole text; in "A|*" it is taken as a name.
int ClearGuildCustVar(TMyLua&, lua_State* L) {
  const std::string which = LuaArgText(L, 1), vars = LuaArgText(L, 2);
  if (which.empty() || vars.empty()) return 0;
  TVarGuildLink link = VarGuilds();
  std::vector<IScriptGuildVars*> guilds;
  if (which == "*") {
    if (link.All) link.All(guilds);
  } else if (link.FindByName) {
    // Names that match no guild are left out, and the rest are still cleared.
    for (const std::string& n : VarSplitStrict(which, '|'))
      if (IScriptGuildVars* g = n.empty() ? nullptr : link.FindByName(n)) guilds.push_back(g);
  }
  const std::vector<std::string> names = VarSplitStrict(vars, '|');
  for (IScriptGuildVars* g : guilds) {
    if (vars == "*") {
      g->ClearSysVar(true);
      continue;
    }
    for (const std::string& n : names) {
      const std::string name = UpperAscii(n);
      if (name.empty()) continue;
      std::optional<TVarInfo> v = g->Getvar(name);
      // An emptied variable stays declared by this call: its value is set to the empty text, where
      // the "*" form calls ClearSysVar instead.
      if (v && v->bUse) g->SetSaveVar(name, "", true);
    }
  }
  return 0;
}

// Clears variables of one player, or, when argument 1 names no player, the listed variables
// through ClearTemp and the game database. On the cross server it does nothing.
int ClearHumCustVar(TMyLua& lua, lua_State* L) {
  if (IsKuaFu()) return 0;
  // A missing player is no error here: the clear then reaches every
  // character that is not online.
  TPlayObject* p = GetPlayObj(lua, L, "ClearHumCustVar");
  const std::string arg = LuaArgText(L, 2);
  if (arg.empty()) return 0;
  std::vector<std::string> names;
  // For "*" the list stays empty. With a player that empty list goes on to ClearPlayerVar; without
  // one the call ends below, so a star cannot start a clear over all characters.
  if (arg != "*") names = SplitDelimitedText(arg, '|');
  if (p) {
    TScriptPlayerRef ref(p);
    ClearPlayerVar(ref.get(), names);
    return 0;
  }
  if (names.empty()) return 0;
  ClearTemp(names);
  TVarDbLink db = VarDb();
  for (const std::string& n : names) {
    if (n.empty()) continue;
    // A missing database worker is logged for each name, and the loop goes on; ClearTemp has
    // already run by then.
    if (db.ClearVar)
      db.ClearVar(1, n);
    else
      OutErrorLog("lua.ClearHumCustVar: no game database worker; " + n + " is not cleared in the database");
  }
  return 0;
}

// Gives the text of a variable tag, written with or without its angle brackets: "<$X>" and "$X"
// both lead to the name "$X" and the tag "<$X>". Without a player or a name the answer is the text
// "0".
int GetConst(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetConst");
  const std::string arg = LuaArgText(L, 2);
  if (!p || arg.empty()) return LuaResult(L, {TLuaValue::Text("0")});
  std::string tag = arg, name;
  if (arg.size() >= 2 && arg.front() == '<' && arg.back() == '>') {
    name = arg.substr(1, arg.size() - 2);
  } else {
    name = arg;
    tag = "<" + arg + ">";
  }
  // The tag is passed in as the text to work on and is returned afterwards, so it carries the
  // result.
  GetVariableText(lua.NpcIdx, *p, tag, name);
  return LuaResult(L, {TLuaValue::Text(tag)});
}

// Accepts the call and returns nothing, so a script that uses it runs on without any variable
// being changed.
int GuildVarNothing(TMyLua&, lua_State*) { return 0; }

}  // namespace quarn::luahost
