// The platform's gold trading end to end: the built server on a copy of
// the sample with a console port; a test client on 127.0.0.1 locks gold of
// the online client for sale (its gold drops on its map's thread, the lock
// is reported to the platform's callback, a loopback HTTP server of the
// test), then delivers it to a buyer who is offline: credited once at the
// buyer's log-on, and the sale is finished in the tables. Repeated and
// duplicate gold locks take the gold once; a sold offer is settled once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ConsoleClient.h"
#include "support/HttpTestServer.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

class SampleWorldTrading : public SampleWorldE2E {
 protected:
  void SetUp() override {
    std::string text = world.dir.Read("Setup.json");
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Console-Service"]["ConsolePort"] = consolePort;
    setup["Console-Service"]["ConsoleSecret"] = kConsoleTestSecret;
    setup["Web-Service"]["CallbackKey"] = "TradeCallbackKey0123456789abcdef";
    world.dir.Write("Setup.json", (bom ? "\xEF\xBB\xBF" : "") + setup.dump(2));
    platform.On("/cb", THttpTestReply{200, "ok"});
  }
  // The answer as text (the console answers in GBK).
  std::string Ask(const std::string& request) {
    return GbkToUtf8(ConsoleAsk(static_cast<std::uint16_t>(consolePort), {ConsoleWithSecret(request, kConsoleTestSecret)}).bytes);
  }
  // The order's rows of a table: "state/dec/get/buyer/payorder".
  std::string Rows(const char* table, const std::string& order) {
    auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
    std::string v;
    if (!c->Open()) return "<no file>";
    c->Exec(std::string("SELECT FLD_STATE, FLD_DECSTATE, FLD_GETSTATE, FLD_BUYUSERID, FLD_PAYORDER FROM ") + table +
                " WHERE FLD_ORDER = ?",
            {SqlText(order)}, [&](const TSqlRow& r) {
              v += r.Text(0) + "/" + r.Text(1) + "/" + r.Text(2) + "/" + r.Text(3) + "/" + r.Text(4) + ";";
              return true;
            });
    return v;
  }
  // Gold changes shown on a connection with that balance.
  int GoldShown(std::int32_t socket, std::uint64_t value) {
    const std::string v = "\"Value\":" + std::to_string(value);
    return static_cast<int>(std::count_if(got.begin(), got.end(), [&](const WorldMsg& m) {
      return m.socket == socket && m.head.Ident == SM_GOLDCHANGED && m.text.find(v) != std::string::npos;
    }));
  }

  // A request id's "status message" in TBL_QUESTINFO; empty when none.
  std::string Quest(std::int64_t id) {
    auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
    std::string v;
    if (!c->Open()) return "<no file>";
    c->Exec("SELECT questStatus, questMsg FROM TBL_QUESTINFO WHERE questid = ?", {SqlInt(id)}, [&](const TSqlRow& r) {
      v = r.Text(0) + " " + r.Text(1);
      return false;
    });
    return v;
  }
  // Gold changes shown on a connection, any balance.
  int GoldChanges(std::int32_t socket) {
    return static_cast<int>(std::count_if(got.begin(), got.end(), [&](const WorldMsg& m) {
      return m.socket == socket && m.head.Ident == SM_GOLDCHANGED;
    }));
  }

  int consolePort = FreeTcpPort();
  THttpTestServer platform;
};

