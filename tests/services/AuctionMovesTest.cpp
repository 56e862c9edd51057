// The auction's moves end to end inside the process: real players, the real
// auction list and its steps on the game database's ledger (SQLite). A
// listing and an offer leave the payer at once and are settled in one
// transaction with the payer's ledger row; the answer comes with the
// commit. A quick re-login waits for the move in flight and takes its row
// once; a job that comes to no transaction gives back what it held once; a
// listing the table does not hold leaves the list and nothing more of it is
// written.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "database/worker/DbMoves.h"
#include "database/worker/DbThread.h"
#include "foundation/records/Paimai.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayJournal.h"
#include "player/PlayMoves.h"
#include "services/market/AuctionCommit.h"
#include "services/market/AuctionList.h"
#include "social/SocialKit.h"
#include "social/mail/MailStore.h"
#include "social/market/AuctionHandlers.h"
#include "social/market/PaimaiMoves.h"
#include "social/market/PaimaiStore.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

constexpr int kAucCoinIdx = 5;  // the auction currency (shape 99)
constexpr std::int64_t kStartCoins = 10'000;
constexpr std::int64_t kBuyOut = 1000;
constexpr std::uint32_t kHoldRequest = 0x10000 + 9901;  // the test's own request

// The world as the moves see it: the test's players are online, their saves
// are counted.
class MovesWorld final : public IWorldSubsystems {
 public:
  explicit MovesWorld(std::vector<std::unique_ptr<TPlayObject>>& players) : m_players(players) {
    SetWorldSubsystems(this);
  }
  ~MovesWorld() override { SetWorldSubsystems(nullptr); }
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    std::lock_guard<std::mutex> g(mu);
    if (gone.count(sUserID)) return nullptr;
    for (auto& p : m_players)
      if (p->m_sUserID == sUserID && !away.count(p.get())) return p.get();
    return nullptr;
  }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd>) override {
    std::lock_guard<std::mutex> g(mu);
    ++saves;
  }
  std::mutex mu;
  std::set<std::string> gone;           // user ids no player of is online
  std::set<const TPlayObject*> away;    // players that left
  int saves = 0;

 private:
  std::vector<std::unique_ptr<TPlayObject>>& m_players;
};

