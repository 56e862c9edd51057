// The settings groups of the server, time, option, home, castle, PK and
// speed pages: what a save group writes and in which order, what a first
// start writes, how odd values in the file read, and round trips through
// a save and a load.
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
using test::Registered;

// The fixture adds nothing of its own: the tests below take store, dir, Start and SetupIni from
// its base. SetupIni yields the settings file as it stands at the moment of the call, so a
// document fetched before a save or a reload does not show the new text and has to be fetched
// again.
class SettingsGroupTest : public test::TSetupStoreTest {};

// No store and no file are needed here, since GroupKeys names the keys of a group directly.
// Vectors are compared element by element, so a missing key, an extra key or two swapped keys all
// fail. A key may stand in more than one group: TestServer is in nGameSet and nGameOption_1,
// ViewHackMessage in nEnvironmentSet and nSrvValueSet.
TEST(SettingsGroupOrderTest, GroupsWriteExactlyTheirKeysInOrder) {
  struct Case {
    TConfigType group;
    std::vector<std::string> keys;  // a leading '?' marks a key another table registers
  } cases[] = {
      {nEnvironmentSet,
       {"SoftVersionDate", "QuarnConfigVer", "ConsoleShowUserCountTime", "ShowLineNoticeTime", "LineNoticeColor",
        "?LineNoticePreFix", "ShowMakeItemMsg", "ViewHackMessage", "ViewAdmissionFailure", "ShowExceptionMsg",
        "SendOnlineCount", "SendOnlineCountRate", "SendOnlineCountOffset", "SendOnlineTime", "MonsterPowerRate",
        "ItemsPowerRate", "ItemsACPowerRate", "HumViewRange", "CanOldClientLogon", "DecViewAutoPlay", "BFHumanToKF",
        "BFUToKF", "BFFlagToKF"}},
      {nInternetSet,
       {"IDSAddr", "IDSPort", "DBAddr", "DBPort", "LogServerAddr", "LogServerPort", "MsgSrvAddr", "MsgSrvPort"}},
      {nGameSet, {"ServerName", "ServerNumber", "TestServer", "TestLevel", "TestGold", "TestServerUserLimit", "UserFull"}},
      {nDirectorySet,
       {"GuildDir", "GuildFile", "VentureDir", "ConLogDir", "CastleDir", "EnvirDir", "MapDir", "NoticeDir", "PlugDir"}},
      {nSrvValueSet,
       {"SendBlock", "CheckBlock", "GateLoad", "ViewHackMessage", "ViewAdmissionFailure", "GenMonRate",
        "ProcessMonstersTime", "RegenMonstersTime"}},
      {nTimeControl,
       {"StartCastleWarDays", "StartCastlewarTime", "ShowCastleWarEndMsgTime", "CastleWarTime", "CastleEndWarTime",
        "BBGoMasterTime", "BBGoMasterTime1", "GetCastleTime", "SaveHumanRcdTime", "HumanFreeDelayTime",
        "MakeGhostTime", "ClearDropOnFloorItemTime", "FloorItemCanPickUpTime", "ItemLineEffTime", "RevivalTime",
        "nRevivalMoveTime", "FreeFightFlagTime", "CaptureDuration", "NoOwnerPickUpTime", "PickTimeHint"}},
      {nGameOption_1,
       {"TestServer", "TestLevel", "TestGold", "TestServerUserLimit", "ServiceMode", "NonPKServer", "VentureServer",
        "StartPermission", "UserFull", "HumanTryModeMaxGold", "TryModeLevel", "TryModeUseStorage", "GroupMembersMax",
        "GuildMembersMax", "ScriptGotoCountLimit", "BindPlayHum", "BindPlayHumTime", "NewNPCSaveGoods",
        "AllowTongqu", "GoldNumMax", "UpgradePointMaxLv", "LeaveGroupTime"}},
      {nGameOption_2,
       {"DiableHumanRun", "RunHuman", "RunMon", "RunNpc", "RunGuard", "CortRunMon", "CortRunHum", "HumRunCort",
        "WarDisableHumanRun", "GMRunAll", "TryDealTime", "DealOKTime", "DisableDeal", "DealGoldTypeId", "DealLv",
        "ControlDropItem", "InSafeDisableDrop", "CanDropGold", "CanDropPrice", "SafeZoneRunAll",
        "boDisRunSafeZoneNpc", "boDisRunSafeZoneStall", "boDisRunSafeZoneOffline", "DecLightItemDrugTime",
        "PosionDecHealthTime", "PosionDamagarmor", "nPhyBjPower", "nMagBjPower", "HpPlaySpeed", "HpPlayBase",
        "HpPlayRate", "HpComfortDesc", "MpPlaySpeed", "MpPlayBase", "MpPlayRate", "MpComfortDesc", "HpMonSpeed",
        "HpMonRate", "MpMonSpeed", "MpMonRate", "HealthTick", "HpBase", "MpBase", "MonCrashTick", "ThroughValue"}},
      {nCoordinateRange,
       {"SafeZoneSize", "StartPointSize", "RedHomeMap", "RedHomeX", "RedHomeY", "RedDieHomeMap", "RedDieHomeX",
        "RedDieHomeY", "HomeMap", "HomeX", "HomeY", "KuafuHomeMap", "KuafuHomeX", "KuafuHomeY", "WarHomeMap",
        "WarHomeX", "WarHomeY", "WarXYRange", "WizHomeMap", "WizHomeX", "WizHomeY", "WizXYRange", "TaoHomeMap",
        "TaoHomeX", "TaoHomeY", "TaoXYRange"}},
      {nCastleParam,
       {"RepairDoor", "RepairWall", "HireArcher", "HireGuard", "CastleGoldMax", "CastleOneDayGold", "CastleName",
        "CastleHomeMap", "CastleHomeX", "CastleHomeY", "CastleWarRangeX", "CastleWarRangeY", "CastleTaxRate",
        "CastleGetAllNpcTax", "Castle1", "CastleMemberPriceRate", "sACMapName", "nACMapX", "nACMapY",
        "sACGroupMapName", "nACGroupMapX", "nACGroupMapY", "nAttMapName", "nAttMapX", "nAttMapY",
        "sAttMapGroupName", "sAttMapGroupX", "sAttMapGroupY"}},
      {nPKControl,
       {"DecPkPointTime", "DecPkPointCount", "MedDecPkPoint", "PKFlagTime", "KillHumanAddPKPoint", "WartoWar",
        "WartoWiz", "WartoTao", "WiztoWar", "WiztoWiz", "WiztoTao", "TaotoWar", "TaotoWiz", "TaotoTao",
        "KillHumanWinLevel", "KilledLostLevel", "KillHumanWinLevelPoint", "KilledLostLevelPoint", "KillHumanWinExp",
        "KilledLostExp", "KillHumanWinExpPoint", "KillHumanLostExpPoint", "HumanLevelDiffer", "PKProtect",
        "PKProtectLevel", "RedPKProtectLevel", "PkMiao", "KillNoCurse", "ShowHitParry", "CurseRate", "PkMiaoRate"}},
      {nGameSpeed,
       {"HitIntervalTime", "MagicHitIntervalTime", "RunIntervalTime", "WalkIntervalTime", "TurnIntervalTime",
        "EatItemSpeed", "ClickNpcSpeed", "AttackglobalCD", "MagicglobalCD", "MagicCDLimit", "GlobalHitDecTime",
        "GlobalHitDecTime1", "ExitDelay", "QuitDelay", "ExitStop", "QuitStop", "MaxHitMsgCount", "MaxSpellMsgCount",
        "MaxRunMsgCount", "MaxWalkMsgCount", "MaxTurnMsgCount", "MaxSitDonwMsgCount", "MaxDigUpMsgCount",
        "OverSpeedKickCount", "KickOverSpeed", "SpellSendUpdateMsg", "ActionSendActionMsg", "DropOverSpeed",
        "DisableStruck", "boMobDisableStruck", "DisableSelfStruck", "StruckTime", "SpeedControlMode", "iSpeedDecTime",
        "iSpeedDecTime1", "RunTime", "WalkTime", "RunCount", "WalkCount", "LowStruckTime", "RandomStruckTime",
        "MonTraceTime", "MonGoHome", "OverWeight", "bNoOverWeight"}},
      {nCombinationSpeedSet,
       {"ControlActionInterval", "ControlWalkHit", "ControlRunLongHit", "ControlRunHit", "ControlRunMagic",
        "ActionIntervalTime", "RunLongHitIntervalTime", "RunHitIntervalTime", "WalkHitIntervalTime",
        "RunMagicIntervalTime"}},
  };
  for (auto& tc : cases) {
    // Adds the group's number to a failure message; without it a mismatch in this loop would not
    // tell which group it belongs to.
    SCOPED_TRACE(static_cast<int>(tc.group));
    // Builds the expected list in the written order. A marked key keeps its place if it is
    // registered and drops out otherwise: "?LineNoticePreFix" becomes "LineNoticePreFix" after
    // LineNoticeColor, giving 23 keys for nEnvironmentSet, or is left out, giving 22.
    std::vector<std::string> want;
    for (auto& k : tc.keys)
      if (k[0] != '?') want.push_back(k);
      else if (Registered(k.substr(1))) want.push_back(k.substr(1));
    EXPECT_EQ(GroupKeys(tc.group), want);
  }
  // The death page: fourteen keys, then the drop rows row by row.
  std::vector<std::string> die = {"DieScatterBag", "boUnDropByMonKill", "boInsurance", "DieRedScatterBagAll",
                                  "DieDropGold", "KillByHumanDropUseItem", "KillByMonstDropUseItem",
                                  "DropPlayLevel", "HumMaxDropCount", "HumBagMaxDropCount", "DieToHome",
                                  "DieToHomeMinu", "BoQDRDieToHome", "QDRDieToHomeMinu"};
  // The row number is the outer loop, so the six keys of row 1 come before EquipQualityLow2. Six
  // rows of six keys after the fourteen single ones make 50. Swapping the loops would group the
  // keys by stem and no longer match the order of the file.
  for (int n = 1; n <= 6; ++n)
    for (const char* stem : {"EquipQualityLow", "EquipQualityHigh", "EquipQualityDropRate",
                             "EquipQualityDropRedRate", "BagQualityDropRate", "BagQualityDropRedRate"})
      die.push_back(stem + std::to_string(n));
  EXPECT_EQ(GroupKeys(nHumanDie), die);
  // The critical-hit powers are written by the special-item form too, side by side.
  auto add = GroupKeys(nAddValueControl);
  // Checks just the neighbourhood of the two keys, not the whole special-item group, so other keys
  // can be added there without touching this test. Both keys also belong to nGameOption_2.
  auto phy = std::find(add.begin(), add.end(), "nPhyBjPower");
  // These two checks have to be ASSERTs: they end the test before phy[1] reads past the end, which
  // would happen if the key were missing or stood last.
  ASSERT_NE(phy, add.end());
  ASSERT_NE(phy + 1, add.end());
  EXPECT_EQ(phy[1], "nMagBjPower");
}