TEST_F(SampleWorldTrading, GoldLockedOnlineAndDeliveredToAnOfflineBuyerOnce) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) { r.MoneyArr[0] = 1000; })) << world.Logs();
  const std::int32_t seller = sock;
  const std::string url = platform.BaseUrl() + "/cb";
  EXPECT_EQ(Ask(R"({"msgid":2012,"sUserID":"u1","sOrder":"E2E-G1","nCount":300,"nID":1,"sHttpUrl":")" + url + "\"}"),
            R"({"state":1,"msg":"执行成功！"})");
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(seller, 700) > 0; })) << Dump();
  ASSERT_TRUE(platform.WaitRequests(1)) << world.Logs();
  std::map<std::string, std::string> form;
  for (const auto& [k, v] : platform.Requests()[0].Form()) form[k] = v;
  EXPECT_EQ(form["commodity_id"], "E2E-G1");
  EXPECT_EQ(form["type"], "1");
  EXPECT_EQ(form["state"], "1");
  EXPECT_TRUE(WaitUntil([&] { return Rows("TBL_WENDRIX_SELL", "E2E-G1") == "1/1/0//;"; })) << world.Logs();

  // The buyer is offline: the sale waits for its log-on.
  EXPECT_EQ(Ask(R"({"msgid":2014,"sSellUserID":"u1","sBuyUserID":"u2","sOrder":"E2E-G1","payOrder":"PAY-1",)"
                R"("nCount":300,"nID":1,"sHttpUrl":")" + url + "\"}"),
            R"({"state":2,"msg":"执行成功！"})");
  EXPECT_TRUE(WaitUntil([&] { return Rows("TBL_WENDRIX_SELL", "E2E-G1") == "2/1/0/u2/PAY-1;"; })) << world.Logs();
  ASSERT_TRUE(EnterAs("u2", "acc2", "Buyer", 8, 100, 22, 20)) << world.Logs();
  const std::int32_t buyer = sock;
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(buyer, 300) > 0; })) << Dump();
  // Settled: the row is finished, with its payment order.
  EXPECT_TRUE(WaitUntil([&] { return Rows("tlog_wendrix_sell", "E2E-G1") == "4/1/1/u2/PAY-1;"; })) << world.Logs();
  EXPECT_EQ(Rows("TBL_WENDRIX_SELL", "E2E-G1"), "");
  EXPECT_EQ(GoldShown(buyer, 600), 0);
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("dropped: no trading worker"), std::string::npos) << logs;
  EXPECT_FALSE(StandInSpoke(logs, "TWendrixSellDbThread")) << logs;
}

// A gold lock the platform sends twice with its request id, and once more
// for the same order without one: the seller's gold is taken once, one
// sale row, the id's row done; the repeats move nothing.
TEST_F(SampleWorldTrading, ARepeatedGoldLockTakesTheGoldOnce) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) { r.MoneyArr[0] = 1000; })) << world.Logs();
  const std::int32_t seller = sock;
  const std::string url = platform.BaseUrl() + "/cb";
  const std::string lock =
      R"({"msgid":2012,"sUserID":"u1","sOrder":"E2E-R1","nCount":300,"nID":1,"sHttpUrl":")" + url + "\"";
  EXPECT_EQ(Ask(lock + R"(,"questId":501})"), R"({"state":1,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(lock + R"(,"questId":501})"), R"({"state":1,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(lock + "}"), R"({"state":1,"msg":"执行成功！"})");
  // The lock without an id is answered with the open sale: on sale.
  ASSERT_TRUE(platform.WaitRequests(1)) << world.Logs();
  std::map<std::string, std::string> form;
  for (const auto& [k, v] : platform.Requests()[0].Form()) form[k] = v;
  EXPECT_EQ(form["commodity_id"] + " " + form["type"] + "/" + form["state"], "E2E-R1 1/1");
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(seller, 700) > 0; })) << Dump();
  // Settled: the row records the seller's payment.
  EXPECT_TRUE(WaitUntil([&] { return Rows("TBL_WENDRIX_SELL", "E2E-R1") == "1/1/0//;"; }))
      << Rows("TBL_WENDRIX_SELL", "E2E-R1") << world.Logs();
  EXPECT_EQ(Quest(501), "6 成功");
  EXPECT_EQ(GoldShown(seller, 400), 0) << Dump();
  EXPECT_EQ(GoldShown(seller, 100), 0) << Dump();
}

