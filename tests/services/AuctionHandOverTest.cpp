// Items the auction list gives (a withdrawal, a buy-out, a won lot): the
// listing's row leaves in the same step as the item's mail to its taker,
// one transaction of the game database (a stop between the two is not
// possible), and the taker's answer is part of that step, sent once it is
// committed. The same request again moves nothing; a paid buy-out that
// finds the listing gone has its payment back in its step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "services/AuctionListSupport.h"

namespace quarn::test {
namespace {

enum class Kind { Withdrawal, BuyOut, WonLot };

TEST(AuctionHandOver, TheItemLeavesTheListWithItsMailInOneStep) {
  struct Case {
    Kind kind;
    std::int32_t answer;  // the ident of the taker's answer
  };
  for (const Case c : {Case{Kind::Withdrawal, SM_BACKPAIMAIITEM_NEW}, Case{Kind::BuyOut, SM_JOINPAIMAI},
                       Case{Kind::WonLot, SM_GETPAIMAIITEM_New}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    AuctionRecorder rec;
    TPaimaiList list(rec.Hooks());
    const std::string user = "taker";
    auto listing = AuctionListing("k", c.kind == Kind::Withdrawal ? user : "seller", 100, 7, GetUnixTime() - 100);
    if (c.kind == Kind::WonLot) {
      listing->btFlag = 1;
      listing->sCurrUser = user;
    }
    ASSERT_TRUE(list.AdoptLoaded(std::move(listing)));
    const TPaimaiMoveKey paid{"m1.9", user, {}};
    for (int again = 0; again < 2; ++again) {
      if (c.kind == Kind::Withdrawal) list.BackPaimaiItem(AuctionAsker(user), "k");
      if (c.kind == Kind::BuyOut) list.JoinPaimaiPaid(AuctionAsker(user), "k", 7, 7, kAuctionTestGold, paid);
      if (c.kind == Kind::WonLot) list.GetPaimaiItem(AuctionAsker(user), "k");
    }
    EXPECT_FALSE(list.GetItem("k").has_value());
    ASSERT_EQ(rec.given, (std::vector<std::pair<std::string, std::string>>{{user, "k"}}));
    ASSERT_FALSE(rec.commits.empty());
    // The row's removal and the item's mail are one step, keyed by the
    // buyer's move when a record paid for it.
    EXPECT_NE(rec.commits[0].find("1 rows"), std::string::npos) << rec.commits[0];
    EXPECT_NE(rec.commits[0].find("1 items"), std::string::npos) << rec.commits[0];
    EXPECT_EQ(rec.commits[0].rfind(c.kind == Kind::BuyOut ? "m1.9/taker:" : "/:", 0), 0u) << rec.commits[0];
    int answers = 0;
    for (const std::string& s : rec.sent)
      if (s.rfind(user + " " + std::to_string(c.answer) + " ", 0) == 0) ++answers;
    if (c.kind == Kind::BuyOut) {
      // Bought out, then refused (the listing is gone): its payment back.
      EXPECT_EQ(answers, 2);
      ASSERT_EQ(rec.commits.size(), 2u);
      EXPECT_NE(rec.commits[1].find("1 mails"), std::string::npos) << rec.commits[1];
      ASSERT_EQ(rec.Mails().size(), 2u);  // the proceeds, the refund
      EXPECT_EQ(rec.Mails()[1].sUserID, user);
      EXPECT_EQ(rec.Mails()[1].nAmount, 7);
    } else {
      EXPECT_EQ(answers, 1);
      EXPECT_EQ(rec.commits.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace quarn::test
