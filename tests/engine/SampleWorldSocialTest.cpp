// Groups and trading in the running sample server: the client's group
// request reaches the social handlers (the group is made and answered),
// and the start and the session leave none of the lines the server writes
// while groups or trading are missing.
#include <gtest/gtest.h>

#include <string>

#include "engine/SampleWorldKit.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

TEST_F(SampleWorldE2E, GroupsAndTradingAreServedByTheRunningServer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(21, 21)) << world.Logs();
  SendClient(CM_CREATEGROUP, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_CREATEGROUP_OK)) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_GROUPMEMBERS)) << Dump() << world.Logs();
  // A trade request naming nobody online is dropped without an answer.
  SendClient(CM_DEALSTART, 0, 0, 0, "nobody");
  SendClient(CM_LEAVEGROUP, 0, 0, 0, "");
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  for (const char* missing : {"SendGroupText (nobody is in a group)", "no trade can be open", "G_GroupMgr",
                              "GroupOwnerName (nobody", "GetMemberList (nobody", "marriage, groups"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing;
}

}  // namespace
}  // namespace quarn::test
