// The grocer's "@forcekick" end to end: the player of user id 57 selects it,
// gets the kick notice on its gate connection and is logged out by the
// server (its quitting save reaches the database) without closing itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using SampleWorldForceKick = SampleWorldE2E;

TEST_F(SampleWorldForceKick, TheKickedPlayerIsToldAndLoggedOut) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("57", "acc57", "Kicked", 7, 1, 20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@forcekick"), std::string::npos) << Last(SM_MERCHANTSAY)->text;
  EXPECT_EQ(world.db.QuitSaveCount("57"), 0);
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@forcekick\"}");
  ASSERT_TRUE(AwaitIdent(SM_KICK)) << Dump() << world.Logs();
  EXPECT_EQ(Last(SM_KICK)->socket, sock);
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const WorldMsg& m) { return m.head.Ident == SM_KICK; }), 1);
  // Logged out by the server: the client never closed its connection.
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("57") >= 1; })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  for (const char* missing : {"FORCEKICK (the kick by user id)", "action code 2003", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
