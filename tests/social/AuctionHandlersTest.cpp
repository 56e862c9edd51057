// The auction handlers with real players, bags and currencies against an
// auction-list double: listing steps, bids and buy-outs with their codes,
// the guild price, refused bids refunded, take-backs through the main loop,
// and refusal of everything while no list is installed.
#include "SocialKit.h"

#include <map>

#include "foundation/records/Paimai.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "social/market/AuctionHandlers.h"
#include "social/market/PaimaiStore.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// The auction list as the handlers see it: listings by key, the answers
// to give, and what the main loop handed it.
class AuctionListDouble final : public IPaimaiList {
 public:
  // The view is built anew on each lookup, so a field that a test changes on a stored listing is
  // seen by the next handler call. An unknown key gives nullopt.
  std::optional<TPaimaiView> GetItem(const std::string& key) override {
    auto it = listings.find(key);
    if (it == listings.end()) return std::nullopt;
    return PaimaiViewOf(*it->second);
  }
  bool AdoptLoaded(std::unique_ptr<TPaimai> listing) override { return Keep(std::move(listing)); }
  // Keep's result is dropped here: a listing whose key is already held is destroyed, and only the
  // "add" entry in calls shows that it came.
  void AddItem(std::unique_ptr<TPaimai> listing, const TPaimaiMoveKey&) override {
    calls.push_back("add");
    Keep(std::move(listing));
  }
  // Answers whatever joinCode holds and leaves the listing as it was, so a test can send the same
  // buy-out again after a successful one.
  std::int32_t JoinPaimai(const TPaimaiAsker& a, const std::string& key, std::int32_t price) override {
    calls.push_back("join " + a.sUserID + " " + key + " " + std::to_string(price));
    return joinCode;
  }
  // What was paid reaches the list, which refunds a refused offer.
  std::int32_t JoinPaimaiPaid(const TPaimaiAsker& a, const std::string& key, std::int32_t price, std::int32_t paid,
                              std::uint8_t currency, const TPaimaiMoveKey&) override {
    // Written as amount#currency, so 1000 paid in currency 5 reads "1000#5". The offer then goes
    // through JoinPaimai and leaves its "join" entry in calls as well.
    paidSeen.push_back(std::to_string(paid) + "#" + std::to_string(currency));
    return JoinPaimai(a, key, price);
  }
  std::vector<std::string> paidSeen;
  void GetPaimaiItem(const TPaimaiAsker& a, const std::string& key) override { calls.push_back("get " + a.sUserID + " " + key); }
  // The listing stays in the map whatever backResult says, so references from Listed() remain
  // valid after a take-back has run.
  TPaimaiBackResult BackPaimaiItem(const TPaimaiAsker& a, const std::string& key) override {
    calls.push_back("back " + a.sUserID + " " + key);
    return backResult;
  }
  void ReAddpaimai(const TPaimaiAsker& a, const std::string& body) override { calls.push_back("readd " + a.sUserID + " " + body); }
  void DropUnstored(const std::string& key) override {
    calls.push_back("drop " + key);
    listings.erase(key);
  }
  // The own count is fixed at 2, a number that can be recognised when RunAuctionJob passes it on
  // to the ownCount hook.
  std::string GetPageItem(std::int32_t kind, const TPaimaiAsker& a, std::int32_t& ownCount) override {
    calls.push_back("page " + std::to_string(kind) + " " + a.sUserID);
    ownCount = 2;
    return "[]";
  }
  void CheckRedPoint(const TPaimaiAsker& a, bool on) override { calls.push_back("red " + a.sUserID + (on ? " on" : " off")); }

  bool Keep(std::unique_ptr<TPaimai> p) {
    // The key is read before p is moved; inside the emplace call the order of evaluation would not
    // be guaranteed. The listing must already carry its item.
    const std::string key = p->SellItemObj->MakeIndexEx();
    // emplace does not overwrite: for a key already held the first listing stays, the new one is
    // destroyed and the result is false.
    return listings.emplace(key, std::move(p)).second;
  }
  std::map<std::string, std::unique_ptr<TPaimai>> listings;
  std::vector<std::string> calls;
  std::int32_t joinCode = 0;
  TPaimaiBackResult backResult = TPaimaiBackResult::Returned;
};

