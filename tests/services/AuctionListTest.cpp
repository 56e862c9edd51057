// The auction list on an injected clock with recorded hooks: the answers
// of bids and buy-outs, the late-bid extension, the fee and the shares,
// the end of each kind of listing, re-listing, pages, collection,
// withdrawal and the log-on's recount.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "foundation/wire/idents/ServerIdents.h"
#include "services/AuctionListSupport.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn::test {
namespace {

class AuctionListTest : public ::testing::Test {
 protected:
  std::int64_t Now() const { return kAuctionTestUnix; }
  void Add(std::unique_ptr<TPaimai> p) { ASSERT_TRUE(list.AdoptLoaded(std::move(p))); }
  // The pass, a second (of the tick) after the last one; the wall clock
  // stays where the test set it.
  void Pass() {
    const std::int64_t unixMs = GetUnixTimeMs();
    clock.Advance(kPaimaiPassMs);
    clock.SetUnixMs(unixMs);
    list.Run();
  }
  void SetNow(std::int64_t unix) { clock.SetUnixMs(unix * 1000); }

  FakeClock clock{1'000'000, kAuctionTestUnix * 1000};
  CaptureLog log;
  AuctionRecorder rec;
  TPaimaiList list{rec.Hooks()};
};

TEST(AuctionMoney, TheFeeIsReckonedInSixtyFourBits) {
  struct Case {
    std::int64_t price;
    std::int32_t rate;
    std::int64_t fee, proceeds;
  } cases[] = {
      {50, 1, 1, 49},                         // a fee that would be 0 is 1
      {50, 0, 0, 50},                         // no fee
      {30'000'000, 80, 24'000'000, 6'000'000},  // past 2^31 on the way
      {1, 50, 1, 0},                          // all of it
      {2'000'000'000, 100, 2'000'000'000, 0},
      {50, -5, 0, 50},                        // a rate below 0 adds nothing
      {50, 150, 50, 0},                       // nor does one above 100 take more than all
  };
  for (const Case& c : cases) {
    const TPaimaiFee f = PaimaiFee(c.price, c.rate);
    EXPECT_EQ(f.fee, c.fee) << c.price << "@" << c.rate;
    EXPECT_EQ(f.proceeds, c.proceeds) << c.price << "@" << c.rate;
  }
}

TEST(AuctionMoney, SharesPayOutExactlyTheProceeds) {
  struct Case {
    std::int64_t proceeds;
    std::size_t count;
    std::vector<std::int64_t> shares;
  } cases[] = {
      {7, 2, {4, 3}},
      {5, 2, {3, 2}},
      {10, 3, {4, 3, 3}},
      {2, 3, {1, 1, 0}},
      {0, 2, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(PaimaiShares(c.proceeds, c.count), c.shares) << c.proceeds << "/" << c.count;
}

// Every refusal answers its code, and nothing is settled: no mail, no
// stored change, the listing as it was.
TEST_F(AuctionListTest, RefusedBidsAnswerTheirCodeAndChangeNothing) {
  Add(AuctionListing("k-own", "seller", 100, 1000, Now()));
  auto preview = AuctionListing("k-preview", "seller", 100, 1000, Now());
  preview->nReadTime = 60;
  Add(std::move(preview));
  auto sold = AuctionListing("k-sold", "seller", 100, 1000, Now());
  sold->btFlag = 1;
  sold->sCurrUser = "winner";
  Add(std::move(sold));
  auto gone = AuctionListing("k-gone", "seller", 100, 1000, Now());
  gone->SellItemObj->SetwIndex(999);  // no definition any more
  Add(std::move(gone));
  auto bid = AuctionListing("k-bid", "seller", 100, 1000, Now());
  bid->sCurrUser = "early";
  bid->nCurrPrice = 200;
  bid->nLastTime = static_cast<std::int32_t>(Now() - 30);  // protected for 30 more seconds
  Add(std::move(bid));
  auto closing = AuctionListing("k-closing", "seller", 100, 1000, Now(), 60);
  closing->nExtendTimeCnt = 1;
  closing->nLastTime = static_cast<std::int32_t>(Now() - 100);
  Add(std::move(closing));
  struct Case {
    const char* key;
    const char* bidder;
    std::int32_t price;
    std::int32_t code;
  } cases[] = {
      {"k-own", "b1", 100, kPaimaiBidTooLow},     // a first bid equal to the start price
      {"k-own", "b1", 0, kPaimaiBidTooLow},
      {"k-none", "b1", 500, kPaimaiNoListing},
      {"k-sold", "b1", 500, kPaimaiNoListing},
      {"k-gone", "b1", 500, kPaimaiNoListing},    // its definition is gone: refused, not silent
      {"k-own", "seller", 500, kPaimaiOwnListing},
      {"k-preview", "b1", 500, kPaimaiShowPeriod},
      {"k-bid", "b1", 200, kPaimaiBidTooLow},     // equal to the current price
      {"k-bid", "b1", 1000, kPaimaiProtected},
      {"k-closing", "b1", 1000, kPaimaiClosing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.JoinPaimai(AuctionAsker(c.bidder), c.key, c.price), c.code) << c.key << " " << c.price;
    EXPECT_EQ(rec.sent.back(), std::string(c.bidder) + " " + std::to_string(SM_JOINPAIMAI) + " " + std::to_string(c.code));
  }
  EXPECT_TRUE(rec.mails.empty());
  EXPECT_TRUE(rec.stored.empty());
  EXPECT_TRUE(rec.given.empty());
  EXPECT_EQ(list.GetItem("k-bid")->nCurrPrice, 200);
  EXPECT_EQ(list.Count(), 6u);
}

// A bid outbids the last one (mail 324 with that bid back, its red point
// lit); a bid in the final window, even after the end time within the
// grace, moves the end; an earlier bid leaves it.
TEST_F(AuctionListTest, BidsOutbidAndLateBidsExtendTheEnd) {
  Add(AuctionListing("k1", "seller", 100, 0, Now(), 3600));
  ASSERT_EQ(list.JoinPaimai(AuctionAsker("a"), "k1", 150), kPaimaiBidTaken);
  EXPECT_EQ(list.GetItem("k1")->nExtendTime, Now() + 3600);  // far from the end: unchanged
  EXPECT_EQ(list.GetItem("k1")->nExtendTimeCnt, 0);
  ASSERT_EQ(list.JoinPaimai(AuctionAsker("b"), "k1", 160), kPaimaiBidTaken);
  EXPECT_EQ(rec.MailLines(), (std::vector<std::string>{"324 a 1#150"}));
  EXPECT_EQ(rec.reds, (std::vector<std::string>{"a on"}));
  const TPaimaiView v = *list.GetItem("k1");
  EXPECT_EQ(v.sCurrUser, "b");
  EXPECT_EQ(v.joinList, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rec.itemLogs.back(), "b 2115 竞拍竞价|1|160");

  // Five seconds past its end, inside the ten seconds' grace: still running.
  Add(AuctionListing("k2", "seller", 100, 0, Now(), -5));
  Pass();
  EXPECT_EQ(list.GetItem("k2")->btFlag, 0);
  ASSERT_EQ(list.JoinPaimai(AuctionAsker("a"), "k2", 120), kPaimaiBidTaken);
  EXPECT_EQ(list.GetItem("k2")->nExtendTime, Now() + 120);
  EXPECT_EQ(list.GetItem("k2")->nExtendTimeCnt, 1);
  // A buy-out inside the extended window is refused.
  Add(AuctionListing("k3", "seller", 100, 500, Now(), 30));
  ASSERT_EQ(list.JoinPaimai(AuctionAsker("a"), "k3", 120), kPaimaiBidTaken);
  SetNow(Now() + 61);
  EXPECT_EQ(list.JoinPaimai(AuctionAsker("b"), "k3", 500), kPaimaiClosing);
}

// A guild member pays the guild's rate of the buy-out price: 800 of 1,000
// at 80 % buys out; anybody else bids with it.
TEST_F(AuctionListTest, TheGuildPaysItsRateOfTheBuyOut) {
  auto p = AuctionListing("k1", "seller", 100, 1000, Now());
  p->sGuildID = "{G}";
  p->MeGuildRate = 80;
  Add(std::move(p));
  EXPECT_EQ(PaimaiBuyOutPrice(*AuctionListing("x", "s", 1, 1000, Now()), "{G}"), 1000);  // no guild of its own
  EXPECT_EQ(list.JoinPaimai(AuctionAsker("other", "{H}"), "k1", 800), kPaimaiBidTaken);
  SetNow(Now() + 60);  // past the protection
  // Paid otherwise: refused, and what was paid goes back.
  EXPECT_EQ(list.JoinPaimaiPaid(AuctionAsker("member", "{G}"), "k1", 800, 900, kAuctionTestGold), kPaimaiNoListing);
  EXPECT_EQ(list.JoinPaimaiPaid(AuctionAsker("member", "{G}"), "k1", 800, 800, kAuctionTestGold), kPaimaiBoughtOut);
  EXPECT_EQ(rec.given, (std::vector<std::pair<std::string, std::string>>{{"member", "k1"}}));
  // The last bidder's bid back with the buy-out price; the seller's proceeds.
  EXPECT_EQ(rec.MailLines(), (std::vector<std::string>{"0 member 1#900", "324 other 1#800", "327 seller 1#800"}));
  EXPECT_EQ(rec.Mails()[0].sTitle, kPaimaiRefundTitle);
  EXPECT_EQ(std::get<std::int64_t>(rec.Mails()[1].args[1]), 800);
  EXPECT_EQ(rec.Mails()[2].args.size(), 1u);  // a buy-out's proceeds mail names the item only
  EXPECT_FALSE(list.GetItem("k1"));
  EXPECT_EQ(rec.stored.back(), (std::pair<std::int32_t, std::string>{2, "k1"}));
  EXPECT_EQ(rec.pushed.back(), (std::pair<std::int32_t, std::string>{2, "k1"}));
  EXPECT_EQ(rec.itemLogs.back(), "member 2114 一口价|1|800");
}

// The end of each kind of listing, ten seconds after its end time.
TEST_F(AuctionListTest, TheEndOfEachKindOfListing) {
  rec.rules.nPaimaiRate = 10;
  rec.guilds = {"{G}"};
  auto sold = AuctionListing("sold", "seller", 100, 0, Now(), 0);
  sold->sCurrUser = "winner";
  sold->nCurrPrice = 1000;
  Add(std::move(sold));
  Add(AuctionListing("unsold", "seller", 100, 0, Now(), 0));
  Add(AuctionListing("system", "system", 100, 0, Now(), 0));
  Add(AuctionListing("guild", "{G}", 100, 0, Now(), 0));
  auto shared = AuctionListing("shared", "{G}", 100, 0, Now(), 0);
  shared->sCurrUser = "winner";
  shared->nCurrPrice = 71;  // a fee of 7: 64 shared by three
  shared->enjoyList = {"e1", "e2", "e3"};
  Add(std::move(shared));
  auto four = AuctionListing("four", "system", 100, 0, Now(), 0, kPaimaiUnsharedCurrency);
  four->sCurrUser = "winner";
  four->nCurrPrice = 500;
  four->enjoyList = {"e1", "e2"};
  Add(std::move(four));

  SetNow(Now() + kPaimaiEndGraceSecs - 1);
  Pass();
  EXPECT_TRUE(rec.Mails().empty());
  SetNow(Now() + kPaimaiEndGraceSecs);
  Pass();
  // Walked from the newest down.
  EXPECT_EQ(rec.MailLines(), (std::vector<std::string>{
                                 "325 winner 4#0",  // currency 4 with beneficiaries: nobody paid at the end
                                 "325 winner 1#0", "330 e1 1#22", "330 e2 1#21", "330 e3 1#21",
                                 "328 seller 1#0",
                                 "325 winner 1#0", "327 seller 1#900",
                             }));
  EXPECT_EQ(std::get<std::string>(rec.Mails().back().args[1]), "900");  // the proceeds as text
  ASSERT_EQ(rec.dataLines.size(), 1u);
  EXPECT_NE(rec.dataLines[0].find("450"), std::string::npos);  // 500 less the fee
  EXPECT_EQ(list.GetItem("sold")->btFlag, 1);
  EXPECT_EQ(list.GetItem("unsold")->btFlag, 2);
  EXPECT_EQ(list.GetItem("four")->btFlag, 1);
  EXPECT_FALSE(list.GetItem("system"));
  EXPECT_FALSE(list.GetItem("guild"));
  // A later pass leaves ended listings alone.
  Pass();
  EXPECT_EQ(rec.Mails().size(), 8u);
}

// A sold listing of currency 4 with beneficiaries pays them at a buy-out.
TEST_F(AuctionListTest, ABuyOutOfCurrencyFourPaysTheBeneficiaries) {
  auto p = AuctionListing("k", "system", 100, 7, Now(), 3600, kPaimaiUnsharedCurrency);
  p->enjoyList = {"e1", "e2"};
  Add(std::move(p));
  ASSERT_EQ(list.JoinPaimai(AuctionAsker("buyer"), "k", 7), kPaimaiBoughtOut);
  EXPECT_EQ(rec.MailLines(), (std::vector<std::string>{"330 e1 4#4", "330 e2 4#3"}));
}

// Only the winner collects a sold listing, once.
TEST_F(AuctionListTest, TheWinnerCollectsOnce) {
  auto p = AuctionListing("k", "seller", 100, 0, Now());
  p->btFlag = 1;
  p->sCurrUser = "winner";
  p->joinList = {"loser", "winner"};
  Add(std::move(p));
  list.GetPaimaiItem(AuctionAsker("loser"), "k");
  EXPECT_TRUE(rec.given.empty());
  list.GetPaimaiItem(AuctionAsker("winner"), "k");
  list.GetPaimaiItem(AuctionAsker("winner"), "k");
  EXPECT_EQ(rec.given, (std::vector<std::pair<std::string, std::string>>{{"winner", "k"}}));
  EXPECT_EQ(rec.sent.back(), "winner " + std::to_string(SM_GETPAIMAIITEM_New) + " 0");
  EXPECT_EQ(rec.bodies.back(), R"({"SMakeIndex":"k"})");
  EXPECT_EQ(rec.reds, (std::vector<std::string>{"loser off", "winner off"}));
  EXPECT_EQ(rec.itemLogs.back(), "winner 2114 竞拍|1|100");
}

// The seller re-lists an unsold listing without bidder: prices, currency
// and times anew, the preview again; every other request is ignored.
TEST_F(AuctionListTest, ReListingAnUnsoldListing) {
  auto p = AuctionListing("k", "seller", 100, 0, Now() - 7200, -3600);
  p->btFlag = 2;
  p->nReadTime = 30;
  Add(std::move(p));
  auto bidded = AuctionListing("kb", "seller", 100, 0, Now());
  bidded->sCurrUser = "b";
  Add(std::move(bidded));
  const char* refused[] = {
      R"({"SMakeIndex":"k","price":0,"type":1,"lastprice":0})",
      R"({"SMakeIndex":"k","price":5,"type":1,"lastprice":-1})",
      R"({"SMakeIndex":"k","price":5,"type":50,"lastprice":0})",  // no currency
      R"({"SMakeIndex":"kb","price":5,"type":1,"lastprice":0})",  // has a bidder
      R"({"SMakeIndex":"none","price":5,"type":1,"lastprice":0})",
      "not json",
  };
  for (const char* body : refused) list.ReAddpaimai(AuctionAsker("seller"), body);
  list.ReAddpaimai(AuctionAsker("other"), R"({"SMakeIndex":"k","price":5,"type":1,"lastprice":0})");
  EXPECT_TRUE(rec.sent.empty());
  EXPECT_TRUE(rec.stored.empty());
  list.ReAddpaimai(AuctionAsker("seller"), R"({"SMakeIndex":"k","price":"300","type":1,"lastprice":900})");
  const TPaimaiView v = *list.GetItem("k");
  EXPECT_EQ(v.btFlag, 0);
  EXPECT_EQ(v.nCurrPrice, 300);
  EXPECT_EQ(v.nLastPrice, 900);
  EXPECT_EQ(v.nAddTime, Now());
  EXPECT_EQ(v.nReadTime, 30);
  EXPECT_EQ(v.nExtendTime, Now() + 60 * 60);
  EXPECT_EQ(rec.sent.back(), "seller " + std::to_string(SM_ADDPAIMAIITEM) + " 0");
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(rec.bodies.back());
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"useritem", "userid", "index", "page", "type", "price", "lastprice",
                                            "time", "lasttime", "flag", "guildid", "meguildrate", "endtime",
                                            "curruserid"}));
  EXPECT_EQ(rec.stored.back(), (std::pair<std::int32_t, std::string>{3, "k"}));
  EXPECT_EQ(rec.itemLogs.back(), "seller 2111 重新上架|1|300|900");
  EXPECT_EQ(list.JoinPaimai(AuctionAsker("b"), "k", 400), kPaimaiShowPeriod);
}

