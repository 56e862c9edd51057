// The sale list's settlement with real players and currencies: each case
// of the seller's and the buyer's side, a player who is both, a second
// settlement that changes nothing, a deduction the player's money refuses
// (it stays unpaid); against the trading worker, the online steps recorded
// before the money moves (repeats, a second buyer and a withdrawal after
// the sale move nothing), a crash between the recorded lock and the
// settlement, and a restart between the sale and the log-on: each settles
// once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "player/PlayMoves.h"
#include "player/items/ItemHandKit.h"
#include "services/trading/TradingTestKit.h"
#include "services/trading/WendrixSellList.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldSubsystems.h"
#include "foundation/records/DBRequests.h"

namespace quarn::test {
namespace {

// The character saves queued while it lives, each with the row updates
// posted before it.
class SettleSaves final : public IWorldSubsystems {
 public:
  explicit SettleSaves(const std::vector<std::string>& posted) : m_posted(posted) { SetWorldSubsystems(this); }
  ~SettleSaves() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd>) override { at.push_back(m_posted.size()); }
  std::vector<std::size_t> at;

 private:
  const std::vector<std::string>& m_posted;
};

class SellListTest : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    list.SetPostUpdate([this](std::unique_ptr<TThreadWendrixMsg> m) {
      posted.push_back(std::to_string(m->nParam) + "/" + std::to_string(m->nParam1) + "/" +
                       std::to_string(m->nParam2) + " " + m->sParam2);
    });
  }
  TPlayObject* Rich(const std::string& name, std::uint64_t gold) {
    TPlayObject* p = Player(name);
    p->m_sUserID = name;
    if (gold) p->ChangeMoney(kGoldIdx, '+', gold, 0, "test", false);
    return p;
  }
  TWendrix_SellInfo Entry(const std::string& order) {
    for (const TWendrix_SellInfo& e : list.Snapshot())
      if (e.sOrder == order) return e;
    return {};
  }
  std::string States(const std::string& order) {
    const TWendrix_SellInfo e = Entry(order);
    return std::to_string(e.nState) + "/" + std::to_string(e.nDecState) + "/" + std::to_string(e.nGetState);
  }

  TWendrix_SellList list;
  std::vector<std::string> posted;
};

