// The back-office commands end to end: the built server on a copy of the
// sample with a console port; a test client on 127.0.0.1 sends commands
// for the online client (money_add: its gold grows; gm_kick: the note, the
// kick and the quitting save; mute: its next line is refused) and asks an offline character's currency
// from the game database (SQLite).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ConsoleClient.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

class SampleWorldConsoleCmd : public SampleWorldE2E {
 protected:
  void SetUp() override {
    std::string text = world.dir.Read("Setup.json");
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Console-Service"]["ConsolePort"] = consolePort;
    setup["Console-Service"]["ConsoleSecret"] = kConsoleTestSecret;
    world.dir.Write("Setup.json", (bom ? "\xEF\xBB\xBF" : "") + setup.dump(2));
  }
  std::string Ask(const std::string& request) {
    return GbkToUtf8(ConsoleAsk(static_cast<std::uint16_t>(consolePort), {ConsoleWithSecret(Utf8ToGbk(request), kConsoleTestSecret)}).bytes);
  }
  bool GoldShown(long long value) {
    const std::string shown = "\"Value\":" + std::to_string(value);
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.head.Ident == SM_GOLDCHANGED && m.text.find(shown) != std::string::npos;
      });
    });
  }

  int consolePort = FreeTcpPort();
};

// A money command the platform sends again with the same request id is
// answered with the first outcome and applied once; the id reused for
// another amount is refused.
TEST_F(SampleWorldConsoleCmd, MoneyAddWithARequestIdIsAppliedOnce) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_GOLDCHANGED)) << Dump() << world.Logs();
  const long long before = static_cast<std::uint32_t>(Last(SM_GOLDCHANGED)->head.Recog);
  const std::string add = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_add","id":1,"data":60,)"
                          R"("questId":"e2e-7"})";
  EXPECT_EQ(Ask(add), R"({"state":1})") << world.Logs();
  EXPECT_EQ(Ask(add), R"({"state":1})") << world.Logs();
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_add","id":1,"data":61,"questId":"e2e-7"})"),
            R"({"state":0})");
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_query","id":1})"),
            R"({"state":1,"data":)" + std::to_string(before + 60) + "}");
}

// delitem names a bag item by its make index number; the item carries it
// as text with the server's number in front: the item goes, the others
// stay, and the quitting save no longer holds it.
TEST_F(SampleWorldConsoleCmd, DelitemDeletesTheBagItemOfThatMakeIndex) {
  constexpr int kBookIndex = 3;
  constexpr std::int64_t kGone = 900001, kKept = 900002;
  editRecord = [&](THumData& r) {
    THumanDBExtObj ext;
    ext.Initiailize();
    for (const std::int64_t make : {kGone, kKept}) {
      auto book = std::make_unique<TUserItem>();
      book->_wIndex = kBookIndex;
      book->_MakeIndex = make;
      book->btWhere = -1;
      book->_nOverLap = 1;
      book->SetsMakeIndex(MakeIndexText(0, make));
      ext.BagItems.Add(std::move(book));
    }
    r.AppendString = ext.asstring(true);
  };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":1,"rolename":"u1","command":"delitem","id":)" + std::to_string(kGone) + "}"),
            R"({"state":1,"data":"操作成功"})")
      << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_DELITEM_NEW)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_DELITEM_NEW)->text.find(MakeIndexText(0, kGone)), std::string::npos) << Dump();
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  std::vector<std::int64_t> left;
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i)) left.push_back(it->_MakeIndex);
  EXPECT_EQ(left, std::vector<std::int64_t>{kKept});
}

TEST_F(SampleWorldConsoleCmd, MoneyMuteKickAndOfflineQuery) {
  // An offline character with 123 of currency 1 in the game database.
  std::string money = "7B00000000000000";
  money.append(1600 - money.size(), '0');
  ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_MONEY) VALUES ('off1', 'Away', X'" +
                          money + "')"}));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_GOLDCHANGED)) << Dump() << world.Logs();
  const long long before = static_cast<std::uint32_t>(Last(SM_GOLDCHANGED)->head.Recog);

  // money_add reaches the player on its own thread.
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_add","id":1,"data":60})"),
            R"({"state":1})")
      << world.Logs();
  EXPECT_TRUE(GoldShown(before + 60)) << Dump();
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_query","id":1})"),
            R"({"state":1,"data":)" + std::to_string(before + 60) + "}");
  // An offline character's currency comes from the game database.
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":1,"rolename":"off1","command":"money_query","id":1})"),
            R"({"state":1,"data":123})")
      << world.Logs();
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":0,"command":"checkplayer","userid":"u1"})"), R"({"state":1,"data":"在线"})");

  // mute: the ban list refuses the player's next line.
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":0,"command":"mute","rolename":"u1","channel":0,"duration":5,"note":"e2e"})"),
            R"({"state":1})");
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":"hello"})");
  EXPECT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SYSMESSAGE && m.text.find("你被禁言中") != std::string::npos;
    });
  })) << Dump();
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":0,"command":"mute_disable","rolename":"u1","channel":0})"), R"({"state":1})");

  // gm_kick: the note, then the kick; the player closes with its quitting save.
  EXPECT_EQ(Ask(R"({"msgid":2003,"on":0,"command":"gm_kick","userid":"u1","note":"维护"})"),
            R"({"state":1,"data":"操作成功"})");
  ASSERT_TRUE(AwaitIdent(SM_KICKOFF)) << Dump();
  const WorldMsg* note = Last(SM_BINDHUM);
  ASSERT_NE(note, nullptr) << Dump();
  EXPECT_EQ(note->text, "维护");
  EXPECT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  EXPECT_TRUE(WaitUntil([&] {
    return Ask(R"({"msgid":2003,"on":0,"command":"checkplayer","userid":"u1"})") == R"({"state":0,"data":"离线"})";
  }));
  const std::string logs = world.Logs();
  EXPECT_FALSE(StandInSpoke(logs, "backend command set")) << logs;
}

