// Levels and experience, level-up growth, bonus-point and base abilities
// and rebirth: group orders, the built-in values a first start writes, odd
// values, divisors kept at least 1, and the group bonus tiers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigRegistry.h"
#include "config/ConfigStore.h"
#include "config/ConfigTestSupport.h"
#include "foundation/IniDoc.h"

namespace quarn {
namespace {

using Opt = std::optional<std::string>;

using test::GroupKeys;

// The rows here are all of the [Setup] section.
class LevelSettingsTest : public test::TSetupStoreTest {
 protected:
  // Holds bare pointers, so the strings behind a row must outlive it. The tests pass literals or
  // strings that stay in place until the test ends.
  struct TRow {
    const char* key;
    const char* value;
  };
  // Replaces !Setup.txt with the rows.
  void WriteSetup(const std::vector<TRow>& rows) {
    // The document starts empty, not from the current file, so a key that is not in the rows is
    // missing at the next load.
    TIniDoc d;
    for (auto& r : rows) d.Set("Setup", r.key, r.value);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(d.SaveFile(SetupPath()));
  }
  // Puts each row in the Setup section and hands them to the base fixture. This overload hides the
  // base one, hence the qualified call.
  void Start(const std::vector<TRow>& rows = {}) {
    std::vector<test::TSetupRow> setup;
    for (auto& r : rows) setup.push_back({"Setup", r.key, r.value});
    TSetupStoreTest::Start(setup);
  }
  // Changes the file only and leaves memory as it is, so a following reload shows which value a
  // missing key is given.
  void DropKey(const char* key) {
    EditSetup([&](TIniDoc& d) { d.DeleteKey("Setup", key); });
  }
};

// The level-up growth keys, in their order.
const std::vector<std::string> kAbilKeys = {
    "HumLevelAbil", "nHumLevelAbil", "WarLvBaseHp", "WarLvBaseMp", "WarLvAddHp", "WarLvAddMp", "WarLevel_Dc",
    "War_Dc", "WarLevel_Mac", "War_Mac", "WarLevel_Ac", "War_Ac", "WizLvBaseHp", "WizLvBaseMp", "WizLvAddHp",
    "WizLvAddMp", "WizLevel_Mc", "Wiz_Mc", "WizLevel_Mac", "Wiz_Mac", "WizLevel_Ac", "Wiz_Ac", "TaoLvBaseHp",
    "TaoLvBaseMp", "TaoLvAddHp", "TaoLvAddMp", "TaoLevel_Dc", "Tao_Dc", "TaoLevel_Sc", "Tao_Sc", "TaoLevel_Mac",
    "Tao_Mac", "TaoLevel_Ac", "Tao_Ac"};

TEST(LevelGroupOrderTest, GroupsWriteExactlyTheirKeysInOrder) {
  // The whole vectors are compared, so an extra, missing or swapped key fails as well as a
  // misspelt one.
  EXPECT_EQ(GroupKeys(nLevelExp),
            (std::vector<std::string>{
                "LevelUpBatch", "LevelDiff1", "LevelDiff2", "LvDiffPer1", "LvDiffPer2", "LvDiffPer3",
                "GroupKillMonDis", "GroupAddHPDis", "LvDiffDownPer1", "LvDiffDownPer2", "MaxLevel", "KillAnimalExp",
                "ChangeExp", "GroupExp3Cnt", "GroupExp6Cnt", "GroupExp9Cnt", "GroupExp11Cnt", "NewGroupGetExp",
                "GroupHpAdd3Cnt", "GroupHpAdd6Cnt", "GroupHpAdd9Cnt", "GroupHpAdd11Cnt", "GuildExpRate",
                "GuildContriRate", "GuildExpOnlyMon", "GuildLevelupAuto"}));
  EXPECT_EQ(GroupKeys(nHumLevelUpAbil), kAbilKeys);
  std::vector<std::string> re;
  // The expected list grows in file order: 10 colours, 3 single keys, 8 x 3 and 7 x 3 indexed
  // keys, then 2 more, 60 in all.
  for (int i = 0; i < 10; ++i) re.push_back("ReNewNameColor" + std::to_string(i));
  re.insert(re.end(), {"ReNewNameColorTime", "ReNewChangeColor", "ReNewLevelClearExp"});
  // The index is the outer loop, so the three stems alternate: SEzhanshiValue0, SEfashiValue0,
  // SEdaoshiValue0, SEzhanshiValue1 and so on. Swapping the loops would give the same keys in the
  // wrong order.
  for (int i = 0; i < 8; ++i)
    for (const char* s : {"SEzhanshiValue", "SEfashiValue", "SEdaoshiValue"}) re.push_back(s + std::to_string(i));
  // Stops at index 6 although the arrays have an element 7; that element has no key.
  for (int i = 0; i < 7; ++i)
    for (const char* s : {"arrZsMacValue", "arrFsMacValue", "arrDsMacValue"}) re.push_back(s + std::to_string(i));
  re.insert(re.end(), {"boSpeReLevelRate", "boSpeReLevel"});
  EXPECT_EQ(GroupKeys(nReLevelSystem), re);
  // No group writes the ability records.
  for (int g = 0; g < kConfigTypeCount; ++g)
    for (auto& k : GroupKeys(static_cast<TConfigType>(g)))
      EXPECT_TRUE(k.rfind("BonusAbilof", 0) != 0 && k.rfind("NakedAbilof", 0) != 0) << k;
}

TEST_F(LevelSettingsTest, FirstStartWritesTheBuiltInValues) {
  Start();
  TIniDoc d = SetupIni();
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"MaxLevel", "255"}, {"KillAnimalExp", "100"}, {"ChangeExp", "0"}, {"GuildExpRate", "1"},
      {"GuildContriRate", "1"}, {"GuildExpOnlyMon", "0"}, {"GuildLevelupAuto", "1"}, {"NewGroupGetExp", "0"},
      {"LevelUpBatch", "5"}, {"LevelDiff1", "10"}, {"LevelDiff2", "10"}, {"LvDiffPer1", "100"},
      {"LvDiffPer2", "100"}, {"LvDiffPer3", "100"}, {"GroupKillMonDis", "20"}, {"GroupAddHPDis", "20"},
      {"LvDiffDownPer1", "0"}, {"LvDiffDownPer2", "0"}, {"GroupExp3Cnt", "15"}, {"GroupExp6Cnt", "30"},
      {"GroupExp9Cnt", "45"}, {"GroupExp11Cnt", "60"}, {"GroupHpAdd3Cnt", "10"}, {"GroupHpAdd6Cnt", "15"},
      {"GroupHpAdd9Cnt", "20"}, {"GroupHpAdd11Cnt", "25"},
      {"HumLevelAbil", "0"}, {"nHumLevelAbil", "60"}, {"WarLvBaseHp", "14"}, {"WarLvBaseMp", "11"},
      {"WarLvAddHp", "40"}, {"WarLvAddMp", "5"}, {"WarLevel_Dc", "5"}, {"War_Dc", "1"}, {"WarLevel_Mac", "250"},
      {"War_Mac", "1"}, {"WarLevel_Ac", "7"}, {"War_Ac", "1"}, {"WizLvBaseHp", "14"}, {"WizLvBaseMp", "13"},
      {"WizLvAddHp", "12"}, {"WizLvAddMp", "55"}, {"WizLevel_Mc", "5"}, {"Wiz_Mc", "1"}, {"WizLevel_Mac", "250"},
      {"Wiz_Mac", "1"}, {"WizLevel_Ac", "250"}, {"Wiz_Ac", "1"}, {"TaoLvBaseHp", "14"}, {"TaoLvBaseMp", "13"},
      {"TaoLvAddHp", "21"}, {"TaoLvAddMp", "31"}, {"TaoLevel_Dc", "7"}, {"Tao_Dc", "1"}, {"TaoLevel_Sc", "7"},
      {"Tao_Sc", "1"}, {"TaoLevel_Mac", "6"}, {"Tao_Mac", "1"}, {"TaoLevel_Ac", "250"}, {"Tao_Ac", "1"},
      // rebirth
      {"SEzhanshiValue0", "0"}, {"SEdaoshiValue7", "0"}, {"arrZsMacValue0", "0"}, {"arrDsMacValue6", "0"},
      {"boSpeReLevelRate", "100"}, {"boSpeReLevel", "10"}, {"ReNewNameColorTime", "2000"},
      {"ReNewChangeColor", "1"}, {"ReNewLevelClearExp", "1"},
  };
  // Get returns an optional, so a key that was not written differs from its text here and fails
  // instead of passing as empty.
  for (auto& tc : cases) EXPECT_EQ(d.Get("Setup", tc.key), tc.text) << tc.key;
  // Checked against both the file and the field, so a value written correctly but kept wrongly in
  // memory still fails.
  const int colours[] = {255, 254, 147, 154, 229, 168, 180, 252, 180, 252};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(d.Get("Setup", "ReNewNameColor" + std::to_string(i)), std::to_string(colours[i]));
    EXPECT_EQ(store->ReNewNameColor[i], colours[i]);
  }
  EXPECT_FALSE(d.HasKey("Setup", "arrZsMacValue7"));
  EXPECT_EQ(store->boSpeReLevelRate, 100);
  EXPECT_EQ(store->boSpeReLevel, 10);
  // The experience table comes from the level table loader, not this file.
  for (auto v : store->dwNeedExps) EXPECT_EQ(v, 0u);
  EXPECT_FALSE(d.HasKey("Setup", "dwNeedExps"));

  // The sixty ability keys: member by member, record by record.
  const char* members[] = {"DC", "MC", "SC", "AC", "MAC", "HP", "MP", "Hit", "Speed", "X2"};
  // One ability record: its key stem, its ten values in the order of members, and an accessor. The
  // accessor returns a reference, so the values are read from the store's own record.
  struct Rec {
    const char* name;
    int v[10];
    const TNakedAbility& (*field)(const TGameConfig&);
  } recs[] = {
      {"BonusAbilofWarr", {17, 20, 20, 20, 20, 1, 3, 20, 35, 0}, [](const TGameConfig& c) -> const TNakedAbility& { return c.BonusAbilofWarr; }},
      {"BonusAbilofWizard", {17, 25, 30, 20, 15, 2, 1, 25, 35, 0}, [](const TGameConfig& c) -> const TNakedAbility& { return c.BonusAbilofWizard; }},
      {"BonusAbilofTaos", {20, 30, 17, 20, 15, 2, 1, 30, 30, 0}, [](const TGameConfig& c) -> const TNakedAbility& { return c.BonusAbilofTaos; }},
      {"NakedAbilofWarr", {512, 2560, 20, 768, 1280, 0, 0, 0, 0, 0}, [](const TGameConfig& c) -> const TNakedAbility& { return c.NakedAbilofWarr; }},
      {"NakedAbilofWizard", {512, 512, 2560, 1280, 768, 0, 0, 5, 0, 0}, [](const TGameConfig& c) -> const TNakedAbility& { return c.NakedAbilofWizard; }},
      {"NakedAbilofTaos", {20, 30, 17, 20, 15, 2, 1, 30, 30, 0}, [](const TGameConfig& c) -> const TNakedAbility& { return c.NakedAbilofTaos; }},
  };
  for (auto& r : recs) {
    const TNakedAbility& a = r.field(*store);
    // Must follow the order of members and of Rec::v, because one index m picks from all three.
    // For BonusAbilofWarr and m = 7 the key is BonusAbilofWarrHit, and both the file and a.Hit
    // must give 20.
    const int got[] = {a.DC, a.MC, a.SC, a.AC, a.MAC, a.HP, a.MP, a.Hit, a.Speed, a.X2};
    for (int m = 0; m < 10; ++m) {
      std::string key = std::string(r.name) + members[m];
      EXPECT_EQ(d.Get("Setup", key), std::to_string(r.v[m])) << key;
      EXPECT_EQ(got[m], r.v[m]) << key;
    }
  }
  // Compares addresses, not values: the lookup by number must return the member itself. 1 selects
  // the wizard record and 2 the taos record.
  EXPECT_EQ(&store->BonusAbilOf(1), &store->BonusAbilofWizard);
  EXPECT_EQ(&store->NakedAbilOf(2), &store->NakedAbilofTaos);
  EXPECT_FALSE(log.Contains("settings: "));
}

