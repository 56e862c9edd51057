// TMyLua.Call and the per-call data.
#include <lua.hpp>

#include <cmath>
#include <exception>
#include <limits>

#include "foundation/AsciiText.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/LauncherLink.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/LauncherIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayScriptPay.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/LabelTrail.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// Calls into Lua open on this thread (all states together).
thread_local int t_MyLuaCallDepth = 0;
// The refusal beyond kMaxLuaCallDepth was logged on this thread.
thread_local bool t_MyLuaDepthRefusedLogged = false;

// One Lua result as the game keeps it: whole numbers within 32 bits stay
// integers, larger ones and fractions become doubles.
TScriptValue MyLuaValueAt(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN: return TScriptValue::Bool(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER: {
      if (lua_isinteger(L, idx)) {
        const lua_Integer v = lua_tointeger(L, idx);
        if (v > std::numeric_limits<std::int32_t>::max() || v < -std::numeric_limits<std::int32_t>::max())
          return TScriptValue::Double(static_cast<double>(v));
        return TScriptValue::Int(v);
      }
      return TScriptValue::Double(lua_tonumber(L, idx));
    }
    case LUA_TSTRING: {
      // Lua holds GBK; the game keeps UTF-8.
      std::size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return TScriptValue::Text(GbkToUtf8(std::string_view(s, n)));
    }
    default: return {};
  }
}

std::uint32_t MyLuaThreadIdOf(IEnvirThread* t) {
  TThreadPool* pool = t ? t->WorkerPool() : nullptr;
  return pool ? pool->ThreadId() : 0;
}

// The world thread that owns the NPC's state: the thread of its map, or for
// a system NPC on no map the thread whose slot holds it; nullptr when none.
IEnvirThread* MyLuaOwnerThread(TNormNpc* npc) {
  if (!npc || !ValidNpc(npc)) return nullptr;
  if (npc->m_PEnvir) return npc->m_PEnvir->m_ehr;
  const IWorldNpc* self = npc;
  for (TEnvirThread* t : EnvirThreadList().List())
    if (t && (t->LuaFuncNPC == self || t->LuaCondNPC == self || t->FunctionNPC == self || t->ManageNPC == self))
      return t;
  return nullptr;
}

bool MyLuaAscii(const std::string& s) { return IsAsciiText(s); }

// The argument as Lua takes it: texts as GBK.
TLuaArg MyLuaLuaSide(const TLuaArg& a) {
  if (a.boInt || MyLuaAscii(a.s)) return a;
  return TLuaArg::Text(Utf8ToGbk(a.s));  // strings cross into Lua as GBK
}

// Protected: argument 1 the name (light userdata, a std::string), 2 a
// boolean (only functions of the script itself). The globals table is read
// raw: no metamethod of the script runs. One result: the function or nil.
int MyLuaRawLookup(lua_State* L) {
  const auto* name = static_cast<const std::string*>(lua_touserdata(L, 1));
  const bool own = lua_toboolean(L, 2) != 0;
  lua_settop(L, 0);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushlstring(L, name->data(), name->size());
  if (lua_rawget(L, 1) != LUA_TFUNCTION || (own && lua_iscfunction(L, 2))) lua_pushnil(L);
  return 1;
}

