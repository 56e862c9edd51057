// Divorce: one-sided with the spouse away (mail, ring unbound at the next
// log-on), peaceful with and without the spouse's answer, the fees, two in
// a row, the busy refusal, the immediate divorce and the log-on notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarriageKit.h"
#include "items/body/Body.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/exabil/ItemExAbil.h"

namespace quarn::test {
namespace {

using Ids = std::vector<std::int32_t>;

class DivorceTest : public MarriageTest {
 protected:
  // The woman leaves the game (her record stays, unlinked).
  void WomanLeaves() {
    woman->UnLinkDirectory();
    woman->m_boGhost = true;
  }
};

TEST_F(DivorceTest, OneSidedWithTheSpouseAwayMailsAndUnbindsAtHerNextLogon) {
  MarriedWithRings();
  WomanLeaves();
  const std::uint64_t gold0 = man->GetGoldNum();
  divorce->ReqDivorce(*man, 1);
  ASSERT_EQ(divorce->Status(), 1);
  DivorceStep(0);
  EXPECT_EQ(divorce->Status(), 0);
  EXPECT_EQ(man->GetGoldNum(), gold0 - 500000);
  EXPECT_EQ(HintsOf(man), (Ids{28, 52, 29}));
  EXPECT_EQ(Spouse(man), "");
  EXPECT_FALSE(Bound(man));
  // His ring stays worn, no longer bound.
  const TUserItem* worn = man->Bodyt().UseItem(kRingSlot);
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(g_ItemExAbil().GetCustomItemName(*worn, worn->GetwIndex()), "");
  EXPECT_EQ(store.Text(kMarrayObjSpouse, man->m_sUserID), "");
  EXPECT_EQ(store.Text(kMarrayObjSpouse, woman->m_sUserID), "");
  EXPECT_EQ(store.Value(kMarrayObjRingDue, woman->m_sUserID), 1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].btType, 9);
  EXPECT_EQ(mails[0].sUserID, woman->m_sUserID);
  EXPECT_EQ(mails[0].sSendName, "系统");
  EXPECT_EQ(mails[0].sLable, "系统邮件");
  EXPECT_EQ(mails[0].sMemo, "您与Adam婚姻破裂，各生欢喜！");
  // Her next log-on: the store's entries come in, the ring is unbound.
  woman->m_boGhost = false;
  woman->LinkDirectory();
  TDivorceMgr::InitSpd(*woman);
  EXPECT_TRUE(woman->FNeedTakeOfMarrayRing);
  EXPECT_EQ(Spouse(woman), "");
  TDivorceMgr::CheckOnline(*woman);
  EXPECT_FALSE(woman->FNeedTakeOfMarrayRing);
  EXPECT_FALSE(Bound(woman));
  EXPECT_EQ(store.Value(kMarrayObjRingDue, woman->m_sUserID), 0);
  const TUserItem* hers = woman->Bodyt().UseItem(kRingSlot);
  ASSERT_NE(hers, nullptr);
  EXPECT_EQ(g_ItemExAbil().GetCustomItemName(*hers, hers->GetwIndex()), "");
  EXPECT_TRUE(HintsOf(woman).empty());  // no longer married: no notices
}

TEST_F(DivorceTest, ASpouseBackOnlineBeforeTheStepIsServedAsOnline) {
  MarriedWithRings();
  WomanLeaves();
  divorce->ReqDivorce(*man, 1);
  woman->m_boGhost = false;
  woman->LinkDirectory();
  DivorceStep(0);
  EXPECT_EQ(Spouse(man), "");
  EXPECT_EQ(Spouse(woman), "");  // not left pointing at him until her next log-in
  EXPECT_FALSE(Bound(woman));
  EXPECT_TRUE(mails.empty());
  EXPECT_NE(store.Value(kMarrayObjRingDue, woman->m_sUserID), 1);
}

TEST_F(DivorceTest, OneSidedWithTheSpouseOnlineEndsBothAtOnce) {
  MarriedWithRings();
  divorce->ReqDivorce(*man, 1);
  DivorceStep(0);
  EXPECT_EQ(Spouse(man), "");
  EXPECT_EQ(Spouse(woman), "");
  EXPECT_FALSE(Bound(woman));
  EXPECT_TRUE(mails.empty());
  EXPECT_EQ(HintText(man, 28), "Adam|Eve");
  EXPECT_EQ(HintText(man, 29), "Eve");
  EXPECT_EQ(HintsOf(woman), Ids{29});
  EXPECT_EQ(HintText(woman, 29), "Adam");
  EXPECT_EQ(RanBy(man, "@getdivorced"), 1);
  EXPECT_EQ(RanBy(woman, "@getdivorced"), 1);
  EXPECT_EQ(man->GetSpouse(), nullptr);
}

TEST_F(DivorceTest, PeacefulPaths) {
  struct Case {
    const char* what;
    bool spouseAnswers, spouseAgrees, requesterConfirms;
    bool divorced;
    const char* requesterLabel;  // what the requester is asked at the second step
  };
  const Case cases[] = {
      {"both agree", true, true, true, true, "@DivorceMsg4"},
      {"never answered, then confirmed: the requester pays alone", false, false, true, true, "@DivorceMsg3"},
      {"refused, then confirmed: the requester pays alone", true, false, true, true, "@DivorceMsg3"},
      {"never answered, not confirmed", false, false, false, false, "@DivorceMsg3"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Remake();
    Couple(kRich, kRich, std::to_string(++n));
    ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
    const std::uint64_t manGold = man->GetGoldNum(), womanGold = woman->GetGoldNum();
    divorce->ReqDivorce(*man, 0);
    DivorceStep(0);  // state 1: the spouse is asked
    EXPECT_EQ(RanBy(woman, "@DivorceMsg1"), 1) << c.what;
    if (c.spouseAnswers) divorce->ReqAgree(woman, c.spouseAgrees);
    DivorceStep(10000);  // state 2: the requester hears the answer
    EXPECT_EQ(RanBy(man, c.requesterLabel), 1) << c.what;
    if (c.requesterConfirms) divorce->ReqAgree(man, true);
    DivorceStep(10000);  // state 3
    EXPECT_EQ(divorce->Status(), 0) << c.what;
    EXPECT_EQ(Spouse(man).empty(), c.divorced) << c.what;
    EXPECT_EQ(Spouse(woman).empty(), c.divorced) << c.what;
    const bool both = c.spouseAgrees;
    EXPECT_EQ(manGold - man->GetGoldNum(), c.divorced ? 500000u : 0u) << c.what;
    EXPECT_EQ(womanGold - woman->GetGoldNum(), both ? 500000u : 0u) << c.what;
  }
}

TEST_F(DivorceTest, AFailedChargeWithdrawsTheConsent) {
  Couple();
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  divorce->ReqDivorce(*man, 0);
  DivorceStep(0);
  DivorceStep(10000);  // never answered
  // The requester has spent his gold meanwhile.
  ASSERT_TRUE(man->DecGold(man->GetGoldNum() - 1000, "test"));
  divorce->ReqAgree(man, true);
  DivorceStep(10000);
  EXPECT_EQ(divorce->Status(), 0);
  EXPECT_EQ(Spouse(man), woman->m_sUserID);
  EXPECT_EQ(man->GetGoldNum(), 1000u);
  // Both agreeing, the spouse short of the fee: her consent is withdrawn,
  // so it is the refused path: the requester, who agreed, pays alone.
  const std::uint64_t manGold = man->GetGoldNum();
  ASSERT_TRUE(man->IncGold(1'000'000, "test"));
  ASSERT_TRUE(woman->DecGold(woman->GetGoldNum(), "test"));
  divorce->ReqDivorce(*man, 0);
  DivorceStep(0);
  divorce->ReqAgree(woman, true);
  divorce->ReqAgree(man, true);
  DivorceStep(10000);
  DivorceStep(10000);
  EXPECT_EQ(RanBy(man, "@DivorceMsg3"), 2);
  EXPECT_EQ(man->GetGoldNum(), manGold + 1'000'000 - 500'000);
  EXPECT_EQ(woman->GetGoldNum(), 0u);
  EXPECT_EQ(Spouse(man), "");
}

TEST_F(DivorceTest, RequestRefusalsAndTwoInARow) {
  Couple(1000);
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  divorce->ReqDivorce(*man, 1);
  EXPECT_EQ(HintsOf(man), Ids{11});
  EXPECT_EQ(HintText(man, 11), "50万");
  EXPECT_EQ(divorce->Status(), 0);
  ASSERT_TRUE(man->IncGold(2'000'000, "test"));
  EXPECT_TRUE(divorce->ConditionOfReqDivorce(*man));
  divorce->ReqDivorce(*man, 0);
  // A second request while one runs is refused and takes nothing over.
  divorce->ReqAgree(woman, true);
  divorce->ReqDivorce(*woman, 0);
  EXPECT_EQ(HintsOf(woman), (Ids{56, 1}));
  EXPECT_FALSE(divorce->ConditionOfReqDivorce(*woman));
  divorce->Close();
  // The next one starts with neither consent: the woman's yes is gone.
  divorce->ReqDivorce(*man, 0);
  DivorceStep(0);
  DivorceStep(10000);
  EXPECT_EQ(RanBy(man, "@DivorceMsg3"), 1);
  divorce->Close();
  TPlayObject* single = Person("Single", 0, 5, 5);
  EXPECT_FALSE(divorce->ConditionOfReqDivorce(*single));
  EXPECT_EQ(HintsOf(single), Ids{32});
}

TEST_F(DivorceTest, ARequesterWhoLeavesEndsTheProcess) {
  Couple();
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  divorce->ReqDivorce(*man, 0);
  man->UnLinkDirectory();
  DivorceStep(0);
  EXPECT_EQ(divorce->Status(), 0);
  EXPECT_EQ(Spouse(woman), man->m_sUserID);
}

TEST_F(DivorceTest, TheImmediateDivorceNeedsNoFeeAndNoConsent) {
  MarriedWithRings();
  const std::uint64_t gold0 = man->GetGoldNum();
  TPlayObject* single = Person("Single", 0, 5, 5);
  EXPECT_FALSE(divorce->ReqDivorceEx(*single));
  EXPECT_TRUE(divorce->ReqDivorceEx(*man));
  EXPECT_EQ(man->GetGoldNum(), gold0);
  EXPECT_EQ(Spouse(man), "");
  EXPECT_EQ(Spouse(woman), "");
  EXPECT_FALSE(Bound(man));
  EXPECT_FALSE(Bound(woman));
  EXPECT_EQ(RanBy(woman, "@getdivorced"), 1);
}

TEST_F(DivorceTest, LogonNoticesBetweenSpouses) {
  Couple();
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  woman->m_nCurrX = 12;
  woman->m_nCurrY = 13;
  TDivorceMgr::CheckOnline(*man);
  ASSERT_EQ(MarrayHintLog().size(), 2u);
  EXPECT_EQ(MarrayHintLog()[0].who, "Adam");
  EXPECT_EQ(MarrayHintLog()[0].id, 45);
  EXPECT_EQ(MarrayHintLog()[0].delay, kSpouseNoticeMs);
  EXPECT_EQ(MarrayHintLog()[1].who, "Eve");
  EXPECT_EQ(MarrayHintLog()[1].id, 44);
  EXPECT_EQ(MarrayHintLog()[1].delay, kSpouseNoticeMs);
  WomanLeaves();
  MarrayHintLog().clear();
  TDivorceMgr::CheckOnline(*man);
  ASSERT_EQ(MarrayHintLog().size(), 1u);
  EXPECT_EQ(MarrayHintLog()[0].id, 43);
  EXPECT_EQ(MarrayHintLog()[0].delay, kSpouseAwayNoticeMs);
  EXPECT_EQ(MarrayHintLog()[0].text, "");
}

TEST_F(DivorceTest, AQueuedPromptRunsItsLabelByTheNameItWasGiven) {
  TPlayObject* man = Person("Adam", 0, 5, 5);
  TPlayObject* woman = Person("Eve", 1, 6, 5);
  // The map run by a thread of the test's, which carries out the queue.
  WorkerThread w;
  IEnvirThread* own = map->m_ehr;
  map->m_ehr = &w;
  for (const std::string label : {"@Ask", "@求婚", "@离婚·确认"}) {
    SCOPED_TRACE(label);
    MarrayPrompt(true, *man, woman, label);
    EXPECT_EQ(RanBy(man, label), 0);  // queued, not run at once
    w.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (man->uMsg->GetMessage(m, 1, other))
        if (m.wIdent == RM_THR_CALLFUN || m.wIdent == RM_THR_REFMSG) man->Operate(m);
    });
    EXPECT_EQ(RanBy(man, label), 1);
  }
  map->m_ehr = own;
}

TEST_F(DivorceTest, TheLogonStepReadsTheStoreAndTheDelayedRowsServe) {
  // Entries as a previous run left them: married to "U_Far", ring bound.
  store.SetKValuePS(kMarrayApp, kMarrayObjSpouse, "U_Solo", 0, "U_Far", true);
  store.SetKValuePS(kMarrayApp, kMarrayObjRingBound, "U_Solo", 1, "", true);
  TPlayObject* p = Person("Solo", 0, 5, 5);
  TDivorceMgr::InitSpd(*p);
  EXPECT_EQ(Spouse(p), "U_Far");
  EXPECT_TRUE(Bound(p));
  EXPECT_FALSE(p->FNeedTakeOfMarrayRing);
  // The queued hint comes back through the player's dispatch.
  TProcessMessage m;
  m.wIdent = RM_DelayMsghint;
  m.wParam = 45;
  m.sMsg = Utf8ToGbk("妻子在城里");
  p->Operate(m);
  ASSERT_FALSE(MarrayHintLog().empty());
  EXPECT_EQ(MarrayHintLog().back().id, 45);
  EXPECT_EQ(MarrayHintLog().back().text, "妻子在城里");
}

}  // namespace
}  // namespace quarn::test
