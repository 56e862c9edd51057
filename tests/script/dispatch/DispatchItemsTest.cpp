// The dispatcher's item commands on a real player's bag and body.
#include <gtest/gtest.h>

#include "DispatchTestKit.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "player/PlayMoves.h"
#include "script/actions/SocialActs.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptVars.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class DispatchItemsTest : public DispatchActionsTest {
 protected:
  static constexpr std::int32_t kRing = 2101, kPlainRing = 2102, kAxe = 2103;
  void SetUp() override {
    DispatchActionsTest::SetUp();
    Def(kRing, "金戒指", 22);
    Def(kPlainRing, "铁戒指", 22);
    Def(kAxe, "斧头", 5);
    Def(1, "金币", 41);  // the gold's money definition
  }
  std::int32_t BagCount(TPlayObject* p, std::int32_t idx) {
    std::int32_t n = 0;
    for (std::int64_t mi = 5000000; mi <= nextMake; ++mi)
      if (TUserItem* it = p->Bagt().GetItems("0_" + std::to_string(mi)); it && it->GetwIndex() == idx) ++n;
    return n;
  }
};

TEST_F(DispatchItemsTest, TakeCountsZeroAsOneAndTheGoldWordTakesGold) {
  TPlayObject* p = Player();
  Give(p, kCandle1);
  Give(p, kCandle1);
  p->m_MoneyArr[0] = p->m_nGold = 500;
  Run(p, {DispatchLine(49, {"蜡烛", "0"})});
  EXPECT_EQ(BagCount(p, kCandle1), 1);
  Run(p, {DispatchLine(49, {"金币", "120"})});
  EXPECT_EQ(p->m_nGold, 380u);
  EXPECT_EQ(BagCount(p, kCandle1), 1);
}

// The gold a run's TAKE took pays for the mail the same run sends: the
// mail's move carries it as the payer's side (once: a second mail of the
// run pays nothing). Gold a run took before is not another run's payment.
TEST_F(DispatchItemsTest, TheGoldARunTakesPaysTheMailTheRunSends) {
  std::vector<TRecordMove> begun;
  RegisterMoveKind(kMoveMail, TMoveKind{[&](const std::string&, const TRecordMove& m) {
                                          begun.push_back(m);
                                          return true;
                                        },
                                        {}});
  RegisterSocialActs();
  SetScriptMailDeliver([](std::unique_ptr<TMailInfo>) {});
  struct TUninstall {
    ~TUninstall() {
      RegisterMoveKind(kMoveMail, TMoveKind{});
      SetScriptMailDeliver({});
    }
  } uninstall;
  TPlayObject* p = Player();
  p->m_MoneyArr[0] = p->m_nGold = 500;
  auto label = [&](std::vector<TQuestActionInfo> lines) {
    worker.Sync([&] {
      TScriptPlayerRef ref(p);
      GotoLableRun(npc, ref.get(), lines);
    });
  };
  auto paid = [&](std::size_t i) {
    TMoveSide side;
    EXPECT_TRUE(MoveSideFrom(begun.at(i).sSide, side));
    return side.money;
  };
  using TMoney = std::vector<std::pair<std::int32_t, std::int64_t>>;
  label({DispatchLine(49, {"金币", "300"}), DispatchLine(309, {"1", "t", "m", "蜡烛#1"}),
         DispatchLine(309, {"1", "t", "m", ""})});
  ASSERT_EQ(begun.size(), 2u);
  EXPECT_EQ(paid(0), (TMoney{{1, -300}}));
  EXPECT_EQ(paid(1), TMoney{});
  EXPECT_EQ(p->m_nGold, 200u);
  EXPECT_TRUE(MoveNoted(*p, begun[0].sId));
  label({DispatchLine(49, {"金币", "50"})});
  label({DispatchLine(309, {"1", "t", "m", ""})});
  ASSERT_EQ(begun.size(), 3u);
  EXPECT_EQ(paid(2), TMoney{});
  // Gold the player does not have is not taken, and pays nothing.
  label({DispatchLine(49, {"金币", "1000"}), DispatchLine(309, {"1", "t", "m", ""})});
  ASSERT_EQ(begun.size(), 4u);
  EXPECT_EQ(paid(3), TMoney{});
  EXPECT_EQ(p->m_nGold, 150u);
}

TEST_F(DispatchItemsTest, TakeWTakesRingsPairSlotByCount) {
  struct Case {
    std::string count;
    bool right, left;  // still worn after
  };
  for (const Case& c : {Case{"1", false, true}, Case{"2", false, false}}) {
    TPlayObject* p = Player("Ring" + c.count);
    Wear(p, U_RINGR, kRing);
    Wear(p, U_RINGR + 1, kRing);
    Run(p, {DispatchLine(51, {"金戒指", c.count, "P9"})});
    EXPECT_EQ(p->Bodyt().UseItem(U_RINGR) != nullptr && p->Bodyt().UseItem(U_RINGR)->GetwIndex() != 0, c.right)
        << c.count;
    EXPECT_EQ(p->Bodyt().UseItem(U_RINGR + 1) != nullptr && p->Bodyt().UseItem(U_RINGR + 1)->GetwIndex() != 0,
              c.left)
        << c.count;
  }
  // Another ring of the same slot is not taken.
  TPlayObject* q = Player("Plain");
  Wear(q, U_RINGR, kPlainRing);
  Run(q, {DispatchLine(51, {"金戒指", "1"})});
  ASSERT_NE(q->Bodyt().UseItem(U_RINGR), nullptr);
  EXPECT_EQ(q->Bodyt().UseItem(U_RINGR)->GetwIndex(), kPlainRing);
}

