// The game-log records: the twelve kinds written as JSON in their key
// order with and without the player's details, the entry points' rules,
// and the SQL entries' texts.
#include "links/gamelog/ClientLogger.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/TextCoding.h"
#include "links/gamelog/LogIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::int64_t kClientLoggerUnixMs = 1'700'000'000'000LL;
// The single quotes belong to the stamp itself and also appear inside the double quotes of the
// JSON. The hour is right only while the fixture holds TZ at UTC.
const std::string kStamp = "'2023-11-14 22:13:20'";

// The entry points without the worker: records and entries are kept here.
class RecordingLogger final : public TClientLogger {
 public:
  // Start is needed even though both Post methods are replaced: a logger that was not started
  // drops its calls before they get that far. The sink discards its input, as the entries are kept
  // by the override.
  RecordingLogger() {
    SetEntrySink([](std::string&&) {});
    Start();
  }
  // A destructor body runs before the members are destroyed, and virtual calls made in it still
  // reach this class. Anything posted during Shutdown therefore finds both vectors alive.
  ~RecordingLogger() override { Shutdown(); }
  std::vector<std::unique_ptr<TLogRecord>> records;
  std::vector<std::string> entries;

 protected:
  // Records are stored at once, in the order of the calls, so tests may pair them by index and
  // read them without waiting.
  void PostRecord(std::unique_ptr<TLogRecord> rec) override { records.push_back(std::move(rec)); }
  void PostEntry(std::string entry) override { entries.push_back(std::move(entry)); }
};

