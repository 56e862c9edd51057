// The settings of the names, price, basic, password, auction, client,
// other, state-control, chat, font-colour, marriage, mentoring and
// script-trigger pages: what each save group writes and in which order,
// what a first start writes, how odd values in the file read, the save of
// the other page with the red-point list, and the values read back at start.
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

// Checks both copies of a setting, the text in !Setup.txt and the field held by the store. Start
// prepares a temporary folder and runs a load; from there Modify changes memory alone, SaveConfig
// writes one group's keys from memory, and SetupIni reads the file afresh, so a document taken
// before a save does not show that save. A restart is played by a second TConfigStore on the same
// folder, a reload by LoadConfig(true). The test of the key order needs no folder and asks the
// registry alone.
class SettingsPagesTest : public test::TSetupStoreTest {
 protected:
  // Starts with the environment folder in place.
  void Start(const std::vector<TRow>& rows = {}) {
    // This write comes ahead of the base Start, so the folder is there for the load and for a
    // later save of nOther, which puts its list into the same file. Since the file begins empty,
    // the entries the save test finds in it can only come from that save.
    dir.Write("Envir/RedVar.txt", "");
    // The class name in front is needed: a plain Start(rows) would call this method again without
    // end, because it hides the one of the base class.
    TSetupStoreTest::Start(rows);
  }
};

