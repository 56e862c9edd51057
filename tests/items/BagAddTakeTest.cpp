// The bag: stacking, look-ups, takers and deleters.
#include "BagTestKit.h"

#include <functional>
#include <mutex>

#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using BagAdd = BagTest;

TEST_F(BagAdd, StackingWalksFromTheLastEntryAndNeverLosesPieces) {
  BagOwnerDouble o;
  TUserItem* six = o.Put(kPotion, 6);
  TUserItem* nine = o.Put(kPotion, 9);
  auto in = o.Make(kPotion, 7);
  EXPECT_TRUE(o.bag.AddItem(in, 0));
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(o.Counts(), (std::vector<int>{10, 10, 2}));
  EXPECT_EQ(o.client, (std::vector<std::string>{"upd:" + nine->GetsMakeIndex() + ":10",
                                                "upd:" + six->GetsMakeIndex() + ":10"}));

  // A whole merge: the incoming instance takes the partner's identity and
  // goes to the end.
  BagOwnerDouble p;
  TUserItem* four = p.Put(kPotion, 4);
  const std::string partner = four->GetsMakeIndex();
  p.Put(kAmulet);
  auto three = p.Make(kPotion, 3);
  EXPECT_TRUE(p.bag.AddItem(three, 0));
  ASSERT_EQ(p.bag.Count(), 2);
  EXPECT_EQ(p.bag.GetItemByIndex(1)->GetsMakeIndex(), partner);
  EXPECT_EQ(p.bag.GetItemByIndex(1)->GetnOverLap(), 7);
}

TEST_F(BagAdd, BindStateBoxesHeroSizeAndAnOverfullBag) {
  BagOwnerDouble o;
  o.Put(kPotion, 4, 1);                 // bound
  o.Put(kPotion, 4, 0, 3);              // inside box 3
  auto in = o.Make(kPotion, 3);
  EXPECT_TRUE(o.bag.AddItem(in, 0));    // new entry: neither partner fits
  EXPECT_EQ(o.Counts(), (std::vector<int>{4, 4, 3}));
  EXPECT_EQ(o.bag.GetItemCount(kPotion, 0, 0), 7);  // the box entry does not count
  EXPECT_EQ(o.bag.GetItemCount(kPotion, 0, 2), 4);
  EXPECT_EQ(o.bag.GetItemCount(kPotion, 1, 0), 0);

  BagOwnerDouble hero(true);
  hero.Abil().m_Abil.Level = 10;
  for (int i = 0; i < 10; ++i) hero.Put(kAmulet);
  auto more = hero.Make(kAmulet);
  hero.bag.SetBoNeedCheckBag(false);
  EXPECT_FALSE(hero.bag.AddItem(more, 0));
  EXPECT_NE(more, nullptr);  // the caller keeps it
  EXPECT_FALSE(hero.bag.BoNeedCheckBag());

  // The bag holds more than its size after a size change: a full merge
  // still comes back; a part that finds no cell stays with the caller.
  BagOwnerDouble full;
  full.Put(kPotion, 4);
  full.Put(kAmulet);
  full.Put(kAmulet);
  full.advBagSize = 1;
  auto m = full.Make(kPotion, 3);
  EXPECT_TRUE(full.bag.AddItem(m, 0));
  EXPECT_EQ(full.bag.GetItemCount(kPotion, 0, 0), 7);
  EXPECT_EQ(full.bag.Count(), 3);
  auto rest = full.Make(kPotion, 5);
  EXPECT_FALSE(full.bag.AddItem(rest, 0));
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->GetnOverLap(), 2);  // 3 went onto the 7
  EXPECT_EQ(full.bag.GetItemCount(kPotion, 0, 0), 10);

  Kuafu(true);  // the cross server never merges
  BagOwnerDouble k;
  k.Put(kPotion, 1);
  auto kin = k.Make(kPotion, 1);
  EXPECT_TRUE(k.bag.AddItem(kin, 0));
  EXPECT_EQ(k.Counts(), (std::vector<int>{1, 1}));
}