TEST_F(LevelSettingsTest, OddValuesInTheFile) {
  // A row gives the text stored before the start, the text the file holds afterwards, the field as
  // text, and whether a warning naming the key is expected. File and field are checked apart
  // because they may differ: a stored 300 stays 300 in the file while the field becomes 255.
  struct Case {
    const char* key;
    Opt stored;
    Opt file;
    std::function<std::string(const TGameConfig&)> field;
    std::string want;
    bool warned = false;
  };
  // Turns fields of different widths into text so that one table can compare them. A byte comes
  // out as digits, not as a character, and a bool as 0 or 1.
  auto num = [](auto v) { return std::to_string(v); };
  // The first two rows differ on purpose: 2 leaves NewGroupGetExp off but turns ChangeExp on. A
  // negative number is replaced in the file by the built-in value, so ReNewNameColor4=-1 becomes
  // 229. Hexadecimal text is kept as written and read as 16. arrZsMacValue7 is not a key, so its 9
  // stays in the file and the field stays 0.
  const Case cases[] = {
      {"NewGroupGetExp", "2", "2", [&](auto& c) { return num(c.boNewGroupGetExp); }, "0"},
      {"ChangeExp", "2", "2", [&](auto& c) { return num(c.boChangeExp); }, "1"},
      {"LvDiffDownPer1", "-3", "0", [&](auto& c) { return num(c.nLvDiffDownPer1); }, "0"},
      {"MaxLevel", "0x10", "0x10", [&](auto& c) { return num(c.nMaxLevel); }, "16"},
      // Too wide for the member: cut to its bound with a warning, not wrapped.
      {"BonusAbilofWarrHit", "300", "300", [&](auto& c) { return num(c.BonusAbilofWarr.Hit); }, "255", true},
      {"NakedAbilofWizardSC", "70000", "70000", [&](auto& c) { return num(c.NakedAbilofWizard.SC); }, "65535", true},
      {"NakedAbilofTaosSpeed", "70000", "70000", [&](auto& c) { return num(c.NakedAbilofTaos.Speed); }, "70000"},
      {"BonusAbilofTaosMP", "-4", "1", [&](auto& c) { return num(c.BonusAbilofTaos.MP); }, "1"},
      {"ReNewNameColor3", "300", "300", [&](auto& c) { return num(c.ReNewNameColor[3]); }, "255", true},
      {"ReNewNameColor4", "-1", "229", [&](auto& c) { return num(c.ReNewNameColor[4]); }, "229"},
      {"arrZsMacValue7", "9", "9", [&](auto& c) { return num(c.arrZsMacValue[7]); }, "0"},
      {"arrFsMacValue2", "-1", "0", [&](auto& c) { return num(c.arrFsMacValue[2]); }, "0"},
      {"boSpeReLevelRate", "150", "150", [&](auto& c) { return num(c.boSpeReLevelRate); }, "150"},
      {"ReNewNameColorTime", "5000", "5000", [&](auto& c) { return num(c.dwReNewNameColorTime); }, "5000"},
  };
  std::vector<TRow> rows;
  // The pointers go into the strings of cases, which is const and outlives rows.
  for (auto& tc : cases)
    if (tc.stored) rows.push_back({tc.key, tc.stored->c_str()});
  Start(rows);
  TIniDoc d = SetupIni();
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.key) + "=" + (tc.stored ? *tc.stored : "<missing>"));
    EXPECT_EQ(d.Get("Setup", tc.key), tc.file);
    EXPECT_EQ(tc.field(*store), tc.want);
    // Tests both directions: a missing warning fails, and so does an unexpected one.
    EXPECT_EQ(log.Contains(std::string(tc.key) + ": "), tc.warned);
  }
  // A stored 1 turns the group switch on.
  WriteSetup({{"NewGroupGetExp", "1"}});
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_TRUE(store->boNewGroupGetExp);
}