class ClientLoggerTest : public ::testing::Test {
 protected:
  // TZ belongs to the whole process, so the old value is saved for TearDown. It is copied into a
  // string because the pointer from getenv may not survive the setenv that follows.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    m_hadTz = tz != nullptr;
    if (tz) m_tz = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    // An unset TZ and an empty one mean different things to the C library, hence the separate flag
    // instead of a check for an empty string.
    if (m_hadTz)
      setenv("TZ", m_tz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  // Nearly every field has a value of its own, so two fields swapped in the JSON would show up as
  // a difference.
  static TLogObj PlayerA() {
    TLogObj o;
    o.boLive = o.boPlayer = o.boOnMap = true;
    o.sName = "甲";
    o.sUserID = "U1";
    o.sAccount = "acc1";
    o.sSDKID = "sdk1";
    o.sIPaddr = "1.2.3.4";
    o.sMapName = "3";
    o.sMapDesc = "盟重";
    o.sGuildName = "G";
    o.sDevice = "dev";
    o.sChannel = "ch";
    o.nX = 10;
    o.nY = 20;
    o.nLevel = 35;
    o.nReLevel = 2;
    o.nJob = 1;
    o.nRoleAtt = 77;
    return o;
  }
  // The address, guild, device and channel stay empty here, as B serves mainly as the other side:
  // listener, killer or creature.
  static TLogObj PlayerB() {
    TLogObj o;
    o.boLive = o.boPlayer = o.boOnMap = true;
    o.sName = "乙";
    o.sUserID = "U2";
    o.sAccount = "acc2";
    o.sSDKID = "sdk2";
    o.sMapName = "3";
    o.nLevel = 40;
    o.nJob = 2;
    return o;
  }
  static TLogObj Npc(std::string memo, std::string label = "@main") {
    TLogObj o;
    o.boLive = o.boNpc = o.boOnMap = true;
    o.sName = "商人";
    o.nX = 5;
    o.nY = 6;
    o.sMemo = std::move(memo);
    o.sFirstLabel = std::move(label);
    return o;
  }
  // The settings come from the context passed in and not from the logger, so one stored record can
  // be written several times with different detail bits or online states.
  static std::string Json(const TLogRecord& rec, std::int32_t bury = 0, bool online = true) {
    TLogJsonCtx ctx;
    ctx.nLogCustBury = bury;
    ctx.sLogAppid = "app9";
    ctx.sRegionServerName = "区一";
    ctx.nServerId = 12;
    ctx.boOnline = online;
    return LogRecordJson(rec, ctx);
  }
  // At least one record must exist, since back() on an empty vector is undefined. Callers
  // expecting none check the size instead.
  const TLogRecord& Last() const { return *log.records.back(); }

  // The clock is declared before the logger and is therefore constructed first and destroyed last,
  // so the logger lives entirely within its lifetime.
  test::FakeClock clock{1'000'000, kClientLoggerUnixMs};
  RecordingLogger log;

 private:
  bool m_hadTz = false;
  std::string m_tz;
};

// Both detail sets begin with a comma because they are spliced in directly before the closing
// brace of a finished record.
const std::string kShortSet =
    R"(,"appid":"app9","device":"dev","channel":"ch","ip":"1.2.3.4","role_att":77,"role_relevel":2,)"
    R"("job_name":"法师","job_id":1,"server_name":"区一")";
// Compared with the short set this one adds the role's id, name and level, the server number and
// the account, placed between the shared keys and not at the end.
const std::string kLongSet =
    R"(,"appid":"app9","device":"dev","channel":"ch","ip":"1.2.3.4","role_att":77,"role_id":"U1",)"
    R"("role_name":"甲","role_level":35,"role_relevel":2,"job_name":"法师","job_id":1,"servid":12,)"
    R"("server_name":"区一","saccount":"acc1")";

// Each kind once, its JSON with nLogCustBury 0 and which detail set bit
// values 1, 2 and 4 add.
TEST_F(ClientLoggerTest, TheTwelveKindsInKeyOrderWithTheirDetailSets) {
  const TLogObj a = PlayerA(), b = PlayerB();
  // The boss is alive and on a map but not flagged as a player. Its nIdx of 88 is what appears as
  // nBossId.
  TLogObj boss;
  boss.boLive = boss.boOnMap = true;
  boss.sName = "魔王";
  boss.nIdx = 88;
  boss.sMapName = "3";
  boss.sMapDesc = "盟重";
  boss.nX = 30;
  boss.nY = 40;
  struct Case {
    const char* what;
    std::uint32_t kind;
    std::int32_t ident;
    std::string json;
    // A null pointer means that the bit adds nothing to this kind.
    const std::string* bit1;  // details with bit value 1
    const std::string* bit2;  // details with bit value 2
  };
  std::vector<Case> cases;
  // The text "ignored" must not appear in the JSON: sSdkid shows "0", a count, in place of the SDK
  // id that was passed.
  log.Login("U1", "甲", "3", 35, 99, 0, "new", "acc1", "ignored", "1.2.3.4", "", 7, LogDetailsOf(a));
  cases.push_back({"login", tlog_login, LOGMSG_LOGIN_IN,
                   R"({"tablename":"tlog_login","nLogId":2000,"userid":"U1","sChrName":"甲","sMapId":"3","nLevel":35,)"
                   R"("nTelType":1,"sAccount":"acc1","sSdkid":"0","sIpaddr":"1.2.3.4","nOnlineTime":0,"dCreateTime":")" +
                       kStamp + R"(","sReserve":"","pserverid":7})",
                   &kShortSet, nullptr});
  // The line breaks are removed, not replaced by spaces: "hi\r\nthere\n" becomes "hithere".
  log.Chat(1, a, b, "hi\r\nthere\n", "乙", false);
  cases.push_back({"chat", tlog_chat, LOGMSG_CHAT,
                   R"({"tablename":"tlog_chat","sAccount":"acc1","userid":"U1","sChrName":"甲","nLevel":35,"nVipLevel":0,)"
                   R"("nChannel":1,"sContent":"hithere","sIpaddr":"1.2.3.4","toAccount":"acc2","toChrName":"乙",)"
                   R"("dCreateTime":")" +
                       kStamp +
                       R"(","sReserve":"","toChruserid":"U2","toChrLevel":40,"toChrSDKID":"sdk2","toChrVipLevel":0,)"
                       R"("toChrServerid":""})",
                   nullptr, nullptr});
  // Commas in the reserve text become full-width ones. The NPC supplies name, cell and label, the
  // label passed in being empty, and its 25-letter memo is cut to 20.
  log.ItemUse(3101, a, 555, 66, 2, 9, "a,b,c", "MK555", Npc("abcdefghijklmnopqrstuvwxy"), "");
  cases.push_back({"item", tlog_item, 3101,
                   R"({"tablename":"tlog_item","nLogid":3101,"sChrName":"甲","userid":"U1","sMapid":"3","nLevel":35,)"
                   R"("nX":10,"nY":20,"nMakeidx":555,"nItemidx":66,"nNum":2,"nTotal":9,"sRelated":"商人","nRX":5,)"
                   R"("nRY":6,"sLabel":"@main","dCreateTime":")" +
                       kStamp + R"(","sReserve":"a，b，c","snpcmsg":"abcdefghijklmnopqrst","SMakeidx":"MK555"})",
                   &kLongSet, nullptr});
  // The total of 10,000,000,000 does not fit into 32 bits and the amount is negative, so a
  // narrowed or unsigned field would change the expected text.
  log.GoldUse(1, a, 0, -500, 10'000'000'000LL, "x,y", "m,n", TLogObj{}, "lbl");
  cases.push_back({"gold", tlog_gold, LOGMSG_Money_USE,
                   R"({"tablename":"tlog_gold","nLogid":1,"sChrName":"甲","userid":"U1","sMapid":"3","nLevel":35,)"
                   R"("nX":10,"nY":20,"nItemidx":0,"nNum":-500,"nTotal":10000000000,"sRelated":"","nRX":0,"nRY":0,)"
                   R"("sLabel":"lbl","dCreateTime":")" +
                       kStamp + R"(","sReserve":"x，y","sMemo":"m，n","snpcmsg":""})",
                   &kLongSet, nullptr});
  // The variable, act and treasure records share this run of keys. They differ in the table name,
  // in nParam6 and in the details they can carry.
  const std::string act = R"("nLogid":0,"sChrName":"甲","userid":"U1","sMapid":"3","nX":10,"nY":20,"nLevel":35,)"
                          R"("nActID":9,"nParam1":1,"nParam2":2,"nParam3":3,"nParam4":4,"nParam5":5,)";
  // Only this variant takes a sixth parameter; the records made by LogAct and LogAct2 below write
  // nParam6 as 0.
  log.LogAct3(a, 9, 1, 2, 3, 4, 5, 6, "s");
  cases.push_back({"var", tlog_var, LOGMSG_Act,
                   R"({"tablename":"tlog_var",)" + act + R"("nParam6":6,"sParam1":"s","dCreateTime":")" + kStamp +
                       R"(","sAccount":"acc1"})",
                   nullptr, nullptr});
  const std::string ev = log.HumDie(3100, a, b);
  // The delimiter j is needed because the map text "盟重(3)" puts a parenthesis right before a
  // quote, which would end a plain raw string early.
  cases.push_back({"hum die", tlog_hum_die, LOG_Hum_Die,
                   R"({"tablename":"tlog_hum_die","nLogid":3100,"sChrName":"甲","userid":"U1","nLevel":35,)"
                   R"j("sMapid":"盟重(3)","nX":10,"nY":20,"sKillName":"乙","nLevel2":40,"dCreateTime":")j" +
                       kStamp + R"("})",
                   nullptr, nullptr});
  // HumDie gives its caller a second, shorter JSON text about the killer, apart from the record it
  // posts.
  EXPECT_EQ(ev, R"({"map_id":"3","unto_death":"人","enemy_id":"U2","enemy_name":"乙","enemy_jobid":2,"enemy_level":40})");
  // This is the one kind whose details hang on bit value 2; with bit value 1 it stays as short as
  // with 0.
  log.LogAct(a, 9, 1, 2, 3, 4, 5, "s");
  cases.push_back({"act", tlog_act, LOGMSG_Act,
                   R"({"tablename":"tlog_act",)" + act + R"("nParam6":0,"sParam1":"s","dCreateTime":")" + kStamp +
                       R"(","sAccount":"acc1"})",
                   nullptr, &kShortSet});
  log.LogAct2(a, 9, 1, 2, 3, 4, 5, "s");
  cases.push_back({"treasure", tlog_treasure, LOGMSG_Act,
                   R"({"tablename":"tlog_treasure",)" + act + R"("nParam6":0,"sParam1":"s","dCreateTime":")" + kStamp +
                       R"(","sAccount":"acc1"})",
                   &kShortSet, nullptr});
  // The memo "not kept" has no key in the guild record, unlike the gold record above, which writes
  // its memo as sMemo.
  log.GoldUse2(2, a, 0, 5, 6, "", "not kept", TLogObj{}, "");
  cases.push_back({"guild gold", tlog_guild, LOGMSG_Money_USE,
                   R"({"tablename":"","nLogid":2,"sChrName":"甲","userid":"U1","sMapid":"3","nX":10,"nY":20,"nLevel":35,)"
                   R"("nItemidx":0,"nNum":5,"nTotal":6,"sRelated":"","nRX":0,"nRY":0,"sLabel":"","dCreateTime":")" +
                       kStamp + R"(","sReserve":"","sAccount":"acc1","snpcmsg":""})",
                   &kShortSet, nullptr});
  // The map is written as description, slash and name, "盟重/3", where the human death uses
  // parentheses. The returned event has the bare name "3".
  const std::string bossEv = log.BossDie(boss, a);
  cases.push_back({"boss die", tlog_boss_die, LOG_Boss_Die,
                   R"({"tablename":"tlog_boss_die","sBossName":"魔王","nBossId":88,"sMapid":"盟重/3","nX":30,"nY":40,)"
                   R"("sKillName":"甲","sAccount":"acc1","nLevel":35,"nReLevel":2,"sGuild":"G","dCreateTime":")" +
                       kStamp + R"("})",
                   nullptr, nullptr});
  EXPECT_EQ(bossEv, R"({"map_id":"3","enemy_name":"魔王"})");
  log.LogError(7, "bad");
  cases.push_back({"error", tlog_error, LOG_ERROR,
                   R"({"tablename":"tlog_error","nLogId":7,"sReserve":"bad","dCreateTime":")" + kStamp + R"("})",
                   nullptr, nullptr});
  // This record is built from the arguments alone. No player is passed, so there are no details to
  // add under any bit.
  log.LogDiyMsg("m", "acc", "dev", "s1", "a1", "app", "ch", "ip", "12", "区");
  cases.push_back({"diy", tlog_diymsg, LOG_DIYMSG,
                   R"({"tablename":"tlog_diymsg","dCreateTime":")" + kStamp +
                       R"(","saccount":"acc","device":"dev","sdk_ver":"s1","app_ver":"a1","appid":"app","channel":"ch",)"
                       R"("ip":"ip","smsg":"m","pservid":"12","pservname":"区"})",
                   nullptr, nullptr});

  // Each call above must post exactly one record, in order, or the pairing by index below would
  // compare the wrong ones. The ASSERT also stops the loop from reading past the end.
  ASSERT_EQ(log.records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const TLogRecord& rec = *log.records[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rec.nKind, c.kind);
    EXPECT_EQ(rec.nIdent, c.ident);
    EXPECT_EQ(Json(rec, 0), c.json);
    // The closing brace is cut off, the expected details are appended and the brace is put back,
    // so the details must follow the last ordinary key.
    EXPECT_EQ(Json(rec, 1), c.json.substr(0, c.json.size() - 1) + (c.bit1 ? *c.bit1 : std::string()) + "}");
    EXPECT_EQ(Json(rec, 2), c.json.substr(0, c.json.size() - 1) + (c.bit2 ? *c.bit2 : std::string()) + "}");
    EXPECT_EQ(Json(rec, 4), c.json);
  }
}

