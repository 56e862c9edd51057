// Custom variables: VAR, CALCVAR, REVGUILDVAR, SAVEVAR, SAVEGUILDVAR,
// SETHUMVAR, SYSVARJOIN and the clears (CLEARHUMCUSTVAR,
// CLEARGLOBALCUSTVAR, CLEARGUILDCUSTVAR, CLEARGLOBALVAR).
//
// A player's HUMAN variable declared before his saved variables arrived
// from the game database (after the entry's wait, or never) holds only the
// declaration's "0" or empty text until something writes it or the stored
// row takes its place (TPlayVar::DeclaredOnly). SAVEVAR of such a variable
// would write that text over the stored value: it is refused with an error
// line. A variable the script wrote meanwhile is saved as ever (its value
// is the newer one).
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/VarKit.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/BaseObject.h"
#include "engine/startup/Placeholders.h"

namespace quarn {

namespace var_custom {

constexpr std::int32_t kCmdVar = 74, kCmdCalcVar = 77, kCmdSaveVar = 76, kCmdSetHumVar = 82;
constexpr std::int32_t kCmdRevGuildVar = 864, kCmdSaveGuildVar = 863, kCmdSysVarJoin = 835;
constexpr std::int32_t kCmdClearHumCustVar = 408, kCmdClearGlobalVar = 409, kCmdClearGlobalCustVar = 410,
                       kCmdClearGuildCustVar = 412;
// CLEARGLOBALCUSTVAR takes at most this many names of a "|" list.
constexpr std::size_t kMaxGlobalClearNames = 51;
// The global tables CLEARGLOBALVAR empties.
constexpr int kGlobalValSlots = 500, kGlobalAValSlots = 500;
// Request 1048's kind for every character's variables.
constexpr int kClearVarOfCharacters = 1;

// A custom variable as found in its scope.
struct TFound {
  TVarScope scope = TVarScope::None;
  TPlayObject* player = nullptr;
  IScriptGuildVars* guild = nullptr;
  std::optional<TVarInfo> var;
  bool reachable = false;  // the scope exists (a guild for GUILD ...)
};

TFound FindScoped(IScriptPlayer* p, const std::string& sScope, const std::string& sName) {
  TFound f;
  f.scope = VarScopeOf(sScope);
  switch (f.scope) {
    case TVarScope::Human:
      f.player = VarPlayOf(p);
      if (!f.player) break;
      f.reachable = true;
      f.var = f.player->Vart().GetSaveVar(sName);
      break;
    case TVarScope::Guild:
      f.guild = VarGuildOf(p);
      if (!f.guild) break;
      f.reachable = true;
      f.var = f.guild->Getvar(UpperAscii(sName));
      break;
    case TVarScope::Global:
      f.reachable = true;
      f.var = GetSysvar(sName);
      break;
    case TVarScope::None:
      break;
  }
  return f;
}

bool InUse(const std::optional<TVarInfo>& v) { return v && v->bUse; }

std::int32_t Int32Of(const std::string& s) {
  std::int32_t n = 0;
  return ParseVarInt32(s, n) ? n : 0;
}

// Integer results past 32 bits stop at the limit.
std::int32_t Saturate(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

void RemoveAll(std::string& s, const std::string& what) {
  if (what.empty()) return;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(what, from)) != std::string::npos; from = at + what.size())
    out.append(s, from, at - from);
  out.append(s, from, std::string::npos);
  s = std::move(out);
}

// The new value of an operation; nullopt: nothing changes.
std::optional<std::string> Calc(const TVarInfo& v, char op, const std::string& operand) {
  if (v.btType < 2) {
    const std::int64_t cur = Int32Of(v.sValue), arg = Int32Of(operand);
    switch (op) {
      case '+': return std::to_string(Saturate(cur + arg));
      case '-': return std::to_string(Saturate(cur - arg));
      case '*': return std::to_string(Saturate(cur * arg));
      case '/':
        if (arg <= 0) return std::nullopt;
        // Halves go to the even neighbour.
        return std::to_string(Saturate(static_cast<std::int64_t>(
            std::nearbyint(static_cast<double>(cur) / static_cast<double>(arg)))));
      case '=': return operand;
      default: return std::nullopt;
    }
  }
  if (v.btType == 2) {
    std::string s = v.sValue;
    switch (op) {
      case '+': return s + operand;
      case '-': RemoveAll(s, operand); return s;
      case '=': return operand;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

void DoVar(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  TVarType type = vNone;
  if (SameTextAscii(a.sParam1, "Integer")) type = VInteger;
  if (SameTextAscii(a.sParam1, "String")) type = VString;
  if (a.sParam2.empty() || a.sParam3.empty() || type == vNone) {
    ScriptActionError(npc, p, "", a, "VAR");
    return;
  }
  bool ok = true;
  switch (VarScopeOf(a.sParam2)) {
    case TVarScope::Human: {
      TPlayObject* po = VarPlayOf(p);
      if (!po) return;
      ok = po->Vart().DefSaveVar(a.sParam3, type);
      break;
    }
    case TVarScope::Guild: {
      IScriptGuildVars* g = VarGuildOf(p);
      if (!g) return;
      ok = g->DefSysVarList(UpperAscii(a.sParam3), type);
      break;
    }
    case TVarScope::Global:
      ok = DefSysVarList(a.sParam3, type, static_cast<std::uint8_t>(a.nParam4));
      break;
    case TVarScope::None:
      return;
  }
  if (!ok) ScriptActionError(npc, p, VarExistsText(a.sParam3, a.sParam2), a, "VAR");
}

void WriteCalc(const TFound& f, const std::string& sName, const std::string& value) {
  switch (f.scope) {
    case TVarScope::Human: f.player->Vart().SetSaveVar(sName, value, false, VString, false); break;
    case TVarScope::Guild: f.guild->SetSaveVar(UpperAscii(sName), value, true); break;
    case TVarScope::Global: SaveSysVarList(sName, value, false); break;
    case TVarScope::None: break;
  }
}

void DoCalcVar(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty() || a.sParam3.empty()) {
    ScriptActionError(npc, p, "", a, "CALCVAR");
    return;
  }
  TFound f = FindScoped(p, a.sParam1, a.sParam2);
  if (!f.reachable) return;
  if (!InUse(f.var)) {
    ScriptActionError(npc, p, VarMissingText(a.sParam2, a.sParam1), a, "CALCVAR");
    return;
  }
  if (auto v = Calc(*f.var, a.sParam3.front(), a.sParam4)) WriteCalc(f, a.sParam2, *v);
}

IScriptGuildVars* GuildByName(const std::string& sName) {
  TVarGuildLink link = VarGuilds();
  return link.FindByName ? link.FindByName(sName) : nullptr;
}

// The guild named by text 1 and its variable text 2 (upper-cased) when it
// is in use; a missing variable is the script error naming `sShown`.
IScriptGuildVars* NamedGuildVar(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a, const char* sWord,
                                const std::string& sShown, TVarInfo& out) {
  IScriptGuildVars* g = GuildByName(a.sParam1);
  if (!g) return nullptr;
  auto v = g->Getvar(UpperAscii(a.sParam2));
  if (!InUse(v)) {
    ScriptActionError(npc, p, VarMissingText(sShown, ""), a, sWord);
    return nullptr;
  }
  out = *v;
  return g;
}

void DoRevGuildVar(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty() || a.sParam3.empty()) {
    ScriptActionError(npc, p, "", a, "REVGUILDVAR");
    return;
  }
  TVarInfo v;
  IScriptGuildVars* g = NamedGuildVar(npc, p, a, "REVGUILDVAR", a.sParam2, v);
  if (!g) return;
  if (auto nv = Calc(v, a.sParam3.front(), a.sParam4)) g->SetSaveVar(UpperAscii(a.sParam2), *nv, true);
}

// True (with its line) when SAVEVAR would save a HUMAN variable that holds
// only its declaration while the player's saved variables have not arrived.
// Asked before the value is read: a row that holds more than its
// declaration never holds less again.
bool SaveBeforeStoredValue(TNormNpc& npc, TPlayObject& owner, const std::string& name) {
  if (owner.VarsReady() || !owner.Vart().DeclaredOnly(name)) return false;
  const TNpcScriptState* st = FindNpcScripts(npc);
  OutErrorLog("SAVEVAR " + name + ": the saved variables of " + owner.m_sCharName + " (" + owner.m_sUserID +
              ") have not arrived; a variable that holds only its declaration is not saved before they have (label " +
              (st ? st->m_sCurLabel : std::string()) + ")");
  return true;
}

void DoSaveVar(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty()) {
    ScriptActionError(npc, p, "", a, "SAVEVAR");
    return;
  }
  const std::string name = UpperAscii(a.sParam2);
  if (VarScopeOf(a.sParam1) == TVarScope::Human) {
    TPlayObject* owner = VarPlayOf(p);
    if (owner && SaveBeforeStoredValue(npc, *owner, name)) return;
  }
  TFound f = FindScoped(p, a.sParam1, name);
  if (!f.reachable) return;
  if (!InUse(f.var)) {
    ScriptActionError(npc, p, VarMissingText(name, a.sParam1), a, "SAVEVAR");
    return;
  }
  const std::string& value = f.var->sValue;
  if (a.sParam3.empty()) {
    switch (f.scope) {
      case TVarScope::Human: f.player->Vart().SetSaveVar(name, value, true, VString, false); break;
      case TVarScope::Guild: f.guild->SetVarValue(name, value); break;
      case TVarScope::Global: SaveSysVarList(name, value, true); break;
      case TVarScope::None: break;
    }
    return;
  }
  std::string file;
  if (!VarNpcFileName(npc, p, a, "SAVEVAR", a.sParam3, file)) return;
  TIniFileItemConfig* ini = VarIniFiles();
  if (!ini) return;
  std::string section = "GLOBAL";
  if (f.scope == TVarScope::Human) section = f.player->m_sCharName;
  if (f.scope == TVarScope::Guild) section = f.guild->GuildName();
  ini->WriteConfigFileItem(file, section, name, value);
}

void DoSaveGuildVar(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty()) {
    ScriptActionError(npc, p, "", a, "SAVEGUILDVAR");
    return;
  }
  TVarInfo v;
  if (IScriptGuildVars* g = NamedGuildVar(npc, p, a, "SAVEGUILDVAR", UpperAscii(a.sParam2), v))
    g->SetVarValue(UpperAscii(a.sParam2), v.sValue);
}

