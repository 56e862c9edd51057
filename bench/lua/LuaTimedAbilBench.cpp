// changehumabilityex "+" on one attribute id called from a tight Lua loop
// on a player on no map: the trampoline, the identity lookup with the
// thread protection, the operator text and the dictionary entry (target:
// 500,000 calls a second on one core).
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

// Calls of changehumabilityex per run of the Lua loop.
constexpr int kTimedAbilLoop = 1000;

void BM_LuaChangeHumAbilityEx(benchmark::State& state) {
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
    const std::string code = "function loop() for i = 1, " + std::to_string(kTimedAbilLoop) +
                             " do changehumabilityex(who, 7, '+', 1, 60) end end";
    if (luaL_dostring(L, code.c_str()) != LUA_OK) {
      state.SkipWithError("the script did not load");
    } else {
      TMyLuaRun run(lua);
      for (auto _ : state) {
        lua_getglobal(L, "loop");
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
          state.SkipWithError("the loop failed");
          break;
        }
        lua_settop(L, 0);
      }
      state.SetItemsProcessed(state.iterations() * kTimedAbilLoop);
    }
  }
}
BENCHMARK(BM_LuaChangeHumAbilityEx);

}  // namespace
}  // namespace quarn