// Stands between the two halves of an auction step. The handlers run at once on real players,
// while the jobs they post are only collected; a test checks those and then lets RunPosted hand
// them to the list double through recording hooks.
class AuctionTest : public SocialTest {
 protected:
  static constexpr int kAucCoinIdx = 5;  // the auction currency (shape 99)
  static constexpr int kHerbStackIdx = 3301, kForbidIdx = 3302;
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    // Shape 99 is what makes this item usable as an auction currency; the listing case that asks
    // for gold instead is refused.
    def(kAucCoinIdx, "拍卖币", 41, 0).Shape = 99;
    def(kHerbStackIdx, "Herbs", 0, 10);
    def(kForbidIdx, "Forbidden", 0, 0).Article = "9";
  }
  void SetUp() override {
    SocialTest::SetUp();
    SetPaimaiList(&list);
    // Returning true tells the handler that its job was accepted. Nothing runs yet, so tests can
    // see what was taken from the player before the list has answered.
    SetAuctionMainLoopPost([this](std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TPaimaiMainMsg> m) {
      posted.push_back({ident, lParam, std::move(m)});
      return true;
    });
    SetAuctionSearchPost([this](std::unique_ptr<TPaimaiQuery> q) {
      searches.push_back(std::move(q));
      return true;
    });
    hooks.refund = [this](const std::string& u, std::uint8_t c, std::int32_t n) {
      refunds.push_back(u + " " + std::to_string(c) + " " + std::to_string(n));
    };
    hooks.returnItem = [this](const std::string& u, std::unique_ptr<TUserItem> it) {
      returned.push_back(u + " " + it->MakeIndexEx());
    };
    // The flag separates replacing the count from adding to it: "u = 2" sets it to 2, "u + -1"
    // gives one place back.
    hooks.ownCount = [this](const std::string& u, std::int32_t n, bool set) {
      counts.push_back(u + (set ? " = " : " + ") + std::to_string(n));
    };
    hooks.send = [this](const std::string& u, std::int32_t ident, std::int64_t recog, const std::string&) {
      sent.push_back(u + " " + std::to_string(ident) + " " + std::to_string(recog));
    };
    // A script says no by clearing m_qfTempBoolean. The match is on the whole label, so refuse
    // must hold it exactly as it is called.
    onLabel = [this](TPlayObject* p, const std::string& label) {
      if (refuse.count(label)) p->m_qfTempBoolean = false;
    };
    g_DataConfig.Modify([](TGameConfig& c) {
      // Two limits: 2 listings normally, and 4 once bit 256 is set in the player's m_SysVal[0].
      c.nPaimaiCount[0] = 2;
      c.nPaimaiCount[1] = 4;
      // The show time counts in seconds but the end time in minutes: a listing gets nReadTime 60,
      // and its nExtendTime lies 120 * 60 = 7200 seconds after nAddTime.
      c.nPaimaiShowTime = 60;
      c.nPaimaiEndTime = 120;
      // For 30 seconds after a bid a buy-out is refused with -5, while a plain higher bid is still
      // taken.
      c.nPaiMaiProtectTime = 30;
      c.nPaiMaiExtendTime = 120;
      c.nPaimaiSellMinLv = 5;
      c.nPaimaiBuyMinLv = 5;
    });
    seller = Member("Seller");
    bidder = Member("Bidder");
    bidder->ChangeMoney(kAucCoinIdx, '+', 100'000, 0, "test", false);
  }
  void TearDown() override {
    // The installed pointer and callbacks refer to members of this fixture, so they are cleared
    // before it is destroyed.
    SetPaimaiList(nullptr);
    SetAuctionMainLoopPost({});
    SetAuctionSearchPost({});
    SocialTest::TearDown();
  }
  // The defaults make an acceptable request: bids start at 100 and the buy-out is 1000, in the
  // auction currency. The key goes in unescaped, so it must not contain quotes.
  std::string ListBody(const std::string& key, std::int64_t count, std::int64_t price = 100, std::int64_t last = 1000,
                       int type = kAucCoinIdx) {
    return "{\"SMakeIndex\":\"" + key + "\",\"count\":" + std::to_string(count) + ",\"price\":" +
           std::to_string(price) + ",\"lastprice\":" + std::to_string(last) + ",\"type\":" + std::to_string(type) +
           ",\"meguildrate\":0}";
  }
  // A listing of someone else, open for bids since a while.
  TPaimai& Listed(const std::string& owner, std::int64_t makeIndex, std::int32_t last = 1000) {
    auto p = std::make_unique<TPaimai>();
    p->UserID = owner;
    p->btType = kAucCoinIdx;
    p->nCurrPrice = 100;
    p->nLastPrice = last;
    // Added 600 seconds ago with a show time of 60, the listing has been open for bids for 540
    // seconds. A test that needs the show phase moves nAddTime forward.
    p->nAddTime = static_cast<std::int32_t>(GetUnixTime()) - 600;
    p->nReadTime = 60;
    p->nExtendTime = static_cast<std::int32_t>(GetUnixTime()) + 3600;
    // The make index becomes the key: 1002 is found under "0_1002".
    p->SellItemObj = Item(kSwordIdx, makeIndex);
    // The reference is taken before the pointer moves away; the object itself stays where it is
    // while the list holds it. makeIndex must be new to the list, because Keep destroys a
    // duplicate and the reference would dangle.
    TPaimai& ref = *p;
    list.Keep(std::move(p));
    return ref;
  }
  std::int64_t Coins(TPlayObject* p) { return p->QueryMoney(kAucCoinIdx); }
  // The codes come in the order they were sent, so one comparison covers a whole series of offers.
  std::vector<std::int64_t> JoinCodes(TPlayObject* p) {
    std::vector<std::int64_t> out;
    for (const TSentMsg& m : To(p, SM_JOINPAIMAI)) out.push_back(m.head.Recog);
    return out;
  }
  void RunPosted() {
    // The jobs stay in posted after they ran. A test that calls this twice clears posted in
    // between, or the earlier jobs would run again.
    for (auto& post : posted) RunAuctionJob(&list, hooks, post.ident, post.lParam, *post.m);
  }

  struct Posted {
    std::uint32_t ident;
    std::uint64_t lParam;
    std::unique_ptr<TPaimaiMainMsg> m;
  };
  AuctionListDouble list;
  TAuctionJobHooks hooks;
  std::vector<Posted> posted;
  std::vector<std::unique_ptr<TPaimaiQuery>> searches;
  // What the hooks were told, as text: a refund reads "user currency amount", a returned item
  // "user key".
  std::vector<std::string> refunds, returned, counts, sent;
  std::set<std::string> refuse;
  TPlayObject* seller = nullptr;
  TPlayObject* bidder = nullptr;
};

