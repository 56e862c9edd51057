// TMyLua.Call and the per-call data.
#include <lua.hpp>

#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "script/npc/MyLua.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/LabelTrail.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

TScriptValue MyLuaValueAt(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN: return TScriptValue::Bool(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) return TScriptValue::Int(lua_tointeger(L, idx));
      return TScriptValue::Double(lua_tonumber(L, idx));
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return TScriptValue::Text(std::string(s, n));
    }
    default: return {};
  }
}

std::uint32_t MyLuaPlayerThreadId(IWorldPlayer* player) {
  TEnvirnoment* e = player ? player->Envir() : nullptr;
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  TThreadPool* pool = t ? t->WorkerPool() : nullptr;
  return pool ? pool->ThreadId() : 0;
}

}  // namespace

bool OnPlayerThread(IWorldPlayer* player) {
  TEnvirnoment* e = player ? player->Envir() : nullptr;
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  return !t || t->IsCurrentThread();
}

void TMyLua::SetExtendInfo() {
  if (!m_L) return;
  lua_pushlightuserdata(m_L, NpcIdx);
  lua_setfield(m_L, LUA_REGISTRYINDEX, "quarn.npc");
  lua_pushlightuserdata(m_L, PlayIdx);
  lua_setfield(m_L, LUA_REGISTRYINDEX, "quarn.player");
}

void TMyLua::Call(TScriptValue& Result, IWorldPlayer* PlayObject, const std::string& sFunc,
                  const std::vector<TLuaArg>& args, const TScriptValue& def) {
  Result = def;
  if (!m_L || g_boExitServer.load(std::memory_order_relaxed)) return;
  if (PlayObject && !OnPlayerThread(PlayObject)) {
    OutScriptLogF(">>>Lua跨线程调用[%s]-%s:%u-%u", sFunc.c_str(), PlayObject->CharName().c_str(),
                  CurrentOsThreadId(), MyLuaPlayerThreadId(PlayObject));
    return;
  }
  std::lock_guard<std::recursive_mutex> g(m_lock);
  TMyLuaRun run(*this);
  const int top = lua_gettop(m_L);
  if (lua_getglobal(m_L, sFunc.c_str()) != LUA_TFUNCTION) {
    lua_settop(m_L, top);
    return;
  }
  for (const TLuaArg& a : args) {
    if (a.boInt)
      lua_pushinteger(m_L, static_cast<lua_Integer>(a.n));
    else
      lua_pushlstring(m_L, a.s.data(), a.s.size());
  }
  IWorldPlayer* prev = PlayIdx;
  PlayIdx = PlayObject;
  SetExtendInfo();
  const int r = lua_pcall(m_L, static_cast<int>(args.size()), 1, 0);
  if (r == LUA_OK) {
    Result = MyLuaValueAt(m_L, -1);
  } else {
    const char* msg = lua_tostring(m_L, -1);
    const std::string text = "[Lua] " + sFunc + ": " + (msg ? msg : "?");
    if (OnError)
      OnError(text);
    else
      OutScriptLog(text);
  }
  PlayIdx = prev;
  lua_settop(m_L, top);
}

}  // namespace quarn