// Whole vectors are compared, so a missing key, an additional key and two keys that changed places
// each fail. The spelling matters too: nOneBitePrice of the password group and OneBitePrice of the
// auction group are two separate keys, while MaxAuctionPrice and MaxOneBitePrice are written by
// both groups.
TEST(SettingsPagesOrderTest, GroupsWriteExactlyTheirKeysInOrder) {
  // The client and other groups share many keys but not one order. StoneCoolTime and boNewVarCheck
  // stand only under nOther, LogonOffineTime and BagOrgSize only under nClientSet. A new key has
  // to be entered under each group that writes it, at the place where it is written.
  struct Case {
    TConfigType group;
    std::vector<std::string> keys;
  } cases[] = {
      {nPriceFee,
       {"GuildMoneyType", "BuildGuild", "WomaHorn", "MakeDurg", "GuildWarFee", "SuperRepairPriceRate",
        "RepairItemDecDura", "nBuildGuildLevel"}},
      {nBasic,
       {"HungerSystem", "HungerDecHP", "HungerDecPower", "PKFlagNameColor", "AllyAndGuildNameColor",
        "WarGuildNameColor", "InFreePKAreaNameColor", "PKLevel1NameColor", "PKLevel2NameColor",
        "ItemDropSource", "BagAddSendMail", "QxHPLowValue", "QxHPAddDelay", "QxHpAddInt",
        "QxHpAddRade", "QxHpAddValue", "QxChiJiuDesc", "HMMPLowValue", "HMMPAddDelay", "HMMPAddInt",
        "HMMPAddRade", "HMMPAddValue", "HMChiJiuDesc", "MXHMPLowValue", "MXHMPAddDelay",
        "MXHMPAddInt", "MXHMPAddRade", "MXHMPAddValue", "MXChiJiuDesc", "MapEvent", "QuarnOutErrorLog"}},
      {nPasswordProtection,
       {"PasswordLockSystem", "PasswordLockDealAction", "PasswordLockDropAction",
        "PasswordLockGetBackItemAction", "PasswordLockWalkAction", "PasswordLockRunAction",
        "PasswordLockHitAction", "PasswordLockSpellAction", "PasswordLockSendMsgAction",
        "PasswordLockInObModeAction", "PasswordLockUserItemAction", "PasswordLockHumanLogin",
        "PasswordErrorCountLock", "nOneBitePrice", "MaxAuctionPrice", "MaxOneBitePrice"}},
      {nPaiMai,
       {"PaimaiEndTime", "PaimaiShowTime", "PaimaiCount", "PaimaiCount2", "PaimaiJob0", "PaimaiJob1",
        "PaimaiJob2", "OneBitePrice", "MaxAuctionPrice", "MaxOneBitePrice", "PaimaiBuyMinLv",
        "PaimaiBuyMinZsLv", "PaimaiSellMinLv", "PaimainllMinZsLv", "PaimaiRate", "PaiMaiMinPrice",
        "PaiMaiBidMinPrice", "PaiMaiProtectTime", "PaiMaiExtendTime", "BaiTanBuyMinLv",
        "BaiTanBuyMinZsLv", "BaiTannllMinLv", "BaiTannllMinZsLv", "BaiTanRate", "BaiTanMoneyType",
        "KFDisableMall", "BaiTanMinPrice", "BaiTanMaxPrice"}},
      {nClientSet,
       {"DisposeItemFrmChiJiu", "NeiGuaShowAllJob", "DescChiJiuAdd", "AllowClientCount",
        "MaxBagItemCount", "nEquipPanelType", "iSortLowLv", "iSortHighLv", "iRefreshSortType",
        "iSortEveryDayHour", "iSortEveryDayMinute", "iSortHour", "QuavItemBoxOpened", "ShowMissDlg",
        "QuavItemBoxDecDura", "QuavItemBoxName", "HatShowName", "DealFaceToFace", "FightDeal",
        "FightDealHp", "BindGold", "AutoDress", "OpenFEquip", "ShowNpcName", "GuildWarScriptCtrl",
        "WarTimeJoinGuild", "JoinGuildTips", "ShowNPCBubbles", "StoneStopMove", "ShowBlueBlood",
        "ShowMPBar", "FullHideNumber", "ExpInChat", "ShowCostTip", "GetItemShowInChat",
        "ShowStallName", "AutoFightNoChgMap", "DropTipsInfo", "LogonOffineTime", "GuildRankName1",
        "GuildRankName2", "GuildRankName3", "GuildRankName4", "GuildRankName5", "GuildRankCount1",
        "GuildRankCount2", "SaveRevival", "UseRevival", "AddDecMPPower", "ShowSearchView",
        "ShowSearchViewTime", "ShowSearchViewLevel", "SearchViewPlayCount", "ShowDearName",
        "ShowMasterName", "MRingJob", "ShowMonLevel", "ShowMonLevelFlag", "ShowNPCNameNumber",
        "ShowSafeMapFlag", "ShowGuildNameFlag", "EquipNoChange", "OpenReclaim", "BagOrgSize",
        "StorageOrgSize", "StoragePage", "MaxNpcItemNum", "NPCGoodPriceRate"}},
      {nOther,
       {"DisposeItemFrmChiJiu", "NeiGuaShowAllJob", "DescChiJiuAdd", "AllowClientCount",
        "MaxBagItemCount", "nEquipPanelType", "iSortLowLv", "iSortHighLv", "iRefreshSortType",
        "iSortEveryDayHour", "iSortEveryDayMinute", "iSortHour", "QuavItemBoxOpened", "ShowMissDlg",
        "QuavItemBoxDecDura", "QuavItemBoxName", "HatShowName", "StoneCoolTime", "DealFaceToFace",
        "FightDeal", "FightDealHp", "BindGold", "AutoDress", "OpenFEquip", "ShowNpcName",
        "AllowEditRankName", "GuildWarScriptCtrl", "WarTimeJoinGuild", "Rank4CK", "JoinGuildTips",
        "ShowNPCBubbles", "StoneStopMove", "DropTipsInfo", "ShowBlueBlood", "ShowMPBar",
        "FullHideNumber", "ExpInChat", "ShowStallName", "AutoFightNoChgMap", "GuildRankName1",
        "GuildRankName2", "GuildRankName3", "GuildRankName4", "GuildRankName5", "GuildRankCount1",
        "GuildRankCount2", "SaveRevival", "UseRevival", "AddDecMPPower", "ShowSearchView",
        "ShowSearchViewTime", "ShowSearchViewLevel", "SearchViewPlayCount", "GuildWarTime1",
        "GuildWarTime2", "GuildWarTime3", "GuildWarTime4", "CMStoneBreakDis", "CMFlashMinDis",
        "CMFlashRate", "CMRecallMonSumLimit", "CMBBRecall", "CombineQFQM", "MonSayMsg",
        "DelReliveRingNoDura", "GuildStorageBackRate", "nGuildMasterOffTime", "nGuildRevoltTime",
        "QuitGuildCD", "KickGuildCD", "boColorMask", "ColorMask0", "ColorMask1", "ColorMask2",
        "ColorMask3", "ColorMask4", "ColorMask5", "ColorMask6", "nPowerID1", "nPowerID2", "nPowerID3",
        "nPower1", "nPower2", "nPower3", "btNormalColor", "btDefenAllColor", "btAttactSelfColor",
        "btAttactColor", "btAttactAllyColor", "btDefenColor", "GuildWarTime", "boFocusGuildColor",
        "boNewVarCheck"}},
      {nStateControl,
       {"ParalyCanRun", "ParalyCanWalk", "ParalyCanHit", "ParalyCanSpell", "GuardCanAttackSlave",
        "CanAttackMode", "PlayerBDBuff", "AntiMonSp", "ParalyParam"}},
      {nChatControl,
       {"GMRedMsgCmd", "SayMsgMaxLen", "SayMsgTime", "DisableSayMsgTime", "SayMsgCount", "SayRedMsgMaxLen",
        "ShutRedMsgShowGMName", "CanShoutMsgLevel", "CanPrivateMsgLevel", "nGuildChatLevel",
        "nGuildChatTime", "nTeamChatLevel", "nTeamChatTime", "nCanFJShoutMsg", "nCanFJShoutMsgTime",
        "nCanShoutMsgTime", "nCanSJShoutMsg", "nCanSJShoutMsgTime", "ShowPreFixMsg",
        "SayWorldMsgTime", "AntiRobotTimeOut", "ChatPrivateShowLevel", "ChatPrivateShowSuffix",
        "NeedCYT"}},
      {nFontColor,
       {"HearMsgFColor", "HearMsgBColor", "WhisperMsgFColor", "WhisperMsgBColor",
        "GMWhisperMsgFColor", "GMWhisperMsgBColor", "btWhisperMsgFColorex", "btWhisperMsgBColorex",
        "CryMsgFColor", "CryMsgBColor", "GreenMsgFColor", "GreenMsgBColor", "BlueMsgFColor",
        "BlueMsgBColor", "RedMsgFColor", "RedMsgBColor", "GuildMsgFColor", "GuildMsgBColor",
        "GroupMsgFColor", "GroupMsgBColor", "CustMsgFColor", "CustMsgBColor", "QLCYMsgFColor",
        "QLCYMsgBColor", "CYTMsgFColor", "CYTMsgBColor", "CYTMsgTime", "ItemDropFColor",
        "ItemDropBColor", "ShowItemFColor", "btShowItemBColor", "WorldSayFColor", "WorldSayBColor",
        "WorldSayMsgTime"}},
      {nMarrySet,
       {"MRing_TranOthNoDeath", "MRing_TranNoDeath", "MRing_TranNoCastle", "MRingCD", "MarryRingCD"}},
      {nMentoringSystem,
       {"MasterOKLevel", "MasterOKCreditPoint", "MasterOKBonusPoint"}},
      {nJiaoBenTrig,
       {"RedMedCnt", "BlueMedCnt", "RedBlueMedCnt", "AmuletDura", "SoulAmuletDura", "GrayPosionDura",
        "YellowPosionDura", "HumHp", "HumMp"}},
  };
  for (auto& tc : cases) {
    // The group is traced as its number, the value of the TConfigType enumerator, so a failure can
    // be matched to its row in the table.
    SCOPED_TRACE(static_cast<int>(tc.group));
    EXPECT_EQ(GroupKeys(tc.group), tc.keys);
  }
  // Three auction keys land in [Setup] under the section name "SetUp"; the
  // red-point list is written between the other page's keys and boNewVarCheck.
  for (auto& s : TConfigRegistry::Instance().Group(nPaiMai)) {
    // Only these three auction keys carry a section name of their own for saving. The equality
    // below works in both directions: it fails if one of them loses that name, and also if another
    // auction key gains one.
    const bool setUp = s.ref.name == "KFDisableMall" || s.ref.name == "BaiTanMinPrice" || s.ref.name == "BaiTanMaxPrice";
    EXPECT_EQ(s.save->section != nullptr, setUp) << s.ref.name;
  }
  // A save order above kSaveOrderRedVar puts a key behind the red-point list. As an equality this
  // proves two things: boNewVarCheck comes after the list, and no other key of the group does.
  for (auto& s : TConfigRegistry::Instance().Group(nOther))
    EXPECT_EQ(s.save->order > kSaveOrderRedVar, s.ref.name == "boNewVarCheck") << s.ref.name;
  // The registry gathers its own complaints about the declared settings; the list has to be empty
  // for the settings of the whole program, not just for the groups above.
  EXPECT_TRUE(TConfigRegistry::Instance().Problems().empty());
}

