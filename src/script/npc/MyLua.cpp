/*
 * Builds an NPC's Lua state in a fixed order: the memory cap, the state itself, the sandboxed
 * libraries, then whatever the installed opener registers. A failure at any step leaves no state
 * open and reaches the caller as an exception. Each run into the state is bracketed by an object
 * that begins the budget run and, on its end, logs an overrun. The text getters check that the NPC
 * is still live before they read from it.
 */
#include "script/npc/MyLua.h"

#include <lua.hpp>
#include <new>

#include <atomic>

#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "monsters/npc/NormNpc.h"
#include "script/compile/ScriptCompiler.h"
#include "script/npc/LuaSandbox.h"
#include "script/npc/NpcScripts.h"

namespace quarn {

namespace {

// Argument 1: the environment folder (a std::string owned by the caller).
int MyLuaOpenLibs(lua_State* L) {
  const auto* dir = static_cast<const std::string*>(lua_touserdata(L, 1));
  // Drops the argument so the libraries open on an empty stack; dir stays valid because it points
  // at the caller's C++ string, not at a Lua value.
  lua_settop(L, 0);
  OpenSandboxedLibs(L, *dir);
  return 0;
}

std::atomic<TMyLuaOpener> g_MyLuaOpener{nullptr};

std::string MyLuaWithSlash(std::string s) {
  // An empty folder stays empty, as a lone "/" would name the file system's root; "a" becomes "a/"
  // and "a/" is unchanged.
  if (!s.empty() && s.back() != '/') s.push_back('/');
  return s;
}

}  // namespace

void SetMyLuaOpener(TMyLuaOpener fn) { g_MyLuaOpener.store(fn, std::memory_order_release); }

std::string LuaIdentText(const TObjNodeInfor& id) {
  TObjNodeInfor copy = id;
  copy.ObjAddr = nullptr;
  return copy.ToAnsiString();
}

TMyLua::TMyLua() : TMyLua(CurrentScriptEnv().sEnvirDir) {}

TMyLua::TMyLua(const std::string& sEnvirDir)
    : m_sProgramDir(MyLuaWithSlash(GetProgramDir().string())), m_sEnvirDir(MyLuaWithSlash(sEnvirDir)) {
  // The cap must be set before the state is made, since making it already allocates.
  m_budget.nCap = LuaStateMaxBytes();
  m_L = NewBudgetedLuaState(m_budget);
  if (!m_L) throw std::bad_alloc();
  lua_pushcfunction(m_L, MyLuaOpenLibs);
  lua_pushlightuserdata(m_L, const_cast<std::string*>(&sEnvirDir));
  // The libraries raise a Lua error when memory fails; outside a protected call that would end in
  // Lua's panic and abort the process.
  if (lua_pcall(m_L, 1, 0, 0) != LUA_OK) {
    // The destructor does not run for a constructor that throws, so the state is closed here.
    lua_close(m_L);
    m_L = nullptr;
    throw std::bad_alloc();
  }
  // The host's functions come last: the sandbox's own loaders are replaced
  // by the host's `require` and `include`.
  if (TMyLuaOpener open = g_MyLuaOpener.load(std::memory_order_acquire)) {
    try {
      open(*this);
    } catch (...) {
      lua_close(m_L);
      m_L = nullptr;
      throw;
    }
  }
}

namespace {

// The NPC when it is still live.
const TNormNpc* MyLuaLiveNpc(const TNormNpc* npc) { return npc && ValidNpc(npc) ? npc : nullptr; }

}  // namespace

std::string TMyLua::GetCharName() const {
  const TNormNpc* n = MyLuaLiveNpc(NpcIdx);
  return n ? n->m_sCharName : std::string();
}

std::string TMyLua::GetCurMemo() const {
  const TNormNpc* n = MyLuaLiveNpc(NpcIdx);
  const TNpcScriptState* st = n ? FindNpcScripts(*n) : nullptr;
  return st ? st->m_sMemo : std::string();
}

std::string TMyLua::GetCurLabel() const {
  const TNormNpc* n = MyLuaLiveNpc(NpcIdx);
  const TNpcScriptState* st = n ? FindNpcScripts(*n) : nullptr;
  return st ? st->m_sCurLabel : std::string();
}

TMyLua::~TMyLua() {
  // Members are destroyed after this body, so m_budget still exists while the closing state frees
  // its memory.
  if (m_L) lua_close(m_L);
}

TMyLuaRun::TMyLuaRun(TMyLua& lua) : m_lua(lua), m_pause(lua.m_L) { LuaRunBegin(m_lua.m_budget, m_lua.m_L); }

TMyLuaRun::~TMyLuaRun() {
  const TLuaOverrun o = LuaRunEnd(m_lua.m_budget, m_lua.m_L);
  if (o == TLuaOverrun::None) return;
  const std::string& script = m_lua.m_sScriptFile;
  const std::string npc = m_lua.NpcIdx ? m_lua.NpcIdx->m_sCharName : std::string();
  switch (o) {
    case TLuaOverrun::Time:
      OutErrorLogF("[Lua] a run went over its time budget of %lld ms and was ended: script %s, NPC %s",
                   static_cast<long long>(LuaRunBudgetMs()), script.c_str(), npc.c_str());
      break;
    case TLuaOverrun::Stop:
      OutErrorLogF("[Lua] a run was ended because the server is stopping: script %s, NPC %s", script.c_str(),
                   npc.c_str());
      break;
    case TLuaOverrun::Memory:
      OutErrorLogF("[Lua] the state reached its memory budget of %zu bytes: script %s, NPC %s", m_lua.m_budget.nCap,
                   script.c_str(), npc.c_str());
      break;
    case TLuaOverrun::None: break;
  }
}

}  // namespace quarn