// Start gets no rows here, so what the file holds afterwards comes from the load filling in absent
// keys with built-in values. A changed default, or a key that starts or stops being written on
// first start, has to be changed in this table too.
TEST_F(SettingsGroupTest, FirstStartWritesTheBuiltInValues) {
  Start();
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    Opt text;  // nullopt: not written by the load
  } cases[] = {
      {"Server", "TestServer", "True"},   {"Server", "ServiceMode", "False"},  {"Server", "VentureServer", "False"},
      {"Server", "TestLevel", "1"},       {"Server", "UserFull", "1000"},      {"Server", "CheckBlock", "4069"},
      {"Server", "ViewHackMessage", "False"}, {"Server", "NPCheckTrigger", "False"},
      {"Server", "HumanGetMsgTimeLimit", "30"}, {"Share", "EnvirDir", ".\\Envir\\"},
      {"Share", "PlugDir", ""},           // an empty built-in text is written empty
      {"Setup", "HumViewRange", "8"},     {"Setup", "CanOldClientLogon", "1"},
      {"Setup", "Gift_PathDocument1", "/api/GameApi/sendGift"},
      {"Setup", "SaveHumanRcdTime", "600000"}, {"Setup", "GetCastleTime", "600000"},
      {"Setup", "nRevivalMoveTime", "1000"}, {"Setup", "PickTimeHint", "1"},
      {"Custom", "REFRESHEQEFFX", "0"},   {"Custom", "REFRESHEQEFFY", "0"},
      {"Setup", "GoldNumMax", "21"},      {"Setup", "RunGuard", "0"},          {"Setup", "GMRunAll", "1"},
      {"Setup", "DecLightItemDrugTime", "500"}, {"Setup", "NewNPCSaveGoods", "1"},
      {"Setup", "AllowTongqu", std::nullopt},
      {"Setup", "HomeMap", "0"},          {"Setup", "HomeX", "289"},           {"Setup", "KuafuHomeMap", "3"},
      {"Setup", "RedDieHomeMap", "81"},   {"BornMapPoint", "WarHomeMap", "01"}, {"BornMapPoint", "TaoXYRange", "3"},
      {"Setup", "CastleName", "科瓦斯"},  {"Setup", "nAttMapName", "3"},       {"Setup", "sAttMapGroupY", "517"},
      {"Setup", "Castle1", "0"},          {"Setup", "RepairDoor", "2000000"},
      {"Setup", "PkMiaoRate", "90"},      {"Setup", "TaotoTao", "100"},        {"Setup", "DieScatterBag", "1"},
      {"Setup", "DropPlayLevel", std::nullopt}, {"Setup", "HumMaxDropCount", std::nullopt},
      {"Setup", "HumBagMaxDropCount", std::nullopt}, {"Setup", "QDRDieToHomeMinu", "5"},
      {"arrHumDrop", "EquipQualityLow4", "3"}, {"arrHumDrop", "EquipQualityDropRedRate6", "50"},
      {"Setup", "StruckTime", "100"},     {"Setup", "AttackglobalCD", "1064"}, {"Setup", "ControlRunHit", "1"},
      {"Setup", "RunMagicIntervalTime", "900"}, {"Setup", "SpellSendUpdateMsg", "1"},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key);
    // Get gives an optional, which keeps an absent key apart from an empty one: PlugDir must be
    // present with empty text, while AllowTongqu must not be there at all.
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.text);
  }
  // The drop rows reach the file row by row.
  auto keys = d.Keys("arrHumDrop");
  // An ASSERT because the next lines index into keys. Index 5 is the last key of row 1 and index 6
  // the first of row 2, which is enough to tell row order from stem order.
  ASSERT_EQ(keys.size(), 36u);
  EXPECT_EQ(keys[0], "EquipQualityLow1");
  EXPECT_EQ(keys[5], "BagQualityDropRedRate1");
  EXPECT_EQ(keys[6], "EquipQualityLow2");
  // The fields hold the built-in values.
  EXPECT_EQ(store->nGoldNumMax, 2100000000u);
  EXPECT_TRUE(store->boTestServer);
  // The built-in interval lies above the floor of 60000 that the load applies, so file and field
  // agree here; the next test covers a value below it.
  EXPECT_EQ(store->dwSaveHumanRcdTime, 600000);
  EXPECT_EQ(store->sCastleName, "科瓦斯");
  // The keys count rows from 1 and the array from 0: element 5 is the row whose keys end in 6.
  EXPECT_EQ(store->arrHumDrop[5].nEquipQualityHigh, 5);
  // HumBagMaxDropCount is one of the keys a first start leaves out of the file, yet its field
  // still holds the built-in 999. An absent key is therefore no sign of an empty field.
  EXPECT_EQ(store->nHumBagMaxDropCount, 999);
  EXPECT_TRUE(store->boControlRunMagic);
}

