// NAVIGATION tells the client the three values of its line (a variable's
// name reads as its value); a line missing one is a script error and sends
// nothing.
#include "../dispatch/DispatchTestKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/actions/MapActions.h"
#include "script/npc/ScriptVars.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace map_navigation {

constexpr std::int32_t kNavigation = 499;

class MapNavigation : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterMapActions();
  }
  CaptureLog log;
};

TEST_F(MapNavigation, SendsItsThreeValuesAndRefusesAShortLine) {
  TPlayObject* p = Player();
  p->Vart().SetStringVal(ScriptVarNo("S1"), "12", "S1");
  gate.Clear();
  Run(p, {DispatchLine(kNavigation, {"3", "S1", "40"})});
  auto sent = Of(SM_NAVIGATION);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "3,12,40");
  for (const auto& line : {std::vector<std::string>{"3", "12", ""}, {"", "12", "40"}, {"3", "", "40"}}) {
    log.Clear();
    Run(p, {DispatchLine(kNavigation, line)});
    EXPECT_TRUE(log.Contains("NAVIGATION", TLogChannel::Script)) << line[0] << "," << line[1] << "," << line[2];
  }
  EXPECT_EQ(Of(SM_NAVIGATION).size(), 1u);
}

}  // namespace map_navigation
}  // namespace quarn::test
