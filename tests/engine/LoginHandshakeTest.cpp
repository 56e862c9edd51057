/*
 * Runs login texts through the handshake against one prepared session and checks the outcome of
 * each, then searches the captured log for parts of the login that must not appear there. The
 * session list and the front engine are shared by all cases, while each case gets a fresh
 * connection, so what one login does to the session carries over to the next.
 */
#include <gtest/gtest.h>

#include "PlayerDouble.h"
#include "engine/db/FrontEngine.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/SessionList.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

// The least a front engine needs for its users: nobody is online, so no login here meets a player
// already in the game.
struct NoUsers : IFrontEngineUsers {
  void AddUserOpenInfo(std::unique_ptr<TUserOpenInfo>) override {}
  bool OnlinePlayerAccount(const std::string&, std::string&) override { return false; }
  void KickPlayObjectEx(const std::string&, int) override {}
  int AddKickFails(const std::string&, int) override { return 0; }
};

TEST(LoginHandshake, OutcomesAndNoSecretInTheLogs) {
  NoUsers users;
  TDBLinkSettings ds;
  ds.nKuafuServer = 1;  // no connection: loads only queue up
  TFrontEngine front(&users, ds);
  TSessionList sessions;
  sessions.NewSession("acc", "10.0.0.1", 424242, 0, 0);
  TLoginHandshake hs(sessions, front);

  struct Case {
    const char* name;
    const char* account;  // the entry's account before
    std::string text;
    TCertOutcome want;
  };
  // The order matters: "admitted" uses up session 424242, and "used again" sends the same text to
  // show the second attempt refused. Putting a successful login earlier would break "admitted".
  const Case cases[] = {
      {"no end mark", "", "#1*#acc/u1/u1/424242/3/a/b/c/0/1/0", TCertOutcome::Ignored},
      {"certified before", "acc", "#1*#acc/u1/u1/424242/3/a/b/c/0/1/0!", TCertOutcome::Ignored},
      {"malformed", "", "#1acc/u1!", TCertOutcome::Refused},
      {"no user id", "", "#1*#acc/u1!", TCertOutcome::Refused},
      {"unknown session", "", "#1*#acc/u1/u1/5/3/a/b/c/0/1/0!", TCertOutcome::Refused},
      {"admitted", "", "#1*#acc/u1/u1/424242/3/a/b/c/0/1/0!", TCertOutcome::Certified},
      {"used again", "", "#1*#acc/u1/u1/424242/3/a/b/c/0/1/0!", TCertOutcome::Refused},
  };
  test::CaptureLog log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLoginConn conn;
    // A connection that already has an account ignores even a well-formed login, as the second row
    // shows.
    conn.sAccount = c.account;
    conn.sIPaddr = "10.0.0.1";
    TCertResult r = hs.DoClientCertification(conn, c.text);
    EXPECT_EQ(r.Outcome, c.want);
    if (c.want == TCertOutcome::Refused) {
      EXPECT_EQ(r.sAccount, sDisable);
    }
    if (c.want == TCertOutcome::Certified) {
      EXPECT_EQ(r.sAccount, "acc");
      EXPECT_EQ(r.nSessionID, 424242);
      EXPECT_EQ(r.nClientVersion, 3);
    }
  }
  EXPECT_TRUE(log.Contains(">>Login: 1-1 acc", TLogChannel::Debug));
  // Checked over the lines of all cases, refused ones included: neither the session number nor a
  // piece of the raw login text may be logged.
  for (auto& l : log.Lines()) {
    EXPECT_EQ(l.text.find("424242"), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find("u1/u1"), std::string::npos) << l.text;
  }
}

}  // namespace
}  // namespace quarn
