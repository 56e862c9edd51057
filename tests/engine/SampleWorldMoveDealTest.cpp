// Moves between two character records (a trade, a stall sale) killed with
// one record of the pair stored and the other lost on its way: the
// database server stores each on its own. The move's one ledger step holds
// both sides, and the lost record's next load takes its own, once, whether
// it logs in before or after the other: the gold and the item are each
// counted once after it, whichever side was lost, with a database server
// that acknowledges saves and with one that does not, and again after one
// more load (a repeat). A lost side logging in first no longer plays with
// what it gave away.
#include "engine/SampleWorldKillKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class SampleWorldMoveDeal : public SampleWorldKill {
 protected:
  bool GotCount(std::int32_t socket, std::int32_t ident, std::size_t n) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [&](const WorldMsg& m) {
               return m.socket == socket && m.head.Ident == ident;
             })) >= n;
    });
  }
  // u1 gives 300 gold for u2's potion.
  ::testing::AssertionResult Trade(std::int32_t giver, std::int32_t taker, const std::string& potionKey) {
    auto as = [&](std::int32_t s, std::int32_t ident, std::int32_t recog, const std::string& text) {
      sock = s;
      SendClient(ident, recog, 0, 0, text);
    };
    as(giver, CM_DEALSTART, 0, "u2");
    if (!GotOn(taker, SM_DEALSTART)) return ::testing::AssertionFailure() << "no invitation\n" << Dump();
    as(taker, CM_DEALTRY, 0, "u1");
    if (!GotOn(giver, SM_DEALMENU) || !GotOn(taker, SM_DEALMENU))
      return ::testing::AssertionFailure() << "no trade window\n" << Dump();
    as(giver, CM_DEALCHGGOLD, static_cast<std::int32_t>(kMovedGold), "");
    if (!GotOn(giver, SM_DEALCHGGOLD_OK)) return ::testing::AssertionFailure() << "no gold\n" << Dump();
    as(taker, CM_DEALADDITEM_NEW, 0, "{\"SMakeIndex\":\"" + potionKey + "\"}");
    if (!GotOn(taker, SM_DEALADDITEM_OK_NEW)) return ::testing::AssertionFailure() << "no item\n" << Dump();
    as(giver, CM_DEALLOCK, 1, "");
    as(taker, CM_DEALLOCK, 1, "");
    if (!GotCount(giver, SM_DEALLOCK, 2)) return ::testing::AssertionFailure() << "not locked\n" << Dump();
    as(giver, CM_DEALEND, 0, "");
    as(taker, CM_DEALEND, 0, "");
    if (!GotOn(giver, SM_DEALSUCCESS) || !GotOn(taker, SM_DEALSUCCESS))
      return ::testing::AssertionFailure() << "no exchange\n" << Dump();
    return ::testing::AssertionSuccess();
  }
  std::uint64_t GoldOf(const std::string& u) { return Gold(Record(u)); }
  int PotionsOf(const std::string& u) { return Potions(Record(u)); }
  void TradeWithOneRecordLost(const std::string& lost, bool acknowledged, bool lostFirst);
  int LedgerRows(const std::string& kind) {
    return std::stoi(Db("SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_KIND = '" + kind + "'"));
  }
  void StallSaleWithOneRecordLost(const std::string& lost);
  // The client leaves; true once its quit save is stored.
  bool Left(const std::string& u) {
    const int saves = world.db.QuitSaveCount(u);
    gate.SendFrame(GM_CLOSE, sock);
    return WaitUntil([&] { return world.db.QuitSaveCount(u) > saves; });
  }
};

