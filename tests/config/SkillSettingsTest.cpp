// Summoned creatures and the skills of the three jobs: the skill group's
// keys and order, what a first start writes, odd values in the file, and
// a save read back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"
#include "config/ConfigTestSupport.h"
#include "foundation/IniDoc.h"
#include "foundation/TextCoding.h"

namespace quarn {
namespace {

using Opt = std::optional<std::string>;

using test::GroupKeys;

// Follows the skill settings through the same stages as a running program: the order of the
// group's keys, a first load that fills the file, a load with odd values, and a save read back by
// a second store. The summoned creatures have a base name and ten rows each, and several checks
// turn on how a row without its own name borrows the base name. The fixture of the base class
// provides the folder, the store and the log; the order test uses only the registry.
class SkillSettingsTest : public test::TSetupStoreTest {};

// The expected list is built in two parts, first the numbered keys of the creatures and then the
// single keys, in the order in which the group writes them.
TEST(SkillGroupOrderTest, WritesExactlyTheListedKeysInOrder) {
  std::vector<std::string> want;
  // The name key and the other three keys need not share a stem. The third entry gives SinSuName0,
  // DragonHumLevel0, DragonCount0 and DragonLevel0, then the same four with 1, up to 9.
  struct Rows {
    const char* name;
    const char* stem;
  } rows[] = {{"Skeleton", "Skeleton"}, {"SuperSkeleton", "SuperSkeleton"},
              {"SinSuName", "Dragon"}, {"AngleName", "Angle"}};
  // Row by row and not key by key: four creatures with ten rows of four keys make 160 numbered
  // keys. The number goes at the very end of the name.
  for (auto& r : rows)
    for (int i = 0; i < 10; ++i)
      for (std::string k : {std::string(r.name), std::string(r.stem) + "HumLevel", std::string(r.stem) + "Count",
                            std::string(r.stem) + "Level"})
        want.push_back(k + std::to_string(i));
  // SkeletonCount and Skeleton without a number are the base settings and separate from the
  // numbered keys above. AngelDcEx and nIceCrossRate are missing from this list because the group
  // does not write them.
  const char* rest[] = {
      "YYBreakProc", "LimitSwordLong", "SwordLongPowerRange", "cbSwordNoAC", "cbSwordNoACEx", "SuperSkeletonCount",
      "SuperSkeleton", "SkeletonCount", "Skeleton", "DragonCount", "Dragon", "AngleCount", "Angel",
      "AngelDamageRate", "AngelPowermultiple", "AngleUseTime", "DisableAngleHint", "AngleTogetherAttack",
      "AngleReaptCallBack", "AmuletPower", "FireBoomRage", "SnowWindRange", "SnowWindPower", "EBQrn2Mode",
      "ElecBlizzardRange", "MagicAttackRage", "FenshenView", "boMagNoCheckxy", "SkillAutoLevelUp",
      "SkillAutoLevelUpMax", "boMagNoCanHitTarget", "boMagAddAccuracy", "PushHorse", "BBRecallRange", "BBkindNum",
      "cdReturnTime", "MagicAddRate", "MagTurnUndeadLevel", "MagTammingLevel", "MagTammingTargetLevel",
      "MagTammingTargetHPRate", "MagTammingCount", "YouhuoRoyaltyRateEX", "MabMabeHitRandRate",
      "MabMabeHitMinLvLimit", "MabMabeHitSucessRate", "MabMabeHitMabeTimeRate", "DisableInSafeZoneFireCross",
      "CloseFireCrossOnLeaveMap", "GroupMbAttackPlayObject", "GroupMbAttackBaoBao", "UseAmuletType",
      "nFireCrossTime", "nFireCrossRate", "KaiTianAct", "KaiTianThumpRate", "KaiTianThumpAct", "LxhyAct",
      "LxhyRange", "CrossMoonAct", "LionsRoarRange", "LionsRoarTime", "LionsRoarNoCanLevel", "LionsRoarCanHum",
      "LionsRoarCanSlave", "MagSuckHpRate", "MagWjAddTime", "MagWjBaseTime", "MagWjPowerRate", "MagWjAddPower",
      "ShieldTime", "ShieldCD", "ShieldDecAct", "ShieldBrokenRate", "ShieldUseRate", "bCSBrokenShield",
      "bLHBrokenShield", "bKTBrokenShield", "bZRBrokenShield", "StopMessageSend", "bMotaeboStone",
      "nMotaeboStoneRate", "nMotaeboStoneTime", "nDecACRate", "bMagPushSamelv", "bDeDingAllowPK", "SkillReadyTips",
      "ForBidMonsterSafeAreaPk", "Skill121NoThrough", "CloakBaseTime", "CloaklevelAddTime", "AttPowerUp",
      "AttPowerCloakUp", "DisableFirehitShowInfo", "DisableDoubleFirehit", "DisableDoubleLYhit",
      "DisableDoubleXKhit", "DisableDoubleZRhit", "ElementPHLY", "ElementPHLH", "ElementPHXK", "ElementPHBY",
      "ElementPHGS", "ElementPHCS", "ElementPHKD", "ElementQrn0", "ElementQrn1", "ElementQrn2", "ElementQrn3",
      "BoneFammDcEx", "SuperBoneFammDcEx", "bKillInTenStepStone", "nKillInTenStepStoneRate",
      "nKillInTenStepStoneTime", "bKillInTenStepStoneLowLevel", "nKillInTenStepPowerRate",
      "nKillInTenStepMoveRange", "nKillInTenStepActRange", "bKillInTenStepUnThroughBarrier",
      "bKillInTenStepUnThroughNPC", "bKillInTenStepUnThroughGuard", "bKillInTenStepUnThroughPlay",
      "bKillInTenStepSlient", "nDeathEyePower", "nDeathEyeFirePower", "nDeathEyeFireTime", "nDeathEyePowder",
      "nDeathEyePoisonPower", "nDeathEyePoisonTime", "bDeathEyeSlient", "nSplitAmuletPower", "nSplitAmuletSet",
      "nSplitAmuletDecay", "nSplitAmuletReboundCount", "bSplitAmuletSlient", "bSeizeDragonSeizePlayer",
      "bSeizeDragonForbidInSafe", "bSeizeDragonLowLevel", "bSeizeDragonLowReLevel", "bSeizeDragonSlient",
      "nIceSicklePower", "nIceSickleRange", "nIceSickleFrozenRate", "nIceSickleFrozenTime",
      "bIceSickleFrozenLowLevel", "bIceSickleSlient", "FrostRainAttackRange", "FrostRainCoolRate",
      "FrostRainCoolTime", "FrostRainDamageRate", "FrostRainLevelLimit", "FrostRainSlient", "DisableMotaeboSameLv",
      "DisableMotaeboSameZs", "DisableMotaeboHint", "DisableMotaeboSameLvEX", "DisableMotaeboSameZsEX",
      "DisableMotaeboHintEX", "ActorLockTime", "FullMF", "ShowHZ", "FenshenCnt", "FenshenTime", "bYJSCheced"};
  want.insert(want.end(), std::begin(rest), std::end(rest));
  EXPECT_EQ(GroupKeys(nMagicSkill), want);

  // The ice wall's rate belongs to the monster page.
  auto mon = GroupKeys(nMonSet);
  // Only the presence of the key is checked here, not its place in the monster group.
  EXPECT_NE(std::find(mon.begin(), mon.end(), "nIceCrossRate"), mon.end());
}

// The creatures differ in what reaches the file: empty skeleton rows are written as keys with no
// text, but the name rows SinSuName and AngleName are not written. The numbers run from 0 to 9, so
// SkeletonHumLevel9 is there and SkeletonHumLevel10 is not.
TEST_F(SkillSettingsTest, FirstStartWritesTheBuiltInValues) {
  Start();
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    Opt text;  // nullopt: not written by the load
  } cases[] = {
      {"Names", "Skeleton", "变异骷髅"}, {"Names", "Dragon1", "神兽1"}, {"Names", "Angel", "月灵"},
      {"Names", "Skeleton0", ""},        {"Names", "SuperSkeleton9", ""}, {"Setup", "SkeletonHumLevel9", "0"},
      {"Setup", "DragonLevel0", "0"},    {"Setup", "AngleCount9", "0"},  {"Setup", "AngleCount", "1"},
      {"Names", "SinSuName0", std::nullopt}, {"Names", "AngleName9", std::nullopt},
      {"Setup", "SkeletonHumLevel10", std::nullopt},
      {"Setup", "AngleTogetherAttack", "1"}, {"Setup", "AngleReaptCallBack", "1"},
      {"Setup", "AngelDcEx", "0"},       {"Setup", "BBRecallRange", "15"}, {"Setup", "BBkindNum", "2"},
      {"Setup", "UseAmuletType", std::nullopt}, {"Setup", "SkillAutoLevelUp", "1"},
      {"Setup", "SkillAutoLevelUpMax", "3"}, {"Setup", "cdReturnTime", "2"}, {"Setup", "ForBidMonsterSafeAreaPk", "1"},
      {"Setup", "ElementQrn3", "100"},   {"Setup", "GroupMbAttackBaoBao", "1"}, {"Setup", "GroupMbAttackPlayObject", "0"},
      {"Setup", "LionsRoarCanHum", std::nullopt}, {"Setup", "ActorLockTime", "750"},
      {"Setup", "nIceCrossRate", "100"}, {"Setup", "bYJSCheced", "1"}, {"Setup", "FenshenTime", "65535"},
      {"Setup", "MagTammingTargetHPRate", "100"}, {"Setup", "MagWjPowerRate", "50"},
      {"Setup", "nDeathEyePowder", "0"}, {"Setup", "nSplitAmuletSet", "0"}, {"Setup", "bSplitAmuletSlient", "1"},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key);
    // The optional keeps an empty Skeleton0 apart from an absent SinSuName0.
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.text);
  }
  // Although their name keys are absent from the file, the rows of DragonArray and AngleArray hold
  // the base name in memory. The skeleton rows do not borrow and stay empty.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(store->DragonArray[i].sMonName, "神兽") << i;
    EXPECT_EQ(store->AngleArray[i].sMonName, "月灵") << i;
    EXPECT_EQ(store->SkeletonArray[i].sMonName, "") << i;
  }
  EXPECT_TRUE(store->boAngleTogetherAttack);
  // The load only reads this key, so the file does not show the 0.
  EXPECT_EQ(store->nUseAmuletType, 0);
}

