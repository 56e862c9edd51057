// The sample's Lua merchant gives the client a puppy (createpet), calls it
// out (recallpet) and tells how many pets the client has (getpetcount): the
// client is told of its new pet (6400), sees the puppy beside it and reads
// the count; at log-out the pet's record reaches the database server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/records/PetData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

constexpr int kLuaPetPuppyIdx = 14;

TEST_F(SampleWorldE2E, TheLuaMerchantGivesACalledOutPuppy) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t merchant = 0;
  ASSERT_TRUE(AwaitNpcAt(16, 20, "卢阿商人", merchant)) << Dump() << world.Logs();
  const std::string index = std::to_string(merchant);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();

  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@luapet\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    bool info = false, shown = false, count = false;
    for (const WorldMsg& m : v) {
      info = info || (m.head.Ident == SM_USERPETSINFO && m.text.rfind(std::to_string(kLuaPetPuppyIdx) + ",", 0) == 0);
      shown = shown || (m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m).find("小狗") == 0 &&
                        std::abs(m.head.Param - 20) <= 2 && std::abs(m.head.Tag - 20) <= 2);
      count = count || (m.head.Ident == SM_SYSMESSAGE && m.text.find("Lua pets: 1") != std::string::npos);
    }
    return info && shown && count;
  })) << Dump() << world.Logs();

  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return !world.db.SavedPets().empty(); })) << world.Logs();
  const std::vector<TPetData> stored = world.db.SavedPets();
  EXPECT_EQ(stored.back().nMonID, kLuaPetPuppyIdx);
  EXPECT_EQ(stored.back().nLevel, 3) << "made at 2, raised to 3 by the function script's @GetNewPet";
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("is not in this server yet"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
