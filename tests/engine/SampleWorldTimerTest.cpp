// A script timer end to end: the grocer's "@timer" sends a green line and
// sets timer 1 (one second, two runs); the manager's "@OnTimer1" sends a
// centre message on each run, and after the second run the timer is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldTimer = SampleWorldE2E;

std::size_t SampleTimerCount(const std::vector<WorldMsg>& v, const std::string& words) {
  return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [&](const WorldMsg& m) {
    return m.head.Ident == SM_SYSMESSAGE && m.text.find(words) != std::string::npos;
  }));
}

TEST_F(SampleWorldTimer, TheGrocersTimerRunsTwiceThenStops) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@timer"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@timer\"}");
  const std::string centre = "\"Type\":6,\"FColor\":250,\"BColor\":0,\"Msg\":\"TimerTick\",\"Time\":3";
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return SampleTimerCount(v, centre) >= 2; }))
      << Dump() << world.Logs();
  EXPECT_EQ(SampleTimerCount(got, "计时开始\""), 1u) << Dump();
  // The timer is gone after its second run: nothing more comes.
  EXPECT_FALSE(Await([&](const std::vector<WorldMsg>& v) { return SampleTimerCount(v, centre) > 2; }, 2500))
      << Dump();
  const std::string logs = world.Logs();
  for (const char* missing : {"PlayMoveMsg", "脚本错误", "SETONTIMER not present"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