// A page holds at most 100 listings, the newest first; each page type
// chooses its own. Whatever the page, the asker's own listings not yet
// sold are counted, all of them (the count bounds new listings: a page of
// bids must not reset it).
TEST_F(AuctionListTest, PagesHoldAHundredNewestFirst) {
  for (int i = 0; i < 150; ++i) {
    auto p = AuctionListing("k" + std::to_string(i), i % 10 == 0 ? "me" : "s", 100, 0, Now());
    if (i % 7 == 0) p->joinList = {"me"};
    if (i == 7) {
      p->btFlag = 1;
      p->sCurrUser = "other";  // sold to another: not on my page 2
    }
    if (i == 14) {
      p->btFlag = 1;
      p->sCurrUser = "me";
    }
    if (i == 20) p->btFlag = 1;  // my own, sold: not on page 1
    Add(std::move(p));
  }
  std::int32_t own = -1;
  nlohmann::json all = nlohmann::json::parse(list.GetPageItem(0, AuctionAsker("me"), own));
  ASSERT_EQ(all.size(), kPaimaiPageMax);
  EXPECT_EQ(all[0]["useritem"]["MakeIndex"], "k149");
  EXPECT_EQ(all[99]["useritem"]["MakeIndex"], "k50");
  EXPECT_EQ(own, 14);  // k0, k10, ... k140 but k20 (sold), also those beyond the page
  std::vector<std::string> keys;
  for (auto it = all[0].begin(); it != all[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys.size(), 13u);
  nlohmann::json mine = nlohmann::json::parse(list.GetPageItem(1, AuctionAsker("me"), own));
  EXPECT_EQ(mine.size(), 14u);  // 15 listings of mine, k20 sold
  EXPECT_EQ(own, 14);
  nlohmann::json joined = nlohmann::json::parse(list.GetPageItem(2, AuctionAsker("me"), own));
  EXPECT_EQ(joined.size(), 21u);  // 22 with my bid, k7 sold to another
  EXPECT_EQ(own, 14);             // all my listings, not only the three on this page
}

// Half a second after the log-on: the red point for a player outbid
// meanwhile, and the count of the player's own unsold listings.
TEST_F(AuctionListTest, TheLogOnRecountsAndLightsTheRedPoint) {
  Add(AuctionListing("mine1", "me", 100, 0, Now()));
  auto sold = AuctionListing("mine2", "me", 100, 0, Now());
  sold->btFlag = 1;
  sold->sCurrUser = "x";
  Add(std::move(sold));
  auto unsold = AuctionListing("mine3", "me", 100, 0, Now());
  unsold->btFlag = 2;
  Add(std::move(unsold));
  list.PlayerOnLine(AuctionAsker("me"));
  EXPECT_EQ(rec.counts, (std::vector<std::string>{"me =2"}));
  EXPECT_EQ(rec.reds, (std::vector<std::string>{"me off logon"}));
  auto outbid = AuctionListing("k", "s", 100, 0, Now());
  outbid->joinList = {"me", "rival"};
  outbid->sCurrUser = "rival";
  Add(std::move(outbid));
  list.PlayerOnLine(AuctionAsker("me"));
  EXPECT_EQ(rec.reds.back(), "me on logon");
  list.CheckRedPoint(AuctionAsker("me"), false);
  EXPECT_EQ(rec.reds.back(), "me off");
}

// A listing under a key the list holds already goes back to its seller.
TEST_F(AuctionListTest, ADuplicateListingGoesBack) {
  list.AddItem(AuctionListing("k", "s1", 100, 0, Now()));
  list.AddItem(AuctionListing("k", "s2", 100, 0, Now()));
  EXPECT_EQ(list.GetItem("k")->UserID, "s1");
  EXPECT_EQ(rec.given, (std::vector<std::pair<std::string, std::string>>{{"s2", "k"}}));  // by mail
  EXPECT_EQ(rec.counts, (std::vector<std::string>{"s2 +-1"}));
  EXPECT_EQ(rec.stored, (std::vector<std::pair<std::int32_t, std::string>>{{1, "k"}}));
  EXPECT_TRUE(log.Contains("拍卖行道具sMakeIndex冲突3"));
}

// The seller takes a listing back: the highest bid goes back (mail 329),
// the item to the seller; a sold listing or another's stays.
TEST_F(AuctionListTest, TheSellerTakesAListingBack) {
  auto p = AuctionListing("k", "seller", 100, 0, Now());
  p->sCurrUser = "b";
  p->nCurrPrice = 250;
  p->joinList = {"b"};
  Add(std::move(p));
  auto sold = AuctionListing("ks", "seller", 100, 0, Now());
  sold->btFlag = 1;
  Add(std::move(sold));
  EXPECT_EQ(list.BackPaimaiItem(AuctionAsker("other"), "k"), TPaimaiBackResult::Refused);
  EXPECT_EQ(list.BackPaimaiItem(AuctionAsker("seller"), "ks"), TPaimaiBackResult::Refused);
  EXPECT_EQ(list.BackPaimaiItem(AuctionAsker("seller"), "k"), TPaimaiBackResult::Returned);
  EXPECT_EQ(list.BackPaimaiItem(AuctionAsker("seller"), "k"), TPaimaiBackResult::Refused);
  EXPECT_EQ(rec.MailLines(), (std::vector<std::string>{"329 b 1#250"}));
  EXPECT_EQ(rec.given, (std::vector<std::pair<std::string, std::string>>{{"seller", "k"}}));
}

// Every step that pays or hands out is one step of the game database: the
// listing's row (its update or its removal) with the mails and items it
// pays out, one transaction (rows first), so a stop can never leave a
// listing that pays or hands out a second time after the start, nor one
// gone without its payments.
TEST_F(AuctionListTest, TheListingsRowGoesInOneStepWithItsMailsAndItems) {
  rec.rules.nPaimaiRate = 10;
  struct Case {
    const char* what;
    std::function<void()> step;
    std::vector<std::string> order;
  };
  auto withBid = [](std::int64_t now, std::int64_t endIn) {
    auto p = AuctionListing("k", "seller", 100, 1000, now, endIn);
    p->sCurrUser = "b1";
    p->nCurrPrice = 200;
    p->joinList = {"b1"};
    p->nLastTime = static_cast<std::int32_t>(now - 3600);
    return p;
  };
  const Case cases[] = {
      {"an outbid bidder's refund",
       [&] {
         Add(withBid(Now(), 3600));
         ASSERT_EQ(list.JoinPaimai(AuctionAsker("b2"), "k", 300), kPaimaiBidTaken);
       },
       {"row 3", "mail 324 b1"}},
      {"a buy-out",
       [&] {
         Add(withBid(Now(), 3600));
         ASSERT_EQ(list.JoinPaimai(AuctionAsker("b2"), "k", 1000), kPaimaiBoughtOut);
       },
       {"row 2", "mail 324 b1", "mail 327 seller", "give b2"}},
      {"the end of a sold listing",
       [&] {
         Add(withBid(Now(), -kPaimaiEndGraceSecs));
         Pass();
       },
       {"row 3", "mail 325 b1", "mail 327 seller"}},
      {"the winner's collection",
       [&] {
         auto p = withBid(Now(), 0);
         p->btFlag = 1;
         Add(std::move(p));
         list.GetPaimaiItem(AuctionAsker("b1"), "k");
       },
       {"row 2", "give b1"}},
      {"the seller's withdrawal",
       [&] {
         Add(withBid(Now(), 3600));
         ASSERT_EQ(list.BackPaimaiItem(AuctionAsker("seller"), "k"), TPaimaiBackResult::Returned);
       },
       {"row 2", "mail 329 b1", "give seller"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.order.clear();
    rec.commits.clear();
    c.step();
    EXPECT_EQ(rec.order, c.order);
    EXPECT_EQ(rec.commits.size(), 1u);
    list.DelPaiMaiItem("k", "test");
  }
}

// The pass runs at most once a second, and on a cross server nothing is done.
TEST_F(AuctionListTest, ThePassKeepsItsSpacingAndACrossServerDoesNothing) {
  Add(AuctionListing("k", "seller", 100, 0, Now(), -100));
  clock.Advance(kPaimaiPassMs - 1);
  list.Run();
  EXPECT_EQ(list.GetItem("k")->btFlag, 0);
  rec.rules.boKuafu = true;
  Pass();
  EXPECT_EQ(list.GetItem("k")->btFlag, 0);
  EXPECT_EQ(list.JoinPaimai(AuctionAsker("b"), "k", 500), kPaimaiNoListing);
  list.AddItem(AuctionListing("k2", "s", 1, 0, Now()));
  EXPECT_FALSE(list.GetItem("k2"));
  EXPECT_EQ(rec.given.size(), 1u);
  rec.rules.boKuafu = false;
  Pass();
  EXPECT_EQ(list.GetItem("k")->btFlag, 2);
}

}  // namespace
}  // namespace quarn::test