void DoSetHumVar(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (!LiveScriptPlayer(p)) return;
  const std::string who(TrimBlanks(GetValueOfName(a.sParam1, VarActorOf(p))));
  TDispatchWorld world = DispatchWorld();
  TPlayObject* target = world.PlayerByName ? world.PlayerByName(who) : nullptr;
  if (!target || !ValidCret(target)) return;
  // The variable is the target's: set on his own world thread. The
  // character name must match exactly, letter case included.
  target->RunOnOwnerThread([who, var = a.sParam2, value = a.sParam3](TBaseObject* o) {
    auto* t = dynamic_cast<TPlayObject*>(o);
    if (t && t->m_sCharName == who) SetValueOfName(var, value, t->VarActor(), false);
  });
}

void DoSysVarJoin(TNormNpc& npc, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (!SetSysVarJoin(a.sParam1, static_cast<std::uint8_t>(a.nParam2)))
    ScriptActionError(npc, p, VarMissingText(a.sParam1, ""), a, "SYSVARJOIN");
}

void DoClearHumCustVar(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  if (IsKuaFu() || a.sParam1.empty()) return;
  std::vector<std::string> names;
  if (a.sParam1 != "*") names = SplitDelimitedText(a.sParam1, '|');
  if (a.nParam2 == 1) {
    ClearPlayerVar(p, names);
    return;
  }
  if (names.empty()) return;
  ClearTemp(names);
  TVarDbLink db = VarDb();
  for (const std::string& n : names) {
    if (n.empty()) continue;
    if (db.ClearVar)
      db.ClearVar(kClearVarOfCharacters, n);
    else
      NotPresent("game database workers", "1048 (stored variables are not cleared)");
  }
}

