// The wedding: the ceremony's states with their hints and labels, the
// refusals of a request, the fees (paid once, given back when the wedding
// ends before it is recorded), the direct marriage, the rings and the move
// to the spouse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MarriageKit.h"
#include "foundation/TextCoding.h"
#include "items/body/Body.h"
#include "items/exabil/ItemExAbil.h"
#include "player/PlayFields.h"
#include "social/mail/MailHandlers.h"
#include "world/maps/Envir.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

using Ids = std::vector<std::int32_t>;

// Walks the ceremony of Adam and Eve; each row acts, then checks the state
// and the hints each partner got meanwhile.
TEST_F(MarriageTest, TheCeremonyGoesThroughEveryStateWithItsHints) {
  // Both partners are given kRich, 2,000,000 gold, so the figure read from the man below also
  // serves as the woman's starting amount.
  Couple();
  const std::uint64_t gold0 = man->GetGoldNum();
  // One step of a single running ceremony. The rows build on each other: status is what the
  // manager reports after act, and the hint lists hold just what that act caused, so a row cannot
  // be moved or dropped without changing the ones after it.
  struct Row {
    const char* what;
    std::function<void()> act;
    std::int32_t status;
    Ids manHints, womanHints;
  };
  // The waits are exact to the millisecond: Step(0) runs state 1 at once, Step(4999) leaves the
  // manager in state 2, and Step(1) completes the 5000 ms and moves it to state 3. The lambdas
  // capture by reference and run in the loop below, not here.
  const Row rows[] = {
      {"request", [&] { marray->ReqMarray(*man); }, 1, {}, {}},
      {"state 1 announces", [&] { Step(0); }, 2, {20}, {}},
      {"nothing before the step is due", [&] { Step(4999); }, 2, {}, {}},
      {"state 2 asks the man", [&] { Step(1); }, 3, {48}, {}},
      {"the man's reminder", [&] { Step(5000); }, 3, {41}, {}},
      {"the man agrees", [&] { marray->ReqAgree(*man, true); }, 3, {53}, {}},
      {"state 3 asks the woman", [&] { Step(5000); }, 4, {21, 49}, {}},
      {"the woman agrees and both pay", [&] { marray->ReqAgree(*woman, true); }, 4, {}, {53}},
      {"a repeated answer pays nothing more", [&] { marray->ReqAgree(*woman, true); }, 4, {}, {53}},
      {"state 4 confirms", [&] { Step(5000); }, 5, {50}, {}},
      {"state 5 records the marriage", [&] { Step(5000); }, 6, {22}, {}},
      {"the rings are traded", [&] {
         // The rings go straight into the bags where a finished trade would leave them. The two
         // keys passed to OnEachItem therefore name the ring the man now holds and the ring the
         // woman now holds, in the order of the two user ids.
         Give(man, Item(kRingIdx, 7001));
         Give(woman, Item(kSpareRingIdx, 7002));
         marray->OnEachItem(man->m_sUserID, woman->m_sUserID, KeyOf(man, 7001), KeyOf(woman, 7002));
       }, 6, {}, {}},
      {"state 6 moves on", [&] { Step(5000); }, 7, {}, {}},
      {"state 7 closes with the labels", [&] { Step(5000); }, 0, {27}, {}},
  };
  // HintsOf moves a read mark per player, so it has to be called for both partners in each row; a
  // skipped call would push that row's hints into the next one. EXPECT keeps the walk going after
  // a mismatch, and the text of the row tells which step it was.
  for (const Row& r : rows) {
    r.act();
    EXPECT_EQ(marray->Status(), r.status) << r.what;
    EXPECT_EQ(HintsOf(man), r.manHints) << r.what;
    EXPECT_EQ(HintsOf(woman), r.womanHints) << r.what;
  }
  // Both labels ran exactly once for each partner, counted over the whole ceremony.
  EXPECT_EQ(RanBy(man, "@MarrayMsg1"), 1);
  EXPECT_EQ(RanBy(woman, "@MarrayMsg1"), 1);
  EXPECT_EQ(RanBy(man, "@getmarried"), 1);
  EXPECT_EQ(RanBy(woman, "@getmarried"), 1);
  // The order of the names depends on the hint: 20 puts the man first, 49, which asks the woman,
  // puts her first.
  EXPECT_EQ(HintText(man, 20), "Adam|Eve");
  EXPECT_EQ(HintText(man, 49), "Eve|Adam");
  // Paid once each, married in the records and the store, rings bound.
  EXPECT_EQ(man->GetGoldNum(), gold0 - 500000);
  // The woman answered yes twice, yet 2,000,000 has dropped to 1,500,000 and not to 1,000,000.
  EXPECT_EQ(woman->GetGoldNum(), gold0 - 500000);
  EXPECT_EQ(Spouse(man), woman->m_sUserID);
  EXPECT_EQ(Spouse(woman), man->m_sUserID);
  // The marriage is stored as two rows, one under each user id with the other's id as its text, so
  // the spouse can be looked up from either side.
  EXPECT_EQ(store.Text(kMarrayObjSpouse, man->m_sUserID), woman->m_sUserID);
  EXPECT_EQ(store.Text(kMarrayObjSpouse, woman->m_sUserID), man->m_sUserID);
  EXPECT_TRUE(Bound(man));
  EXPECT_TRUE(Bound(woman));
  // Each wears the ring the trade gave it, under the ring's name.
  for (auto [who, mi, name] : {std::tuple{man, 7001, "结婚戒指-GoldRing"}, std::tuple{woman, 7002, "结婚戒指-SilverRing"}}) {
    const TUserItem* worn = who->Bodyt().UseItem(kRingSlot);
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->GetMakeIndex(), mi);
    EXPECT_EQ(g_ItemExAbil().GetCustomItemName(*worn, worn->GetwIndex()), name);
  }
  // Value gives -1 for a row that does not exist, so 1 here also proves that the row was written.
  EXPECT_EQ(store.Value(kMarrayObjRingBound, woman->m_sUserID), 1);
  EXPECT_EQ(man->GetSpouse(), woman);
}