TEST_F(LevelSettingsTest, DivisorsAreKeptAtLeastOne) {
  // Every divisor that the game rules read: a stored 0 gives 1 and a warning;
  // the file keeps what the administrator wrote.
  std::vector<std::string> divisors = {"GuildExpRate", "WarLevel_Dc", "WarLevel_Mac", "WarLevel_Ac", "WizLevel_Mc",
                                       "WizLevel_Mac", "WizLevel_Ac", "TaoLevel_Dc", "TaoLevel_Sc", "TaoLevel_Mac",
                                       "TaoLevel_Ac"};
  // Adds 3 x 9 keys to the 11 above. X2 is left out because a 0 is allowed there; it appears in
  // the plain list instead.
  for (const char* rec : {"BonusAbilofWarr", "BonusAbilofWizard", "BonusAbilofTaos"})
    for (const char* m : {"DC", "MC", "SC", "AC", "MAC", "HP", "MP", "Hit", "Speed"})
      divisors.push_back(std::string(rec) + m);
  // Not divisors: a 0 stays 0 without a warning.
  const std::vector<std::string> plain = {"BonusAbilofWarrX2", "NakedAbilofWarrDC", "War_Dc", "GuildContriRate"};
  // Filled only after both key lists are complete. The rows keep c_str() pointers, and a later
  // push_back could move the strings and leave those pointers dangling.
  std::vector<TRow> rows;
  for (auto& k : divisors) rows.push_back({k.c_str(), "0"});
  for (auto& k : plain) rows.push_back({k.c_str(), "0"});
  Start(rows);
  TIniDoc d = SetupIni();
  // Finds a field by its key name through the registry and widens it to 64 bits. -998 means no
  // such key and -999 a type not handled here; neither equals the expected 1 or 0, so both show up
  // as failures.
  auto values = [&](const std::string& k) -> std::int64_t {
    for (auto& r : TConfigRegistry::Instance().All())
      if (r.name == k) {
        const void* f = r.Field(*store);
        // Field gives an untyped pointer, so the cast must match the described type; a wider read
        // would take in neighbouring bytes.
        switch (r.desc->type) {
          case TCfgValType::Int32: return *static_cast<const std::int32_t*>(f);
          case TCfgValType::UInt16: return *static_cast<const std::uint16_t*>(f);
          case TCfgValType::Byte: return *static_cast<const std::uint8_t*>(f);
          default: return -999;
        }
      }
    return -998;
  };
  for (auto& k : divisors) {
    EXPECT_EQ(values(k), 1) << k;
    EXPECT_EQ(d.Get("Setup", k), "0") << k;
    // The message carries the value that was refused, for example "WarLevel_Dc: 0 is below 1".
    EXPECT_TRUE(log.Contains(k + ": 0 is below 1")) << k;
  }
  for (auto& k : plain) {
    EXPECT_EQ(values(k), 0) << k;
    EXPECT_FALSE(log.Contains(k + ": ")) << k;
  }

  // A negative divisor reaches the field only from memory (an editor) and
  // comes back as 1 at the next load.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nGuildExpRate = -4;
    c.nTaoLevel_Sc = -1;
    c.BonusAbilofWizard.Speed = -7;
  }));
  // GuildExpRate belongs to the first group and TaoLevel_Sc to the second, so both groups have to
  // be saved.
  ASSERT_TRUE(store.SaveConfig(nLevelExp));
  ASSERT_TRUE(store.SaveConfig(nHumLevelUpAbil));
  // No group writes the ability records, so the -7 cannot reach the file through SaveConfig and
  // the file still holds the 0 from the start. If the key stayed, the reload would read that 0 and
  // warn about 0, not -7.
  DropKey("BonusAbilofWizardSpeed");  // written back from memory at the reload
  // Drops the warnings of the first start, so the checks below see only what the reload logs.
  log.Clear();
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->nGuildExpRate, 1);
  EXPECT_EQ(store->nTaoLevel_Sc, 1);
  EXPECT_EQ(store->BonusAbilofWizard.Speed, 1);
  EXPECT_TRUE(log.Contains("GuildExpRate: -4 is below 1"));
  EXPECT_TRUE(log.Contains("TaoLevel_Sc: -1 is below 1"));
  EXPECT_TRUE(log.Contains("BonusAbilofWizardSpeed: -7 is below 1"));
}

