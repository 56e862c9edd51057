// Script timers from Lua: a player's timers (fired by the player's run as
// "@OnTimer<id>"), the global timers (fired by the world thread as
// "@OnTimerEx<id>") and a map's timers (fired by the map's run with their
// own label), each set on the thread that owns it.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/Clock.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/SharedRecords.h"
#include "lua/world/MapFunctions.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptHandOff.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/NpcTimers.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

// An interval in seconds as whole milliseconds (halves to even). A negative
// or too long one would wrap into another period (a timer firing on every
// tick): it is refused.
bool TimerPeriodMs(double secs, std::uint32_t& ms) {
  const double v = std::nearbyint(secs * 1000.0);
  if (!(v >= 0.0) || v > static_cast<double>(UINT32_MAX)) return false;
  ms = static_cast<std::uint32_t>(v);
  return true;
}

TEnvirnoment* TimerFindMap(const std::string& id) {
  TMapManager* maps = EnvirMapManager();
  return maps && !id.empty() ? maps->FindMap(id) : nullptr;
}

// A timer of the id in use restarts with the new period and label.
void TimerEnvirOn(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = TimerFindMap(a.sParam1);
  if (!e) return;
  TNpcTimer t;
  t.btID = static_cast<std::int32_t>(a.nParam2);
  t.nStartTime = GetTickCount64();
  t.nRunTick = static_cast<std::uint32_t>(a.nParam3) * 1000u;
  t.sLable = a.sParam4;
  e->SetMapTimer(t);
}

void TimerEnvirOff(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  if (TEnvirnoment* e = TimerFindMap(a.sParam1)) e->DelMapTimer(static_cast<std::int32_t>(a.nParam2));
}

constexpr std::int64_t kTimerMaxSeconds = UINT32_MAX / 1000u;

}  // namespace

int SetOnTimer(TMyLua& lua, lua_State* L) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "SetOnTimer"));
  if (!p) return 0;
  std::uint32_t ms = 0;
  if (!TimerPeriodMs(LuaArgNumber(L, 3), ms)) {
    ScriptActionError(L, "SetOnTimer");
    return 0;
  }
  p->SetOnTimer(static_cast<std::int32_t>(LuaArgInt(L, 2)), ms, static_cast<std::int32_t>(LuaArgInt(L, 4)));
  return 0;
}

int SetOffTimer(TMyLua& lua, lua_State* L) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "SetOffTimer"));
  if (p) p->SetOffTimer(static_cast<std::int32_t>(LuaArgInt(L, 2)));
  return 0;
}

int SetOnTimerEx(TMyLua&, lua_State* L) {
  std::uint32_t ms = 0;
  if (!TimerPeriodMs(LuaArgNumber(L, 2), ms)) {
    ScriptActionError(L, "SetOnTimerEx");
    return 0;
  }
  NpcTimers().Restart(static_cast<std::int32_t>(LuaArgInt(L, 1)), GetTickCount64(), ms);
  return 0;
}

int SetOfftimerEx(TMyLua&, lua_State* L) {
  NpcTimers().Remove(static_cast<std::int32_t>(LuaArgInt(L, 1)));
  return 0;
}

int SetEnvirOnTimer(TMyLua& lua, lua_State* L) {
  TQuestActionInfo a;
  a.sParam1 = LuaArgText(L, 1);
  a.nParam2 = LuaArgInt(L, 2);
  a.nParam3 = LuaArgInt(L, 3);
  a.sParam4 = LuaArgText(L, 4);
  if (a.nParam3 < 0 || a.nParam3 > kTimerMaxSeconds) {
    ScriptActionError(L, "SetEnvirOnTimer");
    return 0;
  }
  TEnvirnoment* e = TimerFindMap(a.sParam1);
  if (!e || !lua.NpcIdx) return 0;
  SyncProcByEnvir(*lua.NpcIdx, e, nullptr, a, &TimerEnvirOn);
  return 0;
}

int SetEnvirOffTimer(TMyLua& lua, lua_State* L) {
  TQuestActionInfo a;
  a.sParam1 = LuaArgText(L, 1);
  a.nParam2 = LuaArgInt(L, 2);
  TEnvirnoment* e = TimerFindMap(a.sParam1);
  if (!e || !lua.NpcIdx) return 0;
  SyncProcByEnvir(*lua.NpcIdx, e, nullptr, a, &TimerEnvirOff);
  return 0;
}

}  // namespace quarn::luahost
