// The back office's lists end to end in the built server on a copy of the
// sample: a login ban stored in the game database before the start keeps
// its character out (60006), a timed notice the console is given reaches
// every client, and one client's potion put up for auction is bought out
// by the other (the seller's proceeds come by mail 327), and an unsold
// listing is back in the list of a server restarted on the same program
// directory; none of the lines the server wrote while these lists were
// missing shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/ConsoleClient.h"

namespace quarn::test {
namespace {

// What the server logs while a list is missing; none may show now.
const char* const kBackOfficeStandIns[] = {"chat bans", "the login black list", "auction house", "timed notices"};

class SampleWorldBackOffice : public SampleWorldE2E {
 protected:
  void SetUp() override {
    std::string text = world.dir.Read("Setup.json");
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom) text.erase(0, 3);
    nlohmann::json setup = nlohmann::json::parse(text);
    setup["Console-Service"]["ConsolePort"] = consolePort;
    setup["Console-Service"]["ConsoleSecret"] = kConsoleTestSecret;
    world.dir.Write("Setup.json", (bom ? "\xEF\xBB\xBF" : "") + setup.dump(2));
    // Listings may be bid on at once.
    std::string ini = world.dir.Read("!Setup.txt");
    const std::string head = "[Setup]";
    const auto at = ini.find(head);
    ASSERT_NE(at, std::string::npos);
    ini.insert(at + head.size(), "\r\nPaimaiShowTime=0");
    world.dir.Write("!Setup.txt", ini);
  }
  // One text of the server's game database file; "<none>" without a row.
  std::string Db(const std::string& sql) {
    return GameDbText(world.dir.path(), sql);
  }
  std::string Ask(const std::string& request) {
    return ConsoleAsk(static_cast<std::uint16_t>(consolePort), {ConsoleWithSecret(request, kConsoleTestSecret)}).bytes;
  }
  // A message of that ident holding `text` on the connection (alone or in
  // an area frame).
  bool GotOn(std::int32_t socket, std::int32_t ident, const std::string& text) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        const bool to = m.socket == socket || (m.sockets + "/").find("/" + std::to_string(socket) + "/") != std::string::npos;
        return to && m.head.Ident == ident && m.text.find(text) != std::string::npos;
      });
    });
  }
  void ExpectNoStandIn() {
    const std::string logs = world.Logs();
    for (const char* standIn : kBackOfficeStandIns) EXPECT_FALSE(StandInSpoke(logs, standIn)) << standIn << "\n" << logs;
    EXPECT_EQ(logs.find("not enforced"), std::string::npos) << logs;
  }

  int consolePort = FreeTcpPort();
};

// A ban row of the account, written by the back office before the start:
// the character is shown the notice page, then refused with 60006.
TEST_F(SampleWorldBackOffice, AStoredLoginBanRefusesTheCharacter) {
  ASSERT_TRUE(SeedGameDb({"INSERT INTO Qrn_Disble_List (sAccount, sUserId, sIpAddr, nVerify, sTab) VALUES "
                          "('banned-acc', '', '', -1, '*')"}));
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  THumData r = MakeHumRecord("ub", "banned-acc", "Banned");
  r.sCurMap.Set("0");
  r.wCurX = 20;
  r.wCurY = 20;
  r.sHomeMap.Set("0");
  r.wHomeX = 20;
  r.wHomeY = 20;
  r.Abil.Level = 5;
  r.Abil.HP = 60;
  r.Abil.MaxHP = 60;
  world.db.PutRecord(r);
  world.ids.Admit("banned-acc", 11, "127.0.0.1");
  const std::string login = "#1*#banned-acc/ub/ub/11/20240101/a/b/c/0/1/0!" + std::string(1, '\0');
  std::int32_t noticed = 0;
  auto noticeOn = [&noticed](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (m.head.Ident == SM_SENDNOTICE) noticed = m.socket;
    return noticed != 0;
  };
  // The admission reaches the server some time after it was given: each
  // try is a new connection (a refused one is closed).
  for (int i = 0; i < 40 && noticed == 0; ++i) {
    sock = 30 + i;
    gate.SendFrame(GM_OPEN, sock, std::string("127.0.0.1") + '\0');
    gate.SendFrame(GM_DATA, sock, login);
    Await(noticeOn, 500);
  }
  ASSERT_TRUE(noticed != 0 || Await(noticeOn)) << Dump() << world.Logs();
  sock = noticed;
  SendClient(CM_LOGINNOTICEOK, 0, 0, 0, "{}");
  ASSERT_TRUE(GotOn(noticed, SM_BINDHUM, "您的账号或角色已被服务器封禁")) << Dump() << world.Logs();
  EXPECT_FALSE(std::any_of(got.begin(), got.end(),
                           [&](const WorldMsg& m) { return m.socket == noticed && m.head.Ident == SM_PLAYSETUP; }));
  // Another account enters as ever.
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 12, 80, 20, 20)) << Dump() << world.Logs();
  ExpectNoStandIn();
}

