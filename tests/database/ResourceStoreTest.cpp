// The per-user resource store on a real SQLite file: the client's reads and
// updates with the 500 ms window, loads on demand while the table loads,
// refusals, a lost database, and gate threads against the store's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/resource/ResourceStore.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// What a client would receive.
class ResPlayerDouble final : public IEnginePlayer {
 public:
  // m_uid is declared before m_name, so it is set first and the name is built from the member, not
  // from the parameter it was moved out of: "UserA" gives "N-UserA".
  explicit ResPlayerDouble(std::string uid) : m_uid(std::move(uid)), m_name("N-" + m_uid) {}
  TPlayObject* AsPlayObject() override { return nullptr; }
  const std::string& UserID() const override { return m_uid; }
  const std::string& CharName() const override { return m_name; }
  const std::string& Account() const override { return m_name; }
  const std::string& IPaddr() const override { return m_name; }
  bool Ghost() const override { return false; }
  void QueueMsg(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string_view,
                std::int32_t) override {}
  void SendDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t, std::int64_t, std::int64_t,
                      std::string_view sMsg) override {
    // A reply may come on the store's thread while the test thread polls Got(), so both sides take
    // this lock.
    std::lock_guard<std::mutex> g(mu);
    sent.push_back({wIdent, nRecog, std::string(sMsg)});
  }
  void DoSaveSelf() override {}
  struct Sent {
    std::int32_t ident;
    std::int64_t recog;
    std::string body;
  };
  std::vector<Sent> Got() {
    std::lock_guard<std::mutex> g(mu);
    return sent;
  }
  // Polls up to 2000 times with 5 ms between, about ten seconds, and counts once more at the end,
  // so a reply that came during the last sleep still counts.
  bool WaitFor(std::size_t n) {
    for (int i = 0; i < 2000 && Got().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Got().size() >= n;
  }

 private:
  std::string m_uid, m_name;
  std::mutex mu;
  std::vector<Sent> sent;
};

class ResourceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (dir.path() / kGameDbFileName).string();
    test::MakeTestDbConnection(test::DbBackend::Sqlite, file);
  }
  TResourceThread::TOptions Opts() {
    TResourceThread::TOptions o;
    // The two lambdas hold the fixture's this. A test keeps its TResourceMgr as a local, so the
    // manager is gone before file, cut, hook and online are.
    o.connect = [this] {
      return std::make_unique<test::CuttableConnection>(MakeSqliteConnection(file, 200), cut, hook, true);
    };
    // online has no lock, so a test fills it before it sends the first request. A user id that is
    // not in the list, compared with case, gives null.
    o.findPlayer = [this](const std::string& uid) -> IEnginePlayer* {
      for (ResPlayerDouble* p : online)
        if (p->UserID() == uid) return p;
      return nullptr;
    };
    o.reconnectMs = 20;
    o.batchMs = 5;
    return o;
  }
  void Run(const std::string& sql) {
    auto c = MakeSqliteConnection(file);
    ASSERT_TRUE(c->Open());
    ASSERT_EQ(c->Exec(sql, {}), TSqlStatus::Ok) << c->LastError();
  }
  std::string Stored(const std::string& uid, int slot) {
    auto c = MakeSqliteConnection(file);
    EXPECT_TRUE(c->Open());
    std::string out = "<none>";
    c->Exec("SELECT ResourceData FROM userresource WHERE userid = ? AND DataID = ?", {SqlText(uid), SqlInt(slot)},
            [&](const TSqlRow& r) {
              out = r.Text(0);
              return false;
            });
    return out;
  }
  static bool Until(const std::function<bool()>& f) {
    for (int i = 0; i < 2000 && !f(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return f();
  }
  test::TempDir dir;
  std::string file;
  std::atomic<bool> cut{false};
  test::CuttableConnection::THook hook;
  std::vector<ResPlayerDouble*> online;
};

TEST_F(ResourceFixture, UpdatesKeepTheWindowAndReachTheTable) {
  test::FakeClock clock;
  test::CaptureLog log;
  TResourceMgr m(Opts());
  ASSERT_TRUE(Until([&] { return m.Thread().Inited(); }));
  ResPlayerDouble p("UserA");
  m.ClientUpdateResource(&p, 3, false, "first");
  clock.Advance(300);
  m.ClientUpdateResource(&p, 3, false, "first");  // the same text: nothing, window kept
  clock.Advance(300);                                // 600 ms after the accepted one
  // Accepted at 0 ms, repeated at 300, now 600: past the 500 ms window. Had the repeat started the
  // window anew, just 300 ms would have passed and this text would be dropped.
  m.ClientUpdateResource(&p, 3, false, "second");
  EXPECT_EQ(m.Thread().GetUserRes("UserA", 3), "second");
  clock.Advance(300);
  // 900 ms on the fake clock, 300 after "second" was taken: inside the window, so the text is
  // dropped and memory keeps "second".
  m.ClientUpdateResource(&p, 3, false, "dropped");
  EXPECT_TRUE(log.Contains("保存资源过于频繁", TLogChannel::Debug));
  EXPECT_EQ(m.Thread().GetUserRes("usera", 3), "second") << "user ids differing in case share their texts";
  m.ClientUpdateResource(&p, 3, true, "forced");
  EXPECT_EQ(m.Thread().GetUserRes("UserA", 3), "forced");
  // Memory has the text at once, the table not before the queue is written, so the row is read
  // after Pending() falls to 0.
  ASSERT_TRUE(Until([&] { return m.Thread().Pending() == 0; }));
  EXPECT_EQ(Stored("UserA", 3), "forced");
  // Reads from memory: the stored text, and an unwritten slot empty, Recog = slot.
  m.ClientGetResource(&p, 3);
  m.ClientGetResource(&p, 9);
  const auto got = p.Got();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].ident, SM_GetResource);
  EXPECT_EQ(got[0].recog, 3);
  EXPECT_EQ(got[0].body, "forced");
  EXPECT_EQ(got[1].recog, 9);
  EXPECT_EQ(got[1].body, "");
}