TEST_F(LevelSettingsTest, SavesAndReloads) {
  Start();
  // The numbers differ from the built-in ones, for example 50 against 45 and 5 against 10, so a
  // save that leaves out a key is noticed.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.boNewGroupGetExp = true;
    c.nGroupExp9Cnt = 50;
    c.nTao_Ac = 3;
    c.ReNewNameColor[9] = 7;
    c.SEfashiValue[5] = 12;
    c.arrDsMacValue[6] = 4;
    c.arrDsMacValue[7] = 99;  // no key: never written
    c.boSpeReLevel = 5;
    c.nMaxLevel = 300;  // changed again below without a save
  }));
  // Modify changes memory only; a key reaches the file when its own group is saved. The changed
  // keys are spread over these three groups.
  for (TConfigType g : {nLevelExp, nHumLevelUpAbil, nReLevelSystem}) ASSERT_TRUE(store.SaveConfig(g));
  TIniDoc d = SetupIni();
  struct Case {
    const char* key;
    // nullopt expects that the key is absent from the file.
    Opt text;
  } saved[] = {{"NewGroupGetExp", "1"}, {"GroupExp9Cnt", "50"}, {"Tao_Ac", "3"}, {"ReNewNameColor9", "7"},
               {"SEfashiValue5", "12"}, {"arrDsMacValue6", "4"}, {"arrDsMacValue7", std::nullopt},
               {"boSpeReLevel", "5"}, {"MaxLevel", "300"}};
  for (auto& tc : saved) EXPECT_EQ(d.Get("Setup", tc.key), tc.text) << tc.key;

  // A reload replaces what memory holds with the file; a rebirth key lost
  // from the file comes back with its own fixed value, not memory's.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.nMaxLevel = 400; }));
  // Memory holds 5 at this point and the fixed value is 10, so the result tells the two sources
  // apart. BonusAbilofWizardSpeed in the test above behaves the other way and comes back from
  // memory.
  DropKey("boSpeReLevel");
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->nMaxLevel, 300);
  EXPECT_TRUE(store->boNewGroupGetExp);
  EXPECT_EQ(store->nGroupExp9Cnt, 50);
  EXPECT_EQ(store->nTao_Ac, 3);
  EXPECT_EQ(store->ReNewNameColor[9], 7);
  EXPECT_EQ(store->SEfashiValue[5], 12);
  EXPECT_EQ(store->arrDsMacValue[6], 4);
  EXPECT_EQ(store->boSpeReLevel, 10);
  EXPECT_EQ(SetupIni().Get("Setup", "boSpeReLevel"), "10");
}

