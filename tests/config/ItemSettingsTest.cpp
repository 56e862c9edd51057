// Settings of slaves and monsters, refining and mining, lottery and luck,
// new attributes, special items and mystery suits, custom wear slots and
// elements: save group order, first start, odd values in the file, reloads
// and round trips.
#include <gtest/gtest.h>

#include <algorithm>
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
using test::Registered;

// Checks how item, slave and monster settings move between the key registry, !Setup.txt and the
// store's memory. The fixture tests start a store over a temporary folder, edit or reload the
// file, save groups, and compare both the field in memory and the text on disk, because a load may
// correct one without the other. The order test builds expected key lists with the helpers below
// and compares them with the shared registry, without a store. The last two tests work on a bare
// TGameConfig and cover its look-ups by slot, level and step.
class ItemSettingsTest : public test::TSetupStoreTest {};

// Both ends are included and the number is appended as plain decimal, so negative levels keep
// their sign: Stem("MacLv", -7, 7) gives 15 names from MacLv-7 to MacLv7. A first above last gives
// an empty list.
std::vector<std::string> Stem(const std::string& stem, int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(stem + std::to_string(i));
  return out;
}

// Parts are appended in the order given and duplicates are kept, since the result is compared
// position by position with a save group.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// For one kind the rate and the limit of an attribute stand side by side before the next
// attribute, so Ring starts UnknowRingACAddRate, UnknowRingACAddValueMaxLimit,
// UnknowRingMACAddRate. Three kinds give 3 * 5 * 2 = 30 names.
std::vector<std::string> Mystery(std::initializer_list<const char*> kinds) {
  std::vector<std::string> out;
  for (const char* k : kinds)
    for (const char* a : {"AC", "MAC", "DC", "MC", "SC"}) {
      out.push_back(std::string("Unknow") + k + a + "AddRate");
      out.push_back(std::string("Unknow") + k + a + "AddValueMaxLimit");
    }
  return out;
}

// The item family is the outer loop, so all four keys of one family come before the next: 11 * 4 =
// 44 names, from NewWeaponItemValue to XieYaoAddRate. Swapping the loops would keep the same names
// but break the expected order.
std::vector<std::string> Families() {
  std::vector<std::string> out;
  for (const char* f : {"NewWeapon", "Dress", "NeckLace19", "NeckLace202124", "ArmRing26", "Ring23", "Ring22",
                        "HelMet", "MaiP", "DunP", "XieYao"})
    for (const char* p : {"ItemValue", "MaxLimitValue", "AddValueRate", "AddRate"}) out.push_back(std::string(f) + p);
  return out;
}