// Each case follows one value through a load and checks two results, the text left in the file and
// the field in memory, because they can differ. MakeGhostTime "-5" is replaced by 180000 in both;
// SaveHumanRcdTime "30000" stays in the file but counts as 60000 in memory.
TEST_F(SettingsGroupTest, OddValuesInTheFile) {
  struct Case {
    const char* section;
    const char* key;
    Opt stored;   // nullopt: no such key in the file
    Opt file;     // the file's value after the load
    // Returns text so that numbers, Booleans and strings can share one table and one comparison.
    std::function<std::string(const TGameConfig&)> field;
    std::string want;
  };
  // to_string promotes small types to int, so a bool prints as 0 or 1 and the one-byte
  // btPkMiaoRate as a number, not as a character.
  auto num = [](auto v) { return std::to_string(v); };
  // Some rows worked out: PkMiaoRate 300 is kept in one byte, so 300 - 256 = 44. GoldNumMax 5
  // counts hundreds of millions, giving 500000000. GetCastleTime "0x10" is read as hexadecimal 16.
  // 4294967296 is one more than 32 bits hold and falls back to 30. A negative number is not
  // refused everywhere: HumMaxDropCount keeps -2. The value 2 is true for RunHuman but false for
  // RunGuard.
  const Case cases[] = {
      // time control: the save interval has a floor in memory only
      {"Setup", "SaveHumanRcdTime", "30000", "30000", [&](auto& c) { return num(c.dwSaveHumanRcdTime); }, "60000"},
      {"Setup", "MakeGhostTime", "-5", "180000", [&](auto& c) { return num(c.dwMakeGhostTime); }, "180000"},
      {"Setup", "GetCastleTime", "0x10", "0x10", [&](auto& c) { return num(c.dwCasualCastleTime); }, "16"},
      {"Custom", "REFRESHEQEFFY", "7", "7", [&](auto& c) { return num(c.nREFRESHEQEFFY); }, "7"},
      // game options: Booleans as text, integers of which only 1 is true
      {"Server", "ServiceMode", "1", "1", [&](auto& c) { return num(c.boServiceMode); }, "0"},
      {"Server", "NonPKServer", "tRUe", "tRUe", [&](auto& c) { return num(c.boNonPKServer); }, "1"},
      {"Server", "TestServer", "", "True", [&](auto& c) { return num(c.boTestServer); }, "1"},
      {"Setup", "RunGuard", "2", "2", [&](auto& c) { return num(c.boRunGuard); }, "0"},
      {"Setup", "HumRunCort", "-1", "0", [&](auto& c) { return num(c.boHumRunCort); }, "0"},
      {"Setup", "RunHuman", "2", "2", [&](auto& c) { return num(c.boRunHuman); }, "1"},
      {"Setup", "AllowTongqu", "1", "1", [&](auto& c) { return num(c.boAllowTongqu); }, "1"},
      {"Setup", "GoldNumMax", "5", "5", [&](auto& c) { return num(c.nGoldNumMax); }, "500000000"},
      {"Setup", "ThroughValue", "6", "6", [&](auto& c) { return num(c.nThroughValue); }, "6"},
      // home points and castle
      {"Setup", "HomeX", "-5", "289", [&](auto& c) { return num(c.nHomeX); }, "289"},
      {"BornMapPoint", "WizHomeMap", "", "02", [&](auto& c) { return c.sWizHomeMap; }, "02"},
      {"Setup", "CastleName", "", "科瓦斯", [&](auto& c) { return c.sCastleName; }, "科瓦斯"},
      {"Setup", "CastleGetAllNpcTax", "2", "2", [&](auto& c) { return num(c.boGetAllNpcTax); }, "1"},
      {"Setup", "Castle1", "yes", "0", [&](auto& c) { return num(c.bCastle1); }, "0"},
      // PK and death
      {"Setup", "PkMiaoRate", "300", "300", [&](auto& c) { return num(c.btPkMiaoRate); }, "44"},
      {"Setup", "DropPlayLevel", "7", "7", [&](auto& c) { return num(c.nDropPlayLevel); }, "7"},
      {"Setup", "HumMaxDropCount", "-2", "-2", [&](auto& c) { return num(c.nHumMaxDropCount); }, "-2"},
      {"arrHumDrop", "BagQualityDropRate3", "77", "77", [&](auto& c) { return num(c.arrHumDrop[2].nBagQualityDropRate); }, "77"},
      // speed: only 1 turns a combined check on; any non-zero Boolean is true
      {"Setup", "ControlRunHit", "2", "2", [&](auto& c) { return num(c.boControlRunHit); }, "0"},
      {"Setup", "KickOverSpeed", "2", "2", [&](auto& c) { return num(c.boKickOverSpeed); }, "1"},
      {"Setup", "ActionIntervalTime", "-1", "350", [&](auto& c) { return num(c.dwActionIntervalTime); }, "350"},
      {"Setup", "OverWeight", "3", "3", [&](auto& c) { return num(c.nOverWeight); }, "3"},
      // server page
      {"Setup", "CanOldClientLogon", "2", "2", [&](auto& c) { return num(c.boCanOldClientLogon); }, "0"},
      {"Setup", "HumViewRange", "-3", "8", [&](auto& c) { return num(c.HUMVIEWRANGE); }, "8"},
      {"Kuafu", "KuafuIP", "", "127.0.0.1", [&](auto& c) { return c.sDemoKuafuIP; }, "127.0.0.1"},
      {"Server", "ViewAdmissionFailure", "FLASE", "FLASE", [&](auto& c) { return num(c.boViewAdmissionFailure); }, "0"},
      {"Server", "HumanGetMsgTimeLimit", "4294967296", "30", [&](auto& c) { return num(c.dwHumanGetMsgTime); }, "30"},
      {"Server", "ver", std::nullopt, std::nullopt, [&](auto& c) { return c.sServerVer; }, ""},
  };
  // Cases without a stored value add no row, so the load really meets a missing key; "ver" must
  // then stay absent and its field empty. The c_str pointers remain valid through Start because
  // cases is const and outlives rows.
  std::vector<TRow> rows;
  for (auto& tc : cases)
    if (tc.stored) rows.push_back({tc.section, tc.key, tc.stored->c_str()});
  // One load serves the whole table, so each section and key pair may appear in one case only; a
  // second case for the same key would compete with the first for the same entry.
  Start(rows);
  // Fetched after Start, so it shows what the load wrote back as well as what was stored.
  TIniDoc d = SetupIni();
  for (auto& tc : cases) {
    // The check before *tc.stored is needed: reading an empty optional is undefined, and the "ver"
    // case has none.
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key + "=" + (tc.stored ? *tc.stored : "<missing>"));
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.file);
    EXPECT_EQ(tc.field(*store), tc.want);
  }
}

