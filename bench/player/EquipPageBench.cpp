// 2,000 equipment page switches in one tick: each switch moves the 30
// following slots, refreshes the looks and recalculates the abilities on
// the next pass (which the benchmark runs with it).
#include <benchmark/benchmark.h>

#include <memory>

#include "config/ConfigStore.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

// An even count, so each iteration ends by asking for page 0 and the next one begins with a switch
// to page 1.
constexpr int kSwitches = 2000;
// Shared by the single item definition and all the worn items, so each of them refers to an entry
// in the published table.
constexpr std::int32_t kBenchFashion = 9001;

void BM_EquipPageSwitch(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  g_DataConfig.Modify([](TGameConfig& c) { c.boEquipNoChange = false; });
  TItemMagange mgr;
  {
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kBenchFashion;
    d->Name = "时装";
    d->StdMode = 66;
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
  }
  SetItemManager(&mgr);
  {
    // The inner scope ends the lives of map and player while the item manager and the identity
    // registries are still installed.
    TEnvirnoment map;
    map.sMapName = "0";
    auto p = std::make_unique<TPlayObject>();
    p->m_sCharName = "Bench";
    p->m_sUserID = "U_Bench";
    p->m_PEnvir = &map;
    if (state.range(0) == 0) p->m_PEnvir = nullptr;  // no map: no area messages, a logged script skip
    TBody::TSlotRef* all = p->Bodyt().Getpm_AllUseItems();
    // Slots 17 to 46 are the 30 slots filled for the switches. Each item gets its own make index:
    // slot 17 has 117 and "0_117", slot 46 has 146.
    for (int s = 17; s <= 46; ++s) {
      auto it = std::make_unique<TUserItem>();
      it->SetwIndex(kBenchFashion);
      it->SetMakeIndex(100 + s);
      it->SetsMakeIndex("0_" + std::to_string(100 + s));
      it->btWhere = static_cast<std::int8_t>(s);
      all[s] = std::move(it);
    }
    for (auto _ : state) {
      for (int i = 0; i < kSwitches; ++i) {
        p->ClientChangeEquipPage(i % 2 == 0 ? 1 : 0);
        p->RecalcAbilitys(false);
      }
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
    // The inverted rate is elapsed time divided by switches: 20 ms for one iteration of 2,000
    // gives 10 microseconds each.
    state.counters["us_per_switch"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSwitches, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    p.reset();
  }
  // The manager is a local object, so its registration is cleared before it goes out of scope.
  SetItemManager(nullptr);
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_EquipPageSwitch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
