// The monster and move commands end to end: through the built server and
// the gate double the sample's game master summons two chickens in front of
// him and his client sees them appear, MOBCOUNT of map 0 counts them,
// CLEARMON kills them (the client sees them die) and POSITIONMOVE moves
// him as his client sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

class SampleWorldMonCommand : public SampleWorldE2E {
 protected:
  void Say(const std::string& msg) { SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":")" + msg + R"("})"); }
  // The number of the latest "怪物数量：n" line after `from` lines of it; -1 until one came.
  int Count(const std::vector<WorldMsg>& v, int from) const {
    static const std::regex re("怪物数量：([0-9]+)");
    int seen = 0, n = -1;
    for (const WorldMsg& m : v) {
      std::smatch mm;
      if (m.socket != sock || m.head.Ident != SM_SYSMESSAGE || !std::regex_search(m.text, mm, re)) continue;
      if (++seen > from) n = std::stoi(mm[1]);
    }
    return n;
  }
};

TEST_F(SampleWorldMonCommand, GameMasterSummonsCountsClearsAndJumps) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // Away from the spawned chickens (around (40, 32)).
  ASSERT_TRUE(EnterAs("u2", "acc2", "Gm", 8, 100, 40, 18)) << world.Logs();
  Say("@MobCount 0");
  int before = -1;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return (before = Count(v, 0)) >= 0; })) << Dump();

  // Two chickens appear next to him.
  const std::size_t from = got.size();
  Say("@Mob 鸡 2");
  std::set<std::string> summoned;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    summoned.clear();
    for (std::size_t i = from; i < v.size(); ++i) {
      const WorldMsg& m = v[i];
      if (m.socket == sock && m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m) == "鸡" &&
          std::abs(m.head.Param - 40) <= 3 && std::abs(m.head.Tag - 18) <= 3)
        summoned.insert(m.raw.substr(1, static_cast<std::uint8_t>(m.raw[0])));
    }
    return summoned.size() == 2;
  })) << Dump() << world.Logs();

  Say("@MobCount 0");
  int after = -1;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) { return (after = Count(v, 1)) >= 0; })) << Dump();
  // The map keeps making its own monsters meanwhile (spawn entries, the
  // castle's units): at least the two are counted; the clearing below
  // shows they are in the spawn groups the count walks.
  EXPECT_GE(after, before + 2);

  Say("@ClearMon 0 鸡 0");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    int dead = 0;
    for (const WorldMsg& m : v)
      if (m.socket == sock && m.head.Ident == SM_DEATH)
        for (const std::string& id : summoned)
          dead += m.text.find(id) != std::string::npos || m.raw.find(id) != std::string::npos;
    return dead >= 2;
  })) << Dump() << world.Logs();
  static const std::regex cleared("已清除怪物数: ([0-9]+)");
  int n = -1;
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v) {
      std::smatch mm;
      if (m.socket == sock && m.head.Ident == SM_SYSMESSAGE && std::regex_search(m.text, mm, cleared))
        n = std::stoi(mm[1]);
    }
    return n >= 0;
  })) << Dump();
  EXPECT_GE(n, 2);

  Say("@PositionMove 0 30 30");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (m.head.Ident == SM_SPACEMOVE_SHOW && m.head.Param == 30 && m.head.Tag == 30 &&
          m.text.find("\"UserID\":\"u2\"") != std::string::npos)
        return true;
    return false;
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("no handler for"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