// Protected: argument 1 the function, 2 the arguments (light userdata, a
// std::vector<TLuaArg> in Lua's bytes); calls it and gives every result.
int MyLuaCallWithArgs(lua_State* L) {
  const auto* args = static_cast<const std::vector<TLuaArg>*>(lua_touserdata(L, 2));
  lua_settop(L, 1);
  luaL_checkstack(L, static_cast<int>(args->size()) + 1, "too many arguments");
  for (const TLuaArg& a : *args) {
    if (a.boInt)
      lua_pushinteger(L, static_cast<lua_Integer>(a.n));
    else
      lua_pushlstring(L, a.s.data(), a.s.size());
  }
  lua_call(L, static_cast<int>(args->size()), LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

bool LuaPushGlobalFunction(lua_State* L, const std::string& name, bool scriptOnly) {
  if (!L || name.empty()) return false;
  const int top = lua_gettop(L);
  if (!lua_checkstack(L, 3)) return false;
  lua_pushcfunction(L, MyLuaRawLookup);
  lua_pushlightuserdata(L, const_cast<std::string*>(&name));
  lua_pushboolean(L, scriptOnly ? 1 : 0);
  if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
    // Only memory can fail here: the look-up runs no script code.
    OutScriptLogF("[Lua] the look-up of %s failed: %s", name.c_str(), LuaErrorText(L, -1).c_str());
    lua_settop(L, top);
    return false;
  }
  if (lua_type(L, -1) == LUA_TFUNCTION) return true;
  lua_settop(L, top);
  return false;
}

int LuaCallTop(lua_State* L, const std::vector<TLuaArg>& luaArgs) {
  // The function is on top: the protected helper goes below it.
  lua_pushcfunction(L, MyLuaCallWithArgs);
  lua_insert(L, -2);
  lua_pushlightuserdata(L, const_cast<std::vector<TLuaArg>*>(&luaArgs));
  return lua_pcall(L, 2, LUA_MULTRET, 0);
}

std::string LuaErrorText(lua_State* L, int idx) {
  // Only a string is read: converting a number would allocate outside any
  // protected call.
  if (lua_type(L, idx) != LUA_TSTRING) return std::string("(error object is a ") + lua_typename(L, lua_type(L, idx)) + ")";
  std::size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  return std::string(s, n);
}

int CurrentLuaCallDepth() { return t_MyLuaCallDepth; }

bool OnPlayerThread(IWorldPlayer* player) {
  TEnvirnoment* e = player ? player->Envir() : nullptr;
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  return !t || t->IsCurrentThread();
}

void TMyLua::SetExtendInfo() { sExtendInfo.Time = 0; }

bool TMyLua::FunctionExists(const std::string& Name) { return LuaPushGlobalFunction(m_L, Name, false); }

int TMyLua::CallFunction(const std::string& FunctionName, const std::vector<TLuaArg>& args,
                         std::vector<TScriptValue>& Results) {
  // The function lies on top of the stack (FunctionExists).
  const int base = lua_gettop(m_L) - 1;
  std::vector<TLuaArg> luaArgs;
  luaArgs.reserve(args.size());
  for (const TLuaArg& a : args) luaArgs.push_back(MyLuaLuaSide(a));
  if (LuaCallTop(m_L, luaArgs) != LUA_OK) {
    // The script's texts are GBK; the logs keep UTF-8.
    const std::string msg = GbkToUtf8(LuaErrorText(m_L, -1));
    lua_settop(m_L, base);
    MainOutMessage(StrFormat("CallLua1 Func：%s  luaErr：%s", FunctionName.c_str(), msg.c_str()));
    // The script's own error report (the loader's, else the script log).
    const std::string text = "[Lua] " + FunctionName + ": " + msg;
    if (OnError)
      OnError(text);
    else
      OutScriptLog(text);
    return 0;
  }
  const int n = lua_gettop(m_L) - base;
  Results.clear();
  Results.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  for (int i = 1; i <= n; ++i) Results.push_back(MyLuaValueAt(m_L, base + i));
  lua_settop(m_L, base);
  return n;
}

void TMyLua::Call(TScriptValue& Result, IWorldPlayer* PlayObject, const std::string& sFunc,
                  const std::vector<TLuaArg>& args, const TScriptValue& def) {
  Result = def;
  if (!m_L || g_boExitServer.load(std::memory_order_relaxed)) return;
  try {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    lua_settop(m_L, 0);
    if (!FunctionExists(sFunc)) return;
    TNormNpc* npc = NpcIdx && ValidNpc(NpcIdx) ? NpcIdx : nullptr;
    const std::string npcName = npc ? npc->m_sCharName : std::string();
    // The state belongs to the thread that owns its NPC; an NPC no thread
    // owns is called on the player's thread.
    IEnvirThread* owner = MyLuaOwnerThread(npc);
    const bool foreign = owner ? !owner->IsCurrentThread() : (PlayObject && !OnPlayerThread(PlayObject));
    if (foreign) {
      lua_settop(m_L, 0);
      OutScriptLogF(">>>Lua跨线程调用[%s]-%s:%u-%u", npcName.c_str(), sFunc.c_str(), MyLuaThreadIdOf(owner),
                    CurrentOsThreadId());
      return;
    }
    if (t_MyLuaCallDepth >= kMaxLuaCallDepth) {
      lua_settop(m_L, 0);
      if (!t_MyLuaDepthRefusedLogged) {
        t_MyLuaDepthRefusedLogged = true;
        OutScriptLogF("[Lua] call of %s refused: %d calls into Lua are already nested on this thread (NPC %s)",
                      sFunc.c_str(), t_MyLuaCallDepth, npcName.c_str());
      }
      return;
    }
    if (owner) {
      if (auto* t = dynamic_cast<TEnvirThread*>(owner)) ++t->m_nCallLua;
    }

    TScriptPlayerRef ref(PlayObject);
    IScriptPlayer* player = ref.get() && ref.get()->IsValid() ? ref.get() : nullptr;
    const std::string playerName = player ? player->Name() : std::string();

    const int depth = ++t_MyLuaCallDepth;
    struct DepthGuard {
      ~DepthGuard() { --t_MyLuaCallDepth; }
    } depthGuard;
    const Tick start = GetTickCount64();
    if (npc) {
      TNpcScriptState& st = NpcScripts(*npc);
      st.m_sCurLabel = sFunc;
      if (depth == 1) st.m_sFirstLabel = sFunc;
    }
    if (depth == kLuaCallLoopLogDepth) {
      OutScriptLogF("[%s]TMyLua.Call 循环日志-%s[%d]", playerName.c_str(), sFunc.c_str(), depth);
    } else if (depth == kLuaCallLoopAlarmDepth) {
      SendGameCenterMsg(SG_QuarnERRLOG,
                        StrFormat("[%s]TMyLua.Call 死循环-%s[%d]", playerName.c_str(), sFunc.c_str(), depth));
    }

    std::vector<TLuaArg> full;
    const std::vector<TLuaArg>* pass = &args;
    if (player) {
      full.reserve(args.size() + 1);
      full.push_back(TLuaArg::Text(player->IdentText()));
      full.insert(full.end(), args.begin(), args.end());
      pass = &full;
    }
    IWorldPlayer* prev = PlayIdx;
    PlayIdx = player ? PlayObject : nullptr;
    std::vector<TScriptValue> results;
    int n = 0;
    {
      TMyLuaRun run(*this);
      // What the call takes from a player may pay for a mail it sends.
      TScriptRunScope payRun;
      n = CallFunction(sFunc, *pass, results);
    }
    PlayIdx = prev;
    lua_settop(m_L, 0);
    if (player) player->SetHasOutValue(n > 0);
    if (n > 0) Result = results.front();

    const Tick spent = TickSince(GetTickCount64(), start);
    if (static_cast<std::int64_t>(spent) > kLuaSlowCallMs) {
      const std::int32_t idx = npc ? npc->m_nIdx : 0;
      if (player) {
        TEnvirnoment* e = player->Envir();
        const long long ptid = e && e->m_ehr ? static_cast<long long>(MyLuaThreadIdOf(e->m_ehr)) : -1;
        OutScriptLogF("LuaNPC:%s ID:%d 执行 %s player:%s 耗时：%llu; NpcThreadId: %u, CurPlayThreadId: %lld",
                      npcName.c_str(), idx, sFunc.c_str(), playerName.c_str(),
                      static_cast<unsigned long long>(spent), CurrentOsThreadId(), ptid);
      } else {
        OutScriptLogF("LuaNPC:%s ID:%d 执行 %s 耗时：%llu; NpcThreadId:%u", npcName.c_str(), idx, sFunc.c_str(),
                      static_cast<unsigned long long>(spent), CurrentOsThreadId());
      }
    }
  } catch (const std::exception& e) {
    OutErrorLog("lua.Call", e);
  } catch (...) {
    OutErrorLog("lua.Call");
  }
}

}  // namespace quarn
