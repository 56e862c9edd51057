// Adding items to the player's bag (stacking, mail on overflow, make
// indexes, timed stamps, items handed over by other threads), the money
// operations and the recharge grant.
#include <nlohmann/json.hpp>

#include "ItemHandKit.h"
#include "config/fields/CustomItemFields.h"
#include "items/body/Body.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/items/PlayMoney.h"
#include "world/abil/MyAbil.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {
namespace {

using BagAdd = ItemHandTest;

// The stack of 5 takes in all 5 incoming potions and keeps its own make index. The client is
// therefore sent an update of a known item and no new item, while both bag scripts still run once.
TEST_F(BagAdd, AFullMergeKeepsTheStackInTheBagAndUpdatesIt) {
  TPlayObject* p = Player();
  Give(p, Item(kSwordIdx, 3000010));
  Give(p, Item(kPotionIdx, 3000001, 5));
  auto in = Item(kPotionIdx, 3000002, 5);
  ASSERT_TRUE(p->AddItemToBag(in, false, 0, false));
  EXPECT_EQ(in, nullptr);  // the bag owns it
  // The sword and the one stack; a third entry would mean the potions were placed beside the
  // stack.
  ASSERT_EQ(p->Bagt().Count(), 2);
  const TUserItem* stack = p->Bagt().GetItems("0_3000001");
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->GetnOverLap(), 10);
  EXPECT_EQ(p->Bagt().GetItems("0_3000002"), nullptr);  // the incoming identity is gone
  const TSentMsg* up = LastSent(SM_UPDATEITEM);
  ASSERT_NE(up, nullptr);
  EXPECT_NE(up->body.find("0_3000001"), std::string::npos);
  EXPECT_EQ(Sent(SM_ADDITEM), 0);
  EXPECT_EQ(Ran("@AddBagBefore"), 1);
  EXPECT_EQ(Ran("@AddBag"), 1);
  // The recorded index must name the surviving stack, since the incoming one no longer finds
  // anything.
  EXPECT_EQ(p->m_nToBagItemMakeIndex, "0_3000001");
  EXPECT_TRUE(p->m_sAddItemName.empty());
}

// A stack holds at most 10 here, so the 7 in the bag take 3 of the incoming 5 and leave 2 with no
// place to go.
TEST_F(BagAdd, TheRestOfAStackThatFindsNoRoomIsMailedOnlyWhenAllowed) {
  for (bool canMail : {true, false}) {
    SCOPED_TRACE(canMail);
    TPlayObject* p = Player(canMail ? "M1" : "M2");
    for (int i = 0; i < 45; ++i) Give(p, Item(kSwordIdx, 3100000 + i));
    Give(p, Item(kPotionIdx, 3000001, 7));
    ASSERT_EQ(p->Bagt().Count(), 46);
    // The mail list is shared by both passes, so it is emptied to count only what the next call
    // sends.
    mails.clear();
    auto in = Item(kPotionIdx, 3000002, 5);
    const bool r = p->AddItemToBag(in, canMail, 0, false);
    EXPECT_EQ(p->Bagt().GetItems("0_3000001")->GetnOverLap(), 10);  // 3 merged
    if (canMail) {
      EXPECT_TRUE(r);
      EXPECT_EQ(in, nullptr);
      ASSERT_EQ(mails.size(), 1u);
      const nlohmann::json items = nlohmann::json::parse(mails[0]->sItem);
      ASSERT_TRUE(items.is_array());
      EXPECT_EQ(items[0]["Count"], 2);
      EXPECT_EQ(items[0]["Index"], kPotionIdx);
    } else {
      // False does not mean that nothing happened: 3 potions are already merged, and the caller
      // still owns an item holding the other 2.
      EXPECT_FALSE(r);
      ASSERT_NE(in, nullptr);
      EXPECT_EQ(in->GetnOverLap(), 2);
      EXPECT_TRUE(mails.empty());
    }
  }
}

