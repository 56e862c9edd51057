// The item actions of the NPC scripts: GIVE then TAKEBAGITEM of a stackable
// item for a player whose 224-cell bag holds 223 other items (target:
// 100,000 round trips per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/ItemActions.h"
#include "script/npc/ScriptPlayer.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kActBenchPotion = 4001, kActBenchFiller = 4002;

void BM_GiveThenTakeStackable(benchmark::State& state) {
  SetLogSink(nullptr);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  {
    auto t = std::make_unique<TItemTables>();
    // Adds one definition to the tables while they are still private to this function; Publish
    // then takes them over, so def must not be called after it.
    auto def = [&](int idx, const char* name, int overLap) {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = name;
      d->nOverLap = overLap;
      t->m_ItemList.add(std::move(d));
    };
    // The overlap limit of 100 lets the five potions of a pass share one cell.
    def(kActBenchPotion, "Potion", 100);
    def(kActBenchFiller, "Filler", 0);
    TItemMagange mgr;
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    auto player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    player->SetBagSize(kBagSizeMax);
    // Stops one short of the full bag, so a single cell stays free for the potion stack.
    for (int i = 0; i < kBagSizeMax - 1; ++i) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kActBenchFiller);
      // Gives the fillers distinct make indexes, from 5,000,000 up to 5,000,222 for a bag of 224.
      it->ResetMakeIndex(5'000'000 + i, 0);
      player->Bagt().AddItemEx(it);
    }
    TNormNpc npc;
    npc.m_sCharName = "Bench";
    TQuestActionInfo give, take;
    give.sParam1 = "Potion";
    // GIVE gets its count as text and as a number, the two forms a script parameter has; the take
    // below fills in the number alone.
    give.sParam2 = "5";
    give.nParam2 = 5;
    take.sParam1 = "Potion";
    take.nParam2 = 5;
    TScriptPlayerRef ref(player.get());
    for (auto _ : state) {
      ActionOfGiveItem(npc, ref.get(), give, TItemSrcRec{});
      ActionOfTakeBagItem(npc, ref.get(), take);
    }
    // Compares the count alone: a stack that TAKEBAGITEM left behind would make it 224 instead of
    // 223.
    if (player->Bagt().Count() != kBagSizeMax - 1) state.SkipWithError("the round trip left the bag changed");
    state.SetItemsProcessed(state.iterations());
    // The player and its items go while the item manager is still set; the manager itself is a
    // local that lives to the end of this block.
    player.reset();
    SetItemManager(nullptr);
  }
  FreeObjIdents();
}
BENCHMARK(BM_GiveThenTakeStackable);

}  // namespace
}  // namespace quarn