TEST_F(AuctionTest, ListingStepsRefuseOrTakeTheItem) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string body;
    bool listed;
    bool spacingSet;  // the three-second spacing started
  };
  const std::string key = "0_701";
  // The expectations also fix the order of the checks. Limit, dialog lock and level refuse before
  // the spacing starts; a bad price, count, currency, item or body refuses after it, so such a
  // request still costs the player the wait.
  const std::vector<Case> cases = {
      {"limit reached", [&] { seller->m_nPaiMaiCount = 2; }, ListBody(key, 1), false, false},
      {"limit of the second kind", [&] {
         seller->m_nPaiMaiCount = 2;
         // The loop has set the value to 1, so this gives 257. The limit is now 4 and a count of 2
         // leaves room, where the case before was refused with the same count.
         seller->m_SysVal[0] |= 256;
       }, ListBody(key, 1), true, true},
      {"dialog lock", [&] { seller->m_boNpcLock = true; }, ListBody(key, 1), false, false},
      {"level", [&] { seller->Abil().m_Abil.Level = 4; }, ListBody(key, 1), false, false},
      {"no price", [] {}, ListBody(key, 1, 0), false, true},
      {"buy-out above the ceiling", [] {}, ListBody(key, 1, 100, 2'000'000'001), false, true},
      {"no count", [] {}, ListBody(key, 0), false, true},
      {"more than the stack", [] {}, ListBody(key, 6), false, true},
      {"currency without shape 99", [] {}, ListBody(key, 1, 100, 1000, kGoldIdx), false, true},
      {"no such item", [] {}, ListBody("0_999", 1), false, true},
      {"key already listed", [&] { list.Keep([&] {
         auto p = std::make_unique<TPaimai>();
         // A different object with the same make index, so its key equals that of the item in the
         // bag and the listing must be refused.
         p->SellItemObj = Item(kHerbStackIdx, 701);
         return p;
       }()); }, ListBody(key, 1), false, true},
      {"script refuses", [&] { refuse = {"@CanPaimaiItem"}; }, ListBody(key, 1), false, true},
      {"on display in the stall", [&] {
         TStallInfo e;
         // A stall entry names its item by GUID, not by key. The lookup relies on the loop having
         // put the item into the bag before arrange runs.
         e.sItemGuid = seller->Bagt().GetItems(key)->FStru.ToAnsiString();
         seller->m_StallList.push_back(e);
         seller->TCellCreature::m_boStallFlag = true;
       }, ListBody(key, 1), false, true},
      {"not JSON", [] {}, "SMakeIndex=0_701", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that lists takes its item out of the bag, so each case starts with a fresh stack of
    // 5.
    seller->Bagt().Clear();
    Give(seller, Item(kHerbStackIdx, 701, 5));
    seller->m_nPaiMaiCount = 0;
    seller->m_SysVal[0] = 1;
    seller->m_boNpcLock = false;
    // Zero means that no spacing is running. Without this reset an earlier case would block the
    // next one, and the check on spacingSet could not tell who started it.
    seller->m_dwAddPaimaiTick = 0;
    seller->Abil().m_Abil.Level = 10;
    seller->m_StallList.clear();
    seller->TCellCreature::m_boStallFlag = false;
    list.listings.clear();
    refuse.clear();
    posted.clear();
    // Runs after the resets, since it overrides some of them.
    c.arrange();
    ClientAddPaimai(*seller, c.body);
    EXPECT_EQ(posted.size(), c.listed ? 1u : 0u);
    EXPECT_EQ(seller->m_dwAddPaimaiTick != 0, c.spacingSet);
  }
}

// A player whose record notes no moves (no kind of move is installed here)
// moves the old way: the seller's and the bidder's records are queued
// before their jobs are posted, once; a refused bid saves nobody.
TEST_F(AuctionTest, AListingAndABidSaveTheGiverBeforeTheirJob) {
  // Notes how many jobs were posted at each save. The listing is saved at 0 and the bid at 1, so
  // each save came before its own job.
  SaveRecorder saves([this] { return posted.size(); });
  Give(seller, Item(kHerbStackIdx, 731, 5));
  seller->m_SysVal[0] = 1;
  seller->Abil().m_Abil.Level = 10;
  ClientAddPaimai(*seller, ListBody("0_731", 5));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(saves.users, (std::vector<std::string>{seller->m_sUserID}));
  EXPECT_EQ(saves.at, (std::vector<std::size_t>{0}));
  Listed("other", 1201);
  // The listing stands at 100, so 50 is refused; nothing is taken and no save is queued.
  ClientJoinPaimai(*bidder, R"({"SMakeIndex":"0_1201","price":50})");  // not above the price
  EXPECT_EQ(saves.users.size(), 1u);
  ClientJoinPaimai(*bidder, R"({"SMakeIndex":"0_1201","price":400})");
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(saves.users, (std::vector<std::string>{seller->m_sUserID, bidder->m_sUserID}));
  EXPECT_EQ(saves.at, (std::vector<std::size_t>{0, 1}));
}

TEST_F(AuctionTest, ThreeOfFiveSplitsUnderANewKeyAndFiveOfFiveKeepsTheKey) {
  Give(seller, Item(kHerbStackIdx, 801, 5));
  ClientAddPaimai(*seller, ListBody("0_801", 3));
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(posted[0].ident, static_cast<std::uint32_t>(TM_ADDPAIMAIITEM));
  // Refers to the listing itself, not to the vector's element, so it stays valid when posted grows
  // later in the test.
  const TPaimai& first = *posted[0].m->listing;
  EXPECT_EQ(first.SellItemObj->GetnOverLap(), 3);
  // The 2 herbs left in the bag keep "0_801". The 3 that are listed need a key of their own, or
  // two items would share one.
  EXPECT_NE(first.SellItemObj->MakeIndexEx(), "0_801");
  EXPECT_EQ(first.UserID, seller->m_sUserID);
  EXPECT_EQ(first.nCurrPrice, 100);
  EXPECT_EQ(first.nLastPrice, 1000);
  EXPECT_EQ(first.nExtendTime, first.nAddTime + 120 * 60);
  EXPECT_EQ(first.nReadTime, 60);
  ASSERT_NE(seller->Bagt().GetItems("0_801"), nullptr);
  EXPECT_EQ(seller->Bagt().GetItems("0_801")->GetnOverLap(), 2);
  EXPECT_EQ(seller->m_nPaiMaiCount.load(), 1);
  EXPECT_EQ(Count(seller, SM_ADDPAIMAIITEM), 1);
  // Within three seconds the next listing is ignored.
  ClientAddPaimai(*seller, ListBody("0_801", 2));
  EXPECT_EQ(posted.size(), 1u);
  // Advancing by exactly the spacing is enough for the next listing to be taken.
  clock.Advance(kPaimaiListSpacingMs);
  ClientAddPaimai(*seller, ListBody("0_801", 2));
  ASSERT_EQ(posted.size(), 2u);
  // The whole remaining stack of 2 is listed, so nothing is split and the item moves with its key.
  EXPECT_EQ(posted[1].m->listing->SellItemObj->MakeIndexEx(), "0_801");
  EXPECT_EQ(seller->Bagt().GetItems("0_801"), nullptr);
  // The main loop hands both to the list.
  RunPosted();
  // Keep refuses a duplicate key, so two listings here also show that the split gave different
  // keys.
  EXPECT_EQ(list.listings.size(), 2u);
}

// "@CanPaimaiItem" may take or change the item it is asked about: the
// listing looks it up again afterwards and lists nothing that changed.
TEST_F(AuctionTest, AnItemTheLabelTakesOrShrinksIsNotListed) {
  Give(seller, Item(kHerbStackIdx, 811, 5));
  Give(seller, Item(kHerbStackIdx, 812, 5));
  // Replaces the fixture's callback. m_qfTempBoolean is left alone, so the label does not refuse;
  // the listing has to fail because of what happened to the item.
  onLabel = [this](TPlayObject* p, const std::string& label) {
    if (label.rfind("@CanPaimaiItem", 0) != 0) return;
    // The first call finds 811 and deletes it. On the second call 811 is gone, so 812 is cut from
    // 5 to 1, below the 3 asked for.
    if (seller->Bagt().GetItems("0_811")) {
      static_cast<void>(p->Bagt().DelItem1("0_811", "taken by the label"));  // freed at once
      return;
    }
    if (TUserItem* it = p->Bagt().GetItems("0_812")) it->SetnOverLap(1);
  };
  ClientAddPaimai(*seller, ListBody("0_811", 3));
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(seller->m_nPaiMaiCount.load(), 0);
  // The failed attempt started the spacing. Without this step the second request would be ignored
  // for that reason and would not test the shrunken stack.
  clock.Advance(kPaimaiListSpacingMs);
  ClientAddPaimai(*seller, ListBody("0_812", 3));
  EXPECT_TRUE(posted.empty());
  ASSERT_NE(seller->Bagt().GetItems("0_812"), nullptr);
  // A count of 1 shows that the label did run and that the handler took nothing from what was
  // left.
  EXPECT_EQ(seller->Bagt().GetItems("0_812")->GetnOverLap(), 1);
}

TEST_F(AuctionTest, BoundAndForbiddenItemsAreNotListed) {
  auto bound = Item(kSwordIdx, 901);
  // This value alone makes the sword bound; plain swords serve as listed items elsewhere in these
  // tests.
  bound->SetAddValue(1, 256);
  Give(seller, std::move(bound));
  Give(seller, Item(kForbidIdx, 902));
  ClientAddPaimai(*seller, ListBody("0_901", 1));
  // Lets the spacing run out, so that the second refusal comes from the item itself.
  clock.Advance(kPaimaiListSpacingMs);
  ClientAddPaimai(*seller, ListBody("0_902", 1));
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(GotLine(seller, "此物品禁止拍卖!"));
  EXPECT_NE(seller->Bagt().GetItems("0_901"), nullptr);
}

TEST_F(AuctionTest, BidsAndBuyOutsAnswerTheirCodes) {
  Listed(seller->m_sUserID, 1001);
  TPaimai& showing = Listed("other", 1002);
  showing.nAddTime = static_cast<std::int32_t>(GetUnixTime()) - 10;
  TPaimai& open = Listed("other", 1003);
  TPaimai& sold = Listed("other", 1004);
  // A sold listing is still in the list but answers -2, the same code as a key that does not
  // exist.
  sold.btFlag = 1;
  TPaimai& protectedOne = Listed("other", 1005);
  // The last bid is 10 seconds old, within the 30 seconds of protection. The buy-out of 1000 gets
  // -5, but 400 is above the current 300 and passes as a bid.
  protectedOne.nLastTime = static_cast<std::int32_t>(GetUnixTime()) - 10;
  protectedOne.nCurrPrice = 300;
  TPaimai& closing = Listed("other", 1006);
  // An extended listing with 60 seconds left, inside the 120 set as nPaiMaiExtendTime: a buy-out
  // at 1000 is refused with -6.
  closing.nExtendTimeCnt = 1;
  closing.nExtendTime = static_cast<std::int32_t>(GetUnixTime()) + 60;
  (void)open;
  auto offer = [&](const char* key, int price) {
    ClientJoinPaimai(*bidder, std::string("{\"SMakeIndex\":\"") + key + "\",\"price\":" + std::to_string(price) + "}");
  };
  offer("0_9999", 500);  // -2
  offer("0_1004", 500);  // -2: sold
  offer("0_1002", 500);  // -4: still shown
  // Equal to the current price of 100; a bid has to be higher.
  offer("0_1003", 100);  // -1: not above the price
  offer("0_1005", 1000); // -5: a bid 10 s ago
  offer("0_1006", 1000); // -6: closing phase
  EXPECT_EQ(JoinCodes(bidder), (std::vector<std::int64_t>{-2, -2, -4, -1, -5, -6}));
  ClientJoinPaimai(*seller, R"({"SMakeIndex":"0_1001","price":500})");
  EXPECT_EQ(JoinCodes(seller), (std::vector<std::int64_t>{-3}));
  EXPECT_TRUE(posted.empty());
  // None of the refused offers cost anything: the money is taken only once the checks have passed.
  EXPECT_EQ(Coins(bidder), 100'000);
  // A bid 10 s after another one is taken.
  offer("0_1005", 400);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].m->nPrice, 400);
  EXPECT_EQ(posted[0].m->nPaid, 400);
  EXPECT_EQ(Coins(bidder), 100'000 - 400);
}

// A guild as the player sees it: its id.
class AuctionGuildDouble final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  std::string GuildID() const override { return "{G}"; }
};

TEST_F(AuctionTest, GuildMembersBuyOutAtTheGuildRate) {
  TPaimai& l = Listed("other", 1101);
  l.sGuildID = "{G}";
  // The member's buy-out is 80 % of the last price: 1000 * 80 / 100 = 800.
  l.MeGuildRate = 80;
  // Outside the guild, 800 is a bid below the buy-out of 1000.
  ClientJoinPaimai(*bidder, R"({"SMakeIndex":"0_1101","price":800})");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].m->nPaid, 800);
  posted.clear();
  // A member buys out at 80 %: 800 is the buy-out, and 800 is charged.
  AuctionGuildDouble guild;
  bidder->m_MyGuild = &guild;
  // With the price at 900, an offer of 800 would get -1 as a bid, so a posted job proves that it
  // was taken as a buy-out.
  l.nCurrPrice = 900;  // so 800 could not be a bid
  ClientJoinPaimai(*bidder, R"({"SMakeIndex":"0_1101","price":800})");
  // The guild lives on this test's stack, so the player must not keep the pointer.
  bidder->m_MyGuild = nullptr;
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].m->nPaid, 800);
  EXPECT_EQ(posted[0].m->nPrice, 800);
  EXPECT_EQ(posted[0].m->asker.sGuildID, "{G}");
  // Both offers were charged, 800 each. The first is not refunded because its job never ran.
  EXPECT_EQ(Coins(bidder), 100'000 - 1600);
}