TEST(LevelHelpersTest, GroupBonusTiers) {
  // Needs no store or file: a new TGameConfig already holds the built-in tier values.
  TGameConfig c;
  struct Case {
    std::int32_t members, bufftype;
    std::int32_t cnt, exp, hp;
  } cases[] = {
      {0, 0, 0, 0, 0},    {2, 0, 0, 0, 0},    {3, 0, 3, 15, 10},  {5, 0, 3, 15, 10},   {6, 0, 6, 30, 15},
      {8, 0, 6, 30, 15},  {9, 0, 9, 45, 20},  {10, 0, 9, 45, 20}, {11, 0, 11, 60, 25}, {40, 0, 11, 60, 25},
      {-3, 0, 0, 0, 0},   {10, 1, 9, 0, 20},  {3, 1, 3, 0, 10},   {12, 1, 11, 0, 25},  {10, 2, 9, 45, 20},
  };
  for (auto& tc : cases) {
    // -1 is not an expected result, so a call that leaves an output unset fails even in the rows
    // that want 0.
    std::int32_t exp = -1, hp = -1, cnt = -1;
    c.GetGroup3Job(tc.members, tc.bufftype, exp, hp, cnt);
    EXPECT_EQ(cnt, tc.cnt) << tc.members << "/" << tc.bufftype;
    EXPECT_EQ(exp, tc.exp) << tc.members << "/" << tc.bufftype;
    EXPECT_EQ(hp, tc.hp) << tc.members << "/" << tc.bufftype;
  }
}

}  // namespace
}  // namespace quarn
