// The sample grocer's "@guildmail": ADDGUILD founds a guild for the player
// (the guild window and the SQLite guild row), two MAILGIVE lines collect
// rewards and SENDMAIL mails them (the player hears of it, the mail with
// both rewards is in the server's SQLite file).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "database/GameSchema.h"
#include "database/sql/SqlConnection.h"
#include "support/ServerProcess.h"  // (before the kit, which uses it)
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/TestPaths.h"

namespace quarn::test {
namespace {

// Drives one grocer label through the gate link and checks its effects twice, first in the
// messages the client receives and then in the server's SQLite file. The fixture adds a query
// helper that returns the answer as plain text, so rows are compared as strings. The log is
// searched last, once the whole script has run.
class SampleWorldScriptSocial : public SampleWorldE2E {
 protected:
  std::string Db(const std::string& sql) {
    return GameDbText(world.dir.path(), sql);
  }
};

TEST_F(SampleWorldScriptSocial, TheGrocerFoundsAGuildAndMailsTheCollectedRewards) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  // Sent only after the grocer's page has arrived, since a selection must be among the links of
  // the page shown.
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"@guildmail\"}");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_GUILD_MEMBER_INFO && m.text.find("狼群") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  ASSERT_TRUE(AwaitIdent(SM_NEWMAIL)) << Dump() << world.Logs();
  // The click already brought one SM_MERCHANTSAY, so the ident alone would prove nothing; the text
  // singles out the page of the finished script.
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("礼包已寄出") != std::string::npos;
    });
  })) << Dump();
  EXPECT_TRUE(WaitUntil([&] { return Db("SELECT sGuildName FROM TBL_GUILD_INFO") == "狼群"; }))
      << Db("SELECT sGuildName FROM TBL_GUILD_INFO");
  std::string item;
  // Polls because the row may land after the client's messages. The last answer stays in item for
  // the parse below, and the three bracketed texts count as no row yet.
  EXPECT_TRUE(WaitUntil([&] {
    item = Db("SELECT Item FROM Tbl_Mail WHERE Lable = '礼包'");
    return item != "<none>" && item != "<error>" && item != "<no file>";
  })) << item;
  // With exceptions off, malformed text gives a discarded value, which is_array rejects, so the
  // failure prints the text.
  const nlohmann::json rewards = nlohmann::json::parse(item, nullptr, false);
  ASSERT_TRUE(rewards.is_array()) << item;
  ASSERT_EQ(rewards.size(), 2u) << item;
  EXPECT_EQ(rewards[0]["Index"], kPotionIndex);
  EXPECT_EQ(rewards[0]["Count"], 2);
  EXPECT_EQ(rewards[0]["State"], "|礼|");
  EXPECT_EQ(rewards[1]["Count"], 1);
  EXPECT_EQ(Db("SELECT SendName FROM Tbl_Mail WHERE Lable = '礼包'"), "系统");
  const std::string logs = world.Logs();
  for (const char* missing : {"ADDGUILD not present", "MAILGIVE not present", "SENDMAIL not present", "no guild link",
                              "no mail sender", "脚本错误"})
    EXPECT_EQ(logs.find(missing), std::string::npos) << missing << "\n" << logs;
}

}  // namespace
}  // namespace quarn::test
