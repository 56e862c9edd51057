// TMyLua.Call of a script function that calls the host function
// gettcount64 once: the whole road of a call from the game (thread check,
// nesting count, lock, arguments, the host table's trampoline, the result)
// on an NPC on no map (target: 300,000 calls a second on one core).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>

#include "foundation/Log.h"
#include "lua/LuaParts.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"

namespace quarn {
namespace {

void BM_LuaCallGetTCount64(benchmark::State& state) {
  SetLogSink(nullptr);
  InstallNpcScriptHost();
  InstallLuaHost();
  auto npc = test::MakeNpc("Bench", 1);
  TMyLua lua(std::string("."));
  lua.NpcIdx = npc.get();
  if (luaL_dostring(lua.FLuaState(), "function tick(a) return gettcount64() end") != LUA_OK) {
    state.SkipWithError("the script did not load");
    return;
  }
  const std::vector<TLuaArg> args{TLuaArg::Int(1)};
  TScriptValue r;
  for (auto _ : state) {
    lua.Call(r, nullptr, "tick", args, TScriptValue());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  SetMyLuaOpener(nullptr);
}
BENCHMARK(BM_LuaCallGetTCount64);

}  // namespace
}  // namespace quarn