class AuctionMoves : public SocialTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kAucCoinIdx, "拍卖币", 41, 0).Shape = 99;
  }
  void SetUp() override {
    SocialTest::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nPaimaiCount[0] = 5;
      c.nPaimaiShowTime = 0;
      c.nPaimaiEndTime = 120;
      c.nPaiMaiProtectTime = 0;
      c.nPaiMaiExtendTime = 120;
      c.nPaimaiSellMinLv = 1;
      c.nPaimaiBuyMinLv = 1;
    });
    world = std::make_unique<MovesWorld>(players);
    db = StartTestDb(DbBackend::Sqlite, File(), [](TDbThread& t) {
      InstallPaimaiStore(t, {});
      InstallMoveStore(t);
      // A request that holds the worker until its promise is kept.
      t.Register(kHoldRequest, {[](TDbThread&, std::uint64_t, void* p) {
                                  static_cast<std::shared_future<void>*>(p)->wait();
                                  return TDbResult::Done;
                                },
                                TDbRecord::Worker, &DbFreeRecord<std::shared_future<void>>});
    });
    ASSERT_TRUE(db->Connected());
    InstallPlayMoves();
    InstallPaimaiMoves();
    TMoveStoreLink link;
    link.rows = [this](const std::string& user, std::int64_t mark, std::vector<TLedgerRow>& rows) {
      return LedgerRowsAfter(*db, user, mark, rows) == TSqlStatus::Ok;
    };
    SetMoveStoreLink(link);
    list = std::make_unique<TPaimaiList>(ListHooks());
    SetPaimaiList(list.get());
    SetAuctionMainLoopPost([this](std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TPaimaiMainMsg> m) {
      std::lock_guard<std::mutex> g(mu);
      posted.push_back({ident, lParam, std::move(m)});
      return true;
    });
    seller = Member("Seller");
    buyer = Member("Buyer");
    buyer->ChangeMoney(kAucCoinIdx, '+', kStartCoins, 0, "test", false);
  }
  void TearDown() override {
    SetPaimaiList(nullptr);
    SetAuctionMainLoopPost({});
    RegisterMoveKind(kMovePaimai, TMoveKind{});
    SetMoveStoreLink({});
    {
      std::lock_guard<std::mutex> g(mu);
      posted.clear();
    }
    list.reset();
    db->Stop();
    SocialTest::TearDown();
    world.reset();
  }
  std::string File() const { return (dir.path() / kGameDbFileName).string(); }

  TPaimaiHooks ListHooks() {
    TPaimaiHooks h;
    h.rules = [] {
      TPaimaiRules r;
      r.nPaiMaiProtectTime = 0;
      return r;
    };
    h.itemDef = [](std::int32_t w) { return StdItemOf(w); };
    h.isCurrency = [](std::int32_t t) { return t == kAucCoinIdx; };
    h.ownCount = MakeAuctionJobHooks().ownCount;
    h.commit = [this](TPaimaiCommit c) {
      std::unique_ptr<TMoveStep> step = AuctionCommitStep(std::move(c), Links());
      if (workerGone) {
        AuctionStepDropped(*step);
        return;
      }
      db->PostMsg(kMoveStepRequest, 0, step.release());
    };
    return h;
  }
  TAuctionCommitLinks Links() {
    TAuctionCommitLinks l;
    l.mailOf = [](const TPaimaiMail& m) {
      return std::make_unique<TMailInfo>(TMailInfo{m.nId, m.sUserID, "s", "t", {},
                                                   "[{\"Count\":" + std::to_string(m.nAmount) + ",\"Index\":" +
                                                       std::to_string(m.btCurrency) + "}]"});
    };
    l.answer = [](const TPaimaiCommit::TAnswer& a) {
      if (const TAuctionJobHooks h = MakeAuctionJobHooks(); h.send) h.send(a.sUserID, a.wIdent, a.nRecog, a.sBody);
    };
    l.post = [this](std::uint32_t ident, void* rec) {
      auto* r = static_cast<TMailRequest*>(rec);
      std::lock_guard<std::mutex> g(mu);
      takes.push_back(r->sUserID + " " + std::to_string(r->nId) + " " + std::to_string(ident));
      delete r;
      return true;
    };
    l.unstored = [](const std::string& key) {
      auto m = std::make_unique<TPaimaiMainMsg>();
      m->sKey = key;
      PostAuctionJob(TM_ADDPAIMAIITEM, kPaimaiDropUnstored, std::move(m));
    };
    l.rowless = rowless;
    return l;
  }
  void Drain() {
    std::promise<void> done;
    std::future<void> f = done.get_future();
    db->Async([&done] { done.set_value(); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  // The jobs handed to the main loop run there, one by one, and the worker
  // has run the steps they made; the jobs those steps hand on run too.
  void RunJobs(bool drain = true) {
    for (;;) {
      std::vector<Posted> jobs;
      {
        std::lock_guard<std::mutex> g(mu);
        jobs.swap(posted);
      }
      for (Posted& j : jobs) RunAuctionJob(list.get(), MakeAuctionJobHooks(), j.ident, j.lParam, *j.m);
      jobsRun += jobs.size();
      jobs.clear();  // (a job holds its move in flight until it is freed)
      if (!drain) return;
      Drain();
      if (Posts() == 0) return;
    }
  }
  // Holds the worker until the promise is kept: the steps posted meanwhile
  // run after it in their order.
  std::shared_ptr<std::promise<void>> HoldWorker() {
    auto go = std::make_shared<std::promise<void>>();
    db->PostMsg(kHoldRequest, 0, new std::shared_future<void>(go->get_future().share()));
    return go;
  }
  std::size_t Posts() {
    std::lock_guard<std::mutex> g(mu);
    return posted.size();
  }
  std::string One(const std::string& sql) { return DbOneText(*db, sql); }
  std::vector<TLedgerRow> Rows(const std::string& user) {
    std::vector<TLedgerRow> rows;
    EXPECT_EQ(LedgerRowsAfter(*db, user, 0, rows), TSqlStatus::Ok);
    return rows;
  }
  // What mails waiting for the user carry of an index: the amount of a
  // currency, the number of (whole) items of a definition.
  std::int64_t Mailed(const std::string& user, int index) {
    std::int64_t n = 0;
    db->Exec("SELECT Item FROM Tbl_Mail WHERE RecvFlag = 0 AND UserID = ?", {SqlText(user)}, [&](const TSqlRow& r) {
      const nlohmann::json list = nlohmann::json::parse(r.Text(0), nullptr, false);
      if (list.is_array())
        for (const nlohmann::json& e : list)
          if (e.is_object() && e.value("Index", 0) == index) n += e.value("Count", std::int64_t{0});
      return true;
    });
    return n;
  }
  int Pieces(TPlayObject* p, int idx) {
    int n = 0;
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    for (const auto& it : p->Bagt().BagItemList())
      if (it->GetwIndex() == idx) n += std::max<int>(it->GetnOverLap(), 1);
    return n;
  }
  std::string ListBody(const std::string& key, std::int64_t count, std::int64_t price = 100) {
    return nlohmann::json{{"SMakeIndex", key}, {"count", count}, {"price", price}, {"lastprice", kBuyOut},
                          {"type", kAucCoinIdx}, {"meguildrate", 0}}
        .dump();
  }
  std::string Offer(const std::string& key, std::int64_t price) {
    return nlohmann::json{{"SMakeIndex", key}, {"price", price}}.dump();
  }
  // The seller lists `count` of a stack of herbs; the key of the listing.
  std::string ListHerbs(std::int64_t make, int stack, int count) {
    Give(seller, Item(kHerbIdx, make, stack));
    seller->m_dwAddPaimaiTick = 0;
    ClientAddPaimai(*seller, ListBody("0_" + std::to_string(make), count));
    std::lock_guard<std::mutex> g(mu);
    if (posted.empty() || !posted.back().m->listing) return {};
    return posted.back().m->listing->SellItemObj->MakeIndexEx();
  }
  std::int64_t Coins(TPlayObject* p) { return p->QueryMoney(kAucCoinIdx); }
  std::vector<std::int64_t> JoinCodes(TPlayObject* p) {
    std::vector<std::int64_t> out;
    for (const TSentMsg& m : To(p, SM_JOINPAIMAI)) out.push_back(m.head.Recog);
    return out;
  }

  struct Posted {
    std::uint32_t ident;
    std::uint64_t lParam;
    std::unique_ptr<TPaimaiMainMsg> m;
  };
  TempDir dir;
  CaptureLog log;
  std::unique_ptr<MovesWorld> world;
  std::unique_ptr<TDbThread> db;
  std::shared_ptr<TAuctionRowless> rowless = MakeAuctionRowless();
  std::unique_ptr<TPaimaiList> list;
  std::mutex mu;
  std::vector<Posted> posted;
  std::vector<std::string> takes;  // "user mail-id ident" of the item mails taken for their recipients
  std::size_t jobsRun = 0;
  bool workerGone = false;
  TPlayObject* seller = nullptr;
  TPlayObject* buyer = nullptr;
};

// A listing leaves the bag at once and is noted; the list takes it at once
// and its row is written with the seller's ledger row in one transaction;
// the answer comes with the commit and the note goes.
TEST_F(AuctionMoves, AListingIsWrittenWithTheSellersRowAndAnsweredAtOnce) {
  const std::string key = ListHerbs(3000701, 5, 5);
  ASSERT_EQ(key, "0_3000701");
  EXPECT_EQ(Pieces(seller, kHerbIdx), 0);
  ASSERT_EQ(RecordMoves(seller->m_sAttrJson).size(), 1u);
  const std::string id = RecordMoves(seller->m_sAttrJson)[0].sId;
  EXPECT_EQ(MovesInFlight(seller->m_sUserID), 1);
  EXPECT_EQ(Count(seller, SM_ADDPAIMAIITEM), 0);
  RunJobs();
  EXPECT_TRUE(list->GetItem(key).has_value());
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '0_3000701'"), "1");
  const std::vector<TLedgerRow> rows = Rows(seller->m_sUserID);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sId, id);
  EXPECT_EQ(Count(seller, SM_ADDPAIMAIITEM), 1);
  EXPECT_TRUE(RecordMoves(seller->m_sAttrJson).empty());
  EXPECT_EQ(RecordLedgerMark(seller->m_sAttrJson), rows[0].nSeq);
  EXPECT_EQ(MovesInFlight(seller->m_sUserID), 0);
  EXPECT_EQ(Pieces(seller, kHerbIdx), 0);
  EXPECT_EQ(seller->m_nPaiMaiCount.load(), 1);
}

// A quick re-login while the listing is in flight: the new load asks the
// list nothing; it waits for the move, then takes its row once. The item is
// listed once and nowhere else.
TEST_F(AuctionMoves, AQuickReLoginWaitsForTheMoveInFlightAndTakesItOnce) {
  const std::string key = ListHerbs(3000711, 5, 5);
  ASSERT_FALSE(key.empty());
  // The player leaves; the record it saved (with the note) is loaded again.
  TPlayObject* again = Member("Seller again");
  again->m_sUserID = seller->m_sUserID;
  again->m_sAttrJson = seller->m_sAttrJson;
  again->m_sAttrJsonLoaded = seller->m_sAttrJson;
  {
    std::lock_guard<std::mutex> g(world->mu);
    world->away.insert(seller);
  }
  bool settled = false;
  std::thread logon([&] { settled = SettleMovesAtLogon(*again); });
  RunJobs();
  logon.join();
  ASSERT_TRUE(settled);
  // The listing's own job ran, and nothing was asked again.
  EXPECT_EQ(jobsRun, 1u);
  EXPECT_EQ(Posts(), 0u);
  EXPECT_EQ(again->m_nPaiMaiCount.load() + seller->m_nPaiMaiCount.load(), 1);
  EXPECT_EQ(list->Count(), 1u);
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI"), "1");
  EXPECT_EQ(Rows(seller->m_sUserID).size(), 1u);
  EXPECT_EQ(Pieces(again, kHerbIdx), 0);
  EXPECT_EQ(Mailed(seller->m_sUserID, kHerbIdx), 0);
  EXPECT_TRUE(RecordMoves(again->m_sAttrJson).empty());
  EXPECT_EQ(RecordLedgerMark(again->m_sAttrJson), Rows(seller->m_sUserID)[0].nSeq);
  // Once more: nothing moves.
  ASSERT_TRUE(SettleMovesAtLogon(*again));
  EXPECT_EQ(Pieces(again, kHerbIdx), 0);
  EXPECT_EQ(Posts(), 0u);
}

// Three of a stack of five listed: the stack leaves whole and its rest comes
// back under its key when the listing commits, so the side is exact for a
// record stored before the listing (the row applied whole), for the one the
// listing left (its rest comes), and for a listing that never commits (the
// stack back whole).
TEST_F(AuctionMoves, AListedPartOfAStackIsExactWhicheverRecordTheLoadFinds) {
  const std::string key = ListHerbs(3000721, 5, 3);
  ASSERT_NE(key, "0_3000721");
  EXPECT_EQ(Pieces(seller, kHerbIdx), 0);
  RunJobs();
  EXPECT_EQ(Pieces(seller, kHerbIdx), 2);
  ASSERT_NE(seller->Bagt().GetItems("0_3000721"), nullptr);
  EXPECT_EQ(list->GetItem(key)->item->GetnOverLap(), 3);
  // The record stored before the listing holds the five: its load leaves two.
  const std::vector<TLedgerRow> rows = Rows(seller->m_sUserID);
  ASSERT_EQ(rows.size(), 1u);
  TPlayObject* before = Member("Before");
  Give(before, Item(kHerbIdx, 3000721, 5));
  ApplyLedgerRow(*before, rows[0].sId, rows[0].nSeq, rows[0].sSide);
  EXPECT_EQ(Pieces(before, kHerbIdx), 2);
  ASSERT_NE(before->Bagt().GetItems("0_3000721"), nullptr);
  // A listing that never commits gives the five back.
  const std::string other = ListHerbs(3000722, 5, 3);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(Pieces(seller, kHerbIdx), 2);
  std::vector<Posted> jobs;
  {
    std::lock_guard<std::mutex> g(mu);
    jobs.swap(posted);
  }
  RunAuctionJob(nullptr, MakeAuctionJobHooks(), jobs[0].ident, jobs[0].lParam, *jobs[0].m);
  EXPECT_EQ(Pieces(seller, kHerbIdx), 7);  // (poured onto the rest of the first stack)
  EXPECT_EQ(seller->m_nPaiMaiCount.load(), 1);
}

// A buy-out: the money leaves at once; the listing's removal, the seller's
// proceeds and the buyer's item go in one transaction with the buyer's
// row; the item's mail is taken for the buyer, the answer comes with the
// commit. The same offer again finds no listing and takes nothing.
TEST_F(AuctionMoves, ABuyOutIsSettledInOneTransactionAndAnsweredAtOnce) {
  const std::string key = ListHerbs(3000731, 5, 5);
  RunJobs();
  ClientJoinPaimai(*buyer, Offer(key, kBuyOut));
  EXPECT_EQ(Coins(buyer), kStartCoins - kBuyOut);
  EXPECT_TRUE(JoinCodes(buyer).empty());
  RunJobs();
  EXPECT_EQ(JoinCodes(buyer), (std::vector<std::int64_t>{kPaimaiBoughtOut}));
  EXPECT_FALSE(list->GetItem(key).has_value());
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI"), "0");
  EXPECT_EQ(Mailed(seller->m_sUserID, kAucCoinIdx), kBuyOut);
  EXPECT_EQ(Mailed(buyer->m_sUserID, kHerbIdx), 1);
  const std::string mailId = One("SELECT Id FROM Tbl_Mail WHERE UserID = '" + buyer->m_sUserID + "'");
  {
    std::lock_guard<std::mutex> g(mu);
    EXPECT_EQ(takes, (std::vector<std::string>{buyer->m_sUserID + " " + mailId + " " + std::to_string(TM_GETMAILITEM)}));
  }
  ASSERT_EQ(Rows(buyer->m_sUserID).size(), 1u);
  EXPECT_TRUE(RecordMoves(buyer->m_sAttrJson).empty());
  EXPECT_EQ(Coins(buyer), kStartCoins - kBuyOut);
  // Repeated: no listing, nothing taken.
  ClientJoinPaimai(*buyer, Offer(key, kBuyOut));
  RunJobs();
  EXPECT_EQ(Coins(buyer), kStartCoins - kBuyOut);
  EXPECT_EQ(JoinCodes(buyer), (std::vector<std::int64_t>{kPaimaiBoughtOut, kPaimaiNoListing}));
  EXPECT_EQ(Mailed(buyer->m_sUserID, kAucCoinIdx), 0);
}

// The money's change runs its script, which may queue a save of the
// bidder's record: that save notes the move with the payment, so a load of
// it takes the committed row's side once (not the payment again).
TEST_F(AuctionMoves, ASaveTheMoneyScriptQueuesHoldsTheOfferWithItsPayment) {
  const std::string key = ListHerbs(3000781, 5, 5);
  RunJobs();
  std::string attr;
  std::int64_t coins = -1;
  onLabel = [&](TPlayObject* p, const std::string& label) {
    if (p == buyer && label == "@MoneyChange" + std::to_string(kAucCoinIdx)) {
      attr = p->m_sAttrJson;
      coins = Coins(p);
    }
  };
  ClientJoinPaimai(*buyer, Offer(key, kBuyOut));
  onLabel = {};
  ASSERT_EQ(coins, kStartCoins - kBuyOut);
  EXPECT_EQ(RecordMoves(attr).size(), 1u);
  RunJobs();
  EXPECT_EQ(JoinCodes(buyer), (std::vector<std::int64_t>{kPaimaiBoughtOut}));
  // The record that save stored, loaded again.
  TPlayObject* again = Member("Buyer again");
  again->m_sUserID = buyer->m_sUserID;
  again->m_sAttrJson = again->m_sAttrJsonLoaded = attr;
  again->ChangeMoney(kAucCoinIdx, '+', static_cast<std::uint64_t>(coins), 0, "test", false);
  ASSERT_TRUE(SettleMovesAtLogon(*again));
  EXPECT_EQ(Coins(again), kStartCoins - kBuyOut);
  EXPECT_TRUE(RecordMoves(again->m_sAttrJson).empty());
}

// An offer the list refuses (the listing went meanwhile) is given back once:
// by mail in its own transaction with the buyer's row; nothing comes back
// in memory beside it.
TEST_F(AuctionMoves, ARefusedOfferIsRefundedOnceByMailInItsTransaction) {
  const std::string key = ListHerbs(3000741, 5, 5);
  RunJobs();
  ClientJoinPaimai(*buyer, Offer(key, kBuyOut));
  ASSERT_TRUE(list->DelPaiMaiItem(key, "gone meanwhile"));
  RunJobs();
  EXPECT_EQ(JoinCodes(buyer), (std::vector<std::int64_t>{kPaimaiNoListing}));
  EXPECT_EQ(Coins(buyer), kStartCoins - kBuyOut);
  EXPECT_EQ(Mailed(buyer->m_sUserID, kAucCoinIdx), kBuyOut);
  ASSERT_EQ(Rows(buyer->m_sUserID).size(), 1u);
  EXPECT_TRUE(RecordMoves(buyer->m_sAttrJson).empty());
  // Its load (the record from before the commit) takes the row once.
  TPlayObject* again = Member("Buyer again");
  again->m_sUserID = buyer->m_sUserID;
  again->ChangeMoney(kAucCoinIdx, '+', kStartCoins, 0, "test", false);
  ASSERT_TRUE(SettleMovesAtLogon(*again));
  EXPECT_EQ(Coins(again) + Mailed(buyer->m_sUserID, kAucCoinIdx), kStartCoins);
}

// A record's move whose job comes to no transaction (no list; no game
// database worker for its step) gives back what it held, once, in memory:
// no mail beside it; the bidder hears that nothing was settled, the
// listing's count goes back.
TEST_F(AuctionMoves, AJobThatComesToNoTransactionGivesBackWhatItHeldOnce) {
  for (const bool noWorker : {false, true}) {
    SCOPED_TRACE(noWorker ? "no worker" : "no list");
    TPlayObject* s = Member(noWorker ? "S2" : "S1");
    TPlayObject* b = Member(noWorker ? "B2" : "B1");
    b->ChangeMoney(kAucCoinIdx, '+', kStartCoins, 0, "test", false);
    // A listing of another seller to bid on.
    const std::string listed = ListHerbs(noWorker ? 3000751 : 3000752, 5, 5);
    RunJobs();
    ASSERT_TRUE(list->GetItem(listed).has_value());
    const std::int64_t make = noWorker ? 3000753 : 3000754;
    Give(s, Item(kHerbIdx, make, 5));
    ClientAddPaimai(*s, ListBody("0_" + std::to_string(make), 5));
    ClientJoinPaimai(*b, Offer(listed, 500));
    ASSERT_EQ(Posts(), 2u);
    EXPECT_EQ(Pieces(s, kHerbIdx), 0);
    EXPECT_EQ(Coins(b), kStartCoins - 500);
    workerGone = noWorker;
    if (noWorker) {
      RunJobs();
    } else {
      std::vector<Posted> jobs;
      {
        std::lock_guard<std::mutex> g(mu);
        jobs.swap(posted);
      }
      for (Posted& j : jobs) RunAuctionJob(nullptr, MakeAuctionJobHooks(), j.ident, j.lParam, *j.m);
    }
    workerGone = false;
    RunJobs();
    EXPECT_EQ(Pieces(s, kHerbIdx), 5);
    EXPECT_EQ(Coins(b), kStartCoins);
    EXPECT_EQ(Mailed(s->m_sUserID, kHerbIdx), 0);
    EXPECT_EQ(Mailed(b->m_sUserID, kAucCoinIdx), 0);
    EXPECT_TRUE(RecordMoves(s->m_sAttrJson).empty());
    EXPECT_TRUE(RecordMoves(b->m_sAttrJson).empty());
    EXPECT_EQ(MovesInFlight(s->m_sUserID), 0);
    EXPECT_EQ(MovesInFlight(b->m_sUserID), 0);
    EXPECT_EQ(JoinCodes(b), (std::vector<std::int64_t>{kPaimaiNoListing}));
    EXPECT_EQ(s->m_nPaiMaiCount.load(), 0);
    EXPECT_TRUE(Rows(s->m_sUserID).empty());
    EXPECT_TRUE(Rows(b->m_sUserID).empty());
    // A bid the worker never took leaves the list's copy behind: the
    // listing is out of the list (its row is as it was).
    EXPECT_EQ(list->GetItem(listed).has_value(), !noWorker);
  }
}

// A listing whose key has a row in the table already (a row the list does
// not hold): the table takes no row, so the item goes back to its seller by
// mail in the same transaction, no listing's answer comes, the listing
// leaves the list, and a buy-out settled against it meanwhile writes
// nothing (the buyer's money back).
TEST_F(AuctionMoves, AListingWhoseKeyTheTableHoldsGoesBackToItsSeller) {
  {
    auto old = std::make_unique<TPaimai>();
    old->UserID = "old";
    old->btType = kAucCoinIdx;
    old->nCurrPrice = 7;
    old->SellItemObj = Item(kHerbIdx, 3000761, 1);
    TSqlStatus s = TSqlStatus::Refused;
    db->Async([&] { s = PaimaiStoreAdd(*db, *old); });
    Drain();
    ASSERT_EQ(s, TSqlStatus::Ok);
  }
  const std::string key = ListHerbs(3000761, 5, 5);
  ASSERT_EQ(key, "0_3000761");
  const auto go = HoldWorker();
  RunJobs(false);  // the list has it; its step waits
  ASSERT_TRUE(list->GetItem(key).has_value());
  ClientJoinPaimai(*buyer, Offer(key, kBuyOut));
  RunJobs(false);
  go->set_value();
  RunJobs();
  EXPECT_FALSE(list->GetItem(key).has_value());
  EXPECT_EQ(One("SELECT FLD_USERID FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '0_3000761'"), "old");
  EXPECT_EQ(One("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI"), "1");
  // The seller: its row (the item out) and the item back by mail, taken
  // for it; no answer of a listing.
  EXPECT_EQ(Rows(seller->m_sUserID).size(), 1u);
  EXPECT_EQ(Mailed(seller->m_sUserID, kHerbIdx), 1);
  EXPECT_EQ(Pieces(seller, kHerbIdx), 0);
  EXPECT_EQ(Count(seller, SM_ADDPAIMAIITEM), 0);
  EXPECT_EQ(Mailed(seller->m_sUserID, kAucCoinIdx), 0);
  {
    std::lock_guard<std::mutex> g(mu);
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].rfind(seller->m_sUserID + " ", 0), 0u);
  }
  // The buyer: nothing written, the money back.
  EXPECT_TRUE(Rows(buyer->m_sUserID).empty());
  EXPECT_EQ(Coins(buyer), kStartCoins);
  EXPECT_EQ(Mailed(buyer->m_sUserID, kHerbIdx), 0);
  EXPECT_EQ(JoinCodes(buyer), (std::vector<std::int64_t>{kPaimaiNoListing}));
}