// The comparison covers whole lists, so a missing key, an extra key or two swapped keys all fail.
// A key added to one of these groups has to be added here at the same position.
TEST(ItemSettingsOrderTest, GroupsWriteExactlyTheirKeysInOrder) {
  std::vector<std::string> lottery;
  // The six Gold keys come first as a block, then Min and Max alternate per prize, then the single
  // rate: 6 + 12 + 1 = 19 names. That is why the prizes are walked in two loops instead of one.
  for (int i = 1; i <= 6; ++i) lottery.push_back("WinLottery" + std::to_string(i) + "Gold");
  for (int i = 1; i <= 6; ++i) {
    lottery.push_back("WinLottery" + std::to_string(i) + "Min");
    lottery.push_back("WinLottery" + std::to_string(i) + "Max");
  }
  lottery.push_back("WinLotteryRate");
  struct Case {
    TConfigType group;
    std::vector<std::string> keys;  // a leading '?' marks a key another table registers
  } cases[] = {
      {nSlaveLevelUp,
       Join({Stem("MonUpLvNeedKillCount", 0, 13), Stem("SlaveColor", 0, 14),
             {"MasterDieMutiny", "MasterDieMutinyRate", "MasterDieMutinyPower", "MasterDieMutinySpeed",
              "BBMonAutoChangeColor", "BBMonAutoChangeColorTime", "BaoBaoPBDie", "BaoBaoActiveAttack",
              "BBAttackMode", "BBSuodingOpt", "BaoBaoMaxLevel", "BBMutinyTime", "PetLockTarget", "OffLineBBDie",
              "OffLineBBDieTime"}})},
      {nMonSet,
       {"MonOneDropGoldCount", "MonOneDropGoldRange", "DropGoldToPlayBag", "MonItemMode", "?nIceCrossRate",
        "GlobalGoldDropRate", "GlobalMonDropRate"}},
      {nMonOption, {"IntelligenceGenMon", "ClearMonTime", "GlobalMonGenRate"}},
      {nMonSay, {}},
      {nWeaponUp,
       {"UpgradeWeaponMaxPoint", "UpgradeWeaponPrice", "UpgradeFailNotBreakWeapon", "ClearExpireUpgradeWeaponDays",
        "UPgradeWeaponGetBackTime", "UpgradeWeaponMaxCount", "UpgradeWeaponDCRate", "UpgradeWeaponDCTwoPointRate",
        "UpgradeWeaponDCThreePointRate", "UpgradeWeaponMCRate", "UpgradeWeaponMCTwoPointRate",
        "UpgradeWeaponMCThreePointRate", "UpgradeWeaponSCRate", "UpgradeWeaponSCTwoPointRate",
        "UpgradeWeaponSCThreePointRate", "nWeaponExpRate", "nMinStoneCnt", "nMinJewCnt", "nMinJewAtomCnt",
        "BlackStone"}},
      {nStoneControl,
       {"MakeMineHitRate", "MakeMineRate", "StoneTypeRate", "StoneTypeRateMin", "GoldStoneMin", "GoldStoneMax",
        "SilverStoneMin", "SilverStoneMax", "SteelStoneMin", "SteelStoneMax", "BlackStoneMin", "BlackStoneMax",
        "StoneMinDura", "StoneGeneralDuraRate", "StoneAddDuraRate", "StoneAddDuraMax", "MINE3JiaoBen",
        "MINE2Stone_1", "MINE2Stone_2", "MINE2Stone_3", "MINE2Stone_4", "MINE2MakeRate", "MINE2StoneRate_1",
        "MINE2StoneRate_2", "MINE2StoneRate_3", "nMakeMineNum", "nMakeMineCDTime"}},
      {nMakeLuckControl,
       {"WeaponMakeUnLuckRate", "WeaponMakeLuckPoint1", "WeaponMakeLuckPoint2", "WeaponMakeLuckPoint3",
        "WeaponMakeLuckPoint2Rate", "WeaponMakeLuckPoint3Rate", "OnePoint", "ThrPoint", "ThrRate", "TwoPoint",
        "TwoRate", "DecRate", "MaxLuckValue", "NewLuckConfig", "nLuckToDefence", "bLuckToHumDefence"}},
      {nLotteryControl, lottery},
      {nSpiritMutiny,
       {"SpiritMutiny", "SpiritMutinyTime", "SpiritPowerRate", "SpiritPowerRandom", "SpiritKillByMonDropNum",
        "SpiritKillByHumDropNum"}},
      {nSpiritEffects, {"SPEffectBoundID", "SPBtnID"}},
      {nAddValueControl,
       Join({{"UseNewProperty", "MonDropRate", "GlobalGoldDropRate", "GlobalMonDropRate", "GlobalMonGenRate",
              "MakeRate", "JBRate", "FTValue"},
             Families(),
             {"?nPhyBjPower", "?nMagBjPower", "ItemOtherRate"},
             Stem("EquipAddValueRate", 0, 5), Stem("EquipStepLow", 0, 5), Stem("EquipStepHigh", 0, 5),
             Stem("MonEquipAddValueRate", 0, 5), Stem("MonEquipStepLow", 0, 5), Stem("MonEquipStepHigh", 0, 5)})},
      {nSpecialAttributes,
       {"ItemPowerRate", "ItemExpRate", "GuildRecallTime", "GroupRecallTime", "AttackPosionRate", "AttackPosionTime",
        "UserMoveCanDupObj", "UserMoveCanOnItem", "UserMoveTime", "PotionItemAddValue"}},
      {nMysterySuit, Mystery({"Ring", "Necklace", "HelMet"})},
      {nCustomUseItem, Stem("Where", 71, 150)},
      {nCustomMacValue,
       Join({Stem("MacLv", -7, 7), Stem("MacLvMon", -7, 7), Stem("MacLvPlay", -7, 7),
             {"QSRate", "PHRate", "LHRate", "boUseWeaponMac", "boUseMacBaoji", "NoMacAndAc"}})},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(static_cast<int>(tc.group));
    // The expected list is built at run time because a '?' key counts only when some table
    // registers it. With nIceCrossRate registered, nMonSet must write it between MonItemMode and
    // GlobalGoldDropRate; otherwise the name is dropped and its neighbours close up.
    std::vector<std::string> want;
    for (auto& k : tc.keys)
      if (k[0] != '?') want.push_back(k);
      else if (Registered(k.substr(1))) want.push_back(k.substr(1));
    // An empty expected list is a real check too: nMonSay must have no keys at all.
    EXPECT_EQ(GroupKeys(tc.group), want);
  }
  // The level values of HP and MP belong to no group.
  for (int g = 0; g < kConfigTypeCount; ++g)
    for (auto& k : GroupKeys(static_cast<TConfigType>(g))) EXPECT_EQ(k.rfind("LevelValueOf", 0), std::string::npos);
  // Without this the loop above would also pass if the level values were not registered at all.
  EXPECT_TRUE(Registered("LevelValueOfWarrHPRate"));
}

// Start() gets no rows, so it writes no !Setup.txt and the text read here comes from the load
// itself. The table separates keys the load fills in from keys it leaves out until their group is
// saved.
TEST_F(ItemSettingsTest, FirstStartWritesTheBuiltInValues) {
  Start();
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    Opt text;  // nullopt: the load does not add the key
  } cases[] = {
      {"Setup", "MonUpLvNeedKillCount0", "100"}, {"Setup", "MonUpLvNeedKillCount13", "1400"},
      {"Setup", "MonUpLvNeedKillCount14", std::nullopt}, {"Setup", "SlaveColor2", "147"},
      {"Setup", "SlaveColor14", "255"},          {"Setup", "MasterDieMutinySpeed", "5"},
      {"Setup", "BBMonAutoChangeColor", "0"},    {"Setup", "BBMonAutoChangeColorTime", "3000"},
      {"Setup", "BaoBaoPBDie", std::nullopt},    {"Setup", "BaoBaoActiveAttack", std::nullopt},
      {"Setup", "BBAttackMode", std::nullopt},   {"Setup", "IntelligenceGenMon", "1"},
      {"Names", "BlackStone", "黑铁矿"},         {"Setup", "UPgradeWeaponGetBackTime", "3600000"},
      {"Setup", "UpgradeFailNotBreakWeapon", "0"}, {"Setup", "MINE2Stone_4", "紫水晶"},
      {"Setup", "nMakeMineCDTime", "1200"},      {"Setup", "WinLottery1Gold", "1000000"},
      {"Setup", "SpiritMutinyTime", "1800000"},  {"Setup", "NewLuckConfig", "1"},
      {"Setup", "LevelValueOfWarrHPRate", "4.5"}, {"Setup", "LevelValueOfWizardHPRate", "1.8"},
      {"Setup", "MaxLuckValue", std::nullopt},   {"Setup", "SPEffectBoundID", std::nullopt},
      {"Setup", "SPBtnID", std::nullopt},        {"Setup", "DecRate", "50"},
      {"Setup", "GlobalGoldDropRate", std::nullopt}, {"Setup", "GlobalMonGenRate", std::nullopt},
      {"Setup", "XieYaoAddRate", "0"},           {"Setup", "MonEquipStepHigh5", "12"},
      {"Setup", "EquipAddValueRate0", "70"},     {"Setup", "ItemPowerRate", "10000"},
      {"Setup", "UnknowRingSCAddValueMaxLimit", "0"}, {"Setup", "UserMoveCanDupObj", "0"},
      {"Setup", "PotionItemAddValue", "2"},      {"MacConfig", "NoMacAndAc", "0"},
      {"MacConfig", "MacLv-7", "0"},             {"MacConfig", "MacLv-5", "80"},
      {"MacConfig", "MacLvMon3", "45"},          {"MacConfig", "MacLvPlay7", "0"},
      {"MacConfig", "QSRate", "120"},            {"MacConfig", "boUseWeaponMac", "1"},
      {"CustUserItem", "Where71", std::nullopt},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key);
    // An absent key equals only nullopt, so a key written with an empty value would fail the rows
    // that expect it to be left out.
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.text);
  }
  // The element keys arrive table by table, level by level.
  auto mac = d.Keys("MacConfig");
  // Asserted rather than expected, because the fixed indexes below would read past the end of a
  // shorter list.
  ASSERT_EQ(mac.size(), 51u);  // NoMacAndAc, 45 levels, five settings
  // The load adds NoMacAndAc first although its save group lists it last, so the order of loading
  // and the order of saving are separate and must not be derived from each other.
  EXPECT_EQ(mac[0], "NoMacAndAc");
  EXPECT_EQ(mac[1], "MacLv-7");
  // Index 16 is one leading key plus the 15 levels -7..7 of the first table.
  EXPECT_EQ(mac[16], "MacLvMon-7");
  EXPECT_TRUE(d.Keys("CustUserItem").empty());
  // Keys read without a presence test keep or take their defaults.
  EXPECT_TRUE(store->bBaoBaoPBDie);
  // The fields are checked as well as the file, since a key left out of the file still needs a
  // usable value in memory.
  EXPECT_FALSE(store->bBaoBaoActiveAttack);
  EXPECT_EQ(store->nBBAttackMode, 3);
  EXPECT_EQ(store->nMaxLuckValue, 9);
  EXPECT_EQ(store->nSPEffectBoundID, -1);
  EXPECT_EQ(store->nSPBtnID, -1);
  EXPECT_EQ(store->nGlobalMonGenRate, 1);
  EXPECT_EQ(store->CustomUserItem(71), "");
  // A second load over the complete file changes nothing.
  auto before = dir.Read("!Setup.txt");
  // The whole text is compared, so rewriting a value in another form or moving a key would fail as
  // well as changing one.
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(dir.Read("!Setup.txt"), before);
}

TEST_F(ItemSettingsTest, OddValuesInTheFile) {
  // Kept in a named string because a row holds only a raw pointer, which has to stay valid while
  // Start() writes the file; the later checks of the file use it too.
  const std::string longName = "超级无敌黑铁矿石头";  // 18 GBK bytes
  Start({
      {"Setup", "BBMonAutoChangeColor", "2"},
      {"Setup", "SlaveColor14", "511"},
      {"Setup", "MonUpLvNeedKillCount3", "abc"},
      {"Setup", "UpgradeFailNotBreakWeapon", "-3"},
      {"Setup", "UserMoveCanOnItem", "2"},
      {"Setup", "UserMoveCanDupObj", "1"},
      {"Setup", "GlobalMonGenRate", "-5"},
      {"Setup", "GlobalGoldDropRate", "0"},
      {"Setup", "GlobalMonDropRate", "abc"},
      {"Setup", "SPEffectBoundID", "7"},
      {"Setup", "MaxLuckValue", "12"},
      {"Setup", "LevelValueOfWarrHPRate", "0"},
      {"Setup", "LevelValueOfTaosHPRate", "3.25"},
      {"Setup", "BaoBaoPBDie", "0"},
      {"Setup", "BBAttackMode", "2"},
      {"Names", "BlackStone", longName.c_str()},
      {"MacConfig", "NoMacAndAc", "TRUE"},
      {"MacConfig", "MacLv3", "-20"},
      {"MacConfig", "MacLvPlay-6", "9"},
      {"CustUserItem", "Where150", "5,6"},
  });
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    // Read from the store while the table is being built, after the load, so it is a snapshot and
    // not a live view. Flags become 0 or 1.
    long long field;
    Opt file;  // what the file holds after the load
  } cases[] = {
      {"Setup", "BBMonAutoChangeColor", store->boBBMonAutoChangeColor, "2"},        // only 1 is true
      {"Setup", "SlaveColor14", store->SlaveColor[14], "511"},                      // low 8 bits
      {"Setup", "MonUpLvNeedKillCount3", store->MonUpLvNeedKillCount[3], "400"},
      {"Setup", "UpgradeFailNotBreakWeapon", store->boUpgradeFailNotBreakWeapon, "0"},
      {"Setup", "UserMoveCanOnItem", store->boUserMoveCanOnItem, "2"},
      {"Setup", "UserMoveCanDupObj", store->boUserMoveCanDupObj, "1"},
      {"Setup", "GlobalMonGenRate", store->nGlobalMonGenRate, "1"},
      {"Setup", "GlobalGoldDropRate", store->nGlobalGoldDropRate, "1"},
      {"Setup", "GlobalMonDropRate", store->nGlobalMonDropRate, "abc"},           // reads as 1, not rewritten
      {"Setup", "SPEffectBoundID", store->nSPEffectBoundID, "7"},
      {"Setup", "MaxLuckValue", store->nMaxLuckValue, "12"},
      {"Setup", "BaoBaoPBDie", store->bBaoBaoPBDie, "0"},
      {"Setup", "BBAttackMode", store->nBBAttackMode, "2"},
      {"MacConfig", "NoMacAndAc", store->boNoMacAndAc, "TRUE"},                  // present, reads as false
      {"MacConfig", "MacLv3", store->arrCustomMacValue[3 + 7], "45"},
      {"MacConfig", "MacLvPlay-6", store->arrCustomMacValuePlay[1], "9"},
  };
  // Matched to the rows above by position only, so a row added, removed or moved there needs the
  // same change here. Examples: 511 & 255 = 255 for SlaveColor14, while -20 for MacLv3 is refused
  // and the built-in 45 remains.
  const long long want[] = {0, 255, 400, 0, 0, 1, 1, 1, 1, 7, 12, 0, 2, 0, 45, 9};
  int n = 0;
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key);
    EXPECT_EQ(tc.field, want[n++]);
    // Field and file are judged apart because they can differ after a load. A GlobalMonGenRate of
    // -5 becomes 1 in both, while SlaveColor14 is 255 in memory and still 511 on disk.
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.file);
  }
  // A stored 0 is replaced by the built-in rate in memory and in the file, while 3.25 is accepted.
  // Exact comparison works here because 4.5 and 3.25 have exact binary forms.
  EXPECT_EQ(store->nLevelValueOfWarrHPRate, 4.5);
  EXPECT_EQ(d.Get("Setup", "LevelValueOfWarrHPRate"), "4.5");
  EXPECT_EQ(store->nLevelValueOfTaosHPRate, 3.25);
  // The ore name is cut to 14 GBK bytes in memory; the file keeps the long
  // text until the group is saved.
  EXPECT_EQ(store->sBlackStone, "超级无敌黑铁矿");
  // Seven characters of two bytes each. The limit counts GBK bytes, not characters or UTF-8 bytes,
  // so the last two characters of the long name are lost.
  EXPECT_EQ(GbkLength(store->sBlackStone), 14u);
  EXPECT_EQ(d.Get("Names", "BlackStone"), longName);
  // Slot 150 is the last custom slot, which checks the upper end of the range.
  EXPECT_EQ(store->CustomUserItem(150), "5,6");
  // The accessor takes the level itself; level -6 is array index -6 + 7 = 1, the element read
  // directly in the table above.
  EXPECT_EQ(store->CustomMacValuePlay(-6), 9);
  ASSERT_TRUE(store.SaveConfig(nWeaponUp));
  EXPECT_EQ(SetupIni().Get("Names", "BlackStone"), "超级无敌黑铁矿");

  // Flags written by the load read back as they were.
  Put({{"Setup", "BBMonAutoChangeColor", "1"}, {"MacConfig", "NoMacAndAc", "1"}, {"Names", "BlackStone", ""}});
  // The file was changed behind the store's back, so only this reload can bring the new values
  // into memory.
  ASSERT_TRUE(store.LoadConfig(false));
  EXPECT_TRUE(store->boBBMonAutoChangeColor);
  EXPECT_TRUE(store->boNoMacAndAc);
  EXPECT_EQ(store->sBlackStone, "超级无敌黑铁矿");  // an empty name is refilled with the current one
  EXPECT_EQ(SetupIni().Get("Names", "BlackStone"), "超级无敌黑铁矿");
}

// Covers keys that vanish from the file while the store is running. Depending on the key, the
// field either keeps its value or falls back to a fixed one, and neither case puts the key back.
TEST_F(ItemSettingsTest, ReloadKeepsKeysWithoutPresenceTest) {
  Start({{"Setup", "BBAttackMode", "2"}, {"Setup", "BaoBaoActiveAttack", "1"}, {"Setup", "SPBtnID", "4"},
         {"CustUserItem", "Where71", "244"}});
  // The built-in mode is 3, so starting from 2 lets the check after the reload tell a kept value
  // from a restored default.
  ASSERT_EQ(store->nBBAttackMode, 2);
  TIniDoc d = SetupIni();
  // The keys are removed outright, since an empty value is a different case from a missing key.
  for (const char* k : {"BBAttackMode", "BaoBaoActiveAttack", "SPBtnID"}) d.DeleteKey("Setup", k);
  d.DeleteKey("CustUserItem", "Where71");
  ASSERT_TRUE(d.SaveFile((dir / "!Setup.txt").string()));
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->nBBAttackMode, 2);      // the value in memory stays
  EXPECT_TRUE(store->bBaoBaoActiveAttack);
  // It was 4 before the reload, so unlike BBAttackMode this field does not keep its old value.
  EXPECT_EQ(store->nSPBtnID, -1);          // a missing identifier is -1
  EXPECT_EQ(store->CustomUserItem(71), "");  // a missing list is empty
  TIniDoc after = SetupIni();
  EXPECT_FALSE(after.HasKey("Setup", "BBAttackMode"));
  EXPECT_FALSE(after.HasKey("Setup", "SPBtnID"));
}

// Counterpart of the first-start test: keys the load leaves out do appear once their group is
// saved, including those still at their defaults.
TEST_F(ItemSettingsTest, SavesAddTheKeysTheLoadLeavesOut) {
  Start();
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nGlobalMonDropRate = 5;  // a script raises the drop multiplier
    c.nDressItemValue = 6;
    c.nHelMetItemValue = 3;
    c.nHelMetMaxLimitValue = 4;
    c.nGroupRecallTime = 30;
    c.nAttackPosionRate = 15;
    // The array starts at slot 71, so index 0 is written as Where71 and index 1 as Where72.
    c.arrCustomUserItem[0] = "244,245";
    c.arrCustomUserItem[1] = "24";
  }));
  // nMonSay has no keys and is included because saving an empty group must still succeed.
  for (TConfigType g : {nSlaveLevelUp, nMakeLuckControl, nSpiritEffects, nAddValueControl, nSpecialAttributes,
                        nCustomUseItem, nMonSay})
    ASSERT_TRUE(store.SaveConfig(g));
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  } cases[] = {
      {"Setup", "BaoBaoPBDie", "1"},     {"Setup", "BaoBaoActiveAttack", "0"}, {"Setup", "BBAttackMode", "3"},
      {"Setup", "MaxLuckValue", "9"},    {"Setup", "SPEffectBoundID", "-1"},   {"Setup", "SPBtnID", "-1"},
      {"Setup", "GlobalMonDropRate", "5"}, {"Setup", "GlobalGoldDropRate", "1"},
      {"Setup", "DressItemValue", "6"},  {"Setup", "HelMetItemValue", "3"},    {"Setup", "HelMetMaxLimitValue", "4"},
      {"Setup", "GroupRecallTime", "30"}, {"Setup", "AttackPosionRate", "15"},
      {"CustUserItem", "Where71", "244,245"}, {"CustUserItem", "Where72", "24"}, {"CustUserItem", "Where150", ""},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.key);
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.text);
  }
  // Slots 71..150 make 150 - 71 + 1 = 80 keys, so unused slots are written too, with empty text.
  EXPECT_EQ(d.Keys("CustUserItem").size(), 80u);
  // A fresh start reads the saved values back.
  TConfigStore again;
  // A second store over the same folder shares no fields with the first, so the values below can
  // only have come through the file.
  again.Create(dir.path().string());
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again->nGlobalMonDropRate, 5);
  EXPECT_EQ(again->nGroupRecallTime, 30);
  EXPECT_EQ(again->nAttackPosionRate, 15);
  EXPECT_EQ(again->nHelMetMaxLimitValue, 4);
  EXPECT_EQ(again->CustomUserItem(72), "24");
}

// Scripts change the drop divisor and the spawn multiplier in force; every
// group that writes them saves the values in force, and an edit of the
// page still reaches the file.
TEST_F(ItemSettingsTest, SavesWriteTheDropAndSpawnRatesInForce) {
  Start();
  // Written straight to the runtime values, bypassing Modify, so the settings copy does not yet
  // hold them when a save starts.
  store->Runtime().nGlobalMonDropRate.store(5);
  store->Runtime().nGlobalMonGenRate.store(3);
  struct Case {
    TConfigType group;
    const char* key;
    std::int32_t drop, gen;  // the rates in force before the save
    const char* text;
  } cases[] = {
      {nMonSet, "GlobalMonDropRate", 5, 3, "5"},
      {nMonOption, "GlobalMonGenRate", 5, 3, "3"},
      {nAddValueControl, "GlobalMonDropRate", 7, 4, "7"},
      {nAddValueControl, "GlobalMonGenRate", 7, 4, "4"},
  };
  // The rows run in order over one file. The last two use 7 and 4 because the earlier saves
  // already left 5 and 3 there, and a save that wrote nothing would otherwise pass.
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.key);
    store->Runtime().nGlobalMonDropRate.store(tc.drop);
    store->Runtime().nGlobalMonGenRate.store(tc.gen);
    ASSERT_TRUE(store.SaveConfig(tc.group));
    EXPECT_EQ(SetupIni().Get("Setup", tc.key), tc.text);
    EXPECT_EQ(store->Runtime().nGlobalMonDropRate.load(), tc.drop);  // the save changes nothing in force
    EXPECT_EQ(store->Runtime().nGlobalMonGenRate.load(), tc.gen);
  }
  // 7 is the drop rate of the last row, so reordering the table may change the value expected
  // here.
  EXPECT_EQ(store->nGlobalMonDropRate, 7);  // the settings copy follows
  // The page's edit is in force at once and is what the next save writes.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.nGlobalMonDropRate = 9; }));
  EXPECT_EQ(store->Runtime().nGlobalMonDropRate.load(), 9);
  // nMonSet saves the key that nAddValueControl wrote last, so the 9 must replace the 7 already in
  // the file whichever group does the saving.
  ASSERT_TRUE(store.SaveConfig(nMonSet));
  EXPECT_EQ(SetupIni().Get("Setup", "GlobalMonDropRate"), "9");
}

