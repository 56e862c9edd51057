// Auction moves killed between their steps. A listing and a buy-out are
// moves of the record that pays (the potion, the money): the list takes
// them, and writes the listing's row with the mails and items it pays out
// in one transaction, only once that record is stored, keyed by the move;
// the record's next load settles a move the kill left open. A withdrawal
// removes the row and writes the item's mail in one transaction; the
// mail's take is the seller's record's own move. Each case stops the
// server with the paying record lost and with it stored unacknowledged,
// loads it again, and once more (a repeat): the potion and the money are
// there once.
#include "engine/SampleWorldKillKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

constexpr int kAuctionCurrency = 7;  // the sample's auction currency (held at MoneyArr[6])
constexpr std::uint64_t kBuyerMoney = 1000, kBuyOut = 50;

class SampleWorldMoveAuction : public SampleWorldKill {
 protected:
  static std::uint64_t Money(const THumData& r) { return r.MoneyArr[kAuctionCurrency - 1]; }
  std::string Listings(const std::string& key) {
    return Db("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '" + key + "'");
  }
  // Potions and currency waiting in mails of a user.
  int MailedPotions(const std::string& user) { return Mailed(user, kPotionIndex); }
  int MailedMoney(const std::string& user) { return Mailed(user, kAuctionCurrency); }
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
  bool List(const std::string& key) {
    SendClient(CM_ADDPAIMAIITEM, 0, 0, 0,
               nlohmann::json{{"SMakeIndex", key}, {"price", 10}, {"lastprice", kBuyOut}, {"type", kAuctionCurrency},
                              {"count", 1}}
                   .dump());
    return true;
  }
  bool Left(const std::string& u) {
    const int saves = world.db.QuitSaveCount(u);
    gate.SendFrame(GM_CLOSE, sock);
    return WaitUntil([&] { return world.db.QuitSaveCount(u) > saves; });
  }
  std::function<void(THumData&)> Buyer() {
    return [](THumData& r) { r.MoneyArr[kAuctionCurrency - 1] = kBuyerMoney; };
  }
};

TEST_F(SampleWorldMoveAuction, AListingIsWrittenOnceItsSellersRecordIsStored) {
  constexpr std::int64_t kMake = 7601;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  const std::string key = made.MakeIndexEx();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(kMake, 1))) << world.Logs();
  // The seller's record is lost on its way: no row.
  const int lost = world.db.LostSaveCount();
  world.db.LoseSavesOf("u1", true);
  List(key);
  ASSERT_TRUE(WaitUntil([&] { return world.db.LostSaveCount() > lost; })) << world.Logs();
  std::this_thread::sleep_for(500ms);  // the old order wrote the row at once
  EXPECT_EQ(Listings(key), "0") << "a listing was written for a record never stored";
  EXPECT_EQ(Last(SM_ADDPAIMAIITEM), nullptr) << "the listing was answered before its record was stored";
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  EXPECT_EQ(Potions(Record("u1")) + std::stoi(Listings(key)), 1);

  // Stored, not acknowledged: no row yet.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 20, 20, PotionsInTheBag(kMake, 1))) << world.Logs();
  world.db.SetAckSaves(false);
  List(key);
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Potions(r) == 0; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Listings(key), "0") << "the listing was written before the seller's record was acknowledged";
  Kill(server);
  world.db.SetAckSaves(true);

  // The next load lists it, once.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 80, 20, 20)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return Listings(key) == "1"; })) << world.Logs();
  ASSERT_TRUE(GotOn(sock, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
  Kill(server);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 120, 20, 20)) << world.Logs();
  ASSERT_TRUE(Left("u1")) << world.Logs();
  EXPECT_EQ(Listings(key), "1");
  EXPECT_EQ(Potions(Record("u1")), 0);
  EXPECT_EQ(MailedPotions("u1"), 0);
}

