// The game-log worker: records posted from the callers' threads come out
// as entries in the order they were posted, the player's details added
// from the settings of the moment while the player is online.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "links/gamelog/ClientLogger.h"
#include "links/gamelog/LogIdents.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

class ClientLoggerWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Modify([](TGameConfig& c) { c.nServerId = 12; });
    TConfigRuntime& rt = g_DataConfig->Runtime();
    rt.nLogCustBury.store(1);
    rt.sLogAppid.Set("app9");
    rt.sRegionServerName.Set("区一");
    logger.SetOnlineLookup([](const std::string& id) { return id == "U1"; });
    logger.SetEntrySink([this](std::string&& e) {
      std::lock_guard<std::mutex> g(mu);
      entries.push_back(GbkToUtf8(e));
    });
  }
  void TearDown() override {
    logger.Shutdown();
    TConfigRuntime& rt = g_DataConfig->Runtime();
    rt.nLogCustBury.store(0);
    rt.sLogAppid.Set("");
    rt.sRegionServerName.Set("");
    g_DataConfig.Modify([](TGameConfig& c) { c = TGameConfig(); });
  }
  // Waits on the posts' own progress: the entries count grows with them.
  void WaitUntilEntries(std::size_t n) {
    for (;;) {
      {
        std::lock_guard<std::mutex> g(mu);
        if (entries.size() >= n) return;
      }
      std::this_thread::yield();
    }
  }
  static TLogObj Player(const std::string& id) {
    TLogObj o;
    o.boLive = o.boPlayer = true;
    o.sName = "n" + id;
    o.sUserID = id;
    o.nJob = 0;
    return o;
  }

  test::FakeClock clock;
  TClientLogger logger;
  std::mutex mu;
  std::vector<std::string> entries;
};

TEST_F(ClientLoggerWorkerTest, EntriesInPostOrderWithDetailsOfOnlinePlayers) {
  logger.Start();
  logger.ItemUse(3100, Player("U1"), 1, 2, 3, 4, "", "", TLogObj{}, "");
  logger.ItemUse(3100, Player("U2"), 1, 2, 3, 4, "", "", TLogObj{}, "");  // not online: no details
  logger.SetChatPostSwitch(true);
  logger.LogError(9, "e");
  logger.Shutdown();
  logger.LogError(9, "after the stop");  // taken by nobody
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].substr(0, 5), "03100");
  EXPECT_NE(entries[0].find(R"("SMakeidx":"","appid":"app9",)"), std::string::npos) << entries[0];
  EXPECT_NE(entries[0].find(R"("job_name":"战士","job_id":0,"servid":12,"server_name":"区一","saccount":""})"),
            std::string::npos)
      << entries[0];
  EXPECT_TRUE(entries[1].ends_with(R"(,"SMakeidx":""})")) << entries[1];
  EXPECT_EQ(entries[2], "00735");
  EXPECT_EQ(entries[3].substr(0, 5), "04132");
}

// Several threads post at once: every record arrives, each thread's in
// its own order, and the online count ends where the logins and logouts
// leave it.
TEST_F(ClientLoggerWorkerTest, ManyThreadsPostAtOnce) {
  logger.Start();
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) {
        logger.Login("U" + std::to_string(t), "n", "3", 1, 0, 0, "", "", "", "", "", 0);
        logger.LogError(t, std::to_string(i));
      }
      for (int i = 0; i < kEach / 2; ++i) logger.Logout("U" + std::to_string(t), "n", "3", 1, 0, 0, "", "", "", "", "", 0);
    });
  for (auto& t : ts) t.join();
  logger.Shutdown();
  EXPECT_EQ(logger.OnlinePlayerCount(), kThreads * kEach / 2);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * (2 * kEach + kEach / 2)));
  std::vector<int> next(kThreads, 0);
  for (const std::string& e : entries) {
    if (e.rfind("04132", 0) != 0) continue;
    const int t = e[e.find("\"nLogId\":") + 9] - '0';
    const std::size_t at = e.find("\"sReserve\":\"") + 12;
    EXPECT_EQ(std::stoi(e.substr(at)), next[t]++);
  }
}

// Posts racing the stop are handled or refused, never left in the queue
// behind the stop message (the leak check of the sanitizer build sees any
// record left there); nothing arrives after the stop returned.
TEST_F(ClientLoggerWorkerTest, PostsRacingTheStopAreNeverLeftQueued) {
  logger.Start();
  std::atomic<bool> go{true};
  std::vector<std::thread> ts;
  for (int t = 0; t < 3; ++t)
    ts.emplace_back([this, &go] {
      while (go.load()) {
        logger.LogError(1, "x");
        logger.SetChatPostSwitch(true);
      }
    });
  WaitUntilEntries(50);
  logger.Shutdown();
  std::size_t atStop = 0;
  {
    std::lock_guard<std::mutex> g(mu);
    atStop = entries.size();
  }
  go.store(false);
  for (auto& t : ts) t.join();
  std::lock_guard<std::mutex> g(mu);
  EXPECT_EQ(entries.size(), atStop);
  EXPECT_GE(atStop, 50u);
}

}  // namespace
}  // namespace quarn
