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
constexpr int kBenchOverLap = 1000;

struct TBenchItems {
  TItemMagange mgr;
  TBenchItems() {
    auto t = std::make_unique<TItemTables>();
    auto a = std::make_unique<TItem>();
    a->nIdx = kStackIdx;
    a->Name = "药水";
    a->nOverLap = kBenchOverLap;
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

// A full 224-entry bag whose only partner is the first entry: every add
// walks the whole list from the last entry, fills the partner and keeps the
// rest (no room), so the bag stays as it is and the next add walks again.
// The other entries are of other definitions (a mixed bag), or, in the
// second run, full stacks of the same definition and bind state (each one
// read through).
void BM_BagStackAdd(benchmark::State& state) {
  const bool sameKind = state.range(0) != 0;
  TBenchItems items;
  TBenchBagOwner o;
  auto first = BenchItem(kStackIdx, 1);
  TUserItem* partner = first.get();
  o.bag.AddItemEx(first);
  for (int i = 1; i < kMaxBagSize; ++i) {
    auto p = sameKind ? BenchItem(kStackIdx, kBenchOverLap) : BenchItem(kPlainIdx, 0);
    o.bag.AddItemEx(p);
  }
  auto in = BenchItem(kStackIdx, 1);
  for (auto _ : state) {
    partner->SetnOverLap(1);
    in->SetnOverLap(kBenchOverLap);
    benchmark::DoNotOptimize(o.bag.AddItem(in, 0));
  }
  state.counters["bag"] = o.bag.Count();
  state.counters["rest"] = in ? in->GetnOverLap() : -1;
}
BENCHMARK(BM_BagStackAdd)->Arg(0)->Arg(1)->Iterations(1'000'000)->Unit(benchmark::kNanosecond);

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
