// The castle in the sample world: it loads from Envir/Castle/0 with its
// gates and walls and no missing part; a copy whose start hour is the
// current hour and whose attacker file registers a guild for today starts
// the siege (its broadcast line).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldCastle = SampleWorldE2E;

// The local time now, after waiting out the last 30 seconds of an hour (so
// that the hour the test writes is still the hour when the server ticks).
std::tm CastleTestHourStart() {
  std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  if (now.tm_min == 59 && now.tm_sec >= 30) {
    std::this_thread::sleep_for(std::chrono::seconds(61 - now.tm_sec));
    t = std::time(nullptr);
    localtime_r(&t, &now);
  }
  return now;
}

TEST_F(SampleWorldCastle, TheCastleLoadsWithItsUnitsAndNoGap) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(44, 33)) << world.Logs();
  // The units are made on the castle map's first tick.
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("城堡初始化完成..") != std::string::npos; })) << world.Logs();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string logs = world.Logs();
  for (const char* gap : {"skipped: castle", "g_Castle.Initialize", "UnitObj = nil", "No map found",
                          "secret map not found", "castle:", "castle unit", "TUserCastle::Run"})
    EXPECT_EQ(logs.find(gap), std::string::npos) << gap << "\n" << logs;
  // Every unit stands at its own post (a post on a blocked cell would send
  // its unit to a random cell of the map, into the town). The appear
  // message carries the monster's definition index: 12 a gate, 13 a wall.
  struct Post {
    int x, y, idx;
  };
  for (const Post& p : {Post{42, 37, 12}, Post{44, 37, 12}, Post{46, 37, 12}, Post{43, 38, 13}, Post{45, 38, 13},
                        Post{46, 38, 13}})
    EXPECT_TRUE(Await([&p](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(),
                         [&p](const WorldMsg& m) { return IsDescAt(m, p.x, p.y) && m.head.Recog == p.idx; });
    })) << p.idx << " at " << p.x << "," << p.y << "\n" << Dump();
}

TEST_F(SampleWorldCastle, TheSiegeStartsAtTheHourForTodaysRegistration) {
  const std::tm now = CastleTestHourStart();
  char day[32];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  world.dir.Write("!Setup.txt", "[Setup]\r\nStartCastlewarTime=" + std::to_string(now.tm_hour) + "\r\n");
  world.dir.Write("Envir/Castle/0/AttackKorvathWall.txt", std::string("Wolves       \"") + day + "\"\r\n");
  // The registered guild, stored before the start (the start loads it).
  const std::string id = "{5A3E0C1B-0000-4000-8000-000000000089}";
  ASSERT_TRUE(SeedGameDb({
      "INSERT INTO TBL_GUILD_INFO (sGuildID, sGuildName, sNotice, Level, nMemberCount) VALUES ('" + id +
          "', 'Wolves', '', 1, 0)",
      "INSERT INTO TBL_GUILD_MEMBER (sGuildID, sGuildName, sUserID, btRank, btJob, btJoin, nLevel) VALUES ('" + id +
          "', 'Wolves', 'u9', 1, 0, 1, 5)",
  }));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // The war starts on the castle's first tick of the hour, which comes
  // before a client can log in: the server's own broadcast line shows it
  // (who hears a broadcast is the castle tests' part).
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("[科瓦斯 攻城战已经开始]") != std::string::npos; }))
      << world.Logs();
}

}  // namespace
}  // namespace quarn::test
