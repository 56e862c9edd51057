// The auction list with the SQL worker on a real SQLite file: each step
// the list hands on is one transaction of the move ledger; what the list
// stored is what the next start loads back into a new list: an unsold
// listing waits for its seller, a running one keeps its bid and bidders, a
// bought-out one is gone. A step asked again (a repeated request, a replay
// after a lost reply) finds its key and writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/defs/ItemManager.h"
#include "services/AuctionListSupport.h"
#include "database/worker/DbMoves.h"
#include "services/market/AuctionCommit.h"
#include "social/mail/MailStore.h"
#include "social/market/PaimaiStore.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

class AuctionListDb : public ::testing::Test {
 protected:
  void SetUp() override {
    // The worker writes a listing only with its item's definition.
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kAuctionTestItem;
    d->Name = "Potion";
    t->m_ItemList.add(std::move(d));
    items.Publish(std::move(t));
    SetItemManager(&items);
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(), [](TDbThread& t) {
      InstallPaimaiStore(t, {});
      InstallMoveStore(t);
    });
    ASSERT_TRUE(db->Connected());
  }
  void TearDown() override {
    db->Stop();
    SetItemManager(nullptr);
  }
  void Drain() {
    std::promise<void> done;
    std::future<void> f = done.get_future();
    db->Async([&done] { done.set_value(); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  // A list whose changes go to the worker, each step in one transaction.
  TPaimaiHooks Hooks(AuctionRecorder& rec) {
    TPaimaiHooks h = rec.Hooks();
    h.commit = [this](TPaimaiCommit c) { db->PostMsg(kMoveStepRequest, 0, AuctionCommitStep(std::move(c), Links()).release()); };
    return h;
  }
  // Mails as the template's plain form; the items' takes kept.
  TAuctionCommitLinks Links() {
    TAuctionCommitLinks l;
    l.mailOf = [](const TPaimaiMail& m) {
      return std::make_unique<TMailInfo>(TMailInfo{m.nId, m.sUserID, "s", "t", {},
                                                   "[{\"Count\":" + std::to_string(m.nAmount) + ",\"Index\":" +
                                                       std::to_string(m.btCurrency) + "}]"});
    };
    l.post = [this](std::uint32_t ident, void* rec) {
      std::lock_guard<std::mutex> g(mu);
      takes.push_back(static_cast<TMailRequest*>(rec)->nId);
      (void)ident;
      delete static_cast<TMailRequest*>(rec);
      return true;
    };
    return l;
  }
  std::mutex mu;
  std::vector<std::int64_t> takes;

  FakeClock clock{1'000'000, kAuctionTestUnix * 1000};
  TItemMagange items;
  TempDir dir;
  CaptureLog log;
  std::unique_ptr<TDbThread> db;
};

TEST_F(AuctionListDb, ListingsAsTheyStoodComeBackAtTheNextStart) {
  AuctionRecorder rec;
  const std::int64_t now = GetUnixTime();
  {
    TPaimaiList list(Hooks(rec));
    list.AddItem(AuctionListing("unsold", "seller", 100, 0, now, -20));
    list.AddItem(AuctionListing("sold", "seller", 100, 0, now, 3600));
    list.AddItem(AuctionListing("bought", "seller", 100, 500, now, 3600));
    ASSERT_EQ(list.JoinPaimai(AuctionAsker("bidder"), "sold", 150), kPaimaiBidTaken);
    ASSERT_EQ(list.JoinPaimai(AuctionAsker("buyer"), "bought", 500), kPaimaiBoughtOut);
    // The pass ends the unsold listing (its end time passed 20 s ago).
    clock.Advance(kPaimaiPassMs);
    list.Run();
    ASSERT_EQ(list.GetItem("unsold")->btFlag, 2);
  }
  Drain();
  AuctionRecorder rec2;
  TPaimaiList loaded(rec2.Hooks());
  TPaimaiStoreHooks sh;
  ASSERT_EQ(PaimaiStoreLoad(*db, sh, [&](std::unique_ptr<TPaimai> p) { return loaded.AdoptLoaded(std::move(p)); }),
            2);
  const std::optional<TPaimaiView> unsold = loaded.GetItem("unsold");
  ASSERT_TRUE(unsold);
  EXPECT_EQ(unsold->btFlag, 2);
  EXPECT_EQ(unsold->UserID, "seller");
  const std::optional<TPaimaiView> sold = loaded.GetItem("sold");
  ASSERT_TRUE(sold);
  EXPECT_EQ(sold->btFlag, 0);
  EXPECT_EQ(sold->sCurrUser, "bidder");
  EXPECT_EQ(sold->nCurrPrice, 150);
  EXPECT_EQ(sold->joinList, (std::vector<std::string>{"bidder"}));
  EXPECT_FALSE(loaded.GetItem("bought"));
  // The seller re-lists the unsold one after the start.
  loaded.ReAddpaimai(AuctionAsker("seller"), R"({"SMakeIndex":"unsold","price":20,"type":1,"lastprice":0})");
  EXPECT_EQ(loaded.GetItem("unsold")->btFlag, 0);
}

// A step keyed by the move of the record that paid for it, asked again (a
// repeated request; a replay after a lost reply): its row, its mail, its
// item's mail and the payer's ledger row are written once, and the item's
// mail is taken for its recipient once.
TEST_F(AuctionListDb, AStepAskedAgainWritesItsRowsMailsAndLedgerRowOnce) {
  auto make = [&] {
    TPaimaiCommit c;
    c.key = TPaimaiMoveKey{"m1.7", "buyer", {}, R"({"money":[[1,-100]],"out":[],"in":[]})", nullptr};
    c.rows.emplace_back(1, std::shared_ptr<TPaimai>(AuctionListing("k9", "seller", 100, 0, GetUnixTime())));
    TPaimaiMail m;
    m.sUserID = "seller";
    m.btCurrency = 1;
    m.nAmount = 90;
    c.mails.push_back(m);
    auto item = std::make_shared<TUserItem>();
    item->SetwIndex(kAuctionTestItem);
    item->SetsMakeIndex("k9");
    c.items.emplace_back("buyer", item);
    return c;
  };
  db->PostMsg(kMoveStepRequest, 0, AuctionCommitStep(make(), Links()).release());
  db->PostMsg(kMoveStepRequest, 0, AuctionCommitStep(make(), Links()).release());
  Drain();
  EXPECT_EQ(DbOneText(*db, "SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = 'k9'"), "1");
  EXPECT_EQ(DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'seller'"), "1");
  EXPECT_EQ(DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'buyer'"), "1");
  EXPECT_EQ(DbOneText(*db, "SELECT COUNT(*) FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'm1.7'"), "1");
  EXPECT_EQ(DbOneText(*db, "SELECT FLD_USERID FROM TBL_MOVE_LEDGER WHERE FLD_MOVEID = 'm1.7'"), "buyer");
  std::lock_guard<std::mutex> g(mu);
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(std::to_string(takes[0]), DbOneText(*db, "SELECT Id FROM Tbl_Mail WHERE UserID = 'buyer'"));
}

// The list's own steps (a withdrawal, the end of a listing) are keyed each
// by an id of its own: two of them both write; one run again (as the
// worker replays a request whose commit's reply was lost) finds its key and
// writes its mails no second time.
TEST_F(AuctionListDb, TheListsOwnStepsAreKeyedEachAndAReplayWritesNothingAgain) {
  auto withdrawal = [](const std::string& key) {
    TPaimaiCommit c;
    c.rows.emplace_back(2, std::shared_ptr<TPaimai>(AuctionListing(key, "seller", 100, 0, GetUnixTime())));
    auto item = std::make_shared<TUserItem>();
    item->SetwIndex(kAuctionTestItem);
    item->SetsMakeIndex(key);
    c.items.emplace_back("seller", item);
    return c;
  };
  std::unique_ptr<TMoveStep> first = AuctionCommitStep(withdrawal("w1"), Links());
  std::unique_ptr<TMoveStep> second = AuctionCommitStep(withdrawal("w2"), Links());
  EXPECT_NE(first->sId, second->sId);
  std::vector<TMoveOutcome> outcomes;
  db->Async([&] {
    for (TMoveStep* s : {first.get(), second.get(), first.get()}) {
      TSqlStatus status = TSqlStatus::Refused;
      outcomes.push_back(MoveRunStep(*db, *s, status));
    }
  });
  Drain();
  EXPECT_EQ(outcomes, (std::vector<TMoveOutcome>{TMoveOutcome::Committed, TMoveOutcome::Committed,
                                                 TMoveOutcome::Before}));
  EXPECT_EQ(DbOneText(*db, "SELECT COUNT(*) FROM Tbl_Mail WHERE UserID = 'seller'"), "2");
}

}  // namespace
}  // namespace quarn::test
