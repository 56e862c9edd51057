// The back office's lists end to end in the built server on a copy of the
// sample: a login ban stored in the game database before the start keeps
// its character out (60006), and a timed notice the console is given
// reaches every client; none of the lines the server wrote while these
// lists were missing shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>

#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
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
    world.dir.Write("Setup.json", (bom ? "\xEF\xBB\xBF" : "") + setup.dump(2));
  }
  std::string Ask(const std::string& request) {
    return ConsoleAsk(static_cast<std::uint16_t>(consolePort), {request}).bytes;
  }
  // A message of that ident holding `text` on the connection.
  bool GotOn(std::int32_t socket, std::int32_t ident, const std::string& text) {
    return Await([&](const std::vector<WorldMsg>& v) {
      return std::any_of(v.begin(), v.end(), [&](const WorldMsg& m) {
        return m.socket == socket && m.head.Ident == ident && m.text.find(text) != std::string::npos;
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
  world.db.PutRecord(MakeHumRecord("ub", "banned-acc", "Banned"));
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

}  // namespace
}  // namespace quarn::test