// A sold gold offer: a second buyer is refused, the seller's withdrawal is
// refused (no refund), both with status 7; the first buyer is credited
// once at its log-on and the second gets nothing.
TEST_F(SampleWorldTrading, ASoldGoldOfferIsNeitherSoldAgainNorWithdrawn) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) { r.MoneyArr[0] = 1000; })) << world.Logs();
  const std::int32_t seller = sock;
  const std::string url = platform.BaseUrl() + "/cb";
  EXPECT_EQ(Ask(R"({"msgid":2012,"sUserID":"u1","sOrder":"E2E-S1","nCount":300,"nID":1,"sHttpUrl":")" + url + "\"}"),
            R"({"state":1,"msg":"执行成功！"})");
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(seller, 700) > 0; })) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return Rows("TBL_WENDRIX_SELL", "E2E-S1") == "1/1/0//;"; })) << world.Logs();
  const std::string give = R"({"msgid":2014,"sSellUserID":"u1","sOrder":"E2E-S1","nCount":300,"nID":1,"sHttpUrl":")" +
                           url + "\",";
  EXPECT_EQ(Ask(give + R"("sBuyUserID":"u2","payOrder":"PAY-1","questId":601})"), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(give + R"("sBuyUserID":"u3","payOrder":"PAY-2","questId":602})"), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_EQ(Ask(R"({"msgid":2013,"sUserID":"u1","sOrder":"E2E-S1","questId":603,"sHttpUrl":")" + url + "\"}"),
            R"({"state":1,"msg":"执行成功！"})");
  // The same delivery again is answered as done and changes nothing.
  EXPECT_EQ(Ask(give + R"("sBuyUserID":"u2","payOrder":"PAY-1","questId":604})"), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_TRUE(WaitUntil([&] { return Quest(604) == "6 成功"; })) << Quest(604) << world.Logs();
  EXPECT_EQ(Quest(601), "6 成功");
  EXPECT_EQ(Quest(602), "7 执行失败：数据更新失败");
  EXPECT_EQ(Quest(603), "7 执行失败：数据更新失败");
  EXPECT_EQ(Rows("TBL_WENDRIX_SELL", "E2E-S1"), "2/1/0/u2/PAY-1;");
  const int sellerGold = GoldChanges(seller);
  ASSERT_TRUE(EnterAs("u3", "acc3", "Third", 9, 200, 24, 20)) << world.Logs();
  const std::int32_t third = sock;
  ASSERT_TRUE(EnterAs("u2", "acc2", "Buyer", 8, 100, 22, 20)) << world.Logs();
  const std::int32_t buyer = sock;
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(buyer, 300) > 0; })) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return Rows("tlog_wendrix_sell", "E2E-S1") == "4/1/1/u2/PAY-1;"; })) << world.Logs();
  EXPECT_EQ(GoldShown(buyer, 600), 0);
  EXPECT_EQ(GoldShown(third, 300), 0) << Dump();
  EXPECT_EQ(GoldChanges(seller), sellerGold) << Dump();  // no refund
  EXPECT_EQ(GoldShown(seller, 1000), 0) << Dump();
}

// A character whose row is locked for sale is told so and sent away.
TEST_F(SampleWorldTrading, ALockedCharacterIsSentAway) {
  ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_ACCOUNT, FLD_LOCKHUM, "
                          "FLD_REALACCOUNT) VALUES ('u1', 'Hero', 'acc', 1, 'acc')"}));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  const std::int32_t player = sock;
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
      return m.socket == player && m.head.Ident == SM_CHECKCANVISIT && m.head.Recog == 1;
    });
  })) << Dump();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) { return m.socket == player && m.head.Ident == SM_KICK; });
  })) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return world.Logs().find(">>Logout Hero (u1)") != std::string::npos; })) << world.Logs();
}