TEST_F(SampleWorldMoveAuction, ABuyOutIsSettledOnceItsBuyersRecordIsStored) {
  constexpr std::int64_t kMake = 7701;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  const std::string key = made.MakeIndexEx();
  const std::string buy = nlohmann::json{{"SMakeIndex", key}, {"price", kBuyOut}}.dump();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(kMake, 1))) << world.Logs();
  List(key);
  ASSERT_TRUE(WaitUntil([&] { return Listings(key) == "1"; })) << world.Logs();
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 40, 21, 21, Buyer())) << world.Logs();

  // The buyer's record is lost on its way: the listing stays, nothing paid out.
  const int lost = world.db.LostSaveCount();
  world.db.LoseSavesOf("u2", true);
  SendClient(CM_JOINPAIMAI, 0, 0, 0, buy);
  ASSERT_TRUE(WaitUntil([&] { return world.db.LostSaveCount() > lost; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Listings(key), "1") << "the listing was bought out by a record never stored";
  EXPECT_EQ(MailedMoney("u1"), 0);
  Kill(server);
  world.db.LoseSavesOf("u2", false);
  EXPECT_EQ(Money(Record("u2")), kBuyerMoney);

  // Stored, not acknowledged: still listed; the next load buys it out.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 80, 21, 21, Buyer())) << world.Logs();
  world.db.SetAckSaves(false);
  SendClient(CM_JOINPAIMAI, 0, 0, 0, buy);
  ASSERT_TRUE(AwaitSave("u2", [](const THumData& r) { return Money(r) == kBuyerMoney - kBuyOut; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Listings(key), "1") << "the listing was settled before the buyer's record was acknowledged";
  Kill(server);
  world.db.SetAckSaves(true);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 120, 21, 21)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return Listings(key) == "0"; })) << world.Logs();
  // The potion comes by mail and into the bag; the seller's proceeds by mail.
  ASSERT_TRUE(AwaitSave("u2", [](const THumData& r) { return Potions(r) == 1; })) << world.Logs();
  EXPECT_EQ(MailedMoney("u1"), static_cast<int>(kBuyOut));
  Kill(server);

  // Loaded once more: nothing moves again.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u2", "acc2", "Mate", 160, 21, 21)) << world.Logs();
  ASSERT_TRUE(Left("u2")) << world.Logs();
  EXPECT_EQ(Money(Record("u2")), kBuyerMoney - kBuyOut);
  EXPECT_EQ(Potions(Record("u2")) + MailedPotions("u2") + Potions(Record("u1")) + MailedPotions("u1"), 1);
  EXPECT_EQ(MailedMoney("u1"), static_cast<int>(kBuyOut));
  EXPECT_EQ(MailedMoney("u2"), 0);
  EXPECT_EQ(Listings(key), "0");
}

// The seller takes its listing back while its record's saves are lost: the
// row goes with the item's mail in one step, and the mail stays until the
// record that takes it is stored: after the kill the potion waits in the
// mail, and the seller takes it once.
TEST_F(SampleWorldMoveAuction, AWithdrawnItemReachesItsSellerOnce) {
  constexpr std::int64_t kMake = 7801;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  const std::string key = made.MakeIndexEx();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 1, 20, 20, PotionsInTheBag(kMake, 1))) << world.Logs();
  List(key);
  ASSERT_TRUE(WaitUntil([&] { return Listings(key) == "1"; })) << world.Logs();
  ASSERT_TRUE(AwaitSave("u1", [](const THumData& r) { return Potions(r) == 0; })) << world.Logs();
  const int lost = world.db.LostSaveCount();
  world.db.LoseSavesOf("u1", true);
  SendClient(CM_BACKPAIMAIITEM_NEW, 0, 0, 0, nlohmann::json{{"SMakeIndex", key}}.dump());
  ASSERT_TRUE(GotOn(sock, SM_BACKPAIMAIITEM_NEW, key)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.LostSaveCount() > lost; })) << world.Logs();
  std::this_thread::sleep_for(500ms);
  Kill(server);
  world.db.LoseSavesOf("u1", false);
  EXPECT_EQ(Listings(key), "0");
  EXPECT_EQ(Potions(Record("u1")) + MailedPotions("u1"), 1);

  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(Login("u1", "acc", "Hero", 40, 20, 20)) << world.Logs();
  const std::string id = Db("SELECT Id FROM Tbl_Mail WHERE UserID = 'u1' AND RecvFlag = 0");
  ASSERT_NE(id, "<none>");
  SendClient(CM_GETMAILITEM, 1, std::stoi(id), 0, "");
  ASSERT_TRUE(WaitUntil([&] { return MailedPotions("u1") == 0; })) << world.Logs();
  ASSERT_TRUE(Left("u1")) << world.Logs();
  EXPECT_EQ(Potions(Record("u1")), 1);
  EXPECT_EQ(MailedPotions("u1"), 0);
}

}  // namespace
}  // namespace quarn::test
