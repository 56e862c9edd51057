// giveitem then takeitem of a stacking item through Lua, for a player
// whose 224-cell bag already holds 220 other items: the whole road of a
// call from the game (TMyLua.Call, the host table, the identity look-up,
// the item maker, the bag's stacking and its taking walk from the end)
// (target: 100,000 round trips a second on one core).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "lua/LuaParts.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kLuaBenchHerb = 1263, kLuaBenchStone = 1264;
constexpr int kLuaBenchFill = 220;

void BM_LuaGiveTakeStack(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  TItemMagange mgr;
  auto t = std::make_unique<TItemTables>();
  auto herb = std::make_unique<TItem>();
  herb->nIdx = kLuaBenchHerb;
  herb->Name = "Herb";
  herb->nOverLap = 50;
  t->m_ItemList.add(std::move(herb));
  auto stone = std::make_unique<TItem>();
  stone->nIdx = kLuaBenchStone;
  stone->Name = "Stone";
  t->m_ItemList.add(std::move(stone));
  mgr.Publish(std::move(t));
  SetItemManager(&mgr);
  InstallNpcScriptHost();
  InstallLuaHost();
  {
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    player->SetBagSize(kBagSizeMax);
    for (int i = 0; i < kLuaBenchFill; ++i) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kLuaBenchStone);
      it->ResetMakeIndex(4'000'000 + i, 0);
      player->Bagt().AddItemEx(it);
    }
    auto npc = test::MakeNpc("Bench", 1);
    TMyLua lua(std::string("."));
    lua.NpcIdx = npc.get();
    if (luaL_dostring(lua.FLuaState(),
                      "function cycle(a) giveitem(a, 'Herb', 10) return takeitem(a, 'Herb', 10) end") != LUA_OK) {
      state.SkipWithError("the script did not load");
    } else {
      TScriptValue r;
      for (auto _ : state) {
        lua.Call(r, player.get(), "cycle", {}, TScriptValue());
        benchmark::DoNotOptimize(r);
      }
      if (player->Bagt().Count() != kLuaBenchFill) state.SkipWithError("the bag did not come back to its fill");
    }
    state.SetItemsProcessed(state.iterations());
    SetMyLuaOpener(nullptr);
  }
  SetItemManager(nullptr);
  FreeObjIdents();
}
BENCHMARK(BM_LuaGiveTakeStack);

}  // namespace
}  // namespace quarn