// Three ways a ceremony stops short. A refusal leaves the pair unmarried, while a missed ring
// trade comes after state 5 has recorded the marriage and cannot undo it.
TEST_F(MarriageTest, EndingsBeforeTheMarriageIsRecorded) {
  struct Case {
    const char* what;
    std::function<void()> run;
    std::int32_t endHint;
    bool married;
  };
  const Case cases[] = {
      {"the man refuses",
       [&] {
         // Step(0) and Step(5000) bring the manager to state 3, where the man's answer is awaited.
         // His refusal is acted on by the next due step, not inside ReqAgree.
         marray->ReqMarray(*man);
         Step(0);
         Step(5000);
         marray->ReqAgree(*man, false);
         Step(5000);
       },
       24, false},
      {"the woman refuses",
       [&] {
         marray->ReqMarray(*man);
         Step(0);
         Step(5000);
         marray->ReqAgree(*man, true);
         Step(5000);
         marray->ReqAgree(*woman, false);
         Step(5000);
       },
       25, false},
      {"the rings are not traded (the marriage stays)",
       [&] {
         // The two 5000 ms steps after the woman's yes lead through state 5 to state 6, which
         // waits for the trade.
         marray->ReqMarray(*man);
         Step(0);
         Step(5000);
         marray->ReqAgree(*man, true);
         Step(5000);
         marray->ReqAgree(*woman, true);
         Step(5000);
         Step(5000);
         Step(35000);  // the trade reminder first
         EXPECT_EQ(HintText(woman, 42), "");
         Step(0);
       },
       26, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets new managers and new names (Adam1, Adam2, Adam3). The string store and the
    // hint log live on through the test, and HintText searches the log by name, so reused names
    // would let one case's hints or marriage show up in the next.
    Remake();
    Couple(kRich, kRich, std::to_string(++n));
    c.run();
    EXPECT_EQ(marray->Status(), 0) << c.what;
    EXPECT_NE(HintText(man, c.endHint), "<none>") << c.what;
    EXPECT_EQ(Spouse(man) == woman->m_sUserID, c.married) << c.what;
  }
}

// Both fees are taken at the woman's yes, one state before the marriage is recorded. A ceremony
// that fails its conditions in between has to return both.
TEST_F(MarriageTest, AnEarlyCloseGivesTheFeesBack) {
  Couple();
  const std::uint64_t gold0 = man->GetGoldNum();
  marray->ReqMarray(*man);
  Step(0);
  Step(5000);
  marray->ReqAgree(*man, true);
  Step(5000);
  marray->ReqAgree(*woman, true);
  ASSERT_EQ(man->GetGoldNum(), gold0 - 500000);
  // The woman walks away: the next step fails its conditions.
  woman->m_nCurrX = 30;
  // The manager is in state 4 and the partners now stand 20 cells apart, while a request allows 8.
  // The distance is thus checked again during the ceremony, not just at its start.
  Step(5000);
  EXPECT_EQ(marray->Status(), 0);
  EXPECT_NE(HintText(man, 51), "<none>");
  EXPECT_EQ(man->GetGoldNum(), gold0);
  EXPECT_EQ(woman->GetGoldNum(), gold0);
  EXPECT_EQ(Spouse(man), "");
}

// A payer who has left when the ceremony ends gets the fee by a system
// mail that carries the gold; the one still here gets it at once.
TEST_F(MarriageTest, AFeeOfAPayerWhoLeftComesBackByMail) {
  Couple();
  const std::uint64_t gold0 = woman->GetGoldNum();
  marray->ReqMarray(*man);
  Step(0);
  Step(5000);
  marray->ReqAgree(*man, true);
  Step(5000);
  marray->ReqAgree(*woman, true);
  // Confirms that the fee really was taken; without this the refund checks below would also pass
  // if nobody had ever paid.
  ASSERT_EQ(woman->GetGoldNum(), gold0 - 500000);
  // The woman logs out: the next step fails its conditions.
  woman->m_boGhost = true;
  Step(5000);
  EXPECT_EQ(marray->Status(), 0);
  EXPECT_EQ(man->GetGoldNum(), gold0);
  // One mail and not two: the man is still present and has his gold back directly. The kit's
  // mailer links report nobody online and collect stored mails in this vector.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].sUserID, woman->m_sUserID);
  // The gold travels as an ordinary attachment list, with index 1 for gold and the whole fee as
  // its count.
  EXPECT_EQ(mails[0].sItem, R"([{"Count":500000,"Index":1}])");
  // Taking the mail when she is back gives her the gold.
  woman->m_boGhost = false;
  // The list from the mail is handed to the routine that gives out attachments, which shows that
  // the text written by the refund can be read back into the same 500,000 gold.
  GetmailItem(*woman, mails[0].sItem);
  EXPECT_EQ(woman->GetGoldNum(), gold0);
}

TEST_F(MarriageTest, AMissingFeeEndsWithTheGoldNotices) {
  // The woman spends her gold between the request and her answer.
  Couple();
  marray->ReqMarray(*man);
  Step(0);
  Step(5000);
  marray->ReqAgree(*man, true);
  Step(5000);
  // She passed the gold check of the request, so the shortage can first be noticed when her answer
  // tries to take the fee.
  ASSERT_TRUE(woman->DecGold(woman->GetGoldNum(), "test"));
  // Read after the man's own yes and before hers. A fee taken from him earlier and then given back
  // would leave him above this figure.
  const std::uint64_t manGold = man->GetGoldNum();
  marray->ReqAgree(*woman, true);
  Step(10000);
  EXPECT_EQ(marray->Status(), 0);
  // This is the first read of her hints, so the list covers the whole ceremony: her answer is
  // acknowledged with 53, then 38 reports the shortage. The man has earlier hints unread, hence
  // just his last one is compared.
  EXPECT_EQ(HintsOf(woman), (Ids{53, 38}));
  EXPECT_EQ(HintsOf(man).back(), 51);
  EXPECT_EQ(HintText(man, 39), "50万");
  // The man paid: his fee comes back.
  EXPECT_EQ(man->GetGoldNum(), manGold);
}

TEST_F(MarriageTest, RequestRefusals) {
  // Each setup breaks one condition and keeps the others satisfied, so the hint can be traced to
  // that condition. The text carries the limit that was missed, or is empty where there is none.
  struct Case {
    const char* what;
    std::function<TPlayObject*()> setup;  // returns the requester
    std::int32_t hint;
    std::string text;
  };
  const Case cases[] = {
      {"no group", [&] { return Person("Solo1", 0, 10, 10); }, 2, ""},
      {"same gender",
       [&] {
         TPlayObject* a = Person("A2", 0, 10, 10);
         Team(a, {Person("B2", 0, 10, 11)});
         return a;
       },
       3, ""},
      {"the requester is a woman",
       [&] {
         // The partner is a man, so the genders differ and the same-gender refusal does not hide
         // this one.
         TPlayObject* a = Person("A3", 1, 10, 10);
         Team(a, {Person("B3", 0, 10, 11)});
         return a;
       },
       5, ""},
      {"too far apart",
       [&] {
         // 19 - 10 gives 9 cells between the two, one more than the 8 in the hint.
         TPlayObject* a = Person("A4", 0, 10, 10);
         Team(a, {Person("B4", 1, 19, 10)});
         return a;
       },
       6, "8"},
      {"the requester far from the place",
       [&] {
         // The requester is 5 cells from the wedding place, one over the limit of 4, while the
         // partner at 14 is right beside him, so the distance between the two passes.
         TPlayObject* a = Person("A5", 0, 15, 10);
         Team(a, {Person("B5", 1, 14, 10)});
         return a;
       },
       7, "4"},
      {"the level",
       [&] {
         TPlayObject* a = Person("A6", 0, 10, 10);
         // Person sets both ability records to 50, so both are lowered, to one level under the
         // required 40.
         a->Abil().m_Abil.Level = a->Abil().m_WAbil.Level = 39;
         Team(a, {Person("B6", 1, 10, 11)});
         return a;
       },
       9, "40"},
      {"the man's gold, in tens of thousands",
       [&] {
         TPlayObject* a = Person("A7", 0, 10, 10, 1000);
         Team(a, {Person("B7", 1, 10, 11)});
         return a;
       },
       11, "50万"},
      {"the woman's gold",
       [&] {
         TPlayObject* a = Person("A8", 0, 10, 10);
         Team(a, {Person("B8", 1, 10, 11, 1000)});
         return a;
       },
       40, "50万"},
  };
  for (const Case& c : cases) {
    TPlayObject* req = c.setup();
    marray->ReqMarray(*req);
    EXPECT_EQ(marray->Status(), 0) << c.what;
    // The list must hold exactly one hint: a request stops at its first failed condition and
    // reports nothing further.
    EXPECT_EQ(HintsOf(req), Ids{c.hint}) << c.what;
    EXPECT_EQ(HintText(req, c.hint), c.text) << c.what;
    // Takes the requester out of the group before the next case forms its own.
    ClientLeaveGroup(*req, false);
  }
}

TEST_F(MarriageTest, SmallFeesAreWrittenPlainly) {
  // Remake has to follow a change of the settings, since the managers are built from them.
  set.FMarry1_NeedGold = 5000;
  Remake();
  TPlayObject* a = Person("A", 0, 10, 10, 100);
  Team(a, {Person("B", 1, 10, 11)});
  marray->ReqMarray(*a);
  // 5000 is below ten thousand and is written in full, whereas the default 500000 appears as
  // "50万", that is 50 times 10,000.
  EXPECT_EQ(HintText(a, 11), "5000");
}

// With B and C both eligible women, the later member C becomes the partner. B is in the group but
// not in the ceremony.
TEST_F(MarriageTest, TheLastOtherMemberOfAGroupOfThreeIsThePartner) {
  TPlayObject* a = Person("A", 0, 10, 10);
  TPlayObject* b = Person("B", 1, 10, 11);
  TPlayObject* c = Person("C", 1, 11, 11);
  Team(a, {b, c});
  marray->ReqMarray(*a);
  ASSERT_EQ(marray->Status(), 1);
  EXPECT_EQ(marray->GetOtherPlay(*a), "C");
  EXPECT_EQ(marray->GetOtherPlay(*c), "A");
  EXPECT_EQ(marray->GetOtherPlay(*b), "A");  // a woman: the ceremony's man
}

TEST_F(MarriageTest, ABusyManagerRefusesAndADirectMarriageOfItsPartnersFails) {
  Couple();
  marray->ReqMarray(*man);
  ASSERT_EQ(marray->Status(), 1);
  // The second couple stands within reach of the place and has gold and level, so the busy manager
  // is what refuses them.
  TPlayObject* other = Person("Other", 0, 12, 10);
  TPlayObject* lily = Person("Lily", 1, 12, 11);
  Team(other, {lily});
  marray->ReqMarray(*other);
  EXPECT_EQ(HintsOf(other), Ids{1});
  EXPECT_EQ(marray->Status(), 1);
  // The man is still unmarried here; taking part in the running ceremony is enough to block a
  // direct marriage, and Lily stays free as well.
  EXPECT_FALSE(marray->ReqMarrayEX(man, lily));
  EXPECT_EQ(HintText(man, 4), "你已经在结婚流程中，不能再结婚！");
  EXPECT_EQ(Spouse(man), "");
  EXPECT_EQ(Spouse(lily), "");
  // Nor may the ceremony's woman marry someone else meanwhile.
  EXPECT_FALSE(marray->ReqMarrayEX(other, woman));
  EXPECT_EQ(Spouse(woman), "");
  // Others marry directly while the ceremony runs.
  EXPECT_TRUE(marray->ReqMarrayEX(other, lily));
  EXPECT_EQ(Spouse(other), lily->m_sUserID);
  EXPECT_EQ(RanBy(lily, "@getmarried"), 1);
  // Married now: neither can marry again.
  TPlayObject* rose = Person("Rose", 1, 13, 11);
  EXPECT_FALSE(marray->ReqMarrayEX(other, rose));
  EXPECT_FALSE(TMarrayMgr::CheckReqMarray(other));
}

TEST_F(MarriageTest, AMarriedMansCeremonyEndsBeforeItRecordsASecondMarriage) {
  Couple();
  // She stands 20 cells away and in no group, yet the direct marriage succeeds: it does not ask
  // for the conditions of a ceremony.
  TPlayObject* lily = Person("Lily", 1, 30, 30);
  ASSERT_TRUE(marray->ReqMarrayEX(man, lily));
  // Read after the direct marriage, so the comparison at the end covers the ceremony's fee alone.
  const std::uint64_t gold0 = man->GetGoldNum();
  marray->ReqMarray(*man);  // the request itself does not ask whether he is free
  Step(0);
  Step(5000);
  marray->ReqAgree(*man, true);
  Step(5000);
  marray->ReqAgree(*woman, true);
  Step(5000);
  ASSERT_EQ(marray->Status(), 5);
  // State 5 is the one that records a marriage. It finds the man already married, closes with hint
  // 51 and returns the fees instead of overwriting his spouse.
  Step(5000);
  EXPECT_EQ(marray->Status(), 0);
  EXPECT_EQ(HintsOf(man).back(), 51);
  EXPECT_EQ(Spouse(man), lily->m_sUserID);
  EXPECT_EQ(Spouse(woman), "");
  EXPECT_EQ(man->GetGoldNum(), gold0);
}

TEST_F(MarriageTest, AnAnswerWithoutACeremonyPaysNothing) {
  Couple();
  const std::uint64_t gold0 = man->GetGoldNum();
  // The status is 0, so there is no partner to match the answer against: no gold moves and the man
  // gets no hint.
  marray->ReqAgree(*woman, true);
  marray->ReqAgree(*man, true);
  EXPECT_EQ(man->GetGoldNum(), gold0);
  EXPECT_EQ(woman->GetGoldNum(), gold0);
  EXPECT_TRUE(HintsOf(man).empty());
}

// ---- rings --------------------------------------------------------------------------

TEST_F(MarriageTest, RingsTradedOutsideTheExchangeStepChangeNothing) {
  Couple();
  Give(man, Item(kRingIdx, 7001));
  Give(woman, Item(kRingIdx, 7002));
  // The trade is reported twice, first with no ceremony at all and then in state 2. Rings are
  // bound by a trade in state 6, so neither report may bind, wear or marry anything.
  marray->OnEachItem(man->m_sUserID, woman->m_sUserID, KeyOf(man, 7001), KeyOf(woman, 7002));
  marray->ReqMarray(*man);
  Step(0);
  marray->OnEachItem(man->m_sUserID, woman->m_sUserID, KeyOf(man, 7001), KeyOf(woman, 7002));
  EXPECT_FALSE(Bound(man));
  EXPECT_EQ(man->Bodyt().UseItem(kRingSlot), nullptr);
  EXPECT_EQ(Spouse(man), "");
}

TEST_F(MarriageTest, AJobRingIsNotPutOnAnotherJob) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boMRingJob = true; });
  Couple();
  marray->ReqMarray(*man);
  Step(0);
  Step(5000);
  marray->ReqAgree(*man, true);
  Step(5000);
  marray->ReqAgree(*woman, true);
  Step(5000);
  Step(5000);
  ASSERT_EQ(marray->Status(), 6);
  // Reading the hints here empties both lists, so the checks below see just what the trade causes.
  HintsOf(man);
  HintsOf(woman);
  // After the trade the man holds the woman's ring, made for job 2 (he is 0).
  Give(man, Item(kJobRingIdx, 7002));
  Give(woman, Item(kRingIdx, 7001));
  marray->OnEachItem(man->m_sUserID, woman->m_sUserID, KeyOf(man, 7002), KeyOf(woman, 7001));
  EXPECT_EQ(HintsOf(man), Ids{60});
  EXPECT_TRUE(HintsOf(woman).empty());
  EXPECT_FALSE(Bound(man));
  // Each ring is handled by itself: the man's refusal does not stop the woman's ring from being
  // bound.
  EXPECT_TRUE(Bound(woman));
  EXPECT_FALSE(KeyOf(man, 7002).empty());  // still in his bag
  // The exchange happened all the same: the ceremony goes on.
  Step(5000);
  EXPECT_EQ(marray->Status(), 7);
}

