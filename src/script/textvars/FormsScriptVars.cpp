// Parametric text variables of script variables: the named variables of
// the player, its guild and the server, numbered variables of every range,
// entries of key/value lists and the player's timed tasks.
#include <functional>

#include "foundation/globals/NumberText.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/HUtil32.h"
#include "player/PlayObject.h"
#include "script/actions/VarKit.h"
#include "script/textvars/ParamForms.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/TimesTask.h"

namespace quarn {

namespace {

// Resolves script variables named in the argument of c.name and splices their values into the
// text. Named variables of the player, guild or server end in ShowNamedVar, which shows a
// placeholder and logs when there is none. Numbered variables are first sorted by StrVarKind into
// a store and a value type. The key/value forms share WithKvList, which finds the list and runs
// the form's callback on it, and the last two forms ask the player's timed tasks.
constexpr char kVarMissingFmt[] = "名称：%s 变量%s不存在!";
constexpr char kVarMissingShown[] = "??";
constexpr char kGlobalOwner[] = "全局";

// The variables of the player, or of a hero's live master.
IPlayerVarStore* ScriptVarOwner(TPlayObject& p) {
  // Null when there is no actor or it has no owner, so callers test the result before use.
  IVarActor* a = p.VarActor();
  return a ? a->VarOwner() : nullptr;
}

void ShowNamedVar(TVarCtx& c, const std::optional<TVarInfo>& v, const std::string& owner) {
  // An entry that exists but has bUse unset counts as missing. The owner name serves only the log
  // line.
  if (v && v->bUse) {
    SpliceClient(c, v->sValue);
    return;
  }
  Splice(c, kVarMissingShown);
  OutScriptLogF(kVarMissingFmt, owner.c_str(), c.name.c_str());
}

// The player kinds need a valid player and a variable store; the global kinds do not.
enum class TStrVarKind { None, PlayerInt, PlayerText, GlobalInt, GlobalText };

// Both ends of a range are included and the gaps give None: 450 is GlobalInt, 1300 is PlayerText,
// 1255 is None. The two single numbers differ in type: 100000 is text, 100001 an integer.
TStrVarKind StrVarKind(int n) {
  auto in = [n](int lo, int hi) { return n >= lo && n <= hi; };
  if (in(0, 99) || in(200, 399) || in(500, 599) || in(1000, 1254) || in(2400, 2999) || n == 100001)
    return TStrVarKind::PlayerInt;
  if (in(600, 699) || in(1300, 1554) || in(3000, 3499) || n == 100000) return TStrVarKind::PlayerText;
  if (in(100, 199) || in(400, 499) || in(1600, 1999)) return TStrVarKind::GlobalInt;
  if (in(700, 799) || in(2000, 2399)) return TStrVarKind::GlobalText;
  return TStrVarKind::None;
}

// Runs fn on the key/value list of the form's variable: the list its
// store keeps under the name, else one read from the variable's comma text.
// `second` gets the text after the first ",".
void WithKvList(TVarCtx& c, std::string& second, const std::function<void(const TScriptKvList&)>& fn) {
  // Takes what lies after the first "(" and drops the last character: "X(LIST,KEY)" gives
  // "LIST,KEY". The size test keeps the unsigned length from wrapping when nothing follows the
  // bracket.
  const std::size_t open = c.name.find('(');
  std::string_view arg;
  if (open != std::string::npos && c.name.size() > open + 1)
    arg = std::string_view(c.name).substr(open + 1, c.name.size() - open - 2);
  std::string var;
  // This must be set before fn runs, because the callers' callbacks read it by reference. Only the
  // variable name is upper-cased below, not this text.
  second = GetValidStr3(arg, var, ",");
  const std::string up = UpperAscii(var);
  IVarActor* actor = c.play.VarActor();
  // A successful Read ends the search. With no store, or when Read fails, the variable's comma
  // text is parsed into a temporary list.
  if (IScriptKeyValueStore* store = GetValueOfNameDic(up, actor))
    if (store->Read(up, fn)) return;
  TScriptKvList tmp;
  tmp.SetCommaText(GetValueOfName(up, actor));
  fn(tmp);
}

// Entry i of a list split into key and value; false when out of range.
bool KvEntry(const TScriptKvList& l, std::int64_t i, std::string& key, std::string& value) {
  if (i < 0 || i >= l.Count()) return false;
  const std::string line = l.Lines()[static_cast<std::size_t>(i)];
  // Splits at the first "=": "A=B=C" gives key "A" and value "B=C". A line without "=" is all key
  // with an empty value.
  const std::size_t eq = line.find('=');
  key = line.substr(0, eq);
  value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  return true;
}

}  // namespace

void FormHumanVar(TVarCtx& c) {
  IPlayerVarStore* vars = ScriptVarOwner(c.play);
  // An absent store is passed on as nullopt, so it is shown and logged like a missing variable.
  ShowNamedVar(c, vars ? vars->GetSaveVar(ParamParenArg(c.name)) : std::nullopt, c.play.m_sCharName);
}

void FormGuildVar(TVarCtx& c) {
  ICreatureGuild* guild = c.play.m_MyGuild;
  // A player without a guild gets nothing spliced and no log line, unlike a guild that lacks the
  // variable.
  if (!guild) return;
  const std::string sGuildName = guild->GuildName();
  TVarGuildLink link = VarGuilds();
  // FindByName is a callback that may be unset, so it is tested before the call.
  IScriptGuildVars* vars = link.FindByName ? link.FindByName(sGuildName) : nullptr;
  ShowNamedVar(c, vars ? vars->Getvar(ParamParenArg(c.name)) : std::nullopt, sGuildName);
}

void FormGlobalVar(TVarCtx& c) { ShowNamedVar(c, GetSysvar(ParamParenArg(c.name)), kGlobalOwner); }

void FormStrVar(TVarCtx& c) {
  const std::string name = ParamParenArg(c.name);
  const int n = GetValNameNo(name);
  if (n < 0) return;
  const TStrVarKind kind = StrVarKind(n);
  IPlayerVarStore* vars = nullptr;
  if (kind == TStrVarKind::PlayerInt || kind == TStrVarKind::PlayerText) {
    // Checked for player variables only; global ones are read without it.
    if (!ValidCret(&c.play)) return;
    vars = ScriptVarOwner(c.play);
    if (!vars) return;
  }
  switch (kind) {
    case TStrVarKind::PlayerInt: Splice(c, Dec(vars->GetVar(n, name))); break;
    case TStrVarKind::PlayerText: SpliceClient(c, vars->GetStringVal(n, name)); break;
    case TStrVarKind::GlobalInt: Splice(c, Dec(GetGlobalValByNo(n))); break;
    case TStrVarKind::GlobalText: SpliceClient(c, GetGlobalAValByNo(n)); break;
    case TStrVarKind::None: break;
  }
}

void FormGetStrValueInt(TVarCtx& c) {
  std::string key, value;
  WithKvList(c, key, [&](const TScriptKvList& l) { value = l.Value(key); });
  // An empty or non-numeric value shows 0.
  Splice(c, Dec(StrToIntDef(value, 0)));
}

void FormGetStrValue(TVarCtx& c) {
  std::string key, value;
  WithKvList(c, key, [&](const TScriptKvList& l) { value = l.Value(key); });
  SpliceClient(c, value);
}

void FormGetSortStrValue(TVarCtx& c) {
  std::string num, shown;
  WithKvList(c, num, [&](const TScriptKvList& l) {
    std::string key, value;
    // Entries are numbered from 1, so 1 reads index 0, and the 64-bit type keeps the subtraction
    // from overflowing. Only the part of the value before the first "#" is shown: "A=12#7" gives
    // "12".
    if (KvEntry(l, static_cast<std::int64_t>(ParamNum(num)) - 1, key, value)) GetValidStr3(value, shown, "#");
  });
  SpliceClient(c, shown);
}

void FormGetStrKey(TVarCtx& c) {
  std::string num, shown;
  WithKvList(c, num, [&](const TScriptKvList& l) {
    std::string value;
    // KvEntry's result can be ignored because shown stays empty when the number is out of range.
    KvEntry(l, static_cast<std::int64_t>(ParamNum(num)) - 1, shown, value);
  });
  SpliceClient(c, shown);
}

void FormGetDs(TVarCtx& c) {
  const std::string task = ParamParenArg(c.name);
  // A player without a task list shows 0, as in FormGetDsState.
  Splice(c, Dec(c.play.m_TimesTask ? c.play.m_TimesTask->GetTaskReminTime(task) : 0));
}

void FormGetDsState(TVarCtx& c) {
  const std::string task = ParamParenArg(c.name);
  Splice(c, Dec(c.play.m_TimesTask ? c.play.m_TimesTask->GetTaskState(task) : 0));
}

}  // namespace quarn
