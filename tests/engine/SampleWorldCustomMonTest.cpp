// The sample world's configurable monster and player-shaped monster end to
// end: both load and are made at start, and the stone fiend (race 999,
// configurable attack 1) strikes a client; an onlooker is shown the client's
// HP falling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <string>
#include <vector>

#include "support/ServerProcess.h"
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ServerIdents.h"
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
  // An onlooker out of the fiend's view (6 cells) but within the client's:
  // it is shown the client's health as it falls.
  ASSERT_TRUE(EnterAs("u2", "acc2", "Watcher", 8, 100, 40, 16)) << world.Logs();
  // Three cells south of the fiend at (40, 8).
  ASSERT_TRUE(Enter(40, 11)) << world.Logs();
  std::string fiend;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return ShownNamed(v, "石魔", fiend); })) << Dump();
  // Its strikes reach the client as blows of the fiend.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return (m.head.Ident == SM_HIT || m.head.Ident == SM_SPELL) && m.text.find(fiend) != std::string::npos;
    });
  })) << Dump();
  // The client's HP falls (10 to 11 a strike): the health shown about it
  // ("u1&HP&MaxHP&MP&MaxMP&amount") drops below its maximum.
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      if (m.head.Ident != SM_HEALTHSPELLCHANGED || m.text.rfind("u1&", 0) != 0) return false;
      std::vector<std::string> f;
      std::size_t at = 0;
      for (std::size_t amp; (amp = m.text.find('&', at)) != std::string::npos; at = amp + 1)
        f.push_back(m.text.substr(at, amp - at));
      f.push_back(m.text.substr(at));
      return f.size() >= 3 && std::atoll(f[1].c_str()) < std::atoll(f[2].c_str());
    });
  })) << Dump();
}

}  // namespace
}  // namespace quarn::test