TEST_F(DispatchItemsTest, MakeIndexCommandsNameLinkAndDelete) {
  TPlayObject* p = Player();
  Give(p, kCandle1, 0, 7001);
  Give(p, kCandle1, 0, 7002);
  Wear(p, 1, kAxe, 7003);
  // None found: the text as it was, count and flag "0".
  Run(p, {DispatchLine(439, {"0_1,0_2", "S3", "P5", "P6"})});
  EXPECT_EQ(p->Vart().GetStringVal(ScriptVarNo("S3"), "S3"), "0_1,0_2");
  EXPECT_EQ(p->Vart().GetVar(ScriptVarNo("P5"), "P5"), 0);
  Run(p, {DispatchLine(439, {"0_7001,0_7003", "S3", "P5"})});
  EXPECT_EQ(p->Vart().GetStringVal(ScriptVarNo("S3"), "S3"), "蜡烛,斧头");
  Run(p, {DispatchLine(440, {"0_7003"})});
  EXPECT_EQ(p->Getm_LinkPickItem(), p->Bodyt().UseItem(1));
  // The first entry lies in the bag: every entry goes from the bag only.
  Run(p, {DispatchLine(442, {"0_7001,0_7002,0_7003", "P7", "P8"})});
  EXPECT_EQ(BagCount(p, kCandle1), 0);
  ASSERT_NE(p->Bodyt().UseItem(1), nullptr);
  EXPECT_EQ(p->Bodyt().UseItem(1)->GetwIndex(), kAxe);
}

TEST_F(DispatchItemsTest, WeaponResetKeepsItsMarkedValuesAndBoxIndexesAreChecked) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kAxe);
  for (int i : {5, 41, 60, 106, 107, 108, 109}) w->SetValue(i, 9);
  Run(p, {DispatchLine(757, {"1", "0"})});
  EXPECT_EQ(w->GetValue(5), 0);
  EXPECT_EQ(w->GetValue(41), 0);
  EXPECT_EQ(w->GetValue(60), 9);  // outside the reset ranges
  EXPECT_EQ(w->GetValue(106), 0);
  EXPECT_EQ(w->GetValue(107), 9);
  EXPECT_EQ(w->GetValue(108), 9);
  EXPECT_EQ(w->GetValue(109), 0);
  EXPECT_TRUE(p->m_boRecal);

  CaptureLog log;
  p->setm_LinkPickItem(w);
  Run(p, {DispatchLine(35, {"100"})});
  EXPECT_TRUE(log.Contains("不在0..99范围", TLogChannel::Script));
  EXPECT_EQ(p->Getm_LinkPickItem(), w);  // nothing linked
  Run(p, {DispatchLine(35, {"99"})});
  EXPECT_EQ(p->m_btCurrBoxItemIndex, 99);
}

// Linked to an item box slot, the script's changes land on the bag's item
// (GetLinkItem), and SENDUPGRADEITEM shows that item, not the box's copy.
TEST_F(DispatchItemsTest, SendUpgradeItemShowsTheBagItemOfTheLinkedBoxSlot) {
  TPlayObject* p = Player();
  TUserItem* entry = Give(p, kAxe, 0, 7101);
  entry->btWhere = 4;
  entry->CloneTo(p->m_BoxItemArr[4]);
  Run(p, {DispatchLine(35, {"4"})});
  ASSERT_EQ(p->Getm_LinkPickItem(), p->m_BoxItemArr[4].get());
  ASSERT_EQ(p->GetLinkItem(), entry);
  entry->SetValue(5, 9);  // an upgrade of item -1
  gate.Clear();
  Run(p, {DispatchLine(387, {})});
  const std::vector<TSentMsg> sent = Of(SM_UPDATEITEM);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, UserItemToClient(*entry, p->m_sUserID));
  EXPECT_NE(sent[0].body, UserItemToClient(*p->m_BoxItemArr[4], p->m_sUserID));
  // Nothing linked: nothing sent.
  p->setm_LinkPickItem(nullptr);
  gate.Clear();
  Run(p, {DispatchLine(387, {})});
  EXPECT_TRUE(Of(SM_UPDATEITEM).empty());
}

TEST_F(DispatchItemsTest, UsedItemDurabilityRisesByOneForZero) {
  TPlayObject* p = Player();
  TUserItem* it = Give(p, kCandle1);
  p->m_CurEatItem = it;
  Run(p, {DispatchLine(388, {"0"}), DispatchLine(388, {"5"})});
  EXPECT_EQ(it->GetDura(), 1006);
  p->m_CurEatItem = nullptr;
}

}  // namespace
}  // namespace quarn::test
