// The ban lists with the game database worker on a real SQLite file: what
// the commands store is what the next start loads (a new list filled by
// the start's load from the same file).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbBans.h"
#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "services/bans/NewBlackList.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

class NewBlackListDb : public ::testing::Test {
 protected:
  void SetUp() override {
    db = test::StartTestDb(test::DbBackend::Sqlite, (dir.path() / kGameDbFileName).string(),
                           [](TDbThread& t) { InstallBanRequests(t, {}); });
    ASSERT_TRUE(db->Connected());
    SetBanDb(db.get());
  }
  void TearDown() override {
    SetBanDb(nullptr);
    db->Stop();
  }
  // Waits until the worker has handled everything posted before.
  void Drain() {
    std::promise<void> done;
    std::future<void> f = done.get_future();
    db->Async([&done] { done.set_value(); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  // The lists of a new start: filled by the load from the file.
  std::unique_ptr<TNewBlackList> Restart() {
    Drain();
    auto lists = std::make_unique<TNewBlackList>();
    EXPECT_TRUE(LoadBlackList(*db, lists.get()));
    return lists;
  }
  std::int64_t Rows(const std::string& table, const std::string& where = "1=1") {
    std::int64_t n = -1;
    db->Exec("SELECT COUNT(*) FROM " + table + " WHERE " + where, {}, [&](const TSqlRow& r) {
      n = r.Int(0);
      return false;
    });
    return n;
  }

  test::TempDir dir;
  test::CaptureLog log;
  std::unique_ptr<TDbThread> db;
};

// A mute on channel 2 and then on channel 0 are two bans, stored as two
// rows: after a restart channel 0 is still silenced, and a renewal or a
// removal touches only its own channel's row.
TEST_F(NewBlackListDb, ChatBansPerChannelSurviveARestart) {
  {
    TNewBlackList list;
    list.AddChatBlack(2, 30, "u1", "");
    list.AddChatBlack(0, 10, "u1", "");
  }
  std::unique_ptr<TNewBlackList> after = Restart();
  EXPECT_EQ(Rows("Qrn_Disble_Chat", "sUserId = 'u1'"), 2);
  std::int32_t left = 0;
  EXPECT_TRUE(after->IsChatBlack(0, "u1", left));
  EXPECT_GT(left, 60);
  EXPECT_TRUE(after->IsChatBlack(2, "u1", left));

  after->AddChatBlack(0, -1, "u1", "");  // renewal on channel 0 only
  EXPECT_EQ(after->DelChatBlack(2, "u1"), 1);
  Drain();
  EXPECT_EQ(Rows("Qrn_Disble_Chat", "sUserId = 'u1' AND nChannel = 0 AND nTime = -1"), 1);
  EXPECT_EQ(Rows("Qrn_Disble_Chat", "nChannel = 2"), 0);
  std::unique_ptr<TNewBlackList> again = Restart();
  EXPECT_TRUE(again->IsChatBlack(0, "u1", left));
  EXPECT_EQ(left, kChatBanForeverSecs);
  EXPECT_FALSE(again->IsChatBlack(2, "u1", left));
}

// A renewal replaces the stored row of its key: a ban shortened to end
// now does not come back at the next start from its older row.
TEST_F(NewBlackListDb, ARenewedLoginBanKeepsOneRowWithTheNewEnd) {
  {
    TNewBlackList list;
    list.AddBlack("acc", "", "10.0.0.3", "", 60);
    list.AddBlack("ACC", "", "", "", -1);
  }
  std::unique_ptr<TNewBlackList> after = Restart();
  EXPECT_EQ(Rows("Qrn_Disble_List"), 1);
  EXPECT_EQ(after->LoginBans().size(), 1u);
  EXPECT_TRUE(after->IsLoginBlack("acc", "", ""));
  after->AddBlack("acc", "", "", "", 0);  // ends now
  std::unique_ptr<TNewBlackList> again = Restart();
  EXPECT_FALSE(again->IsLoginBlack("acc", "", ""));
  EXPECT_FALSE(again->IsLoginBlack("", "", "10.0.0.3"));
  // Deleting by account keeps an address ban of its own; a deletion
  // written in another letter case removes the stored row too.
  again->AddBlack("acc2", "", "", "", -1);
  again->AddBlack("", "", "10.0.0.4", "", -1);
  again->AddBlack("Case-Acc", "", "", "", -1);
  EXPECT_TRUE(again->DelBlack("acc2", "", "10.0.0.4"));
  EXPECT_TRUE(again->DelBlack("CASE-ACC", "", ""));
  std::unique_ptr<TNewBlackList> last = Restart();
  EXPECT_FALSE(last->IsLoginBlack("acc2", "", ""));
  EXPECT_FALSE(last->IsLoginBlack("case-acc", "", ""));
  EXPECT_TRUE(last->IsLoginBlack("", "", "10.0.0.4"));
}

// Without a worker a change stays in memory and is said not stored.
TEST_F(NewBlackListDb, WithoutAWorkerAChangeIsLoggedAsNotStored) {
  SetBanDb(nullptr);
  TNewBlackList list;
  list.AddChatBlack(0, 5, "u2", "");
  list.AddBlack("acc3", "", "", "", 5);
  std::int32_t left = 0;
  EXPECT_TRUE(list.IsChatBlack(0, "u2", left));
  EXPECT_TRUE(log.Contains("is not stored: no game database worker"));
  SetBanDb(db.get());
  Drain();
  EXPECT_EQ(Rows("Qrn_Disble_Chat"), 0);
  EXPECT_EQ(Rows("Qrn_Disble_List"), 0);
}

}  // namespace
}  // namespace quarn
