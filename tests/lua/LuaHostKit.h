#pragma once
// The Lua host tests' fixture: the creature registries and an injected
// clock (the player tests' kit), a script environment folder, an NPC
// "Host" (index 90) on no map and its Lua state with the host's table.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "lua/LuaParts.h"
#include "lua/host/LuaHost.h"
#include "player/PlayerTestKit.h"
#include "script/CompilerTestKit.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcTestKit.h"

namespace quarn::test {

class LuaStateTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    InstallLuaHost();
    npc = MakeNpc("Host", 90);
    lua = std::make_unique<TMyLua>(kit.Envir());
    lua->NpcIdx = npc.get();
  }
  void TearDown() override {
    lua.reset();
    npc.reset();
    SetMyLuaOpener(nullptr);
    PlayerTest::TearDown();
  }
  lua_State* L() { return lua->FLuaState(); }
  // Runs a chunk (asserting it loads and runs) inside a run of the state.
  void Run(const std::string& code) {
    TMyLuaRun run(*lua);
    ASSERT_EQ(luaL_dostring(L(), code.c_str()), LUA_OK) << lua_tostring(L(), -1);
    lua_settop(L(), 0);
  }
  void SetGlobal(const char* name, const std::string& value) {
    lua_pushlstring(L(), value.data(), value.size());
    lua_setglobal(L(), name);
  }
  // A global as text; "<nil>" or "<other>" when it is no string or number.
  std::string Global(const char* name) {
    lua_getglobal(L(), name);
    std::string s = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : (lua_isnil(L(), -1) ? "<nil>" : "<other>");
    lua_pop(L(), 1);
    return s;
  }
  // A line on any channel (the main log goes to the script or the debug
  // channel, by the server's state).
  bool LogHas(const std::string& fragment) const {
    for (const auto& l : kit.log.Lines())
      if (l.text.find(fragment) != std::string::npos) return true;
    return false;
  }

  ScriptEnvKit kit;
  std::unique_ptr<TNormNpc> npc;
  std::unique_ptr<TMyLua> lua;
};

}  // namespace quarn::test
