// The luck rules of the spell power rolls (the drain spell's roll and the
// custom magics' defined power) are the game settings in use: the luck
// table is optional, and without it, or with a table loaded under other
// settings, luck below the top is not lucky on every roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/CombatHelpers.h"
#include "magic/custom/CustomMagic.h"
#include "magic/power/PowerRolls.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

struct LuckSettings : ::testing::Test {
  void SetUp() override {
    GameRandomize(4242);
    saved = *g_DataConfig.Get();
    magic.wPower = 10;
    magic.wMaxPower = 20;
    magic.btDefPower = 10;
    magic.btDefMaxPower = 20;
    um.MagicInfo = &magic;
  }
  void TearDown() override {
    SetLuckConfig(nullptr);
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
  }
  TGameConfig saved;
  TMagic magic;
  TUserMagic um;
};

TEST_F(LuckSettings, PowerRollsFollowTheSettingsInUse) {
  struct Table {
    bool loaded;
    bool newRules;  // the settings the table was loaded with
    std::int32_t maxLuck;
    std::vector<TLuckNode> rows;
  };
  struct Case {
    const char* what;
    Table table;
    bool newRules;  // the settings in use
    std::int32_t maxLuck, luck;
    bool alwaysTop;
  } cases[] = {
      {"no table, old rules, luck below the top", {false, false, 0, {}}, false, 9, 1, false},
      {"no table, old rules, luck at the top", {false, false, 0, {}}, false, 9, 9, true},
      {"no table, new rules", {false, false, 0, {}}, true, 9, 3, false},
      {"table loaded with top 0, top now 9", {true, false, 0, {}}, false, 9, 1, false},
      {"table loaded with top 9, top now 5", {true, false, 9, {}}, false, 5, 5, true},
      // the table's rows still decide under the new rules
      {"table loaded under the old rules, new rules now", {true, false, 9, {{3, 0, 0, 100, 0}}}, true, 9, 3, true},
  };
  TCustomMagicManager mgr;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.table.loaded) {
      auto t = std::make_shared<TLuckConfig>();
      t->bNewLuckConfig = k.table.newRules;
      t->nMaxLuckValue = k.table.maxLuck;
      t->g_LuckArr = k.table.rows;
      SetLuckConfig(t);
    } else {
      SetLuckConfig(nullptr);
    }
    ASSERT_TRUE(g_DataConfig.Modify([&](TGameConfig& c) {
      c.bNewLuckConfig = k.newRules;
      c.nMaxLuckValue = k.maxLuck;
    }));
    TBaseObject caster;
    caster.uAbil->m_nLuck = k.luck;
    std::int64_t lowMPow = 20, lowCustom = 20;
    for (int i = 0; i < 200; ++i) {
      lowMPow = std::min(lowMPow, MPow(&um, k.luck));
      lowCustom = std::min(lowCustom, mgr.GetPowerCustom(&caster, 0, &um));
    }
    if (k.alwaysTop) {
      EXPECT_EQ(lowMPow, 20);
      EXPECT_EQ(lowCustom, 20);
    } else {
      EXPECT_LT(lowMPow, 20);
      EXPECT_LT(lowCustom, 20);
    }
  }
}

}  // namespace
}  // namespace quarn