// An item with a virtual make index gets a real one as it enters the bag, and timed kinds get
// their expiry written into their values at that moment.
TEST_F(BagAdd, VirtualMakeIndexesAndTimedKindsAreStampedOnTheWayIn) {
  TPlayObject* p = Player();
  auto v = Item(kPotionIdx, 5000, 1);  // a virtual make index
  ASSERT_TRUE(v->IsVirMakeIndex());
  ASSERT_TRUE(p->AddItemToBag(v, false, 0, true));
  const auto& list = p->Bagt().BagItemList();
  // The item is read by position because its new make index is not known beforehand.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0]->IsVirMakeIndex());
  EXPECT_EQ(p->m_nPickDropItemMakeIndex, list[0]->MakeIndexEx());
  // Other kinds of record may be in the item log, so only the index changes are counted.
  int changes = 0;
  for (const TItemLogRec& r : logs.items)
    if (r.nIdent == LOG_ChgMakeIndex) ++changes;
  EXPECT_EQ(changes, 1);

  auto t106 = Item(kTimed106Idx, 3000100);
  ASSERT_TRUE(p->AddItemToBag(t106, false, 0, false));
  const TUserItem* a = p->Bagt().GetItems("0_3000100");
  EXPECT_EQ(a->GetAddValue(0), 0);  // its expiry lies in the past
  EXPECT_EQ(a->GetValue(46), 106);
  auto t105 = Item(kTimed105Idx, 3000101);
  // Taken before the call, so the stamp can be a little later than this; hence the tolerance of 2
  // seconds. Value 0 holds the 600 seconds of life and value 4 the moment it ends.
  const std::int64_t now = GetUnixTime();
  ASSERT_TRUE(p->AddItemToBag(t105, false, 0, false));
  const TUserItem* b = p->Bagt().GetItems("0_3000101");
  EXPECT_EQ(b->GetAddValue(0), 600);
  EXPECT_NEAR(b->GetAddValue(4), now + 600, 2);
}

TEST_F(BagAdd, BeadsGatherTheirShareAndPassTheRestOn) {
  TPlayObject* p = Player();
  // 20 free points each; the fuller bead is filled first.
  auto bead = [](int idx, std::int64_t mk, int dura) {
    auto b = Item(idx, mk);
    b->DuraMax = dura + 20;
    b->SetDura(dura);
    return b;
  };
  Give(p, bead(kBead50Idx, 3000201, 80));
  Give(p, bead(kBead20Idx, 3000202, 60));
  // The first bead's half share would be 50, but only 20 fit, and 20 points at 50% use up 40
  // experience. The second then gets 20% of 60, which is 12, and goes from 60 to 72, short of its
  // limit of 80.
  p->AddExpToBagItem(100);
  EXPECT_EQ(p->Bagt().GetItems("0_3000201")->GetDura(), 100);  // 20 taken, 40 of the 100 used
  EXPECT_EQ(p->Bagt().GetItems("0_3000202")->GetDura(), 72);   // 20% of the remaining 60
  EXPECT_EQ(Sent(SM_UPDATEITEM), 2);
  // An expired bead stops the filling.
  TPlayObject* q = Player("Q");
  auto old = bead(kBead50Idx, 3000203, 80);
  old->SetAddValue(0, 1000);  // expired long ago
  Give(q, std::move(old));
  q->AddExpToBagItem(100);
  // The bead had 20 free points, so it would stand at 100 had its expiry been ignored.
  EXPECT_EQ(q->Bagt().GetItems("0_3000203")->GetDura(), 80);
}

