// The castle in the sample world: it loads from Envir/Castle/0 with its
// gates and walls and no missing part; a copy whose start hour is the
// current hour and whose attacker file registers a guild for today starts
// the siege, and the client hears it.
#include <gtest/gtest.h>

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

bool CastleTestHeard(const std::vector<WorldMsg>& v, const std::string& words) {
  for (const WorldMsg& m : v)
    if (m.head.Ident == SM_SYSMESSAGE && m.text.find(words) != std::string::npos) return true;
  return false;
}

TEST_F(SampleWorldCastle, TheCastleLoadsWithItsUnitsAndNoGap) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // The units are made on the castle map's first tick.
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("城堡初始化完成..") != std::string::npos; })) << world.Logs();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string logs = world.Logs();
  for (const char* gap : {"skipped: castle", "g_Castle.Initialize", "UnitObj = nil", "No map found",
                          "secret map not found", "castle:", "TUserCastle::Run"})
    EXPECT_EQ(logs.find(gap), std::string::npos) << gap << "\n" << logs;
}

TEST_F(SampleWorldCastle, TheSiegeStartsAtTheHourForTodaysRegistration) {
  const std::tm now = CastleTestHourStart();
  char day[32];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  world.dir.Write("!Setup.txt", "[Setup]\r\nStartCastlewarTime=" + std::to_string(now.tm_hour) + "\r\n");
  world.dir.Write("Envir/Castle/0/AttackKorvathWall.txt", std::string("Wolves       \"") + day + "\"\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // The debug log reaches the files a little later than the start's lines.
  if (WaitUntil([&] { return world.Logs().find("skipped: guilds") != std::string::npos; }, 5000))
    GTEST_SKIP() << "the registration needs the guild list (the guild manager), not in this build";
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) { return CastleTestHeard(v, "[科瓦斯 攻城战已经开始]"); }))
      << Dump() << world.Logs();
}

}  // namespace
}  // namespace quarn::test
