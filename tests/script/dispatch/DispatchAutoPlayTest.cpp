// STARTAUTOPLAYGAME and STOPAUTOPLAYGAME on a real player: the client is
// told where to start playing by itself, and told to stop; nothing is
// missing on the way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DispatchTestKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

TEST_F(DispatchActionsTest, AutoPlayStartsWhereThePlayerStandsAndStops) {
  TPlayObject* p = Player();
  CaptureLog log;
  gate.Clear();
  Run(p, {DispatchLine(393, {})});
  auto go = Of(SM_AUTOGOTO);
  ASSERT_EQ(go.size(), 1u);
  const auto j = nlohmann::json::parse(go[0].body);
  EXPECT_EQ(j["x"], p->m_nCurrX.Get());
  EXPECT_EQ(j["y"], p->m_nCurrY.Get());
  EXPECT_EQ(j["targetType"], 50);
  EXPECT_TRUE(Of(SM_STOPAUTOATTACT).empty());
  Run(p, {DispatchLine(394, {})});
  EXPECT_EQ(Of(SM_STOPAUTOATTACT).size(), 1u);
  EXPECT_FALSE(log.Contains("not present", TLogChannel::Debug));
}

}  // namespace
}  // namespace quarn::test