TEST_F(BagAdd, TimedJuLingStampAndLookups) {
  BagOwnerDouble o;
  auto j = o.Make(kJuLing);
  EXPECT_TRUE(o.bag.AddItem(j, 0));
  const std::int64_t t = GetUnixTime();
  EXPECT_EQ(o.bag.GetItemByIndex(0)->GetAddValue(0), t + 7 * 86400);
  o.bag.GetItemByIndex(0)->SetDura(50);
  EXPECT_EQ(o.bag.GetJuLingItems(), o.bag.GetItemByIndex(0));
  EXPECT_EQ(o.bag.GetItemByIndex(-1), nullptr);
  EXPECT_EQ(o.bag.GetItemByIndex(o.bag.Count()), nullptr);
  TUserItem* deal = o.Put(kAmulet, 0, 0, kBagWhereDeal);
  EXPECT_EQ(o.bag.GetItems(deal->GetsMakeIndex()), nullptr);
  EXPECT_TRUE(o.bag.FindDealItems(deal->GetsMakeIndex()));
  EXPECT_FALSE(o.bag.QuestCheckItem("药水", 0, 0));
  EXPECT_FALSE(o.bag.CheckItemIdx(kPotion, 0) && o.bag.Count() == 0);
  TUserItem* pot = o.Put(kPotion, 5);
  EXPECT_EQ(o.bag.GetItems(pot->GetsMakeIndex()), pot);
  pot->SetsMakeIndex("9_777");  // changed in place: still found
  EXPECT_EQ(o.bag.GetItems("9_777"), pot);
  EXPECT_EQ(o.bag.GetItems("9_778"), nullptr);
  EXPECT_TRUE(o.bag.QuestCheckItem("药水", 5, 0));
  EXPECT_FALSE(o.bag.QuestCheckItem("药水", 6, 0));
  EXPECT_EQ(o.bag.RecalcBagWeight(), 10);
  EXPECT_TRUE(o.bag.CheckItemIdx(kPotion, 1));
  o.deal.insert(pot->GetsMakeIndex());
  EXPECT_FALSE(o.bag.CheckItemIdx(kPotion, 1));
  EXPECT_TRUE(CheckDura(5, '*', 5) && !CheckDura(5, '!', 5) && CheckDura(6, '?', 5));
}

// The look-up by make index answers what a walk of the list answers, after
// each change that adds, moves, removes, renames or copies over an entry;
// every text an entry ever had is asked (misses included).
TEST_F(BagAdd, MakeIndexLookupsFollowEveryChangeOfTheList) {
  BagOwnerDouble o;
  auto walk = [&](const std::string& mi) -> TUserItem* {
    std::lock_guard<std::recursive_mutex> g(o.bag.ListLock());
    for (const auto& p : o.bag.BagItemList())
      if (p && p->btWhere < 0 && p->MakeIndexEx() == mi) return p.get();
    return nullptr;
  };
  std::vector<std::string> seen{"0_404"};
  auto note = [&](const TUserItem* p) { seen.push_back(p->MakeIndexEx()); };
  TUserItem *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  std::unique_ptr<TUserItem> removed;
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"filled", [&] {
         a = o.Put(kAmulet), b = o.Put(kPotion, 3), c = o.Put(kAmulet), d = o.Put(kRing);
         for (auto* p : {a, b, c, d}) note(p);
       }},
      {"renamed in place", [&] { b->SetsMakeIndex("9_1"), note(b); }},
      {"a later entry takes an earlier one's text", [&] { d->SetsMakeIndex(a->MakeIndexEx()); }},
      {"given a new number", [&] { c->ResetMakeIndex(777, 3), note(c); }},
      {"copied over", [&] {
         auto src = o.Make(kAmulet);
         note(src.get());
         a->CloneFrom(src.get());
       }},
      {"removed", [&] { removed = o.bag.DelItem1(c->MakeIndexEx(), "t"); }},
      {"renamed after it left", [&] { removed->SetsMakeIndex("9_2"), note(removed.get()); }},
      {"merged into a stack", [&] {
         auto more = o.Make(kPotion, 2);
         note(more.get());
         EXPECT_TRUE(o.bag.AddItem(more, 0));
       }},
      {"laid into a box", [&] { b->btWhere = 3; }},
      {"taken out of the box", [&] { b->btWhere = kBagWherePlain; }},
      {"sorted", [&] { o.bag.DoSort(); }},
      {"a text that left comes back on a new entry", [&] {
         auto back = o.Make(kRing);
         back->SetsMakeIndex("3_777");  // the removed entry's text
         EXPECT_TRUE(o.bag.AddItemEx(back));
       }},
      {"cleared and filled again", [&] {
         o.bag.Clear();
         a = o.Put(kAmulet), note(a);
         a->SetsMakeIndex("9_3"), note(a);
       }},
  };
  for (const Step& step : steps) {
    step.run();
    for (const std::string& mi : seen) EXPECT_EQ(o.bag.GetItems(mi), walk(mi)) << step.what << ": " << mi;
  }
}