// All rows go into one file and one load, and some depend on each other: SinSuName4 is missing and
// expects 白龙, the base name set by the Dragon row. Changing that row changes both.
TEST_F(SkillSettingsTest, OddValuesInTheFile) {
  struct Case {
    const char* section;
    const char* key;
    Opt stored;  // nullopt: no such key in the file
    Opt file;    // the file's value after the load
    std::function<std::string(const TGameConfig&)> field;
    std::string want;
    // False unless a row says otherwise, so the rows without it also prove that their odd value is
    // taken without a warning.
    bool warned = false;
  };
  auto num = [](auto v) { return std::to_string(v); };
  // Fields marked as warned stop at their bound where others wrap: 257 in a byte gives 255 and not
  // 1, and 65536 gives 65535, while 65535 itself fits and stays silent. A row name that is present
  // but empty stays empty, as AngleName0 shows; only a missing one borrows. Of the Booleans, some
  // accept only 1, so 2 reads as false, but LimitSwordLong reads 2 as true. Text that is no
  // number, the x here, is replaced in the file by the built-in value.
  const Case cases[] = {
      // A base name keeps its first 14 bytes of the legacy code page; the file keeps the long name.
      {"Names", "Skeleton", "一二三四五六七八", "一二三四五六七八", [](auto& c) { return c.sSkeleton; }, "一二三四五六七"},
      {"Names", "Dragon", "白龙", "白龙", [](auto& c) { return c.sDragon; }, "白龙"},
      // The divine beast's rows take the base name when they have none of their own.
      {"Names", "SinSuName3", "青龙", "青龙", [](auto& c) { return c.DragonArray[3].sMonName; }, "青龙"},
      {"Names", "SinSuName4", std::nullopt, std::nullopt, [](auto& c) { return c.DragonArray[4].sMonName; }, "白龙"},
      {"Names", "AngleName0", "", "", [](auto& c) { return c.AngleArray[0].sMonName; }, ""},
      {"Setup", "SkeletonHumLevel2", "30", "30", [&](auto& c) { return num(c.SkeletonArray[2].nHumLevel); }, "30"},
      {"Setup", "SkeletonHumLevel10", "40", "40", [&](auto& c) { return num(c.SkeletonArray[9].nHumLevel); }, "0"},
      {"Setup", "AngleTogetherAttack", "0", "0", [&](auto& c) { return num(c.boAngleTogetherAttack); }, "0"},
      {"Setup", "AngleReaptCallBack", "-1", "1", [&](auto& c) { return num(c.boAngleReaptCallBack); }, "1"},
      // A plain read: a negative charm rule is taken as it stands.
      {"Setup", "UseAmuletType", "-1", "-1", [&](auto& c) { return num(c.nUseAmuletType); }, "-1"},
      {"Setup", "SkillAutoLevelUp", "0", "0", [&](auto& c) { return num(c.bSkillAutoLevelUp); }, "0"},
      // Too wide for a narrow field: cut to its bound with a warning, not wrapped.
      {"Setup", "SkillAutoLevelUpMax", "256", "256", [&](auto& c) { return num(c.nSkillAutoLevelUpMax); }, "255", true},
      {"Setup", "SwordLongPowerRange", "257", "257", [&](auto& c) { return num(c.btSwordLongPowerRange); }, "255", true},
      {"Setup", "MagWjBaseTime", "65536", "65536", [&](auto& c) { return num(c.wMagWjBaseTime); }, "65535", true},
      {"Setup", "MagWjAddTime", "65535", "65535", [&](auto& c) { return num(c.wMagWjAddTime); }, "65535"},
      // Integers of which only 1 is true; other values stay in the file.
      {"Setup", "GroupMbAttackBaoBao", "2", "2", [&](auto& c) { return num(c.boGroupMbAttackBaoBao); }, "0"},
      {"Setup", "CloseFireCrossOnLeaveMap", "2", "2", [&](auto& c) { return num(c.boCloseFireCrossOnLeaveMap); }, "0"},
      {"Setup", "bSplitAmuletSlient", "2", "2", [&](auto& c) { return num(c.bSplitAmuletSlient); }, "0"},
      {"Setup", "bKillInTenStepStone", "x", "1", [&](auto& c) { return num(c.bKillInTenStepStone); }, "1"},
      {"Setup", "LimitSwordLong", "2", "2", [&](auto& c) { return num(c.boLimitSwordLong); }, "1"},
      {"Setup", "ElementQrn0", "80", "80", [&](auto& c) { return num(c.nElementQrn2[0]); }, "80"},
      {"Setup", "ElementQrn1", std::nullopt, "100", [&](auto& c) { return num(c.nElementQrn2[1]); }, "100"},
      {"Setup", "FenshenTime", "-5", "65535", [&](auto& c) { return num(c.nFenshenTime); }, "65535"},
  };
  // A row without a stored value adds nothing to the file and so tests the missing key, as for
  // SinSuName4 and ElementQrn1.
  std::vector<TRow> rows;
  for (auto& tc : cases)
    if (tc.stored) rows.push_back({tc.section, tc.key, tc.stored->c_str()});
  Start(rows);
  TIniDoc d = SetupIni();
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key + "=" + (tc.stored ? *tc.stored : "<missing>"));
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.file);
    EXPECT_EQ(tc.field(*store), tc.want);
    // The colon and blank end the key, so a warning about SkillAutoLevelUpMax is not taken for one
    // about SkillAutoLevelUp, whose name is the beginning of the other. The log covers the whole
    // load, which is why the key must be part of the search.
    EXPECT_EQ(log.Contains(std::string(tc.key) + ": "), tc.warned);
  }
  // Seven characters of two bytes each in GBK. The limit counts these bytes, not characters and
  // not the longer UTF-8 form.
  EXPECT_EQ(GbkLength(store->sSkeleton), 14u);
}