// The details only of a player still online: a gold record of one who has
// left ends at "snpcmsg".
TEST_F(ClientLoggerTest, DetailsOnlyWhileThePlayerIsOnline) {
  log.GoldUse(1, PlayerA(), 0, 1, 2, "", "", TLogObj{}, "");
  const std::string gone = Json(Last(), 1, false);
  EXPECT_TRUE(gone.ends_with(R"(,"snpcmsg":""})")) << gone;
  const std::string here = Json(Last(), 1, true);
  // The extra 1 in the offset is for the closing brace. Only the tail is compared: the long set
  // must be the last thing in the record.
  EXPECT_EQ(here.substr(here.size() - kLongSet.size() - 1), kLongSet + "}");
}

TEST_F(ClientLoggerTest, ChatRules) {
  const TLogObj a = PlayerA();
  TLogObj dummy = a;
  dummy.boDummy = true;
  log.Chat(1, a, TLogObj{}, "", "x", false);      // empty line
  log.Chat(1, dummy, PlayerB(), "hi", "", false);  // a dummy speaks
  log.Chat(1, TLogObj{}, PlayerB(), "hi", "", false);  // a speaker gone
  EXPECT_TRUE(log.records.empty());
  // A whisper to a player who is not online.
  log.Chat(3, a, TLogObj{}, "say \"hi\" \\ \t", "乙乙", false);
  // An absent listener does not suppress the record. The name typed by the speaker is kept with a
  // mark appended, while account, id and level stay empty or 0.
  ASSERT_EQ(log.records.size(), 1u);
  const std::string j = Json(Last());
  // In a raw string the backslashes are literal, so this looks for the JSON escapes themselves:
  // the quotes, the backslash and the tab each appear as two characters.
  EXPECT_NE(j.find(R"("sContent":"say \"hi\" \\ \t")"), std::string::npos) << j;
  EXPECT_NE(j.find(R"("toAccount":"","toChrName":"乙乙[缺省]")"), std::string::npos) << j;
  EXPECT_NE(j.find(R"("sReserve":"","toChruserid":"","toChrLevel":0,"toChrSDKID":"")"), std::string::npos) << j;
}

// "系统" stands for an empty owner name on item and gold records, never on
// the guild's gold record; dummies and owners gone make none.
TEST_F(ClientLoggerTest, OwnerRulesOfItemAndGoldRecords) {
  TLogObj nameless = PlayerA();
  nameless.sName.clear();
  log.ItemUse(3100, nameless, 1, 1, 1, 1, "", "", TLogObj{}, "");
  log.GoldUse(1, nameless, 0, 1, 1, "", "", TLogObj{}, "");
  log.GoldUse2(1, nameless, 0, 1, 1, "", "", TLogObj{}, "");
  ASSERT_EQ(log.records.size(), 3u);
  EXPECT_NE(Json(*log.records[0]).find(R"("sChrName":"系统")"), std::string::npos);
  EXPECT_NE(Json(*log.records[1]).find(R"("sChrName":"系统")"), std::string::npos);
  EXPECT_NE(Json(*log.records[2]).find(R"("sChrName":"",)"), std::string::npos);
  TLogObj dummy = PlayerA();
  dummy.boDummy = true;
  // The count has to stay at 3 through all five calls. The last one, LogVar, would post an entry
  // instead of a record, which is why the entries are checked as well.
  log.ItemUse(3100, dummy, 1, 1, 1, 1, "", "", TLogObj{}, "");
  log.GoldUse(1, TLogObj{}, 0, 1, 1, "", "", TLogObj{}, "");
  log.LogAct(dummy, 1, 0, 0, 0, 0, 0, "");
  log.HumDie(1, dummy, TLogObj{});
  log.LogVar(LOGMSG_VAR, dummy, 1, 1, "");
  EXPECT_EQ(log.records.size(), 3u);
  EXPECT_TRUE(log.entries.empty());
}

// The NPC's memo is cut to 20 GBK bytes on a whole character; its first
// label fills only an empty label; another creature gives name and cell.
TEST_F(ClientLoggerTest, RelatedObject) {
  // A Chinese character takes 2 bytes in GBK. "ab" and nine of them make 20 and fit; "a" and ten
  // make 21, so the tenth is dropped whole and 19 bytes remain.
  struct Case {
    std::string memo, label, wantMsg, wantLabel;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxy", "", "abcdefghijklmnopqrst", "@main"},
      {"ab一二三四五六七八九", "@mine", "ab一二三四五六七八九", "@mine"},  // exactly 20
      {"a一二三四五六七八九十", "", "a一二三四五六七八九", "@main"},      // 21: the last character stays out
  };
  for (const Case& c : cases) {
    log.ItemUse(3100, PlayerA(), 1, 1, 1, 1, "", "", Npc(c.memo), c.label);
    const std::string j = Json(Last());
    EXPECT_NE(j.find(R"("snpcmsg":")" + c.wantMsg + "\""), std::string::npos) << j;
    EXPECT_NE(j.find(R"("sLabel":")" + c.wantLabel + "\""), std::string::npos) << j;
  }
  TLogObj mon = PlayerB();
  // Without the player flag, and with no NPC flag either, B is just a creature: its name and cell
  // are used, but its memo is not read and the label stays empty.
  mon.boPlayer = false;
  mon.nX = 7;
  mon.nY = 8;
  mon.sMemo = "not read";
  log.GoldUse(1, PlayerA(), 0, 1, 1, "", "", mon, "");
  EXPECT_NE(Json(Last()).find(R"("sRelated":"乙","nRX":7,"nRY":8,"sLabel":"","dCreateTime")"), std::string::npos);
  EXPECT_NE(Json(Last()).find(R"("snpcmsg":"")"), std::string::npos);
}