TEST_F(BagAdd, GivingAndWearingAtOnceFillsItemBoxes) {
  TPlayObject* p = Player();
  auto first = Item(kSwordIdx, 3000301);
  ASSERT_TRUE(p->AddOnItem(first, "boxitem7", 0));
  // A boxed item still lives in the bag, marked with its box number; m_BoxItemArr refers to the
  // same item.
  const TUserItem* boxed = p->Bagt().GetOkBoxItems("0_3000301", 7);
  ASSERT_NE(boxed, nullptr);
  ASSERT_TRUE(p->m_BoxItemArr[7]);
  EXPECT_EQ(p->m_BoxItemArr[7]->MakeIndexEx(), "0_3000301");
  EXPECT_EQ(LastSent(SM_ADDBOXITEM)->head.Recog, 7);
  // A second item for the same box sends the first back to the plain bag.
  auto second = Item(kSwordIdx, 3000302);
  // The upper-case name reaches the same box, so the case of the position text does not matter.
  ASSERT_TRUE(p->AddOnItem(second, "BOXITEM7", 0));
  EXPECT_EQ(p->Bagt().GetItems("0_3000301")->btWhere, kBagWherePlain);
  EXPECT_EQ(p->m_BoxItemArr[7]->MakeIndexEx(), "0_3000302");
  // Position 57: kept in the bag without any add message.
  gate.Clear();
  auto third = Item(kSwordIdx, 3000303);
  ASSERT_TRUE(p->AddOnItem(third, "57", 0));
  EXPECT_NE(p->Bagt().GetItems("0_3000303"), nullptr);
  EXPECT_EQ(Sent(SM_ADDITEM), 0);
  // A full bag: false, nothing placed.
  p->SetBagSize(46);
  // The three items given above and these 43 make 46, so the item in the box counts against the
  // bag size as well.
  for (int i = 0; i < 43; ++i) Give(p, Item(kSwordIdx, 3000400 + i));
  auto fourth = Item(kSwordIdx, 3000304);
  EXPECT_FALSE(p->AddOnItem(fourth, "-1", 0));
  // On failure the caller keeps the item and must still dispose of it.
  EXPECT_NE(fourth, nullptr);
}

// A custom slot accepts an item only if that slot's own list names the item's kind. In the row for
// 71 the kind stands in the list of 146 alone, and the item must not be worn.
TEST_F(BagAdd, GivingAndWearingAtOnceUsesTheCustomSlotsSetting) {
  // The sword is kind 5; each row sets one custom slot's list only.
  struct Case {
    int slot;         // the position asked for
    int configured;   // the custom slot whose list holds kind 5 (0: none)
    bool worn;
  } const cases[] = {{100, 100, true}, {75, 75, true}, {71, 146, false}, {150, 150, true}, {80, 0, false}};
  std::int64_t mi = 3000500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    g_DataConfig.Modify([&](TGameConfig& g) {
      // Without this, the list set by the row before would still let the sword be worn.
      for (std::string& e : g.arrCustomUserItem) e.clear();
      if (c.configured) g.arrCustomUserItem[c.configured - kCustomWhereFirst] = "5";
    });
    TPlayObject* p = Player("C" + std::to_string(c.slot));
    auto it = Item(kSwordIdx, ++mi);
    const std::string text = "0_" + std::to_string(mi);
    // True even when the slot refuses the item: it then goes to the bag, so success does not tell
    // where it ended up. The checks below require exactly one of the two places.
    ASSERT_TRUE(p->AddOnItem(it, std::to_string(c.slot), 0));
    const TUserItem* on = p->Bodyt().UseItem(c.slot);
    EXPECT_EQ(on != nullptr && on->MakeIndexEx() == text, c.worn);
    EXPECT_EQ(p->Bagt().GetItems(text) != nullptr, !c.worn);
  }
  // The configuration outlives this test, so the lists are left empty whichever row ran last.
  g_DataConfig.Modify([](TGameConfig& g) {
    for (std::string& e : g.arrCustomUserItem) e.clear();
  });
}

// 60 items fit one message, the 61st opens a second one with its own ident, and an empty bag sends
// nothing at all.
TEST_F(BagAdd, TheBagListingGoesOutInPartsOfSixty) {
  struct Case {
    int items, firstParts, moreParts;
  };
  for (const Case c : {Case{60, 1, 0}, Case{61, 1, 1}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.items);
    gate.Clear();
    TPlayObject* p = Player("L" + std::to_string(c.items));
    // Room for the 61 items; the first part also reports this size to the client.
    p->SetBagSize(224);
    for (int i = 0; i < c.items; ++i) Give(p, Item(kSwordIdx, 3300000 + i));
    p->ClientQueryBagItems();
    EXPECT_EQ(Sent(SM_BAGITEMS), c.firstParts);
    EXPECT_EQ(Sent(SM_BAGITEMS1), c.moreParts);
    if (c.firstParts) {
      EXPECT_EQ(LastSent(SM_BAGITEMS)->head.Recog, 224);
      // Stays 60 for 61 items too, so it is not the total held.
      EXPECT_EQ(LastSent(SM_BAGITEMS)->head.Series, 60);
    }
  }
}

