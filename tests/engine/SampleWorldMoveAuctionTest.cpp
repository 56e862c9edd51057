// Auction moves of the running server, with a database-server double that
// sends nothing for a save (as the database server does) and, in a second
// pass, one that acknowledges each. A listing and a buy-out are moves of
// the record that pays (the potion, the money): the list takes them at
// once, and the listing's row (or its removal), the mails and the item it
// pays out go in one transaction of the game database with the payer's
// ledger row; the answer comes with that commit. The server is killed right
// after the answer, with the paying record stored or lost; the characters
// log in again, in both orders, and once more; the potion and the money are
// found once over the records, the listings and the mails.
#include "engine/SampleWorldKillKit.h"
#include "social/market/PaimaiList.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr int kAuctionCurrency = 7;  // the sample's auction currency (held at MoneyArr[6])
constexpr std::uint64_t kBuyerMoney = 1000, kBuyOut = 50;
constexpr std::int64_t kSellerPotion = 3007701;  // the make index of the potion a buy-out's seller lists

// Whose saves the database server loses from the move on.
enum class Lost { Nobody, Seller, Buyer };

struct AuctionCase {
  bool ack;  // the double acknowledges saves
  Lost lost;
};

std::string CaseName(const ::testing::TestParamInfo<AuctionCase>& i) {
  const char* lost = i.param.lost == Lost::Nobody ? "NothingLost" : i.param.lost == Lost::Seller ? "SellerLost"
                                                                                                  : "BuyerLost";
  return std::string(i.param.ack ? "Acknowledged" : "Unacknowledged") + lost;
}

class SampleWorldMoveAuction : public SampleWorldKill {
 protected:
  static std::uint64_t Money(const THumData& r) { return r.MoneyArr[kAuctionCurrency - 1]; }
  static std::string KeyOf(std::int64_t make) {
    TUserItem made;
    made.ResetMakeIndex(make, 1);
    return made.MakeIndexEx();
  }
  int Listings(const std::string& key) {
    return std::stoi(Db("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '" + key + "'"));
  }
  // What mails not taken yet carry for a user of an index: the pieces of
  // the potion (one per stack of one), the amount of a currency.
  int Mailed(const std::string& user, int index) {
    int n = 0;
    for (const std::string& item :
         Rows("SELECT Item FROM Tbl_Mail WHERE RecvFlag = 0 AND Deleted = 0 AND UserID = '" + user + "'")) {
      const nlohmann::json list = nlohmann::json::parse(item, nullptr, false);
      if (!list.is_array()) continue;
      for (const nlohmann::json& e : list)
        if (e.is_object() && e.value("Index", 0) == index) n += e.value("Count", 0);
    }
    return n;
  }
  void SendOn(std::int32_t socket, std::int32_t ident, std::int32_t recog, const std::string& body) {
    sock = socket;
    SendClient(ident, recog, 0, 0, body);
  }
  void List(std::int32_t socket, const std::string& key) {
    SendOn(socket, CM_ADDPAIMAIITEM, 0,
           nlohmann::json{{"SMakeIndex", key}, {"price", 10}, {"lastprice", kBuyOut}, {"type", kAuctionCurrency},
                          {"count", 1}}
               .dump());
  }
  void BuyOut(std::int32_t socket, const std::string& key) {
    SendOn(socket, CM_JOINPAIMAI, 0, nlohmann::json{{"SMakeIndex", key}, {"price", kBuyOut}}.dump());
  }
  // The answer of an offer with that code on the connection.
  bool Joined(std::int32_t socket, std::int64_t code, std::size_t from = 0) {
    return Await([&](const std::vector<WorldMsg>& v) {
      for (std::size_t i = from; i < v.size(); ++i)
        if (v[i].To(socket) && v[i].head.Ident == SM_JOINPAIMAI && v[i].head.Recog == code) return true;
      return false;
    });
  }
  bool Left(std::int32_t socket, const std::string& u) {
    const int saves = world.db.QuitSaveCount(u);
    gate.SendFrame(GM_CLOSE, socket);
    return WaitUntil([&] { return world.db.QuitSaveCount(u) > saves; });
  }
  static std::function<void(THumData&)> Buyer() {
    return [](THumData& r) { r.MoneyArr[kAuctionCurrency - 1] = kBuyerMoney; };
  }
  // Logs the seller (u1) and the buyer (u2) in, in that order or the other,
  // and out again; their records are then as their quits stored them.
  ::testing::AssertionResult BothLogInAndLeave(bool sellerFirst, int base) {
    for (int i = 0; i < 2; ++i) {
      const bool seller = (i == 0) == sellerFirst;
      const std::string u = seller ? "u1" : "u2";
      if (!Login(u, seller ? "acc" : "acc2", seller ? "Hero" : "Mate", base + i * 40, 20 + i, 20 + i,
                 seller ? PotionsInTheBag(kSellerPotion, 1) : Buyer()))
        return ::testing::AssertionFailure() << u << " did not log in\n" << world.Logs();
      if (!Left(sock, u)) return ::testing::AssertionFailure() << u << " did not leave\n" << world.Logs();
    }
    return ::testing::AssertionSuccess();
  }
  // The potion and the money, each once over the records, the listing and
  // the mails not taken; the listing is gone.
  void ExpectOnceAfterABuyOut(const std::string& key) {
    const THumData seller = Record("u1"), buyer = Record("u2");
    EXPECT_EQ(Potions(seller) + Potions(buyer) + Listings(key) + Mailed("u1", kPotionIndex) +
                  Mailed("u2", kPotionIndex),
              1);
    EXPECT_EQ(Potions(buyer) + Mailed("u2", kPotionIndex), 1) << "the buyer has not got the potion once";
    EXPECT_EQ(Listings(key), 0);
    EXPECT_EQ(Money(seller) + Money(buyer) + static_cast<std::uint64_t>(Mailed("u1", kAuctionCurrency)) +
                  static_cast<std::uint64_t>(Mailed("u2", kAuctionCurrency)),
              kBuyerMoney);
    EXPECT_EQ(Money(buyer), kBuyerMoney - kBuyOut);
    EXPECT_EQ(Mailed("u1", kAuctionCurrency), static_cast<int>(kBuyOut));
  }
};

