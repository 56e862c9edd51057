// Taking and the player's switches: index lists with ranges in order, what
// is taken pays and rewards, ore by purity, the take-off guard, the
// pick-up and recycling settings with their floors and caps.
#include "ItemActionTestKit.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/WeddingRing.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using ItemTake = ItemActionTest;

// The items go into the bag with 5015 first, although the list names it last. Taking in bag order
// would remove 5015 at once, so the result shows that the list's order rules.
TEST_F(ItemTake, IndexListsAreTakenInOrderWithRangesExpanded) {
  TPlayObject* p = Player();
  Give(p, Item(5015, 7000001));
  Give(p, Item(5013, 7000002));
  Give(p, Item(5012, 7000003));
  // 5011 is missing: 5012 and 5013 go before 5015 is reached.
  Run(&ActionOfTakebagGoods, p, Line({"5011-5013|5015", "2", "", "", "0", "0", "P5"}));
  EXPECT_EQ(Pieces(p, 5012) + Pieces(p, 5013), 0);
  EXPECT_EQ(Pieces(p, 5015), 1);
  // The limit of 2 was used up by 5012 and 5013, and P5 receives the number really taken.
  EXPECT_EQ(p->Vart().GetVar(5, "P5"), 2);
  // A huge range stays cheap: only indexes with a definition are tried,
  // in ascending order; a range running backwards adds nothing.
  Give(p, Item(5013, 7000004));
  // If the backward range were turned round, 5013 would still go first; the assertion on 5015
  // holds because one piece is the limit and the huge range starts from the low end.
  Run(&ActionOfTakebagGoods, p, Line({"5999-5000|1-2000000000", "1"}));
  EXPECT_EQ(Pieces(p, 5015), 1);
  EXPECT_EQ(Pieces(p, 5013), 0) << "5013 comes before 5015";
  // The same range now reaches 5015, since no lower index is held any more.
  Run(&ActionOfTakebagGoods, p, Line({"1-2000000000", "1"}));
  EXPECT_EQ(Pieces(p, 5015), 0);
}

// Five are asked for and three are held. A short supply is not refused: the three are taken, P6
// stores 3, and the payment of 10 per piece comes to 30.
TEST_F(ItemTake, TakenCountStoresAndRewards) {
  TPlayObject* p = Player();
  for (int i = 0; i < 3; ++i) Give(p, Item(kActSingle, 7100001 + i));
  const std::int64_t money = p->QueryMoney(kActCurrency);
  const std::int64_t exp = p->Abil().m_WAbil.Exp;
  Run(&ActionOfTakebagGood, p,
      Line({"Single", "5", std::to_string(kActCurrency) + ":10|0:99", "7", "0", "0", "P6"}));
  EXPECT_EQ(Pieces(p, kActSingle), 0);
  EXPECT_EQ(p->Vart().GetVar(6, "P6"), 3);
  EXPECT_EQ(p->QueryMoney(kActCurrency), money + 30);
  // Just a rise is checked, so the test does not depend on how the experience is scaled.
  EXPECT_GT(p->Abil().m_WAbil.Exp, exp);
}

// Naming a string variable does not stop the taking: two pieces go and S7 stays empty. The second
// run names the item by index, asks for 5 and stores the 2 that were left in P8.
TEST_F(ItemTake, BagItemTotalsGoOnlyToPlayerIntegers) {
  TPlayObject* p = Player();
  for (int i = 0; i < 4; ++i) Give(p, Item(kActSingle, 7200001 + i));
  Run(&ActionOfTakeBagItem, p, Line({"Single", "2", "S7"}));
  EXPECT_EQ(Pieces(p, kActSingle), 2);
  EXPECT_EQ(p->Vart().GetStringVal(607, "S7"), "");
  Run(&ActionOfTakeBagItem, p, Line({std::to_string(kActSingle), "5", "P8", "0", "0", "1"}));
  EXPECT_EQ(Pieces(p, kActSingle), 0);
  EXPECT_EQ(p->Vart().GetVar(8, "P8"), 2);
}

TEST_F(ItemTake, OreByPurity) {
  TPlayObject* p = Player();
  int n = 0;
  // The values lie on both sides of a rounding step. With "<= 5", 5400 counts as purity 5 and is
  // taken, while 5600 counts as 6 and stays; cutting off the thousands would have taken 5600 too.
  for (int dura : {4000, 5400, 5600, 7000}) {
    auto it = Item(kActOre, 7300001 + n++);
    it->SetDura(dura);
    Give(p, std::move(it));
  }
  Run(&ActionOfTakeMine, p, Line({"Ore", "10", "<=", "5"}));
  std::vector<std::int32_t> left;
  for (const auto& it : p->Bagt().BagItemList()) left.push_back(it->GetDura());
  EXPECT_EQ(left, (std::vector<std::int32_t>{5600, 7000}));
}

