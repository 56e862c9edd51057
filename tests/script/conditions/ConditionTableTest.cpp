// Every condition code of the built families reaches a test: none is left
// to the evaluator's "not present" report, whatever its parameters.
#include "script/conditions/CondTestKit.h"

namespace quarn::test {
namespace {

using ConditionTable = CondFixture;

TEST_F(ConditionTable, EveryFamilyCodeHasItsTest) {
  const TCondFamily families[] = {TCondFamily::Inline,      TCondFamily::ListsTexts, TCondFamily::WorldMaps,
                                  TCondFamily::Items,       TCondFamily::PlayerState, TCondFamily::Guilds};
  int codes = 0;
  for (std::int32_t code = 1; code < 2004; ++code) {
    bool mine = false;
    for (TCondFamily f : families) mine |= ConditionFamilyOf(code) == f;
    if (!mine) continue;
    ++codes;
    log.Clear();
    for (const auto& params : {std::vector<std::string>{}, std::vector<std::string>{"-1", "1", "1", "1", "1"}}) {
      Check(code, params);
      Check(code, params, true);
    }
    EXPECT_FALSE(log.Contains("not present")) << "code " << code;
  }
  // The evaluator's own four and the 207 of these families.
  EXPECT_EQ(codes, 211);
}

}  // namespace
}  // namespace quarn::test
