// The fixed rows: one table of tags with the state they read and the value
// they show in a page ("«" + value + "»"), or the whole page they become, or
// the tag kept; then the rows that need more of the world (a group, a
// castle, a creature in front, worn items, a kill).
#include <gtest/gtest.h>

#include <functional>

#include "chat/GameCommand.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "player/items/PlayAim.h"
#include "script/textvars/TextVarKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureDeathServices.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

// Edits go through Modify on the shared config. The fixture's TearDown writes back the copy that
// SetUp saved, so a test does not undo its own settings.
void Cfg(const std::function<void(TGameConfig&)>& f) { g_DataConfig.Modify(f); }

// Adds nothing to the fixture. TEST_F takes the suite name from the class, so the derived type
// gives these tests a suite of their own.
class TextVarRows : public TextVarTest {};

// Sets the config and the clock first, then runs one table over them. The subject's own state does
// not matter here, so every setup is null.
TEST_F(TextVarRows, ServerAndClockRows) {
  Cfg([](TGameConfig& c) {
    c.sServerIPaddr = "10.1.2.3";
    c.sWebSite = "www.example";
    c.sBbsSite = "bbs";
    c.sClientDownload = "dl";
    c.sQQ = "12345";
    c.sPhone = "555";
    c.sBankAccount0 = "B0";
    c.sBankAccount9 = "B9";
    c.sGameGoldName = "元宝";
    c.sGamePointName = "点数";
    c.boDealFaceToFace = true;
    c.dwRevivalTime = 61999;
    c.Runtime().sRegionServerName.Set("一区");
    c.Runtime().iHfCount.store(2);
    // Opened 2024-03-02 08:05:30 local time; merged 2023-12-31 23:59:07.
    c.Runtime().dtServiceTime1.store(45353.0 + (8 * 3600 + 5 * 60 + 30) / 86400.0);
    // Dates are stored as a day count from 1899-12-30 with the time of day as the fraction. 45291
    // is 2023-12-31, and 23:59:07 is 86347 seconds, so the fraction is 86347 / 86400, about
    // 0.9994. Dividing by 86400.0 keeps the division in floating point; an integer division would
    // give 0 and lose the time.
    c.Runtime().tHfTime.store(45291.0 + (23 * 3600 + 59 * 60 + 7) / 86400.0);
  });
  // The start tick is a process global that the fixture does not save, so the test keeps the old
  // value and stores it back at the end.
  const std::uint64_t start = g_dwStartTick.load();
  // Makes room for the 90,005,000 ms subtracted from the tick count below. With a count that
  // starts near zero the unsigned subtraction would wrap to a huge start tick.
  clock.Advance(100'000'000);
  // Wall time is set again after the advance, so the date rows are checked at exactly 04:00:00 on
  // 2024-03-02, local time.
  clock.SetUnixMs(kNowUnix * 1000);
  // 25 hours and 5 seconds of run time, chosen to pass one day: the rows show 25:0:5, so hours do
  // not roll over into days and the parts are not zero-padded.
  g_dwStartTick.store(GetTickCount64() - (25 * 3600 + 5) * 1000);
  // Rows worth noting: the revival time is cut to whole seconds, 61999 ms giving 61. UTCNOW is the
  // one that carries the 8-hour offset (1709352000), while UTCNOW8 is the plain Unix time
  // (1709323200). The tick row shows the low 32 bits of the count, and its expected value is
  // computed while the table is built, so it relies on the test clock standing still. Tags marked
  // Stays come back unchanged.
  Check({
      {"<$SERVERNAME>", nullptr, "一区"},
      {"<$HFCOUNT>", nullptr, "2"},
      {"<$HFTIME>", nullptr, "2023/12/31-23:59:07"},
      {"<$SERVERIP>", nullptr, "10.1.2.3"},
      {"<$WEBSITE>", nullptr, "www.example"},
      {"<$BBSSITE>", nullptr, "bbs"},
      {"<$CLIENTDOWNLOAD>", nullptr, "dl"},
      {"<$QQ>", nullptr, "12345"},
      {"<$PHONE>", nullptr, "555"},
      {"<$BANKACCOUNT0>", nullptr, "B0"},
      {"<$BANKACCOUNT9>", nullptr, "B9"},
      {"<$BANKACCOUNT5>", nullptr, ""},
      {"<$GAMEGOLDNAME>", nullptr, "元宝"},
      {"<$GAMEPOINTNAME>", nullptr, "点数"},
      {"<$USERCOUNT>", nullptr, "0"},
      {"<$DEALFTF>", nullptr, "1"},
      {"<$REVIVALTIME>", nullptr, "61"},
      {"<$KFTIME>", nullptr, "2024-3-2"},
      {"<$KFTIMEEX>", nullptr, "08:05:30"},
      {"<$SERVERRUNTIME>", nullptr, "25:0:5"},
      {"<$STATSERVERTIME>", nullptr, "25:0:5"},
      {"<$DATETIME>", nullptr, "2024年3月2日,星期六,04:00:00"},
      {"<$YEAR>", nullptr, "2024"},
      {"<$MONTH>", nullptr, "3"},
      {"<$DAY>", nullptr, "2"},
      {"<$HOUR>", nullptr, "4"},
      {"<$MINUTE>", nullptr, "0"},
      {"<$SECOND>", nullptr, "0"},
      {"<$UTCNOW>", nullptr, std::to_string(kNowUnix + 8 * 3600)},
      {"<$UTCNOW8>", nullptr, std::to_string(kNowUnix)},
      {"<$GETTICKCOUNT>", nullptr, std::to_string(static_cast<std::uint32_t>(GetTickCount64()))},
      {"<$NPCNAME>", nullptr, "Grocer"},
      {"<$HIGHDCINFO>", nullptr, "", Form::Stays},
      {"<$HUNGER>", nullptr, "", Form::Stays},
  });
  // Puts the global back for tests that run later in the same process.
  g_dwStartTick.store(start);
}

// The opening date itself is day 1, not day 0. An opening still in the future gives a negative
// number.
TEST_F(TextVarRows, OpeningDayCountsFromOneAndBackwards) {
  Cfg([](TGameConfig& c) { c.Runtime().dtServiceTime1.store(UnixToLocalDateTime(kNowUnix)); });
  EXPECT_EQ(Resolve("<$KFDAY>"), "1");
  // Moves the opening to 16:00 on 2024-03-04, two and a half days after the test's now. The row
  // shows -3, so neither plain truncation (-2) nor adding one to it (-1) would pass.
  Cfg([](TGameConfig& c) { c.Runtime().dtServiceTime1.store(UnixToLocalDateTime(kNowUnix) + 2.5); });
  EXPECT_EQ(Resolve("<$KFDAY>"), "-3");
}