TEST_F(ClientLoggerTest, DeathRecordKillers) {
  // A default object stands for a killer who is gone. The death is still recorded, with "--" as
  // the name and 0 as the level.
  const std::string gone = log.HumDie(3100, PlayerA(), TLogObj{});
  EXPECT_NE(Json(Last()).find(R"("sKillName":"--","nLevel2":0)"), std::string::npos);
  EXPECT_EQ(gone, R"({"map_id":"3","unto_death":"","enemy_id":"","enemy_name":"--","enemy_jobid":0,"enemy_level":0})");
  TLogObj mon;
  mon.boLive = true;
  mon.sName = "鹿";
  mon.nIdx = 4711;
  mon.nLevel = 3;
  mon.nJob = 1;
  // For a creature the event gives nIdx as the id, in text form, and writes the job as 0 although
  // nJob is 1 here.
  const std::string byMon = log.HumDie(42, PlayerA(), mon);
  // The 42 passed in does not become the record's ident, which stays the same for human deaths of
  // any log number.
  EXPECT_EQ(Last().nIdent, LOG_Hum_Die);
  EXPECT_EQ(byMon, R"({"map_id":"3","unto_death":"怪","enemy_id":"4711","enemy_name":"鹿","enemy_jobid":0,"enemy_level":3})");
  // A boss needs a map and both sides live.
  TLogObj boss = mon;
  // First the boss lacks only its map, then it has one and the killer is not live. Both calls
  // return an empty text and post nothing, so the two human deaths remain the only records.
  EXPECT_EQ(log.BossDie(boss, PlayerA()), "");
  boss.boOnMap = true;
  EXPECT_EQ(log.BossDie(boss, TLogObj{}), "");
  EXPECT_EQ(log.records.size(), 2u);
}