// Works on a default TGameConfig with no file. Kinds have to match a whole entry between commas,
// and when several slots list a kind the lowest slot wins.
TEST(CustomWearSlotTest, ListsHoldKindsBetweenCommas) {
  TGameConfig c;
  c.arrCustomUserItem[71 - kCustomWhereFirst] = "244,245";
  c.arrCustomUserItem[72 - kCustomWhereFirst] = "24";
  c.arrCustomUserItem[73 - kCustomWhereFirst] = "244, 245,7";
  struct Case {
    int stdMode;
    // 24 gives 72 because the 244 in slot 71 only begins with it; 4 and 45 are mere fragments of
    // entries and give -1. 244 stands in slots 71 and 73 and gives 71.
    int where;  // first slot that takes it
  } cases[] = {{24, 72}, {245, 71}, {244, 71}, {4, -1}, {45, -1}, {7, 73}, {0, -1}};
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.stdMode);
    EXPECT_EQ(c.FirstCustomWhere(tc.stdMode), tc.where);
  }
  EXPECT_FALSE(c.CustomWhereHolds(73, 245));  // a blank after the comma does not match
  EXPECT_FALSE(c.CustomWhereHolds(70, 24));   // outside the custom slots
  EXPECT_FALSE(c.CustomWhereHolds(151, 24));
  // Levels without any setup come from the built-in element tables, the same 80 that a first start
  // writes for MacLv-5.
  EXPECT_EQ(c.CustomMacValue(-5), 80);
  EXPECT_EQ(c.CustomMacValue(0), 0);
  EXPECT_EQ(c.CustomMacValueMon(4), 60);
  // Levels beyond -7..7 give 0 instead of indexing outside the 15 values, so callers may pass an
  // unchecked level.
  EXPECT_EQ(c.CustomMacValue(8), 0);
  EXPECT_EQ(c.CustomMacValue(-8), 0);
}

// Rows are tried from 0 upwards and the first whose bounds, both included, hold the step is taken.
// No match also returns 0, so a caller cannot tell it from a real hit on row 0.
TEST(EquipQualityRowTest, FirstRowHoldingTheStep) {
  TGameConfig c;
  // Rows 1 and 3 overlap on 5..6; the monster rows differ from the command rows.
  const std::int32_t lo[6] = {1, 2, 10, 5, 20, 30}, hi[6] = {1, 6, 12, 8, 25, 300};
  for (int i = 0; i < 6; ++i) {
    c.arrEquipStepLow[i] = lo[i];
    c.arrEquipStepHigh[i] = hi[i];
    // A different rate per row, 10 to 60, makes the rate returned below identify the row it came
    // from.
    c.arrEquipAddValueRate[i] = 10 * (i + 1);
  }
  // Step 5 lies in rows 1 (2..6) and 3 (5..8) and gives 1; 7 lies only in row 3. Step 9 falls in
  // the gap before row 2. Step 256 gives 0 although row 5 runs to 300, so steps above 255 are not
  // matched at all.
  struct Case {
    int step;
    int row;
  } cases[] = {{1, 0}, {5, 1}, {6, 1}, {7, 3}, {11, 2}, {25, 4}, {255, 5}, {256, 0}, {1000, 0}, {9, 0}, {0, 0}, {-3, 0}};
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.step);
    EXPECT_EQ(c.EquipQualityRow(tc.step, false), tc.row);
    // A step without a row gets the rate of row 0, here 10, not a rate of zero.
    EXPECT_EQ(c.EquipSuperiorRate(tc.step, false), 10 * (tc.row + 1));
  }
  // The built-in drop rows: steps 4..6 are row 3, 13 and up no row.
  EXPECT_EQ(c.EquipQualityRow(5, true), 3);
  // The flag selects the monster rows, which the loop above left at their built-in values; their
  // last upper bound is 12, so 13 matches nothing.
  EXPECT_EQ(c.EquipQualityRow(13, true), 0);
  EXPECT_EQ(c.EquipSuperiorRate(10, true), 5);
}

}  // namespace
}  // namespace quarn
