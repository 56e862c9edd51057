// The warehouse countdown: one one-second pass over 2,000 players whose
// warehouses hold 224 timed items each (aim: under 10 ms a pass).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

constexpr int kTimedIdx = 3012;
constexpr int kPlayers = 2000;
constexpr int kItems = 224;

struct StorageWorld {
  TItemMagange mgr;
  std::vector<std::unique_ptr<TPlayObject>> players;

  StorageWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kTimedIdx;
    d->Name = "Timed";
    d->Need = 103;
    d->NeedLevel = 100000;
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    std::int64_t mi = 1;
    for (int p = 0; p < kPlayers; ++p) {
      auto pl = std::make_unique<TPlayObject>();
      pl->m_sCharName = "P" + std::to_string(p);
      for (int i = 0; i < kItems; ++i) {
        auto it = std::make_unique<TUserItem>();
        it->SetwIndex(kTimedIdx);
        it->ResetMakeIndex(mi++, 0);
        it->SetDura(1000);
        it->SetAddValue(0, 1'000'000'000);  // never runs out, never resent
        it->SetValue(46, 103);
        pl->m_StorageItemList.push_back(std::move(it));
      }
      pl->m_BoStoreCountDown = true;
      players.push_back(std::move(pl));
    }
  }
  ~StorageWorld() {
    players.clear();
    SetItemManager(nullptr);
    FreeObjIdents();
  }
};

// The pass each player's run makes once a second (bag, then warehouse).
void BM_WarehouseCountdownPass(benchmark::State& state) {
  StorageWorld w;
  Tick now = 1000;
  for (auto _ : state) {
    now += 1000;
    for (auto& p : w.players) p->RunItemSecond(now);
  }
  state.SetItemsProcessed(state.iterations() * kPlayers * kItems);
}

// The whole countdown of every item (what a log-on applies, and the pass
// itself did before it kept the remaining times aside).
void BM_WarehouseCountdownEveryItem(benchmark::State& state) {
  StorageWorld w;
  for (auto _ : state)
    for (auto& p : w.players) benchmark::DoNotOptimize(p->StorageItemCountDown(1, false));
  state.SetItemsProcessed(state.iterations() * kPlayers * kItems);
}
BENCHMARK(BM_WarehouseCountdownEveryItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarehouseCountdownPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
