// The texts shown to players ([String] of String.ini): written complete
// when missing, read back, read only at start, and filled as templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/IniDoc.h"
#include "foundation/TextCoding.h"
#include "foundation/TextTemplate.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// The order matters: a first start must write the keys in exactly this sequence.
const std::vector<std::string> kTextKeys = {
    "YouCanSendCyCyLaterMsg", "AttackModeOfAll", "AttackModeOfPeaceful", "AttackModeOfGroup", "AttackModeOfGuild",
    "DropItemHint", "ThrowItemHint", "YouFoundNothing", "AttackModeOfRedWhite", "AttackModeOfCountry",
    "AttackModeOfSlaughter", "AttackModeOfDear", "AttackModeOfMaster", "AttackModeOfGuildEX", "AttackModeOfCAMPPK",
    "AttackModeOfSERVERPK", "StartMarryManMsg", "StartMarryWoManMsg", "StartMarryManAskQuestionMsg",
    "StartMarryWoManAskQuestionMsg", "MarryManAnswerQuestionMsg", "MarryManAskQuestionMsg",
    "MarryWoManAnswerQuestionMsg", "MarryWoManGetMarryMsg", "MarryWoManDenyMsg", "MarryWoManCancelMsg",
    "ForceUnMarryManLoginMsg", "ForceUnMarryWoManLoginMsg", "ManLoginDearOnlineSelfMsg",
    "ManLoginDearOnlineDearMsg", "WoManLoginDearOnlineSelfMsg", "WoManLoginDearOnlineDearMsg",
    "ManLoginDearNotOnlineMsg", "WoManLoginDearNotOnlineMsg", "ManLongOutDearOnlineMsg",
    "WoManLongOutDearOnlineMsg", "YouAreNotMarryedMsg", "YourWifeNotOnlineMsg", "YourHusbandNotOnlineMsg",
    "YourWifeNowLocateMsg", "YourHusbandSearchLocateMsg", "YourHusbandNowLocateMsg", "YourWifeSearchLocateMsg",
    "LineNoticePreFix", "StartHeroAttackModeHelp", "StartHeroModeHelp", "NoMasterHeroName", "HeroSearchTag",
    "RecallHeroLaterMsg", "HeroDisConnectMsg", "NoPet", "NewPet", "LostPet", "PetIsCall", "PetIsAlive",
    "PetIsDead", "PetIsUnCall", "PetReAlive", "PetIsSleep", "PetItemDesc",
    "WeaponRepairSuccess", "WeaptonMakeLuck", "WeaptonNotMakeLuck", "TheWeaponIsCursed", "WeaptonMakeQD",
    "TheWeaponDecQD"};

class PlayerTextsTest : public ::testing::Test {
 protected:
  // Passing false leaves out Setup.json, and the store then runs on its built-in texts without
  // creating String.ini. Create must come before Load, since it names the directory.
  void Start(bool json = true) {
    if (json) dir.Write("Setup.json", R"({"Server": {"ServerName": "一区", "ServerId": 1}})");
    store.Create(dir.path().string());
    ASSERT_TRUE(store.Load());
  }
  // Reads the file from disk at each call, so it shows what the store has written so far. Changes
  // to the returned copy stay in memory until saved.
  TIniDoc Ini(const char* name) {
    TIniDoc d;
    d.LoadFile((dir / name).string());
    return d;
  }
  void SetString(const char* key, const char* value) {
    // Loads the present file first so that the other texts survive the change.
    TIniDoc d = Ini("String.ini");
    d.Set("String", key, value);
    ASSERT_TRUE(d.SaveFile((dir / "String.ini").string()));
  }
  // Declared before the store and so destroyed after it; the directory outlives the store that
  // works in it.
  test::TempDir dir;
  test::CaptureLog log;
  TConfigStore store;
};

TEST_F(PlayerTextsTest, FirstStartWritesEveryTextInOrder) {
  Start();
  TIniDoc d = Ini("String.ini");
  EXPECT_EQ(d.Keys("String"), kTextKeys);
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"YouCanSendCyCyLaterMsg", "%d秒后才能再次发文字！！"},
      {"AttackModeOfSERVERPK", "[区服攻击模式]"},
      {"DropItemHint", "{『%Name』|254:0:1}在地图{%Map|251:0:1}中掉落{[%Item]|250:0:1}，{坐标(%X,%Y)|229:0:1}"},
      {"ThrowItemHint", "{『%Name』|254:0:1}在地图{%Map|251:0:1}中掉落{[%Item]|250:0:1}，{坐标(%X,%Y)|229:0:1}"},
      {"LineNoticePreFix", "〖公告〗"},
      {"MarryWoManDenyMsg", "[%s]:『%d』您这个好色之徒，谁会愿意嫁给您呀！！！，癞蛤蟆想吃天鹅肉。"},
      {"PetItemDesc", "[%lvl级%pet，转生%relvl级]"},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.key);
    EXPECT_EQ(d.Get("String", tc.key), tc.text);
  }
  EXPECT_EQ(store->sLineNoticePreFix, "〖公告〗");
  // This prefix has no key in kTextKeys, so only memory is checked.
  EXPECT_EQ(store->sWorldMsgpreFix, "〖世界〗");
  // The text keys are not in !Setup.txt.
  EXPECT_FALSE(Ini("!Setup.txt").HasSection("String"));
}