// A notice of the console's, begun a moment ago, reaches both clients at
// the world thread's next run; the console answers {"state":1}.
TEST_F(SampleWorldBackOffice, AConsoleNoticeReachesEveryClient) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 20, 20)) << world.Logs();
  const std::int32_t hero = sock;
  ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 40, 21, 21)) << world.Logs();
  const std::int32_t mate = sock;
  const nlohmann::json notice = {{"msgid", 2005},         {"type", 1},      {"begin_time", std::time(nullptr) - 5},
                                 {"line_time", 10},       {"interval_time", 600}, {"color", 0},
                                 {"text", "E2E 公告 notice"}, {"ny", 0}};
  EXPECT_EQ(Ask(Utf8ToGbk(notice.dump())), R"({"state":1})");  // the console speaks GBK
  EXPECT_TRUE(GotOn(hero, SM_SYSMESSAGE, "E2E 公告 notice")) << Dump() << world.Logs();
  EXPECT_TRUE(GotOn(mate, SM_SYSMESSAGE, "E2E 公告 notice")) << Dump() << world.Logs();
  // Deleted by its begin time: no further repeat is due anyway; the
  // console answers the deletion too.
  EXPECT_EQ(Ask(nlohmann::json{{"msgid", 2005}, {"type", -1}, {"begin_time", notice["begin_time"]}}.dump()),
            R"({"state":1})");
  ExpectNoStandIn();
}

// The sample's auction currency (cfg_item.xls, Shape 99).
constexpr int kBackOfficeAuctionCurrency = 7;

// One client lists its potion for 10 with a buy-out price of 50; the other
// buys it out: the item goes to the buyer, the seller's 50 come by mail
// 327 (told at once: SM_NEWMAIL), and the listing's row is gone.
TEST_F(SampleWorldBackOffice, AListedPotionIsBoughtOutAndTheSellerPaidByMail) {
  constexpr std::int64_t kMake = 9001;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  const std::string key = made.MakeIndexEx();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 20, 20, PotionsInTheBag(kMake, 1))) << world.Logs();
  const std::int32_t seller = sock;
  ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 8, 40, 21, 21, [](THumData& r) {
    r.MoneyArr[kBackOfficeAuctionCurrency - 1] = 1000;  // currency n is held at n - 1
  })) << world.Logs();
  const std::int32_t buyer = sock;

  sock = seller;
  SendClient(CM_ADDPAIMAIITEM, 0, 0, 0,
             nlohmann::json{{"SMakeIndex", key}, {"price", 10}, {"lastprice", 50},
                            {"type", kBackOfficeAuctionCurrency}, {"count", 1}}
                 .dump());
  ASSERT_TRUE(GotOn(seller, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
  // The listing reaches the list on the main loop a moment after the
  // seller's answer: until then a buy-out finds nothing (-2, nothing taken).
  sock = buyer;
  const std::string buy = nlohmann::json{{"SMakeIndex", key}, {"price", 50}}.dump();
  auto answered = [&](std::int32_t code) {
    return std::any_of(got.begin(), got.end(), [&](const WorldMsg& m) {
      return m.socket == buyer && m.head.Ident == SM_JOINPAIMAI && m.head.Recog == code;
    });
  };
  for (int i = 0; i < 50 && !answered(1); ++i) {
    SendClient(CM_JOINPAIMAI, 0, 0, 0, buy);
    Await([&](const std::vector<WorldMsg>&) { return answered(1); }, 200);
  }
  ASSERT_TRUE(answered(1)) << Dump() << world.Logs();
  // The potion comes into the buyer's bag (under a make index of the bag's:
  // the test's small one counts as a virtual one).
  EXPECT_TRUE(GotOn(buyer, SM_ADDITEM, "\"Index\":2,")) << Dump() << world.Logs();
  EXPECT_TRUE(GotOn(seller, SM_NEWMAIL, "")) << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] { return Db("SELECT Item FROM Tbl_Mail WHERE UserID = 'u1'") != "<none>"; }))
      << world.Logs();
  const std::string proceeds = Db("SELECT Item FROM Tbl_Mail WHERE UserID = 'u1'");
  EXPECT_NE(proceeds.find("\"Count\":50"), std::string::npos) << proceeds;
  EXPECT_NE(proceeds.find("\"Index\":7"), std::string::npos) << proceeds;
  EXPECT_EQ(Db("SELECT Lable FROM Tbl_Mail WHERE UserID = 'u1'"), "拍卖成交");
  EXPECT_TRUE(WaitUntil([&] {
    return Db("SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '" + key + "'") == "0";
  })) << world.Logs();
  ExpectNoStandIn();
}

