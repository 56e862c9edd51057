// The "@" commands end to end: over the gate double a game master of the
// sample's AdminList.txt gets the date line, a user command of UserCmd.txt
// runs its function script label, an ordinary character's reload word is
// refused (nothing is reloaded for it), and "KICK all" takes the other
// client off.
#include <gtest/gtest.h>

#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

class SampleWorldCommand : public SampleWorldE2E {
 protected:
  void Say(std::int32_t on, const std::string& msg) {
    sock = on;
    SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":")" + msg + R"("})");
  }
  // A system line holding `text` reached connection `on`.
  bool AwaitLine(std::int32_t on, const std::string& text) {
    return Await([&](const std::vector<WorldMsg>& v) {
      for (const WorldMsg& m : v)
        if (m.socket == on && m.head.Ident == SM_SYSMESSAGE && m.text.find(text) != std::string::npos) return true;
      return false;
    });
  }
  int Lines(std::int32_t on, const std::string& text) const {
    int n = 0;
    for (const WorldMsg& m : got)
      n += m.socket == on && m.head.Ident == SM_SYSMESSAGE && m.text.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(SampleWorldCommand, GameMasterUserCommandAndRefusal) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  const std::int32_t hero = sock;
  ASSERT_TRUE(EnterAs("u2", "acc2", "Gm", 8, 100, 22, 20)) << world.Logs();
  const std::int32_t gm = sock;

  Say(hero, "@ReloadItemDB");
  ASSERT_TRUE(AwaitLine(hero, "权限不够...")) << Dump() << world.Logs();
  Say(hero, "@samplecmd");
  ASSERT_TRUE(AwaitLine(hero, "SampleCmdDone")) << Dump() << world.Logs();

  Say(gm, "@Date");
  ASSERT_TRUE(AwaitLine(gm, "前系统日期时间: ")) << Dump() << world.Logs();
  // In blue: the blue line's colours of the settings (built-in 255 on 252).
  EXPECT_EQ(Lines(gm, R"("FColor":255,"BColor":252)"), 1) << Dump();
  Say(gm, "@ReloadItemDB");
  ASSERT_TRUE(AwaitLine(gm, "物品数据库重新加载完成。")) << Dump() << world.Logs();
  EXPECT_EQ(Lines(hero, "物品数据库重新加载完成。"), 0);
  EXPECT_EQ(Lines(gm, "权限不够..."), 0);
  // "KICK all" takes the other client off, never the speaker.
  Say(gm, "@Kick all");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (m.socket == hero && m.head.Ident == SM_KICKOFF) return true;
    return false;
  })) << Dump() << world.Logs();
  ASSERT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << Dump() << world.Logs();
  Say(gm, "@Date");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    int n = 0;
    for (const WorldMsg& m : v)
      n += m.socket == gm && m.head.Ident == SM_SYSMESSAGE && m.text.find("前系统日期时间: ") != std::string::npos;
    return n == 2;
  })) << Dump() << world.Logs();
  for (const WorldMsg& m : got) EXPECT_FALSE(m.socket == gm && m.head.Ident == SM_KICKOFF);
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("skipped: command dispatch"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("no command dispatcher installed"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// The sample's game master makes three potions, reloads the grocer's script
// beside him and raises his own level.
TEST_F(SampleWorldCommand, GameMasterMakesReloadsAndLevels) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(EnterAs("u2", "acc2", "Gm", 8, 100, 22, 20)) << world.Logs();
  const std::int32_t gm = sock;

  Say(gm, "@make 金创药 3");
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (m.socket == gm && m.head.Ident == SM_ADDITEM) return true;
    return false;
  })) << Dump() << world.Logs();
  Say(gm, "@ReloadNpc");
  ASSERT_TRUE(AwaitLine(gm, "杂货商重新加载成功...")) << Dump() << world.Logs();
  Say(gm, "@AdjustLevel Gm 12");
  ASSERT_TRUE(AwaitLine(gm, "Gm 等级调整完成。")) << Dump() << world.Logs();
  EXPECT_EQ(Lines(gm, "权限不够..."), 0);
  const std::string logs = world.Logs();
  for (const char* row : {"RM_CMD_DELETEITEM", "RM_CMD_SKILLOPT", "RM_CMD_RELOADNPC", "RM_CMD_RELOADMANAGE"})
    EXPECT_EQ(logs.find(std::string(": ") + row), std::string::npos) << row;
  EXPECT_EQ(logs.find("no handler for MAKE"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
