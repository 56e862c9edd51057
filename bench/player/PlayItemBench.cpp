// The player's item handling: an automatic pick-up request of 100 entries
// on a map holding 10,000 ground items, and the look-up of an item by its
// make index over the worn items, the bag and the warehouse.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "support/MapFiles.h"
#include "world/creature/BaseObject.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn {
namespace {

// Times two calls on a single player: a pick-up request naming 100 ground items, and a look-up by
// make index. Both benchmarks build their own ItemWorld, which publishes a one-entry item table,
// loads an open map and fills a square of cells around the player with items. The pick-up run
// restores bag and ground between requests, while the look-up run fills bag and warehouse once
// before timing.
constexpr int kBenchSword = 3001;
constexpr int kMapSide = 120;
constexpr int kGroundSide = 100;  // 100 x 100 cells with one item each

struct ItemWorld {
  TItemMagange mgr;
  std::unique_ptr<TEnvirnoment> map;
  std::unique_ptr<TPlayObject> player;
  // Runs on through the refills, so a dropped item does not repeat an earlier id or the make index
  // derived from it: the first gets 3,000,001, the last of the initial fill 3,010,000.
  std::int64_t nextId = 1;

  ItemWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kBenchSword;
    d->Name = "Sword";
    d->StdMode = 5;
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    TMapFileData data;
    std::string err;
    ParseMapFile(test::MapFileBytes(test::OpenMapRows(kMapSide, kMapSide)), data, err);
    map = std::make_unique<TEnvirnoment>();
    map->sMapName = "B";
    map->LoadCells(data);
    player = std::make_unique<TPlayObject>();
    player->m_sCharName = "Bench";
    player->m_sUserID = "U_Bench";
    player->m_PEnvir = map.get();
    player->m_nCurrX = kGroundSide / 2;
    player->m_nCurrY = kGroundSide / 2;
    player->SetBagSize(kBagSizeMax);
    player->m_AutoPickItemsFlag = 1;
    for (int x = 0; x < kGroundSide; ++x)
      for (int y = 0; y < kGroundSide; ++y) Drop(x, y);
  }
  // The player goes before the map it points to through m_PEnvir. The manager pointer is cleared
  // here because mgr, a member, dies after this body.
  ~ItemWorld() {
    player.reset();
    map.reset();
    SetItemManager(nullptr);
    FreeObjIdents();
  }
  void Drop(int x, int y) {
    auto mi = std::make_unique<TCellItem>();
    mi->Name = "Sword";
    mi->nID = nextId++;
    mi->Count = 1;
    mi->ItemObj = std::make_unique<TUserItem>();
    mi->ItemObj->SetwIndex(kBenchSword);
    mi->ItemObj->ResetMakeIndex(3'000'000 + mi->nID, 0);
    mi->MapCellX = static_cast<std::uint16_t>(x);
    mi->MapCellY = static_cast<std::uint16_t>(y);
    // Getting the same pointer back means the map took this object, so ownership is released to
    // it; with another result the unique_ptr still frees the item.
    if (map->AddToMap(x, y, OS_ITEMOBJECT, mi.get(), 0) == mi.get()) mi.release();
  }
};

// 100 entries within the pick-up radius, each taken into the bag; between
// iterations (untimed) the bag is emptied and the cells are filled again.
void BM_AutoPickUp100Of10000(benchmark::State& state) {
  ItemWorld w;
  TPlayObject& p = *w.player;
  std::string req;
  std::vector<std::pair<int, int>> cells;
  // Ten offsets each way around (50, 50) give the 100 cells from 45 to 54, and a request that
  // begins "Sword,45,45;Sword,45,46;".
  for (int dx = -5; dx <= 4; ++dx)
    for (int dy = -5; dy <= 4; ++dy) {
      const int x = p.m_nCurrX + dx, y = p.m_nCurrY + dy;
      cells.emplace_back(x, y);
      req += "Sword," + std::to_string(x) + "," + std::to_string(y) + ";";
    }
  for (auto _ : state) {
    p.m_AutoPickRunTick = 0;
    p.DoAutoPickUpItems(req);
    state.PauseTiming();
    if (p.Bagt().Count() != 100) state.SkipWithError("not every entry was picked up");
    {
      // The list stays locked for the whole emptying; the mutex is recursive, so bag calls on this
      // thread may lock it again.
      std::lock_guard<std::recursive_mutex> g(p.Bagt().ListLock());
      while (p.Bagt().Count() > 0) p.Bagt().DelItem1(p.Bagt().BagItemList().back()->MakeIndexEx(), "bench");
    }
    for (const auto& [x, y] : cells) w.Drop(x, y);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AutoPickUp100Of10000)->Unit(benchmark::kMicrosecond);

// The worst case: the item lies in the warehouse, behind 100 bag items.
void BM_GetItemByMakeIndex(benchmark::State& state) {
  ItemWorld w;
  TPlayObject& p = *w.player;
  for (int i = 0; i < 100; ++i) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(kBenchSword);
    it->ResetMakeIndex(4'000'000 + i, 0);
    p.Bagt().AddItemEx(it);
  }
  for (int i = 0; i < 100; ++i) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(kBenchSword);
    it->ResetMakeIndex(5'000'000 + i, 0);
    p.m_StorageItemList.push_back(std::move(it));
  }
  // These keys match the last warehouse item (i = 99) and the bag item with i = 50; the benchmark
  // argument 1 or 0 picks between them.
  const std::string inStore = "0_5000099";
  const std::string inBag = "0_4000050";
  for (auto _ : state) {
    std::int32_t pos = 0;
    benchmark::DoNotOptimize(p.GetItemByMakeIndex(state.range(0) ? inStore : inBag, pos));
  }
}
BENCHMARK(BM_GetItemByMakeIndex)->Arg(0)->Arg(1)->Iterations(1'000'000);

}  // namespace
}  // namespace quarn
