// Map events in the running sample server: with map events on and a hitting
// event on the sample map, a blow the client strikes runs the event's label
// on the function script (here it hands out a potion).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

TEST_F(SampleWorldE2E, ABlowRunsTheHittingMapEventsLabel) {
  world.dir.Write("!Setup.txt", "[Setup]\r\nMapEvent=1\r\n");
  // Anywhere on map "0", no quest flag, kind 3 with no item or group test,
  // always (rate 0), the label on the function script.
  world.dir.Write("Envir/MapEvent.txt", "0 -1 0 0 -1:0 3:*:0 0 1:@HitEvent\r\n");
  const std::string qfunction = "Envir/Market_Def/QFunction-0.txt";
  world.dir.Write(qfunction, "\xEF\xBB\xBF" + world.dir.Read(qfunction) + "[@HitEvent]\r\n#ACT\r\nGIVE 金创药 1\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(21, 21)) << world.Logs();
  EXPECT_EQ(Last(SM_ADDITEM), nullptr) << Dump();
  SendClient(CM_HIT, (21 << 16) | 21, 0, 2, "");
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_ADDITEM)->text.find("\"Index\":" + std::to_string(kPotionIndex)), std::string::npos)
      << Last(SM_ADDITEM)->text;
  EXPECT_EQ(world.Logs().find("[LoadMapEvent]"), std::string::npos) << world.Logs();
}

}  // namespace
}  // namespace quarn::test