TEST_F(ItemTake, TakeOffGuards) {
  TPlayObject* p = Player();
  Wear(p, 1, kActSword, 7400001);
  CaptureLog log;
  gate.Clear();
  // A slot out of range and an empty one must both end before anything is sent to the client.
  Run(&ActionOfTakeOff, p, Line({"150"}));
  Run(&ActionOfTakeOff, p, Line({""}));
  EXPECT_TRUE(gate.Sent().empty());
  EXPECT_TRUE(log.Contains("脚本命令:TAKEOFFITEM", TLogChannel::Script));
  // With no free cell the sword would have nowhere to go, so it must stay worn and the player must
  // be told.
  FillBag(p);
  Run(&ActionOfTakeOff, p, Line({"1"}));
  EXPECT_NE(p->Bodyt().UseItem(1), nullptr);
  bool told = false;
  // The gate was empty before the last run, so a match can only come from that run.
  for (const TSentMsg& m : gate.Sent()) told = told || m.body.find("背包已满，脱装失败！") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(ItemTake, SwitchesKeepTheirFloorsAndCaps) {
  TPlayObject* p = Player();
  gate.Clear();
  // The area of 20 is cut to 8 and the delay of 100 raised to 500. The message below carries the
  // corrected values, so client and server work with the same ones.
  Run(&ActionOfPickUpItems, p, Line({"2", "20", "100", "1"}));
  EXPECT_EQ(p->m_AutoPickItemsFlag, 1);
  EXPECT_EQ(p->m_AutoPickMapArea, 8);
  EXPECT_EQ(p->m_AutoPickRunDelay, 500);
  EXPECT_EQ(p->m_MonAutoPickMode, 1);
  ASSERT_EQ(Sent(SM_PICKUPMONMOD), 1);
  const TSentMsg* m = LastSent(SM_PICKUPMONMOD);
  EXPECT_EQ(m->head.Recog, 1);
  EXPECT_EQ(m->head.Param, 500);
  EXPECT_EQ(m->head.Tag, 8);
  EXPECT_EQ(m->head.Series, 2);
  // Both small numbers end at their floors: 1 gives a time of 2000 and 3 gives a count of 5.
  Run(&ActionOfAutoRecycling, p, Line({"1,2", "1", "3"}));
  EXPECT_TRUE(p->m_boAutoRec);
  EXPECT_EQ(p->m_nRecTime, 2000);
  EXPECT_EQ(p->m_nRecCount, 5);
  EXPECT_EQ(p->m_boItemStep, "1,2");
  // An empty list is the way to switch recycling off.
  Run(&ActionOfAutoRecycling, p, Line({""}));
  EXPECT_FALSE(p->m_boAutoRec);
}

TEST_F(ItemTake, ClearMakeItemsReachesBagAndBody) {
  TPlayObject* p = Player();
  Give(p, Item(kActSingle, 7500001));
  Wear(p, 1, kActSword, 7500002);
  CaptureLog log;
  // Without a make index the line is refused and logged, and the item is still there for the next
  // run to take.
  Run(&ActionOfClearMakeItems, p, Line({"Single", ""}));
  EXPECT_TRUE(log.Contains("脚本命令:CLEARMAKEITEMS", TLogChannel::Script));
  // The last parameter "1" makes the name count as well as the make index.
  Run(&ActionOfClearMakeItems, p, Line({"Single", "0_7500001", "1"}));
  EXPECT_EQ(Pieces(p, kActSingle), 0);
  // A name that does not match leaves the worn item.
  Run(&ActionOfClearMakeItems, p, Line({"Single", "0_7500002", "1"}));
  EXPECT_NE(p->Bodyt().UseItem(1), nullptr);
  // Without that parameter the make index alone decides, so even the name "x" removes the worn
  // sword.
  Run(&ActionOfClearMakeItems, p, Line({"x", "0_7500002"}));
  EXPECT_EQ(p->Bodyt().UseItem(1), nullptr);
}

// Registers itself as the global ring handler for its own lifetime. The destructor unregisters it
// even when a failed assertion leaves the test early, so no pointer to a dead object remains; two
// of them must not be alive at once, as they share the one place.
struct RingDouble final : IScriptWeddingRing {
  RingDouble() { SetScriptWeddingRing(this); }
  ~RingDouble() override { SetScriptWeddingRing(nullptr); }
  void TakeOnRing(TPlayObject& p, std::int32_t id) override { calls.push_back(p.m_sCharName + " on " + std::to_string(id)); }
  void TakeOffRing(TPlayObject& p) override { calls.push_back(p.m_sCharName + " off"); }
  std::vector<std::string> calls;
};

TEST_F(ItemTake, WeddingRingGoesToTheMarriageManager) {
  TPlayObject* p = Player();
  RingDouble ring;
  // Id 0 must not reach the handler, which is why the list below holds two calls for three runs.
  Run(&ActionOfTakeOnRing, p, Line({"0"}));
  Run(&ActionOfTakeOnRing, p, Line({"12"}));
  Run(&ActionOfTakeOffRing, p, Line({}));
  EXPECT_EQ(ring.calls, (std::vector<std::string>{"Hero1 on 12", "Hero1 off"}));
}

}  // namespace
}  // namespace quarn::test