// With no rows given, each value here is a built-in one. The table separates keys that the load
// adds to the file from keys that it only reads: PaimaiCount2 stays out of the file, yet its field
// holds 4 in memory.
TEST_F(SettingsPagesTest, FirstStartWritesTheBuiltInValues) {
  Start();
  // Parsed after Start, so it holds what the load has written.
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    // An empty string is a different expectation from nullopt: GameGold must be in the file with
    // no text, while GuildMoneyType must not be in the file at all.
    Opt text;  // nullopt: the load does not write the key
  } cases[] = {
      {"Names", "ClothsMan", "布衣(男)"},   {"Names", "Candle", "蜡烛"},         {"Names", "Zuma3", "祖玛弓箭手"},
      {"Names", "Spider", "爆裂蜘蛛"},      {"Names", "WomaHorn", "沃玛号角"},   {"Names", "GameGold", ""},
      {"Setup", "BuildGuild", "1000000"},   {"Setup", "GuildMoneyType", std::nullopt},
      {"Setup", "PKFlagNameColor", "47"},   {"Setup", "ItemDropSource", std::nullopt},
      {"Setup", "QxHPLowValue", std::nullopt}, {"Setup", "MXChiJiuDesc", std::nullopt},
      {"Setup", "PaimaiEndTime", std::nullopt}, {"Setup", "PaimaiCount2", std::nullopt},
      {"Setup", "KFDisableMall", std::nullopt}, {"Setup", "BaiTanMoneyType", "1#2#5"},
      {"Setup", "BaiTanMaxPrice", "2100000000"}, {"Setup", "PaimainllMinZsLv", "0"},
      {"Setup", "MaxAuctionPrice", std::nullopt}, {"Setup", "OneBitePrice", std::nullopt},
      {"Setup", "QuarnOutErrorLog", "1"},   {"Setup", "PasswordErrorCountLock", "3"},
      {"Setup", "DropTipsInfo", "1"},       {"Setup", "LogonOffineTime", "0"},   {"Setup", "BagOrgSize", "42"},
      {"Setup", "MaxBagItemCount", "224"},  {"Setup", "GuildRankName2", "副掌门"},
      {"Setup", "DealFaceToFace", std::nullopt}, {"Setup", "HatShowName", std::nullopt},
      {"Setup", "ShowSafeMapFlag", std::nullopt}, {"Setup", "AddDecMPPower", std::nullopt},
      {"Setup", "SearchViewPlayCount", "300"},
      {"Setup", "boNewVarCheck", "1"},      {"Setup", "GuildWarTime", "7200000"}, {"Setup", "GuildWarTime4", "12"},
      {"Setup", "nGuildRevoltTime", "0"},   {"Setup", "nPower1", std::nullopt},  {"Setup", "ColorMask0", std::nullopt},
      {"Setup", "PaimaiMeGuildRate", std::nullopt}, {"Setup", "nPowerID1", std::nullopt},
      {"Setup", "ShowScriptActionMsg", "1"}, {"Setup", "DeathColorEffect", "5"}, {"Setup", "CanAttackMode", "4095"},
      {"Setup", "ParalyParam", "5"},        {"Setup", "AntiMonSp", "1"},
      {"Setup", "GMRedMsgCmd", ""},         {"Setup", "ChatPrivateShowSuffix", "[%d级]"},
      {"Setup", "DisableSayMsgTime", "60000"}, {"Setup", "WhisperMsgBColor", "255"},
      {"Setup", "btShowItemBColor", "56"},  {"Setup", "AntiRobotTimeOut", "300"},
      {"MarrySet", "MRingCD", "30"},        {"MarrySet", "MRing_TranNoDeath", std::nullopt},
      {"Setup", "MarryRingCD", "1"},        {"Setup", "BreakShield", "0"},       {"Setup", "HumMp", "100"},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key);
    // Get gives an optional, so one comparison covers the text and the presence of the key. A key
    // that is there but empty does not pass for a missing one.
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.text);
  }
  // Only the ring's cool-down reaches [MarrySet].
  EXPECT_EQ(d.Keys("MarrySet"), std::vector<std::string>{"MRingCD"});
  // From here on the fields in memory are checked, several of them for keys that the load leaves
  // out of the file, where the table above can say nothing about the value.
  EXPECT_EQ(store->nMRingCD, 30);
  // Key numbers and array indexes do not match here: PaimaiCount fills index 0 and PaimaiCount2
  // fills index 1.
  EXPECT_EQ(store->nPaimaiCount[0], 1);
  EXPECT_EQ(store->nPaimaiCount[1], 4);
  // The names count from 1 in the file and from 0 in memory, Zuma1 being sZuma[0], so index 3 is
  // the fourth name.
  EXPECT_EQ(store->sZuma[3], "楔蛾");
  EXPECT_EQ(store->ClientConf.nAttackMode, 4095);
  // For the colour masks the number in the key is the index itself, ColorMask3 being
  // m_ColorMaskArr[3]. The war times follow the same rule: GuildWarTime1 is arrDeclareTime[1].
  EXPECT_EQ(store->m_ColorMaskArr[6], "#8B00FF");
  EXPECT_EQ(store->arrDeclareTime[1], 2);
  EXPECT_EQ(store->nMaxAuctionPrice, 10000000);
  EXPECT_EQ(store->nStorageOrgSize, 56);
}

