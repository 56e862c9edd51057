// The player's script-variable steps: the copy of the cached variables
// into the player's key/value store once its saved variables have arrived
// (by the first cache action that comes before the step: see
// PlayerVarCachesReady), and of the "Z" ones again at each local midnight;
// and the red-point check (CheckVarChange), which tells the client the
// red-point variables whose values changed: every nRedVarCheckTime seconds
// (0: never on its own), and on the pass after a page or
// SENDREDVARTOCLIENT.
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ScriptKeyValue.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "script/actions/VarKit.h"

namespace quarn {

namespace var_steps {

constexpr std::int32_t kQuestFlagMax = 800;
constexpr Tick kTicksPerSecond = 1000;

// The text inside "<prefix>...)", or false.
bool Inner(const std::string& entry, const char* prefix, std::string& out) {
  const std::string pfx(prefix);
  if (entry.size() <= pfx.size() + 1 || UpperAscii(entry.substr(0, pfx.size())) != pfx || entry.back() != ')')
    return false;
  out = entry.substr(pfx.size(), entry.size() - pfx.size() - 1);
  return true;
}

// The value a red-point entry reports.
std::string RedVarValue(TPlayObject& p, const std::string& entry) {
  std::string name;
  if (Inner(entry, "$HUMAN(", name)) {
    auto v = p.Vart().GetSaveVar(name);
    return v && v->bUse ? v->sValue : std::string();
  }
  if (Inner(entry, "$GUILD(", name)) {
    IVarActor* actor = p.VarActor();
    IGuildVarStore* g = actor ? actor->VarGuild() : nullptr;
    auto v = g ? g->Getvar(UpperAscii(name)) : std::nullopt;
    return v && v->bUse ? v->sValue : std::string();
  }
  if (Inner(entry, "$NATION(", name)) return std::string();  // never reports a change
  if (Inner(entry, "$GLOBAL(", name)) {
    auto v = GetSysvar(name);
    return v && v->bUse ? v->sValue : std::string();
  }
  if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') {
    std::int32_t n = 0;
    if (ParseVarInt32(entry.substr(1, entry.size() - 2), n) && n >= 1 && n <= kQuestFlagMax)
      return p.GetQuestFalgStatus(n) == 1 ? "1" : "0";
    return std::string();
  }
  if (GetValNameNo(entry) < 0) return std::string();
  return GetValueOfName(entry, p.VarActor());
}

// CheckVarChange: sends the entries whose values changed since the last
// check (every entry on the first), as one SM_VARCHANGE with a JSON array
// of {"Name", "Value"}.
void CheckVarChange(TPlayObject& p, const std::vector<std::string>& list) {
  const bool first = p.m_RedVarLast.size() != list.size();
  if (first) p.m_RedVarLast.assign(list.size(), std::string());
  nlohmann::ordered_json changed = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string value = RedVarValue(p, list[i]);
    if (!first && value == p.m_RedVarLast[i]) continue;
    changed.push_back({{"Name", list[i]}, {"Value", value}});
    p.m_RedVarLast[i] = std::move(value);
  }
  if (changed.empty()) return;
  p.SendDefMessage(SM_VARCHANGE, 0, static_cast<std::int64_t>(changed.size()), 0, 0,
                   changed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The cached variables' values into the player's key/value store. At
// log-in a name without a value makes no list; `again` (the daily reset)
// also sets a list whose variable is empty now, so the list follows it.
void LoadVarCache(TPlayObject& p, const std::vector<std::string>& names, bool again) {
  IVarActor* actor = p.VarActor();
  for (const std::string& name : names) {
    if (name.empty()) continue;
    std::string value;
    IScriptKeyValueStore* store = GetValueOfNameDic(name, actor);
    if (store) {
      value = GetValueOfName(name, actor);
    } else {
      // A plain name: the player's saved variable of that name.
      store = p.Vart().ScripKeyValue();
      auto v = p.Vart().GetSaveVar(name);
      if (v && v->bUse) value = v->sValue;
    }
    if (value.empty() && !again) continue;
    store->With(name, !value.empty(), [&](TScriptKvList& list) { list.SetCommaText(value); });
  }
}

// The Unix time at which the local day holding `unix` ends.
std::int64_t VarDayEnd(std::int64_t unix) {
  const std::int64_t start = LocalDayStart(unix);
  // A day is 23 to 25 hours long: the start of the day holding start + 26 h.
  return LocalDayStart(start + 26 * 3600);
}

// The daily reset: the cached variables whose names begin with "Z" (the
// texts that start each day anew) are copied again (not on the cross
// server, which keeps no day of its own).
void DailyVarCache(TPlayObject& p, const TGameConfig& cfg) {
  const std::int64_t unix = GetUnixTime();
  if (p.m_nVarDayEnd == 0) {
    p.m_nVarDayEnd = VarDayEnd(unix);
    return;
  }
  if (unix < p.m_nVarDayEnd) return;
  p.m_nVarDayEnd = VarDayEnd(unix);
  if (IsKuaFu()) return;
  std::vector<std::string> names;
  for (const std::string& name : cfg.HumCacheVarList)
    if (!name.empty() && (name[0] == 'Z' || name[0] == 'z')) names.push_back(name);
  if (!names.empty()) LoadVarCache(p, names, true);
}

// The log-in copy of the cached variables, once, when the saved
// variables are in.
void LoadVarCacheOnce(TPlayObject& p, const TGameConfig& cfg) {
  if (p.m_boVarCacheLoaded || !p.Vart().LoadFinished()) return;
  p.m_boVarCacheLoaded = true;
  LoadVarCache(p, cfg.HumCacheVarList, false);
}

void StepScriptVars(TPlayObject& p) {
  p.VarsReady();  // rows that came after the entry gave up waiting
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  LoadVarCacheOnce(p, *cfg);
  if (p.m_boVarCacheLoaded) DailyVarCache(p, *cfg);
  if (cfg->RedVarList.empty()) {
    p.m_boRedPointSendNow = false;
    return;
  }
  const Tick now = GetTickCount64();
  const bool due = cfg->nRedVarCheckTime > 0 && now >= p.m_dwRedVarCheckTick;
  if (!due && !p.m_boRedPointSendNow) return;
  p.m_boRedPointSendNow = false;
  if (cfg->nRedVarCheckTime > 0)
    p.m_dwRedVarCheckTick = now + static_cast<Tick>(cfg->nRedVarCheckTime) * kTicksPerSecond;
  CheckVarChange(p, cfg->RedVarList);
}

}  // namespace var_steps

bool PlayerVarCachesReady(TPlayObject& p) {
  if (!p.VarsReady()) return false;
  if (const TGameConfig* cfg = g_DataConfig.Get()) var_steps::LoadVarCacheOnce(p, *cfg);
  return true;
}

void RegisterVarPlayerSteps() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPlayStep(TPlayStepKind::Run, "script variables", &var_steps::StepScriptVars); });
}

}  // namespace quarn
