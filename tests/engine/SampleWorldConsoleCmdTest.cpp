// The back-office commands end to end: the built server on a copy of the
// sample with a console port; a test client on 127.0.0.1 sends commands
// for the online client (money_add: its gold grows; gm_kick: the note, the
// kick and the quitting save; mute: its next line is refused) and asks an
// offline character's currency from the game database (SQLite). The money
// requests are moves of the game database's ledger, answered on commit
// with no answer to a save; killed right after their answers they move
// once.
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

// The answer to a request id that stood for another request.
constexpr const char* kOtherRequest = R"({"state":0,"msg":"请求编号已被使用"})";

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
            kOtherRequest);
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

// delitem is a move of the ledger, answered once it commits: killed right
// after the answer with the player's record lost on its way, the item is
// gone at the next log-on (the ledger's row takes it out of the record the
// log-on loads), and a retry of the request deletes nothing more.
TEST_F(SampleWorldConsoleCmd, ADeletionKilledRightAfterItsAnswerStaysDone) {
  constexpr int kBookIndex = 3;
  constexpr std::int64_t kGone = 900011, kKept = 900012;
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
  const std::string del = R"({"msgid":2003,"on":1,"rolename":"u1","command":"delitem","id":)" +
                          std::to_string(kGone) + R"(,"questId":"del-1"})";
  world.db.SetSwallow(true);
  EXPECT_EQ(Ask(del), R"({"state":1,"data":"操作成功"})") << world.Logs();
  ASSERT_TRUE(KillWorld(server));
  world.db.SetSwallow(false);
  ASSERT_TRUE(RestartWorld(server));
  auto bagAfterLeaving = [&] {
    std::vector<std::int64_t> left;
    THumanDBExtObj ext;
    if (!LeaveAndReadSave(ext)) return left;
    for (int i = 0; i < ext.BagItems.Count(); ++i)
      if (auto* it = ext.BagItems.At<TUserItem>(i)) left.push_back(it->_MakeIndex);
    return left;
  };
  ASSERT_TRUE(EnterStored("u1", "acc", 8, 20)) << world.Logs();
  EXPECT_EQ(bagAfterLeaving(), std::vector<std::int64_t>{kKept}) << world.Logs();
  ASSERT_TRUE(EnterStored("u1", "acc", 9, 40)) << world.Logs();
  EXPECT_EQ(Ask(del), R"({"state":1,"data":"操作成功"})") << world.Logs();
  EXPECT_EQ(bagAfterLeaving(), std::vector<std::int64_t>{kKept}) << world.Logs();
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

// The database server sends nothing for a save (the default of its
// double, as the protocol has no answer to one): an online money_add with a
// request id is answered done as soon as the game database holds its move,
// the money shows at once, and the platform's retry moves nothing.
TEST_F(SampleWorldConsoleCmd, AnOnlineMoneyAddIsDoneWithoutAnAnswerToASave) {
  editRecord = [](THumData& r) { r.MoneyArr[0] = 100; };
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_GOLDCHANGED)) << Dump() << world.Logs();
  const std::string add = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_add","id":1,"data":60,)"
                          R"("questId":"na-1"})";
  const std::string query = R"({"msgid":2003,"on":1,"rolename":"u1","command":"money_query","id":1})";
  EXPECT_EQ(Ask(add), R"({"state":1})") << world.Logs();
  EXPECT_TRUE(GoldShown(160)) << Dump();
  EXPECT_EQ(Ask(query), R"({"state":1,"data":160})");
  EXPECT_EQ(Ask(add), R"({"state":1})") << world.Logs();
  EXPECT_EQ(Ask(query), R"({"state":1,"data":160})");
}

