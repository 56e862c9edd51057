// Hero records over the database-server link, against the database double
// on a loopback socket: new, delete, name check, save and load, and the
// answers handed to the master's queue.
#include <gtest/gtest.h>

#include <map>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "PlayerDouble.h"
#include "engine/db/FrontEngine.h"
#include "engine/user/UserHeroes.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/HexCoding.h"
#include "support/DBServerDouble.h"

namespace quarn {
namespace {

using test::WaitFor;

// The user engine as the link sees it: who is online and what was queued.
struct HeroLinkUsers : IFrontEngineUsers {
  struct Queued {
    std::string user;
    std::int32_t ident;
    std::int64_t p1, p2;
    std::string text;
  };
  std::mutex mu;
  std::vector<Queued> queued;
  std::set<std::string> online{"m1"};
  void AddUserOpenInfo(std::unique_ptr<TUserOpenInfo>) override {}
  bool OnlinePlayerAccount(const std::string&, std::string&) override { return false; }
  void KickPlayObjectEx(const std::string&, int) override {}
  int AddKickFails(const std::string&, int) override { return 0; }
  bool QueueToPlayer(const std::string& id, std::int32_t ident, std::int64_t p1, std::int64_t p2,
                     std::string_view text) override {
    std::lock_guard<std::mutex> g(mu);
    if (!online.count(id)) return false;
    // The text as the master's queue hands it on (converted to GBK).
    TSendMessage sent;
    sent.sMsg = std::string(text);
    TProcessMessage got;
    ToProcessMessage(sent, got);
    queued.push_back({id, ident, p1, p2, got.sMsg});
    return true;
  }
  std::vector<Queued> Got() {
    std::lock_guard<std::mutex> g(mu);
    return queued;
  }
};

struct HeroLinkFixture : ::testing::Test {
  test::DBServerDouble db;
  HeroLinkUsers users;
  std::unique_ptr<TFrontEngine> front;
  void SetUp() override {
    TDBLinkSettings s;
    s.nDBPort = db.Port();
    s.dwConnectInterval = 10;
    front = std::make_unique<TFrontEngine>(&users, s);
    ASSERT_TRUE(WaitFor([&] { return front->Connected(); }));
  }
  void TearDown() override { front.reset(); }
  static std::unique_ptr<TSaveRcd> Request(std::int32_t kind, const std::string& master, const std::string& arg,
                                           int level = 1) {
    auto r = std::make_unique<TSaveRcd>();
    r->sAccount = master;
    r->sUserID = arg;
    r->nHeroFlag = kind;
    r->HumanRcd.Data = test::MakeHumRecord(master, "acc", arg);
    r->HumanRcd.Data.boIsHero = true;
    r->HumanRcd.Data.Abil.Level = static_cast<decltype(r->HumanRcd.Data.Abil.Level)>(level);
    return r;
  }
  bool AwaitQueued(std::size_t n) {
    return WaitFor([&] { return users.Got().size() >= n; });
  }
};

TEST_F(HeroLinkFixture, NewSaveLoadAndDeleteRoundTrip) {
  front->AddToSaveRcdList(Request(kHeroRcdNew, "m1", "Ajax"));
  ASSERT_TRUE(AwaitQueued(1));
  auto q = users.Got();
  EXPECT_EQ(q[0].ident, RM_HERODBRESULT);
  EXPECT_EQ(q[0].p1, 1);
  EXPECT_EQ(q[0].p2, 1);
  // A second hero of the same master is refused.
  front->AddToSaveRcdList(Request(kHeroRcdNew, "m1", "Other"));
  ASSERT_TRUE(AwaitQueued(2));
  EXPECT_EQ(users.Got()[1].p2, -3);

  front->AddToSaveRcdList(Request(kHeroRcdSave, "m1", "Ajax", 7));
  ASSERT_TRUE(WaitFor([&] { return db.HeroSaveCount() == 1; }));
  THumData saved;
  ASSERT_TRUE(db.HeroRecord("m1", saved));
  EXPECT_EQ(saved.Abil.Level, 7);

  front->AddToSaveRcdList(Request(kHeroRcdLoad, "m1", ""));
  ASSERT_TRUE(AwaitQueued(3));
  q = users.Got();
  EXPECT_EQ(q[2].ident, RM_HERORCDLOADED);
  THumData loaded;
  ASSERT_TRUE(loaded.fromstring(StrDecodestring(q[2].text)));
  EXPECT_EQ(loaded.sChrName.Get(), "Ajax");
  EXPECT_EQ(loaded.Abil.Level, 7);

  front->AddToSaveRcdList(Request(kHeroRcdDelete, "m1", "h1"));
  ASSERT_TRUE(AwaitQueued(4));
  q = users.Got();
  EXPECT_EQ(q[3].p1, 2);
  EXPECT_EQ(q[3].p2, 1);
  EXPECT_FALSE(db.HeroRecord("m1", saved));
  // Nothing stored: a load brings nothing to the master.
  front->AddToSaveRcdList(Request(kHeroRcdLoad, "m1", ""));
  ASSERT_TRUE(WaitFor([&] { return db.HeroLoadCount() == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(users.Got().size(), 4u);
}

// A record holding game texts (GBK bytes) and high binary bytes reaches
// the master byte for byte through its queue.
TEST_F(HeroLinkFixture, ALoadedRecordReachesTheMasterWhole) {
  auto save = Request(kHeroRcdSave, "m1", "英雄", 9);
  save->HumanRcd.Data.sCurMap.Set("比奇");
  save->HumanRcd.Data.Abil.Exp = 0xFFEEDDCC;
  const std::string sent = save->HumanRcd.Data.asstring();
  front->AddToSaveRcdList(std::move(save));
  ASSERT_TRUE(WaitFor([&] { return db.HeroSaveCount() == 1; }));
  front->AddToSaveRcdList(Request(kHeroRcdLoad, "m1", ""));
  ASSERT_TRUE(AwaitQueued(1));
  const auto q = users.Got();
  ASSERT_EQ(q[0].ident, RM_HERORCDLOADED);
  const std::string bytes = StrDecodestring(q[0].text);
  EXPECT_EQ(bytes.size(), kHumDataSize);
  EXPECT_EQ(bytes, sent);
  THumData loaded;
  ASSERT_TRUE(loaded.fromstring(bytes));
  EXPECT_EQ(loaded.sChrName.Get(), "英雄");
  EXPECT_EQ(loaded.sCurMap.Get(), "比奇");
}

TEST_F(HeroLinkFixture, NameCheckAnswersTheMaster) {
  db.RefuseName("Bad");
  front->AddToSaveRcdList(Request(kHeroRcdCheckName, "m1", "Good"));
  front->AddToSaveRcdList(Request(kHeroRcdCheckName, "m1", "Bad"));
  ASSERT_TRUE(AwaitQueued(2));
  const auto q = users.Got();
  EXPECT_EQ(q[0].p1, 3);
  EXPECT_EQ(q[0].p2, 1);
  EXPECT_EQ(q[1].p2, 0);
  EXPECT_EQ(db.LastNameQuery(), "m1&Bad");
}

TEST_F(HeroLinkFixture, HeroSavesWaitWhileTheDatabaseServerIsAway) {
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !front->Connected(); }));
  front->AddToSaveRcdList(Request(kHeroRcdSave, "m1", "Ajax", 9));
  // The request reaches the link's queue on its thread: it stays there,
  // unsent, kept for the recovery file.
  EXPECT_TRUE(WaitFor([&] { return front->UnsavedRecords().size() == 1u; })) << "kept for the recovery file";
  EXPECT_EQ(db.HeroSaveCount(), 0);
  db.SetAvailable(true);
  ASSERT_TRUE(WaitFor([&] { return db.HeroSaveCount() == 1; }));
  THumData saved;
  ASSERT_TRUE(db.HeroRecord("m1", saved));
  EXPECT_EQ(saved.Abil.Level, 9);
}

}  // namespace
}  // namespace quarn
