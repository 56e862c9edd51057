// The bag: sorting, timed items, saving and restoring, pages, the script
// walk and clearing.
#include "BagTestKit.h"

#include <nlohmann/json.hpp>

#include "foundation/records/ItemViews.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using BagUpkeep = BagTest;

// Put never stacks, so the bag starts with three entries. Their 3 + 4 + 5 = 12 potions against a
// stack limit of 10 leave one full stack and one of 2.
TEST_F(BagUpkeep, SortFillsEarlierStacks) {
  BagOwnerDouble o;
  o.Put(kPotion, 3);
  o.Put(kPotion, 4);
  o.Put(kPotion, 5);
  o.bag.DoSort();
  EXPECT_EQ(o.Counts(), (std::vector<int>{10, 2}));
  EXPECT_EQ(std::count_if(o.client.begin(), o.client.end(), [](auto& s) { return s.rfind("upd:", 0) == 0; }), 2);

  // A count of 0 stands for a single item: two such entries merge into a stack of 2, not of 0.
  BagOwnerDouble s;
  s.Put(kPotion, 0);
  s.Put(kPotion, 0);
  s.bag.DoSort();
  EXPECT_EQ(s.Counts(), (std::vector<int>{2}));

  Kuafu(true);  // refused: nothing is added without the partner's deletion
  BagOwnerDouble k;
  k.Put(kPotion, 3);
  k.Put(kPotion, 3);
  k.bag.DoSort();
  EXPECT_EQ(k.Counts(), (std::vector<int>{3, 3}));
}

// Added value 0 holds the seconds left and value 46 the timer kind. With 61 seconds and steps of
// one, the item expires on the last pass, after two updates and one deletion have gone to the
// client.
TEST_F(BagUpkeep, TimedItemsCountDownRefreshAndExpire) {
  BagOwnerDouble o;
  TUserItem* t = o.Put(kTimed102);
  t->SetAddValue(0, 61);
  t->SetValue(46, 102);
  TUserItem* boxed = o.Put(kTimed102, 0, 0, 3);
  boxed->SetAddValue(0, 5);
  boxed->SetValue(46, 102);
  o.bag.CheckCountDownItems();
  EXPECT_TRUE(o.bag.BoBagCountDown());
  bool expired = false;
  int updates = 0;
  for (int i = 0; i < 61; ++i) {
    // The call stands left of the ||, so it runs on each pass even once an expiry has been seen.
    expired = o.bag.CountDown(1, false) || expired;
    if (i == 0 || i == 50) updates = static_cast<int>(o.client.size());
  }
  EXPECT_TRUE(expired);
  ASSERT_EQ(o.client.size(), 3u);
  EXPECT_EQ(o.client[0].rfind("upd:", 0), 0u);
  EXPECT_EQ(o.client[1].rfind("upd:", 0), 0u);
  EXPECT_EQ(o.client[2].rfind("del:", 0), 0u);
  EXPECT_EQ(o.expired, "限时甲");
  EXPECT_EQ(o.calls.back(), "@ItemExpired");
  EXPECT_EQ(o.bag.Count(), 1);  // the boxed one never counted
  EXPECT_EQ(boxed->GetAddValue(0), 5);
  (void)updates;

  // Off-line time: kinds 104 to 106 age, 103 keeps its seconds.
  BagOwnerDouble p;
  TUserItem* a = p.Put(kTimed104);
  a->SetAddValue(0, 1000);
  a->SetValue(46, 104);
  TUserItem* b = p.Put(kTimed103);
  b->SetAddValue(0, 1000);
  b->SetValue(46, 103);
  // 3600 seconds off-line outrun the 1000 left on the kind 104 item, which expires; the one entry
  // remaining is the kind 103 item with its 1000 intact.
  EXPECT_TRUE(p.bag.CountDown(3600, true));
  ASSERT_EQ(p.bag.Count(), 1);
  EXPECT_EQ(p.bag.GetItemByIndex(0)->GetAddValue(0), 1000);

  // A hero's expiry runs the master's label.
  BagOwnerDouble master;
  BagOwnerDouble hero(true);
  // The label is expected in the master's player core, so the check reads its labels and not the
  // hero's own calls.
  hero.m_Master = &master;
  TUserItem* h = hero.Put(kTimed102);
  h->SetAddValue(0, 1);
  h->SetValue(46, 102);
  EXPECT_TRUE(hero.bag.CountDown(1, false));
  EXPECT_EQ(master.core.labels, (std::vector<std::string>{"@HeroItemExpired"}));
}

// All three items expire in the same second, and the label run for an expiry deletes whatever is
// still in the bag. CountDown must therefore cope with its list shrinking to nothing while it is
// still working through it.
TEST_F(BagUpkeep, ExpiryLabelThatEmptiesTheBag) {
  BagOwnerDouble o;
  for (int i = 0; i < 3; ++i) {
    TUserItem* t = o.Put(kTimed102);
    t->SetAddValue(0, 1);
    t->SetValue(46, 102);
  }
  o.onLabel = [&](const std::string&) {
    while (o.bag.Count() > 0) o.bag.DelItem1(o.bag.GetItemByIndex(0)->GetsMakeIndex(), 1, true, "", 0, false, 0, "s");
  };
  o.bag.CountDown(1, false);
  EXPECT_EQ(o.bag.Count(), 0);
}