TEST_F(BagAdd, ItemsAreFoundByMakeIndexWhereTheyAre) {
  TPlayObject* p = Player();
  Give(p, Item(kSwordIdx, 3000001));
  p->m_StorageItemList.push_back(Item(kSwordIdx, 3000002));
  struct Case {
    const char* mk;
    int asked, found;
  };
  for (const Case c : {Case{"0_3000001", 0, 2}, Case{"0_3000001", 2, 2}, Case{"0_3000001", 3, 0},
                       Case{"0_3000002", 0, 3}, Case{"0_3000002", 2, 0}, Case{"0_9", 0, 0}}) {
    // pos goes in as the place to search and comes back as the place found: 0 asks for a search of
    // them all, 2 is the bag, 3 the storage. It comes back as 0 when nothing matches, even if a
    // place was asked for.
    std::int32_t pos = c.asked;
    TUserItem* it = p->GetItemByMakeIndex(c.mk, pos);
    EXPECT_EQ(pos, c.found) << c.mk << " asked " << c.asked;
    EXPECT_EQ(it != nullptr, c.found != 0);
  }
}

// ---- money ----

using Money = ItemHandTest;

// One call of ChangeMoney: the balances before it, the arguments, and the expected result,
// balances and number of money log records.
struct MoneyCase {
  const char* what;
  bool bindGold;
  std::uint64_t gold, ingots, bound;
  int id;
  char op;
  std::uint64_t amount;
  bool result;
  std::uint64_t goldAfter, ingotsAfter, boundAfter;
  int logs;
};

TEST_F(Money, ChangeMoneyRules) {
  const std::uint64_t max = 2'000'000'000;
  // With the option on, ingots cover missing bound gold: 500 asked and 200 held takes 300 ingots,
  // leaving 700 and two log records. If both together fall short, as 200 and 100 do, neither is
  // touched. An addition that would pass the maximum is cut to it and succeeds, but an amount that
  // is itself above the maximum is refused.
  const MoneyCase cases[] = {
      {"bound gold short, ingots cover", true, 0, 1000, 200, kBindGoldIdx, '-', 500, true, 0, 700, 0, 2},
      {"bound gold short, option off", false, 0, 1000, 200, kBindGoldIdx, '-', 500, false, 0, 1000, 200, 0},
      {"bound gold and ingots short", true, 0, 100, 200, kBindGoldIdx, '-', 500, false, 0, 100, 200, 0},
      {"plain take", true, 50, 0, 0, kGoldIdx, '-', 20, true, 30, 0, 0, 1},
      {"plain shortfall", true, 10, 0, 0, kGoldIdx, '-', 20, false, 10, 0, 0, 0},
      {"add caps at the maximum", true, max - 5, 0, 0, kGoldIdx, '+', 10, true, max, 0, 0, 1},
      {"set", true, 5, 0, 0, kGoldIdx, '=', 77, true, 77, 0, 0, 1},
      {"unknown operation", true, 5, 0, 0, kGoldIdx, '*', 1, false, 5, 0, 0, 0},
      {"amount above the maximum", true, 5, 0, 0, kGoldIdx, '+', max + 1, false, 5, 0, 0, 0},
      {"id 100 is never stored", true, 5, 0, 0, kIdx100, '+', 1, false, 5, 0, 0, 0},
      {"id without definition", true, 5, 0, 0, 55, '+', 1, false, 5, 0, 0, 0},
  };
  for (const MoneyCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.boBindGold = c.bindGold; });
    TPlayObject* p = Player(std::string("P") + c.what);
    p->m_MoneyArr[kGoldIdx - 1] = c.gold;
    // Gold is held twice, in the money array and in m_nGold. Both are seeded alike here, and both
    // are checked after the call because they must move together.
    p->m_nGold = c.gold;
    p->m_MoneyArr[kIngotIdx - 1] = c.ingots;
    p->m_MoneyArr[kBindGoldIdx - 1] = c.bound;
    // Log and script records are shared by all rows; left in place they would add to the next
    // row's counts.
    logs.gold.clear();
    host.gotos.clear();
    EXPECT_EQ(p->ChangeMoney(c.id, c.op, c.amount, 0, "test", false), c.result);
    EXPECT_EQ(p->m_MoneyArr[kGoldIdx - 1], c.goldAfter);
    EXPECT_EQ(p->m_nGold, c.goldAfter);
    EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], c.ingotsAfter);
    EXPECT_EQ(p->m_MoneyArr[kBindGoldIdx - 1], c.boundAfter);
    EXPECT_EQ(static_cast<int>(logs.gold.size()), c.logs);
    // The script trigger runs once for a change that succeeded and not for a refused one.
    EXPECT_EQ(Ran("@MoneyChange" + std::to_string(c.id)), c.result ? 1 : 0);
    EXPECT_EQ(p->m_MoneyArr[kIdx100 - 1], 0u);
  }
}

