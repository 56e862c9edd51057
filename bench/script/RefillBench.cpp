// A refill pass over 500 merchants of 200 goods each when every list is
// already at its count: nothing changes and no file is written (target:
// under 20 ms for the whole pass).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "script/merchant/MerchantGoods.h"

namespace quarn {
namespace {

// Times RefillGoods over merchants whose stock is built by hand to equal the refill list. The
// setup points the program directory at a temporary tree and publishes an item table, and then
// each pass visits every merchant with a tick one higher than the last. Calls that return true are
// added up and reported as the "written" counter, which should stay at 0 for a stocked merchant.
constexpr int kRefillMerchants = 500;
constexpr int kRefillGoods = 200;
// Used both as the count in the refill list and as the number of items in each group, so the two
// agree. In all, 500 * 200 * 3 = 300,000 items are built.
constexpr int kUnits = 3;

void BM_RefillPass500Merchants200GoodsUnchanged(benchmark::State& state) {
  SetLogSink(nullptr);
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("quarn_refill_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Envir");
  SetProgramDir(root);
  g_DataConfig.Modify([](TGameConfig& c) {
    c.sEnvirDir = ".\\Envir\\";
    c.nMaxNpcItemNum = 0;
    c.boNPCSaveGoods = false;
  });
  auto tables = std::make_unique<TItemTables>();
  // Name and index carry the same number from 1 up: "goods7" has nIdx 7. The refill list names
  // goods while prices and units use the index, so both must lead to one definition.
  for (int i = 1; i <= kRefillGoods; ++i) {
    auto d = std::make_unique<TItem>();
    d->nIdx = i;
    d->Name = "goods" + std::to_string(i);
    d->StdMode = 5;
    d->Price = 100;
    tables->m_ItemList.add(std::move(d));
  }
  TItemMagange mgr;
  mgr.Publish(std::move(tables));
  SetItemManager(&mgr);
  std::vector<std::unique_ptr<TMerchant>> merchants;
  for (int n = 0; n < kRefillMerchants; ++n) {
    auto m = std::make_unique<TMerchant>();
    m->m_sScript = "M" + std::to_string(n);
    m->m_sMapName = "0";
    for (int i = 1; i <= kRefillGoods; ++i) {
      m->m_RefillGoodsList.push_back({"goods" + std::to_string(i), kUnits, 0, 0});
      m->m_ItemPriceList.push_back({static_cast<std::uint16_t>(i), 100});
      TGoodsGroup g;
      for (int u = 0; u < kUnits; ++u) {
        auto it = std::make_unique<TUserItem>();
        it->SetwIndex(i);
        it->SetDura(1);
        g.push_back(std::move(it));
      }
      m->m_GoodsList.push_back(std::move(g));
    }
    merchants.push_back(std::move(m));
  }
  Tick now = 1000000;
  std::size_t written = 0;
  for (auto _ : state) {
    now += 1;
    for (auto& m : merchants) written += RefillGoods(*m, true, now) ? 1 : 0;
  }
  state.counters["merchants"] = kRefillMerchants;
  state.counters["written"] = static_cast<double>(written);
  // The manager is a local object, so the global pointer to it is cleared before the function
  // returns.
  SetItemManager(nullptr);
  SetProgramDir({});
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_RefillPass500Merchants200GoodsUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
