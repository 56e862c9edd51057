// Trigger labels of the function script in the running sample server: a
// label the function script defines runs on its event (a step runs
// "@Walk").
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

TEST_F(SampleWorldE2E, AStepRunsTheFunctionScriptsWalkLabel) {
  // "@Walk" hands out a potion.
  world.dir.Write("Envir/Market_Def/QFunction-0.txt", "\xEF\xBB\xBF[@Walk]\r\n#ACT\r\nGIVE 金创药 1\r\n");
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(21, 21)) << world.Logs();
  EXPECT_EQ(Last(SM_ADDITEM), nullptr) << Dump();
  ASSERT_TRUE(Step(22, 21, 2)) << Dump();
  ASSERT_TRUE(AwaitIdent(SM_ADDITEM)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_ADDITEM)->text.find("\"Index\":" + std::to_string(kPotionIndex)), std::string::npos)
      << Last(SM_ADDITEM)->text;
}

}  // namespace
}  // namespace quarn::test