// The 300 ingots that fill the gap are logged before the bound gold. The second record carries the
// full price of 500, not the 200 that bound gold actually paid.
TEST_F(Money, TheBoundGoldExampleLogsTheIngotsFirst) {
  TPlayObject* p = Player();
  p->m_MoneyArr[kIngotIdx - 1] = 1000;
  p->m_MoneyArr[kBindGoldIdx - 1] = 200;
  ASSERT_TRUE(p->ChangeMoney(kBindGoldIdx, '-', 500, 9, "buy", false));
  ASSERT_EQ(logs.gold.size(), 2u);
  EXPECT_EQ(logs.gold[0].nMoneyId, kIngotIdx);
  EXPECT_EQ(logs.gold[0].nAmount, 300u);
  EXPECT_EQ(logs.gold[0].nBalance, 700u);
  EXPECT_EQ(logs.gold[0].sReason, "buy[元宝抵扣绑元]");
  EXPECT_EQ(logs.gold[1].nMoneyId, kBindGoldIdx);
  EXPECT_EQ(logs.gold[1].nAmount, 500u);
  // Bound gold is at 0 by now, so the check passes on the 700 ingots alone and fails one above
  // them.
  EXPECT_TRUE(p->CheckMoney(kBindGoldIdx, 700));
  EXPECT_FALSE(p->CheckMoney(kBindGoldIdx, 701));
}

