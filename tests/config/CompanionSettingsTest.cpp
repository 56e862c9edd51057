// Dummy players, heroes, pets and the day-light table: group order, the
// single-read rule, start-only pet keys, the day-light defaults and the
// dummy-player number of DummyUser.ini.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"
#include "config/ConfigTestSupport.h"
#include "foundation/IniDoc.h"
#include "foundation/files/DummyUser.h"

namespace quarn {
namespace {

using test::GroupKeys;

// Follows the companion settings between the ini text on disk and the fields of the config store.
// Start writes the given keys and loads the store, Put edits the file behind it, LoadConfig reads
// that edit, and SaveConfig writes one group back from memory. Most checks therefore look at both
// sides, the field through the store and the text through SetupIni, since the two may rightly
// differ. The order and day-light tests need no file, and the dummy-number test builds its own
// directories because DummyUser.ini has to be there before the store opens it.
class CompanionSettingsTest : public test::TSetupStoreTest {};

// Expected hour keys in number order and without leading zeros, DayLightOfHour0 to
// DayLightOfHour23. Sorting them as text would put 10 before 2.
std::vector<std::string> HourKeys() {
  std::vector<std::string> out;
  for (int h = 0; h < 24; ++h) out.push_back("DayLightOfHour" + std::to_string(h));
  return out;
}

// Compares whole lists, so a missing, extra, moved or differently spelled key fails, capitals
// included. A new setting in one of these groups has to be added here at its place.
TEST(CompanionOrderTest, GroupsWriteExactlyTheirKeysInOrder) {
  std::vector<std::string> dummy = {"WarrWalkTime",   "WizardWalkTime", "TaosWalkTime",    "WarrHitTime",
                                    "WizardHitTime",  "TaosHitTime",    "DummyMapName",    "DummyMapX",
                                    "DummyMapY",      "DummyLoginTime", "DummyLoginCount", "DummyJob",
                                    "CheckDummyName", "DayLight"};
  // The hours follow DayLight directly, which makes 14 + 24 = 38 keys.
  for (auto& k : HourKeys()) dummy.push_back(k);
  EXPECT_EQ(GroupKeys(nDummy), dummy);  // not DummyRecallHero
  EXPECT_EQ(GroupKeys(nHero),
            (std::vector<std::string>{
                "HeroNextHitTime_Warr", "HeroNextHitTime_Wizard", "HeroNextHitTime_Taos", "HeroWalkSpeed_Warr",
                "HeroWalkSpeed_Wizard", "HeroWalkSpeed_Taos", "RecallHeroIntervalTime", "HeroNameColor",
                "PShowMasterName", "sHeroName", "sHeroSlaveName", "GetFullRateExp", "HeroGetExpRate",
                "HeroGainExpRate", "HeroLockTarget", "HeroEvade", "HeroHitSpeedMax", "HeroNeedAmulet",
                "HeroFireSwordTime", "HeroKaiTianTime", "HeroZhuriTime", "HeroDoMotaebo", "HeroMaxHealthType",
                "HeroHitCmp", "WarrCmpInvTime", "WizaCmpInvTime", "TaosCmpInvTime", "HeroRecalcWalkTick",
                "HeroAutoLockTarget", "HeroDieDeductionExp", "HeroPKPoInt", "EnergyMaxPower", "EnergyAdvPower",
                "EnergyPowerTime", "EnergyItemDec", "AllowJointAttack", "SkillWWPowerRate", "SkillTWPowerRate",
                "SkillZWPowerRate", "SkillTTPowerRate", "SkillZTPowerRate", "SkillZZPowerRate",
                "TaosHeroAutoChangePoison", "HeroDiDingTime", "HeroUenhancerTime", "HeroShiziHTime",
                "AllowHeroPickUpItem", "HeroMaxHealthRate", "HeroMaxHealthRate1", "HeroMaxHealthRate2",
                "OpenSuperHero", "HumToHeroBag", "boLinkHeroPK"}));
  EXPECT_EQ(GroupKeys(nPets),
            (std::vector<std::string>{"PetsOpen", "PetsReCallTime", "PetsNextHitTime", "PetsWalkSpeed",
                                      "PetsPKPoInt", "PetsGetRateExp", "PetsGainExpRate", "PetsGetMasterExp",
                                      "PetsGainExpRate2", "PetsDieDeductionExp", "PetsFollowAttAck",
                                      "PetsShowName", "PetNoHurtFromMaster", "PetDisableStruck", "PetMode3NoHurt",
                                      "PetAssistNoCD", "PetThrough", "PetMaxCount", "PetPKAddDec",
                                      "PetMagicSpeedPoint", "PetExpOnlyForRecall", "PetAutoSearchTarget"}));
}

TEST(DayLightTest, BuiltInTableByHour) {
  TGameConfig c;
  // The table repeats after twelve hours: hours 0 to 3 give 1, hour 4 gives 2, hours 5 to 10 give
  // 0 and hour 11 gives 3, then the same from hour 12.
  const std::uint8_t want[24] = {1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 3, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 3};
  for (int h = 0; h < 24; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(c.DayLightOf(h), want[h]);
  }
  // Hours outside 0..23 wrap instead of reading past the table.
  EXPECT_EQ(c.DayLightOf(24), c.DayLightOf(0));
  // 35 - 24 = 11, which gives 3.
  EXPECT_EQ(c.DayLightOf(35), c.DayLightOf(11));
  EXPECT_EQ(c.DayLightOf(-1), c.DayLightOf(23));
  // -49 + 3 * 24 = 23. In C++ -49 % 24 is -1, so a bare remainder would still index before the
  // table; this case goes back more than one day to cover that.
  EXPECT_EQ(c.DayLightOf(-49), c.DayLightOf(23));
}

TEST_F(CompanionSettingsTest, FirstStartWritesTheBuiltInValues) {
  Start();
  TIniDoc d = SetupIni();
  struct Case {
    const char* key;
    std::optional<std::string> text;
  } cases[] = {
      {"WizardHitTime", "1200"}, {"DummyMapName", "3"},        {"DummyJob", "3"},
      {"CheckDummyName", "0"},   {"DummyRecallHero", "0"},      {"DayLight", "0"},
      {"HeroNameColor", "147"},  {"sHeroName", "英雄"},         {"sHeroSlaveName", "的英雄"},
      {"HeroLockTarget", "1"},   {"HeroGainExpRate", "33"},     {"boLinkHeroPK", "0"},
      {"PetsOpen", "0"},         {"PetsShowName", ""},          {"PetDisableStruck", "1"},
      {"PetMaxCount", "1"},      {"PetAutoSearchTarget", "1"},
  };
  // DummyRecallHero is among these keys although the dummy group leaves it out: the first start
  // writes it, a save of that group does not.
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.key);
    EXPECT_EQ(d.Get("Setup", tc.key), tc.text);
  }
  // All 24 hour keys, in hour order, with the built-in table.
  std::vector<std::string> hours;
  // Collects the keys as the document lists them, so the comparison below covers their order too.
  // The longer prefix keeps the plain DayLight switch out.
  for (auto& k : d.Keys("Setup"))
    if (k.rfind("DayLightOfHour", 0) == 0) hours.push_back(k);
  EXPECT_EQ(hours, HourKeys());
  EXPECT_EQ(d.Get("Setup", "DayLightOfHour4"), "2");
  EXPECT_EQ(d.Get("Setup", "DayLightOfHour23"), "3");
}

