// sorthumvar with source 1 (the players online now) over 5,000 online
// players, each holding the ranked variable: one call reads every player's
// value, sorts the array and writes the whole ranking into a Lua table
// (target: under 5 ms a call).
#include <benchmark/benchmark.h>

#include "LuaBenchHost.h"

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/LuaParts.h"
#include "lua/world/LuaHostWorld.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"

namespace quarn {
namespace {

// Times sorthumvar over 5,000 player objects that exist only in memory. A hook in the Lua host
// world supplies them as the online list, and a small script returns the length of the ranking so
// that each call can be checked.
constexpr int kSortBenchPlayers = 5000;

void BM_LuaSortHumVarOnline(benchmark::State& state) {
  const LuaBenchHost host;
  {
    std::vector<std::unique_ptr<TPlayObject>> players;
    std::vector<TPlayObject*> online;
    for (int i = 0; i < kSortBenchPlayers; ++i) {
      auto p = std::make_unique<TPlayObject>();
      p->m_sCharName = "Player" + std::to_string(i);
      p->m_sUserID = "U" + std::to_string(i);
      TVarInfo v;
      v.sUserID = p->m_sUserID;
      v.sName = "SCORE";
      // Scatters the values so that the sort has work to do: i = 1 gives 7919, i = 13 gives 102947
      // % 100000 = 2947. No two players share a value, because 7919 has no factor in common with
      // 100000.
      v.sValue = std::to_string((i * 7919) % 100000);
      v.btType = 1;
      v.bUse = true;
      p->Vart().AddVar(v);
      online.push_back(p.get());
      players.push_back(std::move(p));
    }
    TLuaHostWorld w;
    // Copies the whole pointer list on each request, so that copy is part of the measured time.
    w.OnlinePlayers = [&online](std::vector<TPlayObject*>& out) { out = online; };
    SetLuaHostWorld(std::move(w));
    auto npc = test::MakeNpc("Bench", 1);
    TMyLua lua(std::string("."));
    lua.NpcIdx = npc.get();
    lua_State* L = lua.FLuaState();
    const char* code = "function rank() local t = sorthumvar('score', 1, 1, 0) return #t end";
    if (luaL_dostring(L, code) != LUA_OK) {
      state.SkipWithError("the script did not load");
    } else {
      TMyLuaRun run(lua);
      for (auto _ : state) {
        lua_getglobal(L, "rank");
        // The ranking takes two table entries per player, so 5,000 players must give a length of
        // 10,000.
        if (lua_pcall(L, 0, 1, 0) != LUA_OK || lua_tointeger(L, -1) != 2 * kSortBenchPlayers) {
          state.SkipWithError("the ranking failed");
          break;
        }
        lua_settop(L, 0);
      }
      // Counts players, not calls: at 5 ms a call the rate reads 1,000,000 items a second.
      state.SetItemsProcessed(state.iterations() * kSortBenchPlayers);
    }
    // Removes the hook before the list it refers to is destroyed at the end of this block.
    SetLuaHostWorld({});
  }
}
BENCHMARK(BM_LuaSortHumVarOnline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