// An unsold listing survives a clean stop: the seller lists the potion,
// the server ends on SIGTERM, and the server started again on the same
// program directory holds the listing: the seller's page query shows it,
// and another client buys it out and gets the potion.
TEST_F(SampleWorldBackOffice, AnUnsoldListingSurvivesARestart) {
  using namespace std::chrono_literals;
  constexpr std::int64_t kMake = 9002;
  TUserItem made;
  made.ResetMakeIndex(kMake, 1);
  const std::string key = made.MakeIndexEx();
  const std::string row = "SELECT COUNT(*) FROM TBL_ITEM_PAIMAI WHERE FLD_SMAKEINDEX = '" + key + "'";
  // The seller's own listings: one page query (kind 1), answered after
  // every job the player posted before it.
  auto ownListings = [&](std::int32_t seller) {
    const std::size_t from = got.size();
    sock = seller;
    SendClient(CM_QUERYSELFPAIMAI, 1, 0, 0, "");
    nlohmann::json page;
    Await([&](const std::vector<WorldMsg>& v) {
      for (std::size_t i = from; i < v.size(); ++i)
        if (v[i].socket == seller && v[i].head.Ident == SM_QUERYSELFPAIMAI) {
          page = nlohmann::json::parse(v[i].text, nullptr, false);
          return true;
        }
      return false;
    });
    return page;
  };
  auto holdsTheListing = [&](const nlohmann::json& page) {
    return page.is_array() && page.size() == 1 && page[0].value("userid", "") == "u1" &&
           page[0].value("price", 0) == 10 && page[0].value("lastprice", 0) == 50 &&
           page[0].value("type", 0) == kBackOfficeAuctionCurrency && page[0]["useritem"].is_object() &&
           page[0]["useritem"].value("Index", 0) == kPotionIndex &&
           page[0]["useritem"].dump().find(key) != std::string::npos;
  };
  {
    std::optional<ServerProcess> server;
    ASSERT_TRUE(StartWorld(server));
    ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 7, 1, 20, 20, PotionsInTheBag(kMake, 1))) << world.Logs();
    const std::int32_t seller = sock;
    SendClient(CM_ADDPAIMAIITEM, 0, 0, 0,
               nlohmann::json{{"SMakeIndex", key}, {"price", 10}, {"lastprice", 50},
                              {"type", kBackOfficeAuctionCurrency}, {"count", 1}}
                   .dump());
    ASSERT_TRUE(GotOn(seller, SM_ADDPAIMAIITEM, key)) << Dump() << world.Logs();
    const nlohmann::json before = ownListings(seller);
    ASSERT_TRUE(holdsTheListing(before)) << before.dump() << "\n" << Dump() << world.Logs();
    server->Signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(server->WaitExit(status, 120s)) << world.Logs();
    ASSERT_EQ(status, 0) << world.Logs();
  }
  // The stop waited for the listing's row.
  ASSERT_EQ(Db(row), "1") << world.Logs();

  got.clear();
  gate.Close();
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  // The seller comes back without the potion (it is on the list).
  ASSERT_TRUE(EnterAs("u1", "acc", "Hero", 8, 1, 20, 20)) << world.Logs();
  const std::int32_t seller = sock;
  const nlohmann::json after = ownListings(seller);
  EXPECT_TRUE(holdsTheListing(after)) << after.dump() << "\n" << Dump() << world.Logs();
  ASSERT_TRUE(EnterAs("u2", "acc2", "Mate", 9, 40, 21, 21, [](THumData& r) {
    r.MoneyArr[kBackOfficeAuctionCurrency - 1] = 1000;  // currency n is held at n - 1
  })) << world.Logs();
  const std::int32_t buyer = sock;
  SendClient(CM_JOINPAIMAI, 0, 0, 0, nlohmann::json{{"SMakeIndex", key}, {"price", 50}}.dump());
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(),
                       [&](const WorldMsg& m) { return m.socket == buyer && m.head.Ident == SM_JOINPAIMAI; });
  })) << Dump() << world.Logs();
  EXPECT_EQ(Last(SM_JOINPAIMAI)->head.Recog, 1) << Dump() << world.Logs();
  EXPECT_TRUE(GotOn(buyer, SM_ADDITEM, "\"Index\":2,")) << Dump() << world.Logs();
  EXPECT_TRUE(WaitUntil([&] { return Db(row) == "0"; })) << world.Logs();
  ExpectNoStandIn();
}

}  // namespace
}  // namespace quarn::test
