// The sample's Lua merchant teaches a skill and forces PK mode: its
// "@luaskill" label calls addskill (the basic sword skill, 3) and
// setattackmode (mode 6 for two seconds). The client learns the skill,
// then is told the forced mode and, when the two seconds are over, the
// mode it had before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldLuaSkill = SampleWorldE2E;

TEST_F(SampleWorldLuaSkill, TheLuaMerchantTeachesASkillAndForcesPkModeForAWhile) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luaskill\"}");
  // The skill first, then the forced mode, then the old mode back.
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    int stage = 0;
    for (const WorldMsg& m : v) {
      if (stage == 0 && m.head.Ident == SM_ADDMAGIC && m.head.Recog == 3) stage = 1;
      else if (stage == 1 && m.head.Ident == SM_CHANGEATTACKMODE && m.head.Recog == 6) stage = 2;
      else if (stage == 2 && m.head.Ident == SM_CHANGEATTACKMODE && m.head.Recog != 6) stage = 3;
    }
    return stage == 3;
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