TEST_F(MarriageTest, ABoundRingHoldsItsSlotUntilItIsUnbound) {
  MarriedWithRings();
  const TUserItem* worn = man->Bodyt().UseItem(kRingSlot);
  ASSERT_NE(worn, nullptr);
  EXPECT_TRUE(TMarrayMgr::CheckRingL(*man, kRingSlot));
  EXPECT_FALSE(TMarrayMgr::CheckRingL(*man, 8));
  // Another ring cannot go into the slot (-4), the ring cannot come off.
  Give(man, Item(kSpareRingIdx, 7100));
  // Raises the wear limit so that weight cannot be the reason for the refusal; the -4 must come
  // from the bound ring.
  man->Abil().m_WAbil.MaxWearWeight = 1000;
  gate.Clear();
  EXPECT_FALSE(man->ClientTakeOnItems(kRingSlot, KeyOf(man, 7100)));
  ASSERT_EQ(Count(man, SM_TAKEON_FAIL), 1);
  EXPECT_EQ(To(man, SM_TAKEON_FAIL)[0].head.Recog, -4);
  EXPECT_FALSE(man->ClientTakeOffItems(kRingSlot, worn->GetsMakeIndex()));
  EXPECT_EQ(man->Bodyt().UseItem(kRingSlot), worn);
  // Unbinding costs the take-off fee and puts the ring back in the bag.
  const std::uint64_t gold0 = man->GetGoldNum();
  marray->ActionOfTakeOffRing(*man);
  EXPECT_EQ(man->GetGoldNum(), gold0 - 250000);
  EXPECT_EQ(man->Bodyt().UseItem(kRingSlot), nullptr);
  // The lookup is by kind, and the spare ring in the bag is of another kind, so what it finds is
  // the ring that was unbound.
  TUserItem* back = man->Bagt().GetItemsByIdx(kRingIdx);
  ASSERT_NE(back, nullptr);
  // The wedding name goes with the binding: the ring has no custom name once it is back in the
  // bag.
  EXPECT_EQ(g_ItemExAbil().GetCustomItemName(*back, back->GetwIndex()), "");
  EXPECT_FALSE(Bound(man));
  // The row is kept and set to 0, since a removed row would read as -1.
  EXPECT_EQ(store.Value(kMarrayObjRingBound, man->m_sUserID), 0);
  EXPECT_EQ(HintsOf(man).back(), 37);
  // Unbound twice: hint 31; not married: hint 35; too poor: 11 with the plain amount.
  marray->ActionOfTakeOffRing(*man);
  EXPECT_EQ(HintsOf(man), Ids{31});
  TPlayObject* single = Person("Single", 0, 5, 5);
  marray->ActionOfTakeOffRing(*single);
  EXPECT_EQ(HintsOf(single), Ids{35});
  ASSERT_TRUE(woman->DecGold(woman->GetGoldNum(), "test"));
  marray->ActionOfTakeOffRing(*woman);
  EXPECT_EQ(HintsOf(woman), Ids{11});
  // This action writes 250000 in digits, unlike the wedding fee, which the same hint shows in tens
  // of thousands.
  EXPECT_EQ(HintText(woman, 11), "250000");
  EXPECT_TRUE(Bound(woman));
}

TEST_F(MarriageTest, ARingNameIsCutAtAWholeCharacter) {
  Couple();
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  BindRing(man, kLongRingIdx, 9003);
  const TUserItem* worn = man->Bodyt().UseItem(kRingSlot);
  ASSERT_NE(worn, nullptr);
  // The prefix takes 9 bytes in GBK, the letter A takes 1 and the 16 two-byte characters take 32,
  // together 42. Dropping the last character whole gives 40.
  const std::string name = g_ItemExAbil().GetCustomItemName(*worn, worn->GetwIndex());
  EXPECT_EQ(name.rfind("结婚戒指-A情比", 0), 0u) << name;
  EXPECT_LE(GbkLength(name), kRingNameMaxBytes);
  EXPECT_EQ(GbkLength(name), 40u);  // 41 would cut a character in two
  EXPECT_TRUE(IsValidUtf8(name));
}

TEST_F(MarriageTest, TheScriptBindsTheRingPlacedInTheItemBox) {
  Couple();
  marray->ActionOfTakeOnRing(*man, 1);
  EXPECT_EQ(HintsOf(man), Ids{34});  // not married
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  marray->ActionOfTakeOnRing(*man, 1);
  EXPECT_EQ(HintsOf(man), Ids{13});  // nothing in the box
  // Selects cell 2 of the item box as the one the action reads; the item is placed in that cell
  // next.
  man->m_btAddBoxItemIndex = 2;
  man->m_BoxItemArr[2] = Item(kSwordIdx, 7300);
  marray->ActionOfTakeOnRing(*man, 1);
  EXPECT_TRUE(HintsOf(man).empty());  // not a ring: silent
  EXPECT_FALSE(Bound(man));
  man->m_BoxItemArr[2] = Item(kRingIdx, 7301);
  gate.Clear();
  marray->ActionOfTakeOnRing(*man, 1);
  EXPECT_EQ(HintsOf(man), Ids{36});
  EXPECT_TRUE(Bound(man));
  const TUserItem* worn = man->Bodyt().UseItem(kRingSlot);
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->GetMakeIndex(), 7301);
  EXPECT_EQ(g_ItemExAbil().GetCustomItemName(*worn, worn->GetwIndex()), "结婚戒指-GoldRing");
  // The used cell keeps an item object with index 0 and does not become null, so code that reads
  // the box must test the index too.
  EXPECT_EQ(man->m_BoxItemArr[2]->GetwIndex(), 0);
  ASSERT_EQ(Count(man, SM_BOXITEMTOBAG), 1);
  // The message names the box cell, 2, that the client has to clear.
  EXPECT_EQ(To(man, SM_BOXITEMTOBAG)[0].head.Recog, 2);
  EXPECT_EQ(Count(man, SM_TAKEON_OK), 1);
  marray->ActionOfTakeOnRing(*man, 1);
  EXPECT_EQ(HintsOf(man), Ids{33});  // bound already
}

