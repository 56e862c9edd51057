// Label runs on one thread: a text label of ten procedures with empty lists
// whose page goes to a player double, and Lua label calls (an empty one and
// one of about 10,000 instructions).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "script/npc/LabelRunner.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/RegistFunc.h"

namespace quarn {
namespace {

void BM_TextLabelRun(benchmark::State& state) {
  auto npc = test::MakeNpc();
  std::vector<test::ProcSpec> procs(10, test::ProcSpec{{}, "line "});
  test::AddPage(test::AddBlock(*npc), "@RUN", procs);
  test::NpcTestPlayer player;
  player.npc = npc.get();
  for (auto _ : state) {
    GotoLable(*npc, &player, "@run");
    if (player.pages.size() > 1024) player.pages.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextLabelRun);

void BM_LuaLabelCall(benchmark::State& state) {
  InitLuaFunc();
  auto npc = test::MakeNpc("LuaNpc", 81);
  auto& st = NpcScripts(*npc);
  st.m_myLua = std::make_unique<TMyLua>();
  luaL_dostring(st.m_myLua->FLuaState(), "n = 0 function ontalk(id) n = n + 1 end");
  npc->m_boLua = true;
  test::NpcTestPlayer player;
  player.npc = npc.get();
  for (auto _ : state) GotoLable(*npc, &player, "@OnTalk");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuaLabelCall);

// A Lua label whose function runs about 10,000 virtual machine instructions
// (a loop of 5,000 additions): the cost of the run's time and memory guards
// against the work of a typical label.
void BM_LuaLabelCall10k(benchmark::State& state) {
  InitLuaFunc();
  auto npc = test::MakeNpc("LuaNpc", 81);
  auto& st = NpcScripts(*npc);
  st.m_myLua = std::make_unique<TMyLua>();
  luaL_dostring(st.m_myLua->FLuaState(),
                "n = 0 function ontalk(id) local s = 0 for i = 1, 5000 do s = s + i end n = n + s end");
  npc->m_boLua = true;
  test::NpcTestPlayer player;
  player.npc = npc.get();
  for (auto _ : state) GotoLable(*npc, &player, "@OnTalk");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuaLabelCall10k);

}  // namespace
}  // namespace quarn