TEST_F(AuctionTest, ARefusedBidIsRefundedAndTheListsCountsArrive) {
  Listed("other", 1201);
  ClientJoinPaimai(*bidder, R"({"SMakeIndex":"0_1201","price":1000})");  // a buy-out
  ASSERT_EQ(posted.size(), 1u);
  // The handler charges before the list has answered; a refusal therefore has to be settled later,
  // by whoever runs the job.
  EXPECT_EQ(Coins(bidder), 100'000 - 1000);
  list.joinCode = kPaimaiNoListing;  // someone came first
  RunPosted();
  // The list has what was paid, and refunds it in its own step (keyed by
  // the bidder's move); the job refunds nothing beside it.
  EXPECT_EQ(list.paidSeen, (std::vector<std::string>{"1000#5"}));
  EXPECT_TRUE(refunds.empty());
  posted.clear();
  list.joinCode = kPaimaiBoughtOut;
  // The double still holds the listing, so the handler accepts the same buy-out again and this
  // time the list answers that it was bought out.
  ClientJoinPaimai(*bidder, R"({"SMakeIndex":"0_1201","price":1000})");
  RunPosted();
  EXPECT_TRUE(refunds.empty());
  // Own lists: the count comes from the list.
  posted.clear();
  ClientQuerySelfPaimai(*seller, 1);
  RunPosted();
  // The 2 is the count the double reported, and "=" shows that it replaces the player's count
  // instead of adding to it.
  EXPECT_EQ(counts.back(), seller->m_sUserID + " = 2");
  EXPECT_EQ(sent.back(), seller->m_sUserID + " " + std::to_string(SM_QUERYSELFPAIMAI) + " 1");
}

TEST_F(AuctionTest, ATakeBackGoesThroughTheMainLoop) {
  TPaimai& l = Listed(seller->m_sUserID, 1301);
  // The listing already has a bidder. That neither stops the seller from taking it back nor gives
  // the bidder the right to.
  l.sCurrUser = bidder->m_sUserID;
  refuse = {"@CanGetBackPaimaiItem"};
  ClientBackPaimaiItem(*seller, R"({"SMakeIndex":"0_1301"})");
  EXPECT_TRUE(posted.empty());
  refuse.clear();
  ClientBackPaimaiItem(*bidder, R"({"SMakeIndex":"0_1301"})");  // not the seller
  EXPECT_TRUE(posted.empty());
  ClientBackPaimaiItem(*seller, R"({"SMakeIndex":"0_1301"})");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].ident, static_cast<std::uint32_t>(TM_BACKPAIMAIITEM));
  RunPosted();
  EXPECT_EQ(list.calls.back(), "back " + seller->m_sUserID + " 0_1301");
  // The seller's count goes down only when the job runs and the list reports the item returned,
  // not when the request is posted.
  EXPECT_EQ(counts.back(), seller->m_sUserID + " + -1");  // (the list answers once the item's mail is written)
  // A sold listing is not taken back.
  l.btFlag = 1;
  posted.clear();
  ClientBackPaimaiItem(*seller, R"({"SMakeIndex":"0_1301"})");
  EXPECT_TRUE(posted.empty());
}

