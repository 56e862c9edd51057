// killmonsters(map, "*", 0, true) from Lua on the map's own world thread
// over a map of 5,000 monsters in 50 spawn entries: the host table's
// trampoline, the map lookup and the monster manager's walk (target: under
// 5 ms a call). The hit monsters stay in place between calls (the map
// stage is held back), so every call walks and hits all of them again.
#include <benchmark/benchmark.h>

#include "LuaBenchHost.h"

#include <lua.hpp>

#include <future>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/LuaParts.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "monsters/MonsterSubsystems.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn {
namespace {

// Times the Lua function killmonsters over 50 x 100 = 5,000 spawned monsters. The calling thread
// prepares the monster table, the map file and the map; the spawning, the timed loop and the
// teardown are then handed to one world thread through Sync while the caller waits. That thread
// object is also the map manager's thread list, so the map belongs to the thread that makes the
// calls.
constexpr int kKillBenchEntries = 50, kKillBenchPerEntry = 100;

class KillBenchThread : public TEnvirThread, public IEnvirThreadList {
 public:
  KillBenchThread() : TEnvirThread(4) { StartRun(); }
  // Stops the thread while the derived object is still whole; in the base destructor the overrides
  // here would already be gone.
  ~KillBenchThread() override { Stop(); }
  std::vector<IEnvirThread*> Threads() override { return {this}; }
  IEnvirThread* CreateThread(std::int32_t) override { return this; }
  // Posts f to the world thread and blocks until it has run. The closure refers to f and the
  // promise in this frame, so the wait must stay. f must not throw: set_value would then be
  // skipped.
  void Sync(const std::function<void()>& f) {
    std::promise<void> done;
    Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
};

void BM_LuaKillMonstersAll(benchmark::State& state) {
  const LuaBenchHost host;
  g_DataConfig.Modify([](TGameConfig& c) {
    c.boIntelligenceGenMon = false;
    c.nGlobalMonGenRate = 1;
    c.dwZenLimit = 1000000;
  });
  {
    KillBenchThread world;
    TEngineRegistries reg;
    // Reads reg through the reference in the lambda, so reg has to be declared first and thereby
    // destroyed later.
    TMonsterSubsystems sub{[&reg] { return &reg; }};
    auto table = std::make_shared<TMonsterTable>();
    auto d = std::make_shared<TMonInfo>();
    d->sName = "Mon";
    d->wRace = 80;
    d->nHP = 100;
    d->wWalkSpeed = d->wAttackSpeed = 1000;
    d->wWalkStep = 10;
    d->Idx = 1;
    table->Add(d);
    reg.SetMonsterList(table);
    test::TempDir dir;
    test::WriteTestMap(dir, "Map/K.map", test::OpenMapRows(400, 400));
    auto mgr = std::make_unique<TMapManager>();
    mgr->SetProgramDir(dir.path());
    mgr->SetThreadList(&world);
    SetEnvirMapManager(mgr.get());
    TEnvirnoment* map = mgr->AddMapInfo("K", "", "K", world.Tid(), MakeDefaultMapFlag());
    auto npc = test::MakeNpc("Bench", 1);
    std::unique_ptr<TMyLua> lua;
    int made = 0;
    world.Sync([&] {
      TMonManage& mm = *MonManageOf(map);
      for (int i = 0; i < kKillBenchEntries; ++i) {
        auto e = std::make_unique<TMonGenInfo>();
        e->sMapName = "K";
        e->sMonName = "Mon";
        e->nRace = 80;
        e->nCount = kKillBenchPerEntry;
        // Ten columns by five rows of spawn centres. Entry 49 gives x = 20 + 9 * 38 = 362 and y =
        // 20 + 4 * 75 = 320, so 15 cells to each side still fit in the 400 x 400 map.
        e->nX = 20 + (i % 10) * 38;
        e->nY = 20 + (i / 10) * 75;
        e->nRange = 15;
        e->dwZenTime = 600000;
        // The sum is reported as the "monsters" counter; a figure below 5,000 means the timed
        // calls walked a smaller crowd.
        made += mm.RegenMonsters(mm.addMonGen(std::move(e)), kKillBenchPerEntry);
      }
      npc->m_PEnvir = map;
      lua = std::make_unique<TMyLua>(std::string("."));
      lua->NpcIdx = npc.get();
    });
    state.counters["monsters"] = made;
    world.Sync([&] {
      lua_State* L = lua->FLuaState();
      TMyLuaRun run(*lua);
      for (auto _ : state) {
        lua_getglobal(L, "killmonsters");
        lua_pushstring(L, "K");
        lua_pushstring(L, "*");
        lua_pushinteger(L, 0);
        lua_pushboolean(L, 1);
        // Takes the function and its four arguments off the stack and asks for no result, so the
        // stack does not grow from one iteration to the next.
        if (lua_pcall(L, 4, 0, 0) != LUA_OK) {
          state.SkipWithError("killmonsters failed");
          break;
        }
      }
    });
    // The order matters: the Lua state goes first, then the NPC lets go of the map and the global
    // manager pointer is cleared, and only then is the manager destroyed.
    world.Sync([&] {
      lua.reset();
      npc->m_PEnvir = nullptr;
      SetEnvirMapManager(nullptr);
      mgr.reset();
    });
  }
}
BENCHMARK(BM_LuaKillMonstersAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn
