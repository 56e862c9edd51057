#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/CombatHelpers.h"
#include "magic/power/PowerRolls.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

struct RollsTest : ::testing::Test {
  void SetUp() override {
    GameRandomize(99);
    saved = *g_DataConfig.Get();
    SetLuck(false, 9);
    um.MagicInfo = &magic;
  }
  void TearDown() override {
    SetLuckConfig(nullptr);
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
  }
  // The luck rules: the game settings' switch and top luck, and a luck
  // table loaded with the same settings.
  static void SetLuck(bool newRules, int maxLuck, std::vector<TLuckNode> rows = {}) {
    SetRules(newRules, maxLuck);
    auto c = std::make_shared<TLuckConfig>();
    c->bNewLuckConfig = newRules;
    c->nMaxLuckValue = maxLuck;
    c->g_LuckArr = std::move(rows);
    SetLuckConfig(c);
  }
  static void SetRules(bool newRules, int maxLuck) {
    g_DataConfig.Modify([&](TGameConfig& g) {
      g.bNewLuckConfig = newRules;
      g.nMaxLuckValue = maxLuck;
    });
  }
  TGameConfig saved;
  TMagic magic;
  TUserMagic um;
};

TEST_F(RollsTest, MPowRangesAndLuck) {
  magic.wPower = 20;
  magic.wMaxPower = 10;  // below the base: exactly the base
  for (int i = 0; i < 20; ++i) EXPECT_EQ(MPow(&um, 0), 20);
  magic.wMaxPower = 30;
  std::set<std::int64_t> seen;
  for (int i = 0; i < 400; ++i) seen.insert(MPow(&um, 0));
  EXPECT_EQ(*seen.begin(), 20);
  EXPECT_EQ(*seen.rbegin(), 29);

  TBaseObject caster;
  caster.uAbil->m_nLuck = 9;  // at the old rules' maximum: always the top
  for (int i = 0; i < 20; ++i) EXPECT_EQ(MPowEx(&um, &caster), 30);
  SetLuck(true, 9, {{9, 0, 0, 100, 50}});  // new rules: lucky always, +50 %
  EXPECT_EQ(MPowEx(&um, &caster), 45);
  EXPECT_LT(MPowEx(&um, nullptr), 30);  // no creature: never lucky
}

// Which luck rules apply and the old rules' top luck are the game
// settings in use: without a luck table (the file is optional), or with a
// table loaded under other settings, luck below the top is not lucky on
// every roll.
TEST_F(RollsTest, LuckRulesAreTheGameSettingsInUse) {
  magic.wPower = 10;
  magic.wMaxPower = 20;
  struct Case {
    const char* what;
    bool table;             // a luck table loaded (under the other rules, top 0)
    bool newRules;          // the settings in use
    int maxLuck, luck;
    bool alwaysTop;
  } cases[] = {
      {"no table, new rules", false, true, 9, 0, false},
      {"no table, old rules, luck below the top", false, false, 9, 0, false},
      {"no table, old rules, luck at the top", false, false, 9, 9, true},
      {"table of old rules with top 0, settings now new rules", true, true, 9, 0, false},
      {"table of new rules, settings now old rules with top 5", true, false, 5, 5, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.table)
      SetLuck(!k.newRules, 0, {});
    else
      SetLuckConfig(nullptr);
    SetRules(k.newRules, k.maxLuck);
    TBaseObject caster;
    caster.uAbil->m_nLuck = k.luck;
    std::int64_t low = 20;
    for (int i = 0; i < 200; ++i) low = std::min(low, MPowEx(&um, &caster));
    if (k.alwaysTop)
      EXPECT_EQ(low, 20);
    else
      EXPECT_LT(low, 20);
  }
}

TEST_F(RollsTest, GetPowerScalingAndRateBonus) {
  magic.btTrainLv = 3;
  magic.btDefPower = 2;
  magic.btDefMaxPower = 2;
  um.btLevel = 1;
  magic.btRateType = 1;
  magic.nRatePower = 50;
  // 200 / 4 * 2 = 100, + 2, + 50 % of 200.
  EXPECT_EQ(GetPower(nullptr, 200, &um), 202);
  magic.btRateType = 2;
  EXPECT_EQ(GetPower(nullptr, 200, &um), 152);
  magic.btRateType = 0;
  um.btLevel = 0;
  EXPECT_EQ(GetPower(nullptr, 10, &um), 4);  // 10 / 4 = 2.5 rounds to 2, + 2
  EXPECT_EQ(GetPower(nullptr, 14, &um), 6);  // 3.5 rounds to 4
  TBaseObject caster;
  caster.uAbil->m_nLuck = 10;
  magic.btDefMaxPower = 7;
  EXPECT_EQ(GetPowerEx(&caster, 14, &um), 11);  // lucky: the bonus range's top
}

TEST_F(RollsTest, GetPower13AndGetRPow) {
  magic.btTrainLv = 3;
  EXPECT_EQ(GetPower13(60, &um), 30);
  EXPECT_EQ(GetRPow(5, 5), 5);
  EXPECT_EQ(GetRPow(9, 2), 9);
  std::set<std::int64_t> seen;
  for (int i = 0; i < 300; ++i) seen.insert(GetRPow(3, 6));
  EXPECT_EQ(seen, (std::set<std::int64_t>{3, 4, 5, 6}));
  magic.btRateType = 1;
  magic.nRatePower = 10;
  TCastRolls cast{nullptr, &um, 50};
  EXPECT_EQ(cast.GetRPow(7, 7), 12);  // + round(50 / 100 * 10)
}

TEST_F(RollsTest, RandRangeShuffle) {
  for (int round = 0; round < 100; ++round) {
    std::vector<std::int32_t> ret;
    RandRangeShuffle(3, 10, ret);
    ASSERT_EQ(ret.size(), 10u);
    auto end = std::find(ret.begin(), ret.end(), -1);
    ASSERT_NE(end, ret.end());
    auto k = end - ret.begin();
    EXPECT_GE(k, 1);
    EXPECT_LE(k, 3);
    std::set<std::int32_t> picks(ret.begin(), end);
    EXPECT_EQ(static_cast<long>(picks.size()), k);
    EXPECT_LT(*picks.rbegin(), 10);
  }
  bool sawFull = false;
  for (int round = 0; round < 50; ++round) {
    std::vector<std::int32_t> ret{7, 7, 7, 7};
    RandRangeShuffle(5, 2, ret);
    if (ret == std::vector<std::int32_t>{0, 1, -1, 7}) sawFull = true;
    EXPECT_EQ(ret[2], -1);
  }
  EXPECT_TRUE(sawFull);
  std::vector<std::int32_t> untouched{4};
  RandRangeShuffle(0, 5, untouched);
  EXPECT_EQ(untouched, std::vector<std::int32_t>{4});
}

}  // namespace
}  // namespace quarn
