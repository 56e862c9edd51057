#pragma once
// A player with a map, a function NPC, item definitions and a bag for the
// wear and use tests; the system lines and client answers read back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {

// Definition indexes of the kit.
enum : std::int32_t {
  kWoodSword = 1001, kIronSword = 1002, kManDress = 1003, kWomanDress = 1004, kCandle1 = 1010, kCandle5 = 1011,
  kPotionG7 = 1020, kPotionG8 = 1021, kPotion99 = 1022, kFood = 1030, kFashion66 = 1040, kFashion67 = 1041,
  kScript2 = 1050, kPack = 1060, kPiece = 1061, kBox = 1070, kBoxInBox = 1071, kGem = 1072, kBead = 1080,
  kGodBless35 = 1090, kReturnScroll = 1100, kForbidSword = 1110, kMageStaff = 1111,
};

class PlayUseFixture : public PlayerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TItem& Def(std::int32_t idx, const std::string& name, std::uint16_t stdMode);
  void Publish();
  // A player on the kit's map with room to carry and wear.
  TPlayObject* Player(const std::string& name = "Hero1");
  TUserItem* Give(TPlayObject* p, std::int32_t idx, std::int32_t count = 0, std::int64_t makeIndex = 0);
  TUserItem* Wear(TPlayObject* p, int slot, std::int32_t idx, std::int64_t makeIndex = 0);
  // The texts of the system lines sent since the last Clear.
  std::vector<std::string> Lines();
  // Client messages of an ident.
  std::vector<TSentMsg> Of(std::int32_t ident);

  TItemMagange mgr;
  std::unique_ptr<TItemTables> tables = std::make_unique<TItemTables>();
  FakeScriptHost host;
  FakeNpc function{"function"}, manager{"manager"};
  TEnvirnoment map;
  std::int64_t nextMake = 5000000;  // real (not virtual) make indexes
};

}  // namespace quarn::test