// The console's lock and unlock of an offline character: the row keeps the
// seller's account aside and gives it back, and the database server is
// told the character's account.
TEST_F(SampleWorldTrading, ALockAndUnlockTellTheDatabaseServerTheAccount) {
  ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_ACCOUNT) VALUES ('u5', 'Five', "
                          "'acc5')"}));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  const std::string url = platform.BaseUrl() + "/cb";
  auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
  ASSERT_TRUE(c->Open());
  auto row = [&] {
    std::string v;
    c->Exec("SELECT FLD_LOCKHUM || '/' || FLD_ACCOUNT || '/' || FLD_REALACCOUNT FROM TBL_CHARACTER WHERE FLD_USERID = "
            "'u5'",
            {}, [&](const TSqlRow& r) {
              v = r.Text(0);
              return false;
            });
    return v;
  };
  const std::string req = R"("sUserAccount":"acc5","sUserID":"u5","sOrder":"E2E-C1","questId":0,"sHttpUrl":")" + url;
  EXPECT_EQ(Ask(R"({"msgid":2016,)" + req + "\"}"), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_TRUE(WaitUntil([&] { return row() == "1/acc5/acc5"; })) << row() << world.Logs();
  EXPECT_EQ(Ask(R"({"msgid":2010,)" + req + "\"}"), R"({"state":2,"msg":"执行成功！"})");
  EXPECT_TRUE(WaitUntil([&] { return world.db.ChangeAccounts().size() == 1; })) << world.Logs();
  EXPECT_EQ(world.db.ChangeAccounts(), (std::vector<std::string>{"u5&acc5"}));
  EXPECT_EQ(row(), "0/acc5/");
}

// A platform listing takes the online seller's bag item into the sale
// table; another character's data is answered to a client that asks.
// The seller's payment of a gold lock and its sale row's mark are one
// move of the game database's ledger: killed right after the platform was
// told, with the seller's record lost on its way, the restart's log-on
// takes the amount once (the ledger's row the record lacks), and the row
// says paid.
TEST_F(SampleWorldTrading, AGoldLockKilledRightAfterItIsPaidTakesTheGoldOnce) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) { r.MoneyArr[0] = 1000; })) << world.Logs();
  const std::string url = platform.BaseUrl() + "/cb";
  world.db.SetSwallow(true);
  EXPECT_EQ(Ask(R"({"msgid":2012,"sUserID":"u1","sOrder":"E2E-K1","nCount":300,"nID":1,"sHttpUrl":")" + url +
                R"(","questId":701})"),
            R"({"state":1,"msg":"执行成功！"})");
  // (A request with an id is answered through its status.)
  EXPECT_TRUE(WaitUntil([&] { return Rows("TBL_WENDRIX_SELL", "E2E-K1") == "1/1/0//;"; })) << world.Logs();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(sock, 700) > 0; })) << Dump();
  ASSERT_TRUE(KillWorld(server));
  world.db.SetSwallow(false);
  THumData stored;
  EXPECT_FALSE(world.db.SavedRecord("u1", stored) && stored.MoneyArr[0] != 1000);
  ASSERT_TRUE(RestartWorld(server));
  ASSERT_TRUE(EnterStored("u1", "acc", 8, 20)) << world.Logs();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>&) { return GoldShown(sock, 700) > 0; })) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return world.db.SavedRecord("u1", stored) && stored.MoneyArr[0] == 700; }))
      << world.Logs();
  EXPECT_EQ(GoldShown(sock, 400), 0) << Dump();
  EXPECT_EQ(Rows("TBL_WENDRIX_SELL", "E2E-K1"), "1/1/0//;");
}

