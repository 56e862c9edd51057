// getobjectinmap with range 50 and mask 3 (players and monsters) on a map
// of 1,000 x 1,000 cells holding 5,000 monsters and 2,000 players spread
// at random (target: under 2 ms a call).
#include <benchmark/benchmark.h>

#include "LuaBenchHost.h"

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "lua/LuaParts.h"
#include "script/npc/MyLua.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"
#include "support/MapFiles.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn {
namespace {

// Times getobjectinmap around the middle of a large map with 7,000 objects at random cells. The
// benchmark writes its own map file, loads it through a map manager and places bare creature
// objects on it. Everything runs on the benchmark's own thread; the world thread object exists
// only to satisfy the manager. Teardown takes the objects off the map before the map and the
// folder go.
constexpr int kObjMapSide = 1000;
constexpr int kObjMonsters = 5000;
constexpr int kObjPlayers = 2000;

class ObjBenchThreads final : public IEnvirThreadList {
 public:
  // Keeps a reference without owning it, so the thread must outlive this list.
  explicit ObjBenchThreads(IEnvirThread& t) : m_t(t) {}
  std::vector<IEnvirThread*> Threads() override { return {&m_t}; }
  IEnvirThread* CreateThread(std::int32_t) override { return &m_t; }

 private:
  IEnvirThread& m_t;
};

void BM_LuaGetObjectInMapRange50(benchmark::State& state) {
  const LuaBenchHost host;
  {
    // The map file in a folder of its own (the benchmarks have no test support library).
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarn_bench_objects";
    std::filesystem::create_directories(dir / "Map");
    {
      // The stream lives in a block of its own so that the file is flushed and closed before
      // AddMapInfo loads it.
      std::ofstream out(dir / "Map" / "BIG.map", std::ios::binary);
      const std::string bytes = test::MapFileBytes(test::OpenMapRows(kObjMapSide, kObjMapSide));
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    TEnvirThread thread(7);  // not started: the map is used from here
    ObjBenchThreads threads(thread);
    TMapManager maps;
    maps.SetProgramDir(dir);
    maps.SetThreadList(&threads);
    SetEnvirMapManager(&maps);
    TEnvirnoment* e = maps.AddMapInfo("BIG", "", "Big", 7, MakeDefaultMapFlag());
    std::vector<std::unique_ptr<TBaseObject>> objs;
    if (e) {
      // Detaches the map from thread 7, which never runs.
      e->m_ehr = nullptr;
      // A fixed seed repeats the same layout on each run with the same standard library, which
      // keeps results comparable.
      std::mt19937 rng(110);
      std::uniform_int_distribution<int> cell(0, kObjMapSide - 1);
      for (int i = 0; i < kObjMonsters + kObjPlayers; ++i) {
        auto o = std::make_unique<TBaseObject>();
        // The first 2,000 objects are players and the rest monsters: i = 1999 is a player, i =
        // 2000 a monster.
        const bool player = i < kObjPlayers;
        o->m_nType = player ? CRET_PLAYER : CRET_MON;
        o->m_wRaceServer = player ? 0 : 80;
        o->m_PEnvir = e;
        o->m_nCurrX = cell(rng);
        o->m_nCurrY = cell(rng);
        e->AddToMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o.get());
        objs.push_back(std::move(o));
      }
    }
    auto npc = test::MakeNpc("Bench", 1);
    TMyLua lua(std::string("."));
    lua.NpcIdx = npc.get();
    lua_State* L = lua.FLuaState();
    // The script returns only the length of the list, but building the list is still part of the
    // timed call. A square of 101 x 101 cells would hold about 71 of the 7,000 objects, a
    // yardstick for the "objects" counter.
    if (!e || luaL_dostring(L, "function probe() return #getobjectinmap('BIG', 500, 500, 50, 3) end") != LUA_OK) {
      state.SkipWithError("the map or the script did not load");
    } else {
      TMyLuaRun run(lua);
      std::int64_t found = 0;
      for (auto _ : state) {
        lua_getglobal(L, "probe");
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
          state.SkipWithError("the call failed");
          break;
        }
        found = lua_tointeger(L, -1);
        // Drops the returned number; otherwise each iteration would leave one more value on the
        // Lua stack.
        lua_settop(L, 0);
      }
      state.counters["objects"] = static_cast<double>(found);
    }
    // Uses the coordinates stored at placement, so they must not change in between. If the map
    // failed to load, objs is empty and e is not touched.
    for (auto& o : objs) e->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o.get());
    SetEnvirMapManager(nullptr);
    maps.DelMap("BIG");
    delete e;
    // With an error code, remove_all reports a failure there instead of throwing, and a leftover
    // folder does not end the run.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}
BENCHMARK(BM_LuaGetObjectInMapRange50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