// One start loads all rows together, so a section and key may occur only once in the table, and a
// row must not disturb the value that another row expects. Each row then checks the file and the
// field apart, because a value can be corrected in memory while its text stays as it was.
TEST_F(SettingsPagesTest, OddValuesInTheFile) {
  struct Case {
    const char* section;
    const char* key;
    Opt stored;  // nullopt: no such key in the file
    Opt file;    // the file's value after the load
    // The field is read through a function returning text, so strings, Booleans, bytes and wide
    // integers fit one table.
    std::function<std::string(const TGameConfig&)> field;
    std::string want;
  };
  // Byte fields are promoted to int by to_string and come out as digits, not as a character; a
  // Boolean gives 0 or 1.
  auto num = [](auto v) { return std::to_string(v); };
  // Narrow fields on these pages wrap without touching the file: 300 in a byte gives 300 - 256 =
  // 44, 257 gives 1, and 65541 in 16 bits gives 65541 - 65536 = 5. Bounds are another rule:
  // StorageOrgSize 300 becomes 224 in memory and stays 300 in the file. A negative number often
  // counts as missing, so BagOrgSize -5 is replaced by 42 in both places, but QxHPAddDelay keeps
  // its -4. ItemDropFColor accepts -1 as the backgrounds do. Zuma1 is cut from eight characters to
  // seven, 14 bytes in GBK, while Bee keeps all eight.
  const Case cases[] = {
      // names: an empty starting item stays empty, other names come back
      {"Names", "ClothsMan", "", "", [&](auto& c) { return c.sClothsMan; }, ""},
      {"Names", "BasicDrug", "", "金创药(小量)", [&](auto& c) { return c.sBasicDrug; }, "金创药(小量)"},
      {"Names", "Zuma1", "祖玛卫士祖玛卫士", "祖玛卫士祖玛卫士", [&](auto& c) { return c.sZuma[0]; }, "祖玛卫士祖玛卫"},
      {"Names", "Bee", "蝙蝠蝙蝠蝙蝠蝙蝠", "蝙蝠蝙蝠蝙蝠蝙蝠", [&](auto& c) { return c.sBee; }, "蝙蝠蝙蝠蝙蝠蝙蝠"},
      {"Names", "GamePoint", std::nullopt, "", [&](auto& c) { return c.sGamePointName; }, ""},
      // prices and auction: fixed defaults, read-only keys, byte colours
      {"Setup", "PaimaiCount", "3", "3", [&](auto& c) { return num(c.nPaimaiCount[0]); }, "3"},
      {"Setup", "PaimaiCount2", std::nullopt, std::nullopt, [&](auto& c) { return num(c.nPaimaiCount[1]); }, "4"},
      {"Setup", "PaimaiJob1", "0", "0", [&](auto& c) { return num(c.boPaimaiJob1); }, "0"},
      {"Setup", "PKFlagNameColor", "300", "300", [&](auto& c) { return num(c.btPKFlagNameColor); }, "44"},
      {"Setup", "QxHPAddDelay", "-4", "-4", [&](auto& c) { return num(c.nQxHPAddDelay); }, "-4"},
      {"Setup", "BaiTanMaxPrice", "5000000000", "5000000000", [&](auto& c) { return num(c.nBaiTanMaxPrice); }, "5000000000"},
      // client page: cuts in memory only, Booleans written as true
      {"Setup", "BagOrgSize", "-5", "42", [&](auto& c) { return num(c.nBagOrgSize); }, "42"},
      {"Setup", "StorageOrgSize", "300", "300", [&](auto& c) { return num(c.nStorageOrgSize); }, "224"},
      {"Setup", "StoragePage", "9", "9", [&](auto& c) { return num(c.nStoragePage); }, "4"},
      {"Setup", "MaxBagItemCount", "0", "0", [&](auto& c) { return num(c.nMaxBagItemCount); }, "1"},
      {"Setup", "nEquipPanelType", "257", "257", [&](auto& c) { return num(c.nEquipPanelType); }, "1"},
      {"Setup", "ShowSafeMapFlag", std::nullopt, std::nullopt, [&](auto& c) { return num(c.boShowSafeMapFlag); }, "1"},
      {"Setup", "ShowGuildNameFlag", "0", "0", [&](auto& c) { return num(c.boShowGuildNameFlag); }, "0"},
      {"Setup", "UseRevival", "-1", "1", [&](auto& c) { return num(c.boUseRevival); }, "1"},
      // other page: colour masks unchecked, zero replacement, byte war times
      {"Setup", "ColorMask3", "", "", [&](auto& c) { return c.m_ColorMaskArr[3]; }, ""},
      {"Setup", "ColorMask4", "red", "red", [&](auto& c) { return c.m_ColorMaskArr[4]; }, "red"},
      {"Setup", "nGuildRevoltTime", "0", "0", [&](auto& c) { return num(c.nGuildRevoltTime); }, "1"},
      {"Setup", "nGuildMasterOffTime", "0", "0", [&](auto& c) { return num(c.nGuildMasterOffTime); }, "3"},
      {"Setup", "GuildWarTime1", "300", "300", [&](auto& c) { return num(c.arrDeclareTime[1]); }, "44"},
      {"Setup", "PaimaiMeGuildRate", "60", "60", [&](auto& c) { return num(c.nPaimaiMeGuildRate); }, "60"},
      // state control
      {"Setup", "ParalyParam", "65541", "65541", [&](auto& c) { return num(c.ClientConf.wParalyParam); }, "5"},
      {"Setup", "CanAttackMode", "-3", "4095", [&](auto& c) { return num(c.ClientConf.nAttackMode); }, "4095"},
      {"Setup", "DeathColorEffect", "260", "260", [&](auto& c) { return num(c.ClientConf.btDieColor); }, "4"},
      // chat colours: a background of -1 stays, a text colour of -1 does not
      {"Setup", "WhisperMsgBColor", "-1", "-1", [&](auto& c) { return num(c.btWhisperMsgBColor); }, "-1"},
      {"Setup", "GMWhisperMsgBColor", "-5", "56", [&](auto& c) { return num(c.btGMWhisperMsgBColor); }, "56"},
      {"Setup", "ItemDropFColor", "-1", "-1", [&](auto& c) { return num(c.btItemDropFColor); }, "-1"},
      {"Setup", "WhisperMsgFColor", "-1", "252", [&](auto& c) { return num(c.btWhisperMsgFColor); }, "252"},
      {"Setup", "RedMsgFColor", "300", "300", [&](auto& c) { return num(c.btRedMsgFColor); }, "44"},
      {"Setup", "GMRedMsgCmd", "@red", "@red", [&](auto& c) { return c.GMRedMsgCmd; }, "@red"},
      // marriage
      {"MarrySet", "MRingCD", "-1", "30", [&](auto& c) { return num(c.nMRingCD); }, "30"},
      {"MarrySet", "MRing_TranNoCastle", "1", "1", [&](auto& c) { return num(c.boMRing_TranNoCastle); }, "1"},
      {"Setup", "MarryRingCD", "-1", "1", [&](auto& c) { return num(c.nMarryRingCD); }, "1"},
      // saved edits of keys the pages write are read back at start
      {"Setup", "nPowerID1", "20", "20", [&](auto& c) { return num(c.nPowerID1); }, "20"},
      {"Setup", "AddDecMPPower", "5", "5", [&](auto& c) { return num(c.nAddDecMPPower); }, "5"},
      {"Setup", "MaxAuctionPrice", "500", "500", [&](auto& c) { return num(c.nMaxAuctionPrice); }, "500"},
  };
  // Rows without a stored value are left out here, which is how a missing key is tested; an empty
  // string still gives a row, and so a key with no text. The loop goes by reference, so the
  // pointers from c_str belong to cases, which outlives the call of Start.
  std::vector<TRow> rows;
  for (auto& tc : cases)
    if (tc.stored) rows.push_back({tc.section, tc.key, tc.stored->c_str()});
  Start(rows);
  TIniDoc d = SetupIni();
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.section) + "/" + tc.key + "=" + (tc.stored ? *tc.stored : "<missing>"));
    // Shows whether the load left the text alone, replaced it or added the key. For
    // nGuildRevoltTime the text stays 0 although the field becomes 1.
    EXPECT_EQ(d.Get(tc.section, tc.key), tc.file);
    EXPECT_EQ(tc.field(*store), tc.want);
  }
}