// Saves the skill group, looks at the file, then loads it into a second store. The rule for
// borrowed names is followed both ways: an empty row is not written, and a row missing from the
// file gets the base name again.
TEST_F(SkillSettingsTest, SaveReadsBackAndWritesRowNamesOnlyWhenSet) {
  Start();
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    // The members are given in the order human level, name, count and level, which the checks
    // below confirm with 10, 2 and 3.
    c.SkeletonArray[0] = {10, "骷髅战士", 2, 3};
    c.DragonArray[2].sMonName.clear();  // falls back to the base name
    c.AngleArray[1].sMonName = "天使";
    // Two fields feed four keys: this one is also written as LionsRoarCanHum, and
    // boGroupMbAttackBaoBao as LionsRoarCanSlave. The pair is set to opposite values so that a
    // mix-up would show.
    c.boGroupMbAttackPlayObject = true;
    c.boGroupMbAttackBaoBao = false;
    c.bYJSCheced = false;
    c.nIceCrossRate = 50;
    c.nUseAmuletType = 2;
    // Above 127, so the value would turn negative if the byte were handled as signed on the way.
    c.btSwordLongPowerRange = 200;
    c.wMagWjAddPower = 300;
    c.nAngelDcEx = 9;  // no group writes it
  }));
  // Row 1 of DragonArray was never edited but holds the borrowed 神兽, and the save writes it as
  // SinSuName1. From then on that row has a name of its own, and a later change of the base name
  // no longer reaches it.
  ASSERT_TRUE(store.SaveConfig(nMagicSkill));
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    Opt text;
  } saved[] = {
      {"Names", "Skeleton0", "骷髅战士"}, {"Setup", "SkeletonHumLevel0", "10"}, {"Setup", "SkeletonLevel0", "3"},
      {"Names", "SinSuName1", "神兽"},    {"Names", "SinSuName2", std::nullopt}, {"Names", "AngleName1", "天使"},
      {"Setup", "GroupMbAttackPlayObject", "1"}, {"Setup", "LionsRoarCanHum", "1"},
      {"Setup", "GroupMbAttackBaoBao", "0"}, {"Setup", "LionsRoarCanSlave", "0"}, {"Setup", "bYJSCheced", "0"},
      {"Setup", "nIceCrossRate", "100"},  // the skill group leaves it alone
      {"Setup", "UseAmuletType", "2"},    {"Setup", "SwordLongPowerRange", "200"}, {"Setup", "MagWjAddPower", "300"},
      {"Setup", "AngelDcEx", "0"},
  };
  // nIceCrossRate still reads 100 and AngelDcEx still 0, the texts of the first start, although
  // both fields were changed in memory.
  for (auto& tc : saved) EXPECT_EQ(d.Get(tc.section, tc.key), tc.text) << tc.key;
  // The edit of nIceCrossRate has waited in memory since Modify; saving the monster page is what
  // brings the 50 into the file, and the second store depends on it.
  ASSERT_TRUE(store.SaveConfig(nMonSet));
  EXPECT_EQ(SetupIni().Get("Setup", "nIceCrossRate"), "50");

  // Created after both saves on the same folder, so its values come from the file and not from the
  // edited store.
  TConfigStore next;
  next.Create(dir.path().string());
  ASSERT_TRUE(next.Load());
  EXPECT_EQ(next->SkeletonArray[0].sMonName, "骷髅战士");
  EXPECT_EQ(next->SkeletonArray[0].nCount, 2);
  // The file has no SinSuName2, so the load fills the row from the base name again.
  EXPECT_EQ(next->DragonArray[2].sMonName, "神兽");
  EXPECT_EQ(next->AngleArray[1].sMonName, "天使");
  EXPECT_TRUE(next->boGroupMbAttackPlayObject);
  EXPECT_FALSE(next->boGroupMbAttackBaoBao);
  EXPECT_FALSE(next->bYJSCheced);
  EXPECT_EQ(next->nIceCrossRate, 50);
  EXPECT_EQ(next->nUseAmuletType, 2);
  EXPECT_EQ(next->btSwordLongPowerRange, 200);
  EXPECT_EQ(next->wMagWjAddPower, 300);
  // The edited 9 was never written, so the 0 from the first start is read.
  EXPECT_EQ(next->nAngelDcEx, 0);
}

}  // namespace
}  // namespace quarn
