#include "lua/LuaParts.h"

#include <lua.hpp>

#include <new>

#include "engine/startup/OtherServicesRelay.h"
#include "foundation/Log.h"
#include "lua/host/LuaHost.h"
#include "lua/world/ClientFunctions.h"
#include "script/npc/MyLua.h"

namespace quarn {

namespace {

// Argument 1: the TMyLua. Runs protected: a memory error while the table
// is registered ends the state's construction instead of the process.
int LuaPartsRegister(lua_State* L) {
  auto* lua = static_cast<TMyLua*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  RegFunction(*lua);
  return 0;
}

void LuaPartsOpen(TMyLua& lua) {
  lua_State* L = lua.FLuaState();
  if (!L) return;
  lua_pushcfunction(L, &LuaPartsRegister);
  lua_pushlightuserdata(L, &lua);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    lua_settop(L, 0);
    throw std::bad_alloc();
  }
}

class TLuaServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  void InitTxtLuaFunc() override {
    TOtherServicesRelay::InitTxtLuaFunc();
    InstallLuaHost();
    OutDebugLog("[Lua] host functions: " + std::to_string(kHostFunctionCount));
  }
};

}  // namespace

void InstallLuaHost() {
  SetMyLuaOpener(&LuaPartsOpen);
  luahost::RegisterLuaClientOperates();  // the guide message of opennpcshowex
}

std::unique_ptr<IOtherServices> MakeLuaServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TLuaServices>(std::move(inner));
}

}  // namespace quarn
