// The sample grocer's "@chickens": MONGENEX makes two chickens beside the
// player and SETNPCEFFECT shows the player the grocer's own effect; the
// client sees both chickens appear and the effect message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

constexpr int kMonGenX = 20, kMonGenY = 20;
constexpr int kGrocerIdx = 1, kGrocerEffect = 7;
// The label's range: the cells drawn lie within it of the player. Every
// cell of that square is open ground (placing ignores who stands there),
// so both creations succeed. A new monster's first run comes before its
// first look around, so it may take one step before the client is told of
// it: the first sighting lies within the range and one step.
constexpr int kMonGenRange = 2, kFirstStep = 1;

// The first sighting (SM_TURN) of each chicken, by identity.
std::map<std::string, std::pair<int, int>> ChickenSightings(const std::vector<WorldMsg>& v) {
  std::map<std::string, std::pair<int, int>> first;
  for (const WorldMsg& m : v) {
    if (m.head.Ident != SM_TURN || m.raw.size() != kDescBytes || DescName(m) != "鸡") continue;
    first.emplace(m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0])), std::make_pair(m.head.Param, m.head.Tag));
  }
  return first;
}

// The chickens first seen near (x, y), less those of `before`.
std::set<std::string> ChickensNew(const std::vector<WorldMsg>& v, int x, int y, const std::set<std::string>& before) {
  std::set<std::string> ids;
  for (const auto& [id, at] : ChickenSightings(v)) {
    if (before.count(id) != 0) continue;
    const int reach = kMonGenRange + kFirstStep;
    if (std::abs(at.first - x) <= reach && std::abs(at.second - y) <= reach) ids.insert(id);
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
  // No chicken stands by the start point before the grocer calls them; the
  // town's own (seen so far anywhere) are not counted.
  EXPECT_TRUE(ChickensNew(got, kMonGenX, kMonGenY, {}).empty());
  std::set<std::string> before;
  for (const auto& [id, at] : ChickenSightings(got)) before.insert(id);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_MERCHANTSAY)->text.find("@chickens"), std::string::npos) << Last(SM_MERCHANTSAY)->text;

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@chickens\"}");
  ASSERT_TRUE(Await([&before](const std::vector<WorldMsg>& v) {
    return ChickensNew(v, kMonGenX, kMonGenY, before).size() >= 2;
  })) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_SETNPCEFFECT)) << Dump() << world.Logs();
  const WorldMsg* fx = Last(SM_SETNPCEFFECT);
  EXPECT_EQ(fx->head.Recog, kGrocerIdx);
  EXPECT_EQ(fx->head.Param, kGrocerEffect);
  EXPECT_EQ(ChickensNew(got, kMonGenX, kMonGenY, before).size(), 2u) << Dump();

  const std::string logs = world.Logs();
  for (const char* absent : {"MONGENEX not present", "SETNPCEFFECT not present", "脚本错误"})
    EXPECT_EQ(logs.find(absent), std::string::npos) << absent << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
