// humanhp "+" and "-" without delay on a player whose function NPC has an
// empty "@hpchange": argument reading, the identity look-up, the change,
// the client notice and the label run, 100 calls per entry into Lua
// (target: 200,000 calls a second on one core).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/LuaParts.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

constexpr int kLuaHpBenchCallsPerEntry = 100;

// A function NPC whose "@hpchange" is empty.
class LuaHpBenchHost final : public IPlayerScriptHost {
 public:
  IWorldNpc* FunctionNpcOf(TEnvirnoment*) override { return npc; }
  void GotoLable(IWorldNpc*, TPlayObject*, const std::string&) override {}
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string&, const std::vector<std::string>&) override {
    return {};
  }
  IWorldNpc* npc = nullptr;
};

void BM_LuaHumanHpNoDelay(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallNpcScriptHost();
  InstallLuaHost();
  {
    TEnvirnoment map;
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    player->m_PEnvir = &map;
    player->Abil().m_WAbil.MaxHP = 1'000'000;
    player->Abil().m_WAbil.HP = 500'000;
    auto npc = test::MakeNpc("Bench", 1);
    LuaHpBenchHost host;
    host.npc = npc.get();
    SetPlayerScriptHost(&host);
    TMyLua lua(std::string("."));
    lua.NpcIdx = npc.get();
    const std::string code = "function cycle(a) for i = 1, " + std::to_string(kLuaHpBenchCallsPerEntry / 2) +
                             " do humanhp(a, '+', 3, 0, 0, '', '0') humanhp(a, '-', 3, 0, 0, '', '0') end end";
    if (luaL_dostring(lua.FLuaState(), code.c_str()) != LUA_OK) {
      state.SkipWithError("the script did not load");
    } else {
      TScriptValue r;
      for (auto _ : state) {
        lua.Call(r, player.get(), "cycle", {}, TScriptValue());
        benchmark::DoNotOptimize(r);
      }
      if (player->Abil().GetHP() != 500'000) state.SkipWithError("HP did not come back");
    }
    state.SetItemsProcessed(state.iterations() * kLuaHpBenchCallsPerEntry);
    SetPlayerScriptHost(nullptr);
    player->m_PEnvir = nullptr;
    SetMyLuaOpener(nullptr);
  }
  FreeObjIdents();
}
BENCHMARK(BM_LuaHumanHpNoDelay);

}  // namespace
}  // namespace quarn