TEST_F(AuctionTest, WithoutAnAuctionListNothingIsTaken) {
  test::CaptureLog log;
  // The double does hold this listing, so the refusals below come from no list being installed and
  // not from a missing key.
  Listed("other", 1401);
  SetPaimaiList(nullptr);
  Give(seller, Item(kHerbStackIdx, 1402, 5));
  ClientAddPaimai(*seller, ListBody("0_1402", 5));
  ClientJoinPaimai(*bidder, R"({"SMakeIndex":"0_1401","price":1000})");
  ClientQueryPaimai(*bidder, R"({"page":0})");
  ClientBackPaimaiItem(*seller, R"({"SMakeIndex":"0_1401"})");
  ClientQuerySelfPaimai(*seller, 1);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(searches.empty());
  EXPECT_NE(seller->Bagt().GetItems("0_1402"), nullptr);
  EXPECT_EQ(Coins(bidder), 100'000);
  // Without a list the request ends before the spacing starts, so the seller need not wait once
  // there is one.
  EXPECT_EQ(seller->m_dwAddPaimaiTick, 0u);
  // Jobs that arrive when the list is gone give back what was taken.
  TPaimaiMainMsg bid;
  bid.asker.sUserID = "u9";
  bid.nPaid = 700;
  bid.btCurrency = kAucCoinIdx;
  // The bid was already charged when it was posted. With no list to refund it, the job itself
  // gives the 700 back through the refund hook.
  RunAuctionJob(nullptr, hooks, TM_JOINPAIMAI, 0, bid);
  TPaimaiMainMsg add;
  add.asker.sUserID = "u9";
  add.listing = std::make_unique<TPaimai>();
  add.listing->UserID = "u9";
  add.listing->SellItemObj = Item(kSwordIdx, 1403);
  // The item had left the bag and the count had gone up when the job was posted, so both are
  // undone: the item is returned and the count gets -1.
  RunAuctionJob(nullptr, hooks, TM_ADDPAIMAIITEM, 0, add);
  EXPECT_EQ(refunds, (std::vector<std::string>{"u9 5 700"}));
  EXPECT_EQ(returned, (std::vector<std::string>{"u9 0_1403"}));
  // One entry only: the bid never raised a count, so its job lowers none.
  EXPECT_EQ(counts, (std::vector<std::string>{"u9 + -1"}));
}

TEST_F(AuctionTest, SearchesGoToTheDatabaseAndTheRowsAreRegistered) {
  Send(bidder, CM_QUERYPAIMAI, R"({"page":1,"src":0})");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0]->sUserID, bidder->m_sUserID);
  // The search text is passed on exactly as the client sent it.
  EXPECT_EQ(searches[0]->sBody, R"({"page":1,"src":0})");
  EXPECT_TRUE(bidder->m_boOpenPaimai);
  Send(bidder, CM_CLOSEPAIMAI);
  EXPECT_FALSE(bidder->m_boOpenPaimai);
  Send(bidder, CM_PAIMAIREDPOINT);
  // The list hears of this at once, without RunPosted, unlike the two requests that follow.
  EXPECT_EQ(list.calls.back(), "red " + bidder->m_sUserID + " off");
  // No listing has this key, yet the request is posted: whether it exists is left to the list.
  Send(bidder, CM_GETPAIMAIITEM_NEW, R"({"SMakeIndex":"0_5"})");
  Send(bidder, CM_READDPAIMAI, R"({"SMakeIndex":"0_5","price":3})");
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].ident, static_cast<std::uint32_t>(TM_GETPAIMAIITEM));
  EXPECT_EQ(posted[0].m->sKey, "0_5");
  EXPECT_EQ(posted[1].ident, static_cast<std::uint32_t>(TM_READDPAIMAI));
  // On the cross server there is no search.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Send(bidder, CM_QUERYPAIMAI, R"({"page":1})");
  // Still the one search from the start of the test; the second request was dropped.
  EXPECT_EQ(searches.size(), 1u);
}

}  // namespace
}  // namespace quarn::test
