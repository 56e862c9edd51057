// DOTAUNT with range 50 for a player in the middle of 2,000 monsters on a
// 200 x 200 map (target: under 2 ms a call on one core).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/MapActions.h"
#include "script/npc/ScriptPlayer.h"
#include "support/MapFiles.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn {
namespace {

constexpr int kTauntMapSide = 200, kTauntMonsters = 2000, kTauntRange = 50;

void BM_DoTauntRange50Of2000Monsters(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  {
    TMapFileData d;
    std::string err;
    if (!ParseMapFile(test::MapFileBytes(test::OpenMapRows(kTauntMapSide, kTauntMapSide)), d, err)) {
      state.SkipWithError("map");
      return;
    }
    // Declared before the monsters, the player and the script reference, so that it outlives them
    // all; they hold plain pointers to it.
    TEnvirnoment map;
    map.sMapName = "TAUNT";
    map.LoadCells(d);
    std::vector<std::unique_ptr<TBaseObject>> mons;
    const int c = kTauntMapSide / 2;
    for (int i = 0; i < kTauntMonsters; ++i) {
      auto m = std::make_unique<TBaseObject>();
      m->m_nType = CRET_MON;
      m->m_wRaceServer = 80;
      m->m_PEnvir = &map;
      // Spreads the monsters over the square from 50 to 150 around the player at 100, 100. Both
      // remainders repeat after 101 monsters, so the 2,000 share 101 cells, 19 or 20 to a cell:
      // monster 0 stands at 50, 50, monster 1 at 57, 63 and monster 101 at 50, 50 again.
      m->m_nCurrX = c - kTauntRange + (i * 7) % (2 * kTauntRange + 1);
      m->m_nCurrY = c - kTauntRange + (i * 13) % (2 * kTauntRange + 1);
      m->Abil().m_WAbil.Level = 10;
      // Health above zero, so that the monsters count as living.
      m->Abil().m_WAbil.HP = 10;
      // The map gets a plain pointer while the vector keeps ownership. Moving the unique_ptr into
      // the vector does not change the monster's address, so the pointer stays good.
      map.AddToMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
      mons.push_back(std::move(m));
    }
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    player->m_PEnvir = &map;
    player->m_nCurrX = c;
    player->m_nCurrY = c;
    TNormNpc npc;
    TQuestActionInfo a;
    a.sParam1 = std::to_string(kTauntRange);
    a.nParam1 = kTauntRange;
    a.sParam2 = "100";
    a.nParam2 = 100;
    TScriptPlayerRef ref(player.get());
    for (auto _ : state) map_monsters::ActionOfDoTaunt(npc, ref.get(), a);
    // The first monster stands at 50, 50, exactly 50 cells from the player on both axes, so this
    // also shows that the edge of the range is included.
    if (mons.front()->m_dwTargetFocusTick == 0 && state.iterations() > 0) state.SkipWithError("no monster was taunted");
    // Reports the rate in monsters, 2,000 for each call, and not in calls.
    state.SetItemsProcessed(state.iterations() * kTauntMonsters);
    // The cells must let go of the monsters before the vector frees them.
    for (auto& m : mons) map.DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
    player.reset();
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_DoTauntRange50Of2000Monsters)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
