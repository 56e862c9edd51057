// The sample's grocer clears the town's scarecrows and sends the client
// home through its script: "@clear" (CLEARMAPMON 0 稻草人) kills the
// scarecrow with no drop, "@gohome" (GOHOME) takes the client, who walked
// off, back to its home point. ("@home" itself is the script language's
// name of the main page, so the label is "@gohome".)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

TEST_F(SampleWorldE2E, TheGrocerClearsTheScarecrowAndSendsTheClientHome) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(21, 21)) << world.Logs();
  std::int32_t scarecrow = 0;
  ASSERT_TRUE(Await([&scarecrow](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (IsMonsterAt(m, 26, 20)) scarecrow = m.head.Recog;
    return scarecrow != 0;
  })) << Dump();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@clear"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  // The scarecrow dies where it stands and drops nothing.
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@clear\"}");
  ASSERT_TRUE(Await([scarecrow](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [scarecrow](const WorldMsg& m) {
      return (m.head.Ident == SM_DEATH || m.head.Ident == SM_NOWDEATH) && m.head.Recog == scarecrow;
    });
  })) << Dump() << world.Logs();
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("稻草人都清走了") != std::string::npos;
    });
  })) << Dump();
  EXPECT_FALSE(Await(Shown("金创药", 26, 20), 1500)) << Dump();
  EXPECT_FALSE(Await(Shown("金币", 26, 20), 10)) << Dump();

  // Home: the client, standing off its home point, lands on it (20, 20).
  // (No walk first: the town's roaming creatures may stand in the way.)
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@gohome\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SPACEMOVE_SHOW && m.head.Param == 20 && m.head.Tag == 20;
    });
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  for (const char* missing : {"CLEARMAPMON not present", "GOHOME not present", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