// The value is not fixed by the test, so the checks cover its form and sign rather than an exact
// number.
TEST_F(TextVarRows, MachineRunTimeIsDaysWithFourDecimalsAtMost) {
  const std::string v = Resolve("<$MACRUNTIME>");
  // Must stop the test on an empty value, because std::stod below throws when it finds no number.
  ASSERT_FALSE(v.empty());
  const auto dot = v.find('.');
  // A whole number of days may come without a point. Otherwise the characters after the point are
  // counted: for 1.2345 the size is 6 and the point is at 1, so 6 - 1 - 1 = 4 digits, the longest
  // form allowed.
  EXPECT_TRUE(dot == std::string::npos || v.size() - dot - 1 <= 4) << v;
  EXPECT_GE(std::stod(v), 0.0);
}

// Covers the rows read from the player's own fields. Several tags appear more than once to pin
// down both sides of a limit.
TEST_F(TextVarRows, IdentityLoginPositionAndScriptRows) {
  // In the lambdas p is the fresh player Check() passes in, hiding the fixture's p. Edges covered:
  // a login at local midnight shows the date without a time; 59,999 ms online is still 0 minutes
  // and 125,000 ms is 2; a recall 12,900 ms away shows 12 and a past one 0; the box count is one
  // less than stored but stops at 0. The device code 4000000000 does not fit a signed 32-bit
  // number, so it must be printed as unsigned.
  Check({
      {"<$USERNAME>", [](TPlayObject& p) { p.m_sCharName = "小明"; }, "小明"},
      {"<$USERID>", [](TPlayObject& p) { p.m_sUserID = "U9"; }, "U9"},
      {"<$USERACCOUNT>", [](TPlayObject& p) { p.m_sAccount = "acc"; }, "acc"},
      {"<$USERNEWNAME>", [](TPlayObject& p) { p.m_sNewCharName = "New"; }, "New"},
      {"<$IPADDR>", [](TPlayObject& p) { p.m_sIPaddr = "1.2.3.4"; }, "1.2.3.4"},
      {"<$IPLOCAL>", nullptr, "", Form::Stays},
      {"<$CLIENTINFO>", [](TPlayObject& p) { p.m_sClientInfo = "pc"; }, "pc"},
      {"<$CLIENTFLAG>", [](TPlayObject& p) { p.m_btClientType = 2; }, "2"},
      {"<$SCREENWIDTH>", [](TPlayObject& p) { p.m_ScreenWidth = 1024; }, "1024"},
      {"<$SCREENHEIGHT>", [](TPlayObject& p) { p.m_ScreenHeight = 768; }, "768"},
      {"<$DEVICECODE>", [](TPlayObject& p) { p.m_SysVal[44] = 4000000000u; }, "4000000000"},
      {"<$SIMULATOR>", [](TPlayObject& p) { p.m_Simulator = 1; }, "1"},
      {"<$WECHATKEY>", [](TPlayObject& p) { p.m_sWeChatKey = "k"; }, "k"},
      {"<$REWECHATKEY>", [](TPlayObject& p) { p.m_sReWeChatKey = "rk"; }, "rk"},
      {"<$REWECHATNAME>", [](TPlayObject& p) { p.m_sNickName = "nick"; }, "nick"},
      {"<$REWECHATID>", [](TPlayObject& p) { p.m_sOpenId = "oid"; }, "oid"},
      {"<$REWECHATTYPE>", [](TPlayObject& p) { p.m_sWeChatType = "t"; }, "t"},
      {"<$LOGINSTATE>", [](TPlayObject& p) { p.m_LoginState = 3; }, "3"},
      {"<$LOGINTIME>", [](TPlayObject& p) { p.m_dLogonTime = kNowUnix + 125; }, "2024-03-02 04:02:05"},
      {"<$LOGINTIME>", [](TPlayObject& p) { p.m_dLogonTime = kNowUnix - 4 * 3600; }, "2024-03-02"},
      {"<$LOGINLONG>", [](TPlayObject& p) { p.m_dwLogonTick = GetTickCount64() - 59'999; }, "0分钟"},
      {"<$LOGINLONG>", [](TPlayObject& p) { p.m_dwLogonTick = GetTickCount64() - 125'000; }, "2分钟"},
      {"<$OFFLINEDAYS>",
       [](TPlayObject& p) {
         // The offline rows measure from the last update to this login. The two fields use
         // different scales: Unix seconds here, a local day count for m_UpdateTime.
         p.m_dLogonTime = kNowUnix;
         // 2.9 days before 04:00 on 2 March 2024 is 06:24 on 28 February, and 2024 has a 29
         // February. The expected 3 shows that the row does not cut elapsed time to whole days,
         // which would give 2.
         p.m_UpdateTime = UnixToLocalDateTime(kNowUnix) - 2.9;  // two dates back, a little later in the day
       },
       "3"},
      {"<$OFFLINEDAYS>", [](TPlayObject& p) { p.m_dLogonTime = kNowUnix; }, "0"},
      {"<$OFFLINEDAYS>",
       [](TPlayObject& p) {
         p.m_dLogonTime = kNowUnix;
         // 900 days away is shown as 500, the upper limit of the row. The case before it, with no
         // update time set, shows 0 rather than a span counted from an empty date.
         p.m_UpdateTime = UnixToLocalDateTime(kNowUnix) - 900;
       },
       "500"},
      {"<$OFFLINESECS>",
       [](TPlayObject& p) {
         p.m_dLogonTime = kNowUnix;
         // 7265 seconds is 2 h 1 min 5 s. The stamp is held as a fraction of a day, so the row has
         // to get back the exact second: 7264 would fail.
         p.m_UpdateTime = UnixToLocalDateTime(kNowUnix - 7265);
       },
       "7265"},
      {"<$OFFLINEMINS>",
       [](TPlayObject& p) {
         p.m_dLogonTime = kNowUnix;
         // The same 7265 seconds as whole minutes: 7265 / 60 is 121.08, shown as 121.
         p.m_UpdateTime = UnixToLocalDateTime(kNowUnix - 7265);
       },
       "121"},
      {"<$OFFLINEHOURS>",
       [](TPlayObject& p) {
         p.m_dLogonTime = kNowUnix;
         // 7265 / 3600 is 2.02, shown as 2 whole hours.
         p.m_UpdateTime = UnixToLocalDateTime(kNowUnix - 7265);
       },
       "2"},
      {"<$X>", [](TPlayObject& p) { p.m_nCurrX = 17; }, "17"},
      {"<$Y>", [](TPlayObject& p) { p.m_nCurrY = 18; }, "18"},
      {"<$DIR>", [](TPlayObject& p) { p.m_btDirection = 6; }, "6"},
      {"<$MAP>", nullptr, "V0"},
      {"<$MAPTITLE>", nullptr, "Village"},
      {"<$OLDMAP>", [](TPlayObject& p) { p.SetOldMap("Old"); }, "Old"},
      {"<$MAPTIME>", nullptr, "0"},
      {"<$RECALLREMAININGTIME>", nullptr, "0"},
      {"<$RECALLREMAININGTIME>", [](TPlayObject& p) { p.m_dwTimeRecallTick = GetTickCount64() + 12'900; }, "12"},
      {"<$RECALLREMAININGTIME>", [](TPlayObject& p) { p.m_dwTimeRecallTick = GetTickCount64() - 1; }, "0"},
      {"<$CHAT>", [](TPlayObject& p) { p.m_nChatChannel = 5; }, "5"},
      {"<$CHATMSG>", [](TPlayObject& p) { p.m_sChatMsg = "hi all"; }, "hi all"},
      {"<$RANDOMNO>", [](TPlayObject& p) { p.m_nRandomNo = -7; }, "-7"},
      {"<$LASTMAILOPTYPEID>", [](TPlayObject& p) { p.m_nLastMailOpTypeId = 9; }, "9"},
      {"<$CURRTASKID>", [](TPlayObject& p) { p.m_CurrTaskID = 12; }, "12"},
      {"<$XUELONGLVL>", [](TPlayObject& p) { p.m_SysVal[18] = 4; }, "4"},
      {"<$QUAVITEMBOXOPENED>", [](TPlayObject& p) { p.m_boQuavItemBoxOpened = true; }, "1"},
      {"<$BOXCANREOPENCOUNT>", [](TPlayObject& p) { p.m_LastBoxData.nCanCount = 3; }, "2"},
      {"<$BOXCANREOPENCOUNT>", [](TPlayObject& p) { p.m_LastBoxData.nCanCount = 0; }, "0"},
      {"<$STALLNAME>", [](TPlayObject& p) { p.m_sStallName = "摊位"; }, "摊位"},
      {"<$DEALGOLDPLAY>", nullptr, "????"},
  });
}

// Most subjects here have no guild, group, slave or partner, so many rows check what a tag shows
// when there is nothing to read.
TEST_F(TextVarRows, SocialAndCombatRows) {
  // Without a guild the name and notice tags replace the whole page, so even the « » marks vanish,
  // while the four guild point tags are left in place. KILLMONNAME drops the digits at the end of
  // Deer12 and the EX form keeps them. KILLER, MONKILLER and CURRRTARGETNAME share one field. The
  // damage 5000000000 needs more than 32 bits.
  Check({
      {"<$GUILDNAME>", nullptr, "无", Form::Whole},
      {"<$GUILDNAMENOTICE>", nullptr, "无", Form::Whole},
      {"<$RANKNAME>", [](TPlayObject& p) { p.m_sGuildRankName = "掌门"; }, "掌门"},
      {"<$GUILDBUILDPOINT>", nullptr, "", Form::Stays},
      {"<$GUILDAURAEPOINT>", nullptr, "", Form::Stays},
      {"<$GUILDSTABILITYPOINT>", nullptr, "", Form::Stays},
      {"<$GUILDFLOURISHPOINT>", nullptr, "", Form::Stays},
      {"<$GROUPMEMBERCOUNT>", nullptr, "0"},
      {"<$TEAM0>", nullptr, ""},
      {"<$DEARNAME>", [](TPlayObject& p) { p.m_sDearName = "Dear"; }, "Dear"},
      {"<$DEARNAME>", nullptr, ""},
      {"<$DARLINGPET>", [](TPlayObject& p) { p.SetDarlingpetName("Pet"); }, "Pet"},
      {"<$SLAVECOUNT>", nullptr, "0"},
      {"<$DARTCARHP>", nullptr, "", Form::Stays},
      {"<$DARTCARMAXHP>", nullptr, "", Form::Stays},
      {"<$KILLMONNAME>", [](TPlayObject& p) { p.m_sKillMonName = "Deer12"; }, "Deer"},
      {"<$KILLMONNAMEEX>", [](TPlayObject& p) { p.m_sKillMonName = "Deer12"; }, "Deer12"},
      {"<$KILLMONX>", [](TPlayObject& p) { p.m_nKillMonX = 5; }, "5"},
      {"<$KILLMONY>", [](TPlayObject& p) { p.m_nKillMonY = 6; }, "6"},
      {"<$KILLER>", [](TPlayObject& p) { p.m_sByKillName = "K"; }, "K"},
      {"<$MONKILLER>", [](TPlayObject& p) { p.m_sByKillName = "K"; }, "K"},
      {"<$CURRRTARGETNAME>", [](TPlayObject& p) { p.m_sByKillName = "K"; }, "K"},
      {"<$CURRRTARGETFULLNAME>", [](TPlayObject& p) { p.m_sTargetFullName = "Full"; }, "Full"},
      {"<$CURRRUSEMAGICID>", [](TPlayObject& p) { p.m_nLastSkillId = 31; }, "31"},
      {"<$DAMAGEVALUE>", [](TPlayObject& p) { p.m_nNpcdamage = 5'000'000'000; }, "5000000000"},
      {"<$GETEXP>", [](TPlayObject& p) { p.m_nCurrExp = 77; }, "77"},
  });
}

TEST_F(TextVarRows, GuildRowsTakeOnlyTheTagWhenInAGuild) {
  // Each getter returns a different value, so a tag wired to the wrong getter shows up in the
  // joined string below.
  struct Guild final : ICreatureGuild {
    bool IsClosed() const override { return false; }
    std::string GuildName() const override { return "天下"; }
    std::string Notice() const override { return "notice"; }
    std::int32_t BuildPoint() const override { return 11; }
    std::int32_t Aurae() const override { return 12; }
    std::int32_t Stability() const override { return 13; }
    std::int32_t Flourishing() const override { return 14; }
  } guild;
  // The player holds a bare pointer to this local object.
  p->m_MyGuild = &guild;
  EXPECT_EQ(Resolve("[<$GUILDNAME>|<$GUILDNAMENOTICE>|<$GUILDBUILDPOINT>|<$GUILDAURAEPOINT>|"
                    "<$GUILDSTABILITYPOINT>|<$GUILDFLOURISHPOINT>]"),
            "[天下|notice|11|12|13|14]");
  // Cleared while the guild still exists, so the player is not left pointing at a dead local. It
  // also sets up the case without a guild.
  p->m_MyGuild = nullptr;
  // The missing guild discards everything else on the page, including the text around the tag and
  // the user name tag before it.
  EXPECT_EQ(Resolve("a long page <$USERNAME> with <$GUILDNAME> in it"), "无");
}

// Gives each field its own value where rows sit close together, so that reading a neighbour such
// as AC2 for AC1 fails.
TEST_F(TextVarRows, AbilityAndCurrencyRows) {
  // The base for the STORAGENUM row, which adds the player's extra slots: 56 + 10 = 66.
  Cfg([](TGameConfig& c) { c.nStorageOrgSize = 56; });
  // Rates are stored in hundredths and shown without trailing zeros: 150 gives 1.5, 200 gives 2
  // and 125 gives 1.25. The currency rows look up money by its id, so each case stores under the
  // id its tag reads. 18000000000000000000 is above the signed 64-bit maximum, so CURRMONEY must
  // be printed as unsigned; the 4000000000 row checks the same for 32 bits.
  Check({
      {"<$LEVEL>", [](TPlayObject& p) { p.Abil().SetLevel(42); }, "42"},
      {"<$HP>", [](TPlayObject& p) { p.Abil().m_WAbil.HP = 90; }, "90"},
      {"<$MAXHP>", [](TPlayObject& p) { p.Abil().m_WAbil.MaxHP = 100; }, "100"},
      {"<$MP>", [](TPlayObject& p) { p.Abil().m_WAbil.MP = 9; }, "9"},
      {"<$MAXMP>", [](TPlayObject& p) { p.Abil().m_WAbil.MaxMP = 10; }, "10"},
      {"<$AC>", [](TPlayObject& p) { p.Abil().m_WAbil.AC1 = 1; }, "1"},
      {"<$MAXAC>", [](TPlayObject& p) { p.Abil().m_WAbil.AC2 = 2; }, "2"},
      {"<$MAC>", [](TPlayObject& p) { p.Abil().m_WAbil.MAC1 = 3; }, "3"},
      {"<$MAXMAC>", [](TPlayObject& p) { p.Abil().m_WAbil.MAC2 = 4; }, "4"},
      {"<$DC>", [](TPlayObject& p) { p.Abil().m_WAbil.DC1 = 5; }, "5"},
      {"<$MAXDC>", [](TPlayObject& p) { p.Abil().m_WAbil.DC2 = 6; }, "6"},
      {"<$MC>", [](TPlayObject& p) { p.Abil().m_WAbil.MC1 = 7; }, "7"},
      {"<$MAXMC>", [](TPlayObject& p) { p.Abil().m_WAbil.MC2 = 8; }, "8"},
      {"<$SC>", [](TPlayObject& p) { p.Abil().m_WAbil.SC1 = 9; }, "9"},
      {"<$MAXSC>", [](TPlayObject& p) { p.Abil().m_WAbil.SC2 = 10; }, "10"},
      {"<$EXP>", [](TPlayObject& p) { p.Abil().m_Abil.Exp = 123456789012; }, "123456789012"},
      {"<$MAXEXP>", [](TPlayObject& p) { p.Abil().m_Abil.MaxExp = 5; }, "5"},
      {"<$BW>", [](TPlayObject& p) { p.Abil().m_WAbil.Weight = 11; }, "11"},
      {"<$MAXBW>", [](TPlayObject& p) { p.Abil().m_WAbil.MaxWeight = 12; }, "12"},
      {"<$WW>", [](TPlayObject& p) { p.Abil().m_WAbil.WearWeight = 13; }, "13"},
      {"<$MAXWW>", [](TPlayObject& p) { p.Abil().m_WAbil.MaxWearWeight = 14; }, "14"},
      {"<$HW>", [](TPlayObject& p) { p.Abil().m_WAbil.HandWeight = 15; }, "15"},
      {"<$MAXHW>", [](TPlayObject& p) { p.Abil().m_WAbil.MaxHandWeight = 16; }, "16"},
      {"<$PKPOINT>", [](TPlayObject& p) { p.Abil().m_nPkPoint = 200; }, "200"},
      {"<$HIT>", [](TPlayObject& p) { p.Abil().m_btHitPoint = 3; }, "3"},
      {"<$SPD>", [](TPlayObject& p) { p.Abil().m_btSpeedPoint = 4; }, "4"},
      {"<$RELEVEL>", [](TPlayObject& p) { p.m_btReLevel = 2; }, "2"},
      {"<$VALUE0>", [](TPlayObject& p) { p.Abil().m_nBjPowerRate = 20; }, "20"},
      {"<$VALUE5>", [](TPlayObject& p) { p.Abil().m_nReboundHurt = 21; }, "21"},
      {"<$VALUE8>", [](TPlayObject& p) { p.Abil().m_nMPPercent = 22; }, "22"},
      {"<$VALUE11>", [](TPlayObject& p) { p.Abil().m_nBjPowerPoint = 23; }, "23"},
      {"<$KILLMONEXPRATE>", [](TPlayObject& p) { p.m_nKillMonExpRate = 150; }, "1.5"},
      {"<$KILLMONEXPRATE>", [](TPlayObject& p) { p.m_nKillMonExpRate = 200; }, "2"},
      {"<$KILLMONEXPRATETIME>", [](TPlayObject& p) { p.m_dwKillMonExpRateTime = 30; }, "30"},
      {"<$POWERRATE>", [](TPlayObject& p) { p.m_nPowerRate = 125; }, "1.25"},
      {"<$POWERRATETIME>", [](TPlayObject& p) { p.m_dwPowerRateTime = 4000000000u; }, "4000000000"},
      {"<$KILLMONBURSTRATE>",
       [](TPlayObject& p) {
         p.m_nKillMonDropRate = 150;
         // The two drop rates use different scales: 150 counts as 150 / 100 = 1.5 and 500 as 500 /
         // 10000 = 0.05, together 1.55.
         p.Abil().m_nMonDropRate = 500;
       },
       "1.55"},
      {"<$STARCOUNTALL>", nullptr, "0"},
      {"<$STORAGENUM>", [](TPlayObject& p) { p.m_SysVal[25] = 10; }, "66"},
      {"<$GOLDCOUNT>", [](TPlayObject& p) { p.m_nGold = 1000; }, "1000"},
      {"<$GAMEGOLD>", [](TPlayObject& p) { p.SetMoneyList(2, 88); }, "88"},
      {"<$GAMEPOINT>", [](TPlayObject& p) { p.SetMoneyList(10, 5); }, "5"},
      {"<$GAMEGIRD>", [](TPlayObject& p) { p.SetMoneyList(7, 6); }, "6"},
      {"<$GAMEDIAMOND>", [](TPlayObject& p) { p.SetMoneyList(5, 7); }, "7"},
      {"<$GAMEGLORY>", [](TPlayObject& p) { p.SetMoneyList(9, 8); }, "8"},
      {"<$CREDITPOINT>", [](TPlayObject& p) { p.SetMoneyList(15, 9); }, "9"},
      {"<$CURRMONEY>", [](TPlayObject& p) { p.m_CurrMoney = 18'000'000'000'000'000'000u; }, "18000000000000000000"},
      {"<$OLDMONEY>", [](TPlayObject& p) { p.m_OldMoney = 3; }, "3"},
  });
}

// Tests the item combination record both missing and present, then the plain item fields on the
// player.
TEST_F(TextVarRows, ItemCombinationAndItemRecordRows) {
  // A player without the combination record gets the whole page replaced by 无 or -1. Once the
  // record exists, the same tags replace just themselves. The DLGITEM rows show an empty value
  // both with no item chosen and with an index that matches no item.
  Check({
      {"<$USEITEMNAME>", nullptr, "无", Form::Whole},
      {"<$USEITEMMAKEINDEX>", nullptr, "-1", Form::Whole},
      {"<$USEITEMMAKEIDX>", nullptr, "-1", Form::Whole},
      {"<$BAGITEMNAME>", nullptr, "无", Form::Whole},
      {"<$BAGITEMMAKEINDEX>", nullptr, "-1", Form::Whole},
      {"<$BAGITEMSTIDX>", nullptr, "-1", Form::Whole},
      {"<$BAGITEMNAME>",
       [](TPlayObject& p) {
         // A fresh player has no such record, so the case has to create it before filling a field.
         p.m_UserCollimator = std::make_unique<TUserCollimator>();
         p.m_UserCollimator->BagItemName = "Stone";
       },
       "Stone"},
      {"<$USEITEMMAKEIDX>",
       [](TPlayObject& p) {
         p.m_UserCollimator = std::make_unique<TUserCollimator>();
         // USEITEMMAKEIDX reads this number, while the similarly spelled USEITEMMAKEINDEX reads
         // the text field UsesMakeIndex set in the next case.
         p.m_UserCollimator->UseItemIdx = 31;
       },
       "31"},
      {"<$USEITEMMAKEINDEX>",
       [](TPlayObject& p) {
         p.m_UserCollimator = std::make_unique<TUserCollimator>();
         // Make indexes are text such as 0_5, not numbers, so the value has to come through
         // unconverted.
         p.m_UserCollimator->UsesMakeIndex = "0_5";
       },
       "0_5"},
      {"<$DLGITEM.NAME>", nullptr, ""},
      {"<$DLGITEM.IDX>", [](TPlayObject& p) { p.m_OkItemIndex = "no-such"; }, ""},
      {"<$CURRTAKETEMPOS>", [](TPlayObject& p) { p.m_CurrItemPos = 4; }, "4"},
      {"<$TAKEITEMNAME>", [](TPlayObject& p) { p.m_TakeItemName = "Ring"; }, "Ring"},
      {"<$NEWBAGITEM>", [](TPlayObject& p) { p.m_nAddItemIdx = 8; }, "8"},
      {"<$NEWBAGITEMID>", [](TPlayObject& p) { p.m_nAddItemMakeIndex = "1_8"; }, "1_8"},
      {"<$NEWBAGITEMNAME>", [](TPlayObject& p) { p.m_sAddItemName = "Gem"; }, "Gem"},
      {"<$CURRTEMNAME>", [](TPlayObject& p) { p.m_sPickDropItemName = "Drop"; }, "Drop"},
      {"<$CURRTEMSTDMODE>", [](TPlayObject& p) { p.m_nPickDropItemStdMode = 5; }, "5"},
      {"<$CURRTEMSHAPE>", [](TPlayObject& p) { p.m_nPickDropItemShape = 6; }, "6"},
      {"<$CURRTEMANICOUNT>", [](TPlayObject& p) { p.m_nPickDropItemAniCount = 7; }, "7"},
      {"<$CURRTEMLOOKS>", [](TPlayObject& p) { p.m_nPickDropItemLooks = 8; }, "8"},
      {"<$CURRTEMDURA>", [](TPlayObject& p) { p.m_nPickDropItemDura = 9; }, "9"},
      {"<$CURRTEMDURAMAX>", [](TPlayObject& p) { p.m_nPickDropItemDuraMax = 10; }, "10"},
      {"<$CURRTEMINDEX>", [](TPlayObject& p) { p.m_nPickDropItemIndex = 11; }, "11"},
      {"<$CURRTEMCOLOR>", [](TPlayObject& p) { p.m_nPickDropItemColor = 12; }, "12"},
      {"<$CURRTEMMAKEINDEX>", [](TPlayObject& p) { p.m_nPickDropItemMakeIndex = "2_3"; }, "2_3"},
      {"<$SCATTERITEMNAME>", [](TPlayObject& p) { p.m_sScatterItemName = "S"; }, "S"},
      {"<$SCATTERITEMX>", [](TPlayObject& p) { p.m_nScatterItemX = 13; }, "13"},
      {"<$SCATTERITEMY>", [](TPlayObject& p) { p.m_nScatterItemY = 14; }, "14"},
  });
}

// Mixes rows with fixed answers, rows from settings and command words, and the defaults shown when
// no castle, target or slave is there.
TEST_F(TextVarRows, FixedFactsSettingsAndCommandWords) {
  Cfg([](TGameConfig& c) {
    c.sZumaPiece = "祖玛";
    c.sWomaHorn = "沃玛";
    c.nGuildWarPrice = 30000;
    c.nBuildGuildPrice = 1000000;
    c.nUpgradeWeaponPrice = 7;
  });
  // Expected command words are read from the live command table, so the test holds whatever words
  // that table contains.
  const auto cmds = GameCommand();
  // The table below dereferences cmds while it is built, so a null handle must end the test here.
  ASSERT_TRUE(cmds);
  // A true stall or dealing flag is shown as -1, not 1. The stall field is named through
  // TCellCreature to pick the base class member. PARAM tags count from one, so PARAM1 reads
  // element 0. USERWEAPON shows 无 with no weapon worn. Both castle war request tags show the same
  // item name. In the castle texts each doubled backslash is one backslash in the page.
  Check({
      {"<$USERWEAPON>", nullptr, "无"},
      {"<$WEAPONLUCKY>", nullptr, "0"},
      {"<$HATID>", nullptr, ""},
      {"<$TIMERESULT>", [](TPlayObject& p) { p.m_nDiffSeconds = -5; }, "-5"},
      {"<$USERSTATENAME>", [](TPlayObject& p) { p.m_sUserStateName = "Who"; }, "Who"},
      {"<$USERGIFTSTATUS>", [](TPlayObject& p) { p.m_btLocalSoleGift = 200; }, "200"},
      {"<$SUCKDAMAGE>", [](TPlayObject& p) { p.m_SuckDamageRec.nCount = 3; }, "3"},
      {"<$TOPOINTX>", [](TPlayObject& p) { p.m_nToPointX = 1; }, "1"},
      {"<$TOPOINTY>", [](TPlayObject& p) { p.m_nToPointY = 2; }, "2"},
      {"<$PKPOWER>", [](TPlayObject& p) { p.m_nNpcdamage = 9; }, "9"},
      {"<$CUSTMSGPARAM>", [](TPlayObject& p) { p.m_qfCustMsgParam = "cm"; }, "cm"},
      {"<$LOOKHUMNAME>", [](TPlayObject& p) { p.m_sLookHumName = "L"; }, "L"},
      {"<$STALLFLAG>", [](TPlayObject& p) { p.TCellCreature::m_boStallFlag = true; }, "-1"},
      {"<$STALLFLAG>", nullptr, "0"},
      {"<$DEALING>", [](TPlayObject& p) { p.m_boDealing = true; }, "-1"},
      {"<$SUCKHP>", [](TPlayObject& p) { p.Abil().m_SuckHpRate = 5; }, "5"},
      {"<$SUCKHP>",
       [](TPlayObject& p) {
         // The base rate is the same 5 as in the case above, so the difference in the result comes
         // from the status entry alone.
         p.Abil().m_SuckHpRate = 5;
         p.m_wStatusArrValue3[19].nTime = 1;
         // With status slot 19 set, its parameter is added to the base rate: 5 + 7 = 12.
         p.m_wStatusArrValue3[19].nParam = 7;
       },
       "12"},
      {"<$PARAMBASEIDX>", nullptr, ""},
      {"<$ADVBAGSIZE>", [](TPlayObject& p) { p.m_dwAdvBagSize = 4000000000u; }, "4000000000"},
      {"<$PARAM1>", [](TPlayObject& p) { p.m_sCustParam[0] = "a"; }, "a"},
      {"<$PARAM3>", [](TPlayObject& p) { p.m_sCustParam[2] = "c"; }, "c"},
      {"<$CMD_DRANGONHEARTVALUE>", nullptr, "", Form::Stays},
      {"<$SCATTERITEMMAKEINDEX>", nullptr, "", Form::Stays},
      {"<$REQUESTCASTLEWARITEM>", nullptr, "祖玛"},
      {"<$REQUESTCASTLEWARDAY>", nullptr, "祖玛"},
      {"<$REQUESTBUILDGUILDITEM>", nullptr, "沃玛"},
      {"<$GUILDWARFEE>", nullptr, "30000"},
      {"<$BUILDGUILDFEE>", nullptr, "1000000"},
      {"<$UPGRADEWEAPONFEE>", nullptr, "7"},
      {"<$CMD_DATE>", nullptr, cmds->DATA.sCmd},
      {"<$CMD_STORAGEUNLOCK>", nullptr, cmds->UNLOCKSTORAGE.sCmd},
      {"<$CMD_UNLOCK>", nullptr, cmds->UNLOCK.sCmd},
      {"<$CMD_STORAGESETPASSWORD>", nullptr, cmds->SETPASSWORD.sCmd},
      {"<$CMD_GROUPRECALLL>", nullptr, cmds->GROUPRECALLL.sCmd},
      {"<$CMD_AUTH>", nullptr, cmds->AUTH.sCmd},
      {"<$ATTACKMONSTER_X>", nullptr, ""},
      {"<$ATTACKMONSTER_NAMEEX>", nullptr, ""},
      {"<$SLAVEX>", nullptr, "0"},
      {"<$SLAVETARGETY>", nullptr, "0"},
      {"<$OWNERGUILD>", nullptr, "游戏管理"},
      {"<$LORD>", nullptr, "管理员"},
      {"<$CASTLENAME>", nullptr, ""},
      {"<$CASTLEWARDATE>", nullptr, "暂时没有行会攻城！！！\\ \\<返回/@main>", Form::Whole},
      {"<$LISTOFWAR>", nullptr, "现在没有行会申请攻城战\\ \\<返回/@main>", Form::Whole},
      {"<$CASTLEGETDAYS>", nullptr, "0"},
  });
  // The two unlock commands must have different words, or the rows above would pass even with
  // their tags swapped.
  EXPECT_NE(cmds->UNLOCKSTORAGE.sCmd, cmds->UNLOCK.sCmd);
}

// ---- rows that need more of the world ----

class CastleDouble final : public ICreatureCastle {
 public:
  // The two war queries are there because the interface requires them; their answers are fixed and
  // do not feed the rows tested here.
  bool InWarArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return false; }
  TGuildWarSide WarSide(const ICreatureGuild*) override { return TGuildWarSide::None; }
  // Copies the current facts on each call and reports success, so a test can change facts between
  // two Resolve() calls and see the new state at once.
  bool TextFacts(TCastleTextFacts& f) override {
    f = facts;
    return true;
  }
  TCastleTextFacts facts;
};

TEST_F(TextVarRows, CastleRows) {
  // The castle is a global pointer and the double is a local, so the old pointer is kept here and
  // put back before the double goes out of scope.
  ICreatureCastle* before = CreatureCastle();
  CastleDouble castle;
  SetCreatureCastle(&castle);
  castle.facts.sName = "沙巴克";
  castle.facts.sOwnGuild = "天下";
  castle.facts.boHasMasterGuild = true;
  castle.facts.sLordName = "Chief";
  castle.facts.sWarDate = "2024年3月9日";
  castle.facts.sAttackWarList = "A B";
  // 45 days and one hour before now is 2024-01-17 03:00 local time. The extra hour checks that
  // CASTLEGETDAYS drops the part day and shows 45.
  castle.facts.nChangeDate = kNowUnix - 45 * 86400 - 3600;  // one 30-day month and 15 days back
  // Four hours before 04:00 is local midnight, so the last war date appears without a time, just
  // as a midnight login does.
  castle.facts.nWarDate = kNowUnix - 4 * 3600;
  EXPECT_EQ(Resolve("<$CASTLENAME>|<$OWNERGUILD>|<$LORD>|<$CASTLEWARDATE>|<$LISTOFWAR>"),
            "沙巴克|天下|Chief|2024年3月9日|A B");
  EXPECT_EQ(Resolve("<$CASTLEWARLASTDATE>|<$CASTLEGETDAYS>"), "2024-03-02|45");
  EXPECT_EQ(Resolve("<$CASTLECHANGEDATE>"), "2024-01-17 03:00:00");
  // War state wins over the stored war date: the date is still set, yet the page becomes the
  // under-attack message and loses its greeting.
  castle.facts.boUnderWar = true;
  EXPECT_EQ(Resolve("Welcome <$USERNAME>! <$CASTLEWARDATE> and more"), "现正在攻城中！！！\\ \\<返回/@main>");
  // Empties the facts but leaves the castle installed. The owner and lord rows then fall back to
  // the same default names as with no castle at all, and the war flag is cleared for the next
  // check.
  castle.facts = {};
  EXPECT_EQ(Resolve("<$OWNERGUILD>|<$LORD>"), "游戏管理|管理员");
  EXPECT_EQ(Resolve("x <$LISTOFWAR>"), "现在没有行会申请攻城战\\ \\<返回/@main>");
  // Must run before castle is destroyed, or the global would point at a dead object.
  SetCreatureCastle(before);
}

// The group rows go from the member to the group, from the group to the owner's id, and from that
// id through the world lookup to the leader.
TEST_F(TextVarRows, GroupRowsCountOnTheOnlineLeader) {
  GroupDouble group;
  // The owner is a user id, not a character name. It has to match both the leader's m_sUserID and
  // the id the lookup accepts.
  group.owner = "U_Lead";
  group.count = 3;
  auto leader = std::make_unique<GroupedPlayer>();
  leader->m_sCharName = "Lead";
  leader->m_sUserID = "U_Lead";
  leader->group = &group;
  auto member = std::make_unique<GroupedPlayer>();
  member->m_sCharName = "Member";
  member->group = &group;
  // Captured by reference below, so flipping it changes the lookup's answer without installing the
  // world again.
  bool online = true;
  TTextVarWorld world;
  // Holds references to locals of this test. TearDown installs an empty world, so the lookup is
  // not left in place after they are gone.
  world.PlayerByUserID = [&](const std::string& id) -> TPlayObject* {
    return online && id == "U_Lead" ? leader.get() : nullptr;
  };
  SetTextVarWorld(world);
  // The leader's name, Lead, is shown rather than the id U_Lead, and the count is that of the
  // group.
  EXPECT_EQ(Resolve("<$GROUPMEMBERCOUNT>|<$TEAM0>", member.get()), "3|Lead");
  online = false;  // the leader went offline; the member is still in the group
  // The group still reports 3 members, but with no leader found the rows show 0 and an empty name.
  EXPECT_EQ(Resolve("<$GROUPMEMBERCOUNT>|<$TEAM0>", member.get()), "0|");
}

// Name tags need both a worn item and its definition, while id tags read the item itself. The
// slots filled below separate the two.
TEST_F(TextVarRows, WornItemsBySlot) {
  // Installed as the global item manager further down, so it must stay alive until the pointer is
  // cleared at the end.
  TItemMagange mgr;
  auto t = std::make_unique<TItemTables>();
  const std::pair<int, const char*> defs[] = {{100, "Sword"}, {101, "Shield"}, {102, "Blessing"}};
  for (auto [idx, name] : defs) {
    auto d = std::make_unique<TItem>();
    d->nIdx = idx;
    d->Name = name;
    t->m_ItemList.add(std::move(d));
  }
  // The table is filled first and then handed over by move, so t must not be used after this.
  mgr.Publish(std::move(t));
  SetItemManager(&mgr);
  // Writes the item straight into the slot, so the test chooses slot, definition index and make
  // index freely.
  auto wear = [&](int slot, int idx, const std::string& id) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetsMakeIndex(id);
    p->Bodyt().Getpm_AllUseItems()[slot] = std::move(it);
  };
  wear(1, 100, "0_1");
  wear(16, 101, "0_16");
  wear(30, 102, "0_30");
  // The blessing tags run from slot 30 for number 1, so number 12 is slot 30 + 11 = 41. Testing
  // both ends catches an offset that is wrong by one.
  wear(41, 102, "0_41");
  wear(55, 999, "0_55");  // no definition with that index
  EXPECT_EQ(Resolve("<$WEAPON>|<$WEAPONID>|<$USERWEAPON>"), "Sword|0_1|Sword");
  // SHIELD and DUNPAI are two spellings for slot 16, so both sides of each equals sign must agree.
  EXPECT_EQ(Resolve("<$SHIELD>=<$DUNPAI>|<$SHIELDID>=<$DUNPAIID>"), "Shield=Shield|0_16=0_16");
  EXPECT_EQ(Resolve("<$GODBLESSITEM1>|<$GODBLESSITEM1ID>|<$GODBLESSITEM12ID>"), "Blessing|0_30|0_41");
  // The empty dress slot gives empty text for both tags. The item with no definition has an empty
  // name but still shows its id, 0_55.
  EXPECT_EQ(Resolve("[<$DRESS>][<$DRESSID>][<$FTOWEL>][<$FTOWELID>]"), "[][][][0_55]");
  // Clears the global before mgr is destroyed on return.
  SetItemManager(nullptr);
}

// A partner is found only if it stands in the cell in front, faces back and is a player. Each
// later check breaks one of these conditions.
TEST_F(TextVarRows, DealPartnerIsThePlayerFacingInTurn) {
  TPlayObject* other = MakePlayer("Partner");
  for (TPlayObject* o : {p, other}) o->m_PEnvir = map.get();
  // Y grows downwards, so facing down from (3,4) looks at (3,5), where the partner stands.
  p->m_nCurrX = 3, p->m_nCurrY = 4, p->m_btDirection = DR_DOWN;
  other->m_nCurrX = 3, other->m_nCurrY = 5, other->m_btDirection = DR_UP;
  // Setting coordinates does not enter a creature in a map cell, so both are added to the map as
  // well, at the same positions as their fields.
  map->AddToMap(3, 4, OS_MOVINGOBJECT, p);
  map->AddToMap(3, 5, OS_MOVINGOBJECT, other);
  EXPECT_EQ(Resolve("<$DEALGOLDPLAY>"), "Partner");
  other->m_btDirection = DR_LEFT;  // looking another way
  EXPECT_EQ(Resolve("<$DEALGOLDPLAY>"), "????");
  // Facing is restored first, so the race change on the next line is the sole reason for the
  // failed match.
  other->m_btDirection = DR_UP;
  other->m_wRaceServer = 50;  // a monster in front
  EXPECT_EQ(Resolve("<$DEALGOLDPLAY>"), "????");
  // Makes the partner a player again, leaving the subject's own direction as the one thing that
  // changes in the last case.
  other->m_wRaceServer = 0;
  p->m_btDirection = DR_RIGHT;  // nobody in front
  EXPECT_EQ(Resolve("<$DEALGOLDPLAY>"), "????");
  // Takes both out of their cells with the positions used to add them, so the map keeps no
  // pointers to the players after the test.
  map->DeleteFromMap(3, 5, OS_MOVINGOBJECT, other);
  map->DeleteFromMap(3, 4, OS_MOVINGOBJECT, p);
}

// Checks that the creature rows follow live objects and fall back to empty or zero text once those
// objects are freed.
TEST_F(TextVarRows, TargetSlaveAndParameterObjectWhileTheyLive) {
  // Owned by the test rather than made with MakePlayer, so it can be destroyed halfway through.
  auto wolf = std::make_unique<TPlayObject>();
  wolf->m_sCharName = "Wolf";
  wolf->m_nCurrX = 6;
  wolf->m_nCurrY = 7;
  wolf->m_nIdx = 4242;
  wolf->Abil().m_WAbil.HP = 30;
  // Above the 32-bit range, so a maximum cut to 32 bits would not print as 5000000000.
  wolf->Abil().m_WAbil.MaxHP = 5'000'000'000;
  auto slave = std::make_unique<TPlayObject>();
  slave->m_nCurrX = 1;
  slave->m_nCurrY = 2;
  // The slave has its own target, which the SLAVETARGET rows read through the slave.
  slave->setm_TargetCret(wolf.get());
  // The attack target and m_TargetCret are separate records. Both are set to the wolf so that the
  // plain and the EX rows have it to show.
  p->SetAttackTarget(wolf.get());
  p->setm_TargetCret(wolf.get());
  p->SetSlaveofLastHit(slave.get());
  p->DeathSide()->SetParamBaseObj(wolf.get());
  // One page covers the plain target rows, the EX rows, the slave with its target, and the
  // parameter object, split by bars so that a failure shows which group differs.
  const std::string all =
      "<$ATTACKMONSTER_MAXHP>,<$ATTACKMONSTER_HP>,<$ATTACKMONSTER_NAME>,<$ATTACKMONSTER_X>,<$ATTACKMONSTER_Y>|"
      "<$ATTACKMONSTER_MAXHPEX>,<$ATTACKMONSTER_HPEX>,<$ATTACKMONSTER_NAMEEX>,<$ATTACKMONSTER_XEX>,"
      "<$ATTACKMONSTER_YEX>|<$SLAVEX>,<$SLAVEY>,<$SLAVETARGETX>,<$SLAVETARGETY>|<$PARAMBASEIDX>";
  EXPECT_EQ(Resolve(all), "5000000000,30,Wolf,6,7|5000000000,30,Wolf,6,7|1,2,6,7|4242");
  wolf.reset();  // freed: the records find nothing
  // The defaults differ by row: freed target and parameter rows become empty, while the slave's
  // target position becomes 0,0. The slave itself is still alive and keeps 1,2.
  EXPECT_EQ(Resolve(all), ",,,,|,,,,|1,2,0,0|");
  // With the slave gone too, its own position falls back to 0,0.
  slave.reset();
  EXPECT_EQ(Resolve("<$SLAVEX>,<$SLAVEY>"), "0,0");
}

TEST_F(TextVarRows, EveryCommandWordAndAbilityValue) {
  const auto cmds = GameCommand();
  ASSERT_TRUE(cmds);
  // Pairs the end of each tag with a pointer to its command field. Some names differ on the two
  // sides, for example DATE with DATA and STORAGEUNLOCK with UNLOCKSTORAGE, so a new row needs
  // both checked.
  const std::pair<const char*, TGameCmd TGameCommand::*> words[] = {
      {"DATE", &TGameCommand::DATA},
      {"ALLOWMSG", &TGameCommand::ALLOWMSG},
      {"LETSHOUT", &TGameCommand::LETSHOUT},
      {"LETTRADE", &TGameCommand::LETTRADE},
      {"LETGUILD", &TGameCommand::LETGUILD},
      {"ENDGUILD", &TGameCommand::ENDGUILD},
      {"BANGUILDCHAT", &TGameCommand::BANGUILDCHAT},
      {"AUTHALLY", &TGameCommand::AUTHALLY},
      {"AUTH", &TGameCommand::AUTH},
      {"AUTHCANCEL", &TGameCommand::AUTHCANCEL},
      {"USERMOVE", &TGameCommand::USERMOVE},
      {"SEARCHING", &TGameCommand::SEARCHING},
      {"ALLOWGROUPCALL", &TGameCommand::ALLOWGROUPCALL},
      {"GROUPRECALLL", &TGameCommand::GROUPRECALLL},
      {"ATTACKMODE", &TGameCommand::ATTACKMODE},
      {"REST", &TGameCommand::REST},
      {"STORAGESETPASSWORD", &TGameCommand::SETPASSWORD},
      {"STORAGECHGPASSWORD", &TGameCommand::CHGPASSWORD},
      {"STORAGELOCK", &TGameCommand::LOCK},
      {"STORAGEUNLOCK", &TGameCommand::UNLOCKSTORAGE},
      {"UNLOCK", &TGameCommand::UNLOCK},
  };
  // Applies the member pointer to the loaded table to get the expected word, and names the tag
  // when a check fails.
  for (const auto& [tag, entry] : words)
    EXPECT_EQ(Resolve(std::string("<$CMD_") + tag + ">"), ((*cmds).*entry).sCmd) << tag;
  MyAbil& a = p->Abil();
  // Ten different two-digit values, in the order the tags are listed below, where VALUE11 directly
  // follows VALUE8.
  a.m_nBjPowerRate = 10, a.m_nAttAddRate = 11, a.m_nDecHitRate = 12, a.m_nDecMagRate = 13, a.m_nIgnoreDef = 14;
  a.m_nReboundHurt = 15, a.m_nBZRate = 16, a.m_nHPPercent = 17, a.m_nMPPercent = 18, a.m_nBjPowerPoint = 19;
  // The tags have no separators, but each value is two digits wide, so the result splits cleanly
  // into 10, 11, 12 and so on up to 19.
  EXPECT_EQ(Resolve("<$VALUE0><$VALUE1><$VALUE2><$VALUE3><$VALUE4><$VALUE5><$VALUE6><$VALUE7><$VALUE8><$VALUE11>"),
            "10111213141516171819");
}

// Records the kill through the death side instead of setting the player's fields, and so checks
// that both ends use the same record.
TEST_F(TextVarRows, KillRecordsComeFromTheDeathSide) {
  // The next line calls through this pointer, so a null one has to end the test here.
  ASSERT_NE(p->DeathSide(), nullptr);
  // The name ends in a dash and a digit: the short form drops both and shows Hen, while the EX
  // form keeps Hen-3. The last argument is not covered by the check below.
  p->DeathSide()->SetKillMon("Hen-3", 7, 8, 2);
  EXPECT_EQ(Resolve("<$KILLMONNAME>|<$KILLMONNAMEEX>|<$KILLMONX>,<$KILLMONY>"), "Hen|Hen-3|7,8");
}

}  // namespace
}  // namespace quarn::test