// One trade: the records of `lost` are lost on their way, the other's are
// stored (acknowledged or not); then the loads, the lost side first or
// second.
void SampleWorldMoveDeal::TradeWithOneRecordLost(const std::string& lost, bool acknowledged, bool lostFirst) {
  constexpr std::int64_t kMake = 7401;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  const bool lostIsGiver = lost == "u1";
  const std::string stored = lostIsGiver ? "u2" : "u1";
  // (A record never stored comes back as it was first put.)
  auto login = [&](const std::string& u, int sockBase) {
    return u == "u1" ? Login("u1", "acc", "Hero", sockBase, 20, 20, [](THumData& r) { r.MoneyArr[0] = kStartGold; })
                     : Login("u2", "acc2", "Mate", sockBase, 21, 21, PotionsInTheBag(kMake, 1));
  };
  auto tookItsSide = [&](const std::string& u) {
    return AwaitSave(u, [&](const THumData& r) {
      return u == "u1" ? Gold(r) == kStartGold - kMovedGold && Potions(r) == 1 : Gold(r) == kMovedGold && Potions(r) == 0;
    });
  };
  world.db.SetAckSaves(acknowledged);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(login("u1", 1)) << world.Logs();
  const std::int32_t giver = sock;
  ASSERT_TRUE(login("u2", 40)) << world.Logs();
  const std::int32_t taker = sock;
  const int lostBefore = world.db.LostSaveCount();
  world.db.LoseSavesOf(lost, true);
  ASSERT_TRUE(Trade(giver, taker, made.MakeIndexEx()));
  // Both sides are in the ledger as the exchange is answered.
  ASSERT_TRUE(WaitUntil([&] { return LedgerRows("deal") == 2; })) << world.Logs();
  ASSERT_TRUE(tookItsSide(stored)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.LostSaveCount() > lostBefore; })) << world.Logs();
  Kill(server);
  world.db.LoseSavesOf(lost, false);

  ASSERT_TRUE(Restart(server));
  if (!lostFirst) ASSERT_TRUE(login(stored, 80)) << world.Logs();
  ASSERT_TRUE(login(lost, 120)) << world.Logs();
  ASSERT_TRUE(tookItsSide(lost)) << "the lost record never took its side\n" << world.Logs();
  if (lostFirst) ASSERT_TRUE(login(stored, 80)) << world.Logs();
  EXPECT_EQ(GoldOf("u1") + GoldOf("u2"), kStartGold);
  EXPECT_EQ(PotionsOf("u1") + PotionsOf("u2"), 1);
  Kill(server);

  // Both loaded once more: nothing moves again.
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(login("u1", 160)) << world.Logs();
  ASSERT_TRUE(Left("u1")) << world.Logs();
  ASSERT_TRUE(login("u2", 200)) << world.Logs();
  ASSERT_TRUE(Left("u2")) << world.Logs();
  EXPECT_EQ(GoldOf("u1"), kStartGold - kMovedGold);
  EXPECT_EQ(GoldOf("u2"), kMovedGold);
  EXPECT_EQ(PotionsOf("u1"), 1);
  EXPECT_EQ(PotionsOf("u2"), 0);
}