TEST_F(BagUpkeep, SaveRestoreAndPages) {
  BagOwnerDouble o;
  TUserItem* a = o.Put(kPotion, 5);
  // With its text index blanked, the saved copy must get one built from the number, while the live
  // item stays blank.
  a->SetsMakeIndex("");
  o.Put(kAmulet, 0, 0, 7);
  o.Put(kLogoffGone);
  TSDList saved;
  o.bag.Makesave(saved);
  // Saving filters nothing: the property 6 item is still among the three and only disappears on
  // restoring.
  ASSERT_EQ(saved.Count(), 3);
  EXPECT_EQ(saved.At<TUserItem>(0)->GetsMakeIndex(), MakeIndexText(g_DataConfig->nServerId, a->GetMakeIndex()));
  EXPECT_TRUE(a->GetsMakeIndex().empty());
  EXPECT_EQ(saved.At<TUserItem>(1)->btWhere, 7);

  // Through the real codec: the record is written and read back, a foreign
  // entry is skipped with a log line.
  THumanDBExtObj wire;
  o.bag.Makesave(wire.BagItems);
  wire.BagItems.Add(std::make_unique<TExIntValObj>());
  THumanDBExtObj back;
  const std::string bytes = wire.ToBytes();
  back.FromBuf(bytes.data(), bytes.size());
  BagOwnerDouble r;
  CaptureLog capture;
  r.bag.initBag(back.BagItems);
  EXPECT_TRUE(capture.Contains("is no item; skipped"));
  ASSERT_EQ(r.bag.Count(), 2);  // the property-6 item and the foreign entry are gone
  // The amulet was saved with place 7, but restoring puts it back as a plain bag item.
  EXPECT_EQ(r.bag.GetItemByIndex(1)->btWhere, kBagWherePlain);
  EXPECT_EQ(r.bag.GetItemByIndex(0)->_Ownerid, "acc1");
  EXPECT_EQ(r.bag.GetItemByIndex(0)->FsOwnerId, "") << "log-on makes no item owner";

  BagOwnerDouble pg;
  for (int i = 0; i < 25; ++i) pg.Put(kAmulet);
  // `from` is the cursor between pages: 25 items in pages of 10 move it to 10, 20 and 25, and a
  // fourth call has nothing left to return.
  std::int32_t total = 0, from = 0;
  EXPECT_FALSE(pg.bag.ToClient_Buffer(total, from, 10).empty());
  EXPECT_EQ(from, 10);
  pg.bag.ToClient_Buffer(total, from, 10);
  pg.bag.ToClient_Buffer(total, from, 10);
  EXPECT_EQ(from, 25);
  EXPECT_EQ(total, 25);
  EXPECT_TRUE(pg.bag.ToClient_Buffer(total, from, 10).empty());
  EXPECT_EQ(pg.bag.ToClient().front(), '[');
}

// The client list keys each item by its owner's user id: on the cross
// server that is the key of a visitor's item extras.
TEST_F(BagUpkeep, TheClientListKeysItsItemsByTheOwnersUserId) {
  // The two answers differ so that the result shows which route was taken: "kf:" plus the key for
  // the cross server, "local" for the ordinary one.
  struct CrossHost final : IItemViewHost {
    bool IsCrossServer() const override { return true; }
    std::string CrossServerExAbil(const std::string& key) const override { return "kf:" + key; }
    std::string ExAbilToStr(const TUserItem&) const override { return "local"; }
  } host;
  SetItemViewHost(&host);
  BagOwnerDouble o;
  o.m_sUserID = "U7";
  const TUserItem* a = o.Put(kAmulet);
  const TUserItem* b = o.Put(kPotion, 2);
  const nlohmann::json arr = nlohmann::json::parse(o.bag.ToClient());
  // The host is a local object, so it is withdrawn before an assertion can leave the test early.
  SetItemViewHost(nullptr);
  ASSERT_EQ(arr.size(), 2u);
  EXPECT_EQ(arr[0]["ExAbil"], "kf:U7_" + std::to_string(a->GetMakeIndex()));
  EXPECT_EQ(arr[1]["ExAbil"], "kf:U7_" + std::to_string(b->GetMakeIndex()));
}

// The entries hold 1, 2, 3 and 4. The walk starts at the back with 4, whose label removes the
// entries of 1 and 2; next comes 3, whose label removes the other two. That makes two runs, with 3
// as the last count written.
TEST_F(BagUpkeep, LoopBagItemsSurvivesALabelThatRemovesItems) {
  BagOwnerDouble o;
  for (int i = 0; i < 4; ++i) o.Put(kPotion, i + 1);
  o.onLabel = [&](const std::string&) {
    // Each run takes two entries from the front.
    for (int k = 0; k < 2 && o.bag.Count() > 0; ++k)
      o.bag.DelItem1(o.bag.GetItemByIndex(0)->GetsMakeIndex(), 1, true, "", 0, false, 0, "s");
  };
  o.bag.LoopBagItems("@each", "id", "name", "cnt", "", "", "jp", "dura", nullptr);
  EXPECT_EQ(o.gotos, 2);  // the last entry, then the third; the rest were gone
  EXPECT_EQ(o.vars["name"], "药水");
  EXPECT_EQ(o.vars["cnt"], "3");
  EXPECT_EQ(o.bag.Count(), 0);
}

TEST_F(BagUpkeep, ClearTellsTheClientAndIsRefusedOnTheCrossServer) {
  BagOwnerDouble o;
  o.Put(kPotion, 1);
  o.Put(kAmulet);
  Kuafu(true);
  o.bag.Clear();
  EXPECT_EQ(o.bag.Count(), 2);
  Kuafu(false);
  o.bag.Clear();
  EXPECT_EQ(o.bag.Count(), 0);
  // The list spans both calls, so two messages mean one for each removed entry and none from the
  // refused clear.
  EXPECT_EQ(o.client.size(), 2u);
}

}  // namespace
}  // namespace quarn::test