TEST_F(SellListTest, EachCaseOfTheSettlementAndASecondOneChangesNothing) {
  struct Case {
    const char* name;
    bool seller, buyer;  // the player's sides of the entry
    int state, dec, get;
    std::int64_t moneyDelta;
    const char* after;   // state/dec/get
    std::vector<std::string> posts;
  };
  const std::vector<Case> cases = {
      {"withdrawn, taken: refunded", true, false, 3, 1, 0, +100, "4/1/0", {"4/0/0 o"}},
      {"withdrawn, never taken: ends, nothing moves", true, false, 3, 0, 0, 0, "4/0/0", {"4/0/0 o"}},
      {"on offer, not taken: taken", true, false, 1, 0, 0, -100, "1/1/0", {"0/1/0 o"}},
      {"sold and collected, not taken: finished", true, false, 2, 0, 1, -100, "4/1/1", {"4/1/0 o"}},
      {"sold, neither: taken, stays sold", true, false, 2, 0, 0, -100, "2/1/0", {"0/1/0 o"}},
      {"bought, seller not paid: credited", false, true, 2, 0, 0, +100, "2/0/1", {"0/0/1 o"}},
      {"bought, seller paid: finished", false, true, 2, 1, 0, +100, "4/1/1", {"4/0/1 o"}},
      {"withdrawn after both: finished, unchanged", false, true, 3, 1, 1, 0, "3/1/1", {"4/0/0 o"}},
      {"seller is the buyer: both sides in one pass", true, true, 2, 0, 0, 0, "4/1/1", {"0/1/0 o", "4/0/1 o"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.ClearWendrix_SellInfoList();
    posted.clear();
    TPlayObject* p = Rich(std::string("P") + std::to_string(&c - cases.data()), 1000);
    list.InserSellInfoToList(c.seller ? p->m_sUserID : "other", "o", kGoldIdx, 100, c.state, c.dec, c.get);
    if (c.buyer) list.UpDateWendrix_SellInfo("o", p->m_sUserID, 0, 0, 0);
    SettleSaves saves(posted);
    list.SetPlayMoney(p);
    EXPECT_EQ(p->QueryMoney(kGoldIdx), 1000 + c.moneyDelta);
    EXPECT_EQ(States("o"), c.after);
    EXPECT_EQ(posted, c.posts);
    // Money that moved is saved with the player once, before the rows'
    // updates go out (the seller who is the buyer pays and is paid).
    const bool moved = c.moneyDelta != 0 || (c.seller && c.buyer);
    EXPECT_EQ(saves.at, moved ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
    // The second settlement right after finds nothing to do.
    posted.clear();
    list.SetPlayMoney(p);
    EXPECT_EQ(p->QueryMoney(kGoldIdx), 1000 + c.moneyDelta);
    EXPECT_EQ(States("o"), c.after);
    if (c.state != 3 || !c.buyer) EXPECT_TRUE(posted.empty());
    EXPECT_EQ(saves.at.size(), moved ? 1u : 0u);
  }
}

// Where the player's record notes moves, a settlement step that moves
// money is one move of the game database's ledger: what the seller pays is
// held at once, nothing goes to the trading worker beside it, and the
// move's own transaction writes the sale row's update with the player's
// ledger row (asked again it finds its key and writes nothing); once it
// has committed, the list and the platform follow (a 3505 that writes no
// row). A second settlement begins nothing more.
TEST_F(SellListTest, ASettlementStepIsOneMoveWithItsRowsUpdate) {
  TempDir dir;
  auto db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(),
                        [](TDbThread& t) { InstallMoveStore(t); });
  ASSERT_EQ(db->Exec("INSERT INTO TBL_WENDRIX_SELL (FLD_USERID, FLD_MONEYID, FLD_MONEY, FLD_ORDER, FLD_STATE) "
                     "VALUES ('S', ?, 100, 'o', 1)",
                     {SqlInt(kGoldIdx)}),
            TSqlStatus::Ok);
  std::vector<std::unique_ptr<TMoveStep>> steps;
  InstallWendrixSaleMoves(
      [&steps](std::unique_ptr<TMoveStep> s) {
        steps.push_back(std::move(s));
        return true;
      },
      &list);
  TPlayObject* p = Rich("S", 1000);
  list.InserSellInfoToList("S", "o", kGoldIdx, 100, 1, 0, 0);
  {
    SettleSaves saves(posted);
    list.SetPlayMoney(p);
  }
  EXPECT_EQ(p->QueryMoney(kGoldIdx), 900);  // held at once
  EXPECT_TRUE(posted.empty()) << posted.front();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0]->sId, "wgold.o.P");
  EXPECT_TRUE(MoveNoted(*p, "wgold.o.P"));
  TSqlStatus st = TSqlStatus::Refused;
  EXPECT_EQ(MoveRunStep(*db, *steps[0], st), TMoveOutcome::Committed);
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_DECSTATE || '/' || FLD_STATE FROM TBL_WENDRIX_SELL WHERE FLD_ORDER = 'o'"), "1/1");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_SIDE FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'wgold.o.P' AND FLD_USERID = 'S'")
                .find("[1,-100]") != std::string::npos,
            true);
  ASSERT_EQ(db->Exec("UPDATE TBL_WENDRIX_SELL SET FLD_DECSTATE = 0", {}), TSqlStatus::Ok);
  EXPECT_EQ(MoveRunStep(*db, *steps[0], st), TMoveOutcome::Before);
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_DECSTATE FROM TBL_WENDRIX_SELL WHERE FLD_ORDER = 'o'"), "0");
  steps[0]->done(*steps[0], TMoveOutcome::Committed);
  EXPECT_EQ(posted, std::vector<std::string>{"0/1/0 o"});
  list.SetPlayMoney(p);
  EXPECT_EQ(steps.size(), 1u);
  EXPECT_EQ(p->QueryMoney(kGoldIdx), 900);
  RegisterMoveKind(kMovePlatform, TMoveKind{});
  db->Stop();
}