TEST_F(CompanionSettingsTest, OddValuesInTheFile) {
  Start({
      {"Setup", "HeroLockTarget", "2"},     // single read: only 1 is true
      {"Setup", "HeroEvade", "TRUE"},       // not a number: rewritten with the flag
      {"Setup", "OpenSuperHero", "1"},
      {"Setup", "CheckDummyName", "2"},     // standard Boolean: not 0 is true
      {"Setup", "HeroWalkSpeed_Warr", "-5"},
      {"Setup", "DayLightOfHour7", "300"},  // low 8 bits
      {"Setup", "DummyJob", "258"},
      {"Setup", "DummyMapName", ""},
      {"Setup", "sHeroSlaveName", "的😀英雄"},
      {"Setup", "PetsPKPoInt", "513"},
  });
  // HeroLockTarget and CheckDummyName both hold "2" but follow different rules, hence false here
  // and true for the other. Moving a key to the other way of reading would flip such files.
  EXPECT_FALSE(store->boHeroLockTarget);
  EXPECT_TRUE(store->boHeroEvade);
  EXPECT_TRUE(store->boSuperHero);
  EXPECT_TRUE(store->boCheckDummyName);
  // The negative speed is refused and the built-in 565 takes its place, in memory and, as checked
  // below, in the file.
  EXPECT_EQ(store->nHeroWalkSpeed_Warr, 565);
  // 300 - 256 = 44. DummyJob and PetsPKPoInt are cut the same way: 258 becomes 2 and 513 becomes
  // 1.
  EXPECT_EQ(store->DayLightOfHour[7], 44);
  EXPECT_EQ(store->DayLightOf(7), 44);
  EXPECT_EQ(store->nDummyJob, 2);
  EXPECT_EQ(store->sDummyMapName, "3");
  EXPECT_EQ(store->sHeroSlaveName, "的?英雄");  // outside the legacy code page: replaced
  EXPECT_EQ(store->nPetsPKPoInt, 1);
  TIniDoc d = SetupIni();
  // A value that could be read keeps its text even where memory holds something else: "2" stays
  // beside false, and the "300" below beside 44. Refused values are rewritten.
  EXPECT_EQ(d.Get("Setup", "HeroLockTarget"), "2");
  EXPECT_EQ(d.Get("Setup", "HeroEvade"), "1");
  EXPECT_EQ(d.Get("Setup", "HeroWalkSpeed_Warr"), "565");
  EXPECT_EQ(d.Get("Setup", "DayLightOfHour7"), "300");
  EXPECT_EQ(d.Get("Setup", "DummyMapName"), "3");
  // Saved Booleans load back unchanged through the single read.
  ASSERT_TRUE(store.SaveConfig(nHero));
  // The save writes the flag, not the old text, so "2" turns into "0". From here on file and
  // memory agree, and loading again changes nothing.
  EXPECT_EQ(SetupIni().Get("Setup", "HeroLockTarget"), "0");
  EXPECT_EQ(SetupIni().Get("Setup", "OpenSuperHero"), "1");
  ASSERT_TRUE(store.LoadConfig(false));
  EXPECT_FALSE(store->boHeroLockTarget);
  EXPECT_TRUE(store->boSuperHero);
}