// Acceptance, with a double that sends nothing for a save: the listing is
// answered and shows in the list at once, the buy-out completes (its
// answer, the proceeds' mail, the potion taken into the buyer's bag), and
// each amount is once where it belongs.
TEST_F(SampleWorldMoveAuction, AListingShowsAtOnceAndABuyOutCompletesWithoutAnAnswerToASave) {
  const std::string key = KeyOf(3007501);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(3007501, 1))) << world.Logs();
  const std::int32_t s1 = sock;
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 40, 21, 21, Buyer())) << world.Logs();
  const std::int32_t s2 = sock;
  List(s1, key);
  ASSERT_TRUE(GotOn(s1, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
  EXPECT_EQ(Listings(key), 1);
  SendOn(s1, CM_QUERYSELFPAIMAI, 1, "");
  ASSERT_TRUE(GotOn(s1, SM_QUERYSELFPAIMAI, key)) << Dump() << world.Logs();
  BuyOut(s2, key);
  ASSERT_TRUE(Joined(s2, kPaimaiBoughtOut)) << Dump() << world.Logs();
  EXPECT_EQ(Listings(key), 0);
  // The potion's mail is taken into the buyer's bag (its own move).
  ASSERT_TRUE(WaitUntil([&] {
    return Db("SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'u2' AND RecvFlag = 1") == "1";
  })) << world.Logs();
  EXPECT_EQ(Mailed("u1", kAuctionCurrency), static_cast<int>(kBuyOut));
  ASSERT_TRUE(Left(s1, "u1")) << world.Logs();
  ASSERT_TRUE(Left(s2, "u2")) << world.Logs();
  ExpectOnceAfterABuyOut(key);
  EXPECT_EQ(Potions(Record("u2")), 1);
}

class SampleWorldMoveAuctionKilled : public SampleWorldMoveAuction,
                                     public ::testing::WithParamInterface<AuctionCase> {};
using SampleWorldMoveAuctionListingKilled = SampleWorldMoveAuctionKilled;

// A listing killed right after its answer: the row is there, and the
// seller's record holds the potion no more once it is loaded again, whether
// its saves were stored or lost. Listing the same potion again finds none.
TEST_P(SampleWorldMoveAuctionListingKilled, AListingKilledAfterItsAnswerIsThereOnce) {
  const AuctionCase c = GetParam();
  const std::string key = KeyOf(3007601);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  world.db.SetAckSaves(c.ack);
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(3007601, 1))) << world.Logs();
  const std::int32_t s1 = sock;
  if (c.lost == Lost::Seller) world.db.LoseSavesOf("u1", true);
  List(s1, key);
  ASSERT_TRUE(GotOn(s1, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  EXPECT_EQ(Listings(key), 1);

  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    ASSERT_TRUE(Restart(server));
    ASSERT_TRUE(Login("u1", "acc", "Hero", 40 + again * 40, 20, 20, PotionsInTheBag(3007601, 1))) << world.Logs();
    const std::int32_t s = sock;
    // A repeat of the request: the potion is in the list, not in the bag.
    List(s, key);
    ASSERT_TRUE(Left(s, "u1")) << world.Logs();
    EXPECT_EQ(Potions(Record("u1")), 0) << "the seller's record still holds the listed potion";
    EXPECT_EQ(Listings(key), 1);
    EXPECT_EQ(Mailed("u1", kPotionIndex), 0);
    Kill(server);
  }
}