TEST_F(PlayerTextsTest, EditedTextsAreTakenAtTheNextStartOnly) {
  // An administrator's file in the legacy code page.
  dir.Write("String.ini", Utf8ToGbk(
            "[String]\r\n"
            "AttackModeOfAll=[全体攻击]\r\n"
            "YouFoundNothing=\r\n"                              // empty: refilled
            "YouCanSendCyCyLaterMsg=请等待%s秒 %d %x 100%\r\n"  // odd placeholders: kept as written
            "NoPet=  \"  空位%pos  \"  \r\n"));                  // profile-string trim and quotes
  Start();
  EXPECT_EQ(store->sAttackModeOfAll, "[全体攻击]");
  // An empty text counts as missing: the built-in one goes into the field and, as checked below,
  // back into the file.
  EXPECT_EQ(store->sYouFoundNothing, "未获取任何物品...");
  EXPECT_EQ(store->g_sYouCanSendCyCyLaterMsg, "请等待%s秒 %d %x 100%");
  // The outer blanks go first, then one pair of quotes; the blanks inside the quotes are kept.
  EXPECT_EQ(store->g_sPet_NoPet, "  空位%pos  ");
  TIniDoc d = Ini("String.ini");
  EXPECT_EQ(d.Get("String", "YouFoundNothing"), "未获取任何物品...");
  // The file began with four keys and must end up complete. Only the number is compared, not the
  // order.
  EXPECT_EQ(d.Keys("String").size(), kTextKeys.size());
  EXPECT_FALSE(log.Contains("YouCanSendCyCyLaterMsg"));  // nothing reported about placeholders

  // A reload does not read the texts again.
  SetString("AttackModeOfAll", "[改过]");
  ASSERT_TRUE(store.LoadConfig(true));
  EXPECT_EQ(store->sAttackModeOfAll, "[全体攻击]");
  // A second store on the same directory stands for the next start and does pick up the edited
  // text.
  TConfigStore next;
  next.Create(dir.path().string());
  ASSERT_TRUE(next.Load());
  EXPECT_EQ(next->sAttackModeOfAll, "[改过]");
}

TEST_F(PlayerTextsTest, WithoutSetupJsonStringIniIsNotTouched) {
  Start(false);
  EXPECT_FALSE(std::filesystem::exists(dir / "String.ini"));
  EXPECT_EQ(store->sAttackModeOfPeaceful, "[和平攻击模式]");
}

TEST_F(PlayerTextsTest, EnvironmentPageSavesTheNoticePrefixToStringIni) {
  Start();
  ASSERT_TRUE(store.Modify([](TGameConfig& c) { c.sLineNoticePreFix = "【公告】"; }));
  // The group covers keys of more than one file; this one must go to String.ini and leave no trace
  // in !Setup.txt.
  ASSERT_TRUE(store.SaveConfig(nEnvironmentSet));
  EXPECT_EQ(Ini("String.ini").Get("String", "LineNoticePreFix"), "【公告】");
  EXPECT_FALSE(Ini("!Setup.txt").HasKey("Setup", "LineNoticePreFix"));
  EXPECT_FALSE(Ini("!Setup.txt").HasSection("String"));
}

// Configured texts filled the way the showing code fills them: a text with
// the wrong placeholders never reads past the values given.
TEST_F(PlayerTextsTest, ConfiguredTextsFillAsTemplates) {
  dir.Write("String.ini", Utf8ToGbk(
            "[String]\r\n"
            "YouCanSendCyCyLaterMsg=%s%s%s%s%n%p 请等待%d秒\r\n"
            "HeroSearchTag=(英雄) 守护位置：%d\r\n"
            "PetIsSleep=你的宠物%pet[%pos]还在沉睡中，请%second秒后召唤！%d\r\n"));
  Start();
  // One value is given, so only the first placeholder is filled, although it is %s and the value
  // is a number. The others stay as written.
  EXPECT_EQ(FormatTemplate(store->g_sYouCanSendCyCyLaterMsg, 5), "5%s%s%s%n%p 请等待%d秒");
  // There is one placeholder for two values; the surplus 34 is ignored.
  EXPECT_EQ(FormatTemplate(store->sHeroSearchTag, 12, 34), "(英雄) 守护位置：12");
  // The named placeholders are filled first. The %d left over then meets a FormatTemplate call
  // without values and is kept as plain text.
  EXPECT_EQ(FormatTemplate(FillNamed(store->g_sPet_PetIsSleep, {{"%pet", "小白"}, {"%pos", "1"}, {"%second", "30"}})),
            "你的宠物小白[1]还在沉睡中，请30秒后召唤！%d");
  // The built-in texts fill as intended.
  TGameConfig c;
  // Uses a fresh TGameConfig, because the store holds the edited texts from the file above.
  EXPECT_EQ(FormatTemplate(c.g_sYouCanSendCyCyLaterMsg, 3), "3秒后才能再次发文字！！");
  EXPECT_EQ(FormatTemplate(c.g_sNoMasterHeroName, "张三"), "张三 的英雄");
  EXPECT_EQ(FillNamed(c.g_sDropItemHint, {{"%Name", "张三"}, {"%Map", "比奇"}, {"%Item", "屠龙"}, {"%X", "1"}, {"%Y", "2"}}),
            "{『张三』|254:0:1}在地图{比奇|251:0:1}中掉落{[屠龙]|250:0:1}，{坐标(1,2)|229:0:1}");
}

}  // namespace
}  // namespace quarn
