// The sample's Lua merchant: its "main" runs the grocer's text-script page
// through callscript and sends the player walking to the grocer (gotonow).
// A click on it brings the grocer's page (SM_MERCHANTSAY) and the walk
// order (SM_SETAUTOFINDPATH to 18:22).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldLua = SampleWorldE2E;

TEST_F(SampleWorldLua, TheLuaMerchantShowsTheGrocersPageAndWalksThePlayer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + std::to_string(merchant) + "}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    bool page = false, walk = false;
    for (const WorldMsg& m : v) {
      page = page || (m.head.Ident == SM_MERCHANTSAY && m.text.find("@prices") != std::string::npos);
      walk = walk || (m.head.Ident == SM_SETAUTOFINDPATH && m.head.Param == 18 && m.head.Tag == 22);
    }
    return page && walk;
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("File not Exist"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