// The online count goes with each login and logout; "sSdkid" is the real
// count the console hands over, 0 until it does.
TEST_F(ClientLoggerTest, LoginCounts) {
  auto in = [&] { log.Login("U1", "甲", "3", 1, 0, 0, "", "a", "x", "", "", 0); };
  auto out = [&] { log.Logout("U1", "甲", "3", 1, 0, 30, "", "a", "x", "", "1/0/0", 0); };
  in();
  in();
  log.SetRealOLCount(57);
  out();
  ASSERT_EQ(log.records.size(), 3u);
  // The JSON is built after SetRealOLCount(57), yet the two logins still show "0": the counts are
  // fixed when the record is made, not when it is written.
  EXPECT_NE(Json(*log.records[0]).find(R"("nTelType":1,"sAccount":"a","sSdkid":"0")"), std::string::npos);
  EXPECT_NE(Json(*log.records[1]).find(R"("nTelType":2,"sAccount":"a","sSdkid":"0")"), std::string::npos);
  EXPECT_NE(Json(*log.records[2]).find(R"("nLogId":2001)"), std::string::npos);
  // nTelType is the count after the event: 1 and 2 for the two logins, then back to 1 with this
  // logout.
  EXPECT_NE(Json(*log.records[2]).find(R"("nTelType":1,"sAccount":"a","sSdkid":"57","sIpaddr":"","nOnlineTime":30)"),
            std::string::npos);
  EXPECT_EQ(log.records[2]->nIdent, LOGMSG_LOGIN_OUT);
  EXPECT_EQ(log.OnlinePlayerCount(), 1);
}

