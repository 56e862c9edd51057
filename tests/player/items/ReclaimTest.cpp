// Reclaiming bag items: the simple payout, the award lines with their
// conditions and thresholds, the batch refresh modes, the bag-sell
// selection and the automatic reclaim.
#include "ItemHandKit.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/reclaim/ReclaimMgr.h"

namespace quarn::test {
namespace {

// Checks how bag items are turned into currency or award items by the reclaim manager. The fixture
// publishes a table with one row per item index, and requests reach the manager through Operate or
// by calling it directly. The tests then compare the money, the bag and the messages sent. The
// manager must exist before a table is published, and publishing again replaces the table for the
// requests that follow.
constexpr int kAwardIdx = 1001;

class Reclaim : public ItemHandTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kAwardIdx, "Award", 0, 100);
  }
  void SetUp() override {
    ItemHandTest::SetUp();
    InstallPlayerItemRows();
    CreateDelayFreeList();
    CreateReclaimMgr();
    auto t = std::make_unique<TReclaimMgr::TTable>();
    Row(*t, kPotionIdx, kIngotIdx, 30, 1, 0, "");      // 5#30 in the sheet's words, for currency 2
    Row(*t, kHerbIdx, kIngotIdx, 0, 2, 0, "");         // a price without amount pays 0
    // Mode 1 pays by award text: item 1001, 2 pieces, bound, with VAR1 measured against 10 and a
    // weight of 0, which means it is given without a draw.
    Row(*t, kSwordIdx, 0, 0, 3, 1, "1001#2#1#VAR1#10#0");
    Row(*t, kCheapIdx, kAwardIdx, 3, 4, 0, "");        // pays items (id 20 and above)
    ReclaimMgr()->Publish(std::move(t));
  }
  // Takes down in the reverse of the set-up: the manager first, then the delay-free list, and the
  // base last.
  void TearDown() override {
    FreeReclaimMgr();
    DestroyDelayFreeList();
    ItemHandTest::TearDown();
  }
  // The table is keyed by item index, so a second row for the same item replaces the first. The
  // award list gets one entry even when the text is empty, whereas the condition list stays empty
  // without a condition.
  static void Row(TReclaimMgr::TTable& t, int idx, int money, int cnt, int type, int mode, const std::string& award,
                  const std::string& cond = "") {
    TReclaim r;
    r.nIdx = idx;
    r.nMoneyType = static_cast<std::uint16_t>(money);
    r.nMoneyCnt = cnt;
    r.nType = type;
    r.nMode = mode;
    r.sAward = award;
    r.SAwardList = {award};
    if (!cond.empty()) r.SConditionList = {cond};
    t.m_List[idx] = r;
  }
  // Sends a request through the player's message handler, so decoding the body and dispatching the
  // ident are tested too. An empty body is passed on uncoded.
  void Send(TPlayObject* p, std::int32_t ident, const std::string& body, std::int64_t a = 0, std::int64_t b = 0,
            std::int64_t c = 0) {
    TProcessMessage m{};
    m.wIdent = ident;
    m.nParam1 = a;
    m.nParam2 = b;
    m.nParam3 = c;
    m.sMsg = body.empty() ? body : EncodeString(body);  // as the client codes it
    p->Operate(m);
  }
};

// The potions pay 4 * 30 + 1 * 30 = 150. The cheap stack of 2 pays 3 award items per piece, 6 in
// all. The herbs have a row with no amount, so they are taken for nothing, while the item with no
// row stays out of the answer's count and list.
TEST_F(Reclaim, TheSimplePayoutPaysPerPieceAfterTakingTheStack) {
  TPlayObject* p = Player();
  Give(p, Item(kPotionIdx, 8000001, 4));
  Give(p, Item(kPotionIdx, 8000002, 0));  // a stack of 0 is one piece
  Give(p, Item(kHerbIdx, 8000003, 7));
  Give(p, Item(kCheapIdx, 8000004, 2));
  Give(p, Item(kSwordIdx + 1000, 8000005));  // no row: never taken
  Send(p, CM_RECLAIM, "0_8000001#0_8000002#0_8000003#0_8000004#0_8000005");
  EXPECT_EQ(p->GetMoneyList(kIngotIdx), 150u);
  EXPECT_EQ(p->Bagt().GetItemCount(kAwardIdx, 0, 0), 6);
  EXPECT_EQ(p->Bagt().GetItems("0_8000003"), nullptr);  // taken, paid 0
  const TSentMsg* r = LastSent(SM_RECLAIM);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->head.Param, 4);
  EXPECT_EQ(r->body, "0_8000001#0_8000002#0_8000003#0_8000004");
  // An empty request answers with nothing reclaimed.
  Send(p, CM_RECLAIM, "");
  EXPECT_EQ(LastSent(SM_RECLAIM)->head.Param, 0);
  EXPECT_EQ(LastSent(SM_RECLAIM)->body, "");
}

