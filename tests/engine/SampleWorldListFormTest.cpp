// The server list editor of the built server over the web console: a game
// master added on the administrator page is in force at once, its save
// writes Envir/AdminList.txt, and the character then gets the date line
// and may run a game master's command.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

TEST_F(SampleWorldAdminForm, ListEditorAddsAGameMasterLiveAndSavesTheList) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();

  int st = 0;
  const json opened = Post("open", {{"form", "viewlist"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const std::string lease = opened["lease"];
  auto call = [&](const std::string& op, json body) {
    body["form"] = "viewlist";
    body["lease"] = lease;
    const json r = Post(op, body, st);
    EXPECT_EQ(st, 200) << op << " " << body.dump() << " " << r.dump();
  };
  call("page", {{"control", "PageControlViewList"}, {"index", 1}});
  call("change", {{"control", "EditAdminName"}, {"value", "Hero"}});
  call("change", {{"control", "EditAdminPremission"}, {"value", 10}});
  call("change", {{"control", "EditAdminIPaddr"}, {"value", "127.0.0.1"}});
  call("press", {{"control", "ButtonAdminListAdd"}});
  call("press", {{"control", "ButtonAdminListSave"}});
  const std::string list = world.dir.Read("Envir/AdminList.txt");
  const auto line = list.find("Hero");
  ASSERT_NE(line, std::string::npos) << list;
  const std::string heroLine = list.substr(list.rfind('\n', line) + 1, list.find('\n', line) - list.rfind('\n', line) - 1);
  EXPECT_EQ(heroLine.rfind("*", 0), 0u) << heroLine;
  EXPECT_NE(heroLine.find("127.0.0.1"), std::string::npos) << heroLine;
  EXPECT_NE(list.find("Gm"), std::string::npos) << list;  // the sample's game master stays

  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  auto saw = [&](const char* text) {
    return Await([&](const std::vector<WorldMsg>& v) {
      for (const WorldMsg& m : v)
        if (m.head.Ident == SM_SYSMESSAGE && m.text.find(text) != std::string::npos) return true;
      return false;
    });
  };
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":"@Date"})");
  ASSERT_TRUE(saw("前系统日期时间: ")) << world.Logs();
  // A game master's command that an ordinary character is refused.
  SendClient(CM_SAY, 0, 0, 0, R"({"ChannelId":1,"Msg":"@ReloadItemDB"})");
  ASSERT_TRUE(saw("物品数据库重新加载完成。")) << world.Logs();
  call("close", json::object());
}

}  // namespace
}  // namespace quarn::test
