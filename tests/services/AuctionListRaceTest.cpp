// The auction list across threads: a withdrawal by the seller racing a
// buy-out of the same listing settles exactly one of them, and the item
// leaves the list once.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/Clock.h"
#include "services/AuctionListSupport.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

TEST(AuctionListRace, AWithdrawalRacingABuyOutHandsTheItemOverOnce) {
  CaptureLog log;
  for (int round = 0; round < 100; ++round) {
    AuctionRecorder rec;
    TPaimaiList list(rec.Hooks());
    auto p = AuctionListing("k", "seller", 100, 500, GetUnixTime() - 100);
    ASSERT_TRUE(list.AdoptLoaded(std::move(p)));
    TPaimaiBackResult back = TPaimaiBackResult::Refused;
    std::int32_t code = 0;
    std::thread seller([&] { back = list.BackPaimaiItem(AuctionAsker("seller"), "k"); });
    std::thread buyer([&] { code = list.JoinPaimaiPaid(AuctionAsker("buyer"), "k", 500, 500); });
    seller.join();
    buyer.join();
    const bool returned = back == TPaimaiBackResult::Returned, bought = code == kPaimaiBoughtOut;
    EXPECT_NE(returned, bought) << "round " << round;
    if (!bought) EXPECT_EQ(code, kPaimaiNoListing);
    ASSERT_EQ(rec.given.size(), 1u) << "round " << round;
    EXPECT_EQ(rec.given[0].first, returned ? "seller" : "buyer");
    // The seller's proceeds, or the buyer's payment back.
    ASSERT_EQ(rec.MailLines().size(), 1u) << "round " << round;
    EXPECT_EQ(rec.Mails()[0].sUserID, bought ? "seller" : "buyer");
    EXPECT_EQ(list.Count(), 0u);
  }
}

}  // namespace
}  // namespace quarn::test
