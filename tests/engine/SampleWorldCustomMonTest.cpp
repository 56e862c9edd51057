// The sample world's configurable monster and player-shaped monster end to
// end: both load and are made at start, and the stone fiend (race 999,
// configurable attack 1) walks up to a client and strikes it until its HP
// has fallen; the quitting save carries the lower HP.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// The fiend's first creature shown under that name; its identity in `id`.
bool ShownNamed(const std::vector<WorldMsg>& v, const char* name, std::string& id) {
  for (const WorldMsg& m : v)
    if (m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m) == name) {
      id = m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0]));
      return true;
    }
  return false;
}

TEST_F(SampleWorldE2E, TheStoneFiendStrikesTheClientWhoseHpFalls) {
  ServerProcess server(ServerBinary().string(), world.dir.path(), {});
  ASSERT_TRUE(WaitForListen(world.gatePort, 60s)) << "gate port never listened\n" << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.Logs().find("怪物刷新配置文件已经加载成功") != std::string::npos; }))
      << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.HasClient() && world.ids.HasClient(); }));
  {
    const std::string logs = world.Logs();
    for (const char* absent : {"race 999 has no class", "race 60 has no class", "人形怪加载失败",
                               "MakeDelayDrillOut", "spell engine"})
      EXPECT_EQ(logs.find(absent), std::string::npos) << absent;
  }
  ASSERT_TRUE(gate.Connect(static_cast<std::uint16_t>(world.gatePort)));
  // Three cells south of the fiend at (40, 8).
  ASSERT_TRUE(Enter(40, 11)) << world.Logs();
  std::string fiend;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return ShownNamed(v, "石魔", fiend); })) << Dump();
  // Its strikes reach the client as spells or blows of the fiend; give it
  // time for several (attack 1 cools down for 2 s).
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::count_if(v.begin(), v.end(), [&](const WorldMsg& m) {
             return (m.head.Ident == SM_HIT || m.head.Ident == SM_SPELL) && m.text.find(fiend) != std::string::npos;
           }) >= 2;
  })) << Dump();
  // The HP fell: the quitting save holds less than the 60 the client came with.
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  THumData saved;
  ASSERT_TRUE(world.db.SavedRecord("u1", saved));
  EXPECT_LT(saved.Abil.HP, 60) << world.Logs();
  EXPECT_GT(saved.Abil.HP, 0);
}

}  // namespace
}  // namespace quarn::test
