// Upgrades with a seeded draw, their limits and failure modes, the
// in-game box slots and the dialogs.
#include <nlohmann/json.hpp>

#include "ItemActionTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using ItemUpgrade = ItemActionTest;

// A rate of 0 leaves nothing to chance, so the sixty runs must report sixty successes, including
// those made when the durability already stands at its top.
TEST_F(ItemUpgrade, RateZeroAlwaysWinsAndDuraMaxStops) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 9000001);
  // Starts 1535 below the stop of 65535, close enough for sixty raises to run into it; a 16-bit
  // wrap would show up as a small number.
  w->DuraMax = 64000;
  for (int i = 0; i < 60; ++i) Run(&ActionOfUpgradeItems, p, Line({"1", "0", "255"}));
  EXPECT_EQ(w->DuraMax, 65535) << "the maximum durability stops at 65,535";
  int ok = 0;
  for (const std::string& l : Lines()) ok += l == "装备升级成功";
  EXPECT_EQ(ok, 60);
  CaptureLog log;
  for (const char* bad : {"151", "-1"}) Run(&ActionOfUpgradeItems, p, Line({bad, "0", "1"}));
  Run(&ActionOfUpgradeItems, p, Line({"1", "0", "256"}));
  // Slots 151 and -1 and the 256 points are refused with one script log line apiece, making three.
  EXPECT_EQ(log.Count(TLogChannel::Script), 3u);
  // Clears the success lines, so that the reply for the empty slot 2 can be compared as the
  // complete output.
  gate.Clear();
  Run(&ActionOfUpgradeItems, p, Line({"2", "0", "1"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"你身上没有戴指定物品！！！"}));
}

// Without a merchant the repair cost of every worn item is priced by its
// definition in the special-repair form: nothing for whole items, more for
// more wear, scaled by the special-repair rate.
TEST_F(ItemUpgrade, RepairCostWithoutAMerchantPricesEveryWornItem) {
  TPlayObject* p = Player();
  // Runs the action and reads the price back from S1, which has the number 601. The price is
  // stored as text, and stoll throws if the action left it empty, so a missing result fails the
  // test.
  auto cost = [&] {
    Run(&ActionOfGETREPATRALLCOSTNoNpc, p, Line({"S1"}));
    return std::stoll(p->Vart().GetStringVal(601, "S1"));
  };
  TUserItem* w = Wear(p, 1, kActSword, 9200001);
  w->DuraMax = 20000;
  w->SetDura(20000);
  EXPECT_EQ(cost(), 0) << "a whole item costs nothing";
  w->SetDura(15000);
  const std::int64_t worn = cost();
  EXPECT_GT(worn, 0);
  w->SetDura(5000);
  const std::int64_t worse = cost();
  EXPECT_GT(worse, worn);
  // The same definition and the same wear as the first sword, so the sum must be exactly twice the
  // single price.
  TUserItem* second = Wear(p, 4, kActSword, 9200002);
  second->DuraMax = 20000;
  second->SetDura(5000);
  EXPECT_EQ(cost(), 2 * worse) << "every worn item counts";
  // The rate is global configuration, so it is saved here and put back at the end. The check in
  // between is an EXPECT, which lets the restore run even when it fails. Two swords at twice the
  // rate give the factor 4.
  const std::int32_t rate = g_DataConfig->nSuperRepairPriceRate;
  g_DataConfig.Modify([rate](TGameConfig& c) { c.nSuperRepairPriceRate = rate * 2; });
  EXPECT_EQ(cost(), 4 * worse);
  g_DataConfig.Modify([rate](TGameConfig& c) { c.nSuperRepairPriceRate = rate; });
}

TEST_F(ItemUpgrade, ExWinsOnDrawsUpToTen) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 9100001);
  // Rate 2: a draw below 20, success on 0..10 (11 of 20).
  int wins = 0;
  // 2000 runs at 11 in 20 give 1100 expected wins with a spread of about 22, so the margin of 150
  // leaves a correct draw practically no chance to fail.
  const int runs = 2000;
  for (int i = 0; i < runs; ++i) {
    // Read anew in each round, because a win raises the value and the next round has to be judged
    // against the raised one.
    const std::int32_t before = w->GetValue(3);
    Run(&ActionOfUpgradeItemsEx, p, Line({"1", "3", "2", "0", "0"}));
    if (w->GetValue(3) == before + 1) ++wins;  // points 0: the raise is 1
  }
  EXPECT_GT(wins, runs * 11 / 20 - 150);
  EXPECT_LT(wins, runs * 11 / 20 + 150);
  // Rate 1 always wins; type 15 raises the maximum durability.
  const std::int32_t max = w->DuraMax;
  // At rate 1 the draw is below 10 and so lies inside 0..10 whatever comes up.
  Run(&ActionOfUpgradeItemsEx, p, Line({"1", "15", "1", "0"}));
  EXPECT_EQ(w->DuraMax, max + 1000);
}

