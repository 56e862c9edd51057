// The players' auction search on the SQL worker's connection: 50,000
// listings in a SQLite file, all of them in the auction list, searched by
// page in the default order, by price, and with the definition filters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unistd.h>

#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "social/market/PaimaiStore.h"

namespace {

using namespace quarn;

constexpr int kPaiBenchListings = 50000;
constexpr int kPaiBenchDefs = 20;

struct TPaiBenchDb {
  std::filesystem::path dir;
  TItemMagange items;
  std::unique_ptr<TDbThread> db;
  std::unordered_map<std::string, TPaimaiView> listed;
  TPaimaiStoreHooks hooks;
  std::size_t answered = 0;

  TPaiBenchDb() {
    dir = std::filesystem::temp_directory_path() / ("quarn-paibench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto t = std::make_unique<TItemTables>();
    for (int i = 0; i < kPaiBenchDefs; ++i) {
      auto d = std::make_unique<TItem>();
      d->nIdx = 3000 + i;
      d->Name = "def" + std::to_string(i);
      d->StdMode = static_cast<std::uint16_t>(i % 10);
      d->btJob = static_cast<std::uint8_t>(i % 4);
      t->m_ItemList.add(std::move(d));
    }
    items.Publish(std::move(t));
    SetItemManager(&items);
    TDbThread::TOptions o;
    const std::string file = (dir / kGameDbFileName).string();
    o.connect = [file] { return MakeSqliteConnection(file); };
    db = std::make_unique<TDbThread>(std::move(o));
    db->StartRun();
    db->WaitInit(30000);
    db->DBConnect();
    db->InTransaction([&](TDbThread& w) {
      for (int n = 1; n <= kPaiBenchListings; ++n) {
        TPaimai p;
        p.UserID = "seller" + std::to_string(n % 500);
        p.btType = static_cast<std::uint8_t>(1 + n % 3);
        p.nCurrPrice = 100 + (n * 7919) % 100000;
        p.nLastPrice = p.nCurrPrice * 3;
        p.nAddTime = 1'700'000'000 + n;
        p.nReadTime = 60;
        p.nExtendTime = p.nAddTime + 7200;
        p.SellItemObj = std::make_unique<TUserItem>();
        p.SellItemObj->SetwIndex(3000 + n % kPaiBenchDefs);
        p.SellItemObj->ResetMakeIndex(n, 1);
        PaimaiStoreAdd(w, p);
        listed.emplace(p.SellItemObj->MakeIndexEx(), PaimaiViewOf(p));
      }
      return TSqlStatus::Ok;
    });
    hooks.serverId = [] { return 1; };
    hooks.protectTime = [] { return 30; };
    hooks.find = [this](const std::string& key) -> std::optional<TPaimaiView> {
      auto it = listed.find(key);
      if (it == listed.end()) return std::nullopt;
      return it->second;
    };
    hooks.send = [this](const std::string&, std::int32_t, std::int64_t, std::int64_t, const std::string& body) {
      answered += body.size();
    };
  }
  ~TPaiBenchDb() {
    db->Stop();
    db.reset();
    SetItemManager(nullptr);
    std::filesystem::remove_all(dir);
  }
};

TPaiBenchDb& PaiBenchDb() {
  static TPaiBenchDb db;
  return db;
}

void PaiBenchSearch(benchmark::State& state, const std::string& body) {
  TPaiBenchDb& b = PaiBenchDb();
  const TPaimaiQuery q{"buyer", "", body};
  for (auto _ : state) PaimaiStoreQuery(*b.db, b.hooks, q);
  benchmark::DoNotOptimize(b.answered);
}

void BM_PaimaiSearch_FirstPage(benchmark::State& state) { PaiBenchSearch(state, R"({"page":0,"f2":3})"); }
void BM_PaimaiSearch_PageTenByPrice(benchmark::State& state) {
  PaiBenchSearch(state, R"({"page":10,"f2":3,"f5":2})");
}
void BM_PaimaiSearch_JobAndKinds(benchmark::State& state) {
  PaiBenchSearch(state, R"({"page":2,"f2":1,"f1":[1,3,5]})");
}
void BM_PaimaiSearch_Definitions(benchmark::State& state) {
  PaiBenchSearch(state, R"({"page":0,"f2":3,"f6":"3001,3005,3009","f5":1})");
}

BENCHMARK(BM_PaimaiSearch_FirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaimaiSearch_PageTenByPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaimaiSearch_JobAndKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaimaiSearch_Definitions)->Unit(benchmark::kMillisecond);

}  // namespace