TEST_F(ResourceFixture, ReadsDuringTheLoadAreAnsweredOnceLoaded) {
  Run("INSERT INTO userresource (userid, DataID, ResourceData) VALUES ('UserB', 4, 'kept text')");
  cut = true;  // the table cannot load yet
  TResourceMgr m(Opts());
  ResPlayerDouble b("UserB"), c("UserC");
  online = {&b, &c};
  m.ClientGetResource(&b, 4);
  m.ClientGetResource(&c, 4);  // no rows: never answered
  m.ClientUpdateResource(&c, 1, false, "written while away");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(b.Got().empty());
  cut = false;
  ASSERT_TRUE(b.WaitFor(1));
  const auto got = b.Got();
  // The late answer has another shape than a read from memory: Recog is 0 and the slot travels in
  // the JSON body.
  EXPECT_EQ(got[0].recog, 0);
  EXPECT_EQ(got[0].body, R"({"DataID":4,"Resource":"kept text"})");
  ASSERT_TRUE(Until([&] { return m.Thread().Pending() == 0; }));
  EXPECT_EQ(Stored("UserC", 1), "written while away") << "the write waited for the connection";
  // Checked after UserC's write has reached the table, so the connection is back and an answer
  // would have had its chance to come.
  EXPECT_TRUE(c.Got().empty());
  EXPECT_TRUE(m.Thread().GetUserLoadObj("userb"));
}

TEST_F(ResourceFixture, RefusesOversizedTextsAndTooManySlots) {
  test::CaptureLog log;
  TResourceMgr m(Opts());
  ASSERT_TRUE(Until([&] { return m.Thread().Inited(); }));
  ResPlayerDouble p("UserD");
  // One byte over the limit is refused and, below, exactly the limit is taken. The true flag keeps
  // the time window out of this test.
  m.ClientUpdateResource(&p, 1, true, std::string(kResourceMaxText + 1, 'x'));
  EXPECT_FALSE(m.Thread().GetUserResObj("UserD", 1));
  EXPECT_TRUE(log.Contains("is refused"));
  m.ClientUpdateResource(&p, 1, true, std::string(kResourceMaxText, 'x'));
  EXPECT_TRUE(m.Thread().GetUserResObj("UserD", 1));
  // Slot 1 is filled above, so slots 2 up to the maximum bring the user to exactly
  // kResourceMaxSlots.
  for (int s = 2; s <= static_cast<int>(kResourceMaxSlots); ++s) m.ClientUpdateResource(&p, s, true, "v");
  EXPECT_TRUE(m.Thread().GetUserResObj("UserD", static_cast<int>(kResourceMaxSlots)));
  m.ClientUpdateResource(&p, 1000, true, "one too many");
  EXPECT_FALSE(m.Thread().GetUserResObj("UserD", 1000));
  EXPECT_TRUE(log.Contains("already holds"));
}

TEST_F(ResourceFixture, MalformedRowsAreSkippedAtLoad) {
  test::CaptureLog log;
  Run("INSERT INTO userresource (userid, DataID, ResourceData) VALUES ('', 1, 'no user')");
  Run("INSERT INTO userresource (userid, DataID, ResourceData) VALUES ('UserE', 2, 'fine')");
  TResourceMgr m(Opts());
  ASSERT_TRUE(Until([&] { return m.Thread().Inited(); }));
  EXPECT_EQ(m.Thread().GetUserRes("UserE", 2), "fine");
  EXPECT_TRUE(log.Contains("is skipped"));
}

TEST_F(ResourceFixture, GateThreadsAgainstTheStoreThread) {
  // There is no wait for Inited() here: the gates may write and read while the table is still
  // loading.
  TResourceMgr m(Opts());
  std::vector<std::thread> gates;
  // Each thread has a user of its own, so no other thread can overwrite its slots and the last
  // text of each slot is known.
  for (int t = 0; t < 4; ++t)
    gates.emplace_back([&, t] {
      ResPlayerDouble p("G" + std::to_string(t));
      for (int i = 0; i < 200; ++i) {
        m.ClientUpdateResource(&p, i % 8, true, "v" + std::to_string(i));
        m.ClientGetResource(&p, i % 8);
      }
    });
  for (auto& g : gates) g.join();
  ASSERT_TRUE(Until([&] { return m.Thread().Inited() && m.Thread().Pending() == 0; }));
  // Slot 7 is written when i % 8 is 7, for the last time at i = 199 (24 * 8 + 7).
  EXPECT_EQ(Stored("G3", 7), "v199");
}

}  // namespace
}  // namespace quarn