// The bounds of bag and storage are applied at two moments, on loading and on saving the client
// page. In between, memory may hold a value past the bound, and saving another page does not
// correct it.
TEST_F(SettingsPagesTest, ClientSaveCutsBagAndStorageOtherSaveDoesNot) {
  Start({{"Setup", "BagOrgSize", "300"}});
  // The load cuts 300 to 224 in memory only; the file keeps 300 until a save of the client page
  // writes the cut value.
  EXPECT_EQ(store->nBagOrgSize, 224);
  EXPECT_EQ(SetupIni().Get("Setup", "BagOrgSize"), "300");
  // Modify takes the values as given. All three lie past what a load of this page or an editor
  // would normally keep, so any cut seen later comes from a save.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nBagOrgSize = 500;  // an editor's value past the bound
    c.nStoragePage = 7;
    c.nMaxBagItemCount = 500;
  }));
  // This save has to come before the one of the client page, which publishes the cut values; in
  // the other order nBagOrgSize would already be 224 and the check below would prove nothing.
  ASSERT_TRUE(store.SaveConfig(nOther));
  EXPECT_EQ(SetupIni().Get("Setup", "MaxBagItemCount"), "500");
  EXPECT_EQ(store->nBagOrgSize, 500);  // the other page cuts nothing
  // Cuts 500 to 224 and page 7 to 4 before writing, so file and memory agree afterwards.
  // MaxBagItemCount belongs to the same page but has no upper cut here.
  ASSERT_TRUE(store.SaveConfig(nClientSet));
  TIniDoc d = SetupIni();
  EXPECT_EQ(d.Get("Setup", "BagOrgSize"), "224");
  EXPECT_EQ(d.Get("Setup", "StoragePage"), "4");
  EXPECT_EQ(d.Get("Setup", "MaxBagItemCount"), "500");  // written as held
  EXPECT_EQ(store->nBagOrgSize, 224);                   // the cut copy is published
  EXPECT_EQ(store->nStoragePage, 4);
}