// An item listing and the seller's item out are one move of the ledger:
// killed right after the platform was told, the seller's record lost on
// its way, the item is in the listing and not in the bag at the next
// log-on; the request's status is done.
TEST_F(SampleWorldTrading, AListingKilledRightAfterItsReportHoldsTheItemOnce) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, PotionsInTheBag(777002, 3))) << world.Logs();
  const std::string url = platform.BaseUrl() + "/cb";
  world.db.SetSwallow(true);
  EXPECT_EQ(Ask(R"({"msgid":2029,"sUserID":"u1","itemId":"1_777002","sOrder":"E2E-K2","sHttpUrl":")" + url +
                R"(","questId":702})"),
            R"({"state":1,"msg":"执行成功！"})");
  // (A request with an id is answered through its status.)
  ASSERT_TRUE(WaitUntil([&] { return Quest(702) == "6 成功"; })) << world.Logs();
  ASSERT_TRUE(KillWorld(server));
  world.db.SetSwallow(false);
  ASSERT_TRUE(RestartWorld(server));
  ASSERT_TRUE(EnterStored("u1", "acc", 8, 20)) << world.Logs();
  THumanDBExtObj ext;
  ASSERT_TRUE(LeaveAndReadSave(ext)) << world.Logs();
  for (int i = 0; i < ext.BagItems.Count(); ++i)
    if (auto* it = ext.BagItems.At<TUserItem>(i)) EXPECT_NE(it->GetMakeIndex(), 777002) << "the listed item is back";
  auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
  ASSERT_TRUE(c->Open());
  std::string listed;
  c->Exec("SELECT COUNT(*) FROM TBL_WENDRIX_SELLITEM WHERE FLD_ORDER = 'E2E-K2' AND FLD_STATE = 1", {},
          [&](const TSqlRow& r) {
            listed = r.Text(0);
            return false;
          });
  EXPECT_EQ(listed, "1");
  EXPECT_EQ(Quest(702), "6 成功");
}

TEST_F(SampleWorldTrading, AnItemIsListedAndAnotherCharacterIsShown) {
  ASSERT_TRUE(SeedGameDb({"INSERT INTO TBL_CHARACTER (FLD_USERID, FLD_CHARACTER, FLD_ACCOUNT, FLD_SEX, FLD_JOB) "
                          "VALUES ('u9', 'Other', 'acc9', 1, 2)"}));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20, PotionsInTheBag(777001, 3))) << world.Logs();
  const std::int32_t seller = sock;
  const std::string url = platform.BaseUrl() + "/cb";
  EXPECT_EQ(Ask(R"({"msgid":2029,"sUserID":"u1","itemId":"1_777001","sOrder":"E2E-I1","sHttpUrl":")" + url + "\"}"),
            R"({"state":1,"msg":"执行成功！"})");
  auto c = MakeSqliteConnection((world.dir / kGameDbFileName).string());
  ASSERT_TRUE(c->Open());
  std::string row;
  EXPECT_TRUE(WaitUntil([&] {
    row.clear();
    c->Exec("SELECT FLD_STATE, FLD_USERID, FLD_ITEMINFO FROM TBL_WENDRIX_SELLITEM WHERE FLD_ORDER = 'E2E-I1'", {},
            [&](const TSqlRow& r) {
              row = r.Text(0) + "/" + r.Text(1) + "/" + r.Text(2);
              return false;
            });
    return !row.empty();
  })) << world.Logs();
  EXPECT_EQ(row.rfind("1/u1/", 0), 0u) << row;
  EXPECT_NE(row.find("777001"), std::string::npos) << row;
  ASSERT_TRUE(platform.WaitRequests(1)) << world.Logs();
  std::map<std::string, std::string> form;
  for (const auto& [k, v] : platform.Requests()[0].Form()) form[k] = v;
  EXPECT_EQ(form["commodity_id"], "E2E-I1");
  EXPECT_EQ(form["type"] + "/" + form["state"], "1/1");

  SendClient(CM_SENDAllUSERSTATE, 0, 0, 0, "u9");
  const WorldMsg* view = nullptr;
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (m.socket == seller && m.head.Ident == SM_SENDAllUSERSTATE && m.head.Recog == 3) view = &m;
    return view != nullptr;
  })) << Dump();
  if (view) {
    const auto j = nlohmann::json::parse(view->text, nullptr, false);
    ASSERT_TRUE(j.is_object()) << view->text;
    EXPECT_EQ(j["Name"], "Other");
    EXPECT_EQ(j["Job"], 2);
  }
  const std::string logs = world.Logs();
  EXPECT_FALSE(StandInSpoke(logs, "TWendrixSellDbThread")) << logs;
  EXPECT_EQ(logs.find("no trading worker"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