// A worn item that cannot come off (here: the bag is full) keeps the slot:
// the ring is not bound over it, and neither item is lost.
TEST_F(MarriageTest, ARingIsNeverBoundOverAWornItemThatStaysOn) {
  Couple();
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  std::unique_ptr<TUserItem> spare = Item(kSpareRingIdx, 7400);
  man->Bodyt().InitBody(kRingSlot, *spare);
  // With one cell in the bag, filled on the next line, the worn ring has nowhere to go and cannot
  // be taken off.
  man->m_SysVal[kSysValBagSize] = 1;
  Give(man, Item(kRingIdx, 7401));  // the bag's one cell
  const std::string bagRing = KeyOf(man, 7401);
  // The second case looks the ring up by this key and dereferences the result, so a missing key
  // has to end the test here.
  ASSERT_FALSE(bagRing.empty());
  struct Case {
    const char* what;
    std::function<void()> bind;
  };
  const Case cases[] = {
      {"the box ring of the script action",
       [&] {
         man->m_btAddBoxItemIndex = 2;
         man->m_BoxItemArr[2] = Item(kRingIdx, 7402);
         marray->ActionOfTakeOnRing(*man, 1);
         ASSERT_NE(man->m_BoxItemArr[2], nullptr);
         EXPECT_EQ(man->m_BoxItemArr[2]->GetwIndex(), kRingIdx);  // still in the box
       }},
      {"a bag ring", [&] { marray->TakeOnRing(*man, *man->Bagt().GetItems(bagRing)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.bind();
    const TUserItem* worn = man->Bodyt().UseItem(kRingSlot);
    ASSERT_NE(worn, nullptr);
    // 7400 is the ring worn from the start. The new ring must stay where it came from, in the box
    // or the bag, and the marriage must not count as ring-bound.
    EXPECT_EQ(worn->GetMakeIndex(), 7400);
    EXPECT_FALSE(KeyOf(man, 7401).empty());
    EXPECT_FALSE(Bound(man));
  }
}

TEST_F(MarriageTest, TheRingConditions) {
  Couple();
  // The conditions are asked in three stages: unmarried, married without a ring, and married with
  // one. Those that hold give no hint, so each HintsOf call sees just the refusal before it.
  EXPECT_TRUE(marray->ConditionOfReqMarray(*man));
  EXPECT_FALSE(marray->ConditionOfTakeOnRing(*man));
  EXPECT_EQ(HintsOf(man), Ids{34});
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  EXPECT_FALSE(marray->ConditionOfReqMarray(*man));
  EXPECT_EQ(HintsOf(man), Ids{30});
  EXPECT_TRUE(marray->ConditionOfTakeOnRing(*man));
  EXPECT_FALSE(marray->ConditionOfTakeOffRing(*man));
  EXPECT_EQ(HintsOf(man), Ids{31});
  BindRing(man, kRingIdx, 9001);
  EXPECT_FALSE(marray->ConditionOfTakeOnRing(*man));
  EXPECT_EQ(HintsOf(man), Ids{12});
  EXPECT_TRUE(marray->ConditionOfTakeOffRing(*man));
}

// ---- the move to the spouse ------------------------------------------------------------

class WarSubsystems final : public IWorldSubsystems {
 public:
  // Registers itself on construction and clears the registration on destruction, so the castle war
  // lasts exactly as long as the object's scope.
  WarSubsystems() { SetWorldSubsystems(this); }
  ~WarSubsystems() override { SetWorldSubsystems(nullptr); }
  // The war area is everything from x = 40 on. The woman at 30 is outside it, and the case that
  // moves her to 45 puts her inside.
  bool InCastleWarArea(TEnvirnoment*, std::int32_t x, std::int32_t) override { return x >= 40; }
};

TEST_F(MarriageTest, MovingToTheSpouse) {
  MarriedWithRings();
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nMarryRingCD = 60;
    c.boMRing_TranNoDeath = true;
    c.boMRing_TranOthNoDeath = true;
    c.boMRing_TranNoCastle = true;
  });
  woman->m_nCurrX = 30;
  woman->m_nCurrY = 30;
  // Sets up one obstacle, then removes it, so that the cases stay independent and each refusal has
  // a single cause.
  struct Case {
    const char* what;
    std::function<void()> before, after;
    std::int32_t hint;
  };
  const Case cases[] = {
      {"dead", [&] { man->m_boDeath = true; }, [&] { man->m_boDeath = false; }, 14},
      {"the spouse dead", [&] { woman->m_boDeath = true; }, [&] { woman->m_boDeath = false; }, 61},
      {"no recall on this map", [&] { map->Flag.boNODEARRECALL = true; }, [&] { map->Flag.boNODEARRECALL = false; },
       16},
      {"the castle war", [&] { woman->m_nCurrX = 45; }, [&] { woman->m_nCurrX = 30; }, 18},
      {"the spouse offline", [&] { woman->m_boGhost = true; }, [&] { woman->m_boGhost = false; }, 15},
  };
  {
    WarSubsystems war;
    for (const Case& c : cases) {
      c.before();
      // Puts the man back at the start each time, so that the position check below speaks for this
      // case alone.
      man->m_nCurrX = man->m_nCurrY = 10;
      marray->TransToMarrayPos(*man);
      // The obstacle is removed before the checks, which read just the recorded hints and the
      // man's position.
      c.after();
      EXPECT_EQ(HintsOf(man), Ids{c.hint}) << c.what;
      EXPECT_EQ(man->m_nCurrX, 10) << c.what;
    }
  }
  // A script veto stops the move.
  vetoes.insert("@beforeusemarry");
  marray->TransToMarrayPos(*man);
  EXPECT_EQ(man->m_nCurrX, 10);
  vetoes.clear();
  // Through the client's request (5286): the move is stamped (the move
  // itself over the maps is the running server's, see its end-to-end test).
  Send(man, CM_TransToSpouse);
  // No hints were read since the last case, so this also shows that the script's veto was silent,
  // as is the accepted move.
  EXPECT_TRUE(HintsOf(man).empty());
  EXPECT_NE(dir.GetSpdByUserid(man->m_sUserID).MarryRingUseSec, 0u);
  // Again within the cool-down: hint 19 with the seconds left.
  clock.Advance(15000);
  marray->TransToMarrayPos(*man);
  EXPECT_EQ(HintsOf(man), Ids{19});
  // The cool-down was set to 60 seconds and 15 have passed since the stamp, which leaves 45.
  EXPECT_EQ(HintText(man, 19), "45");
}

TEST_F(MarriageTest, MovingNeedsAMarriageAndABoundRing) {
  Couple();
  marray->TransToMarrayPos(*man);
  // The marriage is checked before the ring: an unmarried man gets 46, and the same call gives 47
  // once he is married but wears no bound ring.
  EXPECT_EQ(HintsOf(man), Ids{46});
  ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
  marray->TransToMarrayPos(*man);
  EXPECT_EQ(HintsOf(man), Ids{47});
}

}  // namespace
}  // namespace quarn::test
