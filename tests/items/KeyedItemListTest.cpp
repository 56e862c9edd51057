// The warehouse list's look-up by make index against a walk of its entries,
// after every kind of change: through the list and to the entries in place.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemSupport.h"
#include "items/instances/KeyedItemList.h"

namespace quarn::test {
namespace {

std::unique_ptr<TUserItem> ItemAt(std::int64_t makeIndex, std::int32_t server = 0) {
  auto it = NewItem();
  it->ResetMakeIndex(makeIndex, server);
  return it;
}

// Compares the list's own look-up with a plain walk. The keys in asked only pile up during a test,
// so a key that an entry has lost is asked for again after every later step and must then miss,
// unless another entry has it.
class KeyedItemListTest : public ::testing::Test {
 protected:
  TKeyedItemList list;
  // No entry gets the first key, so it must miss throughout: the mixed run hands out numbers from
  // 100 and stays below 300.
  std::vector<std::pair<std::string, std::int64_t>> asked{{"0_404", 404}, {"", 0}};

  TUserItem* Walk(const std::string& mi, std::int64_t n) const {
    // The first match in list order wins, which fixes what Find must return when two entries share
    // both text and number. Null entries are passed over.
    for (const auto& p : list)
      if (p && p->GetMakeIndex() == n && p->MakeIndexEx() == mi) return p.get();
    return nullptr;
  }
  void Note(const TUserItem& it) {
    asked.emplace_back(it.MakeIndexEx(), it.GetMakeIndex());
    asked.emplace_back(it.MakeIndexEx(), it.GetMakeIndex() + 1);  // the text without its number
  }
  TUserItem* Add(std::int64_t makeIndex, std::int32_t server = 0) {
    // The list takes ownership. The returned pointer stays good while the list grows, because the
    // item is on the heap and only its unique_ptr moves, but it dies with the entry.
    list.push_back(ItemAt(makeIndex, server));
    Note(*list[list.size() - 1]);
    return list[list.size() - 1].get();
  }
  void ExpectAsWalked(const std::string& step) {
    for (const auto& [mi, n] : asked) {
      EXPECT_EQ(list.Find(mi, n), Walk(mi, n)) << step << ": " << mi << " #" << n;
      auto numberOf = [](const std::string& t) -> std::int64_t {
        // Takes the number after the last underscore, so "5_55" gives 55; a text with no
        // underscore gives 0.
        const std::size_t us = t.rfind('_');
        return us == std::string::npos ? 0 : std::stoll(t.substr(us + 1));
      };
      // The plus turns the captureless lambda into a plain function pointer. This form of Find
      // gets the number from the text, so an entry whose number no longer fits its text must be
      // missed here just as the walk misses it.
      if (!mi.empty()) EXPECT_EQ(list.Find(mi, +numberOf), Walk(mi, numberOf(mi))) << step << ": " << mi;
    }
  }
};

TEST_F(KeyedItemListTest, LookupsFollowEveryChange) {
  TUserItem *a = nullptr, *b = nullptr, *c = nullptr;
  std::unique_ptr<TUserItem> out;
  std::vector<std::unique_ptr<TUserItem>> lent;
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  // The steps run in this order on shared state, and each starts from what the one before left.
  // Extract(0) takes out a, the first entry added, so b is lent[0] later on. Items renamed while
  // outside the list must not be found in it until they are pushed back.
  const Step steps[] = {
      {"filled", [&] { a = Add(1), b = Add(2), c = Add(3, 7); }},
      {"an empty entry", [&] { list.push_back(nullptr); }},
      {"the same text twice, numbers apart", [&] {
         TUserItem* twin = Add(9);
         twin->SetsMakeIndex(b->MakeIndexEx());
         Note(*twin);
       }},
      {"renamed in place", [&] { a->SetsMakeIndex("5_55"), Note(*a); }},
      {"number changed, text kept", [&] { b->SetMakeIndex(20), Note(*b); }},
      {"given a new make index", [&] { c->ResetMakeIndex(33, 1), Note(*c); }},
      {"copied over", [&] {
         // The source dies at the end of this step, so b may keep nothing that points into it.
         auto src = ItemAt(44, 4);
         Note(*src);
         b->CloneFrom(src.get());
       }},
      {"taken out", [&] { out = list.Extract(0); }},
      {"renamed after it left", [&] { out->SetsMakeIndex("6_66"), Note(*out); }},
      {"put back at the end", [&] { list.push_back(std::move(out)); }},
      {"out of range", [&] { EXPECT_EQ(list.Extract(list.size()), nullptr); }},
      {"lent out whole", [&] { lent = list.TakeAll(); }},
      {"renamed while lent", [&] { lent[0]->SetsMakeIndex("8_88"), Note(*lent[0]); }},
      {"given back", [&] {
         // Pushing in the lent order keeps the entries' order, on which the walk's first match
         // depends.
         for (auto& p : lent) list.push_back(std::move(p));
         lent.clear();
       }},
      {"cleared", [&] { list.clear(); }},
      {"filled again", [&] { Add(1), Add(2); }},
  };
  for (const Step& step : steps) {
    step.run();
    ExpectAsWalked(step.what);
  }
  EXPECT_EQ(list.size(), 2u);
}

// A long seeded run of mixed changes, checked after each one.
TEST_F(KeyedItemListTest, MixedChangesStayInStep) {
  // The fixed seed gives the same rounds on every run, so a failing round number can be
  // reproduced.
  std::mt19937 rnd(20261214);
  std::int64_t next = 100;
  for (int round = 0; round < 200; ++round) {
    const int op = static_cast<int>(rnd() % 6);
    // An empty list forces an add, which keeps the modulo by size() in the other branches from
    // dividing by zero.
    if (op <= 1 || list.empty()) {
      Add(next++, static_cast<std::int32_t>(rnd() % 3));
    } else if (op == 2) {
      list.Extract(rnd() % list.size());
    } else if (op == 3) {
      TUserItem* p = list[rnd() % list.size()].get();
      const TUserItem* from = list[rnd() % list.size()].get();
      if (p) {
        p->SetsMakeIndex(from ? from->MakeIndexEx() : "1_1");  // often a text another entry has
        Note(*p);
      }
    } else if (op == 4) {
      if (TUserItem* p = list[rnd() % list.size()].get()) {
        p->ResetMakeIndex(next++, 2);
        Note(*p);
      }
    } else if (rnd() % 10 == 0) {
      std::vector<std::unique_ptr<TUserItem>> all = list.TakeAll();
      for (auto& p : all) list.push_back(std::move(p));
    }
    ExpectAsWalked("round " + std::to_string(round));
    // Stops at the first bad round, since the same keys would go on failing in later ones.
    if (HasFailure()) break;
  }
}

// The owner hears before every change of the entries, seeing them as they
// were; reads and changes to an entry in place say nothing. A move tells
// both lists' owners and leaves each hook with its list.
TEST(KeyedItemListHook, TheOwnerHearsBeforeEachChange) {
  struct Owner {
    const TKeyedItemList* list = nullptr;
    std::vector<std::size_t> sizes;  // the list's size at each call
  } a, b;
  auto hook = [](void* ctx) {
    auto* o = static_cast<Owner*>(ctx);
    // The hook runs before the change, so this records the old size: 0 for the first push_back.
    o->sizes.push_back(o->list->size());
  };
  TKeyedItemList la, lb;
  a.list = &la;
  b.list = &lb;
  la.SetBeforeChange(hook, &a);
  lb.SetBeforeChange(hook, &b);
  la.push_back(ItemAt(1));
  la.Insert(0, ItemAt(2));
  la.push_back(ItemAt(3));
  EXPECT_NE(la.Find("0_1", 1), nullptr);
  la[0]->SetAddValue(0, 5);
  auto out = la.Extract(1);
  std::vector<TKeyedItemList::TEntry> all = la.TakeAll();
  la.push_back(ItemAt(4));
  la.clear();
  // In order: push_back at 0, Insert at 1, push_back at 2, Extract at 3, TakeAll at 2, push_back
  // at 0, clear at 1. Find and SetAddValue add no call.
  EXPECT_EQ(a.sizes, (std::vector<std::size_t>{0, 1, 2, 3, 2, 0, 1}));
  la.push_back(ItemAt(5));
  a.sizes.clear();
  lb = std::move(la);
  EXPECT_EQ(a.sizes, (std::vector<std::size_t>{1}));  // emptied
  EXPECT_EQ(b.sizes, (std::vector<std::size_t>{0}));  // replaced
  lb.push_back(ItemAt(6));
  EXPECT_EQ(b.sizes.size(), 2u);
  TKeyedItemList lc(std::move(lb));
  // The move constructor tells the source's owner too, while lb still holds items 5 and 6; with
  // item 7 that makes the three entries of lc.
  EXPECT_EQ(b.sizes.size(), 3u);
  lc.push_back(ItemAt(7));  // no hook came with the move
  EXPECT_EQ(b.sizes.size(), 3u);
  EXPECT_EQ(lc.size(), 3u);
  EXPECT_NE(lc.Find("0_7", 7), nullptr);
}

}  // namespace
}  // namespace quarn::test
