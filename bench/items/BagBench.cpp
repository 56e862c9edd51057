// The bag: stacking adds into a full-size bag and look-ups by text make
// index.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "config/ConfigStore.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "world/creature/AnimalObject.h"

namespace quarn {
namespace {

class TBenchBagOwner : public TAnimalObject, public IBagOwner {
 public:
  TBagt bag{this};
  TBaseObject* OwnerObject() override { return this; }
  bool BagOwnerValid() override { return true; }
  std::int32_t AdvBagSize() const override { return kMaxBagSize; }
  void SendUpdateItem(const TUserItem&, std::int32_t) override {}
  void SendDelItems(const TUserItem&, std::int32_t, bool, std::int32_t) override {}
  void SendAddItem(const TUserItem&, std::int32_t, std::int32_t) override {}
  bool AddItemToBag(std::unique_ptr<TUserItem>& item, bool, std::int32_t n, bool) override {
    return bag.AddItem(item, n);
  }
  void ChangeMoney(std::int32_t, char, std::int64_t, std::int32_t, const std::string&, bool) override {}
  std::string GetValueOfName(const std::string&) override { return {}; }
  void SetValueOfName(const std::string&, const std::string&) override {}
  bool FuncNpcCallByStop(const std::string&, const std::vector<std::string>&) override { return false; }
  void FuncNpcCall(const std::string&, const std::vector<std::string>&) override {}
  bool DropItemDown(const TUserItem&, std::int32_t, bool, TBaseObject*) override { return false; }
};

constexpr int kStackIdx = 100, kPlainIdx = 101;

struct TBenchItems {
  TItemMagange mgr;
  TBenchItems() {
    auto t = std::make_unique<TItemTables>();
    auto a = std::make_unique<TItem>();
    a->nIdx = kStackIdx;
    a->Name = "药水";
    a->nOverLap = 2'000'000'000;
    t->m_ItemList.add(std::move(a));
    auto b = std::make_unique<TItem>();
    b->nIdx = kPlainIdx;
    b->Name = "护身符";
    t->m_ItemList.add(std::move(b));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
  }
  ~TBenchItems() { SetItemManager(nullptr); }
};

std::unique_ptr<TUserItem> BenchItem(int idx, int count) {
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(idx);
  it->SetMakeIndex(GetItemNumber());
  it->SetsMakeIndex(MakeIndexText(g_DataConfig->nServerId, it->GetMakeIndex()));
  it->SetnOverLap(count);
  return it;
}

// A 224-entry bag whose only stack is the first entry: every add walks the
// whole list, merges and moves the stack to the end; it is put back at the
// front before the next add (a pointer rotation, counted in the time).
// Incoming instances are made in batches outside the timed part.
constexpr int kBatch = 1 << 16;
void BM_BagStackAdd(benchmark::State& state) {
  TBenchItems items;
  TBenchBagOwner o;
  auto first = BenchItem(kStackIdx, 1);
  o.bag.AddItemEx(first);
  for (int i = 1; i < kMaxBagSize; ++i) {
    auto p = BenchItem(kPlainIdx, 0);
    o.bag.AddItemEx(p);
  }
  auto& list = const_cast<std::vector<std::unique_ptr<TUserItem>>&>(o.bag.BagItemList());
  std::vector<std::unique_ptr<TUserItem>> incoming;
  for (auto _ : state) {
    incoming.clear();
    for (int i = 0; i < kBatch; ++i) incoming.push_back(BenchItem(kStackIdx, 1));
    const auto t0 = std::chrono::steady_clock::now();
    for (auto& it : incoming) {
      benchmark::DoNotOptimize(o.bag.AddItem(it, 0));
      std::rotate(list.begin(), list.end() - 1, list.end());
    }
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kBatch);
  }
  state.counters["bag"] = o.bag.Count();
}
// 16 batches: 1,048,576 adds; the time shown is per add.
BENCHMARK(BM_BagStackAdd)->Iterations(16)->UseManualTime()->Unit(benchmark::kNanosecond);

// Look-ups by the stored text over every position of a 224-entry bag.
void BM_BagLookupByText(benchmark::State& state) {
  TBenchItems items;
  TBenchBagOwner o;
  std::vector<std::string> keys;
  for (int i = 0; i < kMaxBagSize; ++i) {
    auto p = BenchItem(kPlainIdx, 0);
    keys.push_back(p->GetsMakeIndex());
    o.bag.AddItemEx(p);
  }
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.bag.GetItems(keys[k]));
    if (++k == keys.size()) k = 0;
  }
}
BENCHMARK(BM_BagLookupByText)->Iterations(1'000'000)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace quarn