// A bid whose transaction the database refuses: the bidder's money comes
// back, and the list's copy (which took the bid) is not what the table
// holds: the listing leaves the list, a buy-out settled against that copy
// meanwhile writes nothing, and the next start lists the row as it stood.
TEST_F(AuctionMoves, ARefusedBidTakesItsListingOutOfTheListUntilTheNextStart) {
  const std::string key = ListHerbs(3000771, 5, 5);
  RunJobs();
  {
    auto c = MakeSqliteConnection(File());
    ASSERT_TRUE(c->Open());
    ASSERT_EQ(c->Exec("CREATE TRIGGER refuse_bids BEFORE UPDATE ON TBL_ITEM_PAIMAI BEGIN SELECT RAISE(ABORT, "
                      "'refused'); END",
                      {}),
              TSqlStatus::Ok);
  }
  TPlayObject* late = Member("Late");
  late->ChangeMoney(kAucCoinIdx, '+', kStartCoins, 0, "test", false);
  const auto go = HoldWorker();
  ClientJoinPaimai(*buyer, Offer(key, 500));
  RunJobs(false);
  ClientJoinPaimai(*late, Offer(key, kBuyOut));
  RunJobs(false);
  go->set_value();
  RunJobs();
  EXPECT_FALSE(list->GetItem(key).has_value());
  // The bidder: its money back once (no outbid refund by mail beside it).
  EXPECT_EQ(Coins(buyer), kStartCoins);
  EXPECT_EQ(Mailed(buyer->m_sUserID, kAucCoinIdx), 0);
  EXPECT_EQ(JoinCodes(buyer), (std::vector<std::int64_t>{kPaimaiNoListing}));
  // The buy-out: nothing written, its money back.
  EXPECT_EQ(Coins(late), kStartCoins);
  EXPECT_EQ(Mailed(late->m_sUserID, kHerbIdx), 0);
  EXPECT_EQ(Mailed(seller->m_sUserID, kAucCoinIdx), 0);
  EXPECT_TRUE(Rows(buyer->m_sUserID).empty());
  EXPECT_TRUE(Rows(late->m_sUserID).empty());
  // The row is as it stood; a new list takes it so.
  EXPECT_EQ(One("SELECT FLD_CURRUSERID FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '0_3000771'"), "");
  TPaimaiList next(ListHooks());
  TSqlStatus loaded = TSqlStatus::Refused;
  db->Async([&] {
    loaded = PaimaiStoreLoad(*db, {}, [&](std::unique_ptr<TPaimai> p) { return next.AdoptLoaded(std::move(p)); }) == 1
                 ? TSqlStatus::Ok
                 : TSqlStatus::Refused;
  });
  Drain();
  EXPECT_EQ(loaded, TSqlStatus::Ok);
  ASSERT_TRUE(next.GetItem(key).has_value());
  EXPECT_EQ(next.GetItem(key)->sCurrUser, "");
}

}  // namespace
}  // namespace quarn::test