// The page writes from memory, including keys that a load reads but does not add to the file. The
// stored 0 of nGuildRevoltTime becomes 1 in memory at the load, and only this save brings the 1
// into the file.
TEST_F(SettingsPagesTest, OtherSaveWritesTheRedPointListAndTheReadOnlyKeys) {
  Start({{"Setup", "nGuildRevoltTime", "0"}});
  // Each edit differs from what the start left behind: boNewVarCheck was written as 1, ColorMask2
  // had a colour. A value found later is thus the work of the save.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.RedVarList = {"A1", "$HUMAN(x)"};
    c.m_ColorMaskArr[2].clear();
    c.boNewVarCheck = false;
    c.nPower2 = 2500;
  }));
  ASSERT_TRUE(store.SaveConfig(nOther));
  // One entry to a line, each closed by a carriage return and line feed, the last one too. The
  // text is compared exactly, so a name such as $HUMAN(x) must pass unchanged.
  EXPECT_EQ(dir.Read("Envir/RedVar.txt"), "A1\r\n$HUMAN(x)\r\n");
  TIniDoc d = SetupIni();
  struct Case {
    const char* key;
    // A plain string and not an optional, because a save must write each of these keys; ColorMask2
    // is expected to be there with no text.
    const char* text;
  } saved[] = {
      {"nGuildRevoltTime", "1"}, {"ColorMask2", ""},  {"ColorMask6", "#8B00FF"}, {"boNewVarCheck", "0"},
      {"nPower2", "2500"},       {"nPowerID3", "16"}, {"GuildWarTime1", "2"},    {"btDefenColor", "180"},
      {"DealFaceToFace", "0"},   {"HatShowName", "神秘人"}, {"AddDecMPPower", "0"},
  };
  // Untouched fields count as well: DealFaceToFace, HatShowName and AddDecMPPower are absent after
  // a first start and appear here with their built-in values.
  for (auto& tc : saved) EXPECT_EQ(d.Get("Setup", tc.key), tc.text) << tc.key;
  // Keys no page writes stay out of the file.
  EXPECT_EQ(d.Get("Setup", "PaimaiMeGuildRate"), std::nullopt);
  EXPECT_EQ(d.Get("Setup", "BagOrgSize"), "42");  // written by the load, not by this page
}

