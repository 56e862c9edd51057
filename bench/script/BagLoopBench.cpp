// LOOPBAGITEMS over a bag of 200 items whose label runs one action (a
// variable assignment): the walk, its seven variables per entry and the
// label runs through the player's bag owner and the NPC's script (target:
// one walk under 2 ms on one core).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "script/QuestLine.h"
#include "script/actions/BagActions.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/PlayerScriptHost.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// Times one script action that walks a full set of bag items and runs a script label for them. The
// set-up installs the script hosts and commands, publishes a one-entry item table, fills a
// player's bag and gives an NPC a page with one compiled action. The action is then called
// directly, without going through a script page of its own. Checks after the loop make the run
// fail if the label, the item name or the bag count is not as expected.
constexpr int kBagLoopBenchItem = 4101;
constexpr int kBagLoopBenchItems = 200;

void BM_LoopBagItems200(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallNpcScriptHost();
  InstallPlayerScriptHost();
  InstallNpcCommands();
  RegisterBagLookActions();
  {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kBagLoopBenchItem;
    d->Name = "Filler";
    t->m_ItemList.add(std::move(d));
    // Local to this block, so the player is freed and the manager pointer cleared before the block
    // ends.
    TItemMagange mgr;
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    player->SetBagSize(kBagSizeMax);
    for (int i = 0; i < kBagLoopBenchItems; ++i) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kBagLoopBenchItem);
      it->ResetMakeIndex(6'000'000 + i, 0);
      player->Bagt().AddItemEx(it);
    }
    auto npc = test::MakeNpc("BagLoop", 91);
    TQuestActionInfo one;
    // Compiled once here, so the loop measures running the assignment and not parsing its text.
    if (!QuestAction("MOV P2 1", one)) state.SkipWithError("the label's action does not compile");
    test::AddPage(test::AddBlock(*npc), "@EACH", {test::ProcSpec{{}, "", {one}}});
    TQuestActionInfo loop;
    // Refers to the page added as "@EACH"; the check on P2 after the loop shows that the label is
    // found despite the different case.
    loop.sParam1 = "@each";
    loop.sParam2 = "S1";
    loop.sParam3 = "S2";
    loop.sParam4 = "P1";
    TScriptPlayerRef ref(player.get());
    for (auto _ : state) ActionOfLoopBagItems(*npc, ref.get(), loop);
    if (GetValueOfName("P2", player->VarActor()) != "1") state.SkipWithError("the label did not run");
    if (GetValueOfName("S2", player->VarActor()) != "Filler") state.SkipWithError("the walk set no name");
    if (player->Bagt().Count() != kBagLoopBenchItems) state.SkipWithError("the walk changed the bag");
    // Counts bag entries, not walks, so the reported rate is items per second: 10 walks count as
    // 2,000 items.
    state.SetItemsProcessed(state.iterations() * kBagLoopBenchItems);
    player.reset();
    SetItemManager(nullptr);
  }
  FreeObjIdents();
}
BENCHMARK(BM_LoopBagItems200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