void ClearGlobalOne(const std::string& sName) {
  if (sName.empty()) return;
  if (InUse(GetSysvar(sName))) SaveSysVarList(sName, "", true);
}

void DoClearGlobalCustVar(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  if (a.sParam1 == "*") {
    ClearSysVarList("system", true);
    return;
  }
  if (a.sParam1.find('|') == std::string::npos) {
    ClearGlobalOne(a.sParam1);
    return;
  }
  std::vector<std::string> names = VarSplitStrict(a.sParam1, '|');
  if (names.size() > kMaxGlobalClearNames) names.resize(kMaxGlobalClearNames);
  for (const std::string& n : names) ClearGlobalOne(n);
}

void DoClearGuildCustVar(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  if (a.sParam1.empty() || a.sParam2.empty()) return;
  TVarGuildLink link = VarGuilds();
  std::vector<IScriptGuildVars*> guilds;
  if (a.sParam1 == "*") {
    // A copy of the guild list: the walk holds no lock of the manager's.
    if (link.All) link.All(guilds);
  } else if (link.FindByName) {
    for (const std::string& n : VarSplitStrict(a.sParam1, '|'))
      if (IScriptGuildVars* g = n.empty() ? nullptr : link.FindByName(n)) guilds.push_back(g);
  }
  const std::vector<std::string> names = VarSplitStrict(a.sParam2, '|');
  for (IScriptGuildVars* g : guilds) {
    if (a.sParam2 == "*") {
      g->ClearSysVar(true);
      continue;
    }
    for (const std::string& n : names) {
      const std::string name = UpperAscii(n);
      if (!name.empty() && InUse(g->Getvar(name))) g->SetSaveVar(name, "", true);
    }
  }
}

