// The game log of the running sample server, seen by a log server double
// named in its settings: a client's entry (login, counted), its "mt" 1 chat
// line, a script's activity record and, at SIGTERM, its logout reach the
// log server in that order, and no stand-in of the game log speaks; a new
// character's start point is recorded.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/LogServerDouble.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class SampleWorldGameLog : public SampleWorldE2E {
 protected:
  void SetUp() override {
    // The settings name the double; the guide's "@remember" also writes an
    // activity record.
    std::string text = world.dir.Read("Setup.json");
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Logger-Service"]["LoggerIp"] = "127.0.0.1";
    setup["Logger-Service"]["LoggerPort"] = logd.Port();
    world.dir.Write("Setup.json", (bom ? "\xEF\xBB\xBF" : "") + setup.dump(2));
    const std::string guidePath = "Envir/Market_Def/Guide-0.txt";
    std::string guide = world.dir.Read(guidePath);
    const std::string remember = "INC T7 7";
    const std::size_t at = guide.find(remember);
    ASSERT_NE(at, std::string::npos);
    guide.insert(at + remember.size(), "\r\nLOGACT 7 记下一笔 1 2 3 4 5");
    world.dir.Write(guidePath, guide);
  }
  // The entries the double got that start with the ident, their payload
  // read from GBK.
  std::vector<std::string> Entries(const char* ident) const {
    std::vector<std::string> out;
    for (const std::string& e : logd.Entries())
      if (e.rfind(ident, 0) == 0) out.push_back(GbkToUtf8(e.substr(5)));
    return out;
  }
  bool AwaitEntry(const char* ident) {
    return WaitUntil([&] { return !Entries(ident).empty(); });
  }

  LogServerDouble logd;
};

TEST_F(SampleWorldGameLog, LoginChatActivityAndLogoutReachTheLogServer) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 20, 20)) << Dump() << world.Logs();

  // The login, counted.
  ASSERT_TRUE(AwaitEntry("02000")) << world.Logs();
  const nlohmann::json in = nlohmann::json::parse(Entries("02000").front());
  EXPECT_EQ(in["tablename"], "tlog_login");
  EXPECT_EQ(in["userid"], "u1");
  EXPECT_EQ(in["sAccount"], "acc");
  EXPECT_EQ(in["nTelType"], 1);
  EXPECT_EQ(in["sSdkid"], "0");

  // A chat line with "mt" 1: its text without line breaks.
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":"hello","mt":"1","MsgEx":"he\r\nllo"})");
  ASSERT_TRUE(AwaitEntry("01103")) << world.Logs();
  const nlohmann::json chat = nlohmann::json::parse(Entries("01103").front());
  EXPECT_EQ(chat["tablename"], "tlog_chat");
  EXPECT_EQ(chat["sChrName"], "Hero");
  EXPECT_EQ(chat["sContent"], "hello");
  EXPECT_EQ(chat["nChannel"], 1);

  // The guide's "@remember" runs LOGACT.
  std::int32_t guide = 0;
  ASSERT_TRUE(AwaitNpcAt(22, 22, "向导", guide)) << Dump();
  const std::string index = std::to_string(guide);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(Await([guide](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.head.Recog == guide && m.text.find("@remember") != std::string::npos;
    });
  })) << Dump();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@remember\"}");
  ASSERT_TRUE(AwaitEntry("02004")) << world.Logs();
  const nlohmann::json act = nlohmann::json::parse(Entries("02004").front());
  EXPECT_EQ(act["tablename"], "tlog_act");
  EXPECT_EQ(act["nActID"], 7);
  EXPECT_EQ(act["sParam1"], "记下一笔");
  EXPECT_EQ(act["nParam1"], 1);
  EXPECT_EQ(act["nParam5"], 5);
  EXPECT_EQ(act["userid"], "u1");

  // SIGTERM: the players leave and the logout goes out before the end.
  server->Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server->WaitExit(status, 120s));
  EXPECT_EQ(status, 0);
  const std::vector<std::string> out = Entries("02001");
  ASSERT_EQ(out.size(), 1u) << world.Logs();
  const nlohmann::json bye = nlohmann::json::parse(out.front());
  EXPECT_EQ(bye["userid"], "u1");
  EXPECT_EQ(bye["nTelType"], 0);
  // In the order they were made, over one connection, nothing malformed.
  const std::vector<std::string> all = logd.Entries();
  std::vector<std::string> idents;
  for (const std::string& e : all)
    if (e.size() >= 5) idents.push_back(e.substr(0, 5));
  const std::vector<std::string> want = {"02000", "01103", "02004", "02001"};
  std::vector<std::string> seen;
  for (const std::string& id : idents)
    if (std::find(want.begin(), want.end(), id) != want.end()) seen.push_back(id);
  EXPECT_EQ(seen, want);
  EXPECT_TRUE(logd.Faults().empty());

  const std::string logs = world.Logs();
  for (const char* word : {"game-log", "game log", "Item log", "Gold log"})
    EXPECT_FALSE(StandInSpoke(logs, word)) << word << "\n" << logs;
}

