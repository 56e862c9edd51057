// The pick-up list editor's cost on the main loop: one edit of a
// 20,000-entry list (the copy, the change and the publication of the new
// list) through the form.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/lists/ListForms.h"
#include "items/defs/Item.h"
#include "items/pickup/PickUpList.h"

namespace quarn {
namespace {

// Times one insert through the form's button, then restores the list with the clock stopped. A
// single pointer owns the current list: the form reads it through pickUp and hands its successor
// to publishPickUp, which frees the old one. The static item table holds one item more than the
// list, which leaves item 20001 to be inserted.
constexpr std::int32_t kListBenchItems = 20000;

const std::vector<std::unique_ptr<TItem>>& ListBenchItems() {
  static const std::vector<std::unique_ptr<TItem>> items = [] {
    std::vector<std::unique_ptr<TItem>> v;
    for (std::int32_t i = 1; i <= kListBenchItems + 1; ++i) {
      auto it = std::make_unique<TItem>();
      it->nIdx = i;
      it->Name = "Item" + std::to_string(i);
      v.push_back(std::move(it));
    }
    return v;
  }();
  return items;
}
const TItem* ListBenchItem(std::int32_t idx) {
  // Indexes start at 1 and slots at 0: 20001 reads slot 20000, the last, while 0 and 20002 give
  // null.
  return idx >= 1 && idx <= kListBenchItems + 1 ? ListBenchItems()[static_cast<std::size_t>(idx - 1)].get() : nullptr;
}
const TItem* ListBenchItemByName(std::string_view) { return nullptr; }

void BM_PickUpEditOfALargeList(benchmark::State& state) {
  const TPickUpList::TItemLookup lookup{&ListBenchItem, &ListBenchItemByName};
  auto base = std::make_unique<TPickUpList>(lookup);
  for (std::int32_t i = 1; i <= kListBenchItems; ++i) base->AddNewItemInfo(i, 1, 1, 1, 1);
  std::unique_ptr<TPickUpList> current = std::move(base);
  TViewList2Seams s;
  s.items = [] { return std::vector<TListItemDef>{{"Item20001", kListBenchItems + 1, 0}}; };
  s.pickUp = [&]() -> const TPickUpList* { return current.get(); };
  s.publishPickUp = [&](std::unique_ptr<TPickUpList> l) { current = std::move(l); };
  auto form = MakeViewList2Form(std::move(s));
  form->Open();
  form->Form().UserSelect("PickUpItemList", 0);
  auto insert = form->Form().At("btnPickUpInsert").onClick;
  for (auto _ : state) {
    insert();  // one new list with the entry
    state.PauseTiming();
    {
      // Takes the entry out of a copy and makes that copy current, so that each timed insert
      // starts from the same 20,000 entries and never meets its own item already listed.
      auto back = std::make_unique<TPickUpList>(*current);
      back->DeleteItemInfo(kListBenchItems + 1);
      current = std::move(back);
      // The list the form last published is gone by now, so the form is opened and its row
      // selected again, as before the first pass.
      form->Open();
      form->Form().UserSelect("PickUpItemList", 0);
    }
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(current->Count());
}
BENCHMARK(BM_PickUpEditOfALargeList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