// One stall sale: u2 sells a potion for 1000 gold (5 % fee) to u1; the
// records of `lost` are lost on their way.
void SampleWorldMoveDeal::StallSaleWithOneRecordLost(const std::string& lost) {
  constexpr std::int64_t kMake = 7501;
  constexpr std::uint64_t kPrice = 1000, kCredit = 950, kBuyerGold = 1500;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  world.dir.Write("Envir/Mapinfo.txt", "[0 Town] ALLOWUSEMYSHOP\r\n");
  std::string ini = world.dir.Read("!Setup.txt");
  ini.insert(ini.find("[Setup]") + 7, "\r\nBaiTanRate=5\r\nBaiTanMoneyType=1");
  world.dir.Write("!Setup.txt", ini);
  const std::string stored = lost == "u1" ? "u2" : "u1";
  auto login = [&](const std::string& u, int sockBase) {
    return u == "u1" ? Login("u1", "acc", "Hero", sockBase, 22, 21, [](THumData& r) { r.MoneyArr[0] = kBuyerGold; })
                     : Login("u2", "acc2", "Mate", sockBase, 20, 21, PotionsInTheBag(kMake, 1));
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(login("u2", 1)) << world.Logs();
  const std::int32_t seller = sock;
  ASSERT_TRUE(login("u1", 40)) << world.Logs();
  const std::int32_t buyer = sock;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) { return m.socket == seller && IsDescAt(m, 22, 21); });
  })) << Dump();
  sock = seller;
  SendClient(CM_OPENSTALL, 0, 0, 0,
             "{\"name\":\"P\",\"items\":[{\"SMakeIndex\":\"" + made.MakeIndexEx() + "\",\"goldtype\":1,\"price\":1000}]}");
  ASSERT_TRUE(GotOn(buyer, SM_OPENSTALL, "\"open\":1")) << Dump() << world.Logs();
  const int lostBefore = world.db.LostSaveCount();
  world.db.LoseSavesOf(lost, true);
  sock = buyer;
  SendClient(CM_USERBUYSTALLITEM, 0, 0, 0,
             "{\"userid\":\"u2\",\"items\":{\"SMakeIndex\":\"" + made.MakeIndexEx() + "\"}}");
  ASSERT_TRUE(WaitUntil([&] { return LedgerRows("deal") == 2; })) << world.Logs();
  ASSERT_TRUE(AwaitSave(stored, [&](const THumData& r) {
    return stored == "u1" ? Gold(r) == kBuyerGold - kPrice : Gold(r) == kCredit;
  })) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.LostSaveCount() > lostBefore; })) << world.Logs();
  Kill(server);
  world.db.LoseSavesOf(lost, false);

  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(login(lost, 80)) << world.Logs();
  ASSERT_TRUE(AwaitSave(lost, [&](const THumData& r) {
    return lost == "u1" ? Gold(r) == kBuyerGold - kPrice && Potions(r) == 1 : Gold(r) == kCredit && Potions(r) == 0;
  })) << "the lost record never took its side\n" << world.Logs();
  Kill(server);
  ASSERT_TRUE(Restart(server));
  ASSERT_TRUE(login("u1", 120)) << world.Logs();
  ASSERT_TRUE(Left("u1")) << world.Logs();
  ASSERT_TRUE(login("u2", 160)) << world.Logs();
  ASSERT_TRUE(Left("u2")) << world.Logs();
  EXPECT_EQ(GoldOf("u1"), kBuyerGold - kPrice);
  EXPECT_EQ(GoldOf("u2"), kCredit);
  EXPECT_EQ(PotionsOf("u1"), 1);
  EXPECT_EQ(PotionsOf("u2"), 0);
}

TEST_F(SampleWorldMoveDeal, AStallSaleWhoseSellersRecordWasLostIsCompletedAtItsLoad) { StallSaleWithOneRecordLost("u2"); }

TEST_F(SampleWorldMoveDeal, AStallSaleWhoseBuyersRecordWasLostIsCompletedAtItsLoad) { StallSaleWithOneRecordLost("u1"); }

// The cases: which side is lost, whether the database server acknowledges
// saves, and which side logs in first.
struct TTradeCase {
  const char* name;
  const char* lost;
  bool acknowledged;
  bool lostFirst;
};

class SampleWorldMoveDealTrade : public SampleWorldMoveDeal, public ::testing::WithParamInterface<TTradeCase> {};

TEST_P(SampleWorldMoveDealTrade, ATradeWithOneRecordLostIsCompletedAtThatRecordsLoad) {
  TradeWithOneRecordLost(GetParam().lost, GetParam().acknowledged, GetParam().lostFirst);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleWorldMoveDealTrade,
                         ::testing::Values(TTradeCase{"TakerLostFirst", "u2", false, true},
                                           TTradeCase{"TakerLostSecond", "u2", false, false},
                                           TTradeCase{"GiverLostFirst", "u1", false, true},
                                           TTradeCase{"GiverLostSecondAcknowledged", "u1", true, false},
                                           TTradeCase{"TakerLostFirstAcknowledged", "u2", true, true}),
                         [](const ::testing::TestParamInfo<TTradeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quarn::test