// The back office moves money of an online player while the database
// server is away: the answers wait for the record that holds the moves to
// be stored and come as timed out (state 2), never as done. The kill takes
// the moves with the unstored record; the platform's tries after the
// restart move each once and are done; the server killed again after
// they were stored, their next tries move nothing.
TEST_F(SampleWorldConsoleCmd, MoneyMovedWhileTheRecordCannotBeStoredIsNeverAnsweredDone) {
  editRecord = [](THumData& r) { r.MoneyArr[0] = 100; };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_GOLDCHANGED)) << Dump() << world.Logs();
  const std::string add = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_add","id":1,"data":60,)"
                          R"("questId":"k-1"})";
  const std::string dec = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_dec","id":1,"data":30,)"
                          R"("questId":"k-2"})";
  const std::string query = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_query","id":1})";
  const std::string timedOut = R"({"state":2,"msg":"请求超时!"})";
  world.db.SetAvailable(false);
  ASSERT_TRUE(WaitUntil([&] { return !world.db.HasClient(); }));
  // Both asked at once: each waits for its own record's store.
  std::string addAnswer;
  std::thread asker([&] { addAnswer = Ask(add); });
  const std::string decAnswer = Ask(dec);
  asker.join();
  EXPECT_EQ(addAnswer, timedOut) << world.Logs();
  EXPECT_EQ(decAnswer, timedOut) << world.Logs();
  EXPECT_EQ(Ask(query), R"({"state":1,"data":130})");  // moved in memory only
  ASSERT_TRUE(KillWorld(server));

  // The record as last stored: neither move.
  world.db.SetAvailable(true);
  ASSERT_TRUE(RestartWorld(server));
  ASSERT_TRUE(EnterStored("u1", "acc", 8, 20)) << world.Logs();
  EXPECT_EQ(Ask(query), R"({"state":1,"data":100})");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Ask(add), R"({"state":1})") << round << world.Logs();
    EXPECT_EQ(Ask(dec), R"({"state":1})") << round << world.Logs();
    EXPECT_EQ(Ask(query), R"({"state":1,"data":130})") << round;
  }
  THumData stored;
  ASSERT_TRUE(world.db.SavedRecord("u1", stored));
  EXPECT_EQ(stored.MoneyArr[0], 130u);
  ASSERT_TRUE(KillWorld(server));

  // Stored before the kill: the tries after the restart find the moves noted.
  ASSERT_TRUE(RestartWorld(server));
  ASSERT_TRUE(EnterStored("u1", "acc", 9, 40)) << world.Logs();
  EXPECT_EQ(Ask(add), R"({"state":1})") << world.Logs();
  EXPECT_EQ(Ask(dec), R"({"state":1})") << world.Logs();
  EXPECT_EQ(Ask(query), R"({"state":1,"data":130})");
}

// The database server acknowledges no save, as the protocol has none: a
// money_add on the online player is answered as timed out, never as done.
// It stored the record unseen, though: after a log-out the log-on loads
// the record that holds the move, and the platform's try is done at once,
// moving nothing again.
TEST_F(SampleWorldConsoleCmd, AMoveTheLoadedRecordHoldsIsDoneWithoutAnAcknowledgement) {
  editRecord = [](THumData& r) { r.MoneyArr[0] = 100; };
  world.db.SetAckSaves(false);
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_GOLDCHANGED)) << Dump() << world.Logs();
  const std::string add = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_add","id":1,"data":60,)"
                          R"("questId":"na-1"})";
  const std::string query = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_query","id":1})";
  EXPECT_EQ(Ask(add), R"({"state":2,"msg":"请求超时!"})") << world.Logs();
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  ASSERT_TRUE(EnterStored("u1", "acc", 8, 20)) << world.Logs();
  EXPECT_EQ(Ask(query), R"({"state":1,"data":160})");
  EXPECT_EQ(Ask(add), R"({"state":1})") << world.Logs();
  EXPECT_EQ(Ask(query), R"({"state":1,"data":160})");
}

}  // namespace
}  // namespace quarn::test
