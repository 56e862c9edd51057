// The sample's Lua merchant summons a chicken as the client's slave
// (recallmob) and kills the town's free monsters (killmonsters): the client
// sees the slave appear beside it and the scarecrow die and come back with
// its spawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

// Monsters shown standing within two cells of (cx, cy).
std::set<std::int32_t> LuaSlaveMonstersNear(const std::vector<WorldMsg>& v, int cx, int cy) {
  std::set<std::int32_t> out;
  for (const WorldMsg& m : v)
    for (int x = cx - 2; x <= cx + 2; ++x)
      for (int y = cy - 2; y <= cy + 2; ++y)
        if (IsMonsterAt(m, x, y)) out.insert(m.head.Recog);
  return out;
}

TEST_F(SampleWorldE2E, TheLuaMerchantSummonsASlaveAndKillsTheScarecrow) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t scarecrow = 0;
  ASSERT_TRUE(Await([&scarecrow](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (IsMonsterAt(m, 26, 20)) scarecrow = m.head.Recog;
    return scarecrow != 0;
  })) << Dump();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  const std::set<std::int32_t> before = LuaSlaveMonstersNear(got, 20, 20);

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luaslave\"}");
  // The summon's message, and a new monster beside the client.
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    const bool dog = std::any_of(v.begin(), v.end(),
                                 [](const WorldMsg& m) { return m.head.Ident == SM_DOGDIE && m.head.Recog == 1; });
    std::set<std::int32_t> near = LuaSlaveMonstersNear(v, 20, 20);
    for (std::int32_t id : before) near.erase(id);
    return dog && !near.empty();
  })) << Dump() << world.Logs();
  // The scarecrow dies where it stands ...
  ASSERT_TRUE(Await([scarecrow](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [scarecrow](const WorldMsg& m) {
      return (m.head.Ident == SM_DEATH || m.head.Ident == SM_NOWDEATH) && m.head.Recog == scarecrow;
    });
  })) << Dump() << world.Logs();
  // ... and its spawn brings one back to its cell (the client numbers what
  // it sees, so the new one may show under the old number).
  ASSERT_TRUE(Await([scarecrow](const std::vector<WorldMsg>& v) {
    bool dead = false;
    for (const WorldMsg& m : v) {
      if ((m.head.Ident == SM_DEATH || m.head.Ident == SM_NOWDEATH) && m.head.Recog == scarecrow)
        dead = true;
      else if (dead && IsMonsterAt(m, 26, 20))
        return true;
    }
    return false;
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