// The back office's money requests on online players, the server killed
// (SIGKILL) right after their answers: with the players' records lost on
// their way (nothing reaches the database server) or stored, and with the
// database server acknowledging saves or not. After the restart each
// player logs in again and holds each amount exactly once, in memory and
// in the record stored; the platform's retries move nothing and are done;
// the same request id for another amount is refused.
TEST_F(SampleWorldConsoleCmd, AMoneyRequestKilledRightAfterItsAnswerMovesOnce) {
  auto request = [](const std::string& command, const std::string& uid, const std::string& id, int amount) {
    if (command == "assist")
      return R"({"msgid":2003,"on":1,"command":"assist","rolename":")" + uid + R"(","itemid":1,"count":)" +
             std::to_string(amount) + R"(,"questId":")" + id + "\"}";
    return R"({"msgid":2003,"on":1,"command":")" + command + R"(","rolename":")" + uid + R"(","id":1,"data":)" +
           std::to_string(amount) + R"(,"questId":")" + id + "\"}";
  };
  auto query = [](const std::string& uid) {
    return R"({"msgid":2003,"on":1,"rolename":")" + uid + R"(","command":"money_query","id":1})";
  };
  struct TMove {
    const char* command;
    int amount;
    std::int64_t moved;
  };
  const TMove moves[] = {{"money_add", 60, 60}, {"money_dec", 30, -30}, {"assist", 45, 45}};
  struct TPass {
    bool ack;
    bool lost;
  };
  std::optional<ServerProcess> server;
  int pass = 0;
  for (const TPass& p : {TPass{false, true}, TPass{false, false}, TPass{true, true}, TPass{true, false}}) {
    SCOPED_TRACE(std::string(p.ack ? "acknowledged" : "not acknowledged") + (p.lost ? ", record lost" : ", stored"));
    ++pass;
    world.db.SetAckSaves(p.ack);
    if (!server) ASSERT_TRUE(StartWorld(server)) << world.Logs();
    std::vector<std::string> uids;
    for (std::size_t i = 0; i < std::size(moves); ++i) {
      const std::string uid = "k" + std::to_string(pass) + std::to_string(i);
      uids.push_back(uid);
      ASSERT_TRUE(EnterAs(uid, "acc-" + uid, uid, 100 + 10 * pass + static_cast<int>(i),
                          100 * (pass * 4 + static_cast<int>(i)), 20, 20,
                          [](THumData& r) { r.MoneyArr[0] = 100; }))
          << uid << world.Logs();
      ASSERT_EQ(Ask(query(uid)), R"({"state":1,"data":100})") << uid;
    }
    const int swallowed = world.db.SwallowedCount();
    if (p.lost) world.db.SetSwallow(true);
    for (std::size_t i = 0; i < std::size(moves); ++i)
      EXPECT_EQ(Ask(request(moves[i].command, uids[i], "kq-" + uids[i], moves[i].amount)), R"({"state":1})")
          << uids[i] << world.Logs();
    if (p.lost) {
      ASSERT_TRUE(WaitUntil([&] { return world.db.SwallowedCount() > swallowed; }));
    } else {
      for (std::size_t i = 0; i < std::size(moves); ++i)
        ASSERT_TRUE(WaitUntil([&] {
          THumData r;
          return world.db.SavedRecord(uids[i], r) && static_cast<std::int64_t>(r.MoneyArr[0]) == 100 + moves[i].moved;
        })) << uids[i] << world.Logs();
    }
    ASSERT_TRUE(KillWorld(server));
    world.db.SetSwallow(false);
    for (std::size_t i = 0; i < std::size(moves); ++i) {
      THumData r;
      const bool saved = world.db.SavedRecord(uids[i], r);
      EXPECT_EQ(saved ? static_cast<std::int64_t>(r.MoneyArr[0]) : 100, p.lost ? 100 : 100 + moves[i].moved)
          << uids[i];
    }
    ASSERT_TRUE(RestartWorld(server)) << world.Logs();
    for (std::size_t i = 0; i < std::size(moves); ++i) {
      const std::string& uid = uids[i];
      const std::int64_t want = 100 + moves[i].moved;
      ASSERT_TRUE(EnterStored(uid, "acc-" + uid, 200 + 10 * pass + static_cast<int>(i),
                              100 * (pass * 4 + static_cast<int>(i)) + 50))
          << uid << world.Logs();
      EXPECT_EQ(Ask(query(uid)), R"({"state":1,"data":)" + std::to_string(want) + "}") << uid;
      // The id for another amount: refused, after the restart too (first
      // thing this run is asked of it: only the ledger knows the id).
      EXPECT_EQ(Ask(request(moves[i].command, uid, "kq-" + uid, moves[i].amount + 1)), kOtherRequest) << uid;
      EXPECT_EQ(Ask(query(uid)), R"({"state":1,"data":)" + std::to_string(want) + "}") << uid;
      // The platform's retry after the restart: done, nothing moves again.
      EXPECT_EQ(Ask(request(moves[i].command, uid, "kq-" + uid, moves[i].amount)), R"({"state":1})")
          << uid << world.Logs();
      EXPECT_EQ(Ask(query(uid)), R"({"state":1,"data":)" + std::to_string(want) + "}") << uid;
      // The record stored holds it once as well.
      EXPECT_TRUE(WaitUntil([&] {
        THumData r;
        return world.db.SavedRecord(uid, r) && static_cast<std::int64_t>(r.MoneyArr[0]) == want;
      })) << uid;
    }
  }
}

}  // namespace
}  // namespace quarn::test
