#include "script/npc/MyLua.h"

#include <lua.hpp>
#include <new>

namespace quarn {

namespace {

int MyLuaOpenLibs(lua_State* L) {
  luaL_openlibs(L);
  lua_getglobal(L, "os");
  if (lua_istable(L, -1)) {
    for (const char* f : {"execute", "remove", "rename", "exit"}) {
      lua_pushnil(L);
      lua_setfield(L, -2, f);
    }
  }
  lua_pop(L, 1);
  return 0;
}

}  // namespace

TMyLua::TMyLua() {
  m_L = luaL_newstate();
  if (!m_L) throw std::bad_alloc();
  lua_pushcfunction(m_L, MyLuaOpenLibs);
  if (lua_pcall(m_L, 0, 0, 0) != LUA_OK) {
    lua_close(m_L);
    m_L = nullptr;
    throw std::bad_alloc();
  }
}

TMyLua::~TMyLua() {
  if (m_L) lua_close(m_L);
}

}  // namespace quarn