// The process ends after the player's record (with the money moved) was
// saved and before the sale's row was updated: the restarted list has the
// entry as the row still says; the log-on settles it without moving the
// money again, and the row update goes out.
TEST_F(SellListTest, ACrashAfterTheSaveAndBeforeTheRowUpdateMovesTheMoneyOnce) {
  struct Case {
    const char* name;
    bool buyer;
    int state, dec, get;        // before the first log-on
    int reState, reDec, reGet;  // the row at the restart
    std::int64_t delta1, delta2;  // the money after each log-on
    const char* after;
    const char* post;
  } cases[] = {
      {"the seller pays", false, 1, 0, 0, 1, 0, 0, -100, -100, "1/1/0", "0/1/0 o"},
      {"the seller is refunded", false, 3, 1, 0, 3, 1, 0, +100, +100, "4/1/0", "4/0/0 o"},
      {"the buyer collects", true, 2, 1, 0, 2, 1, 0, +100, +100, "4/1/1", "4/0/1 o"},
      // The offer was withdrawn while the row still said unpaid: refunded.
      {"the seller paid, then withdrew", false, 1, 0, 0, 3, 0, 0, -100, 0, "4/1/0", "4/0/0 o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlayObject* p = Rich(std::string("C") + std::to_string(&c - cases), 1000);
    const auto entry = [&](int state, int dec, int get) {
      list.ClearWendrix_SellInfoList();
      list.InserSellInfoToList(c.buyer ? "other" : p->m_sUserID, "o", kGoldIdx, 100, state, dec, get);
      if (c.buyer) list.UpDateWendrix_SellInfo("o", p->m_sUserID, 0, 0, 0);
    };
    entry(c.state, c.dec, c.get);
    posted.clear();
    list.SetPlayMoney(p);
    EXPECT_EQ(p->QueryMoney(kGoldIdx), 1000 + c.delta1);
    // The restart: the record as saved, the entry as its row still is.
    entry(c.reState, c.reDec, c.reGet);
    posted.clear();
    list.SetPlayMoney(p);
    EXPECT_EQ(p->QueryMoney(kGoldIdx), 1000 + c.delta2);
    EXPECT_EQ(States("o"), c.after);
    EXPECT_EQ(posted, std::vector<std::string>{c.post});
  }
}

// The seller spent the money after the console's check: a deduction its
// money refuses takes an offer on sale off sale (ended only while it is on
// offer and unpaid), once, moving nothing, even once the money is there
// again; one sold already stays unpaid, owed, until the money is there.
TEST_F(SellListTest, ARefusedDeductionTakesTheOfferOffSaleAndASoldOneStaysOwed) {
  CaptureLog log;
  TPlayObject* p = Rich("Poor", 50);
  list.InserSellInfoToList("Poor", "o", kGoldIdx, 100, 1, 0, 0);
  list.SetPlayMoney(p);
  EXPECT_EQ(p->QueryMoney(kGoldIdx), 50);
  EXPECT_EQ(posted, std::vector<std::string>{"4/0/0 o"});
  EXPECT_TRUE(Entry("o").bUnpaidWithdrawal);
  EXPECT_TRUE(log.Contains("the offer is taken off sale"));
  p->ChangeMoney(kGoldIdx, '+', 60, 0, "test", false);
  list.SetPlayMoney(p);  // on its way off sale: passed by
  EXPECT_EQ(p->QueryMoney(kGoldIdx), 110);
  EXPECT_EQ(posted.size(), 1u);

  TPlayObject* q = Rich("Poor2", 50);
  list.InserSellInfoToList("Poor2", "s", kGoldIdx, 100, 2, 0, 0);
  posted.clear();
  list.SetPlayMoney(q);
  EXPECT_EQ(States("s"), "2/0/0");
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(log.Contains("sold already; it stays unpaid"));
  q->ChangeMoney(kGoldIdx, '+', 60, 0, "test", false);
  list.SetPlayMoney(q);
  EXPECT_EQ(q->QueryMoney(kGoldIdx), 10);
  EXPECT_EQ(States("s"), "2/1/0");
}

// Against the worker: the offer whose seller could not pay ends (a buy
// after it is refused and pays nobody); one sold before the worker came to
// it stays sold and owed, and the seller pays it once the money is there.
TEST_F(SellListTest, AnUnpaidOfferEndsUnlessItWasSoldMeanwhile) {
  TradingDb db(DbBackend::Sqlite);
  db.StartWorker();
  TPlayObject* seller = Rich("Seller", 500);
  TPlayObject* buyer = Rich("Buyer", 0);
  for (const bool soldFirst : {false, true}) {
    SCOPED_TRACE(soldFirst);
    const std::string order = soldFirst ? "u-2" : "u-1";
    std::vector<std::unique_ptr<TThreadWendrixMsg>> held;
    db.list.SetPostUpdate([&](std::unique_ptr<TThreadWendrixMsg> m) { held.push_back(std::move(m)); });
    TThreadWendrixMsg lock = TradingDb::Lock("Seller", order, kGoldIdx, 200, 0);
    lock.bSellerOnline = true;
    db.Post(TM_WENDRIX_LOCKMONEY, lock);
    ASSERT_TRUE(db.Sync());
    db.TakeSettles();
    // Spent between the console's check and the settlement.
    ASSERT_TRUE(seller->ChangeMoney(kGoldIdx, '-', seller->QueryMoney(kGoldIdx) - 100, 0, "test", false));
    db.list.SetPlayMoney(seller);
    ASSERT_EQ(held.size(), 1u);
    if (soldFirst) db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("Seller", "Buyer", order, kGoldIdx, 200, 0));
    ASSERT_TRUE(db.Sync());
    db.worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), 0, held[0].release());
    if (!soldFirst) db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("Seller", "Buyer", order, kGoldIdx, 200, 0));
    ASSERT_TRUE(db.Sync());
    db.list.SetPostUpdate([&](std::unique_ptr<TThreadWendrixMsg> m) {
      db.worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), 0, m.release());
    });
    db.list.SetPlayMoney(buyer);
    db.list.SetPlayMoney(seller);
    ASSERT_TRUE(db.Sync());
    EXPECT_EQ(seller->QueryMoney(kGoldIdx), 100);
    if (!soldFirst) {
      EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 0);
      EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", order).empty());
      EXPECT_EQ(db.Rows("tlog_wendrix_sell", order), (std::vector<std::string>{"4/0/0/1//"}));
      continue;
    }
    // Sold first: the buyer is credited, the seller owes it.
    EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 200);
    EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", order).size(), 1u);
    ASSERT_TRUE(seller->ChangeMoney(kGoldIdx, '+', 150, 0, "test", false));
    db.list.SetPlayMoney(seller);
    ASSERT_TRUE(db.Sync());
    EXPECT_EQ(seller->QueryMoney(kGoldIdx), 50);
    EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", order).empty());
  }
  db.StopWorker();
}