TEST_F(BagAdd, TakeItemByNameOrderSplitsLogsAndCounter) {
  BagOwnerDouble o;
  TUserItem* a = o.Put(kPotion, 10);
  TUserItem* b = o.Put(kPotion, 10, 0x100);
  o.Put(kPotion, 10, 1);
  o.vars["n"] = "0";
  EXPECT_EQ(o.bag.TakeItem(15, "药水", "npc", 0, nullptr, "n", 0), 15);
  EXPECT_EQ(o.Counts(), (std::vector<int>{10, 5}));
  EXPECT_EQ(log.Reasons(), (std::vector<std::string>{"NPC收回:10", "NPC收回:5"}));
  EXPECT_EQ(o.vars["n"], "1");  // 0x100 has a zero low byte: not counted
  EXPECT_EQ(o.client.back(), "upd:" + b->GetsMakeIndex() + ":5");

  // A box entry is skipped; a counter that is no number is logged and the
  // walk goes on.
  BagOwnerDouble p;
  TUserItem* pa = p.Put(kPotion, 10, 1);
  p.Put(kPotion, 10, 1);
  p.Put(kPotion, 10, 0, 4);
  p.vars["n"] = "x";
  EXPECT_EQ(p.bag.TakeItem(15, "药水", "npc", 0, nullptr, "n", 0), 15);
  EXPECT_EQ(pa->GetnOverLap(), 5);
  EXPECT_EQ(p.bag.TakeItem(50, "药水", "npc", 0, nullptr, "", 0), 5);
  (void)a;

  // By index with a durability test; a zero count is one piece.
  BagOwnerDouble q;
  q.Put(kAmulet)->SetDura(3000);
  q.Put(kAmulet)->SetDura(5000);
  EXPECT_EQ(q.bag.TakeItem(5, kAmulet, 0, 4, '>', nullptr, 0), 1);
  EXPECT_EQ(q.bag.GetItemByIndex(0)->GetDura(), 3000);
}

TEST_F(BagAdd, NewTakeStateDuraTakers) {
  BagOwnerDouble o;
  const std::string boxed = o.Put(kPotion, 2, 4, 5)->GetsMakeIndex();
  TUserItem* traded = o.Put(kPotion, 2, 4);
  o.deal.insert(traded->GetsMakeIndex());
  std::int32_t bind = 2;
  EXPECT_EQ(o.bag.NewTakeItem(9, kPotion, "", bind), 2);
  EXPECT_EQ(bind, 4);
  EXPECT_EQ(o.bag.GetOkBoxItems(boxed, 5), nullptr);
  EXPECT_EQ(o.bag.Count(), 1);  // the traded stack stays

  BagOwnerDouble p;
  p.Put(kAmulet)->SetDura(10);
  p.Put(kAmulet, 0, 3);
  EXPECT_EQ(p.bag.TakeDuraItem("护身符", 2, 5, nullptr), 0);
  EXPECT_EQ(p.bag.TakeDuraItem("护身符", 0, 5, nullptr), 1);
  EXPECT_EQ(p.bag.TakeStateItem("护身符", 3, 5, nullptr), 1);
  EXPECT_EQ(p.bag.Count(), 0);
}