// Follows changed values through the full circle: memory, group save, file text, then a second
// store that loads the same directory. Checking the text in between keeps a wrong write from being
// hidden by a read that errs the same way.
TEST_F(SettingsGroupTest, SavesReadBackToTheSavedValues) {
  Start();
  // Most values differ from the built-in ones, so a field that was not saved shows up. The gold
  // cap is the exception: 2150000000 divided by 100000000 is 21 with the rest dropped, the same
  // text a first start writes. It also exceeds a signed 32-bit integer, so the field has to stay
  // unsigned.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nGoldNumMax = 2150000000;  // saved in hundreds of millions: 21
    c.dwSaveHumanRcdTime = 0;    // saved as it stands, floored at the next load
    c.boServiceMode = true;
    c.boTestServer = false;
    c.boRunGuard = true;
    c.boControlRunHit = false;
    c.dwRunHitIntervalTime = 650;
    c.btPkMiaoRate = 200;
    c.arrHumDrop[1].nEquipQualityDropRate = 33;
    c.nDropPlayLevel = 12;
    c.sCastleName = "沙城";
    c.bCastle1 = true;
    c.nTaoHomeX = 400;
    c.nMagBjPower = 250;
  }));
  // Every field changed above belongs to one of these groups, for example nMagBjPower to
  // nGameOption_2 and nTaoHomeX to nCoordinateRange. When a field of another group is added to the
  // test, its group must be added here, or its key keeps the old text.
  for (TConfigType g : {nGameOption_1, nGameOption_2, nTimeControl, nCombinationSpeedSet, nPKControl, nHumanDie,
                        nCastleParam, nCoordinateRange})
    ASSERT_TRUE(store.SaveConfig(g));
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  } saved[] = {
      {"Setup", "GoldNumMax", "21"},         {"Setup", "SaveHumanRcdTime", "0"},
      {"Server", "ServiceMode", "True"},     {"Server", "TestServer", "False"},
      {"Setup", "RunGuard", "1"},            {"Setup", "ControlRunHit", "0"},
      {"Setup", "RunHitIntervalTime", "650"}, {"Setup", "PkMiaoRate", "200"},
      {"arrHumDrop", "EquipQualityDropRate2", "33"}, {"Setup", "DropPlayLevel", "12"},
      {"Setup", "CastleName", "沙城"},       {"Setup", "Castle1", "1"},
      {"BornMapPoint", "TaoHomeX", "400"},   {"Setup", "nMagBjPower", "250"},
  };
  // Booleans are written in two styles, True or False for the keys under Server and 1 or 0 for
  // those under Setup. DropPlayLevel, which a first start leaves out, is written once its group is
  // saved. Element 1 of the drop rows appears under the suffix 2.
  for (auto& tc : saved) EXPECT_EQ(d.Get(tc.section, tc.key), tc.text) << tc.key;

  // A later start reads them back; the save interval comes back floored and
  // the gold cap in whole hundreds of millions.
  TConfigStore next;
  // Create gives the new store its directory and has to come before Load. A separate store is used
  // so that nothing can be carried over from the memory of the first.
  next.Create(dir.path().string());
  ASSERT_TRUE(next.Load());
  // 21 times 100000000; the 50000000 above the last whole unit was lost in the save.
  EXPECT_EQ(next->nGoldNumMax, 2100000000u);
  // The file holds 0, and the floor is applied while reading, so the saved text and the field
  // differ on purpose.
  EXPECT_EQ(next->dwSaveHumanRcdTime, kMinSaveHumanRcdTime);
  EXPECT_TRUE(next->boServiceMode);
  EXPECT_FALSE(next->boTestServer);
  EXPECT_TRUE(next->boRunGuard);
  EXPECT_FALSE(next->boControlRunHit);
  EXPECT_EQ(next->dwRunHitIntervalTime, 650u);
  EXPECT_EQ(next->btPkMiaoRate, 200);
  EXPECT_EQ(next->arrHumDrop[1].nEquipQualityDropRate, 33);
  EXPECT_EQ(next->nDropPlayLevel, 12);
  EXPECT_EQ(next->sCastleName, "沙城");
  EXPECT_TRUE(next->bCastle1);
  EXPECT_EQ(next->nTaoHomeX, 400);
  EXPECT_EQ(next->nMagBjPower, 250);
}

