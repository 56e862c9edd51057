// getbaseinfo with code 9 (the working HP) called from a tight Lua loop on
// a player on no map: the host table's trampoline, the identity lookup
// with the thread protection and the reader (target: 1,000,000 calls a
// second on one core).
#include <benchmark/benchmark.h>

#include "LuaBenchHost.h"

#include <lua.hpp>

#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/LuaParts.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"

namespace quarn {
namespace {

// Calls of getbaseinfo per run of the Lua loop.
constexpr int kBaseInfoLoop = 1000;

void BM_LuaGetBaseInfoHp(benchmark::State& state) {
  const LuaBenchHost host;
  {
    auto npc = test::MakeNpc("Bench", 1);
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    TMyLua lua(std::string("."));
    lua.NpcIdx = npc.get();
    lua_State* L = lua.FLuaState();
    const std::string id = LuaIdentText(player->FStru);
    lua_pushlstring(L, id.data(), id.size());
    lua_setglobal(L, "who");
    const std::string code = "function loop() local s = 0 for i = 1, " + std::to_string(kBaseInfoLoop) +
                             " do s = s + getbaseinfo(who, 9) end return s end";
    if (luaL_dostring(L, code.c_str()) != LUA_OK) {
      state.SkipWithError("the script did not load");
    } else {
      TMyLuaRun run(lua);
      for (auto _ : state) {
        lua_getglobal(L, "loop");
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
          state.SkipWithError("the loop failed");
          break;
        }
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_settop(L, 0);
      }
      state.SetItemsProcessed(state.iterations() * kBaseInfoLoop);
    }
  }
}
BENCHMARK(BM_LuaGetBaseInfoHp);

}  // namespace
}  // namespace quarn
