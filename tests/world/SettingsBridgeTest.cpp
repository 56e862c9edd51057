// The settings bridge: what the store publishes (the start's load, a reload
// of !Setup.txt, an edit) reaches the maps, the ability block and the level
// table without anyone calling the bridge again.
#include <gtest/gtest.h>

#include "MapTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/IniDoc.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/abil/AbilSources.h"
#include "world/maps/MapManager.h"
#include "world/settings/WorldSettings.h"

using namespace quarn;
using namespace quarn::test;

namespace {

class SettingsBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("Setup.json", R"({"Server": {"ServerName": "一区", "ServerId": 1}})");
    store.Create(dir.path().string());
    BridgeWorldSettings(store);
    ASSERT_TRUE(store.Load());
  }
  void TearDown() override {
    UnbridgeWorldSettings(store);
    PublishWorldSettings(TGameConfig{});
    PublishMapSettings(TMapSettings{});
    MakeMap({"."})->Initialize();  // the view grid range of the defaults again
  }
  void PutSetup(const char* section, const char* key, const char* value) {
    TIniDoc d;
    d.LoadFile((dir / "!Setup.txt").string());
    d.Set(section, key, value);
    ASSERT_TRUE(d.SaveFile((dir / "!Setup.txt").string()));
  }

  TempDir dir;
  TConfigStore store;
};

TEST_F(SettingsBridge, AReloadOfSetupTxtReachesTheWalkRulesAndTheViewRange) {
  // Built-in values after the start's load: nobody runs through players, view 8.
  FakeClock clock;
  auto map = MakeMap({"....", "....", "....", "...."});
  auto other = FakeCreature::Player("other");
  Place(*map, *other, 1, 1);
  clock.Advance(10'000);  // long past the crash tick of a fresh placement
  EXPECT_FALSE(map->CanWalkEx(1, 1, false, 0));
  map->Initialize();
  EXPECT_EQ(cvMapRange.load(), 2);

  PutSetup("Setup", "RunHuman", "1");
  PutSetup("Setup", "HumViewRange", "12");
  ASSERT_TRUE(store.LoadConfig(true));

  EXPECT_TRUE(MapSettings().boRunHuman);
  EXPECT_TRUE(map->CanWalkEx(1, 1, false, 0));
  map->Initialize();
  EXPECT_EQ(cvMapRange.load(), 3);

  // An edit of the running settings goes the same way.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.boRunHuman = false; }));
  EXPECT_FALSE(map->CanWalkEx(1, 1, false, 0));
}

TEST_F(SettingsBridge, LevelCapAndExperienceReachTheAbilityBlock) {
  EXPECT_EQ(GetAbilSettings().nMaxLevel, store->nMaxLevel);
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nMaxLevel = 60;
    c.dwNeedExps[5] = 1234;
  }));
  EXPECT_EQ(GetAbilSettings().nMaxLevel, 60);
  const IAbilLevelTable* t = GetAbilLevelTable();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->FindLevel(5), nullptr);
  EXPECT_EQ(t->FindLevel(5)->nExp, 1234);
  EXPECT_EQ(t->FindLevel(0), nullptr);
  EXPECT_EQ(t->FindLevel(kMaxExpLevel + 1), nullptr);
}

TEST_F(SettingsBridge, MapsAreReadFromTheConfiguredMapDirectory) {
  // The built-in directory is written the operator's way, ".\Map\".
  EXPECT_EQ(MapSettings().sMapDir, store->sMapDir);
  WriteTestMap(dir, "Map/0.map", OpenMapRows(3, 3));
  TMapManager maps;
  maps.SetProgramDir(dir.path());
  EXPECT_NE(maps.AddMapInfo("0", "", "town", 0, TMapFlag{}), nullptr);

  PutSetup("Share", "MapDir", "Maps2");
  // The directory is kept on a reload: it takes effect at the next start.
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_NE(MapSettings().sMapDir, "Maps2");
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.sMapDir = ".\\Maps2\\"; }));
  CaptureLog log;
  EXPECT_EQ(maps.AddMapInfo("1", "0", "test", 0, TMapFlag{}), nullptr);
  EXPECT_TRUE(log.Contains("Failure: .\\Maps2\\0.map could not be loaded."));
}

}  // namespace