TEST_F(ClientLoggerTest, EntriesWithoutRecords) {
  log.SetChatPostSwitch(true);
  log.SetChatPostSwitch(false);
  // An empty message or error text makes neither a record nor an entry, so the two entries found
  // below come from the chat switch.
  log.LogDiyMsg("", "acc", "", "", "", "", "", "", "", "");
  log.LogError(3, "");
  EXPECT_TRUE(log.records.empty());
  ASSERT_EQ(log.entries.size(), 2u);
  // An entry is a five-digit number followed directly by its text; the switch entries have no text
  // at all.
  EXPECT_EQ(log.entries[0], "00735");
  EXPECT_EQ(log.entries[1], "00736");
  // The entry is GBK; what GBK cannot hold (and broken UTF-8 from a
  // client) is replaced, the rest kept.
  log.Add(LOGMSG_CHAT, "甲");
  EXPECT_EQ(log.entries.back(), std::string("01103\xBC\xD7"));
  // The literals are split because a hex escape takes every hex digit after it, and b and c are
  // such digits. The four-byte character becomes a single question mark, as does the stray byte
  // FF.
  log.Add(LOGMSG_CHAT, "a\xF0\x9F\x98\x80" "b\xFF" "c");
  EXPECT_EQ(log.entries.back(), "01103a?b?c");
  // An entry over 1 MiB is refused with a line.
  test::CaptureLog lines;
  // The text alone is exactly as long as the limit, so the five digits in front push the entry
  // over it. The size stays at 4: two switch entries and two chat entries.
  log.Add(LOGMSG_CHAT, std::string(TClientLogger::kMaxEntryBytes, 'x'));
  EXPECT_EQ(log.entries.size(), 4u);
  EXPECT_TRUE(lines.Contains("refused"));
}