// A reload that finds a key missing writes back the value now in memory, not the built-in one.
// With 700000000 in memory the key must return as 7, where the built-in value would give 21.
TEST_F(SettingsGroupTest, ReloadRestoresARemovedGoldCapInTheKeysUnit) {
  Start();
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.nGoldNumMax = 700000000; }));
  TIniDoc d = SetupIni();
  // Changes the document in memory alone; the store sees the removal after SaveFile has put it
  // over the real file.
  d.DeleteKey("Setup", "GoldNumMax");
  ASSERT_TRUE(d.SaveFile((dir / "!Setup.txt").string()));
  ASSERT_TRUE(store.LoadConfig(true));
  // SetupIni is called again because d is still the copy without the key. The text must be 7: a
  // raw 700000000 would be multiplied by 100000000 once more at the next read.
  EXPECT_EQ(SetupIni().Get("Setup", "GoldNumMax"), "7");
  EXPECT_EQ(store->nGoldNumMax, 700000000u);
}

// Which groups hold values that differ from the files: an editor marks a
// group, a write of that group clears its mark only, a reload of the files
// clears every mark, and so does the start's load.
TEST_F(SettingsGroupTest, UnsavedMarksLastUntilTheGroupIsWrittenOrTheFilesAreRead) {
  Start();
  // The valid groups run from 0 to kConfigTypeCount - 1, and the start's load must leave none of
  // them marked.
  for (int g = 0; g < kConfigTypeCount; ++g) EXPECT_FALSE(store.Unsaved(static_cast<TConfigType>(g))) << g;
  // Two groups are marked so that saving one can show that the other keeps its mark.
  store.MarkUnsaved(nPKControl);
  store.MarkUnsaved(nHumanDie);
  EXPECT_TRUE(store.Unsaved(nPKControl));
  ASSERT_TRUE(store.SaveConfig(nPKControl));
  EXPECT_FALSE(store.Unsaved(nPKControl));
  EXPECT_TRUE(store.Unsaved(nHumanDie));
  // nHumanDie was never saved, so its mark can go only through the reload.
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_FALSE(store.Unsaved(nHumanDie));
  // A new mark is set because the reload left none; otherwise the check after Load would pass
  // without testing it.
  store.MarkUnsaved(nCastleParam);
  ASSERT_TRUE(store.Load());
  EXPECT_FALSE(store.Unsaved(nCastleParam));
  store.MarkUnsaved(static_cast<TConfigType>(kConfigTypeCount));  // no group: nothing
  // kConfigTypeCount is one past the last group. Both the marking and the query have to accept it
  // without touching a real group's mark, and the query answers false.
  EXPECT_FALSE(store.Unsaved(static_cast<TConfigType>(kConfigTypeCount)));
}