TEST_F(CompanionSettingsTest, PetsAreReadOnlyAtStart) {
  Start({{"Setup", "PetMaxCount", "3"}, {"Setup", "DummyLoginCount", "50"}});
  ASSERT_EQ(store->nPetMaxCount, 3);
  // Both keys are edited while the store is running. The login count is the control: its change to
  // 60 proves that the reload did read the file, so the 3 kept for the pets is not just a reload
  // that did nothing.
  Put({{"Setup", "PetMaxCount", "6"}, {"Setup", "DummyLoginCount", "60"}});
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->nPetMaxCount, 3);       // the reload leaves the pets alone
  EXPECT_EQ(store->nDummyLoginCount, 60);  // but reads the dummy players
  // Saving the pet page writes the values in memory over the edit.
  ASSERT_TRUE(store.SaveConfig(nPets));
  // The 6 edited into the file is lost here; an edit to a pet key lasts only if the server starts
  // again before this group is saved.
  EXPECT_EQ(SetupIni().Get("Setup", "PetMaxCount"), "3");
  // A second store on the same directory plays the next start and reads the saved 3.
  TConfigStore next;
  next.Create(dir.path().string());
  ASSERT_TRUE(next.Load());
  EXPECT_EQ(next->nPetMaxCount, 3);
}

TEST_F(CompanionSettingsTest, LightSaveWritesTheDummyPlayersToo) {
  Start();
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nDummyLoginCount = 20;  // a script changed it earlier
    c.boDayLight = true;
    // Hour 5 is 0 in the built-in table, so a "1" in the file can come only from this change.
    c.DayLightOfHour[5] = 1;
    c.boDummyRecallHero = true;
  }));
  // A save covers the whole group, so the login count changed earlier goes to disk together with
  // the light settings.
  ASSERT_TRUE(store.SaveConfig(nDummy));
  TIniDoc d = SetupIni();
  EXPECT_EQ(d.Get("Setup", "DummyLoginCount"), "20");
  EXPECT_EQ(d.Get("Setup", "DayLight"), "1");
  EXPECT_EQ(d.Get("Setup", "DayLightOfHour5"), "1");
  // True in memory, yet the file keeps the "0" from the first start.
  EXPECT_EQ(d.Get("Setup", "DummyRecallHero"), "0");  // not part of the group
}

TEST_F(CompanionSettingsTest, StartLoadsTheDummyNumber) {
  struct Case {
    const char* file;  // DummyUser.ini before the start; nullptr: none
    std::int32_t want;
    const char* stored;  // DummyNumber afterwards
  } cases[] = {
      {nullptr, kDummyNumberFloor, "288888"},
      {"[Setup]\r\nDummyNumber=300000\r\n", 300000, "300000"},
      {"[Setup]\r\nDummyNumber=12\r\n", kDummyNumberFloor, "288888"},  // at or below the floor: the current
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.file ? tc.file : "none");
    // A new directory for each case, so that no DummyUser.ini is left over from the one before.
    test::TempDir d;
    d.Write("Setup.json", R"({"Server": {"ServerName": "一区", "ServerId": 1}})");
    // Written before Create, because the store already has the ini open when Create returns, ahead
    // of Load.
    if (tc.file) d.Write("DummyUser.ini", tc.file);
    TConfigStore s;
    s.Create(d.path().string());
    ASSERT_NE(s.DummyIni(), nullptr);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s->Runtime().nDummyNumber.load(), tc.want);
    TIniDoc ini;
    ini.LoadFile((d / "DummyUser.ini").string());
    // Read from disk by a separate document, not from the store's own. The 12 was raised to the
    // floor and the file corrected with it, while 300000 is above the floor and stays.
    EXPECT_EQ(ini.Get("Setup", "DummyNumber"), tc.stored);
    // A reload does not read the number again.
    d.Write("DummyUser.ini", "[Setup]\r\nDummyNumber=400000\r\n");
    ASSERT_TRUE(s.LoadConfig(true));
    // 400000 is above the floor and would be accepted at a start, so an unchanged number shows
    // that the reload left it alone.
    EXPECT_EQ(s->Runtime().nDummyNumber.load(), tc.want);
  }
}

}  // namespace
}  // namespace quarn