// A buy-out killed right after its answer, with the buyer's or the
// seller's saves lost from the listing on, or none: after the restart both
// log in (the buyer first, then, after another restart, the seller first);
// the potion and the money are once, and the same buy-out again moves
// nothing.
TEST_P(SampleWorldMoveAuctionKilled, ABuyOutKilledAfterItsAnswerIsThereOnceInEitherLoginOrder) {
  const AuctionCase c = GetParam();
  const std::string key = KeyOf(kSellerPotion);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  world.db.SetAckSaves(c.ack);
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(kSellerPotion, 1))) << world.Logs();
  const std::int32_t s1 = sock;
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 40, 21, 21, Buyer())) << world.Logs();
  const std::int32_t s2 = sock;
  if (c.lost == Lost::Seller) world.db.LoseSavesOf("u1", true);
  List(s1, key);
  ASSERT_TRUE(GotOn(s1, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
  if (c.lost == Lost::Buyer) world.db.LoseSavesOf("u2", true);
  BuyOut(s2, key);
  ASSERT_TRUE(Joined(s2, kPaimaiBoughtOut)) << Dump() << world.Logs();
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  world.db.LoseSavesOf("u2", false);
  EXPECT_EQ(Listings(key), 0);

  for (const bool sellerFirst : {false, true}) {
    SCOPED_TRACE(sellerFirst ? "the seller first" : "the buyer first");
    ASSERT_TRUE(Restart(server));
    ASSERT_TRUE(BothLogInAndLeave(sellerFirst, sellerFirst ? 200 : 100));
    ExpectOnceAfterABuyOut(key);
    Kill(server);
  }
  // The same buy-out again: no listing, nothing taken.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 300, 21, 21, Buyer())) << world.Logs();
  const std::int32_t s = sock;
  const std::size_t from = got.size();
  BuyOut(s, key);
  ASSERT_TRUE(Joined(s, kPaimaiNoListing, from)) << Dump() << world.Logs();
  ASSERT_TRUE(Left(s, "u2")) << world.Logs();
  ExpectOnceAfterABuyOut(key);
}

INSTANTIATE_TEST_SUITE_P(Saves, SampleWorldMoveAuctionListingKilled,
                         ::testing::Values(AuctionCase{false, Lost::Nobody}, AuctionCase{false, Lost::Seller},
                                           AuctionCase{true, Lost::Nobody}, AuctionCase{true, Lost::Seller}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Saves, SampleWorldMoveAuctionKilled,
                         ::testing::Values(AuctionCase{false, Lost::Nobody}, AuctionCase{false, Lost::Seller},
                                           AuctionCase{false, Lost::Buyer}, AuctionCase{true, Lost::Nobody},
                                           AuctionCase{true, Lost::Seller}, AuctionCase{true, Lost::Buyer}),
                         CaseName);

// The seller takes its listing back: the row goes with the item's mail in
// one transaction, and the mail is taken into the seller's bag as the
// seller's own move. Killed right after the answer with the seller's saves
// lost, the potion is once, in the bag or in the mail, and taking the mail
// brings it once.
TEST_F(SampleWorldMoveAuction, AWithdrawnItemReachesItsSellerOnce) {
  const std::string key = KeyOf(3007801);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(3007801, 1))) << world.Logs();
  const std::int32_t s1 = sock;
  List(s1, key);
  ASSERT_TRUE(GotOn(s1, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Potions(r) == 0; })) << world.Logs();
  world.db.LoseSavesOf("u1", true);
  SendOn(s1, CM_BACKPAIMAIITEM_NEW, 0, nlohmann::json{{"SMakeIndex", key}}.dump());
  ASSERT_TRUE(GotOn(s1, SM_BACKPAIMAIITEM_NEW, key)) << Dump() << world.Logs();
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  EXPECT_EQ(Listings(key), 0);

  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 20, 20, PotionsInTheBag(3007801, 1))) << world.Logs();
  const std::int32_t s = sock;
  const std::string id = Db("SELECT Id FROM Tbl_Mail WHERE UserID = 'u1' AND RecvFlag = 0");
  if (id != "<none>") {
    sock = s;
    SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
    ASSERT_TRUE(WaitUntil([&] { return Mailed("u1", kPotionIndex) == 0; })) << world.Logs();
  }
  ASSERT_TRUE(Left(s, "u1")) << world.Logs();
  EXPECT_EQ(Potions(Record("u1")), 1);
  EXPECT_EQ(Mailed("u1", kPotionIndex), 0);
}

}  // namespace
}  // namespace quarn::test