// With VAR1 at 12 the threshold of 10 is reached and the two awards arrive unbound; without the
// variable they keep their bind mark. The second table adds a condition instead: VAR2 is 4 and 5
// is needed, so no award is given.
TEST_F(Reclaim, AThresholdReachedUnbindsTheAwardAndAConditionForbidsIt) {
  for (const char* var : {"12", ""}) {
    SCOPED_TRACE(var);
    TPlayObject* p = Player(std::string("A") + var);
    if (*var) p->SetSaveVar("VAR1", var);
    Give(p, Item(kSwordIdx, 8100001));
    ReclaimMgr()->ClientReClaimItems(*p, "0_8100001", 0);
    // An assert and not an expect, because the lines below use the award item without a null
    // check.
    ASSERT_EQ(p->Bagt().GetItemCount(kAwardIdx, 0, 0), 2);
    const TUserItem* a = p->Bagt().GetItemsByIdx(kAwardIdx);
    EXPECT_EQ(a->GetAddValue(1) != 0, *var == '\0');
  }
  auto t = std::make_unique<TReclaimMgr::TTable>();
  Row(*t, kSwordIdx, 0, 0, 3, 1, "1001#2#1##0#0", "1001#VAR2#5");
  ReclaimMgr()->Publish(std::move(t));
  TPlayObject* p = Player("C");
  p->SetSaveVar("VAR2", "4");
  Give(p, Item(kSwordIdx, 8100002));
  ReclaimMgr()->ClientReClaimItems(*p, "0_8100002", 0);
  EXPECT_EQ(p->Bagt().Count(), 0);  // taken for no award
  EXPECT_EQ(p->Bagt().GetItemCount(kAwardIdx, 0, 0), 0);
}

// The sword comes first in the list and is refused, yet the potion after it is still handled: a
// kept item does not end the request. The answer counts 1 and the pay is 2 * 30 = 60.
TEST_F(Reclaim, AnItemKeptForWantOfRoomIsNotReportedAsReclaimed) {
  TPlayObject* p = Player();
  for (int i = 0; i < 44; ++i) Give(p, Item(kSwordIdx + 1000, 8200100 + i));  // no row
  Give(p, Item(kSwordIdx, 8200001));  // its award needs a free cell: the bag is full
  Give(p, Item(kPotionIdx, 8200002, 2));
  Send(p, CM_RECLAIM, "0_8200001#0_8200002");
  const TSentMsg* r = LastSent(SM_RECLAIM);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->head.Param, 1);
  EXPECT_EQ(r->body, "0_8200002");
  EXPECT_NE(p->Bagt().GetItems("0_8200001"), nullptr);
  EXPECT_EQ(p->GetMoneyList(kIngotIdx), 60u);
}

TEST_F(Reclaim, AwardTextsWeighTheirLotteryAndAMissingWeightAddsNone) {
  TPlayObject* p = Player();
  TReclaim r;
  r.nMode = 1;
  r.SAwardList = {"1#5#0##0#0", "2#1#0##0#", "4#1#0##0#3"};
  // Weighted: "4" (weight 3, running 3) and "2" (no weight, running 3); r in 0..2.
  for (int i = 0; i < 20; ++i) {
    const std::string text = ReclaimMgr()->AwardText(*p, r);
    EXPECT_EQ(text, "1#5#0|4#1#0|");  // fixed awards first, then the one weighted
  }
  r.SAwardList = {"1#5#0##0#0", "2#1#0##0#7"};
  EXPECT_EQ(ReclaimMgr()->AwardText(*p, r), "1#5#0|2#1#0|");  // one weighted: given for sure
}

// Up to 30 items, each delete message carries mode 0. From 31 on, the messages carry mode 1 and
// the last carries 2, which marks the end of the batch.
TEST_F(Reclaim, ThirtyOneItemsHandTheBatchModesAndThirtyDoNot) {
  for (int n : {30, 31}) {
    SCOPED_TRACE(n);
    gate.Clear();
    TPlayObject* p = Player("B" + std::to_string(n));
    g_DataConfig.Modify([](TGameConfig& c) { c.nBagOrgSize = 60; });
    std::string list;
    for (int i = 0; i < n; ++i) {
      Give(p, Item(kPotionIdx, 8200000 + i, 1));
      list += (i ? "#" : "") + std::string("0_") + std::to_string(8200000 + i);
    }
    ReclaimMgr()->ClientReClaimItems(*p, list, 0);
    std::vector<int> modes;
    // Other messages are sent as well, so the modes are gathered from the delete messages alone,
    // in the order they were sent.
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == SM_DELITEM_NEW) modes.push_back(m.head.Recog);
    ASSERT_EQ(modes.size(), static_cast<std::size_t>(n));
    if (n == 30) {
      EXPECT_EQ(std::count(modes.begin(), modes.end(), 0), 30);
    } else {
      EXPECT_EQ(std::count(modes.begin(), modes.end(), 1), 30);
      EXPECT_EQ(modes.back(), 2);
    }
  }
}