// Every text of an SQL entry is quoted with its quotes doubled, the SDK id
// too; commas inside quotes stay.
TEST_F(ClientLoggerTest, SqlEntries) {
  // The name holds both a quote and a comma: the quote must be doubled and the comma must survive,
  // unlike in the JSON records, where commas in the reserve text are replaced.
  TLogObj a = PlayerA();
  a.sName = "O'Brien,甲";
  a.sSDKID = "s'k";
  log.LogVar(LOGMSG_VAR, a, 5, -3, "r'1,2");
  log.Treasure(PlayerA(), 4, "reward's, all", 100, 200, 9, "rel");
  TLogGuild g{"公会'x", "GID", 3};
  log.GuildOper(&g, PlayerA(), "oper", "v1", "v,2", "v'3", "why");
  // Without a guild no entry is made, so three entries remain from the four calls.
  log.GuildOper(nullptr, PlayerA(), "oper", "", "", "", "");
  ASSERT_EQ(log.entries.size(), 3u);
  const std::string ts = "'2023-11-14 22:13:20'";
  // Entries are stored in GBK while the literals here are UTF-8, so each is converted back before
  // comparing. The SDK id goes into the pid column.
  EXPECT_EQ(GbkToUtf8(log.entries[0]),
            "02003insert into tlog_var(nLogid,sChrName,userid,sMapid,nLevel,nVarID,nVarValue,dCreateTime,sRelated,pid) "
            "values(2003,'O''Brien,甲','U1','3',35,5,-3," +
                ts + ",'r''1,2','s''k')");
  EXPECT_EQ(GbkToUtf8(log.entries[1]),
            "00000insert into tlog_treasure(sUserName,sUserId,sAccount,nLevel,nReLevel,sMapId,nX,nY,sGuild, "
            "nBoxId,sReward,nTotal,nGlobalTotal,nActId,dCreateTime,sRelated,pid) values('甲','U1','acc1',35,2,"
            "'盟重/3',10,20,'G',4,'reward''s, all',100,200,9," +
                ts + ",'rel','sdk1')");
  EXPECT_EQ(GbkToUtf8(log.entries[2]),
            "00000insert into tlog_guild(sGuildName,sGuildId, nGuildLevel,sOperate,sOperName,sOperId,sVal1,sVal2,"
            "sVal3,dCreateTime,sReason,pid) values('公会''x','GID',3,'oper','甲','U1','v1','v,2','v''3'," +
                ts + ",'why','sdk1')");
}

// A logger whose worker never started (the cross server) takes nothing:
// no record, no entry, no count.
TEST(ClientLoggerIdleTest, NotStartedPostsNothing) {
  // Start is not called here. Both overrides share one counter, so a post of either kind would be
  // noticed.
  class Idle final : public TClientLogger {
   public:
    int posts = 0;

   protected:
    void PostRecord(std::unique_ptr<TLogRecord>) override { ++posts; }
    void PostEntry(std::string) override { ++posts; }
  } idle;
  // The player is live and named, so the ordinary rules for a missing owner do not apply and only
  // the logger's idle state can hold these calls back.
  TLogObj p;
  p.boLive = p.boPlayer = true;
  p.sName = "x";
  idle.Login("U", "x", "3", 1, 0, 0, "", "", "", "", "", 0);
  idle.Chat(1, p, TLogObj{}, "hi", "", false);
  idle.ItemUse(1, p, 1, 1, 1, 1, "", "", TLogObj{}, "");
  idle.LogDiyMsg("m", "", "", "", "", "", "", "", "", "");
  idle.SetChatPostSwitch(true);
  idle.LogVar(1, p, 1, 1, "");
  EXPECT_EQ(idle.posts, 0);
  // The login above must not have been counted either, or the figure would already be 1 if the
  // logger were started later.
  EXPECT_EQ(idle.OnlinePlayerCount(), 0);
}

}  // namespace
}  // namespace quarn
