// The sample grocer's "@chickens": MONGENEX makes two chickens beside the
// player and SETNPCEFFECT shows the player the grocer's own effect; the
// client sees both chickens appear and the effect message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

constexpr int kMonGenX = 20, kMonGenY = 20;
constexpr int kGrocerIdx = 1, kGrocerEffect = 7;

// Identities of the chickens shown within two cells of (x, y).
std::set<std::string> ChickensBeside(const std::vector<WorldMsg>& v, int x, int y) {
  std::set<std::string> ids;
  for (const WorldMsg& m : v) {
    if (m.head.Ident != SM_TURN || m.raw.size() != kDescBytes || DescName(m) != "鸡") continue;
    if (std::abs(m.head.Param - x) > 2 || std::abs(m.head.Tag - y) > 2) continue;
    ids.insert(m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0])));
  }
  return ids;
}

TEST_F(SampleWorldE2E, TheGrocerCallsTwoChickensAndShowsItsOwnEffect) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(kMonGenX, kMonGenY)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  // No chicken stands by the start point before the grocer calls them.
  EXPECT_TRUE(ChickensBeside(got, kMonGenX, kMonGenY).empty());
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@chickens"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@chickens\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) { return ChickensBeside(v, kMonGenX, kMonGenY).size() >= 2; }))
      << Dump() << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_SETNPCEFFECT)) << Dump() << world.Logs();
  const WorldMsg* fx = Last(SM_SETNPCEFFECT);
  EXPECT_EQ(fx->head.Recog, kGrocerIdx);
  EXPECT_EQ(fx->head.Param, kGrocerEffect);
  EXPECT_EQ(ChickensBeside(got, kMonGenX, kMonGenY).size(), 2u) << Dump();

  const std::string logs = world.Logs();
  for (const char* absent : {"MONGENEX not present", "SETNPCEFFECT not present", "脚本错误"})
    EXPECT_EQ(logs.find(absent), std::string::npos) << absent << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