// A list of 21 is refused as a whole and not cut to 20. In the shorter list the item without a row
// is left out and the two potions stay.
TEST_F(Reclaim, TheSelectionTakesUpToTwentyItemsWithARow) {
  TPlayObject* p = Player();
  g_DataConfig.Modify([](TGameConfig& c) { c.nBagOrgSize = 60; });
  std::string list21;
  for (int i = 0; i < 21; ++i) {
    Give(p, Item(kPotionIdx, 8300000 + i, 2));
    list21 += (i ? "," : "") + std::string("0_") + std::to_string(8300000 + i);
  }
  Give(p, Item(kSwordIdx + 1000, 8300100));
  Send(p, CM_SelectBagSell, list21, 1, 1, 0);
  EXPECT_TRUE(p->m_SelectBagSellList.empty());
  Send(p, CM_SelectBagSell, "0_8300000,0_8300001,0_8300100", 1, 1, 0);
  EXPECT_EQ(p->m_SelectBagSellList.size(), 2u);
  EXPECT_EQ(p->FSelectBagSell, "0_8300000,0_8300001");
  // Each potion stack holds 2 pieces at 30, hence 60 of currency 2 per entry, in the same order as
  // the selected items.
  EXPECT_EQ(p->FSelectBagSellMoney, "2#60&2#60");
  EXPECT_EQ(Ran("@ClickBagSell"), 1);
  // A first number of 2 takes an item out of the selection, which leaves the second potion as the
  // one that is sold for 60 below.
  Send(p, CM_SelectBagSell, "0_8300000", 2, 0, 0);
  EXPECT_EQ(p->FSelectBagSell, "0_8300001");
  ReclaimMgr()->TakeBagSellItem(*p, "");
  EXPECT_EQ(p->GetMoneyList(kIngotIdx), 60u);
  EXPECT_TRUE(p->m_SelectBagSellList.empty());
  EXPECT_TRUE(p->FSelectBagSellMoney.empty());
  // Out-of-range numbers change nothing; clear empties.
  Send(p, CM_SelectBagSell, "0_8300002", 4, 0, 0);
  EXPECT_TRUE(p->m_SelectBagSellList.empty());
}

// A veto by the script still gets an answer: Recog turns from 1 to 0 and the client is not left
// waiting.
TEST_F(Reclaim, TheBagSellWindowAsksTheScript) {
  TPlayObject* p = Player();
  Send(p, CM_OPENBAGSELL, "");
  EXPECT_EQ(LastSent(SM_OPENBAGSELL)->head.Recog, 1);
  vetoes.insert("@OpenBagSell");
  Send(p, CM_OPENBAGSELL, "");
  EXPECT_EQ(LastSent(SM_OPENBAGSELL)->head.Recog, 0);
}

// The step "1" picks rows of kind 1, so the potions go for 3 * 30 = 90 and the herbs, kind 2,
// stay. The count therefore drops from 46 to 45.
TEST_F(Reclaim, TheAutomaticReclaimRunsByKindWhenTheBagRunsFull) {
  TPlayObject* p = Player();
  for (int i = 0; i < 44; ++i) Give(p, Item(kSwordIdx + 1000, 8400000 + i));
  Give(p, Item(kPotionIdx, 8400100, 3));
  Give(p, Item(kHerbIdx, 8400101, 3));
  p->m_boAutoRec = true;
  p->m_boItemStep = "1";
  p->m_nRecTime = 1000;
  p->m_nRecCount = 0;
  p->m_bobagChange = true;
  p->m_dwAutoTick = GetTickCount64();
  clock.Advance(500);
  // Only 500 of the 1000 ms have passed, so nothing happens yet; the next call comes at 1500.
  p->RunAutoReclaim(GetTickCount64());
  EXPECT_EQ(p->Bagt().Count(), 46);  // the interval has not passed
  clock.Advance(1000);
  p->RunAutoReclaim(GetTickCount64());
  EXPECT_EQ(p->Bagt().Count(), 45);
  EXPECT_EQ(p->GetMoneyList(kIngotIdx), 90u);
  // The automatic run changes the bag and the money but sends no SM_RECLAIM, which answers a
  // client's own request.
  EXPECT_EQ(Sent(SM_RECLAIM), 0);
}

}  // namespace
}  // namespace quarn::test
