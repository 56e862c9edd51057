// The castle's files: defaults without files, the full save and its read
// back, the owner part, the attacker file's dates and deleted guilds, the
// second configuration folder, and the units made from them.
#include "social/CastleKit.h"

namespace quarn::test {
namespace {

// No file is there, so the name, maps, home point and war range must come from g_DataConfig as
// CastleTest::SetUp fills it. SetUp gives no palace door or gate position; those are defaults from
// elsewhere.
TEST_F(CastleTest, FirstStartWithoutFilesTakesTheDefaults) {
  auto c = NewCastle();
  c->LoadConfig();
  EXPECT_EQ(c->m_sName, "科瓦斯");
  EXPECT_EQ(c->m_sMapName, "3");
  EXPECT_EQ(c->m_sHomeMap, "3");
  EXPECT_EQ(c->m_nHomeX, 30);
  EXPECT_EQ(c->m_nWarRangeY, 10);
  EXPECT_EQ(c->m_sPalaceMap, "0150");
  EXPECT_EQ(c->m_sSecretMap, "D701");
  EXPECT_EQ(c->m_nPalaceDoorX, 631);
  EXPECT_EQ(c->m_nPalaceDoorY, 274);
  EXPECT_EQ(c->m_MainDoor.nX, 234);
  EXPECT_EQ(c->m_MainDoor.nY, 191);
  EXPECT_TRUE(c->m_MainDoor.nStatus);
  EXPECT_EQ(c->m_RightWall.sName, "RightWall");
  EXPECT_EQ(c->m_Archer[11].sName, "Archer");
  EXPECT_EQ(c->m_Archer[11].nHP, 2000);
  EXPECT_EQ(c->m_Guard[0].sName, "Guard");
  EXPECT_TRUE(c->m_sOwnGuild.empty());
  EXPECT_EQ(c->m_MasterGuild, nullptr);
  EXPECT_EQ(c->m_nTotalGold, 0);
  EXPECT_EQ(LocalDayNumber(c->m_ChangeDate), LocalDayNumber(GetUnixTime()));
  // Nothing is saved here, so making or loading the castle has to create the folder itself.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "0"));
}

TEST_F(CastleTest, FullSaveReadsBackAndLeavesZeroAndEmptyOut) {
  TGUild* wolves = Guild("Wolves");
  At(12, 0);
  auto c = NewCastle();
  c->LoadConfig();
  c->m_sOwnGuild = "Wolves";
  c->m_nTotalGold = 12345;
  c->m_nTodayIncome = 0;
  c->m_EnvirList = {{"MapA", nullptr}, {"MapB", nullptr}};
  c->m_nPalaceDoorX = 0;
  c->m_LeftWall.sName.clear();
  // Index 2 is Archer_3 in the file, whose keys count from one. Without a BaseObject the 900 is
  // not saved; 0 is written instead.
  c->m_Archer[2] = {11, 12, "Archer", false, 900, nullptr};
  c->m_WarDate = LocalToUnix(2025, 3, 20, 20, 0, 0);
  c->SaveConfigFile();
  const std::string text = FileText("0/KorvathW.txt");
  EXPECT_NE(text.find("TotalGold=12345"), std::string::npos);
  EXPECT_EQ(text.find("TodayIncome"), std::string::npos);
  EXPECT_EQ(text.find("CastlePalaceDoorX"), std::string::npos);
  EXPECT_EQ(text.find("LeftWallName"), std::string::npos);
  // A comma follows the last map name too, and the reader must not make a third, empty entry of
  // it.
  EXPECT_NE(text.find("CastleMapList=MapA,MapB,"), std::string::npos);
  EXPECT_NE(text.find("WarDate=2025-03-20 20:00:00"), std::string::npos);
  // Archers' HP is always written: 0 while the archer does not exist.
  EXPECT_NE(text.find("Archer_3_HP=0"), std::string::npos);

  auto back = NewCastle();
  back->LoadConfig();
  EXPECT_EQ(back->m_sOwnGuild, "Wolves");
  EXPECT_EQ(back->m_MasterGuild, wolves);
  EXPECT_EQ(back->m_nTotalGold, 12345);
  ASSERT_EQ(back->m_EnvirList.size(), 2u);
  EXPECT_EQ(back->m_EnvirList[0].first, "MapA");
  EXPECT_EQ(back->m_EnvirList[0].second, other.get());
  EXPECT_EQ(back->m_EnvirList[1].second, nullptr);  // no such map
  EXPECT_EQ(back->m_nPalaceDoorX, 631);              // 0 was not written: the default
  EXPECT_EQ(back->m_Archer[2].nX, 11);
  // The written 0 must win over the default of 2000, or an archer that was gone would be back
  // after a restart.
  EXPECT_EQ(back->m_Archer[2].nHP, 0);
  EXPECT_EQ(back->m_WarDate, LocalToUnix(2025, 3, 20, 20, 0, 0));

  // An owner-less castle still writes the empty owner.
  back->m_sOwnGuild.clear();
  back->SaveConfigFile();
  EXPECT_NE(FileText("0/KorvathW.txt").find("OwnGuild="), std::string::npos);
}

// Each setting falls back alone, so one bad value does not spoil the load. A number with text
// behind it is bad as a whole: 12x gives the default 234, not 12. 99999999999, too big for 32
// bits, gives the configured 30.
TEST_F(CastleTest, BadSettingValuesTakeTheDefaults) {
  dir.Write("0/KorvathW.txt",
            "[Setup]\r\nTotalGold=lots\r\nChangeDate=not a date\r\n[Defense]\r\nMainDoorX=12x\r\n"
            "CastleHomeX=99999999999\r\nMainDoorOpen=maybe\r\n");
  auto c = NewCastle();
  c->LoadConfig();
  EXPECT_EQ(c->m_nTotalGold, 0);
  EXPECT_EQ(c->m_MainDoor.nX, 234);
  EXPECT_EQ(c->m_nHomeX, 30);
  EXPECT_TRUE(c->m_MainDoor.nStatus);
  EXPECT_EQ(LocalDayNumber(c->m_ChangeDate), LocalDayNumber(GetUnixTime()));
}

TEST_F(CastleTest, AttackerDatesReadWithEitherSeparatorAndDeletedGuildsVanish) {
  Guild("Wolves");
  Guild("Bears");
  // Gone names no guild the host can find, so its line is dropped; the two left keep the file's
  // order. Spaces or a tab may part name and date.
  dir.Write("0/AttackKorvathWall.txt",
            "Wolves       \"2025/3/27\"\r\nGone       \"2025-03-28\"\r\nBears\t\"2025-03-27\"\r\n");
  auto c = NewCastle();
  c->LoadAttackKorvathWall();
  ASSERT_EQ(c->m_AttackWarList.size(), 2u);
  EXPECT_EQ(c->m_AttackWarList[0]->sGuildName, "Wolves");
  EXPECT_EQ(c->m_AttackWarList[1]->sGuildName, "Bears");
  EXPECT_EQ(c->m_AttackWarList[0]->AttackDate, LocalToUnix(2025, 3, 27));
  EXPECT_EQ(c->m_AttackWarList[1]->AttackDate, LocalToUnix(2025, 3, 27));
  c->SaveAttackKorvathWall();
  // Saving brings the lines to one form: slashes become dashes, the month gets two digits and the
  // tab becomes spaces, so 2025/3/27 comes back as 2025-03-27.
  EXPECT_EQ(FileText("0/AttackKorvathWall.txt"),
            "Wolves       \"2025-03-27\"\r\nBears       \"2025-03-27\"\r\n");
}

TEST_F(CastleTest, MissingAttackerFileLeavesTheRegistrations) {
  Guild("Wolves");
  auto c = NewCastle();
  ASSERT_TRUE(c->NpcAddAttacker("Wolves", 1, false));
  std::filesystem::remove(dir / "0/AttackKorvathWall.txt");
  // An absent file is not read as an empty list; clearing here would lose the registration held in
  // memory.
  c->LoadAttackKorvathWall();
  EXPECT_EQ(c->m_AttackWarList.size(), 1u);
}

TEST_F(CastleTest, SecondWarModeUsesFolderOne) {
  g_DataConfig.Modify([](TGameConfig& c) { c.bCastle1 = true; });
  // Both folders hold a castle under different names, so a read from the wrong one shows in
  // m_sName.
  dir.Write("1/KorvathW.txt", "[Setup]\r\nCastleName=Folder1\r\n");
  dir.Write("0/KorvathW.txt", "[Setup]\r\nCastleName=Folder0\r\n");
  auto c = NewCastle();
  c->Initialize();
  EXPECT_EQ(c->m_sConfigDir, "1");
  EXPECT_EQ(c->m_sName, "Folder1");
  c->m_nTotalGold = 7;
  c->Save();
  EXPECT_NE(FileText("1/KorvathW.txt").find("TotalGold=7"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "1/AttackKorvathWall.txt"));
  EXPECT_EQ(FileText("0/KorvathW.txt").find("TotalGold"), std::string::npos);
}

// Units come in two steps: Initialize reads the files and leaves the units pending, then
// BuildUnits makes them through the host's Regen. Archer and guard keys count from one, so
// Archer_1 is m_Archer[0].
TEST_F(CastleTest, InitializeBuildsTheUnitsOnTheCastleMap) {
  dir.Write("0/KorvathW.txt",
            "[Defense]\r\nMainDoorX=20\r\nMainDoorY=20\r\nMainDoorHP=1500\r\nLMainDoorOpen=0\r\n"
            "LMainDoorX=21\r\nLMainDoorY=20\r\nRMainDoorX=22\r\nRMainDoorY=20\r\n"
            "LeftWallX=24\r\nLeftWallY=20\r\nCenterWallX=25\r\nCenterWallY=20\r\nRightWallX=26\r\nRightWallY=20\r\n"
            "Archer_1_X=5\r\nArcher_1_Y=5\r\nArcher_1_HP=800\r\nArcher_2_X=6\r\nArcher_2_Y=5\r\nArcher_2_HP=0\r\n"
            "Guard_1_X=7\r\nGuard_1_Y=5\r\nGuard_1_HP=0\r\n"
            "CastlePalaceDoorX=40\r\nCastlePalaceDoorY=40\r\n");
  auto* status = new TDoorStatus;
  status->nRefCount = 1;
  castleMap->m_DoorList.push_back(new TDoorInfo{42, 43, status, 0});
  CaptureLog log;
  auto c = NewCastle();
  c->Initialize();
  EXPECT_TRUE(c->UnitsPending());
  EXPECT_EQ(c->m_DoorStatus, status);  // within 3 cells of the configured point
  c->BuildUnits();
  ASSERT_NE(c->m_MainDoor.BaseObject, nullptr);
  // MakeUnit gives each unit 2000 HP, so 1500 shows that the castle puts the file's HP on it after
  // Regen.
  EXPECT_EQ(c->m_MainDoor.BaseObject->Abil().GetHP(), 1500);
  EXPECT_EQ(c->m_MainDoor.BaseObject->m_Castle, c.get());
  EXPECT_TRUE(dynamic_cast<TCastleDoor*>(c->m_MainDoor.BaseObject)->m_boOpened);
  EXPECT_FALSE(dynamic_cast<TCastleDoor*>(c->m_LMainDoor.BaseObject)->m_boOpened);
  ASSERT_NE(c->m_LeftWall.BaseObject, nullptr);
  EXPECT_EQ(c->m_LeftWall.BaseObject->m_Castle, c.get());
  ASSERT_NE(c->m_Archer[0].BaseObject, nullptr);
  EXPECT_EQ(c->m_Archer[0].BaseObject->Abil().GetHP(), 800);
  EXPECT_EQ(dynamic_cast<TGuardUnit*>(c->m_Archer[0].BaseObject)->m_nDirection, 3);
  EXPECT_EQ(c->m_Archer[1].BaseObject, nullptr);  // HP 0: not made
  EXPECT_EQ(c->m_Guard[0].BaseObject, nullptr);
  // Guard_2 is not in the file, so it takes its default HP and is made; the written 0 keeps
  // Guard_1 away.
  EXPECT_NE(c->m_Guard[1].BaseObject, nullptr);
  EXPECT_EQ(c->m_Guard[1].BaseObject->m_Castle, nullptr);  // guards get no castle
  c->SaveConfigFile();
  const std::string text = FileText("0/KorvathW.txt");
  EXPECT_NE(text.find("Archer_2_HP=0"), std::string::npos);
  EXPECT_NE(text.find("MainDoorHP=1500"), std::string::npos);
  // A closed gate's 0 has to stand in the file, unlike a zero TodayIncome, because a missing key
  // is read as the default.
  EXPECT_NE(text.find("LMainDoorOpen=0"), std::string::npos);
}

TEST_F(CastleTest, MissingMapsAndUnitsAreLoggedAndLeftOut) {
  maps.erase("0150");
  maps.erase("D701");
  // Names are matched whole, so MainDoor is refused while LMainDoor is still made.
  refuseRegen = {"MainDoor", "Archer"};
  CaptureLog log;
  auto c = NewCastle();
  c->Initialize();
  c->BuildUnits();
  EXPECT_TRUE(log.Contains("0150 No map found. ( No inner wall map of wall conquest war )"));
  EXPECT_TRUE(log.Contains("D701 - secret map not found !!"));
  EXPECT_TRUE(log.Contains("[Error] UserCastle.Initialize MainDoor.UnitObj = nil"));
  EXPECT_TRUE(log.Contains("[Error] UserCastle.Initialize Archer -> UnitObj = nil"));
  EXPECT_EQ(c->m_MainDoor.BaseObject, nullptr);
  EXPECT_NE(c->m_LMainDoor.BaseObject, nullptr);

  // A castle that cannot find its own map has nowhere to put units and must not leave them
  // pending.
  maps.erase("3");
  auto none = NewCastle();
  none->Initialize();
  EXPECT_FALSE(none->UnitsPending());
}

TEST_F(CastleTest, AReloadedCastleKeepsTheLiveUnits) {
  auto first = NewCastle();
  first->Initialize();
  first->BuildUnits();
  const std::size_t made = units.size();
  auto second = NewCastle();
  second->Initialize();
  // This has to come before BuildUnits, which would otherwise make a second set beside the live
  // one.
  second->AdoptUnits(*first);
  second->BuildUnits();
  EXPECT_EQ(units.size(), made);  // no second set
  EXPECT_EQ(second->m_MainDoor.BaseObject, first->m_MainDoor.BaseObject);
  // The units' back pointer must move to the new castle, or it would dangle once the old one is
  // freed.
  EXPECT_EQ(second->m_MainDoor.BaseObject->m_Castle, second.get());
  // Three gates, three walls, twelve archers and four guards; a ghost and
  // units of other maps are not counted.
  EXPECT_EQ(second->UnitCountOn(castleMap.get()), 22);
  second->m_Guard[3].BaseObject->Setm_boGhost(true);
  EXPECT_EQ(second->UnitCountOn(castleMap.get()), 21);
  EXPECT_EQ(second->UnitCountOn(palace.get()), 0);
}

TEST_F(CastleTest, OwnerChangesAndRemovalsHoldAcrossARestart) {
  TGUild* wolves = Guild("Wolves");
  auto c = NewCastle();
  c->Initialize();
  // The 1 lets the label be called; SetOwnerGuildByNameOrEmpty passes 0 and expects none. The call
  // must save the owner itself, since no Save follows before the next castle reads the folder.
  c->GetCastle(wolves, 1);
  EXPECT_TRUE(Broadcast("[科瓦斯 已被 Wolves 占领]"));
  EXPECT_EQ(labels.back(), "@GetCastle0");
  auto restarted = NewCastle();
  restarted->Initialize();
  EXPECT_EQ(restarted->m_MasterGuild, wolves);

  restarted->CanCelCastle(1);
  EXPECT_EQ(labels.back(), "@CancelCastle0");
  auto again = NewCastle();
  again->Initialize();
  EXPECT_EQ(again->m_MasterGuild, nullptr);
  EXPECT_TRUE(again->m_sOwnGuild.empty());
}

TEST_F(CastleTest, SetOwnerGuildByNameOrEmpty) {
  Guild("Wolves");
  auto c = NewCastle();
  c->Initialize();
  EXPECT_FALSE(c->SetOwnerGuild("Nobody", 0));
  EXPECT_TRUE(c->SetOwnerGuild("Wolves", 0));
  EXPECT_EQ(c->m_sOwnGuild, "Wolves");
  EXPECT_TRUE(labels.empty());
  // The result is false for an unknown guild and also for a removal that worked, so it does not
  // tell a caller whether the owner was cleared.
  EXPECT_FALSE(c->SetOwnerGuild("", 0));
  EXPECT_TRUE(c->m_sOwnGuild.empty());
  EXPECT_EQ(labels.back(), "@CancelCastle0");  // removal always calls its label
}

TEST_F(CastleTest, ADeletedGuildLeavesOwnerRegistrationsAndWar) {
  TGUild* wolves = Guild("Wolves");
  TGUild* bears = Guild("Bears");
  auto c = NewCastle();
  c->Initialize();
  c->GetCastle(wolves, 0);
  ASSERT_TRUE(c->NpcAddAttacker("Bears", 1, false));
  ASSERT_TRUE(c->NpcAddAttacker("Bears", 1, true));
  // Case does not matter in the match: bears removes Bears.
  c->GuildDeleted("bears");
  EXPECT_TRUE(c->m_AttackWarList.empty());
  EXPECT_FALSE(c->IsAttackGuild(bears));
  EXPECT_EQ(FileText("0/AttackKorvathWall.txt"), "");
  c->GuildDeleted("Wolves");
  // m_MasterGuild is a bare pointer, so it must be dropped before the guild object goes.
  EXPECT_EQ(c->m_MasterGuild, nullptr);
  EXPECT_EQ(c->m_sOwnGuild, "Wolves");  // only the reference goes
}

}  // namespace
}  // namespace quarn::test