TEST_F(ItemUpgrade, ExFailureModes) {
  TPlayObject* p = Player();
  // Starts value 4 at 9, so that the reset to 0 in the first failure mode can be told from a value
  // that was never set.
  Wear(p, 1, kActSword, 9200001)->SetValue(4, 9);
  // Rate 1000: a draw below 10,000 almost never lands on 0..10; up to 20 tries.
  auto failOnce = [&](const char* mode) {
    // Repeats until a failure shows, seen by the item being gone or its value not having risen.
    // The gate is cleared in each round, which leaves Lines with the messages of the failing try
    // alone.
    for (int i = 0; i < 20 && p->Bodyt().UseItem(1); ++i) {
      gate.Clear();
      const TUserItem* w = p->Bodyt().UseItem(1);
      const std::int32_t before = w->GetValue(4);
      Run(&ActionOfUpgradeItemsEx, p, Line({"1", "4", "1000", "5", mode}));
      // The item is looked up again instead of using w, since the run may have destroyed it.
      if (p->Bodyt().UseItem(1) == nullptr || p->Bodyt().UseItem(1)->GetValue(4) <= before) return;
    }
    FAIL() << "no failure drawn";
  };
  // Mode 2 has to come first: it keeps the item and zeroes the value, whereas mode 1 breaks the
  // item and leaves nothing to try again with.
  failOnce("2");
  EXPECT_EQ(p->Bodyt().UseItem(1)->GetValue(4), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"装备升级失败，装备属性恢复默认！！！"}));
  failOnce("1");
  EXPECT_EQ(p->Bodyt().UseItem(1), nullptr) << "the item broke";
  EXPECT_EQ(Sent(SM_DELITEM_NEW), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"装备破碎！！！"}));
  CaptureLog log;
  Run(&ActionOfUpgradeItemsEx, p, Line({"1", "16", "1", "5"}));
  EXPECT_TRUE(log.Contains("脚本命令:UPGRADEITEMEX", TLogChannel::Script));
}

TEST_F(ItemUpgrade, BoxSlotsAndDialogs) {
  TPlayObject* p = Player();
  Give(p, Item(kActSingle, 9300001));
  TUserItem* bagItem = p->Bagt().BagItemList()[0].get();
  // An item in a box slot exists twice: the bag item marked with the slot in btWhere, and a clone
  // in m_BoxItemArr. Both are set up by hand here, and returning the item must undo both, the mark
  // going back to -1 and the clone being dropped.
  bagItem->btWhere = 5;
  p->m_BoxItemArr[5] = std::make_unique<TUserItem>();
  p->m_BoxItemArr[5]->CloneFrom(bagItem);
  gate.Clear();
  Run(&ActionOfReturnBoxItem, p, Line({"100"}));
  EXPECT_TRUE(gate.Sent().empty());
  Run(&ActionOfUpdateBoxItem, p, Line({"5"}));
  EXPECT_EQ(Sent(SM_ADDBOXITEM), 1);
  Run(&ActionOfReturnBoxItem, p, Line({"5"}));
  EXPECT_EQ(bagItem->btWhere, -1);
  EXPECT_EQ(p->m_BoxItemArr[5], nullptr);
  ASSERT_EQ(Sent(SM_BOXITEMTOBAG), 1);
  EXPECT_EQ(LastSent(SM_BOXITEMTOBAG)->head.Recog, 5);
  Run(&ActionOfOpenItemBoxEx, p, Line({"7", "1", "Title"}));
  ASSERT_EQ(Sent(SM_OPENITEMBOX), 1);
  // The body is compared as text, so the order of the keys and the types count too: the flag is a
  // string and Recovery a number.
  EXPECT_EQ(LastSent(SM_OPENITEMBOX)->body, R"({"UserID":")" + p->m_sUserID + R"(","Flag":"7","Recovery":1,"Title":"Title"})");
  Run(&ActionOfOPENUPGRADEDLG, p, Line({"Up"}));
  // The upgrade dialog shares the message ident but has a fixed flag "4", Recovery 0 and its own
  // key order.
  EXPECT_EQ(LastSent(SM_OPENITEMBOX)->body, R"({"Title":"Up","Flag":"4","UserID":")" + p->m_sUserID + R"(","Recovery":0})");
}

// A box monster made in front of the player and killed at once.
struct OpenedBoxMonster final : TBaseObject {
  int died = 0;
  // Replaces the real death, so the test can count the kill without its side effects.
  void Die() override { ++died; }
};

TEST_F(ItemUpgrade, OpenItemBoxKillsTheMonsterInFront) {
  TPlayObject* p = Player("Opener", 6, 6);
  // From 6,6 the cell in front is 6,7, which is where the monster must be made.
  p->m_btDirection = 4;  // south
  OpenedBoxMonster mon;
  std::vector<std::string> made;
  // The hook hands out a local object and captures local variables by reference, so it may not
  // stay installed after this test.
  death.regen = [&](TEnvirnoment*, int x, int y, const std::string& n) -> TBaseObject* {
    made.push_back(n + "@" + std::to_string(x) + "," + std::to_string(y));
    return &mon;
  };
  Run(&ActionOfOpenMagicBox, p, Line({"Chest"}));
  EXPECT_EQ(made, (std::vector<std::string>{"Chest@6,7"}));
  EXPECT_EQ(mon.died, 1);
  CaptureLog log;
  Run(&ActionOfOpenMagicBox, p, Line({""}));
  EXPECT_TRUE(log.Contains("脚本命令:OPENITEMBOX", TLogChannel::Script));
  // Removes the hook while the objects it refers to are still alive.
  death.regen = nullptr;
}

}  // namespace
}  // namespace quarn::test