// A new character (level 0, no home yet) is sent to its job's start point:
// the activity record 6 names the point it was given and its new level 1.
TEST_F(SampleWorldGameLog, NewCharacterStartPointIsRecorded) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u2", "acc2", "Newbie", 7, 1, 20, 20, [](THumData& r) {
    r.sHomeMap.Set("");
    r.Abil.Level = 0;
  })) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitEntry("02004")) << world.Logs();
  const std::vector<std::string> acts = Entries("02004");
  ASSERT_EQ(acts.size(), 1u);
  const nlohmann::json act = nlohmann::json::parse(acts.front());
  EXPECT_EQ(act["tablename"], "tlog_treasure");
  EXPECT_EQ(act["nActID"], 6);
  EXPECT_EQ(act["userid"], "u2");
  EXPECT_EQ(act["nParam1"], act["nX"]);
  EXPECT_EQ(act["nParam2"], act["nY"]);
  EXPECT_EQ(act["nParam3"], 1);
  EXPECT_EQ(act["nLevel"], 1);
  EXPECT_EQ(act["nParam4"], 0);
  EXPECT_EQ(act["sParam1"], "");

  // A character that has its home records nothing of the kind.
  ASSERT_TRUE(EnterAs("u3", "acc3", "Oldie", 8, 100, 20, 20)) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return Entries("02000").size() == 2; })) << world.Logs();
  EXPECT_EQ(Entries("02004").size(), 1u);
}

// The function script defines "@Walk" (and not "@Run"): each step a player
// takes runs it, here an activity record.
TEST_F(SampleWorldGameLog, StepRunsTheFunctionScriptsWalkLabel) {
  const std::string path = "Envir/Market_Def/QFunction-0.txt";
  std::string fn = world.dir.Read(path);
  const std::string walk = "[@Walk]\r\n#ACT\r\n";
  const std::size_t at = fn.find(walk);
  ASSERT_NE(at, std::string::npos);
  fn.insert(at + walk.size(), "LOGACT 8 walked 1 2 3 4 5\r\n");
  world.dir.Write(path, fn);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u4", "acc4", "Walker", 9, 1, 20, 20)) << Dump() << world.Logs();
  ASSERT_TRUE(Step(21, 20, 2)) << Dump();
  ASSERT_TRUE(AwaitEntry("02004")) << world.Logs();
  const nlohmann::json act = nlohmann::json::parse(Entries("02004").front());
  EXPECT_EQ(act["tablename"], "tlog_act");
  EXPECT_EQ(act["nActID"], 8);
  EXPECT_EQ(act["userid"], "u4");
  EXPECT_EQ(act["nX"], 21);
}

}  // namespace
}  // namespace quarn::test