TEST_F(Money, ExperienceLinksGoldShortcutsAndSystemValues) {
  TPlayObject* p = Player();
  p->Abil().m_Abil.Exp = 40;
  p->Abil().m_WAbil.Exp = 40;
  // Experience is raised from 40 to 140 although the call returns false, so for this id false does
  // not mean that nothing changed. The money trigger stays silent too.
  EXPECT_FALSE(p->ChangeMoney(kExpIdx, '+', 100, 0, "exp", false));
  EXPECT_EQ(p->QueryMoney(kExpIdx), 140);
  EXPECT_EQ(Ran("@MoneyChange6"), 0);
  // A linked currency covers the shortfall for the check only.
  p->m_MoneyArr[kLinkedIdx - 1] = 30;
  p->m_MoneyArr[kLinkTargetIdx - 1] = 80;
  // 30 held and 80 in the linked currency make 110, enough for 100 but not for 111. The change
  // that follows sees only the 30 and is refused.
  EXPECT_TRUE(p->CheckMoney(kLinkedIdx, 100));
  EXPECT_FALSE(p->CheckMoney(kLinkedIdx, 111));
  EXPECT_FALSE(p->ChangeMoney(kLinkedIdx, '-', 100, 0, "x", false));
  EXPECT_FALSE(p->CheckMoney(kIdx100, 0));
  EXPECT_FALSE(p->CheckMoney(kGoldIdx, -1));
  // Gold shortcuts.
  p->m_MoneyArr[kGoldIdx - 1] = 1'999'999'990;
  p->m_nGold = 1'999'999'990;
  // 20 more would pass the maximum of 2,000,000,000, and IncGold refuses the whole amount where
  // ChangeMoney would cut it. The 10 that fit exactly are accepted.
  EXPECT_FALSE(p->IncGold(20, "拾取金币"));
  EXPECT_EQ(p->m_nGold, 1'999'999'990u);
  EXPECT_TRUE(p->IncGold(10, "拾取金币"));
  EXPECT_EQ(p->m_nGold, 2'000'000'000u);
  EXPECT_EQ(Ran("@pickupcoin"), 1);
  EXPECT_GE(Sent(SM_GOLDCHANGED), 1);
  EXPECT_FALSE(p->DecGold(2'000'000'001, "x"));
  EXPECT_TRUE(p->DecGold(2'000'000'000, "x"));
  EXPECT_EQ(p->GetGoldNum(), 0u);
  // 99 is the last index accepted; 100 and negative ones are refused.
  EXPECT_TRUE(p->ChangeSysVar(99, 5));
  EXPECT_FALSE(p->ChangeSysVar(100, 5));
  EXPECT_FALSE(p->ChangeSysVar(-1, 5));
}

TEST_F(Money, GoldShortcutsFailWhenTheBalanceCannotChange) {
  // Without the currency's definition nothing moves, and the shortcuts say
  // so: a death scatter must not drop gold the player still holds.
  TPlayObject* p = Player();
  p->m_MoneyArr[kGoldIdx - 1] = 500;
  p->m_nGold = 500;
  SetItemManager(nullptr);
  EXPECT_FALSE(p->DecGold(200, "死亡爆出"));
  EXPECT_FALSE(p->IncGold(200, "掉落进背包"));
  // The checks above are EXPECT, not ASSERT, so a failure there cannot leave the test before the
  // manager is put back.
  SetItemManager(&mgr);
  EXPECT_EQ(p->m_nGold, 500u);
  EXPECT_TRUE(p->DecGold(200, "死亡爆出"));
  EXPECT_EQ(p->m_nGold, 300u);
}

// The currencies are drawn on in the order of the list, and nothing is taken unless their sum
// covers the price. Here they hold 100 + 1000 = 1100, so 1101 must leave both as they were.
TEST_F(Money, ListAndGroupPaymentsAreAllOrNothing) {
  TPlayObject* p = Player();
  p->m_MoneyArr[kBindGoldIdx - 1] = 100;
  p->m_MoneyArr[kGoldIdx - 1] = 1000;
  p->m_nGold = 1000;
  const std::vector<std::uint8_t> ids{kBindGoldIdx, kGoldIdx};
  EXPECT_FALSE(p->CheckMoneyShopEx(ids, 1101));
  EXPECT_FALSE(p->ChangeMoneyShopEx(ids, 1101, "shop", true));
  EXPECT_EQ(p->m_MoneyArr[kBindGoldIdx - 1], 100u);
  EXPECT_EQ(p->m_MoneyArr[kGoldIdx - 1], 1000u);
  // The same currency twice counts once.
  EXPECT_FALSE(p->ChangeMoneyShopEx({kGoldIdx, kGoldIdx}, 1500, "shop", false));
  // Counted twice, the 1000 would look like 2000 and cover the 1500.
  EXPECT_EQ(p->m_MoneyArr[kGoldIdx - 1], 1000u);
  host.gotos.clear();
  EXPECT_TRUE(p->CheckMoneyShopEx(ids, 300));
  // Bound gold gives its whole 100 and gold the other 200, which leaves 800. The triggers run in
  // that same order.
  EXPECT_TRUE(p->ChangeMoneyShopEx(ids, 300, "shop", false));
  EXPECT_EQ(p->m_MoneyArr[kBindGoldIdx - 1], 0u);
  EXPECT_EQ(p->m_MoneyArr[kGoldIdx - 1], 800u);
  EXPECT_EQ(p->m_nGold, 800u);
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@MoneyChange4", "@MoneyChange1"}));
  ASSERT_FALSE(logs.gold.empty());
  EXPECT_EQ(logs.gold.back().nCode, 14);
  // The sign text carries the whole price of 300, not the 200 taken from this currency.
  EXPECT_EQ(logs.gold.back().sSign, "-|300");

  // Group 3: bound gold (empty, skipped), ingots, gold.
  p->m_MoneyArr[kIngotIdx - 1] = 50;
  logs.gold.clear();
  // 50 ingots and 800 gold make 850, one short of the price, so neither moves.
  EXPECT_FALSE(p->ChangeBindMoney(3, 851, 99, "grp", false));
  EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], 50u);
  EXPECT_FALSE(p->ChangeBindMoney(9, 1, 99, "grp", false));  // no such group
  // The 50 ingots go first and gold pays the last 10, from 800 to 790.
  EXPECT_TRUE(p->ChangeBindMoney(3, 60, 99, "grp", false));
  EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], 0u);
  EXPECT_EQ(p->m_MoneyArr[kGoldIdx - 1], 790u);
  // The log was cleared before the two refused calls, so this count also shows that they wrote
  // nothing.
  ASSERT_EQ(logs.gold.size(), 2u);  // the empty bound gold wrote none
  EXPECT_EQ(logs.gold[0].nCode, 99);
}

// ---- recharge ----

TEST_F(Money, ChargeGrantsBonusesTiersAndPoints) {
  // Ratios are per unit paid and present_ratio is a percentage: 40 paid gives 400 ingots plus 200
  // as the bonus, and 40 of currency 4. The tiers stand with the higher one first, so 80 paid has
  // to miss 100 and still find 50.
  SetRechargeConfig(R"([{"currency_itemid":"2","currency_ratio":"10","present_ratio":"50",
     "present_deploy":[{"itemid":"4","ratio":"1"}],
     "point_deploy":[{"var_name":"VIPPOINT","ratio":"2"},{"var_name":"bad name;drop","ratio":"2"}],
     "per_pay_present":[{"pay":"100","present":"10"},{"pay":"50","present":"3"}]}])");
  struct Case {
    int paid;
    std::uint64_t ingots, bound;
  };
  // 80 paid: 800 + 400 bonus + cash-back 3 x 10; 40 paid: no tier reached.
  for (const Case c : {Case{80, 1230, 80}, Case{40, 600, 40}}) {
    SCOPED_TRACE(c.paid);
    TPlayObject* p = Player("C" + std::to_string(c.paid));
    gate.Clear();
    host.gotos.clear();
    EXPECT_TRUE(p->Charge("pay1", 7, c.paid, 2, "order-1"));
    EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], c.ingots);
    EXPECT_EQ(p->m_MoneyArr[kBindGoldIdx - 1], c.bound);
    EXPECT_EQ(p->GetSaveVar("VIPPOINT"), std::to_string(2 * c.paid));
    // A variable name with a space and a semicolon is not stored, yet the rest of the grant goes
    // through.
    EXPECT_EQ(p->GetSaveVar("bad name;drop"), "");
    EXPECT_EQ(Ran("@ReCharge"), 1);
    const TSentMsg* fin = LastSent(SM_ChargeFinish);
    ASSERT_NE(fin, nullptr);
    const nlohmann::json j = nlohmann::json::parse(fin->body);
    EXPECT_EQ(j["orderId"], "order-1");
    EXPECT_EQ(j["currencyID"], 2);
    EXPECT_EQ(j["productPrice"], c.paid);
  }
  // An order in a currency no entry grants still finishes.
  TPlayObject* q = Player("Other");
  host.gotos.clear();
  // Currency 9 matches no entry, but the charge still succeeds and runs the script, which finds
  // the currency and the amount paid in its variables.
  EXPECT_TRUE(q->Charge("pay2", 8, 30, 9, "order-2"));
  EXPECT_EQ(q->Vart().GetVar(500, ""), 9);  // N0
  EXPECT_EQ(q->Vart().GetVar(300, ""), 30);  // M0
  EXPECT_EQ(Ran("@ReCharge"), 1);
  SetRechargeConfig("[]");
  // With no entries configured at all the charge fails, unlike the order above that merely matched
  // none.
  EXPECT_FALSE(q->Charge("pay3", 8, 30, 2, "order-3"));
  SetRechargeConfig("");
}

}  // namespace
}  // namespace quarn::test