TEST_F(SellListTest, OnlyTheLastEntryOfAnOrderChangesAndUnpaidOffersAreCounted) {
  list.InserSellInfoToList("s", "o", kGoldIdx, 1, 1, 1, 0);
  list.InserSellInfoToList("s", "o", kGoldIdx, 2, 1, 1, 0);
  list.UpDateWendrix_SellInfo("o", "b", 2, 0, 0);
  const auto all = list.Snapshot();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].nState, 1);
  EXPECT_EQ(all[1].nState, 2);
  EXPECT_EQ(all[1].sBuyUserID, "b");
  // Still to pay: offers on sale or sold whose amount was not taken.
  list.InserSellInfoToList("s", "u1", kGoldIdx, 30, 1, 0, 0);
  list.InserSellInfoToList("s", "u2", kGoldIdx, 40, 2, 0, 1);
  list.InserSellInfoToList("s", "u3", kGoldIdx, 50, 3, 0, 0);
  list.InserSellInfoToList("s", "u4", kGoldIdx + 1, 60, 1, 0, 0);
  list.InserSellInfoToList("t", "u5", kGoldIdx, 70, 1, 0, 0);
  EXPECT_EQ(list.UnpaidOffers("s", kGoldIdx), 70u);
  list.UpDateWendrix_SellInfo("o", "", 4, 0, 0);
  EXPECT_EQ(list.Count(), 6u);
  list.DelWendrix_SellInfo("o");
  EXPECT_EQ(list.Count(), 5u);
}