void DoClearGlobalVar(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&) {
  // One by one: GlobaDyMval stays as it is.
  TGlobalValues& g = GlobalValues();
  for (int i = 0; i < kGlobalValSlots; ++i) g.SetGlobalVal(i, 0);
  for (int i = 0; i < kGlobalAValSlots; ++i) g.SetGlobalAVal(i, std::string());
}

}  // namespace var_custom

void RegisterVarCustomActions() {
  using namespace var_custom;
  RegisterNpcAction(kCmdVar, &DoVar);
  RegisterNpcAction(kCmdCalcVar, &DoCalcVar);
  RegisterNpcAction(kCmdRevGuildVar, &DoRevGuildVar);
  RegisterNpcAction(kCmdSaveVar, &DoSaveVar);
  RegisterNpcAction(kCmdSaveGuildVar, &DoSaveGuildVar);
  RegisterNpcAction(kCmdSetHumVar, &DoSetHumVar);
  RegisterNpcAction(kCmdSysVarJoin, &DoSysVarJoin);
  RegisterNpcAction(kCmdClearHumCustVar, &DoClearHumCustVar);
  RegisterNpcAction(kCmdClearGlobalCustVar, &DoClearGlobalCustVar);
  RegisterNpcAction(kCmdClearGuildCustVar, &DoClearGuildCustVar);
  RegisterNpcAction(kCmdClearGlobalVar, &DoClearGlobalVar);
}

}  // namespace quarn