// Edits fields of several pages at once, saves the pages one after another and follows the values
// through the file into a second store. A save that dropped or overwrote the keys of an earlier
// one would show in the table.
TEST_F(SettingsPagesTest, PageSavesWriteTheirSectionsAndReadBack) {
  Start();
  // The choice covers the cases that could be lost on the way: a Boolean turned off, a name in
  // Chinese, a colour of -1, a format text with a percent sign, fields nested in ClientConf, and
  // keys in three sections.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.boMRing_TranNoDeath = true;
    c.nMRingCD = 12;
    c.nMarryRingCD = 9;
    c.bKFDisableMall = false;
    c.nBaiTanMinPrice = 7;
    c.nGuildMoneyType = 2;
    c.sWomaHorn = "号角";
    c.btPKLevel2NameColor = 200;
    c.boLockHitAction = true;
    c.ClientConf.boParalyCanSpell = true;
    c.ClientConf.wParalyParam = 9;
    c.btShowItemBColor = -1;
    c.sChatPrivateShowSuffix = "(%d)";
    c.nHumMp = 40;
    c.nMasterOKLevel = 60;
    c.boBreakShield = true;  // no page writes it
  }));
  // The edits lie in memory until their group is saved. A page edited above but missing from this
  // list would leave its old text in the file.
  for (TConfigType g : {nMarrySet, nPaiMai, nPriceFee, nBasic, nPasswordProtection, nStateControl, nFontColor,
                        nChatControl, nJiaoBenTrig, nMentoringSystem})
    ASSERT_TRUE(store.SaveConfig(g));
  const std::string text = dir.Read("!Setup.txt");
  // The raw text is searched because the three auction keys carry the section name SetUp. They
  // have to join the existing [Setup] section instead of opening a second one that differs only in
  // case.
  EXPECT_EQ(text.find("[SetUp]"), std::string::npos);  // one [Setup] section
  TIniDoc d = SetupIni();
  struct Case {
    const char* section;
    const char* key;
    Opt text;
  } saved[] = {
      {"MarrySet", "MRing_TranNoDeath", "1"}, {"MarrySet", "MRing_TranOthNoDeath", "0"},
      {"MarrySet", "MRingCD", "12"},          {"Setup", "MarryRingCD", "9"},
      {"Setup", "KFDisableMall", "0"},        {"Setup", "BaiTanMinPrice", "7"},
      {"Setup", "PaimaiEndTime", "120"},      {"Setup", "OneBitePrice", "10"},
      {"Setup", "nOneBitePrice", "10"},       {"Setup", "GuildMoneyType", "2"},
      {"Names", "WomaHorn", "号角"},          {"Setup", "PKLevel2NameColor", "200"},
      {"Setup", "QxHPLowValue", "50"},        {"Setup", "PasswordLockHitAction", "1"},
      {"Setup", "ParalyCanSpell", "1"},       {"Setup", "ParalyParam", "9"},
      {"Setup", "btShowItemBColor", "-1"},    {"Setup", "ChatPrivateShowSuffix", "(%d)"},
      {"Setup", "HumMp", "40"},               {"Setup", "MasterOKLevel", "60"},
      {"Setup", "BreakShield", "0"},
  };
  // QxHPLowValue was absent after the start and now reads 50, so a page writes its unedited keys
  // too. BreakShield still reads 0, since no saved group carries the edit of its field.
  for (auto& tc : saved) EXPECT_EQ(d.Get(tc.section, tc.key), tc.text) << tc.key;

  // A new store has no values from the edits above, so what it holds after Load comes from the
  // folder or from the built-in values. It must be created with the same path.
  TConfigStore next;
  next.Create(dir.path().string());
  ASSERT_TRUE(next.Load());
  EXPECT_TRUE(next->boMRing_TranNoDeath);
  EXPECT_EQ(next->nMRingCD, 12);
  EXPECT_FALSE(next->bKFDisableMall);
  // The literal is unsigned to match the field, which avoids a comparison of signed with unsigned.
  EXPECT_EQ(next->nBaiTanMinPrice, 7u);
  EXPECT_EQ(next->nGuildMoneyType, 2);
  EXPECT_EQ(next->sWomaHorn, "号角");
  EXPECT_TRUE(next->ClientConf.boParalyCanSpell);
  EXPECT_EQ(next->ClientConf.wParalyParam, 9);
  EXPECT_EQ(next->btShowItemBColor, -1);
  EXPECT_EQ(next->sChatPrivateShowSuffix, "(%d)");
  // The edited true was never saved, so the new store reads the 0 that the first start wrote.
  EXPECT_FALSE(next->boBreakShield);
}

