// The auction list with the SQL worker on a real SQLite file: what the
// list hands on (1021) is what the next start loads back into a new list:
// an unsold listing waits for its seller, a running one keeps its bid and
// bidders, a bought-out one is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/defs/ItemManager.h"
#include "services/AuctionListSupport.h"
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
    db = StartTestDb(DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(),
                     [](TDbThread& t) { InstallPaimaiStore(t, {}); });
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
  // A list whose changes go to the worker.
  TPaimaiHooks Hooks(AuctionRecorder& rec) {
    TPaimaiHooks h = rec.Hooks();
    h.store = [this](std::int32_t op, std::unique_ptr<TPaimai> p) {
      db->PostMsg(static_cast<std::uint32_t>(TM_PAIMAI), static_cast<std::uint64_t>(op), p.release());
    };
    return h;
  }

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

}  // namespace
}  // namespace quarn::test
