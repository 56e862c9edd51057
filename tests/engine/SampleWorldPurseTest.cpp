// The guide's purse page end to end: its conditions (in the safe zone, a
// level above 3, 100 gold) are tested by the running server for a client
// that meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

using SampleWorldPurse = SampleWorldE2E;

TEST_F(SampleWorldPurse, AClientWithEnoughGoldInTheSafeZoneGetsThePursePage) {
  editRecord = [](THumData& r) {
    r.Abil.Level = 5;
    r.MoneyArr[0] = 1000;  // gold
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t guide = 0;
  ASSERT_TRUE(AwaitNpcAt(22, 22, "向导", guide)) << Dump() << world.Logs();
  auto page = [guide](const char* words) {
    return [guide, words](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.head.Ident == SM_MERCHANTSAY && m.head.Recog == guide && m.text.find(words) != std::string::npos;
      });
    };
  };
  const std::string index = std::to_string(guide);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(Await(page("@purse"))) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@purse\"}");
  ASSERT_TRUE(Await(page("钱袋够用了"))) << Dump() << world.Logs();
  EXPECT_FALSE(page("攒够一百金币")(got));
  const std::string logs = world.Logs();
  for (const char* missing : {"script conditions", "condition read not installed", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