// The auction prices, the extra mana cost and the damage-number styles are
// written by their pages; a restart reads the saved values back, a reload
// leaves the running values alone.
TEST_F(SettingsPagesTest, SavedEditsOfStartValuesSurviveARestart) {
  Start();
  // None of these six keys needs to be in the file after a first start, so without the two saves
  // below a restart would fall back to the built-in numbers.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nOneBitePrice = 77;
    c.nMaxAuctionPrice = 500;
    c.nMaxOneBitePrice = 900;
    c.nAddDecMPPower = 5;
    c.nPowerID1 = 20;
    c.nPowerID3 = 22;
  }));
  // The prices belong to the auction page, the mana cost and the style numbers to the other page,
  // so both groups have to be saved.
  ASSERT_TRUE(store.SaveConfig(nPaiMai));
  ASSERT_TRUE(store.SaveConfig(nOther));

  // Memory and file now differ on purpose, 33 against the saved 20. The reload must leave 33
  // standing, and the restart further down must find 20, which shows that neither the edit nor the
  // reload reached the file.
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.nPowerID1 = 33; }));
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->nPowerID1, 33);  // not read on a reload

  TConfigStore next;
  next.Create(dir.path().string());
  ASSERT_TRUE(next.Load());
  EXPECT_EQ(next->nOneBitePrice, 77);
  EXPECT_EQ(next->nMaxAuctionPrice, 500);
  EXPECT_EQ(next->nMaxOneBitePrice, 900);
  EXPECT_EQ(next->nAddDecMPPower, 5);
  EXPECT_EQ(next->nPowerID1, 20);
  // Not edited: it was saved with its built-in 15 and comes back the same.
  EXPECT_EQ(next->nPowerID2, 15);
  EXPECT_EQ(next->nPowerID3, 22);
}

// What a reload does with a missing key depends on the setting. One with a fixed default returns
// to that default, one that is only read keeps the value now in memory, even if it was never
// saved.
TEST_F(SettingsPagesTest, AReloadKeepsOrResetsRemovedKeysByTheirRule) {
  Start();
  ASSERT_TRUE(store.Modify([](TGameConfig& c) {
    c.nPaimaiEndTime = 300;             // fixed default: back to 120
    c.m_ColorMaskArr[0] = "#123456";    // read only: memory's value stays
    c.boShowSafeMapFlag = false;        // fixed default: back to true
    c.nQxHPLowValue = 70;               // read only: stays
  }));
  // ShowSafeMapFlag and QxHPLowValue need no deletion here, because a first start does not write
  // them. The reload therefore finds none of the four keys.
  EditSetup([](TIniDoc& d) {
    d.DeleteKey("Setup", "PaimaiEndTime");
    d.DeleteKey("Setup", "ColorMask0");
  });
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->nPaimaiEndTime, 120);
  EXPECT_EQ(store->m_ColorMaskArr[0], "#123456");
  EXPECT_TRUE(store->boShowSafeMapFlag);
  EXPECT_EQ(store->nQxHPLowValue, 70);
  // Going back to 120 is a change in memory; the reload does not add the missing key to the file.
  EXPECT_EQ(SetupIni().Get("Setup", "PaimaiEndTime"), std::nullopt);
}

// The values a first start writes must be accepted as they stand by the next load. If a built-in
// value broke its own range or was formatted in another way on rewriting, the file would differ.
TEST_F(SettingsPagesTest, SecondPassRewritesNothing) {
  Start();
  // Taken after the first load, when the missing keys have already been filled in. The bytes are
  // compared, so order and line ends count as well.
  const std::string before = dir.Read("!Setup.txt");
  // The argument false asks for the full load of a start, not for a reload.
  ASSERT_TRUE(store.LoadConfig(false));
  EXPECT_EQ(dir.Read("!Setup.txt"), before);
}

}  // namespace
}  // namespace quarn
