// The sample world's pet end to end, through the built server: a client
// uses its puppy's pet item (cfg_item.xls, StdMode 999; the puppy is
// monster 14 of cfg_monster.xls with rows of its own in cfg_petlevel.xls,
// and pets are open in !Setup.txt); it is told of its new pet (6400) and
// the puppy appears beside it. The function NPC's "@GetNewPet" raises a
// new pet to level 3 by script (PETLEVEL). At log-out the pet is withdrawn and its
// record reaches the database server; at the next log-in it comes back
// (6400 again).
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

constexpr int kPetEggIndex = 102;
constexpr int kPuppyIdx = 14;
constexpr std::int64_t kEggMake = 900101;

bool PetInfoFor(const WorldMsg& m) {
  return m.head.Ident == SM_USERPETSINFO && m.text.rfind(std::to_string(kPuppyIdx) + ",", 0) == 0;
}

TEST_F(SampleWorldE2E, AClientHatchesItsPetWhichComesBackAtTheNextLogIn) {
  const std::string makeIndex = MakeIndexText(0, kEggMake);
  editRecord = [&](THumData& r) {
    THumanDBExtObj ext;
    ext.Initiailize();
    auto egg = std::make_unique<TUserItem>();
    egg->_wIndex = kPetEggIndex;
    egg->_MakeIndex = kEggMake;
    egg->btWhere = -1;
    egg->_nOverLap = 1;
    egg->SetsMakeIndex(makeIndex);
    ext.BagItems.Add(std::move(egg));
    r.AppendString = ext.asstring(true);
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  // The first log-in asked for the stored pets: there are none.
  ASSERT_TRUE(WaitUntil([&] { return world.db.PetLoadCount() >= 1; })) << world.Logs();

  SendClient(CM_EAT_NEW, 0, 0, 1, nlohmann::json{{"SMakeIndex", makeIndex}}.dump());
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) { return std::any_of(v.begin(), v.end(), PetInfoFor); }))
      << Dump() << world.Logs();
  const WorldMsg* info = Last(SM_USERPETSINFO);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->text, "14,小狗,18;");
  // The puppy appears beside the client.
  EXPECT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_TURN && m.raw.size() == kDescBytes && DescName(m).find("小狗") == 0 &&
             std::abs(m.head.Param - 20) <= 2 && std::abs(m.head.Tag - 20) <= 2;
    });
  })) << Dump();

  // Log-out: the pet is withdrawn and saved; the egg was spent.
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i)) EXPECT_NE(it->_wIndex, kPetEggIndex) << "the egg is spent";
  ASSERT_TRUE(WaitUntil([&] { return !world.db.SavedPets().empty(); })) << world.Logs();
  const std::vector<TPetData> stored = world.db.SavedPets();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].sOwnerUserID.Get(), "u1");
  EXPECT_EQ(stored[0].nMonID, kPuppyIdx);
  EXPECT_EQ(stored[0].nState, 0);  // withdrawn
  EXPECT_EQ(stored[0].nLevel, 3);  // set by the script
  EXPECT_EQ(stored[0].sPetGUID.Get().size(), 32u);

  // The database server keeps it for the owner: the next log-in brings it back.
  world.db.PutPet(stored[0]);
  const std::size_t before = got.size();
  editRecord = nullptr;
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 9, 20, 20, 20)) << world.Logs();
  EXPECT_TRUE(Await([before](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin() + static_cast<std::ptrdiff_t>(before), v.end(), PetInfoFor);
  })) << Dump() << world.Logs();
  const std::string logs = world.Logs();
  // No stand-in of the pets spoke (the heroes' and dummies' are another's).
  for (const char* absent : {"CreatePetByItem", "pet level manager", "g_PetLevel", "TPetManager", "cfg_petlevel",
                             "stored pet"})
    EXPECT_FALSE(StandInSpoke(logs, absent)) << absent;
}

}  // namespace
}  // namespace quarn::test