TEST_F(BagAdd, TakeItemExAmuletsAndDeleters) {
  BagOwnerDouble o;
  TUserItem* s = o.Put(kPotion, 3);
  const std::string mi = s->GetsMakeIndex();
  const std::string stackOf3 = UserItemAsString(s, true);
  EXPECT_TRUE(o.bag.TakeItemEx(mi, 1, "用"));
  EXPECT_EQ(s->GetnOverLap(), 2);
  EXPECT_TRUE(o.bag.TakeItemEx(mi, 3, "用"));
  EXPECT_EQ(o.bag.Count(), 0);
  // The take's record first, showing the stack before the take; a whole
  // removal then writes the deletion's record.
  EXPECT_EQ(log.Reasons(), (std::vector<std::string>{"用:1", "用:2", std::string(kDelByMakeIndex) + ":2"}));
  EXPECT_EQ(log.recs.at(0).sItemText, stackOf3);
  EXPECT_FALSE(o.bag.TakeItemEx(mi, 1, "用"));

  TUserItem* am = o.Put(kAmulet);
  am->SetDura(6);
  EXPECT_TRUE(o.bag.UseAmulet(5, am->GetsMakeIndex()));
  EXPECT_EQ(am->GetDura(), 1);
  EXPECT_TRUE(o.bag.UseAmulet(5, am->GetsMakeIndex()));
  EXPECT_EQ(o.bag.Count(), 0);

  TUserItem* kept = o.Put(kPotion, 2, 0x100);
  o.vars["c"] = "0";
  std::unique_ptr<TUserItem> out;
  EXPECT_TRUE(o.bag.DelItem1(kept->GetsMakeIndex(), 0, true, "c", 0, false, 0, "x", &out));
  ASSERT_NE(out, nullptr);  // the caller's now
  EXPECT_EQ(o.vars["c"], "1");
  EXPECT_EQ(o.client.back(), "del:" + out->GetsMakeIndex());

  TUserItem* boxItem = o.Put(kPotion, 1, 0, 9);
  EXPECT_TRUE(o.bag.DelBoxItem(boxItem->GetsMakeIndex(), 1, false, "", true));
  o.Put(kPotion, 1);
  EXPECT_NE(o.bag.DelItembyStdName("药水", ""), nullptr);
  EXPECT_FALSE(o.bag.DelItem2("nope", "药水", 1, true, "", false, "x"));
}

TEST_F(BagAdd, BadScriptInputIsLoggedAndChangesNothing) {
  BagOwnerDouble o;
  TUserItem* s = o.Put(kPotion, 3);
  CaptureLog capture;
  EXPECT_EQ(o.bag.TakeItem(0, "药水", "", 0, nullptr, "", 0), 0);
  EXPECT_EQ(o.bag.TakeItem(-2, kPotion, 0, 0, ' ', nullptr, 0), 0);
  EXPECT_FALSE(o.bag.TakeItemEx(s->GetsMakeIndex(), 0, "x"));
  EXPECT_FALSE(o.bag.TakeItemEx("0_1", 1, "x"));
  EXPECT_EQ(o.bag.TakeItem(1, "没有", "", 0, nullptr, "", 0), 0);
  EXPECT_EQ(s->GetnOverLap(), 3);
  EXPECT_TRUE(capture.Contains("count 0 of 药水 refused"));
  EXPECT_TRUE(capture.Contains("0_1 is not in"));
  EXPECT_TRUE(o.client.empty());
}

TEST_F(BagAdd, CrossServerRefusesBeforeAnythingMoves) {
  BagOwnerDouble o;
  TUserItem* s = o.Put(kPotion, 3);
  TUserItem* am = o.Put(kAmulet);
  Kuafu(true);
  EXPECT_FALSE(o.bag.TakeItemEx(s->GetsMakeIndex(), 1, "x"));
  EXPECT_FALSE(o.bag.TakeItemEx(s->GetsMakeIndex(), 3, "x"));
  EXPECT_FALSE(o.bag.UseAmulet(1, am->GetsMakeIndex()));  // no free reagents
  EXPECT_EQ(o.bag.TakeItem(1, "药水", "", 0, nullptr, "", 0), 0);
  EXPECT_FALSE(o.bag.DelItem1(s->GetsMakeIndex(), 1, true, "", 0, false, 0, "x"));
  EXPECT_EQ(s->GetnOverLap(), 3);
  EXPECT_EQ(am->GetDura(), 5000);
  EXPECT_TRUE(log.recs.empty());
  EXPECT_TRUE(o.client.empty());
}

}  // namespace
}  // namespace quarn::test
