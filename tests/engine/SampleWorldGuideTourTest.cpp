// The guide's tour over the gate link: the client picks "@tour", hears the
// sound and is moved to the tour's cell of map 0; the quitting save holds
// that cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/ServerProcess.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

TEST_F(SampleWorldE2E, TheGuidesTourPlaysItsSoundAndMovesTheClient) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t guide = 0;
  ASSERT_TRUE(AwaitNpcAt(22, 22, "向导", guide)) << Dump() << world.Logs();
  const std::string index = std::to_string(guide);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@tour\"}");
  ASSERT_TRUE(AwaitIdent(SM_PLAYSOUND)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_PLAYSOUND)->text.find("\"id\":12"), std::string::npos) << Last(SM_PLAYSOUND)->text;

  // The move lands before the client leaves: the client is shown on the
  // tour's cell, so the quitting save cannot race the move.
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SPACEMOVE_SHOW && m.head.Param == 25 && m.head.Tag == 25;
    });
  })) << Dump() << world.Logs();

  gate.SendFrame(GM_CLOSE, sock);
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.sCurMap.Get(), "0");
  EXPECT_EQ(saved.wCurX, 25) << world.Logs();
  EXPECT_EQ(saved.wCurY, 25);
  EXPECT_EQ(world.Logs().find("脚本错误"), std::string::npos);
}

}  // namespace
}  // namespace quarn::test