// The online steps against the worker: each is recorded first, then the
// player's own thread settles (here the test runs the settlement the
// worker asks for). A repeat, a second buyer and a withdrawal after the
// sale move nothing; the rows end finished once.
TEST_F(SellListTest, OnlineStepsAreRecordedFirstAndMoveTheMoneyOnce) {
  TradingDb db(DbBackend::Sqlite);
  db.StartWorker();
  db.list.SetPostUpdate([&](std::unique_ptr<TThreadWendrixMsg> m) {
    db.worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), 0, m.release());
  });
  TPlayObject* seller = Rich("Seller", 500);
  TPlayObject* buyer = Rich("Buyer", 0);
  TPlayObject* other = Rich("Other", 0);
  const auto settleAll = [&] {
    for (const std::string& who : db.TakeSettles()) {
      if (who == "Seller") db.list.SetPlayMoney(seller);
      if (who == "Buyer") db.list.SetPlayMoney(buyer);
      if (who == "Other") db.list.SetPlayMoney(other);
    }
  };
  TThreadWendrixMsg lock = TradingDb::Lock("Seller", "d-1", kGoldIdx, 200, 0, 51);
  lock.bSellerOnline = true;
  // The console holds each accepted lock aside until the worker handled it.
  for (int i = 0; i < 3; ++i) db.list.Reserve("d-1", "Seller", kGoldIdx, 200);
  db.Post(TM_WENDRIX_LOCKMONEY, lock);
  db.Post(TM_WENDRIX_LOCKMONEY, lock);  // the same request again
  lock.nParam4 = 52;
  db.Post(TM_WENDRIX_LOCKMONEY, lock);  // the same order, another id
  ASSERT_TRUE(db.Sync());
  // Handled, recorded once or refused: only the one offer still to pay.
  EXPECT_EQ(db.list.UnpaidOffers("Seller", kGoldIdx), 200u);
  settleAll();
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 300);
  EXPECT_EQ(db.Quest(51), "6 成功");
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "d-1").size(), 1u);
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("Seller", "Buyer", "d-1", kGoldIdx, 200, 0, 53));
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("Seller", "Buyer", "d-1", kGoldIdx, 200, 0, 54));  // repeated sale
  TThreadWendrixMsg second = TradingDb::Give("Seller", "Other", "d-1", kGoldIdx, 200, 0, 55);
  second.sParam4 = "pay-other";
  db.Post(TM_WENDRIX_GiveMONEY, second);
  db.Post(TM_WENDRIX_UNLOCKMONEY, TradingDb::Unlock("Seller", "d-1", 0, 56));
  ASSERT_TRUE(db.Sync());
  settleAll();
  settleAll();
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 200);
  EXPECT_EQ(other->QueryMoney(kGoldIdx), 0);
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 300);
  // A withdrawn offer: the seller gets the amount back once, a buyer nothing.
  lock = TradingDb::Lock("Seller", "d-2", kGoldIdx, 100, 0);
  lock.bSellerOnline = true;
  db.Post(TM_WENDRIX_LOCKMONEY, lock);
  ASSERT_TRUE(db.Sync());
  settleAll();
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 200);
  db.Post(TM_WENDRIX_UNLOCKMONEY, TradingDb::Unlock("Seller", "d-2", 0, 57));
  db.Post(TM_WENDRIX_UNLOCKMONEY, TradingDb::Unlock("Seller", "d-2", 0, 58));
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("Seller", "Buyer", "d-2", kGoldIdx, 100, 0, 59));
  ASSERT_TRUE(db.Sync());
  settleAll();
  settleAll();
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 300);
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 200);
  db.StopWorker();
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "d-1"), (std::vector<std::string>{"4/1/1/3/Buyer/pay-d-1"}));
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "d-2"), (std::vector<std::string>{"4/1/0/1//"}));
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "d-1").empty());
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "d-2").empty());
  EXPECT_EQ(db.Quest(52), "6 成功");  // answered with the open sale's state
  EXPECT_EQ(db.Quest(53), "6 成功");
  EXPECT_EQ(db.Quest(54), "6 成功");  // the same buyer and payment: done
  EXPECT_EQ(db.Quest(55), "7 执行失败：数据更新失败");
  EXPECT_EQ(db.Quest(56), "7 执行失败：数据更新失败");
  EXPECT_EQ(db.Quest(57), "6 成功");
  EXPECT_EQ(db.Quest(58), "6 成功");
  EXPECT_EQ(db.Quest(59), "7 执行失败：数据更新失败");
  EXPECT_EQ(db.list.Count(), 0u);
}