// After a first start each key the load would write is already there, so another pass must leave
// the text identical. The whole text is compared, which also catches moved or repeated keys.
TEST_F(SettingsGroupTest, SecondPassRewritesNothing) {
  Start();
  const std::string before = dir.Read("!Setup.txt");
  ASSERT_TRUE(store.LoadConfig(false));
  EXPECT_EQ(dir.Read("!Setup.txt"), before);
}

// These helpers work on a plain TGameConfig with its built-in values, without a store or a file.
// Changing the built-in home points or drop rows therefore changes the results expected here.
TEST(SettingsHelpersTest, BornPointsRegenerationAndDropRows) {
  TGameConfig c;
  struct Born {
    // Jobs 0, 1 and 2 have born points of their own. Any other number tried here, 3 as well as -1,
    // gets the general home point: map "0", x 289.
    int job;
    const char* map;
    std::int32_t x, range;
  } born[] = {{0, "01", 460, 3}, {1, "02", 263, 3}, {2, "1", 425, 3}, {3, "0", 289, 3}, {-1, "0", 289, 3}};
  // Set by hand so that the range expected for job 0 does not depend on the built-in value.
  c.nWarXYRange = 3;
  for (auto& b : born) {
    TBornPoint p = c.BornPointOf(b.job);
    EXPECT_EQ(p.sMap, b.map) << b.job;
    EXPECT_EQ(p.nX, b.x) << b.job;
    EXPECT_EQ(p.nRange, b.range) << b.job;
  }
  // The result is speed - desc * level, where level is comfort but at most 20, and never less than
  // 1. So 6000 - 500 * 11 = 500, and 100 - 4 * 20 = 20 although comfort is 25. With desc -5 and
  // comfort 255 it is 100 + 5 * 20 = 200.
  struct Play {
    std::int32_t speed, desc;
    std::uint8_t comfort;
    std::int32_t want;
  } play[] = {
      {100, 5, 25, 1},      // level counts at most 20: 100 - 100 → at least 1
      {100, 4, 25, 20},
      {6000, 500, 0, 6000},
      {6000, 500, 11, 500},
      {100, -5, 255, 200},  // a negative decrement lengthens the interval
  };
  for (auto& p : play) {
    // Both sets of fields get the same input, so the health and the mana getter must follow the
    // same formula.
    c.nHpPlaySpeed = c.nMpPlaySpeed = p.speed;
    c.nHpComfortDesc = c.nMpComfortDesc = p.desc;
    EXPECT_EQ(c.GetHpPlaySpeed(p.comfort), p.want);
    EXPECT_EQ(c.GetMpPlaySpeed(p.comfort), p.want);
  }
  // Quality step 3 falls in row 4; step 6 in none of the built-in rows.
  EXPECT_EQ(c.HumDropRowOf(3), &c.arrHumDrop[3]);
  // The built-in rows end at an upper quality of 5, so 6 finds no row and the result is null,
  // which a caller has to check. A found row is a pointer into the config itself, not a copy, and
  // is valid only as long as that config.
  EXPECT_EQ(c.HumDropRowOf(6), nullptr);
  c.boRunHuman = c.boGMRunAll = c.boDisRunSafeZoneOffline = true;
  c.boHumRunCort = c.boDiableHumanRun = true;  // no bits of their own
  // Each of the three flags from the first assignment adds one bit, 4354 together. The exact
  // comparison also shows that the two flags set after them add nothing and that no other flag is
  // on by default.
  EXPECT_EQ(ThroughValueOf(c), 2 + 256 + 4096);
}

}  // namespace
}  // namespace quarn
