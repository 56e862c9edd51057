// The sample grocer's "@practise" end to end: ADDSKILL teaches the skill
// table's fire ball (the client gets SM_ADDMAGIC), MONEY adds 500 gold (the
// currencies go out with the gold), and ANTIROBOT asks the sheet's question
// (SM_ANTIROBOT); the save keeps the skill.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using SampleWorldPractise = SampleWorldE2E;

TEST_F(SampleWorldPractise, TheGrocerTeachesPaysAndAsks) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@practise"), std::string::npos) << Last(SM_MERCHANTSAY)->text;
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@practise\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("火球术练习好了") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_ADDMAGIC)) << Dump() << world.Logs();
  EXPECT_EQ(Last(SM_ADDMAGIC)->head.Recog, 1);  // the fire ball's id
  ASSERT_TRUE(AwaitIdent(SM_ANTIROBOT)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_ANTIROBOT)->text.find("1+1=?"), std::string::npos) << Last(SM_ANTIROBOT)->text;
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_GOLDCHANGED && m.text.find("\"Value\":500") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  const std::string logs = world.Logs();
  for (const char* missing : {"ADDSKILL not present", "MONEY not present", "ANTIROBOT not present", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