// A crash between the recorded lock and the seller's settlement: the
// restarted list takes the amount once at the seller's log-on.
TEST_F(SellListTest, ACrashBetweenTheRecordedLockAndTheSettlementTakesTheAmountOnce) {
  TradingDb db(DbBackend::Sqlite);
  db.StartWorker();
  TThreadWendrixMsg lock = TradingDb::Lock("Seller", "c-1", kGoldIdx, 200, 0, 61);
  lock.bSellerOnline = true;
  db.Post(TM_WENDRIX_LOCKMONEY, lock);
  ASSERT_TRUE(db.Sync());
  db.StopWorker();  // the process ends before the seller's thread settled
  db.list.ClearWendrix_SellInfoList();
  db.StartWorker();
  db.list.SetPostUpdate([&](std::unique_ptr<TThreadWendrixMsg> m) {
    db.worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), 0, m.release());
  });
  db.Post(TM_WENDRIX_LOCKMONEY, lock);  // the platform tries again
  ASSERT_TRUE(db.Sync());
  TPlayObject* seller = Rich("Seller", 500);
  db.list.SetPlayMoney(seller);
  db.list.SetPlayMoney(seller);
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 300);
  db.StopWorker();
  EXPECT_EQ(db.Rows("TBL_WENDRIX_SELL", "c-1"), (std::vector<std::string>{"1/1/0/1//"}));
}

// A sale made while both were offline, the server restarted before either
// logs on: the list is rebuilt from the open row; the buyer is credited
// once, the seller pays once, the row is finished.
TEST_F(SellListTest, ARestartBetweenSaleAndLogonSettlesOnce) {
  TradingDb db(DbBackend::Sqlite);
  db.Character("Seller", kGoldIdx, 500);
  db.StartWorker();
  db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("Seller", "r-1", kGoldIdx, 200, 0));
  db.Post(TM_WENDRIX_GiveMONEY, TradingDb::Give("Seller", "Buyer", "r-1", kGoldIdx, 200, 0));
  db.StopWorker();
  const auto restart = [&] {
    db.StopWorker();
    db.list.ClearWendrix_SellInfoList();
    db.StartWorker();
    db.list.SetPostUpdate([&](std::unique_ptr<TThreadWendrixMsg> m) {
      db.worker->PostMsg(static_cast<std::uint32_t>(TM_WENDRIX_UpDateInfo), 0, m.release());
    });
    // The load has run once the worker answers a request posted after it.
    db.Post(TM_WENDRIX_LOCKMONEY, TradingDb::Lock("x", "sync", kGoldIdx, 1, 1));
    ASSERT_TRUE(db.WaitReport("sync"));
    db.direct->Exec("DELETE FROM TBL_WENDRIX_SELL WHERE FLD_ORDER = 'sync'", {});
    std::lock_guard<std::mutex> g(db.mu);
    db.reports.clear();
  };
  restart();
  TPlayObject* buyer = Rich("Buyer", 0);
  db.list.SetPlayMoney(buyer);
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 200);
  restart();
  db.list.SetPlayMoney(buyer);
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 200);
  TPlayObject* seller = Rich("Seller", 500);
  db.list.SetPlayMoney(seller);
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 300);
  db.StopWorker();
  EXPECT_TRUE(db.Rows("TBL_WENDRIX_SELL", "r-1").empty());
  EXPECT_EQ(db.Rows("tlog_wendrix_sell", "r-1"), (std::vector<std::string>{"4/1/1/3/Buyer/pay-r-1"}));
}

}  // namespace
}  // namespace quarn::test
